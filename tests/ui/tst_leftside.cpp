/*
 * Exercises the panel on the left of the window: a folder tree, a thumbnail view that shows the
 * current folder, the clipboard or the search results, the button that hands pictures to the
 * current screen, and the tabs offered for each editor. Most tests write small pictures to a
 * temporary directory, name the start folder in the settings and only then build the panel,
 * because it opens that folder when it is built. They act through ETLeftSideController or the
 * panel's child widgets. Folders are read in the background, so results that depend on them are
 * awaited and not compared at once.
 */
#include "lumotest.h"
#include "leftsidestart.h"
#include "lumotestutil.h"
#include "rawnames.h"
#include "../items/photofixture.h"

#include "app/etapplicationcontroller.h"
#include "app/etprogramstarthandler.h"
#include "browse/etfolderview.h"
#include "browse/eticonsizeslider.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "core/etconfiggeneral.h"
#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/ettheme.h"
#include "templates/etthemelist.h"
#include "ui/etcontroller.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactory.h"
#include "ui/etprogrammode.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

// Stands in for the basket's photo-print order mode: records what it is handed.
class RecordingOrderController : public ETController
{
public:
    RecordingOrderController()
        : ETController(0)
    {
    }
    // Stores each call's list as one entry, so received.size() counts the calls and not the
    // pictures.
    void addList(const ETOrderableItemList &items) override { received.append(items); }
    QList<ETOrderableItemList> received;
};

QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Keeps the order of the items, so comparisons also check the order; for the pictures used here
// the description is the file name.
QStringList descriptions(const ETOrderableItemList &items)
{
    QStringList names;
    for (ETOrderableItem *item : items)
        names << item->visibleDescription();
    return names;
}

} // namespace

class TestLeftSide : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beforeThePanelIsBuilt();
    void panelAfterStart();
    void addButtonFollowsSelection();
    void addButtonAfterAnotherFolder_data();
    void addButtonAfterAnotherFolder();
    void switchingListsKeepsIconSize();
    void sliderStoresIconSize();
    void addSelectedItemsByMode_data();
    void addSelectedItemsByMode();
    void showItemInAnotherFolder_data();
    void showItemInAnotherFolder();
    void clipboardAndSearchResults();
    void templateTabsPerEditor();
    void startFolderSelectedInTree();

private:
    // The panel once it shows its start folder; null when it does not.
    QTabWidget *buildPanel();
    QString pictures(const QString &folder, const QStringList &names);

    // Holds the pictures of one test. Being declared before m_panel, it is also destroyed after
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The panel is built without a parent widget, so this pointer is its only owner.
    std::unique_ptr<QTabWidget> m_panel;
};

void TestLeftSide::init()
{
    LumoTest::resetLeftSide();
    // Each test gets an empty directory, so folder names such as "home" can be used again.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLeftSide::cleanup()
{
    // The widgets go first, before the shared state they work with is cleared.
    m_panel.reset();
    LumoTest::clearLeftSide();
}

// Writes one small picture for each name below the temporary directory and returns the folder's
// path. The pictures look alike, so the tests tell them apart by name. An empty list writes
// nothing, yet the path is returned all the same.
QString TestLeftSide::pictures(const QString &folder, const QStringList &names)
{
    for (const QString &name : names)
        PhotoFixture::writePicture(*m_dir, folder + QLatin1Char('/') + name,
                                   PhotoFixture::markedPicture({20, 15}, Qt::darkYellow));
    // The cleaned form is needed because the tests compare this text directly with paths reported
    // by the tree and the lists.
    return QDir::cleanPath(m_dir->filePath(folder));
}

// Settings that the panel reads at its start, such as picturesHomeDirectory or iconSizeLeft, have
// to be set before this call.
QTabWidget *TestLeftSide::buildPanel()
{
    ETLeftSideFactory factory;
    // The factory lives only in this function, while the tabs live on in m_panel.
    m_panel.reset(factory.createImageTabs(nullptr));
    m_panel->resize(300, 700);
    m_panel->show();
    // Waits until the start folder is in. A null result lets the caller's QVERIFY end the test
    // before anything touches the panel.
    return LumoTest::waitForLeftSideStartFolder() ? m_panel.get() : nullptr;
}

void TestLeftSide::beforeThePanelIsBuilt()
{
    ETLeftSideController *controller = ETLeftSideController::instance();
    QCOMPARE(controller->objectName(), QStringLiteral("theLeftSideController"));
    QVERIFY(controller->selectedItems().isEmpty());
    // These four calls need no result: the test shows that they can be made while there are no
    // tabs, tree or view yet.
    controller->selectDirectoryInTree(m_dir->path());
    controller->selectAll();
    controller->showCurrentDirectory();
    controller->setupPhotoBookTabs();
    // The three lists exist without the panel, and their names are also the keys that
    // setImageListModel takes.
    QCOMPARE(controller->listNames(), QStringList({"Aktuelles Verzeichnis", "Suchergebnisse", "Zwischenablage"}));
    QVERIFY(controller->listName(nullptr).isEmpty());
    QCOMPARE(controller->listName(controller->clipboardList()), QStringLiteral("Zwischenablage"));
    QCOMPARE(controller->clipboardList()->options(), 7);
    QCOMPARE(controller->currentDirectoryList()->options(), 10);
    QCOMPARE(controller->searchResultList()->options(), 6);
    controller->setPhotoBookContents({});
}

void TestLeftSide::panelAfterStart()
{
    const QString home = pictures(QStringLiteral("home"), {"b.jpg", "a.jpg", "c.png"});
    ETConfigGeneral::instance()->picturesHomeDirectory = home;
    // The folder shown last is on a stick that is not plugged in: the start falls back.
    const QString stick = m_dir->filePath(QStringLiteral("stick/Urlaub"));
    // This folder is never created, so the path cannot be opened and the home folder is shown in
    // its place.
    ETConfigGeneral::instance()->setLastPictureFolder(stick);
    QTabWidget *panel = buildPanel();
    QVERIFY(panel);
    ETLeftSideController *controller = ETLeftSideController::instance();
    QCOMPARE(tabTitles(panel), QStringList({"Bilder"}));
    QCOMPARE(controller->shownList(), controller->currentDirectoryList());
    // Written as b, a, c but listed as a, b, c: the list sorts by name.
    QCOMPARE(descriptions(controller->currentDirectoryItems()), QStringList({"a.jpg", "b.jpg", "c.png"}));
    QCOMPARE(controller->folderView()->selectedPath(), home);
    QCOMPARE(controller->listSelector()->currentText(), QStringLiteral("Aktuelles Verzeichnis"));
    // Nothing is selected after the start, so there is nothing to add.
    QVERIFY(!panel->findChild<QPushButton *>(QStringLiteral("addButton"))->isEnabled());

    // The stick stays the folder to try first at the next start.
    QCOMPARE(ETConfigGeneral::instance()->lastPictureFolder, stick);

    // The user picks another folder in the tree: its pictures are shown, and it is noted.
    const QString other = pictures(QStringLiteral("other"), {"z.jpg"});
    QVERIFY(controller->folderView()->selectPath(other, true));
    // Loading ends some time after selectPath returns, so the new folder in the settings is
    // checked only once its pictures are listed.
    QTRY_COMPARE(descriptions(controller->currentDirectoryItems()), QStringList({"z.jpg"}));
    QCOMPARE(ETConfigGeneral::instance()->lastPictureFolder, other);
}

void TestLeftSide::addButtonFollowsSelection()
{
    ETConfigGeneral::instance()->picturesHomeDirectory = pictures(QStringLiteral("home"), {"a.jpg", "b.jpg"});
    QTabWidget *panel = buildPanel();
    QVERIFY(panel);
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *add = panel->findChild<QPushButton *>(QStringLiteral("addButton"));
    QAbstractItemView *view = controller->thumbnailView();
    // Row 1 is b.jpg, as the list is sorted. Model and selection model are asked for again at each
    // use, since a change of list gives the view other ones.
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
    QVERIFY(add->isEnabled());
    QCOMPARE(descriptions(controller->selectedItems()), QStringList({"b.jpg"}));

    // Another list has its own selection: nothing chosen there yet.
    controller->addToClipboard(controller->currentDirectoryList()->images().first());
    // The same view now shows the clipboard. It holds a.jpg, but nothing is selected in it, so the
    // button goes off.
    controller->setImageListModel(QStringLiteral("Zwischenablage"));
    QVERIFY(!add->isEnabled());
    QCOMPARE(controller->listSelector()->currentText(), QStringLiteral("Zwischenablage"));
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    QVERIFY(add->isEnabled());

    controller->showCurrentDirectory();
    // Coming back does not restore the earlier selection of b.jpg.
    QVERIFY(!add->isEnabled());
    panel->findChild<QPushButton *>(QStringLiteral("selectAllButton"))->click();
    QVERIFY(add->isEnabled());
    QCOMPARE(descriptions(controller->selectedItems()), QStringList({"a.jpg", "b.jpg"}));
}

void TestLeftSide::addButtonAfterAnotherFolder_data()
{
    // The empty folder is the harder row: no new picture arrives that could be selected in place
    // of the old ones.
    QTest::addColumn<QStringList>("otherPictures");
    QTest::newRow("an empty folder") << QStringList();
    QTest::newRow("a folder with pictures") << QStringList({"x.jpg", "y.jpg"});
}

// Another folder is loaded into the same list: whatever was selected before is gone.
void TestLeftSide::addButtonAfterAnotherFolder()
{
    QFETCH(QStringList, otherPictures);
    const QString home = pictures(QStringLiteral("home"), {"a.jpg", "b.jpg"});
    ETConfigGeneral::instance()->picturesHomeDirectory = home;
    QString other = QDir::cleanPath(m_dir->filePath(QStringLiteral("other")));
    // Needed for the row without pictures, where nothing would be written and the folder would not
    // exist.
    QVERIFY(QDir().mkpath(other));
    if (!otherPictures.isEmpty())
        other = pictures(QStringLiteral("other"), otherPictures);
    QTabWidget *panel = buildPanel();
    QVERIFY(panel);
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *add = panel->findChild<QPushButton *>(QStringLiteral("addButton"));
    // Selects a.jpg and b.jpg, so that there is a selection for the change of folder to clear.
    panel->findChild<QPushButton *>(QStringLiteral("selectAllButton"))->click();
    QVERIFY(add->isEnabled());

    QVERIFY(controller->folderView()->selectPath(other, true));
    // Waits for the folder and not for pictures, which works for the empty row too.
    QTRY_COMPARE(controller->currentDirectoryList()->lastLoadedDirectory(), other);
    QCOMPARE(descriptions(controller->currentDirectoryItems()), otherPictures);
    QVERIFY(controller->selectedItems().isEmpty());
    QVERIFY(!add->isEnabled());

    QAbstractItemView *view = controller->thumbnailView();
    if (!otherPictures.isEmpty()) {
        // Row 1 is y.jpg. The button must react again after the list was refilled, not just switch
        // off.
        view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
        QVERIFY(add->isEnabled());
        QCOMPARE(descriptions(controller->selectedItems()), QStringList{otherPictures.at(1)});
    }

    // Back to the first folder: nothing is selected there either, and a click enables it.
    QVERIFY(controller->folderView()->selectPath(home, true));
    // The earlier selection of both pictures must not return with the folder.
    QTRY_COMPARE(controller->currentDirectoryList()->lastLoadedDirectory(), home);
    QVERIFY(!add->isEnabled());
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    QVERIFY(add->isEnabled());
    QCOMPARE(descriptions(controller->selectedItems()), QStringList{QStringLiteral("a.jpg")});
}

void TestLeftSide::switchingListsKeepsIconSize()
{
    QVERIFY(buildPanel());
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *view = qobject_cast<ETImageListView *>(controller->thumbnailView());
    // Emitting the signal directly stands for moving the slider.
    emit controller->resizeIcons(120);
    QCOMPARE(controller->currentDirectoryList()->iconSize(), QSize(120, 120));
    // A grid cell is 10 larger than the icon in both directions: 120 gives 130, and 90 further
    // down gives 100.
    QCOMPARE(view->gridSize(), QSize(130, 130));
    controller->setImageListModel(QStringLiteral("Zwischenablage"));
    // The clipboard was not shown when the size was set to 120; it takes the size over when it
    // becomes the shown list.
    QCOMPARE(controller->clipboardList()->iconSize(), QSize(120, 120));
    // Only the list shown follows the slider.
    emit controller->resizeIcons(90);
    QCOMPARE(controller->clipboardList()->iconSize(), QSize(90, 90));
    QCOMPARE(controller->currentDirectoryList()->iconSize(), QSize(120, 120));
    QCOMPARE(view->gridSize(), QSize(100, 100));

    // Set up after the clipboard is already shown. Choosing the shown list again, or a name that
    // no list has, must neither reset the model nor change what is shown.
    QSignalSpy resets(controller->clipboardList(), &QAbstractItemModel::modelReset);
    controller->setImageListModel(QStringLiteral("Zwischenablage"));
    controller->setImageListModel(QStringLiteral("no such list"));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(controller->shownList(), controller->clipboardList());
}

void TestLeftSide::sliderStoresIconSize()
{
    // Set before the panel is built, because the slider takes its first value from here.
    ETConfigGeneral::instance()->iconSizeLeft = 150;
    QTabWidget *panel = buildPanel();
    QVERIFY(panel);
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *slider = panel->findChild<ETIconSizeSlider *>(QStringLiteral("iconSizeSlider"));
    QCOMPARE(slider->value(), 150);
    QCOMPARE(controller->shownList()->iconSize(), QSize(150, 150));
    slider->setValue(60);
    QCOMPARE(controller->shownList()->iconSize(), QSize(60, 60));
    // After this reset the 60 has to come from the stored settings, which shows that moving the
    // slider saved it.
    PhotoFixture::resetSettings();
    QCOMPARE(ETConfigGeneral::instance()->iconSizeLeft, 60);
}

void TestLeftSide::addSelectedItemsByMode_data()
{
    // The column "handed" says whether the screen of that mode is to receive the selected
    // pictures: modes 5, 6 and 12 do, modes 2 and 15 do not.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("handed");
    QTest::newRow("home page") << 2 << false;
    QTest::newRow("photo prints") << 5 << true;
    QTest::newRow("budget prints") << 6 << true;
    QTest::newRow("photo book editor") << 12 << true;
    QTest::newRow("order summary") << 15 << false;
}

void TestLeftSide::addSelectedItemsByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, handed);
    ETConfigGeneral::instance()->picturesHomeDirectory = pictures(QStringLiteral("home"), {"a.jpg", "b.jpg", "c.jpg"});
    QTabWidget *panel = buildPanel();
    QVERIFY(panel);
    ETLeftSideController *controller = ETLeftSideController::instance();
    RecordingOrderController screen;
    ETApplicationController *application = ETApplicationController::instance();
    // The recorder has to be in place before the mode is entered, as the pictures go to the
    // controller of the current mode.
    application->mode(mode)->setController(&screen);
    QVERIFY(application->changeTo(mode));
    QCOMPARE(application->currentModeId(), mode);

    QAbstractItemView *view = controller->thumbnailView();
    // Row 2 is selected before row 0, yet a.jpg is expected ahead of c.jpg: pictures are handed
    // over in list order, not in the order of selection.
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    // The keypad's Enter is the button's shortcut.
    auto *add = panel->findChild<QPushButton *>(QStringLiteral("addButton"));
    QCOMPARE(add->shortcut(), QKeySequence(Qt::Key_Enter));
    add->click();
    // One click makes one call with both pictures, so the count is 1 and not 2.
    QCOMPARE(screen.received.size(), handed ? 1 : 0);
    if (handed)
        QCOMPARE(descriptions(screen.received.first()), QStringList({"a.jpg", "c.jpg"}));
    // Activating a thumbnail does the same.
    emit view->activated(view->model()->index(0, 0));
    // The second call comes on top of the first. In modes that take no pictures the count stays 0.
    QCOMPARE(screen.received.size(), handed ? 2 : 0);
    // The recorder lives on this function's stack while the mode lives on, so the pointer must be
    // taken out before returning.
    application->mode(mode)->setController(nullptr);
}

void TestLeftSide::showItemInAnotherFolder_data()
{
    // The name of the picture, as the file system holds it.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("placed in a product") << QByteArray("y.jpg");
    // Opened through the alias of its name, in the program's own folder of aliases.
    QTest::newRow("named in Latin-1") << QByteArray("K\xe4se.jpg");
}

void TestLeftSide::showItemInAnotherFolder()
{
    // Kept as bytes because the name in the second row is not valid UTF-8: the single byte e4 is
    // followed by an ordinary letter. It could not be turned into a QString and back unchanged.
    QFETCH(QByteArray, name);
    ETConfigGeneral::instance()->picturesHomeDirectory = pictures(QStringLiteral("home"), {"a.jpg"});
    const QString elsewhere = pictures(QStringLiteral("trip/day1"), {"x.jpg", "y.jpg", "z.jpg"});
    const QByteArray file = QFile::encodeName(elsewhere) + '/' + name;
    // Gives y.jpg the name from the row; in the first row the old and new names are the same.
    QVERIFY(RawNames::moveTo(elsewhere + QStringLiteral("/y.jpg"), file));
    // Removes the file by its raw bytes on every way out of the function, including a failed
    // check. The temporary directory works with QString names and may not reach a name that cannot
    // be decoded.
    const auto removeName = qScopeGuard([file] { ::unlink(file.constData()); });
    QVERIFY(buildPanel());
    ETLeftSideController *controller = ETLeftSideController::instance();
    // The alias path lets code based on QString open the file whatever bytes its name has.
    ETImage *target = ETItemRegistry::imageForFile(QFileInfo(ETNameAlias::pathOf(elsewhere, name)));
    QVERIFY(target);
    // Placed in a product, the picture reads its pool copy; its folder is still the trip's.
    QVERIFY(target->copyToPool(false));
    // Makes sure of the case under test: the picture's current file lies outside the trip folder,
    // so its folder cannot be taken from fileInfo.
    QVERIFY(target->fileInfo().absolutePath() != elsewhere);
    // Starts from another list, so that the switch back to the folder list can be seen.
    controller->setImageListModel(QStringLiteral("Suchergebnisse"));
    controller->showItemInDirectory(target);
    QCOMPARE(controller->shownList(), controller->currentDirectoryList());
    // The list names its new folder at once, while its pictures are still being read; this is why
    // only the selection is awaited.
    QCOMPARE(controller->currentDirectoryList()->lastLoadedDirectory(), elsewhere);
    // The folder is read away from the window's thread; the picture is selected once it is in.
    QTRY_COMPARE(controller->selectedItems(), ETOrderableItemList({target}));
    // The tree follows once it has found the folder, and leaves the list as it is.
    QTRY_COMPARE(controller->folderView()->selectedPath(), elsewhere);
    // Checked a second time because a reload started by the tree would have cleared the selection.
    QCOMPARE(controller->selectedItems(), ETOrderableItemList({target}));
}

void TestLeftSide::clipboardAndSearchResults()
{
    const QString folder = pictures(QStringLiteral("f"), {"a.jpg", "b.jpg"});
    QVERIFY(buildPanel());
    ETLeftSideController *controller = ETLeftSideController::instance();
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(folder + QStringLiteral("/a.jpg")));
    ETImage *b = ETItemRegistry::imageForFile(QFileInfo(folder + QStringLiteral("/b.jpg")));
    controller->addToClipboard(a);
    controller->addToClipboard(b);
    // a.jpg is added a second time, yet removing it once leaves b.jpg alone in the clipboard.
    controller->addToClipboard(a);
    controller->removeFromClipboard({a});
    QCOMPARE(controller->clipboardList()->images(), ETImageList({b}));

    // Given as b, a and kept that way: search results are not sorted by name like a folder. The
    // call also brings the search list to the front and updates the selector.
    controller->showSearchResults({b, a});
    QCOMPARE(controller->shownList(), controller->searchResultList());
    QCOMPARE(controller->searchResultList()->images(), ETImageList({b, a}));
    QCOMPARE(controller->listSelector()->currentText(), QStringLiteral("Suchergebnisse"));
}

void TestLeftSide::templateTabsPerEditor()
{
    QTabWidget *panel = buildPanel();
    QVERIFY(panel);
    ETLeftSideController *controller = ETLeftSideController::instance();
    // Remembered to check at the end that the calendar shows this same page, which must therefore
    // survive every removal of the tabs.
    QWidget *layout = controller->layoutPage();
    QVERIFY(layout);

    controller->showProductTab();
    QCOMPARE(tabTitles(panel), QStringList({"Bilder", "Produkte"}));
    // Each editor's tabs are removed before the next set is put in; "Bilder" stays throughout.
    controller->removeTemplateTabs();
    controller->setupCardTabs();
    QCOMPARE(tabTitles(panel), QStringList({"Bilder", "Vorlagen"}));
    controller->removeTemplateTabs();

    // Placed before the tabs are set up, so the single signal counted below must come from the
    // change of theme and not from the setup.
    QSignalSpy contentDownload(controller, &ETLeftSideController::enableContentDownload);
    controller->setupPhotoBookTabs();
    // A repeated call must not add the tabs twice.
    controller->setupPhotoBookTabs();
    QCOMPARE(tabTitles(panel), QStringList({"Bilder", "Layout", "Hintergrund", "Inhalte"}));
    const ETTheme normal = ETThemeList::instance()->theme(QStringLiteral("normal"));
    QVERIFY(normal.isNormal());
    // The normal theme takes away the "Inhalte" tab and reports that content download is off.
    controller->changeTheme(normal);
    QCOMPARE(tabTitles(panel), QStringList({"Bilder", "Layout", "Hintergrund"}));
    QCOMPARE(contentDownload.size(), 1);
    QCOMPARE(contentDownload.first().first().toBool(), false);
    controller->removeTemplateTabs();

    // Card tabs are put in and taken out first, to show that "Vorlagen" does not linger among the
    // calendar's tabs.
    controller->setupCardTabs();
    controller->removeTemplateTabs();
    controller->setupCalendarTabs();
    QCOMPARE(tabTitles(panel), QStringList({"Bilder", "Layout", "Hintergrund"}));
    QCOMPARE(panel->currentWidget(), layout);
    controller->removeTemplateTabs();
    QCOMPARE(tabTitles(panel), QStringList({"Bilder"}));
}

void TestLeftSide::startFolderSelectedInTree()
{
    ETConfigGeneral::instance()->picturesHomeDirectory = pictures(QStringLiteral("home"), {"a.jpg"});
    const QString start = pictures(QStringLiteral("holiday"), {"sea.jpg", "sun.jpg"});
    // The panel opens on the home folder, so reaching the other folder later is due to the start
    // handler.
    QVERIFY(buildPanel());
    ETLeftSideController *controller = ETLeftSideController::instance();
    ETProgramStartHandler *handler = ETProgramStartHandler::instance();
    handler->setStartFiles({start + QStringLiteral("/sun.jpg")});
    // The folder is derived from the file: a path ending in holiday/sun.jpg gives the folder
    // holiday.
    QCOMPARE(handler->startDirectory(), start);
    handler->start();
    QTRY_COMPARE(controller->folderView()->selectedPath(), start);
    // The whole folder is listed, not only the file that was passed.
    QTRY_COMPARE(descriptions(controller->currentDirectoryItems()), QStringList({"sea.jpg", "sun.jpg"}));

    // -B: the start folder is selected before the product is looked for, found or not.
    const QString orba = pictures(QStringLiteral("orba"), {"o.jpg"});
    // A new handler is needed, since the old one still holds the start file from the first part.
    ETProgramStartHandler::resetForTests();
    ETConfigGeneral::instance()->startDirectoryMode = true;
    ETProgramStartHandler::instance()->setStartDirectory(orba, QStringLiteral("no-such-product"));
    // Has to be announced before start, which gives this warning when the product is not found.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Konnte Produkt nicht finden")));
    // The missing product makes start return false, but the folder must be shown nevertheless.
    QVERIFY(!ETProgramStartHandler::instance()->start());
    QTRY_COMPARE(controller->folderView()->selectedPath(), orba);
    QTRY_COMPARE(descriptions(controller->currentDirectoryItems()), QStringList({"o.jpg"}));
    ETConfigGeneral::instance()->startDirectoryMode = false;
}

LUMO_TEST(TestLeftSide)
#include "tst_leftside.moc"
