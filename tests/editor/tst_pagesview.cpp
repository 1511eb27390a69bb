#include "../document/documentfixture.h"
#include "../items/photofixture.h"
#include "heldfolder.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "windowfilelooks.h"

#include "core/etconfigeditor.h"
#include "core/etmath.h"
#include "document/etcommand.h"
#include "document/etdocumentdialogs.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncanvasservices.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofunpagesview.h"
#include "editor/etphotofunpagesviewmousecontroller.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "items/etitemregistry.h"
#include "ui/etrequestercontroller.h"

#include <QContextMenuEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QUrl>

namespace {

// The rows first to last of the page list, as the editor shows one spread.
class PagesViewRange : public QSortFilterProxyModel
{
public:
    PagesViewRange(QAbstractItemModel *source, int first, int last)
        : m_first(first)
        , m_last(last)
    {
        setSourceModel(source);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override { return row >= m_first && row <= m_last; }

private:
    int m_first;
    int m_last;
};

// Answers the text editor: it records the text areas it was opened for.
class PagesViewTextDialogs : public ETDocumentDialogs
{
public:
    bool editText(ETPhotoFunText *area) override
    {
        edited.append(area);
        return false;
    }
    QList<ETPhotoFunText *> edited;
};

} // namespace

class TestPagesView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutOfASpread();
    void spineEndsWithTheCovers();
    void tooSmallShowsNothing();
    void repaintsOnlyChangedRows();
    void newAreaPlacement();
    void arrowKeysAreOneUndoStep();
    void angles_data();
    void angles();
    void gridSnap_data();
    void gridSnap();
    void cornerResizeKeepsAspect();
    void resizeStopsAtMinimum();
    void sizeInfoText();
    void moveWithGrid_data();
    void moveWithGrid();
    void rotateByHandle();
    void swapIsOneUndoStep();
    void releaseOverSameFrame_data();
    void releaseOverSameFrame();
    void keysContextMenuAndDoubleClick();
    void doubleClickEditsANewText_data();
    void doubleClickEditsANewText();
    void dropsFollowTheDocument();
    void aDragLooksAtNoFile();
    void aListsPhotoIsPlacedOnceItsSizeIsRead();
    void leavingMidMoveIsOneUndoStep();
    void wheelWithoutAreaIgnored();

private:
    // A book spread of two facing pages shown in a 2000 x 1420 view, an image frame on the
    // left page.
    void makeSpread();
    QPoint widgetPoint(int row, const QPoint &pagePoint) const;
    void mouse(QEvent::Type type, const QPoint &point);
    ETImage *photo(const QString &name, const QSize &size);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentFixture> m_fixture;
    std::unique_ptr<PagesViewRange> m_range;
    std::unique_ptr<ETPhotoFunPagesView> m_view;
    ETPhotoFunPage *m_left = nullptr;
    ETPhotoFunPage *m_right = nullptr;
    ETPhotoFunImage *m_frame = nullptr;
};

void TestPagesView::init()
{
    PhotoFixture::restart();
    ETConfigEditor::resetForTests();
    m_folder = std::make_unique<QTemporaryDir>();
    m_fixture = std::make_unique<DocumentFixture>();
}

void TestPagesView::cleanup()
{
    m_view.reset();
    m_range.reset();
    DocumentFixture::replaceEditorDocument(ETPhotoFunControllerFotoBook::instance(), new ETPhotoFunModelFotoBook);
    ETPhotoFunControllerFotoBook::instance()->setGridEnabled(ETConfigEditor::instance()->helpLines);
    ETUndoManager::instance()->clear();
    m_fixture.reset();
    m_folder.reset();
    PhotoFixture::restart();
    ETConfigEditor::resetForTests();
}

ETImage *TestPagesView::photo(const QString &name, const QSize &size)
{
    const QString path = PhotoFixture::writePicture(*m_folder, name, PhotoFixture::markedPicture(size, Qt::yellow));
    return ETItemRegistry::instance()->imageForFile(QFileInfo(path));
}

void TestPagesView::makeSpread()
{
    ETPhotoFunModel *book = m_fixture->book(4, false);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    int first = -1;
    for (int row = 0; row + 1 < pages->rowCount(); ++row) {
        if (pages->pagePosition(pages->pageAt(row)) == ETPhotoFunPageListModel::LeftPage) {
            first = row;
            break;
        }
    }
    QVERIFY(first >= 0);
    m_left = pages->pageAt(first);
    m_right = pages->pageAt(first + 1);
    QCOMPARE(pages->pagePosition(m_right), int(ETPhotoFunPageListModel::RightPage));
    m_frame = new ETPhotoFunImage(m_left, QRect(400, 400, 400, 300), 0, true);
    m_left->addArea(m_frame, true);

    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setModel(m_fixture->release(book));
    // The pointer goes exactly where the tests put it: no help grid to snap to.
    editor->setGridEnabled(false);
    m_range = std::make_unique<PagesViewRange>(pages, first, first + 1);
    m_view = std::make_unique<ETPhotoFunPagesView>(nullptr, QStringLiteral("pagesView"), editor);
    m_view->setModel(m_range.get());
    m_view->resize(2000, 1420);
    ETUndoManager::instance()->clear();
}

QPoint TestPagesView::widgetPoint(int row, const QPoint &pagePoint) const
{
    const QPoint view = m_view->viewRect(row).topLeft() + pagePoint;
    const double scale = m_view->scale();
    // The middle of the pixel, so that mapping back lands on the page point's pixel.
    return m_view->offset() + QPoint(qCeil(view.x() * scale), qCeil(view.y() * scale));
}

void TestPagesView::mouse(QEvent::Type type, const QPoint &point)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::MouseButtons()
                                         : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(point), QPointF(m_view->mapToGlobal(point)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &event);
}

void TestPagesView::layoutOfASpread()
{
    makeSpread();
    m_view->resize(1000, 710);
    QCOMPARE(m_view->viewRect(0), QRect(0, 0, 2100, 2970));
    QCOMPARE(m_view->viewRect(1), QRect(2100, 0, 2100, 2970));
    QCOMPARE(m_view->contentSize(), QSize(4300, 2970));
    // min(1000 / 4300, 700 / 2970): the content fills the width.
    QVERIFY(qAbs(m_view->scale() - 1000.0 / 4300) < 1e-9);
    QCOMPARE(m_view->offset().x(), 0);
    m_view->resize(2000, 710);
    QVERIFY(qAbs(m_view->scale() - 700.0 / 2970) < 1e-9);
    QCOMPARE(m_view->offset().y(), 5);
    m_view->resize(2000, 1420);

    // A single right page keeps the gap after it, so it sits left of the centre.
    PagesViewRange single(m_left->model(), m_left->model()->indexOf(m_right), m_left->model()->indexOf(m_right));
    m_view->setModel(&single);
    QCOMPARE(m_view->contentSize(), QSize(2200, 2970));
    const QRect page = m_view->widgetRect(0);
    QVERIFY(page.center().x() < m_view->width() / 2);

    // Points map onto the first page, also when they lie on the second.
    m_view->setModel(m_range.get());
    const ETPhotoFunAreaGeometry onRight = m_view->geometryAt(widgetPoint(1, QPoint(500, 500)));
    QCOMPARE(onRight.page(), m_left);
    QVERIFY((onRight.rect().topLeft() - QPoint(2600, 500)).manhattanLength() <= 4);
    QCOMPARE(m_view->areaAt(widgetPoint(0, QPoint(500, 500))), m_frame);
    QCOMPARE(m_view->areaAt(widgetPoint(1, QPoint(500, 500))), nullptr);
    QCOMPARE(m_view->rowsInWidgetRect(QRect(-50, -50, 10, 10)), qMakePair(-1, -1));
    QCOMPARE(m_view->rowsInWidgetRect(m_view->rect()), qMakePair(0, 1));
}

void TestPagesView::spineEndsWithTheCovers()
{
    // The cover spread of the shipped hardcover book, whose spine is higher than its covers.
    QVERIFY(m_fixture->useShippedBookFormats());
    ETPhotoFunModel *book = m_fixture->book(26, true, QStringLiteral("ALB15"));
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *spine = pages->pageAt(1);
    QVERIFY(spine->isSpine());
    QVERIFY(spine->size().height() > pages->pageAt(0)->size().height());
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setModel(m_fixture->release(book));
    m_range = std::make_unique<PagesViewRange>(pages, 0, 2);
    m_view = std::make_unique<ETPhotoFunPagesView>(nullptr, QStringLiteral("pagesView"), editor);
    m_view->setModel(m_range.get());

    for (const QSize &size : {QSize(1000, 500), QSize(760, 420), QSize(1600, 1000)}) {
        m_view->resize(size);
        const QRect back = m_view->widgetRect(0);
        const QRect shownSpine = m_view->widgetRect(1);
        const QRect front = m_view->widgetRect(2);
        QCOMPARE(shownSpine.top(), back.top());
        QCOMPARE(shownSpine.bottom(), back.bottom());
        QCOMPARE(front.bottom(), back.bottom());
        QCOMPARE(shownSpine.left(), back.right() + 1);
        QCOMPARE(m_view->contentSize().height(), pages->pageAt(0)->size().height());
    }
    // Below the covers there is no spine to hit; on it, its own place.
    const QRect shownSpine = m_view->widgetRect(1);
    QCOMPARE(m_view->rowsInWidgetRect(QRect(shownSpine.center().x(), shownSpine.bottom() + 2, 1, 1)),
             qMakePair(-1, -1));
    const QPoint onSpine = m_view->convertWidgetPoint2PageTemplatePoint(shownSpine.topLeft() + QPoint(1, 1), spine);
    QVERIFY2(onSpine.manhattanLength() <= 20, qPrintable(QStringLiteral("%1,%2").arg(onSpine.x()).arg(onSpine.y())));
}

void TestPagesView::tooSmallShowsNothing()
{
    makeSpread();
    m_view->resize(300, 8);
    QVERIFY(m_view->scale() <= 0.0);
    QCOMPARE(m_view->widgetRect(0), QRect());
    QCOMPARE(m_view->geometryAt(QPoint(3, 3)).page(), nullptr);
    QCOMPARE(m_view->areaAt(QPoint(3, 3)), nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("convertWidgetPoint2PageTemplatePoint"));
    QCOMPARE(m_view->convertWidgetPoint2PageTemplatePoint(QPoint(3, 3), m_left), QPoint(-1, -1));
    // Painting and hovering at that size do nothing and do not fail.
    QImage image(m_view->size(), QImage::Format_ARGB32);
    m_view->render(&image);
    mouse(QEvent::MouseMove, QPoint(3, 3));
    QCOMPARE(m_view->mouseController()->action(), 0);
}

void TestPagesView::repaintsOnlyChangedRows()
{
    makeSpread();
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Rows of a change are repainted, the rest of the widget is not: the second page's
    // rectangle is clear of the first's update region.
    QRegion painted;
    class Recorder : public QObject
    {
    public:
        QRegion *region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } recorder;
    recorder.region = &painted;
    m_view->installEventFilter(&recorder);
    QCoreApplication::processEvents();
    painted = QRegion();
    m_view->pageDataChanged(m_left);
    QTRY_VERIFY(!painted.isEmpty());
    QVERIFY(painted.contains(m_view->widgetRect(0).center()));
    QVERIFY(!painted.contains(m_view->widgetRect(1).center()));
}

void TestPagesView::newAreaPlacement()
{
    makeSpread();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    auto *small = new ETPhotoFunImage(m_left, QRect(1000, 1000, 100, 100), 0, true);
    m_left->addArea(small, true);
    editor->setActivePageAndArea(m_left, small, false);
    const ETPhotoFunAreaGeometry geometry = m_view->newAreaGeometry();
    QCOMPARE(geometry.page(), m_left);
    QCOMPARE(geometry.rect(), QRect(1100, 1100, 200, 200));

    m_view->newImageArea();
    ETPhotoFunArea *created = editor->activeArea();
    QVERIFY(created != nullptr && created != small);
    QCOMPARE(created->positionRect(), QRect(1100, 1100, 200, 200));
    QCOMPARE(DocumentFixture::undoSteps().size(), 1);
}

void TestPagesView::arrowKeysAreOneUndoStep()
{
    makeSpread();
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    // A held key: presses and releases that repeat, then the real release.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
        QCoreApplication::sendEvent(m_view.get(), &press);
        QVERIFY(press.isAccepted());
        if (i < 4) {
            QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(m_view.get(), &repeat);
        }
    }
    QTest::keyRelease(m_view.get(), Qt::Key_Right);
    QCOMPARE(m_frame->positionRect(), QRect(450, 400, 400, 300));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bereich verschieben")});
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(m_frame->positionRect(), QRect(400, 400, 400, 300));

    // Ctrl+arrow moves the picture, not the frame; without an active area the key is taken
    // and nothing moves.
    QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(m_frame->positionRect(), QRect(400, 400, 400, 300));
    ETPhotoFunControllerFotoBook::instance()->resetSelection();
    QKeyEvent lonely(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &lonely);
    QVERIFY(lonely.isAccepted());
    QCOMPARE(m_frame->positionRect(), QRect(400, 400, 400, 300));
}

void TestPagesView::angles_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 snaps to 0") << 1 << 0;
    QTest::newRow("45") << 45 << 45;
    QTest::newRow("91 snaps to 90") << 91 << 90;
    QTest::newRow("181 snaps to 180") << 181 << 180;
    QTest::newRow("269 snaps to 270") << 269 << 270;
    QTest::newRow("357 stays") << 357 << 357;
    QTest::newRow("359 snaps to 0") << 359 << 0;
}

void TestPagesView::angles()
{
    QFETCH(int, degrees);
    QFETCH(int, expected);
    // A pointer 1000 units from the centre of a 400 x 300 area, the angle slightly past
    // the whole degree so that truncation keeps it.
    const double radians = (degrees + 0.3) * M_PI / 180.0;
    const QPoint point(200 + qRound(1000 * std::sin(radians)), 150 - qRound(1000 * std::cos(radians)));
    const int angle = ETPhotoFunPagesViewMouseController::angleAt(point, QSize(400, 300));
    QCOMPARE(angle, degrees);
    QCOMPARE(ETPhotoFunPagesViewMouseController::snapAngle(angle), expected);
}

void TestPagesView::gridSnap_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("down") << QPoint(124, 10) << QPoint(100, 0);
    QTest::newRow("half goes up") << QPoint(125, 75) << QPoint(150, 100);
    QTest::newRow("negative towards zero") << QPoint(-30, -10) << QPoint(0, 0);
}

void TestPagesView::gridSnap()
{
    QFETCH(QPoint, point);
    QFETCH(QPoint, expected);
    QCOMPARE(ETPhotoFunPagesViewMouseController::snapToGrid(point, 50), expected);
}

void TestPagesView::cornerResizeKeepsAspect()
{
    makeSpread();
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    const double scale = m_view->scale();
    const int gap = qRound(8 / scale);
    // Hover the top-left handle (a handle's gap outside the corner), press, drag, release.
    const QPoint handle = widgetPoint(0, QPoint(400 - gap, 400 - gap));
    mouse(QEvent::MouseMove, handle);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::OverResizeHandle));
    mouse(QEvent::MouseButtonPress, handle);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::Resizing));
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(600, 500)));
    QVERIFY(m_frame->isInfoTextVisible());
    QVERIFY(m_frame->infoText().startsWith(QStringLiteral("[ Größe: ")));
    mouse(QEvent::MouseButtonRelease, widgetPoint(0, QPoint(600, 500)));
    QVERIFY(!m_frame->isInfoTextVisible());
    const QRect rect = m_frame->positionRect();
    // About 200 x 150, the bottom-right corner where it was.
    QVERIFY2(qAbs(rect.width() * 3 - rect.height() * 4) <= 12, qPrintable(QString::number(rect.width()) + "x" + QString::number(rect.height())));
    QVERIFY(qAbs(rect.width() - 200) <= 6);
    QVERIFY((rect.bottomRight() - QPoint(799, 699)).manhattanLength() <= 2);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Größe ändern")});
    QCOMPARE(m_view->mouseController()->action(), 0);
    QCOMPARE(m_view->mouseController()->overrideCursorCount(), 0);
}

void TestPagesView::resizeStopsAtMinimum()
{
    makeSpread();
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    const QSize min = m_frame->defaultSize();
    const int gap = qRound(8 / m_view->scale());
    // The right edge dragged far over the left one: the width stops at the minimum, the
    // height stays.
    const QPoint handle = widgetPoint(0, QPoint(799 + gap, 550));
    mouse(QEvent::MouseMove, handle);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::OverResizeHandle));
    mouse(QEvent::MouseButtonPress, handle);
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(100, 550)));
    mouse(QEvent::MouseButtonRelease, widgetPoint(0, QPoint(100, 550)));
    QCOMPARE(m_frame->positionRect(), QRect(400, 400, min.width(), 300));
}

void TestPagesView::sizeInfoText()
{
    makeSpread();
    m_frame->setPosition(QRect(400, 400, 1230, 800));
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    const int gap = qRound(8 / m_view->scale());
    const QPoint handle = widgetPoint(0, QPoint(1629 + gap, 800));
    mouse(QEvent::MouseMove, handle);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::OverResizeHandle));
    mouse(QEvent::MouseButtonPress, handle);
    // The right edge back where it was: 12.3 x 8.0 cm, one decimal each.
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(1629, 800)));
    QCOMPARE(m_frame->infoText(), QStringLiteral("[ Größe: 12.3 x 8.0 cm ]"));
    QVERIFY(m_frame->isInfoTextVisible());
    mouse(QEvent::MouseButtonRelease, widgetPoint(0, QPoint(1629, 800)));
    QVERIFY(!m_frame->isInfoTextVisible());
    QCOMPARE(m_frame->positionRect().height(), 800);
}

void TestPagesView::moveWithGrid_data()
{
    QTest::addColumn<int>("rotation");
    QTest::newRow("unrotated: top-left on the grid") << 0;
    QTest::newRow("quarter turn: bottom-left on the grid") << 90;
}

void TestPagesView::moveWithGrid()
{
    QFETCH(int, rotation);
    makeSpread();
    ETPhotoFunAreaGeometry geometry = m_frame->position();
    geometry.setRotation(rotation);
    m_frame->setGeometry(geometry);
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    m_view->services()->setGridEnabled(true);
    QCOMPARE(m_view->services()->gridSpacing(), 50);
    const int strip = qRound(2 / m_view->scale());
    // The frame's top strip, away from the handles, turned with the frame.
    const QPoint grip = widgetPoint(0, m_frame->position().pagePoint(QPoint(100, -strip)));
    mouse(QEvent::MouseMove, grip);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::OverFrame));
    mouse(QEvent::MouseButtonPress, grip);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::Moving));
    mouse(QEvent::MouseMove, grip + QPoint(37, 23));
    mouse(QEvent::MouseButtonRelease, grip + QPoint(37, 23));
    const QRect rect = m_frame->positionRect();
    const QPoint corner = rotation == 0 ? rect.topLeft() : rect.bottomLeft();
    const QPoint turned = rotation == 0 ? corner : ETMath::rotatePoint(corner, rotation, rect.center());
    // On the grid, give or take the unit that turning whole coordinates may cost.
    auto onGrid = [](int v) { return qAbs(v - 50 * qRound(v / 50.0)) <= 1; };
    QVERIFY2(onGrid(turned.x()) && onGrid(turned.y()), qPrintable(QStringLiteral("%1 %2").arg(turned.x()).arg(turned.y())));
    QVERIFY(rect.topLeft() != QPoint(400, 400));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bereich verschieben")});
}

void TestPagesView::rotateByHandle()
{
    makeSpread();
    m_frame->setPosition(QRect(400, 1000, 400, 300));
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    const double scale = m_view->scale();
    // The rotation handle: inside the frame below the middle of the top edge.
    const QPoint handle = widgetPoint(0, QPoint(600, 1000 + qRound(24 / scale)));
    mouse(QEvent::MouseMove, handle);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::OverRotationHandle));
    mouse(QEvent::MouseButtonPress, handle);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::Rotating));
    // Right of the centre and above it at a little more than 45 degrees.
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(599 + 610, 1149 - 600)));
    QCOMPARE(m_frame->rotation(), 45);
    QCOMPARE(m_frame->infoText(), QStringLiteral("[ Drehwinkel:    45° ]"));
    // Straight right: 90, also a little off.
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(599 + 600, 1149 - 5)));
    QCOMPARE(m_frame->rotation(), 90);
    mouse(QEvent::MouseButtonRelease, widgetPoint(0, QPoint(599 + 600, 1149 - 5)));
    QVERIFY(!m_frame->isInfoTextVisible());
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bereich drehen")});
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(m_frame->rotation(), 0);
}

void TestPagesView::swapIsOneUndoStep()
{
    makeSpread();
    ETImage *first = photo(QStringLiteral("a.jpg"), QSize(400, 300));
    ETImage *second = photo(QStringLiteral("b.jpg"), QSize(300, 400));
    auto *other = new ETPhotoFunImage(m_left, QRect(1200, 1200, 400, 300), 0, true);
    m_left->addArea(other, true);
    m_frame->setETImage(first, false, false);
    other->setETImage(second, false, false);
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setActivePageAndArea(m_left, m_frame, false);
    ETUndoManager::instance()->clear();

    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(600, 550)));
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::OverActiveArea));
    mouse(QEvent::MouseButtonPress, widgetPoint(0, QPoint(600, 550)));
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::MovingContent));
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(1400, 1350)));
    mouse(QEvent::MouseButtonRelease, widgetPoint(0, QPoint(1400, 1350)));
    QCOMPARE(m_frame->image(), second);
    QCOMPARE(other->image(), first);
    QCOMPARE(editor->activeArea(), other);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bilder tauschen")});
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(m_frame->image(), first);
    QCOMPARE(other->image(), second);
    QVERIFY(ETUndoManager::instance()->redo());
    QCOMPARE(m_frame->image(), second);
}

void TestPagesView::releaseOverSameFrame_data()
{
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("a click records nothing") << QPoint(0, 0) << QStringList();
    QTest::newRow("a shifted picture is one step") << QPoint(-60, 0) << QStringList{QStringLiteral("Inhalt verschieben")};
}

void TestPagesView::releaseOverSameFrame()
{
    QFETCH(QPoint, drag);
    QFETCH(QStringList, steps);
    makeSpread();
    m_frame->setETImage(photo(QStringLiteral("a.jpg"), QSize(800, 300)), false, false);
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    ETUndoManager::instance()->clear();
    const QPoint before = m_frame->offset();
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(600, 550)));
    mouse(QEvent::MouseButtonPress, widgetPoint(0, QPoint(600, 550)));
    mouse(QEvent::MouseMove, widgetPoint(0, QPoint(600, 550) + drag));
    mouse(QEvent::MouseButtonRelease, widgetPoint(0, QPoint(600, 550) + drag));
    QCOMPARE(DocumentFixture::undoSteps(), steps);
    QCOMPARE(m_view->mouseController()->action(), 0);
    if (!steps.isEmpty()) {
        QVERIFY(m_frame->offset() != before);
        QVERIFY(ETUndoManager::instance()->undo());
        QCOMPARE(m_frame->offset(), before);
    }
}

void TestPagesView::keysContextMenuAndDoubleClick()
{
    makeSpread();
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    // R turns the frame a quarter clockwise, L back, each one undo step.
    QTest::keyClick(m_view.get(), Qt::Key_R);
    QCOMPARE(m_frame->rotation(), 90);
    QTest::keyClick(m_view.get(), Qt::Key_L);
    QCOMPARE(m_frame->rotation() % 360, 0);
    QCOMPARE(DocumentFixture::undoSteps().size(), 2);

    QSignalSpy menu(m_view->services(), &ETPhotoFunCanvasServices::contextMenuRequested);
    // The editor's area menu closes at once instead of waiting for a choice.
    ETPhotoFunController::setContextMenuRunner([](QMenu *) -> QAction * { return nullptr; });
    const QPoint at = widgetPoint(0, QPoint(600, 550));
    QContextMenuEvent context(QContextMenuEvent::Mouse, at, m_view->mapToGlobal(at));
    QCoreApplication::sendEvent(m_view.get(), &context);
    ETPhotoFunController::setContextMenuRunner(nullptr);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.first().at(1).value<QWidget *>(), m_view.get());

    // A double click off every area is left to others; on the frame it is taken.
    QMouseEvent off(QEvent::MouseButtonDblClick, QPointF(widgetPoint(1, QPoint(1500, 2500))), QPointF(),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &off);
    QVERIFY(!off.isAccepted());
}

void TestPagesView::doubleClickEditsANewText_data()
{
    QTest::addColumn<bool>("overFrame");
    QTest::newRow("over the empty frame") << true;
    QTest::newRow("on a page of its own") << false;
}

void TestPagesView::doubleClickEditsANewText()
{
    // A new text box: put by "Neuer Text" with the empty picture frame active it lies over
    // the frame, put on the other page it lies there alone. Nothing is in either yet; a
    // double click on the box opens the text editor for it all the same.
    QFETCH(bool, overFrame);
    makeSpread();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    ETPhotoFunArea *added = nullptr;
    if (overFrame) {
        editor->setActivePageAndArea(m_left, m_frame, false);
        m_view->newTextArea();
        added = editor->activeArea();
    } else {
        added = m_view->services()->addAreaFromGeometry(1, ETPhotoFunAreaGeometry(m_right, QRect(600, 600, 500, 300), 0));
    }
    auto *text = qobject_cast<ETPhotoFunText *>(added);
    QVERIFY(text);
    QVERIFY(text->isEmpty());
    QCOMPARE(text->parentPage(), overFrame ? m_left : m_right);
    const QRect overlap = text->positionRect().intersected(m_frame->positionRect());
    QCOMPARE(!overlap.isEmpty() && text->parentPage() == m_left, overFrame);
    PagesViewTextDialogs dialogs;
    ETDocumentDialogs::setInstance(&dialogs);
    const auto uninstall = qScopeGuard([] { ETDocumentDialogs::setInstance(nullptr); });
    editor->resetSelection();
    const QPoint at = widgetPoint(overFrame ? 0 : 1, overFrame ? overlap.center() : text->positionRect().center());
    mouse(QEvent::MouseMove, at);
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(m_view->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &twice);
    mouse(QEvent::MouseButtonRelease, at);
    QVERIFY(twice.isAccepted());
    QCOMPARE(editor->activeArea(), text);
    QCOMPARE(dialogs.edited, QList<ETPhotoFunText *>{text});
}

void TestPagesView::dropsFollowTheDocument()
{
    makeSpread();
    // Straight to the view: outside a running drag the application hands drop events on to
    // no one.
    QObject *view = m_view.get();
    auto deliver = [view](QEvent *event) { view->event(event); };
    // Data no page takes is refused at the move and changes nothing at the drop.
    QMimeData junk;
    junk.setData(QStringLiteral("application/x-unbekannt"), "x");
    const QPoint at = widgetPoint(0, QPoint(600, 550));
    QDragMoveEvent move(at, Qt::CopyAction, &junk, Qt::LeftButton, Qt::NoModifier);
    deliver(&move);
    QVERIFY(!move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &junk, Qt::LeftButton, Qt::NoModifier);
    deliver(&drop);
    QVERIFY(!drop.isAccepted());
    QVERIFY(DocumentFixture::undoSteps().isEmpty());

    // A picture dropped on the empty frame fills it as one "Drag'n'Drop" step.
    ETImage *picture = photo(QStringLiteral("a.jpg"), QSize(400, 300));
    std::unique_ptr<QMimeData> data(ETImageList{picture}.toMimeData());
    // Its size is read away from the window's thread while it is dragged.
    QVERIFY(LumoTest::factsKnown({picture}));
    QDragMoveEvent pictureMove(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(&pictureMove);
    QVERIFY(pictureMove.isAccepted());
    QDropEvent pictureDrop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(&pictureDrop);
    QVERIFY(pictureDrop.isAccepted());
    QCOMPARE(m_frame->image(), picture);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Drag'n'Drop")});

    // A damaged picture dropped on the filled frame leaves it as it was, and the drop is not
    // taken: the list the picture came from keeps it. The warning is recorded, not shown.
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    const auto interactive = qScopeGuard([] { ETRequesterController::setBatchMode(false); });
    const QString damagedFile = PhotoFixture::writeBytes(*m_folder, QStringLiteral("kaputt.jpg"), "no picture at all");
    ETImage *damaged = ETItemRegistry::instance()->imageForFile(QFileInfo(damagedFile));
    QVERIFY(damaged);
    std::unique_ptr<QMimeData> damagedData(ETImageList{damaged}.toMimeData());
    QDragMoveEvent damagedMove(at, Qt::CopyAction, damagedData.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(&damagedMove);
    QVERIFY(damagedMove.isAccepted());
    QDropEvent damagedDrop(QPointF(at), Qt::CopyAction, damagedData.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(&damagedDrop);
    QVERIFY(!damagedDrop.isAccepted());
    // Whether its size was known at the drop or is read first, the warning comes.
    QTRY_COMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(m_frame->image(), picture);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Drag'n'Drop")});
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QVERIFY2(boxes.first().text.contains(QStringLiteral("kaputt.jpg")), qPrintable(boxes.first().text));
}

// Dragged from a file manager: a folder of a share that does not answer and a file beside
// it, neither known to the program. The window's thread looks at none of their names while
// the pointer moves, nor at the drop; both are looked at away from it, and the folder's
// picture fills the frame once read.
void TestPagesView::aDragLooksAtNoFile()
{
    makeSpread();
    QObject *view = m_view.get();
    const auto deliver = [view](QEvent *event) { view->event(event); };
    const QString share = m_folder->filePath(QStringLiteral("share"));
    QVERIFY(!PhotoFixture::writePicture(*m_folder, QStringLiteral("share/b.jpg"),
                                        PhotoFixture::markedPicture(QSize(40, 30), Qt::darkGreen))
                 .isEmpty());
    // While dragging, a name that is no picture's may be a folder of pictures.
    const QString notes = PhotoFixture::writeBytes(*m_folder, QStringLiteral("notes.txt"), "no picture");
    QVERIFY(!notes.isEmpty());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(share), QUrl::fromLocalFile(notes)});

    WindowFileLooks looks(m_folder->path());
    // The watch sees what a look of the window's thread would be.
    QVERIFY(QFileInfo(notes).isFile());
    QCOMPARE(looks.paths(), QStringList{notes});
    looks.clear();

    HeldFolder held(share);
    const QPoint at = widgetPoint(0, QPoint(600, 550));
    for (int step = 0; step < 3; ++step) {
        QDragMoveEvent move(at + QPoint(step, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(&move);
        QVERIFY(move.isAccepted());
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(&drop);
    QVERIFY(drop.isAccepted());
    QTRY_VERIFY(held.isWaiting());
    QVERIFY(m_frame->isEmpty());
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    held.release();
    QTRY_VERIFY(!m_frame->isEmpty());
    QCOMPARE(m_frame->image()->fileInfo().fileName(), QStringLiteral("b.jpg"));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Drag'n'Drop")});
    QVERIFY(!held.readOnWindow());
    // Nor did the window look at the picture to place it: its size was read with the folder.
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
}

// A photo of the program's own lists whose size nothing has read yet, dropped on a frame:
// the window's thread does not read it to place the photo. The drop is not taken, so that a
// list the photo is moved out of keeps it, and the photo fills the frame once its size was
// read away from the window's thread.
void TestPagesView::aListsPhotoIsPlacedOnceItsSizeIsRead()
{
    makeSpread();
    QObject *view = m_view.get();
    const QString file =
        PhotoFixture::writePicture(*m_folder, QStringLiteral("liste.jpg"), PhotoFixture::markedPicture(QSize(40, 30), Qt::darkBlue));
    QVERIFY(!file.isEmpty());
    WindowFileLooks looks(m_folder->path());
    // As the list took it from its folder's listing.
    ETImage *listed = ETItemRegistry::imageForListedFile(file);
    const std::unique_ptr<QMimeData> data(ETImageList{listed}.toMimeData());
    const QPoint at = widgetPoint(0, QPoint(600, 550));
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    view->event(&move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    view->event(&drop);
    // The look the drag started has not answered yet: no event was handled since.
    QVERIFY(!drop.isAccepted());
    QVERIFY(m_frame->isEmpty());
    QTRY_COMPARE(m_frame->image(), listed);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Drag'n'Drop")});
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
}

void TestPagesView::leavingMidMoveIsOneUndoStep()
{
    makeSpread();
    ETPhotoFunControllerFotoBook::instance()->setActivePageAndArea(m_left, m_frame, false);
    const int strip = qRound(2 / m_view->scale());
    const QPoint grip = widgetPoint(0, QPoint(500, 400 - strip));
    mouse(QEvent::MouseMove, grip);
    QCOMPARE(m_view->mouseController()->action(), int(ETPhotoFunPagesViewMouseController::OverFrame));
    mouse(QEvent::MouseButtonPress, grip);
    mouse(QEvent::MouseMove, grip + QPoint(40, 0));
    const QRect moved = m_frame->positionRect();
    QVERIFY(moved != QRect(400, 400, 400, 300));
    QSignalSpy finished(m_view->mouseController(), &ETPhotoFunPagesViewMouseController::mouseActionFinished);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_view.get(), &leave);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_view->mouseController()->action(), 0);
    QCOMPARE(m_view->mouseController()->overrideCursorCount(), 0);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bereich verschieben")});
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(m_frame->positionRect(), QRect(400, 400, 400, 300));
}

void TestPagesView::wheelWithoutAreaIgnored()
{
    makeSpread();
    ETPhotoFunControllerFotoBook::instance()->resetSelection();
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view.get(), &wheel);
    QVERIFY(!wheel.isAccepted());
}

LUMO_TEST(TestPagesView)
#include "tst_pagesview.moc"
