/*
 * Checks an area on a page through its observable behaviour: hit-testing of its handles, the
 * freeze a locked page imposes, picture quality levels, change signals, stacking order, undo
 * snapshots and the border dialog. Each test builds its own DocumentFixture, takes a page from a
 * two-page book and puts TestFrame objects on it. Changes travel from the frame through its page
 * to the model, where a signal spy counts them. Border edits additionally go through the shared
 * undo manager and the dialog factory, whose answer has to be queued before the edit starts. Pages
 * 3 and 4 form one spread, which is why a single change is announced twice.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etmementoarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofundialogfactory.h"
#include "templates/etphotofuntemplate.h"

#include <QSignalSpy>

class TestArea : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot with the _data suffix first and then calls the plain slot once per
    // row, so the two names must stay matched.
    void handlesAtScale_data();
    void handlesAtScale();
    void handleSearchOrder();
    void probeMustBeOnePoint();
    void lockedPageFreezesAreas();
    void qualityLevel_data();
    void qualityLevel();
    void notificationsWhileUpdatesAreOff();
    void zPositionOnlyNotifiesChanges();
    void applyMementoLandsBelowTheHolder();
    void editBorderIsOneUndoStep_data();
    void editBorderIsOneUndoStep();
    void editBorderCancelledOrUnchanged();
    void defaultBorder();
};

// The expected rectangles are in frame units, so the 8 screen pixels are divided by the scale.
// Top-left at scale 1 has its centre 8 units outside the corner, at (-8, -8), and starts 4 before
// that, at -12. At scale 2 the centre is at -4 and the size is 4, giving -6. At scale 0.5 the
// right-edge handle is 16 wide around (216, 50), giving (208, 42).
void TestArea::handlesAtScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("rect");
    // A 200 x 100 frame; gap, handle and strip 8 screen pixels each.
    QTest::newRow("top-left, 1:1") << 1.0 << 0 << 1 << QRect(-12, -12, 8, 8);
    QTest::newRow("bottom-right, 1:1") << 1.0 << 7 << 8 << QRect(204, 104, 8, 8);
    QTest::newRow("rotation inside, 1:1") << 1.0 << 8 << 10 << QRect(96, 20, 8, 8);
    QTest::newRow("strip above, 1:1") << 1.0 << 9 << 9 << QRect(0, -8, 200, 8);
    // The side strip also covers the corners: it starts 8 above the frame and is 100 + 2 * 8 = 116
    // high, while the strip above is only as wide as the frame.
    QTest::newRow("strip right, 1:1") << 1.0 << 12 << 9 << QRect(200, -8, 8, 116);
    QTest::newRow("top-left, zoomed in") << 2.0 << 0 << 1 << QRect(-6, -6, 4, 4);
    QTest::newRow("right edge, zoomed out") << 0.5 << 4 << 5 << QRect(208, 42, 16, 16);
}

void TestArea::handlesAtScale()
{
    QFETCH(double, scale);
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(QRect, rect);
    DocumentFixture fixture;
    TestFrame *frame = fixture.addFrame(fixture.book(2)->pages().at(3), QRect(300, 300, 200, 100));
    const QList<ETPhotoFunAreaHandle> handles = frame->handles(scale);
    // The order of the list is part of what is checked: corner and edge handles at 0 to 7, the
    // rotation handle at 8, move strips from 9 to 12.
    QCOMPARE(handles.size(), 13);
    QCOMPARE(handles.at(index).kind(), kind);
    QCOMPARE(handles.at(index).rect(), rect);
    QCOMPARE(handles.at(index).area(), frame);
}

// Handles overlap the move strips around the frame, so the result depends on which is tried first:
// the small handle has to win, or a corner could not be grabbed where the strip lies under it.
void TestArea::handleSearchOrder()
{
    DocumentFixture fixture;
    TestFrame *frame = fixture.addFrame(fixture.book(2)->pages().at(3), QRect(300, 300, 200, 100));
    // (-6, -6) lies in the top-left handle and in the left move strip.
    QCOMPARE(frame->handleAtLocal(1.0, QPoint(-6, -6)).kind(), int(ETPhotoFunAreaHandle::TopLeft));
    // Halfway down the left side no corner handle is near, so only the strip from -8 to -1 is hit.
    QCOMPARE(frame->handleAtLocal(1.0, QPoint(-4, 50)).kind(), int(ETPhotoFunAreaHandle::MoveStrip));
    QCOMPARE(frame->handleAtLocal(1.0, QPoint(100, 24)).kind(), int(ETPhotoFunAreaHandle::Rotation));
    // Inside the frame but below the rotation handle, which ends at y = 27, there is nothing to
    // grab and the returned handle is invalid.
    QVERIFY(!frame->handleAtLocal(1.0, QPoint(100, 60)).isValid());
    // Edges of a handle count.
    QCOMPARE(frame->handleAtLocal(1.0, QPoint(-5, -5)).kind(), int(ETPhotoFunAreaHandle::TopLeft));
}

// Page coordinates take the place of local ones here, so the probe has to be carried back through
// the frame's position and rotation before the handles are searched.
void TestArea::probeMustBeOnePoint()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(300, 300, 200, 100));
    // The page point of the local top-left handle's centre.
    const QPoint corner(300 - 8, 300 - 8);
    QCOMPARE(frame->handleAt(1.0, ETPhotoFunAreaGeometry(page, QRect(corner, QSize(1, 1)), 0)).kind(),
             int(ETPhotoFunAreaHandle::TopLeft));
    // The same corner with a probe two units wide finds nothing, although its first unit lies on
    // the handle.
    QVERIFY(!frame->handleAt(1.0, ETPhotoFunAreaGeometry(page, QRect(corner, QSize(2, 1)), 0)).isValid());
    // Turned frames carry their handles along.
    frame->rotateBy(90);
    // A quarter turn clockwise about the frame's centre, near (399, 349), takes the handle's
    // centre from (292, 292) to about (456, 242). The probe at (455, 241) is well inside the
    // 8-unit handle there, so cut-off fractions do not matter.
    QCOMPARE(frame->handleAt(1.0, ETPhotoFunAreaGeometry(page, QRect(QPoint(455, 241), QSize(1, 1)), 0)).kind(),
             int(ETPhotoFunAreaHandle::TopLeft));
}

// The lock comes from a template on the page background, not from the frame. Rotation is brought
// to 90 beforehand so that a turn that slipped through afterwards would show.
void TestArea::lockedPageFreezesAreas()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(300, 300, 200, 100));
    for (int turn = 0; turn < 4; ++turn)
        frame->rotateClockwise();
    // Four quarter turns add up to 360 and are brought back to 0.
    QCOMPARE(frame->rotation(), 0);
    frame->rotateClockwise();
    QCOMPARE(frame->rotation(), 90);

    ETPhotoFunTemplate *locked = fixture.addTemplate(QStringLiteral("locked"));
    locked->setLocked(true);
    page->background()->addTemplate(locked);
    QVERIFY(page->isLocked());
    // Editing the content stays allowed on a locked page; only geometry and deletion are refused.
    QVERIFY(frame->isEditable());
    QVERIFY(!frame->isResizable() && !frame->isMovable() && !frame->isRotatable() && !frame->isDeletable());
    QVERIFY(frame->handles(1.0).isEmpty());
    QVERIFY(!frame->handleAtLocal(1.0, QPoint(-6, -6)).isValid());
    frame->rotateClockwise();
    frame->moveBy(QPoint(10, 10));
    // Turning and moving are ignored silently: the calls return normally and rotation and
    // rectangle stay as they were.
    QCOMPARE(frame->rotation(), 90);
    QCOMPARE(frame->positionRect(), QRect(300, 300, 200, 100));
    // A memento on a locked page records the permission, not the raw flag.
    QVERIFY(!static_cast<ETMementoArea *>(frame->createMemento().get())->isEditable());
}

// A resolution at or above the reference gives level 4, and with a degression of 0 each halving
// costs one level: 0.5 gives 3, 0.25 gives 2, 0.125 gives 1. Levels 2 and up are acceptable. A
// negative resolution means there is nothing to rate; it gives -1 and also counts as acceptable.
void TestArea::qualityLevel_data()
{
    QTest::addColumn<double>("resolution");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("degression");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("ok");
    // A factor of 0 in the template stands for "not set"; the rows that use it are measured
    // against a reference of 1.
    QTest::newRow("not applicable") << -0.1 << 0.0 << 0.0 << -1 << true;
    QTest::newRow("no picture") << -1.0 << 0.0 << 0.0 << -1 << true;
    QTest::newRow("at the reference") << 1.0 << 0.0 << 0.0 << 4 << true;
    QTest::newRow("half the reference") << 0.5 << 0.0 << 0.0 << 3 << true;
    QTest::newRow("a quarter") << 0.25 << 0.0 << 0.0 << 2 << true;
    QTest::newRow("an eighth") << 0.125 << 0.0 << 0.0 << 1 << false;
    QTest::newRow("a sixteenth") << 0.0625 << 0.0 << 0.0 << 0 << false;
    QTest::newRow("zero") << 0.0 << 0.0 << 0.0 << 0 << false;
    QTest::newRow("template reference 1.5") << 1.5 << 1.5 << 0.0 << 4 << true;
    QTest::newRow("just below the reference") << 1.49 << 1.5 << 0.0 << 3 << true;
    // With a degression of 4 the step below the reference reaches down to 1 / 4, so 0.3 is still
    // level 3. With the halving of the rows above it would be level 2.
    QTest::newRow("steep degression") << 0.3 << 0.0 << 4.0 << 3 << true;
}

void TestArea::qualityLevel()
{
    QFETCH(double, resolution);
    QFETCH(double, factor);
    QFETCH(double, degression);
    QFETCH(int, level);
    QFETCH(bool, ok);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    // A template of a lower content type without values does not hide the next one's.
    page->background()->addTemplate(fixture.addTemplate(QStringLiteral("plain"), 1));
    // The rating values belong to the template, not to the frame, so they have to be on the page
    // background before the level is asked for.
    ETPhotoFunTemplate *content = fixture.addTemplate(QStringLiteral("rated"), 4);
    content->setInitialQualityFactor(factor);
    content->setQualityDegression(degression);
    page->background()->addTemplate(content);
    TestFrame *frame = fixture.addFrame(page, QRect(0, 0, 100, 100));
    frame->setResolution(resolution);
    QCOMPARE(frame->qualityLevel(), level);
    QCOMPARE(frame->isQualityOk(), ok);
}

void TestArea::notificationsWhileUpdatesAreOff()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    TestFrame *frame = fixture.addFrame(book->pages().at(3), QRect(0, 0, 100, 100));
    // The spy is attached after the frame was added, so the signals of adding it are not counted.
    QSignalSpy changes(book, &ETPhotoFunModel::dataChanged);
    frame->moveBy(QPoint(1, 1));
    // Both pages of the spread are told.
    QCOMPARE(changes.size(), 2);
    changes.clear();
    // While updates are off, changes take effect but are only remembered. Three changes end in one
    // announcement per page of the spread, 2 signals instead of 6.
    frame->setUpdatesEnabled(false);
    frame->moveBy(QPoint(1, 1));
    frame->rotateBy(90);
    frame->setEditable(false);
    QCOMPARE(changes.size(), 0);
    frame->setUpdatesEnabled(true);
    QCOMPARE(changes.size(), 2);
    // Switching on what is already on has nothing pending to deliver.
    frame->setUpdatesEnabled(true);
    QCOMPARE(changes.size(), 2);

    // A page with its updates off keeps its own announcement back in the same way.
    changes.clear();
    ETPhotoFunPage *page = book->pages().at(3);
    page->setUpdatesEnabled(false);
    frame->rotateBy(90);
    frame->rotateBy(90);
    // Each of the two turns is still announced for the other page of the spread, 2 * 1 = 2
    // signals. The page that is switched off sends its single pending one when it is enabled
    // again, which makes 3.
    QCOMPARE(changes.size(), 2);
    page->setUpdatesEnabled(true);
    QCOMPARE(changes.size(), 3);
}

void TestArea::zPositionOnlyNotifiesChanges()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    TestFrame *frame = fixture.addFrame(book->pages().at(3), QRect(0, 0, 100, 100));
    QSignalSpy changes(book, &ETPhotoFunModel::dataChanged);
    // Setting the present value is no change, even with the second argument asking for the page to
    // be brought up to date.
    frame->setZPosition(frame->zPosition(), true);
    QCOMPARE(changes.size(), 0);
    // With false the value is stored as given: no signal and no renumbering, so 5 stays 5 on a
    // page with a single frame.
    frame->setZPosition(5, false);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(frame->zPosition(), 5.0);
}

void TestArea::applyMementoLandsBelowTheHolder()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *a = fixture.addFrame(page, QRect(0, 0, 100, 100));
    TestFrame *b = fixture.addFrame(page, QRect(0, 0, 100, 100));
    TestFrame *c = fixture.addFrame(page, QRect(0, 0, 100, 100));
    // Identical rectangles keep geometry out of the test. Normalizing numbers the frames 1, 2, 3
    // in the order they were added.
    page->normalizeBundleZOrder();
    QCOMPARE(c->zPosition(), 3.0);
    const ETMementoPtr atThree = c->createMemento();
    // a is moved on top: 1 b, 2 c, 3 a.
    a->setZPosition(10, true);
    // The 10 served only to sort a to the end; renumbering turns it into 3 at once.
    QCOMPARE(a->zPosition(), 3.0);
    // c's memento says 3: it becomes 2.9 and lands directly below a.
    c->setUpdatesEnabled(false);
    c->applyMemento(atThree.get());
    // The intermediate 2.9 is visible only because updates are off. Switching them on renumbers
    // the page, and c becomes 2.
    QCOMPARE(c->zPosition(), 2.9);
    c->setUpdatesEnabled(true);
    QCOMPARE(b->zPosition(), 1.0);
    QCOMPARE(c->zPosition(), 2.0);
    QCOMPARE(a->zPosition(), 3.0);
}

// Two editable frames share page 3, one is on page 4 and one on page 0. The page scope stops at
// the page, not at the spread, so it reaches 2 and not 3.
void TestArea::editBorderIsOneUndoStep_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("changed");
    QTest::newRow("this frame") << 0 << 1;
    QTest::newRow("the page") << 1 << 2;
    QTest::newRow("all pages") << 2 << 4;
}

void TestArea::editBorderIsOneUndoStep()
{
    QFETCH(int, scope);
    QFETCH(int, changed);
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    QList<TestFrame *> frames{fixture.addFrame(pages.at(3), QRect(0, 0, 100, 100)),
                              fixture.addFrame(pages.at(3), QRect(200, 0, 100, 100)),
                              fixture.addFrame(pages.at(4), QRect(0, 0, 100, 100)),
                              fixture.addFrame(pages.at(0), QRect(0, 0, 100, 100))};
    // Frames that may not be edited keep their border.
    TestFrame *fixed = fixture.addFrame(pages.at(3), QRect(400, 0, 100, 100));
    fixed->setEditable(false);

    // The answer holds acceptance, width, colour and scope. It must be queued first, because
    // editBorder() asks for it during the call.
    ETPhotoFunDialogFactory::queueBorderAnswer({true, 25, QColor(Qt::blue), scope});
    frames.first()->editBorder();
    int bordered = 0;
    for (const TestFrame *frame : frames)
        bordered += frame->borderWidth() == 25 && frame->borderColor() == QColor(Qt::blue);
    QCOMPARE(bordered, changed);
    QCOMPARE(fixed->borderWidth(), 0);

    ETUndoManager *undo = ETUndoManager::instance();
    // One undo has to restore every frame of the scope. That nothing can be undone afterwards
    // shows that the edit was a single step, and it needs an undo queue that was empty before the
    // edit.
    QVERIFY(undo->undo());
    QVERIFY(!undo->canUndo());
    for (const TestFrame *frame : frames) {
        QCOMPARE(frame->borderWidth(), 0);
        QCOMPARE(frame->borderColor(), QColor(QStringLiteral("#808080")));
    }
    QVERIFY(undo->redo());
    bordered = 0;
    for (const TestFrame *frame : frames)
        bordered += frame->borderWidth() == 25;
    QCOMPARE(bordered, changed);
}

void TestArea::editBorderCancelledOrUnchanged()
{
    DocumentFixture fixture;
    TestFrame *frame = fixture.addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 100, 100));
    // Counting the signals of the queue shows more than canUndo(): a cancelled dialog must not
    // even open a macro.
    QSignalSpy queue(ETUndoManager::instance(), &ETUndoManager::queueChanged);
    ETPhotoFunDialogFactory::queueBorderAnswer({false, 40, QColor(Qt::red), 0});
    frame->editBorder();
    QCOMPARE(frame->borderWidth(), 0);
    QCOMPARE(queue.size(), 0);
    // Confirmed without a change: one empty command inside the macro, so no undo step.
    ETPhotoFunDialogFactory::queueBorderAnswer({true, {}, {}, 0});
    frame->editBorder();
    // The cancelled call added no signals, so these 3 come from the confirmed one alone.
    QCOMPARE(queue.size(), 3);
    QVERIFY(!ETUndoManager::instance()->canUndo());
    QVERIFY(!ETUndoManager::instance()->canRedo());
}

// Invalid input falls back to the neutral border: a negative width becomes 0 and an invalid colour
// becomes #808080. The default border depends on the edit permission: #bbbbbb for an editable
// frame, and back to #808080 for one that is not, so the call changes locked frames too.
void TestArea::defaultBorder()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(0, 0, 100, 100));
    frame->setBorderWidth(-3);
    frame->setBorderColor(QColor());
    QCOMPARE(frame->borderWidth(), 0);
    QCOMPARE(frame->borderColor(), QColor(QStringLiteral("#808080")));
    frame->applyDefaultBorder();
    QCOMPARE(frame->borderColor(), QColor(QStringLiteral("#bbbbbb")));
    frame->setEditable(false);
    frame->applyDefaultBorder();
    QCOMPARE(frame->borderColor(), QColor(QStringLiteral("#808080")));
}

// The class is defined in a source file, so the moc output has to be included after it; without it
// the meta-object code for Q_OBJECT is missing at link time.
LUMO_TEST(TestArea)
#include "tst_area.moc"
