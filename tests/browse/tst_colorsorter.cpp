/*
 * Writes small coloured pictures into a temporary folder, loads them into a list model and checks
 * how the sorter view arranges, draws and answers for them, then how its window loads, sorts,
 * pauses and closes. The view sorts on a worker thread that writes the grid under the sorter's
 * mutex, so tests that read the cells take that lock. Most tests wait for a signal of the view,
 * since loading and sorting advance only while the event loop runs. Mouse positions come from the
 * entries' rectangles, which means the view has to be painted before they are asked for. Tests
 * that run the shut-down steps undo them at their end for the tests that follow.
 */
#include "folderlists.h"
#include "helddecodes.h"
#include "leftsidestart.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "../items/photofixture.h"

#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "browse/etsortimgloader.h"
#include "browse/etsortwidget.h"
#include "browse/isimagesorter.h"
#include "core/etconfiggeneral.h"
#include "core/etshutdown.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactory.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>

namespace {

// Runs the look at every paint of the widget it watches, after the paint.
class ColourSorterTestPaints : public QObject
{
public:
    ColourSorterTestPaints(QWidget *watched, std::function<void()> look)
        : m_look(std::move(look))
    {
        // The filter is this object itself, and Qt drops it when the object is destroyed, so it
        // may go before the widget does.
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool paint = event->type() == QEvent::Paint;
        const bool taken = QObject::eventFilter(watched, event);
        if (paint)
            m_look();
        // The base class returns false, so the watched widget still gets each event once the
        // filter is done.
        return taken;
    }

private:
    std::function<void()> m_look;
};

// Pictures of three colour families, a few shades each, named p000.png, p001.png, ...
QString colourSorterTestPictures(const QTemporaryDir &dir, const QString &folder, int count)
{
    // Far enough apart to form three groups; picture i belongs to family i % 3.
    const QColor families[3] = {QColor(220, 40, 30), QColor(30, 180, 60), QColor(40, 60, 210)};
    for (int i = 0; i < count; ++i) {
        const QColor base = families[i % 3];
        // Every third picture steps the shade on, by 0, 6, 12, 18 and 24, then from the start
        // again: picture 3 is the red of picture 0 plus 6, and picture 15 has the same colour as
        // picture 0.
        const int shade = (i / 3) % 5 * 6;
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(QColor(qMin(255, base.red() + shade), qMin(255, base.green() + shade), base.blue()));
        // Three digits with leading zeros keep the order of the names equal to the order of the
        // numbers.
        PhotoFixture::writePicture(dir, QStringLiteral("%1/p%2.png").arg(folder).arg(i, 3, 10, QLatin1Char('0')),
                                   picture);
    }
    return QDir::cleanPath(dir.filePath(folder));
}

void colourSorterTestMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
                           Qt::MouseButtons buttons)
{
    // The button is the one that changed and buttons are the ones still held, so a move carries no
    // button and a release no held ones.
    QMouseEvent event(type, QPointF(position), widget->mapToGlobal(QPointF(position)), button, buttons,
                      Qt::NoModifier);
    // sendEvent() delivers at once: the view has handled the event when this returns, and the
    // event can live on the stack.
    QApplication::sendEvent(widget, &event);
}

// A press, one move and a release with the left button.
void colourSorterTestDrag(QWidget *widget, QPoint from, QPoint to)
{
    colourSorterTestMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    colourSorterTestMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    colourSorterTestMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void colourSorterTestWheel(QWidget *widget, int delta)
{
    // The middle of the widget, so that the place of the pointer favours no side.
    const QPointF position(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

bool colourSorterTestInjective(ISImageSorter &view)
{
    // The worker wrote the cells under the sorter's mutex.
    QMutexLocker lock(view.sorterMutex());
    // Two entries in one cell would collapse into one element, so equal sizes mean that each entry
    // has a cell of its own. The helper takes the mutex itself, so it is called before a test
    // locks it.
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < view.entryCount(); ++i)
        cells.insert({view.entry(i).gridX, view.entry(i).gridY});
    return int(cells.size()) == view.entryCount();
}

// A visible entry that is drawn once, and its centre.
int colourSorterTestVisibleEntry(const ISImageSorter &view, QPoint *centre, int skip = 0)
{
    for (int i = 0; i < view.entryCount(); ++i) {
        const ISImageEntry &entry = view.entry(i);
        // The skip count goes down only for entries that pass the other tests, because && stops at
        // the first false. The width above 12 leaves at least 6 pixels on both sides of the
        // centre, enough for the 5-pixel click.
        if (entry.visible && !entry.drawnTwice && entry.rect.width() > 12 && skip-- == 0) {
            *centre = entry.rect.center();
            return i;
        }
    }
    // Nothing suitable: the centre is left as it was, so callers check the index before they
    // click.
    return -1;
}

} // namespace

// The sorter view: its texts, its view parameters and the mouse, on a finished arrangement.
class TestColourSorterView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizeText_data();
    void sizeText();
    void toolTipText();
    void gridSide_data();
    void gridSide();
    void zoomLimitsAndModes();
    void imageSpaceSteps();
    void panAndResetKeys();
    void arrangementIsShown();
    void clickSelectsAndSixPixelsPan();
    void doubleClickNamesTheRow();
    void toolTipShowsTheNameAsWritten();
    void nothingAnswersWhileTheWorkerMovesPictures();
    void sphereShowsPictures_data();
    void sphereShowsPictures();
    void destroyingTheViewMidRun();
    void resetMidRunAbortsTheRun();
    void shutDownStopsTheWorker();

private:
    // A model of the pictures and a view that has sorted them and painted.
    void sortedView(int count, ETImageListModel *model, ISImageSorter *view);

    // Replaced in init(), so each test and each data row starts with an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestColourSorterView::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestColourSorterView::cleanup()
{
    // A tooltip still showing would spoil the check in toolTipShowsTheNameAsWritten() that no text
    // is shown.
    QToolTip::hideText();
    PhotoFixture::restart();
}

void TestColourSorterView::sortedView(int count, ETImageListModel *model, ISImageSorter *view)
{
    // A failed check leaves only this helper, not the test that called it, which then goes on with
    // an unfinished view.
    QVERIFY(LumoTest::loadFolder(*model, colourSorterTestPictures(*m_dir, QStringLiteral("f"), count)));
    QCOMPARE(model->rowCount(), count);
    view->resize(360, 360);
    view->setModel(model);
    // Connected before the start, so that the end of even a very short run is not missed.
    QSignalSpy finished(view, &ISImageSorter::sortingFinished);
    view->startSorting();
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // Paints before it returns; from here on the entries' visibility and rectangles belong to the
    // finished arrangement.
    view->repaint();
}

void TestColourSorterView::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 Byte";
    QTest::newRow("1000") << qint64(1000) << "1000 Byte";
    // The byte range goes up to 1023, although the step from KB to MB comes at 1000 KB already.
    QTest::newRow("1023") << qint64(1023) << "1023 Byte";
    QTest::newRow("1024") << qint64(1024) << "1.00 KB";
    QTest::newRow("1536") << qint64(1536) << "1.50 KB";
    // 1023999 bytes are 999.999 KB: still below the step, but rounded to two places they read
    // 1000.00.
    QTest::newRow("just below 1000 KB") << qint64(1023999) << "1000.00 KB";
    // Exactly 1000 KB changes the unit, and 1000 / 1024 is 0.98 MB.
    QTest::newRow("1000 KB") << qint64(1024000) << "0.98 MB";
    QTest::newRow("1 536 000") << qint64(1536000) << "1.46 MB";
    // MB is the largest unit, so the number just grows. The qint64 comes first because the product
    // does not fit into an int.
    QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << "5120.00 MB";
}

void TestColourSorterView::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ISImageSorter::sizeText(bytes), text);
}

void TestColourSorterView::toolTipText()
{
    // Two suffixes and angle brackets: the type line takes everything after the first dot, and the
    // name stays unescaped in this plain text.
    const QString path = m_dir->filePath(QStringLiteral("a<b>.tar.jpg"));
    QVERIFY(LumoTest::writeFile(path, QByteArray(1536, 'x')));
    QFile file(path);
    // setFileTime() needs an open file. The content is written before, since a later write would
    // change the date again.
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2024, 5, 17), QTime(9, 41));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(ISImageSorter::toolTipText(QFileInfo(path)),
             QStringLiteral("Name: a<b>.tar.jpg\nType:  TAR.JPG\nSize:    1.50 KB\nDate:  17.05.2024 09:41"));
}

void TestColourSorterView::gridSide_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("side");
    QTest::newRow("none") << 0 << 0;
    // The sides in these rows are even, and the grid has more cells than pictures: 10 pictures get
    // 16 cells, 100 get 144.
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("10") << 10 << 4;
    QTest::newRow("100") << 100 << 12;
}

void TestColourSorterView::gridSide()
{
    QFETCH(int, count);
    QFETCH(int, side);
    ETImageListModel model(10);
    QVERIFY(LumoTest::loadFolder(model, colourSorterTestPictures(*m_dir, QStringLiteral("g"), count)));
    ISImageSorter view;
    view.setModel(&model);
    QCOMPARE(view.entryCount(), count);
    QCOMPARE(view.gridSide(), side);
    // Before any sort the last row is empty: 10 entries in rows of four reach only the third row.
    // With side 0 the loop does not run.
    for (int x = 0; x < side; ++x)
        QCOMPARE(view.entryInCell(x, side - 1), -1);
    // Without pictures nothing starts.
    if (count == 0) {
        QSignalSpy started(&view, &ISImageSorter::sortingStarted);
        view.startSorting();
        // Shows that something does not happen, so it has to wait the full time; a signal would
        // end the wait early and fail the test.
        QVERIFY(!started.wait(200));
    }
}

void TestColourSorterView::zoomLimitsAndModes()
{
    ISImageSorter view;
    QSignalSpy parameters(&view, &ISImageSorter::viewParametersChanged);
    QSignalSpy modes(&view, &ISImageSorter::visualisationModeChanged);
    // A step multiplies by 1.1. 41 steps reach about 49.8 and the next would pass 50, so the
    // remaining ones stand at the limit.
    for (int i = 0; i < 60; ++i)
        view.zoomIn();
    QCOMPARE(view.viewParameters().zoom, 50.0);
    for (int i = 0; i < 60; ++i)
        view.zoomOut();
    QCOMPARE(view.viewParameters().zoom, 1.0);
    // One signal for each of the 120 calls, also for those that could not move the zoom any
    // further.
    QCOMPARE(parameters.count(), 120);

    view.zoomIn();
    view.setVisualisationMode(ISViewParameter::Sphere);
    QCOMPARE(modes.count(), 1);
    // Changing to the sphere multiplies the zoom by 1.39 and keeps the customer's own step of 1.1
    // in it.
    QCOMPARE(view.viewParameters().zoom, 1.1 * 1.39);
    // The first step back reaches 1.39. The second would give about 1.26, but 1.39 is the lower
    // limit on the sphere.
    view.zoomOut();
    view.zoomOut();
    QCOMPARE(view.viewParameters().zoom, 1.39);
    view.setVisualisationMode(ISViewParameter::Flat);
    QCOMPARE(view.viewParameters().zoom, 1.0);
    QCOMPARE(modes.count(), 2);
    // The mode is already flat, so no second signal comes.
    view.setVisualisationMode(ISViewParameter::Flat);
    QCOMPARE(modes.count(), 2);

    view.setVisualisationMode(ISViewParameter::Sphere);
    for (int i = 0; i < 5; ++i)
        view.zoomIn();
    // Goes back to the base zoom of the current mode, which on the sphere is 1.39 and not 1.
    view.resetZoom();
    QCOMPARE(view.viewParameters().zoom, 1.39);

    ISViewParameter chosen;
    chosen.zoom = 3;
    chosen.visualisationMode = ISViewParameter::Flat;
    parameters.clear();
    modes.clear();
    // Changes the mode as well, but the zoom has to stay the 3 that was asked for, without the
    // factor between the modes. Both signals come once.
    view.setViewParameters(chosen);
    QCOMPARE(view.viewParameters(), chosen);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(parameters.count(), 1);
    // Equal parameters are no change and send nothing.
    view.setViewParameters(chosen);
    QCOMPARE(parameters.count(), 1);
}

void TestColourSorterView::imageSpaceSteps()
{
    ISImageSorter view;
    QCOMPARE(view.viewParameters().imageSpace, 10);
    QList<int> steps;
    for (int i = 0; i < 14; ++i) {
        // More image space lowers the number: from 10 in steps of 5 down to -50, reached with the
        // twelfth call. The last two calls change nothing.
        view.increaseImageSpace();
        steps << view.viewParameters().imageSpace;
    }
    QCOMPARE(steps, QList<int>({5, 0, -5, -10, -15, -20, -25, -30, -35, -40, -45, -50, -50, -50}));
    steps.clear();
    for (int i = 0; i < 14; ++i) {
        // The way back ends at 10, the value a new view starts with and also the upper limit.
        view.decreaseImageSpace();
        steps << view.viewParameters().imageSpace;
    }
    QCOMPARE(steps, QList<int>({-45, -40, -35, -30, -25, -20, -15, -10, -5, 0, 5, 10, 10, 10}));
}

void TestColourSorterView::panAndResetKeys()
{
    ISImageSorter view;
    view.resize(200, 200);
    view.zoomIn();
    view.zoomIn();
    const double zoom = view.viewParameters().zoom;
    view.moveVisualization(11, -4);
    // The pan is kept in unzoomed units: 11 pixels at a zoom of 1.21 are about 9.09.
    QCOMPARE(view.viewParameters().panX, 11 / zoom);
    QCOMPARE(view.viewParameters().panY, -4 / zoom);

    // The wheel: a negative delta zooms in.
    colourSorterTestWheel(&view, -120);
    QCOMPARE(view.viewParameters().zoom, zoom * 1.1);
    colourSorterTestWheel(&view, 120);
    QCOMPARE(view.viewParameters().zoom, zoom);

    QTest::keyClick(&view, Qt::Key_F1);
    QCOMPARE(view.viewParameters().zoom, 1.0);
    // F1 sets back the zoom alone; the pan made above must still be there.
    QVERIFY(view.viewParameters().panX != 0);
    // Goes to the sphere with its base zoom and clears the pan as well.
    QTest::keyClick(&view, Qt::Key_F3);
    QCOMPARE(view.viewParameters().visualisationMode, 1);
    QCOMPARE(view.viewParameters().zoom, 1.39);
    QCOMPARE(view.viewParameters().panX, 0.0);
    // Back to a state equal to default-made parameters: flat, zoom 1 and no pan.
    QTest::keyClick(&view, Qt::Key_F2);
    QCOMPARE(view.viewParameters(), ISViewParameter());
    QCOMPARE(view.minimumSizeHint(), QSize(50, 50));
}

void TestColourSorterView::arrangementIsShown()
{
    ETImageListModel model(10);
    ISImageSorter view;
    // Connected before sortedView() runs the sort, so that the steps of this run are counted.
    QSignalSpy proceeded(&view, &ISImageSorter::sortingProceeded);
    sortedView(40, &model, &view);
    QVERIFY(view.arrangementComplete());
    QCOMPARE(view.progress(), 100.0);
    QVERIFY(proceeded.count() >= 2);
    QVERIFY(view.isInteractive());
    QVERIFY(colourSorterTestInjective(view));
    // The cells hold the entries the worker put there.
    QMutexLocker lock(view.sorterMutex());
    for (int i = 0; i < view.entryCount(); ++i)
        QCOMPARE(view.entryInCell(view.entry(i).gridX, view.entry(i).gridY), i);
    // Released as soon as the cells are compared, so the calls that follow do not run with the
    // mutex held.
    lock.unlock();
    int visible = 0;
    for (int i = 0; i < view.entryCount(); ++i)
        visible += view.entry(i).visible ? 1 : 0;
    // Flat and at zoom 1, all 40 pictures lie inside the view.
    QCOMPARE(visible, 40);
    // A finished arrangement is not sorted again.
    QSignalSpy finished(&view, &ISImageSorter::sortingFinished);
    QSignalSpy started(&view, &ISImageSorter::sortingStarted);
    view.startSorting();
    // Compared without a wait: for a finished arrangement startSorting() reports the end before it
    // returns and does not wake the worker.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!started.wait(200));
}

void TestColourSorterView::clickSelectsAndSixPixelsPan()
{
    ETImageListModel model(10);
    ISImageSorter view;
    sortedView(30, &model, &view);
    // clicked exists with a row and with a photo; qOverload picks which of the two the spy listens
    // to.
    QSignalSpy clickedRow(&view, qOverload<const QModelIndex &>(&ISImageSorter::clicked));
    QSignalSpy clickedPhoto(&view, qOverload<ETImage *>(&ISImageSorter::clicked));

    QPoint centre;
    const int first = colourSorterTestVisibleEntry(view, &centre);
    QVERIFY(first >= 0);
    // Six pixels between press and release: a pan, no click.
    colourSorterTestDrag(&view, centre, centre + QPoint(6, 0));
    QCOMPARE(clickedRow.count(), 0);
    QCOMPARE(view.selectedEntry(), -1);
    // At zoom 1 a pixel of the drag is one unit of pan.
    QCOMPARE(view.viewParameters().panX, 6.0);
    // The pan has moved the pictures; without a new paint the rectangles read next would be the
    // old ones.
    view.repaint();

    // Five pixels: a click on the picture under the release.
    const int second = colourSorterTestVisibleEntry(view, &centre, 3);
    QVERIFY(second >= 0);
    colourSorterTestDrag(&view, centre, centre + QPoint(5, -5));
    QCOMPARE(clickedRow.count(), 1);
    QCOMPARE(view.selectedEntry(), second);
    QVERIFY(view.entry(second).selected);
    // The entry and the row must name the same photo, whatever cell the sort gave it.
    const QModelIndex row = clickedRow.at(0).at(0).value<QModelIndex>();
    QCOMPARE(model.images().at(row.row()), view.entry(second).photo.data());
    QCOMPARE(clickedPhoto.at(0).at(0).value<ETImage *>(), view.entry(second).photo.data());
    view.repaint();

    // A click beside every picture clears the selection and names none.
    QPoint empty(-1, -1);
    for (int y = 0; y < view.height() && empty.x() < 0; y += 2) {
        for (int x = 0; x < view.width(); x += 2) {
            if (view.itemAt(QPoint(x, y)) < 0) {
                empty = QPoint(x, y);
                break;
            }
        }
    }
    QVERIFY(empty.x() >= 0);
    colourSorterTestDrag(&view, empty, empty);
    QCOMPARE(clickedRow.count(), 1);
    QCOMPARE(view.selectedEntry(), -1);
    QVERIFY(!view.entry(second).selected);

    // Other buttons neither pan nor select.
    colourSorterTestMouse(&view, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
    colourSorterTestMouse(&view, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
    QCOMPARE(clickedRow.count(), 1);
}

void TestColourSorterView::doubleClickNamesTheRow()
{
    ETImageListModel model(10);
    ISImageSorter view;
    sortedView(12, &model, &view);
    // The spy listens to the overload with a row, which is sent even when no picture was hit.
    QSignalSpy doubleClicked(&view, qOverload<const QModelIndex &>(&ISImageSorter::doubleClicked));
    QPoint centre;
    const int index = colourSorterTestVisibleEntry(view, &centre);
    colourSorterTestMouse(&view, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(doubleClicked.count(), 1);
    const QModelIndex row = doubleClicked.at(0).at(0).value<QModelIndex>();
    QVERIFY(row.isValid());
    QCOMPARE(model.images().at(row.row()), view.entry(index).photo.data());
    // Beside the grid: an invalid index.
    view.setVisualisationMode(ISViewParameter::Sphere);
    view.repaint();
    // The corner lies outside the disc: in a view of 360 by 360 it is about 253 pixels from the
    // middle, while the disc's radius is about 178.
    colourSorterTestMouse(&view, QEvent::MouseButtonDblClick, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(doubleClicked.count(), 2);
    QVERIFY(!doubleClicked.at(1).at(0).value<QModelIndex>().isValid());
}

void TestColourSorterView::toolTipShowsTheNameAsWritten()
{
    ETImageListModel model(10);
    const QString folder = colourSorterTestPictures(*m_dir, QStringLiteral("t"), 4);
    // Renamed before the folder is loaded, so the model meets the file under this name.
    QVERIFY(QFile::rename(folder + QStringLiteral("/p001.png"), folder + QStringLiteral("/a<b>.png")));
    QVERIFY(LumoTest::loadFolder(model, folder));
    // A picture placed in a product reads its pool copy; the tooltip names its own file.
    ETImage *placed = ETItemRegistry::imageForFile(QFileInfo(folder + QStringLiteral("/a<b>.png")));
    // From here on the photo's file info names the pool copy, which the next check makes sure of;
    // otherwise the tooltip's name would prove nothing.
    QVERIFY(placed && placed->copyToPool(false));
    QVERIFY(placed->fileInfo().fileName() != QStringLiteral("a<b>.png"));
    ISImageSorter view;
    view.resize(300, 300);
    view.setModel(&model);
    QSignalSpy finished(&view, &ISImageSorter::sortingFinished);
    view.startSorting();
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    int index = -1;
    for (int i = 0; i < view.entryCount(); ++i) {
        // The registry and the model must share one photo object for this file, as the entries are
        // compared by pointer.
        if (view.entry(i).photo == placed)
            index = i;
    }
    QVERIFY(index >= 0);
    const QPoint centre = view.entry(index).rect.center();

    // Tooltips are off in a new view, so the first request must leave the text empty.
    QHelpEvent silent(QEvent::ToolTip, centre, view.mapToGlobal(centre));
    QApplication::sendEvent(&view, &silent);
    QVERIFY(QToolTip::text().isEmpty());

    view.enableToolTips(true);
    QVERIFY(view.hasMouseTracking());
    QHelpEvent help(QEvent::ToolTip, centre, view.mapToGlobal(centre));
    QApplication::sendEvent(&view, &help);
    // Spaces come as non-breaking ones, so that the columns of the text stay.
    const QString shown = QToolTip::text().replace(QChar(0xA0), QLatin1Char(' '));
    // QToolTip can take text with tags as rich text, so the brackets of the file name have to
    // arrive escaped and still read as written.
    QVERIFY2(shown.contains(QStringLiteral("Name: a&lt;b&gt;.png")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("Type:  PNG")));
    QVERIFY(!shown.contains(QStringLiteral("<b>")));
}

void TestColourSorterView::nothingAnswersWhileTheWorkerMovesPictures()
{
    ETImageListModel model(10);
    ISImageSorter view;
    sortedView(9, &model, &view);
    QSignalSpy clicked(&view, qOverload<const QModelIndex &>(&ISImageSorter::clicked));
    QSignalSpy doubleClicked(&view, qOverload<const QModelIndex &>(&ISImageSorter::doubleClicked));
    {
        // The flag is changed under the mutex the worker uses. The block ends before the events
        // are sent, so the view handles them with the mutex free.
        QMutexLocker lock(view.sorterMutex());
        view.setInteractive(false);
    }
    QPoint centre;
    QVERIFY(colourSorterTestVisibleEntry(view, &centre) >= 0);
    // Compared after the drag, the wheel and F3 below, each of which would change the parameters
    // of an interactive view.
    const ISViewParameter before = view.viewParameters();
    colourSorterTestDrag(&view, centre, centre + QPoint(30, 0));
    colourSorterTestDrag(&view, centre, centre);
    colourSorterTestMouse(&view, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    colourSorterTestWheel(&view, -120);
    QTest::keyClick(&view, Qt::Key_F3);
    QCOMPARE(view.viewParameters(), before);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(doubleClicked.count(), 0);
    {
        QMutexLocker lock(view.sorterMutex());
        view.setInteractive(true);
    }
    // The same click at the same point counts now, so the silence before came from the flag and
    // not from a badly aimed click.
    colourSorterTestDrag(&view, centre, centre);
    QCOMPARE(clicked.count(), 1);
}

void TestColourSorterView::sphereShowsPictures_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    // Each small count is tried, since a sphere made of few cells is where a view could end up
    // showing none of them. The oblong size makes the disc narrower than the window.
    for (int count = 1; count <= 20; ++count) {
        QTest::addRow("%d square", count) << count << QSize(360, 360);
        QTest::addRow("%d oblong", count) << count << QSize(500, 430);
    }
    QTest::newRow("100 square") << 100 << QSize(360, 360);
    QTest::newRow("100 oblong") << 100 << QSize(500, 430);
}

// As the customer meets it: the window's black background, the flat grid painted first, then
// the globe. Small grids too show their pictures, each cell of the grid at most once.
void TestColourSorterView::sphereShowsPictures()
{
    QFETCH(int, count);
    QFETCH(QSize, size);
    ETImageListModel model(10);
    ISImageSorter view;
    view.setBackgroundColor(Qt::black);
    sortedView(count, &model, &view);
    // sortedView() sorted and painted at 360 by 360; the flat grid is painted once more in the
    // size of the row.
    view.resize(size);
    view.repaint();
    view.setVisualisationMode(ISViewParameter::Sphere);
    // grab() paints the sphere, so the flags counted below come from this very drawing.
    const QImage sphere = view.grab().toImage();

    int visible = 0;
    int drawings = 0;
    for (int i = 0; i < view.entryCount(); ++i) {
        visible += view.entry(i).visible ? 1 : 0;
        // An entry drawn twice takes two cells, so all drawings together may not exceed the cells
        // of the grid.
        drawings += (view.entry(i).visible ? 1 : 0) + (view.entry(i).drawnTwice ? 1 : 0);
    }
    QVERIFY2(visible >= 1, qPrintable(QStringLiteral("grid side %1").arg(view.gridSide())));
    QVERIFY(visible <= count);
    QVERIFY(drawings <= view.gridSide() * view.gridSide());
    // A large grid shows the front of the globe only: the far side of the torus and the margin stay hidden.
    if (count == 100) {
        QVERIFY(visible > 10);
        QVERIFY(visible < 100);
    }
    // Black around the disc, and the disc stands out from it.
    QCOMPARE(sphere.pixelColor(0, 0), QColor(Qt::black));
    const QPoint centre(size.width() / 2, size.height() / 2);
    // The disc fills 99 percent of the shorter side: 430 pixels give a radius of 212. The pixel
    // checked lies three pixels inside its lower edge.
    const int radius = int(std::min(size.width(), size.height()) * 0.99 / 2);
    QCOMPARE(sphere.pixelColor(centre + QPoint(0, radius - 3)).value() > 0, true);
}

void TestColourSorterView::destroyingTheViewMidRun()
{
    ETImageListModel model(10);
    QVERIFY(LumoTest::loadFolder(model, colourSorterTestPictures(*m_dir, QStringLiteral("d"), 150)));
    auto view = std::make_unique<ISImageSorter>();
    view->setModel(&model);
    QSignalSpy proceeded(view.get(), &ISImageSorter::sortingProceeded);
    view->startSorting();
    // A first step has been reported, so the worker has really started before the view is deleted.
    QVERIFY(proceeded.wait(LumoTest::busyMachineWaitMs));
    // On a busy machine the worker may already have finished; what matters is that the
    // view goes while its messages may still be queued.
    view.reset();
    // Nothing queued for the gone view arrives.
    QTest::qWait(50);
}

void TestColourSorterView::resetMidRunAbortsTheRun()
{
    ETImageListModel model(10);
    QVERIFY(LumoTest::loadFolder(model, colourSorterTestPictures(*m_dir, QStringLiteral("r"), 150)));
    ISImageSorter view;
    view.setModel(&model);
    QSignalSpy proceeded(&view, &ISImageSorter::sortingProceeded);
    QSignalSpy aborted(&view, &ISImageSorter::sortingAborted);
    view.startSorting();
    QVERIFY(proceeded.wait(LumoTest::busyMachineWaitMs));
    // This is the sorter's own reset(), not that of a smart pointer as in the test before: the
    // view lives on and is used again.
    view.reset();
    // No wait in between: when reset() returns, the worker is idle, and the entries and the
    // iteration count are cleared.
    QVERIFY(view.isWorkerWaiting());
    QCOMPARE(view.entryCount(), 0);
    QCOMPARE(view.processedIterations(), 0);
    // The run is dropped silently; sortingAborted does not come afterwards either.
    QVERIFY(!aborted.wait(100));

    // The next run sorts the new list from the start.
    ETImageListModel small(10);
    QVERIFY(LumoTest::loadFolder(small, colourSorterTestPictures(*m_dir, QStringLiteral("s"), 6)));
    view.setModel(&small);
    QSignalSpy finished(&view, &ISImageSorter::sortingFinished);
    view.startSorting();
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    QVERIFY(colourSorterTestInjective(view));
}

void TestColourSorterView::shutDownStopsTheWorker()
{
    ETImageListModel model(10);
    // 150 pictures make the run long enough to be stopped in the middle.
    QVERIFY(LumoTest::loadFolder(model, colourSorterTestPictures(*m_dir, QStringLiteral("q"), 150)));
    ISImageSorter view;
    view.setModel(&model);
    QSignalSpy proceeded(&view, &ISImageSorter::sortingProceeded);
    view.startSorting();
    QVERIFY(proceeded.wait(LumoTest::busyMachineWaitMs));
    ETShutdown::runSteps();
    // Checked directly after the steps, so they must have waited for the worker to stop.
    QVERIFY(view.isWorkerWaiting());
    // Clears the program-wide shut-down state only. The view has to remember by itself that it was
    // stopped, which the refused start below shows.
    ETShutdown::resetForTests();
    // Stopped for good: a start request is ignored.
    QSignalSpy started(&view, &ISImageSorter::sortingStarted);
    view.startSorting();
    QVERIFY(!started.wait(200));
}

// The colour sorter's window and the left panel that opens it.
class TestSortWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowParts();
    void emptyListStartsNoLoader();
    void loadThenSortThenReady();
    void refreshOnlyWhenReady();
    void modeActions();
    void selectionOfADoubleClick();
    void pauseAndResumeTexts();
    void closingMidLoadAndMidSort();
    void aFileThatDoesNotAnswerHoldsUpNoEnd_data();
    void aFileThatDoesNotAnswerHoldsUpNoEnd();
    void picturesThatDoNotAnswerArePassedOver();
    void leftPanelOpensTheSorterAndTakesItsSelection();

private:
    ETImageListModel *folderModel(int count);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here and used by the windows through a plain pointer. The windows are locals of the
    // tests and are gone when cleanup() deletes it.
    std::unique_ptr<ETImageListModel> m_model;
    std::unique_ptr<QTabWidget> m_panel;
};

void TestSortWidget::init()
{
    LumoTest::resetLeftSide();
    // Made here, as the program makes it at its start: the loader threads read it, and
    // its first use makes it without a lock.
    ETConfigGeneral::instance();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSortWidget::cleanup()
{
    // The panel goes first, then the controller it works with, and the list model after both.
    m_panel.reset();
    ETLeftSideController::resetForTests();
    m_model.reset();
    // The cache's loader may still decode what a sort asked for: it stops before the
    // settings it reads go.
    PhotoFixture::restart();
    LumoTest::clearLeftSide();
}

ETImageListModel *TestSortWidget::folderModel(int count)
{
    // Replaces and deletes the model of an earlier call, so a pointer from that call must not be
    // used any more.
    m_model = std::make_unique<ETImageListModel>(10);
    if (!LumoTest::loadFolder(*m_model, colourSorterTestPictures(*m_dir, QStringLiteral("w"), count)))
        qWarning("the folder of the sorter's pictures was not read");
    return m_model.get();
}

void TestSortWidget::windowParts()
{
    ETSortWidget window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Nach Farben sortierte Bilderliste"));
    QCOMPARE(window.centralWidget(), window.sorter());
    QCOMPARE(window.sorter()->backgroundColor(), QColor(Qt::black));
    QCOMPARE(window.width(), 500);
    QCOMPARE(window.progressMaximum(), 100);
    QToolBar *bar = window.toolBar();
    QVERIFY(!bar->isMovable());
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->iconSize(), QSize(18, 18));
    QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);
    // One line for each entry, made of text, tooltip and shortcut, with a dash for a separator;
    // that pins the order of the bar as well.
    QStringList entries;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
            continue;
        }
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
        entries << action->text() + QLatin1Char('|') + action->toolTip() + QLatin1Char('|')
                       + action->shortcut().toString();
    }
    QCOMPARE(entries, QStringList({"Aktualisieren|Aktualisieren|F5",
                                   "-",
                                   "&Listendarstellung|Darstellung als Liste|Ctrl+P",
                                   "&Kugelförmige Anordnung|Darstellung als Kugel|Ctrl+S",
                                   "-",
                                   "Reinzoomen|Reinzoomen|+",
                                   "Rauszoomen|Rauszoomen|-",
                                   "-",
                                   "Abstand zwischen Bildern erhöhen|Abstand zwischen Bildern erhöhen|Ctrl++",
                                   "Abstand zwischen Bildern verringern|Abstand zwischen Bildern verringern|Ctrl+-"}));
    QVERIFY(window.listAction()->isChecked());
    QVERIFY(!window.sphereAction()->isChecked());
    QVERIFY(window.sorter()->toolTipsEnabled());

    // The spacing buttons: "more space" makes the pictures smaller.
    bar->actions().at(8)->trigger();
    QCOMPARE(window.sorter()->viewParameters().imageSpace, 10);
    // The separators count in the positions: 8 and 9 are the spacing actions, 5 and 6 the zoom.
    // The click on 8 changed nothing because 10 is the upper limit, while 9 goes down to 5.
    bar->actions().at(9)->trigger();
    QCOMPARE(window.sorter()->viewParameters().imageSpace, 5);
    bar->actions().at(8)->trigger();
    QCOMPARE(window.sorter()->viewParameters().imageSpace, 10);
    bar->actions().at(5)->trigger();
    QCOMPARE(window.sorter()->viewParameters().zoom, 1.1);
    bar->actions().at(6)->trigger();
    QCOMPARE(window.sorter()->viewParameters().zoom, 1.0);
}

void TestSortWidget::emptyListStartsNoLoader()
{
    ETSortWidget window;
    window.setModel(folderModel(0));
    window.show();
    window.preloadImages();
    // With nothing to load, the window does not pass through the loading state at all and goes
    // straight to the message.
    QVERIFY(!window.isLoading());
    QVERIFY(!window.isSortActive());
    QCOMPARE(window.sorter()->entryCount(), 0);
    QCOMPARE(window.sorter()->message(), QStringLiteral("Keine Bilder vorhanden"));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestSortWidget::loadThenSortThenReady()
{
    ETSortWidget window;
    window.setModel(folderModel(30));
    // While pictures load, the bar counts pictures; for the sort it changes to percent, so the
    // maximum is 100 again at the end.
    QCOMPARE(window.progressMaximum(), 30);
    window.show();
    QSignalSpy finished(window.sorter(), &ISImageSorter::sortingFinished);
    window.preloadImages();
    // The event loop has not run since the start, so these checks see the loading state however
    // fast the loader is.
    QVERIFY(window.isLoading());
    QCOMPARE(window.statusText(), QStringLiteral("Lade 30 Bilder..."));
    // Loading is no empty list.
    QVERIFY(window.sorter()->message().isEmpty());
    QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
    // One wait covers both stages, since the window starts the sort by itself when the loader is
    // done.
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    QCOMPARE(window.statusText(), QStringLiteral("Bereit"));
    QVERIFY(!window.isLoading());
    QVERIFY(!window.isSortActive());
    QCOMPARE(window.progressMaximum(), 100);
    QCOMPARE(window.progressValue(), 100);
    // The bar follows once the queued steps are through.
    QTRY_COMPARE(window.findChild<QProgressBar *>()->value(), 100);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window.sorter()->entryCount(), 30);
    QVERIFY(window.sorter()->arrangementComplete());
    QVERIFY(colourSorterTestInjective(*window.sorter()));
    // Every thumbnail is in the cache now.
    for (ETImage *photo : m_model->images())
        QVERIFY(ETImageCache::instance()->contains(photo, ETImageCacheThumbnail));
}

void TestSortWidget::refreshOnlyWhenReady()
{
    ETSortWidget window;
    window.setModel(folderModel(60));
    QSignalSpy finished(window.sorter(), &ISImageSorter::sortingFinished);
    window.preloadImages();
    // Loading or sorting: a second request changes nothing.
    window.preloadImages();
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    // A second loader or a second sort would have reported its own end.
    QCOMPARE(finished.count(), 1);

    // A reset of the list starts over with its new content.
    QVERIFY(LumoTest::loadFolder(*m_model, colourSorterTestPictures(*m_dir, QStringLiteral("w2"), 8)));
    // The window notices the new list by itself; preloadImages() is not called again. Which stage
    // it has reached by now is left open.
    QVERIFY(window.isLoading() || window.isSortActive());
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    QCOMPARE(window.sorter()->entryCount(), 8);
}

void TestSortWidget::modeActions()
{
    ETSortWidget window;
    window.sphereAction()->trigger();
    QCOMPARE(window.sorter()->viewParameters().visualisationMode, 1);
    QCOMPARE(window.sorter()->viewParameters().zoom, 1.39);
    // The two modes exclude each other: checking one action clears the other.
    QVERIFY(!window.listAction()->isChecked());
    window.listAction()->trigger();
    QCOMPARE(window.sorter()->viewParameters().visualisationMode, 0);
    QCOMPARE(window.sorter()->viewParameters().zoom, 1.0);
}

void TestSortWidget::selectionOfADoubleClick()
{
    ETSortWidget window;
    ETImageListModel *model = folderModel(3);
    window.setModel(model);
    QSignalSpy changed(&window, &ETSortWidget::selectionChanged);
    window.imageClicked(model->index(2, 0));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(window.selection(), QModelIndexList({model->index(2, 0)}));
    // A double click beside the pictures clears the selection without a signal, so a listener is
    // not called for an empty choice.
    window.imageClicked(QModelIndex());
    QCOMPARE(changed.count(), 1);
    QVERIFY(window.selection().isEmpty());
}

void TestSortWidget::pauseAndResumeTexts()
{
    ETSortWidget window;
    window.setModel(folderModel(30));
    QSignalSpy paused(window.sorter(), &ISImageSorter::sortingPaused);
    QSignalSpy finished(window.sorter(), &ISImageSorter::sortingFinished);
    // Asked for before the sort starts: it pauses at its first picture.
    window.sorter()->pauseSorting();
    window.preloadImages();
    // The request made before the start was kept, through the whole loading stage.
    QVERIFY(paused.wait(LumoTest::busyMachineWaitMs));
    QVERIFY(window.sorter()->isWorkerPaused());
    // The pause was asked of the sorter directly and not through the window, so the text does not
    // mention it.
    QCOMPARE(window.statusText(), QStringLiteral("Sortiere jetzt..."));
    // Refresh is refused while the sort waits.
    window.preloadImages();
    QVERIFY(!window.isLoading());

    {
        // Every run hands its cells over under the sorter's lock, the first time after its
        // first pass: held here, the resumed run cannot end before the second press, however
        // long this thread is kept from running between the two.
        QMutexLocker hold(window.sorter()->sorterMutex());
        // The window's button toggles: the worker is paused, so this press lets it go on and the
        // next one pauses it again.
        window.pauseSorting();
        QCOMPARE(window.statusText(), QStringLiteral("Sortiere jetzt..."));
        QVERIFY(!window.sorter()->isWorkerWaiting());
        window.pauseSorting();
        QCOMPARE(window.statusText(), QStringLiteral("Sortiere jetzt... (pausiert)"));
    }
    // The lock is released by now. Held any longer, it would keep the worker from handing over its
    // cells and reaching the pause.
    QVERIFY(paused.wait(LumoTest::busyMachineWaitMs));
    QVERIFY(window.sorter()->isWorkerPaused());
    window.pauseSorting();
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    QCOMPARE(window.statusText(), QStringLiteral("Bereit"));
    // The early request and the second press; the resumes in between add no pause of their own.
    QCOMPARE(paused.count(), 2);
}

void TestSortWidget::closingMidLoadAndMidSort()
{
    ETImageListModel *model = folderModel(150);
    {
        ETSortWidget window;
        window.setModel(model);
        window.show();
        window.preloadImages();
        // The block ends here, and the window is destroyed with its loader still at work.
        QVERIFY(window.isLoading());
    }
    {
        ETSortWidget window;
        window.setModel(model);
        window.show();
        QSignalSpy proceeded(window.sorter(), &ISImageSorter::sortingProceeded);
        window.preloadImages();
        QVERIFY(proceeded.wait(LumoTest::busyMachineWaitMs));
        // Closed in the middle of the sort and destroyed right after it, while messages of the
        // worker may still be on their way.
        window.close();
    }
    // The shut-down path stops the loader of a window that stays, and closes it: the window
    // never keeps the program alive after the main window.
    ETSortWidget window;
    QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));
    window.setModel(model);
    window.show();
    window.preloadImages();
    ETShutdown::runSteps();
    QVERIFY(!window.isLoading());
    QVERIFY(!window.isVisible());
    // After the shut-down a start is ignored: the view takes in no entries and stays empty.
    window.startSorting();
    QCOMPARE(window.sorter()->entryCount(), 0);
    ETShutdown::resetForTests();
}

void TestSortWidget::aFileThatDoesNotAnswerHoldsUpNoEnd_data()
{
    QTest::addColumn<bool>("programEnds");
    QTest::newRow("window deleted") << false;
    QTest::newRow("program's end") << true;
}

// The loader waits for a picture of a share that does not answer, here for as long as the
// file does not answer: neither the window's end nor the program's waits for it. Its thread
// ends once the file answers and tells nobody.
void TestSortWidget::aFileThatDoesNotAnswerHoldsUpNoEnd()
{
    QFETCH(bool, programEnds);
    // A patience no read reaches: the cache's decode of the file is never set aside, and the
    // loader waits for it.
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{0, 3600000});
    HeldDecodes decodes(QStringLiteral("p002.png"));
    // Should the end wait for the read after all, the read gives up and the test fails
    // instead of waiting for ever.
    decodes.holdAtMost(std::chrono::seconds(30));
    ETImageListModel *model = folderModel(6);
    // On the heap, because one row deletes the window in the middle of the test while the other
    // keeps it to look at it afterwards.
    auto window = std::make_unique<ETSortWidget>();
    window->setModel(model);
    window->show();
    window->preloadImages();
    // First makes sure that the read of the held file has begun, so the end below really meets a
    // loader that is waiting.
    QTRY_VERIFY_WITH_TIMEOUT(decodes.reads(QStringLiteral("p002.png")) > 0, 30000);
    // p000.png and p001.png are loaded and counted; p002.png is the third, so the progress stands
    // at 2.
    QTRY_COMPARE(window->progressValue(), 2);

    if (programEnds) {
        ETShutdown::runSteps();
        QVERIFY(!window->isLoading());
        QVERIFY(!window->isVisible());
    } else {
        window.reset();
    }
    // The held read did not run into its 30 seconds, which means the end came back without waiting
    // for it.
    QVERIFY(!decodes.gaveUp());

    decodes.release();
    QVERIFY(ETSortImgLoader::waitForThreadsLeftBehind(std::chrono::seconds(30)));
    // Delivers whatever the thread might have queued, so the checks below would see a late
    // message.
    QCoreApplication::processEvents();
    // What the thread did after the file answered reached nobody.
    if (window) {
        // The window still shows the moment it was stopped: two pictures counted, the loading text
        // and no entries.
        QCOMPARE(window->progressValue(), 2);
        QCOMPARE(window->statusText(), QStringLiteral("Lade 6 Bilder..."));
        QCOMPARE(window->sorter()->entryCount(), 0);
    }
    window.reset();
    ETShutdown::resetForTests();
}

// Every other picture's file does not answer: the sorter loads and sorts the others, and its
// view is drawn without reading a file on the window's thread. Once they answer, their pictures
// are drawn as they come, without anything else asking.
void TestSortWidget::picturesThatDoNotAnswerArePassedOver()
{
    // Decides by file name and is used twice, to hold the decodes and to tell below which
    // thumbnails must be missing.
    const auto hangs = [](const QString &path) {
        const QString name = QFileInfo(path).fileName();
        return name == QStringLiteral("p001.png") || name == QStringLiteral("p003.png");
    };
    HeldDecodes decodes(hangs);
    ETSortWidget window;
    window.setModel(folderModel(5));
    window.show();
    QSignalSpy finished(window.sorter(), &ISImageSorter::sortingFinished);
    window.preloadImages();
    QVERIFY(finished.wait(LumoTest::busyMachineWaitMs));
    QCOMPARE(window.statusText(), QStringLiteral("Bereit"));
    // The two held pictures are entries as well; they have a place in the arrangement although
    // there is no thumbnail yet.
    QCOMPARE(window.sorter()->entryCount(), 5);
    window.sorter()->repaint();
    QCOMPARE(decodes.readOnWindow(), QStringList());
    for (ETImage *photo : m_model->images()) {
        const QString path = photo->fileInfo().absoluteFilePath();
        // Exactly the held pictures are missing from the cache: p000, p002 and p004 are in it,
        // p001 and p003 are not.
        QCOMPARE(ETImageCache::instance()->contains(photo, ETImageCacheThumbnail), !hangs(path));
        if (hangs(path))
            QCOMPARE(decodes.reads(photo->fileInfo().fileName()), 1);
    }

    // Declared before the watcher, whose callback writes to it, so that it outlives the watcher.
    bool drawnWhole = false;
    // Watching starts before the release, so the paint that follows the last answer cannot be
    // missed. Each paint sets the flag anew; it turns true at a paint for which all five
    // thumbnails are in the cache.
    const ColourSorterTestPaints paints(window.sorter(), [this, &drawnWhole] {
        const ETImageList photos = m_model->images();
        drawnWhole = std::all_of(photos.cbegin(), photos.cend(), [](ETImage *photo) {
            return ETImageCache::instance()->contains(photo, ETImageCacheThumbnail);
        });
    });
    decodes.release();
    // Nothing here asks the view to repaint, so the flag can only come from paints the program
    // makes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(drawnWhole, LumoTest::busyMachineWaitMs);
}

void TestSortWidget::leftPanelOpensTheSorterAndTakesItsSelection()
{
    // Set before the panel is made, because the left side opens this folder at its start.
    ETConfigGeneral::instance()->picturesHomeDirectory = colourSorterTestPictures(*m_dir, QStringLiteral("home"), 12);
    ETLeftSideFactory factory;
    // Made without a parent, so m_panel owns the tabs and cleanup() deletes them.
    m_panel.reset(factory.createImageTabs(nullptr));
    m_panel->resize(300, 700);
    m_panel->show();
    ETLeftSideController *controller = ETLeftSideController::instance();
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    QCOMPARE(controller->currentDirectoryList()->rowCount(), 12);

    // The thumbnail list's menu opens the sorter.
    auto *view = qobject_cast<ETImageListView *>(controller->thumbnailView());
    QVERIFY(view);
    // The point lies outside the view, so the menu is asked for beside all the pictures and not on
    // one of them.
    std::unique_ptr<QMenu> menu(view->createContextMenu(QPoint(-5, -5)));
    QAction *open = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Nach Farben sortieren..."))
            open = action;
    }
    QVERIFY(open);
    open->trigger();
    ETSortWidget *window = controller->sortWidget();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The window shows the very list of the panel, not a copy, so the rows it reports are rows of
    // that list.
    QCOMPARE(window->model(), controller->currentDirectoryList());
    QTRY_COMPARE_WITH_TIMEOUT(window->statusText(), QStringLiteral("Bereit"), LumoTest::busyMachineWaitMs);

    ISImageSorter *sorter = window->sorter();
    // The double click needs a rectangle from a paint of the finished arrangement.
    sorter->repaint();
    QPoint centre;
    const int index = colourSorterTestVisibleEntry(*sorter, &centre);
    QVERIFY(index >= 0);
    colourSorterTestMouse(sorter, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    // The double click travels from the view through its window to the controller, which now names
    // this photo as its selection.
    QCOMPARE(controller->selectedItems(), ETOrderableItemList({sorter->entry(index).photo.data()}));

    // Shown again when hidden; never a second window.
    window->hide();
    controller->invokeSorter();
    QCOMPARE(controller->sortWidget(), window);
    QVERIFY(window->isVisible());
}

// Both classes are declared in this source file, so one moc include at the end serves the two of
// them.
LUMO_TEST(TestColourSorterView)
LUMO_TEST(TestSortWidget)
#include "tst_colorsorter.moc"
