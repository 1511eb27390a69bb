// Importing an order text of 5 000 picture frames (1 000 on each of five pages, the most a
// page takes) into a photo book, as the program opens such a file. Before the stacking was
// renumbered once at the end, every frame re-sorted its page and a crowded page logged a
// line per picture: a 68 KB file took 26 s. Against it, the bare work: reading the same file's
// keys. Prints the best time of each and the ratio.
//
//   cmake --build build --target ordertextimport_bench && build/bench/ordertextimport_bench [frames]

#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "document/etordertextkeymap.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    setBenchOffscreenUnlessSet();
    QTemporaryDir home;
    setBenchHome(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")));
    QApplication application(argc, argv);
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    QByteArray keys = "; order text\r\n[MAIN]\r\nVERSION=3\r\n[PRODUCT]\n[PHOTOPRODUCT]\n(ALBUM)\n"
                      "TYPE=ALB15_26\nALMAXPAGE=26\n";
    for (int i = 1; i <= frames; ++i) {
        const QByteArray n = QByteArray::number(i);
        keys += "ALPAGE" + n + "=" + QByteArray::number(2 + (i - 1) / 1000) + "\nALWIDTH" + n + "=10\nALPOS_X" + n
                + "=" + QByteArray::number(i % 90) + "\nALPOS_Y" + n + "=50\n";
    }
    const QString path = home.filePath(QStringLiteral("auftrag.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(keys) != keys.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();

    int areas = 0;
    const double importMs = benchBestMilliseconds(3, [&] {
        auto book = std::make_unique<ETPhotoFunModelFotoBook>();
        book->setFileInfo(QFileInfo(path));
        if (!book->load())
            std::fprintf(stderr, "the order text was not imported\n");
        areas = 0;
        for (const ETPhotoFunPage *page : book->pages())
            areas += int(page->areas().size());
    });
    const double keysMs = benchBestMilliseconds(3, [&] { ETOrderTextKeyMap::read(QFileInfo(path)); });
    std::printf("order text of %d frames (%lld bytes), %d areas imported (best of 3)\n", frames,
                static_cast<long long>(keys.size()), areas);
    std::printf("import into a book:          %8.2f ms\n", importMs);
    std::printf("reading its keys:            %8.2f ms\n", keysMs);
    std::printf("ratio import/keys:           %8.2f\n", importMs / keysMs);
    return 0;
}
