// Dragging a picture frame across an inner spread of a photo book with eight filled frames
// (four a page) in the pages view at 1600 x 1100: 200 pointer steps of a move, each
// followed by the repaint the view asks for, then the release that records the undo step.
// Prints the time per step (pointer event plus repaint) and the time of the release.
//
//   cmake --build build --target pagesviewdrag_bench && build/bench/pagesviewdrag_bench [rounds]

#include "catalog/etproducttype.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofunpagesview.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int DragSteps = 200;

// Cuts the page list down to one spread: with first 3, the source rows 3 and 4 pass and the view
// sees them as rows 0 and 1.
class DragBenchSpread : public QSortFilterProxyModel
{
public:
    // m_first is set before the source model is attached, since filtering reads it from then on.
    // The source is not owned and must outlive the proxy.
    DragBenchSpread(QAbstractItemModel *source, int first) : m_first(first) { setSourceModel(source); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override { return row == m_first || row == m_first + 1; }

private:
    int m_first;
};

// A press names the left button both as the one that changed and as held, a release only as the
// one that changed, and a move names none. The point is in the coordinates of the view.
void dragBenchMouse(QWidget *view, QEvent::Type type, const QPoint &point)
{
    QMouseEvent event(type, QPointF(point), QPointF(view->mapToGlobal(point)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    // sendEvent returns after the view has handled the event, so a clock around this call covers
    // the whole handling.
    QCoreApplication::sendEvent(view, &event);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The folders for data, configuration and cache are redirected before QApplication exists, so
    // the run keeps to its own temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setProductType(ETProductType(QStringLiteral("ALB15")));
    for (int i = 0; i < 4; ++i)
        book->insertPage(book->numberOfPages(), ETPhotoFunPageProperties::NormalPage, book->theme());
    ETPhotoFunPageListModel *pages = book->pageListModel();
    int first = 0;
    // Looks for the first left page; its right neighbour is then the next row. The bound keeps
    // pageAt within the list.
    while (first + 1 < pages->rowCount() && pages->pagePosition(pages->pageAt(first)) != ETPhotoFunPageListModel::LeftPage)
        ++first;

    QTemporaryDir pictures;
    // Becomes the first frame created, the top left one of the left page.
    ETPhotoFunImage *dragged = nullptr;
    for (int row : {first, first + 1}) {
        ETPhotoFunPage *page = pages->pageAt(row);
        const QSize inner = page->size();
        for (int i = 0; i < 4; ++i) {
            // Two by two frames, each 100 inside its quarter of the page. On a page of 2000 x
            // 1600, frame 3 starts at 1100, 900 and measures 800 x 600, which leaves 200 between
            // neighbours.
            const QRect rect(QPoint((i % 2) * inner.width() / 2 + 100, (i / 2) * inner.height() / 2 + 100),
                             QSize(inner.width() / 2 - 200, inner.height() / 2 - 200));
            auto *frame = new ETPhotoFunImage(page, rect, 0, true);
            page->addArea(frame, true);
            QImage picture(2400, 1800, QImage::Format_RGB32);
            // The hues are 40 degrees apart and repeat after nine, so the eight frames differ: row
            // 3 with frame 2 gives 14 * 40 = 560, which is hue 200.
            picture.fill(QColor::fromHsv((row * 4 + i) * 40 % 360, 150, 220));
            const QString path = pictures.filePath(QStringLiteral("bild%1-%2.jpg").arg(row).arg(i));
            picture.save(path, "JPG", 90);
            ETImage *photo = ETItemRegistry::instance()->imageForFile(QFileInfo(path));
            // Asked for ahead of the drag, so that the steps are not held up by decoding the
            // files.
            ETImageCache::instance()->getImage(photo, ETImageCacheMidRes, 4);
            frame->setETImage(photo, false, false);
            if (dragged == nullptr)
                dragged = frame;
        }
    }

    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setModel(book.get());
    // The view is declared after the proxy and the proxy after the book, so they are destroyed
    // before what they show.
    DragBenchSpread spread(pages, first);
    ETPhotoFunPagesView view(nullptr, QStringLiteral("pagesView"), editor);
    view.setModel(&spread);
    view.resize(1600, 1100);
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The first painting happens outside the clock, as it may do work the later ones are spared.
    view.render(&canvas);

    double bestStep = 1e300;
    double bestRelease = 1e300;
    for (int round = 0; round < rounds; ++round) {
        // Every round begins with the frame active and at its starting place, which the undo at
        // the end of the round before has restored.
        editor->setActivePageAndArea(dragged->parentPage(), dragged, false);
        // Serves twice: the pointer's place is derived from it, and the undo is checked against
        // it.
        const QRect start = dragged->positionRect();
        // The top move strip of the frame, a little left of its middle.
        const QPoint strip = view.mapToWidget(start.translated(view.viewRect(0).topLeft())).topLeft() + QPoint(40, -2);
        // The pointer arrives at the strip before the button goes down, as it would with a real
        // mouse.
        dragBenchMouse(&view, QEvent::MouseMove, strip);
        dragBenchMouse(&view, QEvent::MouseButtonPress, strip);
        // If the press hit something other than the strip, the steps below would time a different
        // action, so the run ends here.
        if (view.mouseController()->action() != ETPhotoFunPagesViewMouseController::Moving) {
            std::fprintf(stderr, "pagesviewdrag_bench: the press did not start a move (action %d)\n",
                         view.mouseController()->action());
            return 1;
        }
        // Started after the press, which is therefore in neither result.
        QElapsedTimer timer;
        timer.start();
        for (int step = 1; step <= DragSteps; ++step) {
            // Each place is counted from the strip, not from the last step: step 1 is 3, 1 away
            // and step 200 is 600, 200 away.
            dragBenchMouse(&view, QEvent::MouseMove, strip + QPoint(step * 3, step));
            // What the event loop would paint: the rows the change touched.
            QPainter painter(&canvas);
            // The painting is done within this call, so it counts in the step although no event
            // loop runs.
            view.render(&painter);
        }
        // The milliseconds of all steps together; they are divided by DragSteps below.
        const double steps = timer.nsecsElapsed() / 1e6;
        timer.restart();
        // Released exactly where the last move ended, so no further movement is mixed into this
        // time.
        dragBenchMouse(&view, QEvent::MouseButtonRelease, strip + QPoint(DragSteps * 3, DragSteps));
        const double release = timer.nsecsElapsed() / 1e6;
        // The best round's average for a step, not the fastest single step.
        bestStep = std::min(bestStep, steps / DragSteps);
        bestRelease = std::min(bestRelease, release);
        // Takes the move back outside the clock. Without it each round would start 600, 200
        // further on, and the pointer would soon leave the view.
        ETUndoManager::instance()->undo();
        if (dragged->positionRect() != start) {
            std::fprintf(stderr, "pagesviewdrag_bench: undo did not bring the frame back\n");
            return 1;
        }
    }
    std::printf("%d drag steps on a spread of 8 filled frames at 1600 x 1100 (best of %d rounds)\n", DragSteps, rounds);
    std::printf("per step (event + repaint): %8.3f ms\n", bestStep);
    std::printf("release (undo record):      %8.3f ms\n", bestRelease);
    // The editor is a shared instance and the book belongs to this function, so the editor gives
    // it up before the book is destroyed.
    editor->setModel(nullptr);
    return 0;
}
