// Saving and loading a project file: a generated photo book of 100 pages with 6 areas a page
// (four picture frames with their pictures in the side folder, a text and a placeholder) is
// saved and loaded again through the project file, against a bare QDomDocument parse and
// serialise of the same file, in turns round by round. Prints the best time of each and the
// ratios, the save's against its goal: a save over the project (written whole, synced, the
// old file kept as the backup) takes at most 0.7 times the bare serialisation, else a FAIL
// line and exit status 4. The save's ratio round by round shows how much a busy disk
// spreads it, and the files the saves over it read for their bytes how often a save's note of
// its file did not hold for the next one (taken within a tick of the file system's clock).
//
//   cmake --build build --target projectfile_bench && build/bench/projectfile_bench [rounds]   (9 by default, at least 2)

#include "benchbook.h"
#include "benchsetup.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etfiledigest.h"
#include "core/etplatformindependent.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etprojectfile.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchNormalPages = 100;
constexpr int BenchPictures = 40;
constexpr double SaveGoalRatio = 0.7;

// A resource folder of its own: the book type "ALB15" with books of 24 to 100 pages.
void benchCatalogue(const QString &resources)
{
    QDir().mkpath(resources);
    for (const char *name : {"default.xml", "version.xml", "appearance.xml"})
        QFile::copy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR "/") + QLatin1String(name),
                    resources + QLatin1Char('/') + QLatin1String(name));
    QFile types(resources + QStringLiteral("/fotobook.xml"));
    if (types.open(QIODevice::WriteOnly))
        types.write("<?xml version=\"1.0\"?><fotobooks><album name=\"ALB15\" safetymargin=\"50\" bleedmargin=\"30\" "
                    "binding=\"hardcover\" orientation=\"portrait\" space=\"600cm2\">"
                    "<usablesize width=\"2100\" height=\"2970\"/>"
                    "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages></album></fotobooks>");
    types.close();
    ETPlatformIndependent::setResourceDirectory(resources);
    ETPlatformIndependent::setResourceDirectoryCopy(resources);
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    for (int pages = 24; pages <= BenchNormalPages; pages += 4)
        addBenchFotoBookOffer(pages);
    auto *preview = new ETPhotoFunTemplate;
    preview->setName(QStringLiteral("Vorschau"));
    preview->setType(ETPhotoFunTemplate::FotoBookPreviewKind);
    preview->setProductTypeName(QStringLiteral("ALB15"));
    ETPhotoFunTemplateRegistry::instance()->append(preview);
}

std::unique_ptr<ETPhotoFunModelFotoBook> benchBook(const QDir &side)
{
    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->pageListModel()->setTemplate(ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Vorschau")),
                                       false, nullptr);
    book->pageListModel()->setNormalPageCount(BenchNormalPages, true);
    QList<ETImage *> pictures;
    for (int i = 0; i < BenchPictures; ++i) {
        const QString path = side.filePath(QStringLiteral("bild%1.jpg").arg(i));
        QImage picture(160 + i, 120, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 9, 200, 200));
        picture.save(path, "JPG", 85);
        pictures.append(ETItemRegistry::imageForFile(QFileInfo(path)));
    }
    int next = 0;
    for (ETPhotoFunPage *page : book->pages()) {
        if (!page->isNormalPage())
            continue;
        for (int i = 0; i < 4; ++i) {
            auto *frame = new ETPhotoFunImage(page, QRect(100 + 500 * i, 300, 450, 600), 5 * i, true);
            page->addArea(frame, true);
            frame->setContent(pictures.at(next++ % BenchPictures), -10, -20, 3.5, i % 2 == 0);
        }
        auto *text = new ETPhotoFunText(page, QRect(100, 1200, 1800, 300), 0, false);
        page->addArea(text, true);
        text->setText(QStringLiteral("<p>Seite %1 &amp; mehr</p>").arg(page->pageNumber()));
        page->addArea(new ETPhotoFunDummy(page, QRect(100, 1600, 900, 900), 0, true), true);
    }
    return book;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Messages go to the log; nothing waits for an answer.
    ETRequesterController::setBatchMode(true);
    // The first round writes a new file; the others save over it, as the customer does.
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 9;
    QTemporaryDir folder;
    benchCatalogue(folder.filePath(QStringLiteral("Resources")));
    const QDir project(folder.path());
    const QString file = project.filePath(QStringLiteral("Reise.qpb"));
    QDir().mkpath(ETProjectFile::sideFolderPath(QFileInfo(file)));
    std::unique_ptr<ETPhotoFunModelFotoBook> book = benchBook(QDir(ETProjectFile::sideFolderPath(QFileInfo(file))));

    double save = 1e300;
    double load = 1e300;
    double parse = 1e300;
    double serialise = 1e300;
    BenchSpread saveRatios;
    qint64 bytes = 0;
    int readBySaves = 0;
    for (int round = 0; round < rounds; ++round) {
        const int readBefore = ETFileDigest::filesReadForTests();
        QElapsedTimer timer;
        timer.start();
        const QString imageFolder = QStringLiteral("Reise_qpb-Dateien");
        if (!ETProjectFile::instance()->save(QFileInfo(file), book.get(), nullptr, imageFolder)) {
            std::fprintf(stderr, "saving failed\n");
            return 1;
        }
        const double saveMs = elapsedMs(timer);
        if (round > 0)
            readBySaves += ETFileDigest::filesReadForTests() - readBefore;

        auto loaded = std::make_unique<ETPhotoFunModelFotoBook>();
        timer.restart();
        if (!ETProjectFile::instance()->load(QFileInfo(file), loaded.get())) {
            std::fprintf(stderr, "loading failed\n");
            return 1;
        }
        load = std::min(load, elapsedMs(timer));

        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray content = in.readAll();
        bytes = content.size();
        QDomDocument document;
        timer.restart();
        document.setContent(content);
        parse = std::min(parse, elapsedMs(timer));
        timer.restart();
        const QByteArray written = document.toByteArray(1);
        const double serialiseMs = elapsedMs(timer);
        serialise = std::min(serialise, serialiseMs);
        if (written.isEmpty())
            return 1;
        if (round > 0) {
            save = std::min(save, saveMs);
            saveRatios.add(saveMs / serialiseMs);
        }
    }
    std::printf("project of %d normal pages, 6 areas a page, %lld bytes\n", BenchNormalPages, bytes);
    std::printf("save over it (build and write) %9.2f ms\n", save);
    std::printf("QDomDocument::toByteArray      %9.2f ms   ratio %.2f (goal <= %.2f)\n", serialise, save / serialise,
                SaveGoalRatio);
    std::printf("load (parse and build pages)   %9.2f ms\n", load);
    std::printf("QDomDocument::setContent       %9.2f ms   ratio %.1f\n", parse, load / parse);
    std::printf("save/toByteArray round by round: median %.2f, min %.2f, max %.2f\n", saveRatios.median(),
                saveRatios.min(), saveRatios.max());
    std::printf("files read for their bytes by the %d saves over it: %d\n", rounds - 1, readBySaves);
    return benchRatioWithinGoal("save against QDomDocument::toByteArray", save / serialise, SaveGoalRatio)
        ? 0
        : benchGoalMissedExitCode;
}
