/*
 * Checks the photo list end to end: its grid, context menu, tooltips, drag and drop, selection
 * frame and notice line. Each test starts from init(), which resets the program-wide singletons
 * and makes a fresh temporary folder, writes small pictures there, puts them into an
 * ETImageListModel and shows or drives a view on that model. Menu requests land in the log of a
 * MenuController, while message boxes, dialogs and tooltips are observed through test hooks. Where
 * files are read off the window's thread, the tests wait with QTRY macros or factsKnown() before
 * they check the outcome.
 */
#include "folderlists.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "rawnames.h"
#include "windowfilelooks.h"
#include "../items/photofixture.h"

#include "app/etapplicationcontroller.h"
#include "browse/etfiltercontroller.h"
#include "browse/etimagelistdelegate.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "core/etconfigeditor.h"
#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunpage.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "ui/etcontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolTip>

namespace {

// A screen controller with chosen capabilities and pages that records what the menu asks.
class MenuController : public ETController
{
public:
    // The features reach the base class unchanged. The table in contextMenu_data() shows how they
    // act: 2 brings the entry that finds a picture's use, 256 the background entries, and 258 is
    // both together.
    MenuController(int features, QList<ETPhotoFunPage *> pages)
        : ETController(features)
        , m_pages(std::move(pages))
    {
    }
    QList<ETPhotoFunPage *> pages() const override { return m_pages; }
    // Logs the page as its index in m_pages, so 0 is the left page and 1 the right one in a
    // spread. The two flags print as 0 or 1: the right page alone without correction gives
    // "background 1 used.jpg 0 0".
    void setImageBackground(ETPhotoFunPage *page, ETImage *photo, bool wholeSpread, bool autoCorrection) override
    {
        log << QStringLiteral("background %1 %2 %3 %4")
                   .arg(m_pages.indexOf(page))
                   .arg(photo->visibleDescription())
                   .arg(wholeSpread)
                   .arg(autoCorrection);
    }
    void findImageUse(ETImage *photo) override { log << QStringLiteral("use ") + photo->visibleDescription(); }
    using ETController::setImageBackground;

    // One line for each request, in the order they came, so a test can compare the whole list and
    // would notice an extra or repeated call.
    QStringList log;

private:
    // Borrowed pointers: the pages must outlive the controller, which is why the tests create them
    // first.
    QList<ETPhotoFunPage *> m_pages;
};

// Opens the drag and drop handlers to the test.
class OpenListView : public ETImageListView
{
public:
    using ETImageListView::ETImageListView;
    using ETImageListView::dragEnterEvent;
    using ETImageListView::dropEvent;
};

// Flattens a menu to strings so that one comparison covers order, separators and enabled state. A
// separator becomes "-", a disabled entry gets " (off)" behind its text.
QStringList entryTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : " (off)"));
    return texts;
}

// Finds an entry by its exact text and gives nullptr when there is none. Callers trigger the
// result directly, so a text changed in the menu has to be changed in the tests too.
QAction *entry(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestImageListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutFollowsIconSize();
    void contextMenu_data();
    void contextMenu();
    void menuEntriesAct();
    void theTipWaitsForTheFactsNotTheWindow();
    void dropFolderOntoCollection();
    void droppedNamesInNoUtf8TellTheirFolder();
    void dragRefusedWhenPictureAlreadyListed();
    void noDropsOutsideCollections();
    void dragOutRemovesOnlyAfterSuccess();
    void delegateFramesSelection();
    void noticeAboveThePictures();
    void aLongNameInTheNoticeWraps();

private:
    ETImage *photo(const QString &name);

    // Replaced by init() for each test and table row. The folder of the previous test is deleted
    // at that moment, not in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImageListView::init()
{
    PhotoFixture::restart();
    ETPlatformIndependent::resetForTests();
    // Set after the reset, so the test runs with this directory whatever the reset leaves behind.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationController::resetForTests();
    // menuEntriesAct() waits for exactly one recorded box, so boxes of earlier tests must not
    // count.
    ETRequesterController::clearRecordedBoxes();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Qt Test calls this also after a test that returned early from a failed check, so the shared
// state is reset here rather than only at the end of the tests.
void TestImageListView::cleanup()
{
    ETApplicationController::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETRequesterController::clearAnswers();
    PhotoFixture::restart();
}

// Writes a green 16 x 12 picture into the test's folder and returns the registry's object for it.
// The size matters: menuEntriesAct() expects "16 x 12" in the information text. Tests do not
// delete the returned pointer.
ETImage *TestImageListView::photo(const QString &name)
{
    return ETItemRegistry::imageForFile(
        QFileInfo(PhotoFixture::writePicture(*m_dir, name, PhotoFixture::markedPicture({16, 12}, Qt::green))));
}

void TestImageListView::layoutFollowsIconSize()
{
    ETImageListView view(nullptr, 0);
    QCOMPARE(view.viewMode(), QListView::IconMode);
    QCOMPARE(view.gridSize(), QSize(80, 80));
    QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!view.acceptsDrops());
    // The grid cell keeps 10 pixels beyond the icon in each direction, so an icon of 120 needs a
    // cell of 130.
    view.iconsResized(QSize(120, 120));
    QCOMPARE(view.iconSize(), QSize(120, 120));
    QCOMPARE(view.gridSize(), QSize(130, 130));

    // The view's own bit counts only until a model is set.
    ETImageListView collection(nullptr, 1);
    QVERIFY(collection.acceptDrops());
    QVERIFY(collection.acceptsDrops());
    ETImageListModel folder(ETImageListModel::DragEnabled);
    collection.setModel(&folder);
    QVERIFY(!collection.acceptsDrops());
    // With the model gone the view's own bit would count again and allow drops, as it did before
    // the model was set. Switching it off first makes the last check prove that setDropsAllowed()
    // changes that bit.
    collection.setDropsAllowed(false);
    collection.setModel(nullptr);
    QVERIFY(!collection.acceptsDrops());
}

void TestImageListView::contextMenu_data()
{
    // The options go to the model, the features and pages to the controller of the current screen.
    // The view itself is built with 0, so the differences between rows do not come from its own
    // options.
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("onPicture");
    QTest::addColumn<int>("features");
    QTest::addColumn<int>("pages");
    // The pages' type and the content type of a template they hold (0 for none).
    QTest::addColumn<int>("pageType");
    QTest::addColumn<int>("held");
    QTest::addColumn<QStringList>("expected");
    const QStringList sorts{"Sortieren nach Dateiname", "Sortieren nach Aufnahmezeitpunkt", "Nach Farben sortieren..."};
    const QStringList folder = QStringList{"Verzeichnis Aktualisieren"} + sorts;
    const QStringList info{"-", "Information über das Bild", "Ähnliche finden..."};
    const int normal = 16;
    // The rows for empty space use a controller with both features and two pages. The picture
    // entries are therefore missing because of the position, not because the screen could not
    // serve them.
    QTest::newRow("folder, empty space") << 10 << false << 258 << 2 << normal << 0 << folder;
    QTest::newRow("collection, empty space") << 7 << false << 258 << 2 << normal << 0 << sorts;
    // Even on a picture a collection with options 7 offers the sort entries alone.
    QTest::newRow("collection, on a picture") << 7 << true << 258 << 2 << normal << 0 << sorts;
    QTest::newRow("folder, plain screen") << 10 << true << 0 << 0 << normal << 0 << folder + info;
    // photo() gives a picture without any usage, so the entry is present but off. menuEntriesAct()
    // covers the enabled case with a usage count of 1.
    QTest::newRow("folder, finds use of unused picture")
        << 10 << true << 2 << 0 << normal << 0 << folder + info + QStringList{"Verwendung des Bildes finden (off)"};
    // Without pages the separator before the background entries must be missing as well, or the
    // menu would end in a stray line.
    QTest::newRow("editor without pages") << 10 << true << 256 << 0 << normal << 0 << folder + info;
    QTest::newRow("editor, one page")
        << 10 << true << 256 << 1 << normal << 0 << folder + info + QStringList{"-", "Als Hintergrund"};
    QTest::newRow("editor, spread")
        << 10 << true << 256 << 2 << normal << 0
        << folder + info
               + QStringList{"-", "Als Hintergrund links", "Als Hintergrund rechts", "Als Hintergrund beide Seiten"};
    // Whether a page takes a background picture decides, not its lock.
    QTest::newRow("editor, back cover") << 10 << true << 256 << 1 << 4 << 0 << folder + info;
    QTest::newRow("editor, pages with theme content") << 10 << true << 256 << 2 << normal << 32 << folder + info;
    QTest::newRow("editor, locked background")
        << 10 << true << 256 << 1 << normal << 1 << folder + info + QStringList{"-", "Als Hintergrund"};
}

void TestImageListView::contextMenu()
{
    QFETCH(int, options);
    QFETCH(bool, onPicture);
    QFETCH(int, features);
    QFETCH(int, pages);
    QFETCH(int, pageType);
    QFETCH(int, held);
    QFETCH(QStringList, expected);

    // Declared before the pages, which keep a pointer to it. Locals are destroyed in reverse
    // order, so the template outlives them.
    ETPhotoFunTemplate heldTemplate;
    heldTemplate.setFileName(QStringLiteral("vorlage.png"));
    heldTemplate.setBackgroundType(held);
    // Locked in both rows that hold a template. Type 32 still hides the background entries and
    // type 1 still shows them, so the lock cannot be what decides.
    heldTemplate.setLocked(true);
    // Owns the pages, while pageList carries the plain pointers the controller wants. Both have to
    // last until the menu has been checked.
    std::vector<std::unique_ptr<ETPhotoFunPage>> ownedPages;
    QList<ETPhotoFunPage *> pageList;
    for (int i = 0; i < pages; ++i) {
        ownedPages.push_back(std::make_unique<ETPhotoFunPage>(nullptr, pageType));
        if (held)
            ownedPages.back()->background()->addTemplate(&heldTemplate);
        pageList.append(ownedPages.back().get());
    }
    MenuController controller(features, pageList);
    ETApplicationController *application = ETApplicationController::instance();
    // The controller has to be in place before the change to mode 12, because the menu is built
    // for the screen that is current then.
    application->mode(12)->setController(&controller);
    QVERIFY(application->changeTo(12));

    ETImageListModel model(options);
    model.setImages({photo(QStringLiteral("a.jpg"))});
    ETImageListView view(nullptr, 0);
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // With a single picture in a cell of 80 x 80 at the start of a 400 x 300 view, the point (390,
    // 290) lies far from it. The next check confirms this assumption before the menu is judged.
    const QPoint position = onPicture ? view.visualRect(model.index(0)).center() : QPoint(390, 290);
    QCOMPARE(view.indexAt(position).isValid(), onPicture);
    std::unique_ptr<QMenu> menu(view.createContextMenu(position));
    QCOMPARE(entryTexts(*menu), expected);
    // The mode outlives this function but the controller is a local, so the pointer is taken back
    // before it dangles.
    application->mode(12)->setController(nullptr);
}

void TestImageListView::menuEntriesAct()
{
    ETPhotoFunPage left(nullptr, 16);
    ETPhotoFunPage right(nullptr, 16);
    MenuController controller(258, {&left, &right});
    ETApplicationController *application = ETApplicationController::instance();
    application->mode(12)->setController(&controller);
    QVERIFY(application->changeTo(12));
    // Fixed to a known value because both logged background requests are expected to end in 0, the
    // flag for auto correction.
    ETConfigEditor::instance()->defaultOptimization = false;

    ETImageListModel model(10);
    ETImage *used = photo(QStringLiteral("used.jpg"));
    used->addUsage(1);
    // The order is deliberately not alphabetical: used.jpg sits in row 0, where the menu is
    // opened, and sorting by file name must later bring b.jpg to the front.
    model.setImages({used, photo(QStringLiteral("b.jpg"))});
    ETImageListView view(nullptr, 0);
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::unique_ptr<QMenu> menu(view.createContextMenu(view.visualRect(model.index(0)).center()));

    // The right page is index 1 without the spread flag, "background 1 used.jpg 0 0". Both sides
    // go to the first page with the flag set, "background 0 used.jpg 1 0".
    entry(*menu, QStringLiteral("Als Hintergrund rechts"))->trigger();
    entry(*menu, QStringLiteral("Als Hintergrund beide Seiten"))->trigger();
    QAction *usage = entry(*menu, QStringLiteral("Verwendung des Bildes finden"));
    QVERIFY(usage->isEnabled());
    usage->trigger();
    QCOMPARE(controller.log, QStringList({"background 1 used.jpg 0 0", "background 0 used.jpg 1 0", "use used.jpg"}));

    // Queued before the entry is triggered, so that the box finds its answer and does not wait for
    // a user.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    entry(*menu, QStringLiteral("Information über das Bild"))->trigger();
    // Shown once the picture's facts were read away from the window's thread.
    QTRY_COMPARE(ETRequesterController::recordedBoxes().size(), 1);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.first().title, QStringLiteral("Information"));
    QCOMPARE(boxes.first().text, ETImageListModel::informationText(used));
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Abmessungen: 16 x 12\nDateiname: used.jpg\n")),
             qPrintable(boxes.first().text));

    // The search for look-alikes starts from the picture under the mouse.
    ETImage *reference = nullptr;
    // The script runs in place of a user at the dialog and notes the reference while the dialog
    // exists. It captures a local by reference, so it has to be removed again before this function
    // ends.
    ETFilterController::setDialogScriptForTests([&reference](QDialog &) {
        reference = ETFilterController::instance()->reference();
        return false;
    });
    entry(*menu, QStringLiteral("Ähnliche finden..."))->trigger();
    ETFilterController::setDialogScriptForTests(nullptr);
    QCOMPARE(reference, used);

    entry(*menu, QStringLiteral("Sortieren nach Dateiname"))->trigger();
    QCOMPARE(model.images().first()->visibleDescription(), QStringLiteral("b.jpg"));
    // cleanup() does not reset the configuration, so the optimization setting changed above is
    // undone here.
    ETConfigEditor::resetForTests();
    application->mode(12)->setController(nullptr);
}

// The tooltip of photos whose facts the program does not know yet: the window's thread looks
// at no file for them. The tip comes once they were read away from it while the pointer
// stays on the photo, and not for one the pointer has left meanwhile.
void TestImageListView::theTipWaitsForTheFactsNotTheWindow()
{
    const QImage pixels = PhotoFixture::markedPicture({16, 12}, Qt::green);
    // Uses imageForListedFile() instead of photo(), because the facts have to be still unread
    // here; with known facts the tip would come at once and the waiting would go untested.
    ETImage *stays = ETItemRegistry::imageForListedFile(PhotoFixture::writePicture(*m_dir, QStringLiteral("tip.jpg"), pixels));
    ETImage *left = ETItemRegistry::imageForListedFile(PhotoFixture::writePicture(*m_dir, QStringLiteral("left.jpg"), pixels));
    ETImageListModel model(0);
    model.setImages({stays, left});
    ETImageListView view(nullptr, 0);
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QToolTip::hideText();
    // Qt may hide a tooltip with a short delay. A tip left over from before would spoil the checks
    // for an invisible one.
    QTRY_VERIFY(!QToolTip::isVisible());
    // Started only after the pictures are written and listed, so that it covers the tooltip
    // requests. Its list of paths must still be empty at the end.
    WindowFileLooks looks(m_dir->path());
    // Sends the help event straight to the viewport, without a real pointer or the usual hover
    // delay. sendEvent() returns after the event was handled, so a check on the next line sees its
    // direct effect.
    const auto askTip = [&view, &model](int row) {
        const QPoint at = view.visualRect(model.index(row)).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
    };

    askTip(1);
    // The pointer leaves before the facts arrive. Waiting for them with factsKnown() makes sure
    // the missing tip is a decision and not merely a late answer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    QVERIFY(LumoTest::factsKnown({left}));
    QVERIFY(!QToolTip::isVisible());

    askTip(0);
    QVERIFY(!QToolTip::isVisible());
    QTRY_VERIFY(QToolTip::isVisible());
    // Compares the start only, since the time the picture was taken follows and is not fixed by
    // the test.
    QVERIFY2(QToolTip::text().startsWith(QStringLiteral("Abmessungen: 16 x 12\nDateiname: tip.jpg\nBild aufgenommen am: ")),
             qPrintable(QToolTip::text()));
    QToolTip::hideText();
    // Known now: the tip comes at once.
    askTip(1);
    QVERIFY(QToolTip::isVisible());
    // The tip just hidden may still linger on screen, so visibility alone proves little; the file
    // name shows that this is the new tip.
    QVERIFY(QToolTip::text().contains(QStringLiteral("Dateiname: left.jpg")));
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    QToolTip::hideText();
}

void TestImageListView::dropFolderOntoCollection()
{
    QTemporaryDir folder;
    // Mixed case and mixed order on purpose: the expected a.png, B.jpg, c.jpg is neither the order
    // of writing nor that of character codes, where "B" would come before "a".
    for (const char *name : {"c.jpg", "B.jpg", "a.png"})
        PhotoFixture::writePicture(folder, QLatin1String(name), PhotoFixture::markedPicture({8, 8}, Qt::red));
    // The first picture of the drop is placed already and reads its pool copy.
    ETImage *placed = ETItemRegistry::imageForFile(QFileInfo(folder.filePath(QStringLiteral("a.png"))));
    QVERIFY(placed && placed->copyToPool(false));
    // Makes sure the picture's current file lies outside the dropped folder. The directory
    // announced later can then not have been taken from that path.
    QVERIFY(placed->fileInfo().absolutePath() != QFileInfo(folder.path()).absoluteFilePath());
    ETImageListModel clipboard(7);
    OpenListView view(nullptr, 0);
    view.setModel(&clipboard);
    QSignalSpy directories(&view, &ETImageListView::lastDraggedDirectory);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.path())});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    view.dragEnterEvent(&enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&drop);
    // Only the drop is accepted at this point, the list is filled later. The test waits for the
    // signal and then reads the list without waiting, so the pictures have to be in the list by
    // the time the signal is sent.
    QVERIFY(drop.isAccepted());
    // The folder is read away from the window's thread; its pictures come with the answer.
    QTRY_COMPARE(directories.size(), 1);
    QStringList names;
    for (ETImage *p : clipboard.images())
        names << p->visibleDescription();
    QCOMPARE(names, QStringList({"a.png", "B.jpg", "c.jpg"}));
    QCOMPARE(directories.first().first().toString(), QFileInfo(folder.path()).absoluteFilePath());

    // Drag data without a picture is taken and changes nothing; the same folder again adds
    // nothing, and the list keeps its selection. Drops are answered in the order they came.
    view.selectionModel()->select(clipboard.index(1), QItemSelectionModel::ClearAndSelect);
    // A reset of the model would clear the selection, so the drop that adds nothing has to manage
    // without one.
    QSignalSpy resets(&clipboard, &QAbstractItemModel::modelReset);
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.txt")))});
    QDropEvent nothing(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&nothing);
    QVERIFY(nothing.isAccepted());
    QDropEvent again(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&again);
    // Two in all: one for the first drop and one for the repeated folder. The drop of none.txt
    // lies between them and is answered before the last one, so a signal from it would show up in
    // this count.
    QTRY_COMPARE(directories.size(), 2);
    QCOMPARE(clipboard.rowCount(), 3);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(view.selectionModel()->selectedIndexes(), QModelIndexList{clipboard.index(1)});
    QCOMPARE(directories.last().first().toString(), QFileInfo(folder.path()).absoluteFilePath());
}

void TestImageListView::droppedNamesInNoUtf8TellTheirFolder()
{
    // "Urlaub" holds a picture whose name another system wrote in Latin-1: the list takes it
    // by the alias of its name, the folder it came from is the customer's.
    QTemporaryDir pictures;
    const QString holiday = pictures.filePath(QStringLiteral("Urlaub"));
    QVERIFY(QDir().mkpath(holiday));
    // Written under a plain name first and then renamed by bytes, because the byte 0xe4 followed
    // by "s" is not valid UTF-8 and a QString path would not carry it through. In the literal the
    // "s" also ends the hex escape; a letter from a to f there would be read as part of it.
    const QString written = PhotoFixture::writePicture(pictures, QStringLiteral("Urlaub/k.jpg"),
                                                       PhotoFixture::markedPicture({8, 8}, Qt::red));
    const QByteArray kaese = QFile::encodeName(holiday) + "/K\xe4se.jpg";
    QVERIFY(RawNames::moveTo(written, kaese));
    // Removes the file by its raw bytes. The guard is declared after the temporary folder and so
    // runs before the folder is deleted.
    const auto removeName = qScopeGuard([kaese] { ::unlink(kaese.constData()); });
    ETImageListModel pool(ETImageListModel::AcceptsDrops);
    OpenListView view(nullptr, ETImageListModel::AcceptsDrops);
    view.setModel(&pool);
    QSignalSpy directories(&view, &ETImageListView::lastDraggedDirectory);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(holiday)});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&drop);
    QTRY_COMPARE(directories.size(), 1);
    QCOMPARE(pool.rowCount(), 1);
    ETImage *photo = pool.images().constFirst();
    // The visible name shows the replacement character for the byte that could not be decoded,
    // while the path used for reading is the alias. Both the signal and customerFolder() must
    // still name the real folder.
    QCOMPARE(photo->visibleDescription(), QStringLiteral("K\ufffdse.jpg"));
    QCOMPARE(photo->fileInfo().absoluteFilePath(), ETNameAlias::pathOf(holiday, "K\xe4se.jpg"));
    QCOMPARE(directories.first().first().toString(), holiday);
    QCOMPARE(photo->customerFolder(), holiday);
}

void TestImageListView::dragRefusedWhenPictureAlreadyListed()
{
    ETImage *a = photo(QStringLiteral("a.jpg"));
    ETImage *b = photo(QStringLiteral("b.jpg"));
    ETImageListModel clipboard(7);
    clipboard.setImages({a});
    OpenListView view(nullptr, 0);
    view.setModel(&clipboard);
    // b is new but a is listed already: one known picture is enough to refuse the whole drag.
    std::unique_ptr<QMimeData> data(ETImageList({b, a}).toMimeData());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand so that an accepted event could only come from the handler.
    enter.setAccepted(false);
    view.dragEnterEvent(&enter);
    QVERIFY(!enter.isAccepted());

    QMimeData plain;
    plain.setText(QStringLiteral("no urls"));
    QDragEnterEvent text(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    text.setAccepted(false);
    view.dragEnterEvent(&text);
    QVERIFY(!text.isAccepted());
}

void TestImageListView::noDropsOutsideCollections()
{
    ETImageListModel folder(10);
    // The view's own option would allow drops, but the model with options 10 does not, and the
    // model decides.
    OpenListView view(nullptr, 1);
    view.setModel(&folder);
    std::unique_ptr<QMimeData> data(ETImageList({photo(QStringLiteral("a.jpg"))}).toMimeData());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    view.dragEnterEvent(&enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    view.dropEvent(&drop);
    QCOMPARE(folder.rowCount(), 0);
}

// Calls finishDrag() with the action a drag would have ended in, so no real drag is needed.
// IgnoreAction stands for a drop nobody took and leaves the list alone; both copy and move take
// the dragged pictures out.
void TestImageListView::dragOutRemovesOnlyAfterSuccess()
{
    const ETImageList photos{photo(QStringLiteral("a.jpg")), photo(QStringLiteral("b.jpg")),
                             photo(QStringLiteral("c.jpg")), photo(QStringLiteral("d.jpg"))};
    ETImageListModel results(6);
    results.setImages(photos);
    ETImageListView view(nullptr, 0);
    view.setModel(&results);
    const ETImageList dragged{photos.at(0), photos.at(2), photos.at(3)};
    view.finishDrag(dragged, Qt::IgnoreAction);
    QCOMPARE(results.rowCount(), 4);
    view.finishDrag(dragged, Qt::CopyAction);
    QCOMPARE(results.images(), ETImageList({photos.at(1)}));
    view.finishDrag({photos.at(1)}, Qt::MoveAction);
    QCOMPARE(results.rowCount(), 0);

    // A product that put only some of the pictures into its frames takes only those; one that
    // took the drop without using any (an album) takes them all.
    results.setImages(photos);
    // The counts from before the drag, in the same order as the dragged pictures, since they are
    // matched by position. Here only c.jpg gains a usage, so it alone leaves the list and a, b and
    // d stay.
    const QList<int> before{photos.at(0)->usageCount(), photos.at(2)->usageCount(), photos.at(3)->usageCount()};
    photos.at(2)->addUsage(1);
    view.finishDrag(dragged, Qt::CopyAction, before);
    QCOMPARE(results.images(), ETImageList({photos.at(0), photos.at(1), photos.at(3)}));
    photos.at(2)->addUsage(-1);
    // The counts passed are the current ones, so no picture was used by the target. That is the
    // album case: a and d both go and b.jpg remains.
    view.finishDrag({photos.at(0), photos.at(3)}, Qt::CopyAction, {photos.at(0)->usageCount(), photos.at(3)->usageCount()});
    QCOMPARE(results.images(), ETImageList({photos.at(1)}));
}

void TestImageListView::delegateFramesSelection()
{
    ETImageListDelegate delegate;
    ETImageListModel model(0);
    model.setImages({photo(QStringLiteral("a.jpg"))});
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QStyleOptionViewItem option;
    option.rect = QRect(5, 5, 30, 30);
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    {
        // The inner block ends the painter before the canvas is read or filled again.
        QPainter painter(&canvas);
        delegate.paint(&painter, option, model.index(0));
    }
    // White outside, two orange lines inside it, all under the blue tint.
    QImage expected(1, 1, QImage::Format_RGB32);
    expected.fill(QColor(QStringLiteral("#fc9e0a")));
    // Blends the expected colour with the painter itself, so its rounding matches that of the
    // delegate. The tint has an alpha of 30 of 255, which turns the orange (252, 158, 10) into
    // roughly (222, 139, 39).
    QPainter(&expected).fillRect(0, 0, 1, 1, QColor(0, 0, 255, 30));
    // x 20 is near the middle of the top edge, and y 5 is the first row of the item's rectangle.
    // That outermost line is compared as pure white; the tint is expected only on the lines at y 6
    // and 7.
    QCOMPARE(QColor(canvas.pixel(20, 5)), QColor(Qt::white));
    QCOMPARE(QColor(canvas.pixel(20, 6)), QColor(expected.pixel(0, 0)));
    QCOMPARE(QColor(canvas.pixel(20, 7)), QColor(expected.pixel(0, 0)));
    // Unselected: the white outline alone.
    canvas.fill(Qt::black);
    option.state = QStyle::State_Enabled;
    {
        QPainter painter(&canvas);
        delegate.paint(&painter, option, model.index(0));
    }
    QCOMPARE(QColor(canvas.pixel(20, 5)), QColor(Qt::white));
    QCOMPARE(QColor(canvas.pixel(5, 20)), QColor(Qt::white));
    QVERIFY(QColor(canvas.pixel(6, 20)) != QColor(expected.pixel(0, 0)));
}

void TestImageListView::noticeAboveThePictures()
{
    // Called only to put a file into the folder; loading that folder at the end must give exactly
    // this one row.
    photo(QStringLiteral("a.jpg"));
    ETImageListModel folder(ETImageListModel::DragEnabled);
    ETImageListModel clipboard(7);
    ETImageListView view(nullptr, 0);
    view.resize(300, 300);
    view.setModel(&folder);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The picture area without a notice, kept as the measure for the later checks that the room is
    // given back completely.
    const QRect whole = view.viewport()->geometry();
    auto *label = view.findChild<QLabel *>(QStringLiteral("listNotice"));
    QVERIFY(label);

    // A path may hold anything: it is shown as it stands, above the pictures, not over them.
    const QString notice = QStringLiteral("Der Ordner /tmp/<b>x</b> kann nicht gelesen werden.");
    folder.showUnavailable(notice);
    QCOMPARE(view.shownNotice(), notice);
    // As rich text the <b> in the path would be taken for a tag and vanish from the message.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->height() > 0);
    QVERIFY(view.viewport()->geometry().top() >= label->geometry().bottom());
    QVERIFY(folder.lastLoadedDirectory().isEmpty());
    QCOMPARE(folder.rowCount(), 0);

    // It belongs to its list: another list shown has none, the list shown again has it.
    view.setModel(&clipboard);
    QVERIFY(view.shownNotice().isEmpty());
    QCOMPARE(view.viewport()->geometry(), whole);
    view.setModel(&folder);
    QCOMPARE(view.shownNotice(), notice);
    // A folder read anew takes it away.
    QVERIFY(LumoTest::loadFolder(folder, m_dir->path()));
    QVERIFY(view.shownNotice().isEmpty());
    QCOMPARE(folder.rowCount(), 1);
    QCOMPARE(view.viewport()->geometry(), whole);
}

void TestImageListView::aLongNameInTheNoticeWraps()
{
    ETImageListModel folder(ETImageListModel::DragEnabled);
    ETImageListView view(nullptr, 0);
    view.resize(300, 300);
    view.setModel(&folder);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *label = view.findChild<QLabel *>(QStringLiteral("listNotice"));
    QVERIFY(label);

    // A name whose bytes are no characters, too long for a line of the panel, has no blank
    // to wrap at.
    const QString notice = QStringLiteral("Das Bild „%1.jpg“ wird nicht angezeigt, weil sein Name ungültige Zeichen "
                                          "enthält. Bitte benennen Sie es um.")
                               .arg(QString(100, QChar(0xfffd)));
    folder.showUnavailable(notice);
    QCOMPARE(view.shownNotice(), notice);
    // A label's minimum width follows its longest piece that cannot be broken. If the name could
    // not wrap, this width would exceed the label and the text would be cut off or force the panel
    // wider.
    QVERIFY2(label->minimumSizeHint().width() <= label->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(label->minimumSizeHint().width()).arg(label->width())));
    QVERIFY(label->width() <= view.width());
    // The label must be exactly as tall as the wrapped text needs at this width, and the next
    // check demands more than three lines, so that a notice cut to a single line cannot pass.
    QCOMPARE(label->height(), label->heightForWidth(label->width()));
    QVERIFY(label->height() > 3 * label->fontMetrics().height());
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header; the include has to come after the class.
LUMO_TEST(TestImageListView)
#include "tst_imagelistview.moc"
