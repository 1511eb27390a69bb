/*
 * Runs the editor's actions on an area, a page and a page bundle and checks what they do to the
 * areas and leave in the undo queue. Where an action changes something, its modify commands must
 * sit between a macro begin and a macro end, so that one undo takes back the whole action and one
 * redo repeats it; where it changes nothing, the queue must stay empty. The tests compare
 * snapshots of the areas taken before the action, after it, after undo and after redo.
 * PhotoFixture and the configuration are reset both before and after each data row.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "../items/photofixture.h"

#include "browse/eteditwindoweasycorrect.h"
#include "core/etconfigeditor.h"
#include "document/etcommandqueue.h"
#include "document/eteditoraction.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "editor/etphotofundialogfactory.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"

namespace {

// What the undo history can bring back of an area, and which areas a page holds in which
// order.
struct AreaState
{
    // Compared by address: undo and redo have to bring back the same area object, not an equal
    // copy. The same holds for the image.
    ETPhotoFunArea *area;
    double z;
    QRect rect;
    int rotation;
    ETImage *image;
    int borderWidth;

    bool operator==(const AreaState &other) const = default;
};

// Flattens the pages into one list, page by page in the order of areas(), so a missing, added or
// reordered area shows up as a difference. Picture zoom and text are not part of it, which is why
// areaActions() compares mementos as well.
QList<AreaState> stateOf(const QList<ETPhotoFunPage *> &pages)
{
    QList<AreaState> state;
    for (const ETPhotoFunPage *page : pages) {
        for (ETPhotoFunArea *area : page->areas())
            state.append({area, area->zPosition(), area->positionRect(), area->rotation(), area->image(),
                          area->borderWidth()});
    }
    return state;
}

// Lists the whole queue including the macro brackets, so a stray command before, between or after
// the expected ones fails the comparison.
QList<int> queuedTypes()
{
    QList<int> types;
    for (const ETCommandPtr &command : ETUndoManager::instance()->commandQueue().commands())
        types.append(command->type());
    return types;
}

QString firstText()
{
    // The first command is the macro begin, whose text carries the description of the action. An
    // empty queue gives an empty string, as first() must not be called on an empty list.
    const QList<ETCommandPtr> commands = ETUndoManager::instance()->commandQueue().commands();
    return commands.isEmpty() ? QString() : commands.first()->text();
}

constexpr int macroBegin = ETCommand::MacroBeginType;
constexpr int macroEnd = ETCommand::MacroEndType;

} // namespace

class TestEditorActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void areaActions_data();
    void areaActions();
    void pageActions_data();
    void pageActions();
    void newAreaAtAClick_data();
    void newAreaAtAClick();
    void bundleActions_data();
    void bundleActions();

private:
    ETImage *photo(const QString &name, const QSize &size);

    // Holds the picture files of the current data row. Replacing the object gives each row a fresh
    // directory, and destroying it deletes the files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestEditorActions::init()
{
    PhotoFixture::restart();
    ETConfigEditor::resetForTests();
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestEditorActions::cleanup()
{
    // areaActions() queues a border answer for every row although not every row opens that dialog,
    // so unused answers have to be dropped here.
    ETPhotoFunDialogFactory::clearAnswers();
    ETEditWindowEasyCorrect::setScriptForTests({});
    m_folder.reset();
    PhotoFixture::restart();
    ETConfigEditor::resetForTests();
}

ETImage *TestEditorActions::photo(const QString &name, const QSize &size)
{
    // The file lies in m_folder, so it exists only between init() and cleanup().
    const QString path = PhotoFixture::writePicture(*m_folder, name, PhotoFixture::markedPicture(size, Qt::yellow));
    return ETItemRegistry::instance()->imageForFile(QFileInfo(path));
}

void TestEditorActions::areaActions_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("queued");
    // The usual trace of a change to one area: a single modify command inside its macro.
    const QList<int> modified{macroBegin, ETCommand::ModifyAreaType, macroEnd};
    QTest::newRow("0 turn clockwise") << "frame" << 0 << modified;
    QTest::newRow("1 turn counter-clockwise") << "frame" << 1 << modified;
    QTest::newRow("2 turn the picture clockwise") << "frame" << 2 << modified;
    QTest::newRow("3 turn the picture counter-clockwise") << "frame" << 3 << modified;
    QTest::newRow("4 clear") << "frame" << 4 << modified;
    QTest::newRow("5 zoom in") << "frame" << 5 << modified;
    // The 600 x 800 picture covers the 400 x 300 frame at max(400 / 600, 300 / 800) = 2/3, which
    // makes it 400 x 533. Any smaller zoom would uncover part of the frame, so nothing is queued.
    QTest::newRow("6 zoom out at the covering zoom") << "frame" << 6 << QList<int>{};
    QTest::newRow("7 centre a centred picture") << "frame" << 7 << QList<int>{};
    QTest::newRow("8 fill a filled frame") << "frame" << 8 << QList<int>{};
    QTest::newRow("9 edit, correction cancelled") << "frame" << 9 << QList<int>{};
    // An accepted border takes two modify commands. Both are in the same macro, so one undo still
    // reverts them together.
    QTest::newRow("10 border accepted")
        << "frame" << 10 << QList<int>{macroBegin, ETCommand::ModifyAreaType, ETCommand::ModifyAreaType, macroEnd};
    QTest::newRow("10 border cancelled") << "frame, dialog cancelled" << 10 << QList<int>{};
    QTest::newRow("unknown kind") << "frame" << 11 << QList<int>{};
    QTest::newRow("zooming a placeholder") << "placeholder" << 5 << QList<int>{};
    QTest::newRow("turning a grid") << "grid" << 0 << modified;
    QTest::newRow("no area") << "none" << 0 << QList<int>{};
}

void TestEditorActions::areaActions()
{
    QFETCH(QString, area);
    QFETCH(int, kind);
    QFETCH(QList<int>, queued);
    ETImage *picture = photo(QStringLiteral("bild.jpg"), QSize(600, 800));
    DocumentFixture fixture;
    // Page rows 0 to 2 belong to the covers, so index 3 is the first normal page.
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunArea *target = nullptr;
    // Matches "frame, dialog cancelled" too; the end of that name makes the queued border answer
    // below a refusal.
    if (area.startsWith(QLatin1String("frame"))) {
        auto *frame = new ETPhotoFunImage(page, QRect(200, 200, 400, 300), 0, true);
        page->addArea(frame, true);
        frame->setETImage(picture, false, false);
        target = frame;
    } else if (area == QLatin1String("placeholder")) {
        target = new ETPhotoFunDummy(page, QRect(200, 200, 400, 300), 0, true);
        page->addArea(target, true);
    } else if (area == QLatin1String("grid")) {
        target = new ETPhotoFunCalendarium(page, QRect(200, 200, 400, 300), 0, ETCalendariumParameters());
        page->addArea(target, true);
    }
    ETPhotoFunDialogFactory::queueBorderAnswer({!area.endsWith(QLatin1String("cancelled")), 20, QColor(Qt::red), 0});
    // Returning false stands for cancelling the correction window, so kind 9 runs without a user
    // and must leave the area alone.
    ETEditWindowEasyCorrect::setScriptForTests([](ETEditWindowEasyCorrect &) { return false; });
    // The snapshots are taken only after the area has its picture and its place on the page, as
    // undo has to return to exactly this state. Without an area there is no memento.
    const ETMementoPtr before = target ? target->createMemento() : nullptr;
    const QList<AreaState> pageBefore = stateOf({page});

    ETEditorActionModifyArea action(target, kind);
    QCOMPARE(action.description(), QStringLiteral("Einfache Manipulation an einer Area"));
    // Here an action is valid even with no area or an unknown kind; execute() then simply does
    // nothing. The bundle action differs, see bundleActions_data().
    QVERIFY(action.isValid());
    action.execute();

    QCOMPARE(queuedTypes(), queued);
    // The early return is needed as well because target is null in the "no area" row and is
    // dereferenced below.
    if (queued.isEmpty()) {
        QCOMPARE(stateOf({page}), pageBefore);
        return;
    }
    QCOMPARE(firstText(), QStringLiteral("Macro begin: Einfache Manipulation an einer Area"));
    const ETMementoPtr after = target->createMemento();
    // Shows first that the action changed the area. Without this the comparisons after undo and
    // redo would also pass for an action without effect.
    QVERIFY(!after->equals(before.get()));
    QVERIFY(ETUndoManager::instance()->undo());
    QVERIFY(target->createMemento()->equals(before.get()));
    QCOMPARE(stateOf({page}), pageBefore);
    QVERIFY(ETUndoManager::instance()->redo());
    QVERIFY(target->createMemento()->equals(after.get()));
}

void TestEditorActions::pageActions_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("onPage");
    QTest::addColumn<QList<int>>("queued");
    QTest::addColumn<int>("created");
    const QList<int> modified{macroBegin, ETCommand::ModifyPageType, macroEnd};
    // The last column is the type of the area the action created, with 0 for none.
    QTest::newRow("0 new picture frame") << "filled" << 0 << true << modified << int(ETPhotoFunArea::ImageType);
    QTest::newRow("1 new text box") << "filled" << 1 << true << modified << int(ETPhotoFunArea::TextType);
    QTest::newRow("0 geometry without a page") << "filled" << 0 << false << QList<int>{} << 0;
    QTest::newRow("2 clear the page") << "filled" << 2 << true << modified << 0;
    // The page does hold a frame and a text box here, but both are empty. Clearing them would
    // change nothing, so no undo step may appear.
    QTest::newRow("2 clear a page of empty areas") << "empty" << 2 << true << QList<int>{} << 0;
    QTest::newRow("unknown kind") << "filled" << 3 << true << QList<int>{} << 0;
    QTest::newRow("no page") << "none" << 2 << true << QList<int>{} << 0;
}

void TestEditorActions::pageActions()
{
    QFETCH(QString, page);
    QFETCH(int, kind);
    QFETCH(bool, onPage);
    QFETCH(QList<int>, queued);
    QFETCH(int, created);
    ETImage *picture = photo(QStringLiteral("bild.jpg"), QSize(600, 800));
    DocumentFixture fixture;
    ETPhotoFunPage *target = fixture.book(2)->pages().at(3);
    auto *frame = new ETPhotoFunImage(target, QRect(200, 200, 400, 300), 0, true);
    target->addArea(frame, true);
    auto *text = new ETPhotoFunText(target, QRect(200, 800, 800, 200), 0, false);
    target->addArea(text, true);
    // Both areas exist in every row; only their content differs, so "filled" and "empty" pages
    // have the same layout.
    if (page == QLatin1String("filled")) {
        frame->setETImage(picture, false, false);
        text->setText(QStringLiteral("<p>Strand</p>"));
    }
    const QList<AreaState> before = stateOf({target});

    ETEditorActionModifyPage action(page == QLatin1String("none") ? nullptr : target, kind);
    QCOMPARE(action.description(), QStringLiteral("Aktion auf ganze Seite"));
    action.setGeometry(ETPhotoFunAreaGeometry(onPage ? target : nullptr, QRect(1000, 1500, 500, 400), 0));
    // The warning has to be announced before execute(), and the test fails if it is not printed.
    if (!onPage)
        QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunPageListModel::appendImageArea: page==NULL");
    action.execute();

    QCOMPARE(queuedTypes(), queued);
    QCOMPARE(action.createdArea() ? action.createdArea()->areaType() : 0, created);
    if (queued.isEmpty()) {
        QCOMPARE(stateOf({target}), before);
        return;
    }
    QCOMPARE(firstText(), QStringLiteral("Macro begin: Aktion auf ganze Seite"));
    if (created) {
        QVERIFY(target->containsArea(action.createdArea()));
        QCOMPARE(action.createdArea()->positionRect(), QRect(1000, 1500, 500, 400));
    }
    // The snapshot holds the address of a created area, so redo must put that same object back on
    // the page.
    const QList<AreaState> after = stateOf({target});
    QVERIFY(after != before);
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(stateOf({target}), before);
    QVERIFY(ETUndoManager::instance()->redo());
    QCOMPARE(stateOf({target}), after);
}

void TestEditorActions::newAreaAtAClick_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QRect>("rect");
    // The pages are 2100 x 2970.
    QTest::newRow("frame in the middle") << 0 << QPoint(1000, 1000) << QRect(900, 925, 200, 150);
    // Centred, the frame would start at (-90, -55) and is moved to 0, 0, keeping its size. At the
    // opposite corner the limit is (2100 - 200, 2970 - 150) = (1900, 2820).
    QTest::newRow("frame at the top left corner") << 0 << QPoint(10, 20) << QRect(0, 0, 200, 150);
    QTest::newRow("frame at the bottom right corner") << 0 << QPoint(2099, 2969) << QRect(1900, 2820, 200, 150);
    // A text box is 250 x 100. Centring gives x = 1925, which is limited to 2100 - 250 = 1850,
    // while y = 500 - 50 = 450 fits as it is.
    QTest::newRow("text box at the right edge") << 1 << QPoint(2050, 500) << QRect(1850, 450, 250, 100);
}

void TestEditorActions::newAreaAtAClick()
{
    QFETCH(int, kind);
    QFETCH(QPoint, click);
    QFETCH(QRect, rect);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETEditorActionModifyPage action(page, kind);
    action.setGeometry(ETPhotoFunAreaGeometry(page, click, 0));
    action.execute();
    QVERIFY(action.createdArea());
    QCOMPARE(action.createdArea()->positionRect(), rect);
}

void TestEditorActions::bundleActions_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("changes");
    QTest::newRow("0 pull the lower frame up") << "lower" << 0 << true << true;
    // Valid and changing are separate things: the top frame may be pulled up, but it is already
    // there, so the queue stays empty.
    QTest::newRow("0 pull the top frame up") << "upper" << 0 << true << false;
    QTest::newRow("1 push the upper frame down") << "upper" << 1 << true << true;
    QTest::newRow("0 without a moved area") << "nothing" << 0 << false << false;
    QTest::newRow("2 a photo as background") << "photo" << 2 << true << true;
    QTest::newRow("2 without a photo") << "nothing" << 2 << false << false;
    QTest::newRow("3 a frame's photo as background") << "upper" << 3 << true << true;
    QTest::newRow("4 remove a frame") << "upper" << 4 << true << true;
    // A grid and a locked page are refused by isValid() already, before anything is executed.
    QTest::newRow("4 remove a grid") << "grid" << 4 << false << false;
    QTest::newRow("4 remove on a locked page") << "upper, locked" << 4 << false << false;
    QTest::newRow("unknown kind") << "upper" << 5 << false << false;
    QTest::newRow("no page") << "upper, no page" << 0 << false << false;
}

void TestEditorActions::bundleActions()
{
    QFETCH(QString, scenario);
    QFETCH(int, kind);
    QFETCH(bool, valid);
    QFETCH(bool, changes);
    ETImage *picture = photo(QStringLiteral("bild.jpg"), QSize(600, 800));
    ETImage *second = photo(QStringLiteral("zweites.jpg"), QSize(800, 600));
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *page = book->pages().at(3);
    // The snapshots cover both pages of the spread, since an action on the bundle must not change
    // the neighbouring page unnoticed.
    const QList<ETPhotoFunPage *> spread = page->pageBundle().pages();
    QCOMPARE(spread.size(), 2);
    // The locked template has to be on the background before isValid() is asked, as it is what
    // makes removing a frame invalid.
    if (scenario.endsWith(QLatin1String("locked"))) {
        ETPhotoFunTemplate *lock = fixture.addTemplate(QStringLiteral("gesperrt"));
        lock->setLocked(true);
        page->background()->addTemplate(lock);
    }
    // The two frames overlap, from x 500 to 800 and y 300 to 600, so their stacking order matters.
    // The one added later lies on top, which is checked before any action runs.
    auto *lower = new ETPhotoFunImage(page, QRect(200, 200, 600, 400), 0, true);
    page->addArea(lower, true);
    lower->setETImage(picture, false, false);
    auto *upper = new ETPhotoFunImage(page, QRect(500, 300, 600, 400), 0, true);
    page->addArea(upper, true);
    upper->setETImage(second, false, false);
    auto *grid = new ETPhotoFunCalendarium(page, QRect(200, 2000, 1500, 600), 0, ETCalendariumParameters());
    page->addArea(grid, true);
    QVERIFY(lower->zPosition() < upper->zPosition());

    ETEditorActionModifyPageBundle action(kind);
    QCOMPARE(action.description(), QStringLiteral("Aktion auf Seitenbündel"));
    action.setPage(scenario.endsWith(QLatin1String("no page")) ? nullptr : page);
    if (scenario == QLatin1String("lower"))
        action.setMovedArea(lower);
    // Also matches "upper, locked" and "upper, no page". Moved and target area are both set, so
    // that one scenario serves kinds that need either of them.
    if (scenario.startsWith(QLatin1String("upper"))) {
        action.setMovedArea(upper);
        action.setTargetArea(upper);
    }
    if (scenario == QLatin1String("grid"))
        action.setTargetArea(grid);
    if (scenario == QLatin1String("photo"))
        action.setImage(picture);
    action.setWholeBundle(true);
    QCOMPARE(action.isValid(), valid);

    const QList<AreaState> before = stateOf(spread);
    // Called for invalid actions too: execute() has to leave areas and queue untouched by itself,
    // without relying on the caller to check isValid().
    action.execute();
    const QList<AreaState> after = stateOf(spread);
    QCOMPARE(after != before, changes);
    if (!changes) {
        QVERIFY(queuedTypes().isEmpty());
        return;
    }
    QCOMPARE(queuedTypes(), (QList<int>{macroBegin, ETCommand::ModifyPageBundleType, macroEnd}));
    QCOMPARE(firstText(), QStringLiteral("Macro begin: Aktion auf Seitenbündel"));
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(stateOf(spread), before);
    QVERIFY(ETUndoManager::instance()->redo());
    QCOMPARE(stateOf(spread), after);
}

LUMO_TEST(TestEditorActions)
#include "tst_editoractions.moc"
