// Loading and saving a photo book of 100 inner pages with 200 pictures in frames (the
// pictures are never decoded) through the document and its project file, against a bare
// QDomDocument parse and serialisation of the same file. Prints the time of each, the
// ratio, and the time of a save alone that finds every picture in the side folder already.
//
//   cmake --build build --target documentsave_bench && build/bench/documentsave_bench [rounds]

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int SaveBenchInnerPages = 100;
constexpr int SaveBenchPictures = 200;

double saveBenchTime(int rounds, const std::function<void()> &work)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void saveBenchOffer(int pages)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<product visible_name=\"Buch %1\"><order_txt_lines><l>TYPE=ALB15_%1</l>"
                                       "</order_txt_lines><size pages=\"%1\"/><printfun_info type=\"ALB15_%1\"/>"
                                       "</product>")
                            .arg(pages));
    ETProductRegistry::instance()->addProduct(new ETProductFotoBook(1, document.documentElement()));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    ETRequesterController::setBatchMode(true);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    for (int pages = 24; pages <= 104; pages += 8)
        saveBenchOffer(pages);

    QTemporaryDir folder;
    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setProductType(ETProductType(QStringLiteral("ALB15")));
    book->insertPage(-1, ETPhotoFunPageProperties::BackCover, book->theme());
    book->insertPage(0, ETPhotoFunPageProperties::Spine, book->theme());
    book->insertPage(1, ETPhotoFunPageProperties::FrontCover, book->theme());
    for (int i = 0; i < SaveBenchInnerPages; ++i)
        book->insertPage(book->numberOfPages() - 1, ETPhotoFunPageProperties::NormalPage, book->theme());

    QImage picture(64, 48, QImage::Format_RGB32);
    int next = 0;
    for (ETPhotoFunPage *page : book->pages()) {
        if (!page->isNormalPage())
            continue;
        const QSize inner = page->size();
        for (const QRect &rect : {QRect(100, 100, inner.width() - 200, inner.height() / 2 - 150),
                                  QRect(100, inner.height() / 2 + 50, inner.width() - 200, inner.height() / 2 - 150)}) {
            picture.fill(QColor::fromHsv((next * 7) % 360, 180, 200));
            const QString path = folder.filePath(QStringLiteral("fotos/bild%1.jpg").arg(next++));
            QDir().mkpath(QFileInfo(path).absolutePath());
            picture.save(path, "JPG", 80);
            auto *frame = new ETPhotoFunImage(page, rect, 0, true);
            page->addArea(frame, true);
            frame->setETImage(ETItemRegistry::imageForFile(QFileInfo(path)), false, false);
        }
        auto *text = new ETPhotoFunText(page, QRect(100, inner.height() - 90, 800, 80), 0, false);
        text->setText(QStringLiteral("Seite %1").arg(page->pageNumber()));
        page->addArea(text, true);
    }

    const QString file = folder.filePath(QStringLiteral("Buch.qpb"));
    QElapsedTimer first;
    first.start();
    if (!book->save(QFileInfo(file))) {
        std::fprintf(stderr, "the first save failed\n");
        return 1;
    }
    const double firstMs = first.nsecsElapsed() / 1e6;

    const double loadSaveMs = saveBenchTime(rounds, [&] {
        ETUndoManager::instance()->clear();
        ETPhotoFunModelFotoBook loaded{QFileInfo(file)};
        loaded.save(QFileInfo(file));
    });
    const double secondSaveMs = saveBenchTime(rounds, [&] { book->save(QFileInfo(file)); });
    const double bareMs = saveBenchTime(rounds, [&] {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        QDomDocument document;
        document.setContent(&in);
        QFile out(file + QStringLiteral(".bare"));
        out.open(QIODevice::WriteOnly);
        out.write(document.toByteArray(1));
    });

    std::printf("photo book of %d inner pages with %d pictures, %lld bytes (best of %d rounds)\n",
                SaveBenchInnerPages, SaveBenchPictures, static_cast<long long>(QFileInfo(file).size()), rounds);
    std::printf("first save (copies the pictures): %8.2f ms\n", firstMs);
    std::printf("load and save:                    %8.2f ms\n", loadSaveMs);
    std::printf("bare QDomDocument parse + write:  %8.2f ms\n", bareMs);
    std::printf("ratio document/bare:              %8.2f\n", loadSaveMs / bareMs);
    std::printf("second save alone:                %8.2f ms\n", secondSaveMs);
    ETUndoManager::instance()->clear();
    return 0;
}
