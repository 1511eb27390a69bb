// Undo history on a large photo book: 1000 area changes (moves and turns, each its own
// bracketed undo step) on a book of 100 pages with 20 areas a page, then all of them undone
// and redone. Prints the time per step of each phase and the ratio of undo and redo to the
// change itself.
//
//   cmake --build build --target undo_bench && build/bench/undo_bench [changes]

#include "core/etplatformindependent.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchPages = 100;
constexpr int BenchAreasPerPage = 20;
constexpr int BenchRounds = 5;

struct PhaseTimes
{
    double change = 1e300;
    double undo = 1e300;
    double redo = 1e300;
};

std::unique_ptr<ETPhotoFunModelFotoBook> benchBook()
{
    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setProductType(ETProductType(QStringLiteral("ALB15")));
    for (int row = 0; row < BenchPages; ++row) {
        ETPhotoFunPage *page = book->insertPage(row - 1, 16, book->theme());
        for (int i = 0; i < BenchAreasPerPage; ++i)
            page->addArea(new ETPhotoFunDummy(page, QRect(50 * i, 40 * i, 400, 300), 0, true), true);
    }
    return book;
}

double elapsedMs(QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int changes = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETUndoManager *undo = ETUndoManager::instance();

    PhaseTimes best;
    for (int round = 0; round < BenchRounds; ++round) {
        std::unique_ptr<ETPhotoFunModelFotoBook> book = benchBook();
        const ETPhotoFunAreaList areas = book->pageListModel()->areas(ETPhotoFunArea::AllTypes);
        QRandomGenerator random(42);
        undo->clear();

        QElapsedTimer timer;
        timer.start();
        for (int step = 0; step < changes; ++step) {
            ETPhotoFunArea *area = areas.at(random.bounded(int(areas.size())));
            const ETMementoPtr before = area->createMemento();
            if (step % 2)
                area->rotateBy(90);
            else
                area->moveBy(QPoint(10, -10));
            undo->pushModifyArea(QStringLiteral("Bereich"), before, area->createMemento(), true);
        }
        best.change = std::min(best.change, elapsedMs(timer));

        timer.restart();
        while (undo->canUndo())
            undo->undo();
        best.undo = std::min(best.undo, elapsedMs(timer));

        timer.restart();
        while (undo->canRedo())
            undo->redo();
        best.redo = std::min(best.redo, elapsedMs(timer));

        // The history lets go before the book does.
        undo->clear();
    }

    const double perChange = best.change * 1000 / changes;
    const double perUndo = best.undo * 1000 / changes;
    const double perRedo = best.redo * 1000 / changes;
    std::printf("%d changes on %d pages x %d areas (best of %d)\n", changes, BenchPages, BenchAreasPerPage,
                BenchRounds);
    std::printf("  change: %8.2f us/step\n", perChange);
    std::printf("  undo:   %8.2f us/step  ratio to change %.2f\n", perUndo, perUndo / perChange);
    std::printf("  redo:   %8.2f us/step  ratio to change %.2f\n", perRedo, perRedo / perChange);
    return 0;
}
