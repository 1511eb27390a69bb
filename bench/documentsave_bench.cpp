// Loading and saving a photo book of 100 inner pages with 200 pictures in frames (the
// pictures are never decoded) through the document and its project file, against a bare
// QDomDocument parse and serialisation of the same file, in turns round by round. Prints the
// best time of each and their ratio against its goal (the document at most as long as the
// bare parse and write, else a FAIL line and exit status 4), the ratio round by round, and
// the time of a save alone that finds every picture in the side folder already.
//
//   cmake --build build --target documentsave_bench && build/bench/documentsave_bench [rounds]   (9 by default)

#include "benchbook.h"
#include "benchsetup.h"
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
#include <memory>

namespace {

constexpr int SaveBenchInnerPages = 100;
constexpr int SaveBenchPictures = 200;
constexpr double SaveBenchGoalRatio = 1.0;

} // namespace

int main(int argc, char **argv)
{
    BenchWidgetApplication application(argc, argv);
    ETRequesterController::setBatchMode(true);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    for (int pages = 24; pages <= 104; pages += 8)
        addBenchFotoBookOffer(pages);

    QTemporaryDir folder;
    auto book = benchFotoBook(SaveBenchInnerPages);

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

    // The two take turns, so that a busy moment of the machine meets both alike.
    double loadSaveMs = 1e300;
    double bareMs = 1e300;
    BenchSpread ratios;
    for (int round = 0; round < rounds; ++round) {
        const double documentMs = benchBestMilliseconds(1, [&] {
            ETUndoManager::instance()->clear();
            ETPhotoFunModelFotoBook loaded{QFileInfo(file)};
            loaded.save(QFileInfo(file));
        });
        const double anchorMs = benchBestMilliseconds(1, [&] {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            QDomDocument document;
            document.setContent(&in);
            QFile out(file + QStringLiteral(".bare"));
            out.open(QIODevice::WriteOnly);
            out.write(document.toByteArray(1));
        });
        loadSaveMs = std::min(loadSaveMs, documentMs);
        bareMs = std::min(bareMs, anchorMs);
        ratios.add(documentMs / anchorMs);
    }
    const double secondSaveMs = benchBestMilliseconds(rounds, [&] { book->save(QFileInfo(file)); });

    std::printf("photo book of %d inner pages with %d pictures, %lld bytes (best of %d rounds)\n",
                SaveBenchInnerPages, SaveBenchPictures, static_cast<long long>(QFileInfo(file).size()), rounds);
    std::printf("first save (copies the pictures): %8.2f ms\n", firstMs);
    std::printf("load and save:                    %8.2f ms\n", loadSaveMs);
    std::printf("bare QDomDocument parse + write:  %8.2f ms\n", bareMs);
    const double ratio = loadSaveMs / bareMs;
    std::printf("ratio document/bare:              %8.2f (goal <= %.2f)\n", ratio, SaveBenchGoalRatio);
    std::printf("ratio round by round:             median %.2f, min %.2f, max %.2f\n", ratios.median(),
                ratios.min(), ratios.max());
    std::printf("second save alone:                %8.2f ms\n", secondSaveMs);
    ETUndoManager::instance()->clear();
    return benchRatioWithinGoal("load and save against the bare parse and write", ratio, SaveBenchGoalRatio)
        ? 0
        : benchGoalMissedExitCode;
}
