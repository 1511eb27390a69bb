/*
 * Drives the photo-book editor through whole editing tasks and checks what the customer would see.
 * init gives the singleton editor a book of six inner pages and clears the shared undo list; many
 * tests then go to a spread of two normal pages, add areas, make one active, run a command and
 * compare the document, the selection and the names of the undo steps. Where pictures or folders
 * are read in the background, tests hold the file back, change something meanwhile, release it and
 * wait until the placement is over.
 */
#include "../document/documentfixture.h"
#include "../items/photofixture.h"
#include "heldfolder.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etconfigeditor.h"
#include "core/etrundirectory.h"
#include "document/etcommand.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "editor/etlateplacement.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofundialogfactory.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunpagesublistmodel.h"
#include "editor/etphotofunpagesview.h"
#include "items/etdroppedpictures.h"
#include "items/etfolderpicturesreader.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etrequestercontroller.h"

#include <QClipboard>
#include <QDir>
#include <QDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>

namespace {

} // namespace

// The editor controller: selection, spreads, commands as undo steps, templates, the
// clipboard and the editor's controls.
class TestEditorController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newDocumentStartsOnTheFirstSpread();
    void activePageAndArea();
    void spreadNavigation();
    void announcedPageTypes_data();
    void announcedPageTypes();
    void simplexShowsTheRightPageAlone();
    void clearOrDeleteArea_data();
    void clearOrDeleteArea();
    void lockedTemplates_data();
    void lockedTemplates();
    void templateChangeIsUndoneAndReactivated();
    void areaNearBorder_data();
    void areaNearBorder();
    void pasteOfTheWrongKind();
    void droppedFolderIsPlacedOnceRead();
    void droppedFolderWhosePageWentPlacesNothing_data();
    void droppedFolderWhosePageWentPlacesNothing();
    void droppedFolderTheDropRefusesIsTold_data();
    void droppedFolderTheDropRefusesIsTold();
    void pastedFolderFillsTheFrameOnceRead();
    void latePlacementLeavesALaterChoice_data();
    void latePlacementLeavesALaterChoice();
    void latePlacementLooksOnlyAtThePagesItFills_data();
    void latePlacementLooksOnlyAtThePagesItFills();
    void pastedTextIsOneUndoStep();
    void pastedTextKeepsLinesAndMarkup_data();
    void pastedTextKeepsLinesAndMarkup();
    void templateOnAllPagesThroughTheControllerBase();
    void clampedCoverTakesNoNewAreas();
    void undoRedoControls();
    void arrowMovesAreOneUndoStep();
    void noFreeSpreadAtTheLimit();
    void clearedSpreadMovesToTheEnd();
    void removedPagesLeaveTheSelection();
    void attachedViewShowsTheCurrentSpread();
    void addedPicturesStartAtTheNextFrame();
    void guessedPageIsTheFirstWithAFrame();
    void imageBackgroundsComeAndGo();
    void stackingOrderSteps();

private:
    ETImage *photo(const QString &name);
    // The book's first spread of two normal pages, made current.
    void gotoNormalSpread();
    // A folder of the test with the pictures named, made of marked pictures.
    QString pictureFolder(const QString &name, const QStringList &pictures);
    // Drag data naming the folder.
    static std::unique_ptr<QMimeData> folderData(const QString &folder);
    // An empty picture frame on the page.
    static ETPhotoFunImage *imageFrame(ETPhotoFunPage *page);
    // Whether the editor has no read of dropped folders under way.
    bool noDropBeingRead() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentFixture> m_fixture;
    // The one photo-book editor of the program, taken in init and not owned here.
    ETPhotoFunControllerFotoBook *m_editor = nullptr;
    ETPhotoFunModel *m_previous = nullptr;
    ETPhotoFunModel *m_book = nullptr;
    // Set by gotoNormalSpread() and by nothing else, so a test calls that before it uses them.
    // They keep naming the same two pages when a command moves those pages to another spread.
    ETPhotoFunPage *m_left = nullptr;
    ETPhotoFunPage *m_right = nullptr;
};

// Runs before each data row too. The undo list is cleared last, after the document was set, so a
// test starts with no steps.
void TestEditorController::init()
{
    PhotoFixture::restart();
    ETConfigEditor::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    m_folder = std::make_unique<QTemporaryDir>();
    m_fixture = std::make_unique<DocumentFixture>();
    m_editor = ETPhotoFunControllerFotoBook::instance();
    m_book = m_fixture->book(6);
    m_editor->setModel(m_fixture->release(m_book));
    ETUndoManager::instance()->clear();
}

// The selection goes first, then the document it lay on, then the undo steps, and after these the
// fixture and the picture files. Because the editor, the undo list, the clipboard list and the
// requester outlive the test, each is put back by hand.
void TestEditorController::cleanup()
{
    m_editor->resetSelection();
    DocumentFixture::replaceEditorDocument(m_editor, new ETPhotoFunModelFotoBook);
    ETPhotoFunDialogFactory::clearAnswers();
    ETRequesterController::clearAnswers();
    ETUndoManager::instance()->clear();
    // The left side's clipboard list lets go of the pictures copied.
    ETLeftSideController::resetForTests();
    m_fixture.reset();
    m_folder.reset();
    PhotoFixture::restart();
    // Pictures put on the clipboard were copied into the run directory.
    ETRunDirectory::resetForTests();
    ETConfigEditor::resetForTests();
}

// A new file per name, so a test that needs two different pictures has to pass two names.
ETImage *TestEditorController::photo(const QString &name)
{
    const QString path = PhotoFixture::writePicture(*m_folder, name, PhotoFixture::markedPicture({40, 30}, Qt::green));
    return ETItemRegistry::instance()->imageForFile(QFileInfo(path));
}

// The folder is made before the files are written into it; an empty list gives an empty folder.
QString TestEditorController::pictureFolder(const QString &name, const QStringList &pictures)
{
    const QString folder = m_folder->filePath(name);
    QDir().mkpath(folder);
    for (const QString &picture : pictures)
        PhotoFixture::writePicture(*m_folder, name + QLatin1Char('/') + picture,
                                   PhotoFixture::markedPicture({40, 30}, Qt::green));
    return folder;
}

// Carries the URL of the folder alone, so the receiver has to read the folder to learn which
// pictures it holds.
std::unique_ptr<QMimeData> TestEditorController::folderData(const QString &folder)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(folder)});
    return data;
}

// Adding the frame this way records no undo step: tests call this without clearing the list and
// still expect it empty.
ETPhotoFunImage *TestEditorController::imageFrame(ETPhotoFunPage *page)
{
    auto *frame = new ETPhotoFunImage(page, QRect(100, 100, 400, 300), 0, true);
    page->addArea(frame, true);
    return frame;
}

// Relies on the editor being the parent of its folder readers. An empty list means that the reader
// is gone, which happens through the event loop, so tests poll for it.
bool TestEditorController::noDropBeingRead() const
{
    return m_editor->findChildren<ETFolderPicturesReader *>().isEmpty();
}

// Looks for the first spread whose two sides are both normal pages, goes there and remembers them.
// A cover spread, or one with a missing side, is passed over.
void TestEditorController::gotoNormalSpread()
{
    ETPhotoFunDoublePageListModel *spreads = m_editor->doublePageModel();
    for (int row = 0; row < spreads->doublePageCount(); ++row) {
        ETPhotoFunPage *left = spreads->leftPageAt(row);
        ETPhotoFunPage *right = spreads->rightPageAt(row);
        if (left && right && left->isNormalPage() && right->isNormalPage()) {
            m_editor->gotoDoublePage(row);
            m_left = left;
            m_right = right;
            return;
        }
    }
    // QFAIL leaves just this helper; the test is marked as failed but its own function runs on.
    QFAIL("no spread of two normal pages");
}

// Leaves the first spread before the document is changed, so that arriving at spread 0 is a real
// change.
void TestEditorController::newDocumentStartsOnTheFirstSpread()
{
    ETPhotoFunModel *other = m_fixture->book(2);
    QSignalSpy announced(m_editor, &ETPhotoFunController::productTypeChanged);
    gotoNormalSpread();
    m_editor->setModel(m_fixture->release(other));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(m_editor->currentDoublePage(), 0);
    QCOMPARE(m_editor->doublePageModel()->pageListModel(), other->pageListModel());
    QCOMPARE(m_editor->subListModel()->sourceModel(), other->pageListModel());
    // The covers are shown, and the selection lies on them.
    const QList<ETPhotoFunPage *> shown = m_editor->visiblePages();
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown.contains(m_editor->doublePageModel()->leftPageAt(0)));
    QVERIFY(shown.contains(m_editor->doublePageModel()->rightPageAt(0)));
    QVERIFY(shown.contains(m_editor->activePage()));
    // The previous document's changes reach the editor no more.
    QSignalSpy pages(m_editor, &ETPhotoFunController::productTypeChanged);
    // Setting the type a document already has still announces it, as the 1 for the new document
    // shows; so the 0 here means that the editor no longer listens to the old one.
    m_book->setProductType(m_book->productType());
    QCOMPARE(pages.size(), 0);
    other->setProductType(other->productType());
    QCOMPARE(pages.size(), 1);
}

// Covers three ways to call setActivePageAndArea(): a page with an unusable area, an unusable area
// alone, and a usable area alone.
void TestEditorController::activePageAndArea()
{
    gotoNormalSpread();
    auto *placeholder = m_fixture->addFrame(m_left, QRect(100, 100, 300, 200));
    // Type 16 makes this frame a placeholder. It lies on the left page but is passed with the
    // right one below, where the page wins.
    placeholder->setType(16);
    auto *text = new ETPhotoFunText(m_right, QRect(100, 100, 400, 200), 0, true);
    m_right->addArea(text, true);
    auto *frame = m_fixture->addFrame(m_left, QRect(500, 500, 300, 200));
    m_editor->resetSelection();

    // A placeholder is never selected: the page comes with its bundle's first picture,
    // text or calendar grid.
    QSignalSpy pageChanged(m_editor, &ETPhotoFunController::activePageChanged);
    m_editor->setActivePageAndArea(m_right, placeholder, true);
    QCOMPARE(m_editor->activePage(), m_right);
    // The mask 14 is 2 + 4 + 8, which does not contain the 16 of the placeholder.
    const ETPhotoFunArea *expected = m_right->pageBundle().areasOfType(14).first();
    QCOMPARE(m_editor->activeArea(), expected);
    QCOMPARE(pageChanged.size(), 1);

    // Neither page nor usable area: logged, nothing changes.
    const LumoTest::DebugLinesOn debugLines;
    QTest::ignoreMessage(QtDebugMsg, "ETPhotoFunController::setActivePageAndArea Area und page sind NULL.");
    m_editor->setActivePageAndArea(nullptr, placeholder, true);
    QCOMPARE(m_editor->activePage(), m_right);
    QCOMPARE(m_editor->activeArea(), expected);
    QCOMPARE(pageChanged.size(), 1);

    // An area alone brings its page.
    m_editor->setActivePageAndArea(nullptr, frame, true);
    QCOMPARE(m_editor->activePage(), m_left);
    QCOMPARE(m_editor->activeArea(), frame);
    QCOMPARE(m_editor->activeGeometry().page(), m_left);
    QCOMPARE(m_editor->selection().activeArea, frame);
}

// Tries rows outside the list and steps past both ends; the editor has to stay where it is. Rows
// count from 0 to count - 1, so count itself is already outside.
void TestEditorController::spreadNavigation()
{
    ETPhotoFunDoublePageListModel *spreads = m_editor->doublePageModel();
    const int count = spreads->doublePageCount();
    // With three spreads or more, the one before the last is not the first, so stepping back from
    // the end is told apart from jumping to 0.
    QVERIFY(count >= 3);
    m_editor->gotoDoublePage(1);
    QCOMPARE(m_editor->currentDoublePage(), 1);
    // A spread that does not exist is not gone to.
    m_editor->gotoDoublePage(count);
    QCOMPARE(m_editor->currentDoublePage(), 1);
    m_editor->gotoDoublePage(-1);
    QCOMPARE(m_editor->currentDoublePage(), 1);
    m_editor->gotoDoublePage(count - 1);
    m_editor->gotoNextDoublePage();
    QCOMPARE(m_editor->currentDoublePage(), count - 1);
    m_editor->gotoPreviousDoublePage();
    QCOMPARE(m_editor->currentDoublePage(), count - 2);
    m_editor->gotoDoublePage(0);
    m_editor->gotoPreviousDoublePage();
    QCOMPARE(m_editor->currentDoublePage(), 0);
    m_editor->gotoNextDoublePage();
    QCOMPARE(m_editor->currentDoublePage(), 1);

    // A page leads to its spread, whose pages the window shows.
    ETPhotoFunPage *last = m_book->pages().last();
    m_editor->gotoPage(last);
    QCOMPARE(m_editor->currentDoublePage(), spreads->doublePageIndexOfPage(last));
    QVERIFY(m_editor->visiblePages().contains(last));
    QCOMPARE(m_editor->doublePageSelectionModel()->currentIndex().row(), m_editor->currentDoublePage());
    m_editor->activateFirstPage();
    QCOMPARE(m_editor->currentDoublePage(), spreads->doublePageIndexOfPage(m_book->pages().first()));
    QCOMPARE(m_editor->activePage(), m_editor->visiblePages().first());
}

// The numbers are page types, named in the rows: 16 normal, 64 full cover, 2 front cover, 512
// calendar back, 32 empty. The announced one is not simply the larger or the first: 2 beside 512
// gives 512, 2 beside 16 gives 2, and two empty pages are announced as normal.
void TestEditorController::announcedPageTypes_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("announced");
    QTest::newRow("normal and full cover") << 16 << 64 << 64;
    QTest::newRow("two normal pages") << 16 << 16 << 16;
    QTest::newRow("front cover and calendar back") << 2 << 512 << 512;
    QTest::newRow("front cover and normal") << 2 << 16 << 2;
    QTest::newRow("empty pages") << 32 << 32 << 16;
}

void TestEditorController::announcedPageTypes()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, announced);
    gotoNormalSpread();
    // Changed after the spread was found, because gotoNormalSpread() searches by page type.
    m_left->setPageType(left);
    m_right->setPageType(right);
    // Set up after the type changes, so the single signal counted is the one asked for below.
    QSignalSpy spy(m_editor, &ETPhotoFunController::layoutAndBackgroundPageTypeChanged);
    m_editor->emitLayoutAndBackgroundPageTypeChanged();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(int(spy.at(0).at(0).value<ETPhotoFunPageType>()), announced);
}

// In a one-sided calendar a row of the spread list can name two pages, of which the editor shows
// the right one.
void TestEditorController::simplexShowsTheRightPageAlone()
{
    ETPhotoFunControllerCalendar *calendar = ETPhotoFunControllerCalendar::instance();
    ETPhotoFunModel *document = m_fixture->calendar(12, QStringLiteral("CAL11"));
    calendar->setModel(m_fixture->release(document));
    QVERIFY(calendar->isSimplex());
    ETPhotoFunDoublePageListModel *spreads = calendar->doublePageModel();
    int row = -1;
    // Stops at the first row with two different pages; a row with one page or the same page twice
    // would prove nothing.
    for (int each = 0; each < spreads->doublePageCount() && row < 0; ++each) {
        if (spreads->leftPageAt(each) && spreads->rightPageAt(each)
            && spreads->leftPageAt(each) != spreads->rightPageAt(each))
            row = each;
    }
    QVERIFY(row >= 0);
    calendar->gotoDoublePage(row);
    QCOMPARE(calendar->visiblePages(), QList<ETPhotoFunPage *>{spreads->rightPageAt(row)});
    QCOMPARE(calendar->activePage(), spreads->rightPageAt(row));
    // cleanup() looks after the photo-book editor alone, so the calendar editor is emptied here.
    calendar->resetSelection();
    DocumentFixture::replaceEditorDocument(calendar, new ETPhotoFunModelCalendar);
}

// One command, three effects: without an active area it removes the theme content of the spread,
// an empty frame is deleted, and a filled frame stays and loses its picture. The steps column
// holds the name of the undo step that tells which of them ran.
void TestEditorController::clearOrDeleteArea_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("theme content, no area") << QStringLiteral("theme") << QStringList{QStringLiteral("Inhalt entfernen")};
    QTest::newRow("empty frame") << QStringLiteral("empty") << QStringList{QStringLiteral("Aktion auf Seitenbündel")};
    QTest::newRow("filled frame") << QStringLiteral("filled") << QStringList{QStringLiteral("Einfache Manipulation an einer Area")};
}

void TestEditorController::clearOrDeleteArea()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, steps);
    gotoNormalSpread();
    auto *frame = new ETPhotoFunImage(m_left, QRect(200, 200, 400, 300), 0, true);
    m_left->addArea(frame, true);
    ETPhotoFunTemplate *content = m_fixture->addTemplate(QStringLiteral("Inhalt"), ETPhotoFunBackground::Content0);
    if (kind == QLatin1String("theme")) {
        m_left->background()->addTemplate(content);
        m_right->background()->addTemplate(content);
        QVERIFY(m_left->hasTemplateOfType(500));
        m_editor->resetSelection();
        ETUndoManager::instance()->clear();
        m_editor->clearOrDeleteArea();
        QVERIFY(!m_left->hasTemplateOfType(500));
        QVERIFY(!m_right->hasTemplateOfType(500));
        QVERIFY(m_left->containsArea(frame));
    } else {
        if (kind == QLatin1String("filled"))
            frame->setETImage(photo(QStringLiteral("a.jpg")), false, true);
        m_editor->setActivePageAndArea(m_left, frame, true);
        ETUndoManager::instance()->clear();
        m_editor->clearOrDeleteArea();
        if (kind == QLatin1String("empty")) {
            QVERIFY(!m_left->containsArea(frame));
            // The deleted area was the active one; its page has to stay active.
            QCOMPARE(m_editor->activePage(), m_left);
        } else {
            QVERIFY(m_left->containsArea(frame));
            QVERIFY(frame->isEmpty());
        }
    }
    QCOMPARE(DocumentFixture::undoSteps().size(), steps.size());
    QCOMPARE(DocumentFixture::undoSteps(), steps);
    QVERIFY(ETUndoManager::instance()->undo());
    // The frame is read through the old pointer, so undo must bring back the same object. It was
    // empty in the empty row and filled in the filled row, and has to be so again.
    if (kind == QLatin1String("theme"))
        QVERIFY(m_left->hasTemplateOfType(500) && m_right->hasTemplateOfType(500));
    else
        QCOMPARE(frame->isEmpty(), kind == QLatin1String("empty"));
}

// A lock keeps the template off the page, and force overrides the lock: recorded is true when
// force is set or the page is not locked.
void TestEditorController::lockedTemplates_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("locked") << true << false << false;
    QTest::newRow("locked, forced") << true << true << true;
    QTest::newRow("unlocked") << false << false << true;
}

void TestEditorController::lockedTemplates()
{
    QFETCH(bool, locked);
    QFETCH(bool, force);
    QFETCH(bool, recorded);
    gotoNormalSpread();
    ETPhotoFunTemplate *background = m_fixture->addTemplate(QStringLiteral("Blau"));
    // All sixteen low bits are set, so the template is not turned away because of the page's type.
    background->setPageType(0xffff);
    m_left->setTemplateLocked(locked);
    m_editor->setTemplate(background, force, m_left);
    QCOMPARE(DocumentFixture::undoSteps(),
             recorded ? QStringList{QStringLiteral("Template ändern")} : QStringList());
    QCOMPARE(m_left->backgroundTemplates().contains(background), recorded);
    if (recorded)
        QCOMPARE(m_editor->activePage(), m_left);
}

// Undo and redo have to lead back to the page they change, even though the customer has gone to
// another one in between.
void TestEditorController::templateChangeIsUndoneAndReactivated()
{
    gotoNormalSpread();
    ETPhotoFunTemplate *before = m_fixture->addTemplate(QStringLiteral("Rot"));
    ETPhotoFunTemplate *after = m_fixture->addTemplate(QStringLiteral("Blau"));
    for (ETPhotoFunTemplate *each : {before, after})
        each->setPageType(0xffff);
    m_left->background()->addTemplate(before);
    auto *frame = m_fixture->addFrame(m_left, QRect(300, 300, 300, 300));
    ETUndoManager::instance()->clear();

    m_editor->setTemplate(after, false, m_left);
    QVERIFY(m_left->backgroundTemplates().contains(after));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Template ändern")});
    // Another page is being edited when the change is undone.
    m_editor->setActivePageAndArea(m_right, nullptr, true);
    m_editor->undo();
    // Looked up by type: the page has to show the first template again, not just have lost the
    // second.
    QCOMPARE(m_left->background()->templateForType(1), before);
    QVERIFY(m_left->containsArea(frame));
    QCOMPARE(m_editor->activePage(), m_left);
    m_editor->setActivePageAndArea(m_right, nullptr, true);
    m_editor->redo();
    QCOMPARE(m_left->background()->templateForType(1), after);
    QCOMPARE(m_editor->activePage(), m_left);
}

// The warning starts below 40: 39 warns, 40 does not.
void TestEditorController::areaNearBorder_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("settingOff");
    QTest::addColumn<bool>("warned");
    QTest::newRow("39 from the edge") << 39 << true << true;
    QTest::newRow("40 from the edge") << 40 << true << false;
    QTest::newRow("39, warning switched off") << 39 << false << false;
}

void TestEditorController::areaNearBorder()
{
    QFETCH(int, x);
    QFETCH(bool, settingOff);
    QFETCH(bool, warned);
    gotoNormalSpread();
    ETPhotoFunPage *first = m_left->pageBundle().pages().first();
    auto *frame = new ETPhotoFunImage(first, QRect(x, 500, 400, 300), 0, true);
    first->addArea(frame, true);
    frame->setETImage(photo(QStringLiteral("b.jpg")), false, false);
    // Set again after the picture came in, so the check measures the x of the row whatever placing
    // the picture did to the rectangle.
    frame->setPosition(QRect(x, 500, 400, 300));
    // settingOff speaks of the setting that suppresses the warning: true leaves it off and the
    // warning may come, false in the third row switches it on.
    ETConfigEditor::instance()->setDontShowAreaTooCloseToBorderWarning(!settingOff);
    int shown = 0;
    // The hook counts a dialog and answers it, so no window waits for a user.
    ETPhotoFunDialogFactory::setDialogHookForTests([&shown](QDialog *) {
        ++shown;
        return int(QDialog::Accepted);
    });
    m_editor->checkAreaNearBorder(frame);
    QCOMPARE(shown, warned ? 1 : 0);
    // Nothing to warn about on an empty area.
    frame->clearContent();
    m_editor->checkAreaNearBorder(frame);
    // The counter is not reset, so the same number as before means that the empty area opened no
    // dialog.
    QCOMPARE(shown, warned ? 1 : 0);
}

// A paste of a kind the active area cannot take must change nothing and leave no undo step; the
// matching kind then goes through the same call.
void TestEditorController::pasteOfTheWrongKind()
{
    gotoNormalSpread();
    auto *text = new ETPhotoFunText(m_left, QRect(100, 100, 400, 200), 0, true);
    m_left->addArea(text, true);
    text->setText(QStringLiteral("Urlaub"));
    auto *frame = new ETPhotoFunImage(m_right, QRect(100, 100, 400, 300), 0, true);
    m_right->addArea(frame, true);
    ETImage *picture = photo(QStringLiteral("c.jpg"));
    QClipboard *clipboard = QGuiApplication::clipboard();

    // A picture on a text area.
    clipboard->setMimeData(ETImageList{picture}.toMimeData());
    m_editor->setActivePageAndArea(m_left, text, true);
    const QString before = text->plainText();
    m_editor->clipboardPaste();
    QCOMPARE(text->plainText(), before);
    // A text on a picture frame.
    clipboard->setText(QStringLiteral("Sommer"));
    m_editor->setActivePageAndArea(m_right, frame, true);
    m_editor->clipboardPaste();
    QVERIFY(frame->isEmpty());
    // Checked once for both wrong pastes, since the list was not cleared between them.
    QVERIFY(DocumentFixture::undoSteps().isEmpty());

    // The right kinds: the picture goes into the frame as one step.
    clipboard->setMimeData(ETImageList{picture}.toMimeData());
    // The frame is still the active area from the paste before, so only the clipboard has changed.
    m_editor->clipboardPaste();
    // Its size is read away from the window's thread first.
    QTRY_COMPARE(frame->image(), picture);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Einfügen")});
    // Copying the frame puts its picture on the clipboard.
    clipboard->clear();
    m_editor->clipboardCopy();
    QCOMPARE(ETDroppedPictures::registered(clipboard->mimeData()), std::optional<ETImageList>(ETImageList{picture}));
    m_editor->clipboardCut();
    QVERIFY(frame->isEmpty());
}

// Holds back the reading of the folder to look at the time between the drop and the placement: the
// drop is accepted at once, the old picture stays, and the new one arrives when the folder
// answers.
void TestEditorController::droppedFolderIsPlacedOnceRead()
{
    gotoNormalSpread();
    const QString share = pictureFolder(QStringLiteral("share"), {QStringLiteral("a.jpg")});
    QVERIFY(LumoTest::writeFile(share + QStringLiteral("/notes.txt"), "no picture"));
    // A drop onto a frame replaces its picture.
    auto *frame = imageFrame(m_left);
    frame->setETImage(photo(QStringLiteral("old.jpg")), false, false);
    HeldFolder held(share);
    const std::unique_ptr<QMimeData> data = folderData(share);
    const ETPhotoFunAreaGeometry at(m_left, frame->positionRect().center(), 0);
    // Given while the folder is held back, so the answer can only mean that the drop may fit.
    QVERIFY(m_editor->canDropOnModel(at, data.get()));

    // The drop is taken while the share does not answer; nothing is placed yet.
    QVERIFY(m_editor->dropWithUndo(at, data.get()));
    QTRY_VERIFY(held.isWaiting());
    QCOMPARE(frame->image()->originalFileInfo().fileName(), QStringLiteral("old.jpg"));
    QVERIFY(DocumentFixture::undoSteps().isEmpty());

    // Once read, its picture fills the frame as one undo step.
    held.release();
    QTRY_COMPARE(frame->image()->originalFileInfo().fileName(), QStringLiteral("a.jpg"));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Drag'n'Drop")});
    QVERIFY(!held.readOnWindow());
    // The picture can be in the frame before the reader is gone, so the end is waited for
    // separately.
    QTRY_VERIFY(noDropBeingRead());
}

void TestEditorController::droppedFolderWhosePageWentPlacesNothing_data()
{
    QTest::addColumn<bool>("wholeDocument");
    QTest::newRow("page removed") << false;
    QTest::newRow("another document opened") << true;
}

// The folder is held until the page it was dropped on has gone, either alone or with its whole
// document. The picture must then be placed nowhere, and a box tells the customer just in the
// first case.
void TestEditorController::droppedFolderWhosePageWentPlacesNothing()
{
    QFETCH(bool, wholeDocument);
    gotoNormalSpread();
    const QString share = pictureFolder(QStringLiteral("share"), {QStringLiteral("a.jpg")});
    auto *frame = imageFrame(m_right);
    HeldFolder held(share);
    const std::unique_ptr<QMimeData> data = folderData(share);
    QVERIFY(m_editor->dropWithUndo(ETPhotoFunAreaGeometry(m_right, frame->positionRect().center(), 0), data.get()));
    QTRY_VERIFY(held.isWaiting());

    if (wholeDocument) {
        DocumentFixture::replaceEditorDocument(m_editor, new ETPhotoFunModelFotoBook);
    } else {
        m_editor->model()->pageListModel()->removePage(m_right);
    }
    // Cleared after the change, so that a step found at the end could only come from the late
    // drop.
    ETUndoManager::instance()->clear();
    // A page taken out is a change the customer is told of; another product opened is not.
    if (!wholeDocument)
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
    held.release();
    QTRY_VERIFY(noDropBeingRead());
    // Boxes and undo steps are counted once no placement waits any more; before that a zero would
    // prove nothing.
    QTRY_COMPARE(ETLatePlacement::waiting(), 0);
    QCOMPARE(ETRequesterController::recordedBoxes().size(), wholeDocument ? 0 : 1);
    QVERIFY(DocumentFixture::undoSteps().isEmpty());
    // Not on another page either.
    for (ETPhotoFunPage *page : m_editor->model()->pageListModel()->pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
            QVERIFY(!area->image());
    }
}

void TestEditorController::droppedFolderTheDropRefusesIsTold_data()
{
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("why");
    QTest::newRow("no picture in the folder")
        << QStringList{} << false << QStringLiteral("Unter den gezogenen Dateien ist kein Bild.");
    // While dragging, the folder might have held the one picture the frame takes.
    QTest::newRow("two pictures onto one frame of a locked design")
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")} << true
        << QStringLiteral("Diese Seite ist fest gestaltet: Ziehen Sie jedes Bild einzeln in einen ihrer Bildrahmen.");
}

// Both drops are accepted first, because the content of the folder is not known yet. The refusal
// comes after reading, through the callback given with the drop, with the frame and the undo list
// untouched.
void TestEditorController::droppedFolderTheDropRefusesIsTold()
{
    QFETCH(QStringList, pictures);
    QFETCH(bool, locked);
    QFETCH(QString, why);
    gotoNormalSpread();
    const QString folder = pictureFolder(QStringLiteral("dropped"), pictures);
    QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/notes.txt"), "no picture"));
    auto *frame = imageFrame(m_left);
    if (locked) {
        ETPhotoFunTemplate *lock = m_fixture->addTemplate(QStringLiteral("Fest"));
        lock->setLocked(true);
        // The lock comes from a template on the page here, not from setTemplateLocked() on the
        // page itself.
        m_left->background()->addTemplate(lock);
    }
    const std::unique_ptr<QMimeData> data = folderData(folder);
    const ETPhotoFunAreaGeometry at(m_left, frame->positionRect().center(), 0);
    QVERIFY(m_editor->canDropOnModel(at, data.get()));
    QStringList told;
    QVERIFY(m_editor->dropWithUndo(at, data.get(), [&told](const QString &text) { told << text; }));
    QTRY_COMPARE(told, QStringList{why});
    QVERIFY(frame->isEmpty());
    QVERIFY(DocumentFixture::undoSteps().isEmpty());
}

void TestEditorController::pastedFolderFillsTheFrameOnceRead()
{
    gotoNormalSpread();
    const QString share = pictureFolder(QStringLiteral("share"), {QStringLiteral("m.jpg")});
    auto *frame = imageFrame(m_right);
    HeldFolder held(share);
    // The clipboard takes over the data, hence release(); the drop tests keep ownership of theirs.
    QGuiApplication::clipboard()->setMimeData(folderData(share).release());
    m_editor->setActivePageAndArea(m_right, frame, true);
    m_editor->clipboardPaste();
    QTRY_VERIFY(held.isWaiting());
    QVERIFY(frame->isEmpty());
    held.release();
    QTRY_VERIFY(frame->image());
    QCOMPARE(frame->image()->originalFileInfo().fileName(), QStringLiteral("m.jpg"));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Einfügen")});
    QVERIFY(!held.readOnWindow());
    // The clipboard outlives the test, so the folder's URL is taken off it.
    QGuiApplication::clipboard()->clear();
}

// The rows name the way in which the first picture comes to the frame. laterWaitsToo decides
// whether the second picture has to wait for its file as well or can be placed at once.
void TestEditorController::latePlacementLeavesALaterChoice_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("laterWaitsToo");
    QTest::newRow("drop, then a drop placed at once") << QStringLiteral("drop") << false;
    QTest::newRow("drop, then a drop that waits too") << QStringLiteral("drop") << true;
    QTest::newRow("added list, then a drop") << QStringLiteral("add") << false;
    QTest::newRow("paste, then a drop") << QStringLiteral("paste") << false;
    QTest::newRow("drop on the spread list, then a drop") << QStringLiteral("spread") << false;
}

// A picture whose file keeps its placement waiting, then another placed on the same frame:
// once the first file answers, the later choice stays, and the customer is told once.
void TestEditorController::latePlacementLeavesALaterChoice()
{
    QFETCH(QString, road);
    QFETCH(bool, laterWaitsToo);
    gotoNormalSpread();
    const QString share =
        pictureFolder(QStringLiteral("share"), {QStringLiteral("h01.jpg"), QStringLiteral("h02.jpg")});
    ETImage *first = ETItemRegistry::instance()->imageForFile(QFileInfo(share + QStringLiteral("/h01.jpg")));
    ETImage *later = ETItemRegistry::instance()->imageForFile(QFileInfo(share + QStringLiteral("/h02.jpg")));
    // Has to happen before the files are held: with its facts already known, the later picture
    // needs no waiting and is placed during the drop.
    if (!laterWaitsToo)
        QVERIFY(LumoTest::factsKnown({later}));
    auto *frame = imageFrame(m_left);
    const ETPhotoFunAreaGeometry onFrame(m_left, frame->positionRect().center(), 0);
    HeldPictureFiles held(share, laterWaitsToo ? QStringList{QStringLiteral("h01.jpg"), QStringLiteral("h02.jpg")}
                                               : QStringList{QStringLiteral("h01.jpg")});

    const std::unique_ptr<QMimeData> firstData(ETImageList{first}.toMimeData());
    if (road == QLatin1String("drop")) {
        m_editor->dropWithUndo(onFrame, firstData.get());
    } else if (road == QLatin1String("add")) {
        m_editor->setActivePageAndArea(m_left, frame, true);
        m_editor->addList(ETImageList{first}.toOrderableItemList());
    } else if (road == QLatin1String("paste")) {
        // A second set of data is made because the clipboard takes over what it gets, while
        // firstData belongs to this function.
        QGuiApplication::clipboard()->setMimeData(ETImageList{first}.toMimeData());
        m_editor->setActivePageAndArea(m_left, frame, true);
        m_editor->clipboardPaste();
    } else {
        ETPhotoFunDoublePageListModel *spreads = m_editor->doublePageModel();
        // The row is that of the spread holding the left page, so the picture looks for its frame
        // there.
        spreads->dropMimeData(firstData.get(), Qt::CopyAction, spreads->doublePageIndexOfPage(m_left), 0,
                              QModelIndex());
    }
    // From here on the first placement is waiting for its file, which the drop below needs: it has
    // to meet a frame that is promised but still empty.
    QTRY_VERIFY(held.isHolding(first->pictureFile()));
    QVERIFY(frame->isEmpty());

    const std::unique_ptr<QMimeData> laterData(ETImageList{later}.toMimeData());
    m_editor->dropWithUndo(onFrame, laterData.get());
    if (laterWaitsToo)
        QTRY_VERIFY(held.isHolding(later->pictureFile()));
    else
        QCOMPARE(frame->image(), later);

    // Queued before the release, as the box may come as soon as the file answers.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    held.release();
    QTRY_COMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QTRY_COMPARE(frame->image(), later);
    const ETRequesterController::Box told = ETRequesterController::recordedBoxes().first();
    QCOMPARE(told.icon, int(ETRequesterController::Information));
    QVERIFY2(told.text.contains(QStringLiteral("„h01.jpg“")), qPrintable(told.text));
    // The first picture must not turn up in another frame instead.
    for (ETPhotoFunPage *page : m_editor->model()->pageListModel()->pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
            QVERIFY(area->image() != first);
    }
    QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
    QGuiApplication::clipboard()->clear();

    // The book saved names the later choice only.
    const QString project = m_folder->filePath(QStringLiteral("buch.xml"));
    QVERIFY(m_editor->model()->save(QFileInfo(project)));
    QFile saved(project);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Searched as raw bytes: the name of the first picture must be gone from the whole file, not
    // just from the frame.
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.contains("h02.jpg"));
    QVERIFY(!bytes.contains("h01.jpg"));
}

void TestEditorController::latePlacementLooksOnlyAtThePagesItFills_data()
{
    QTest::addColumn<bool>("changeStartPage");
    QTest::newRow("a page past the one picture changed") << false;
    QTest::newRow("its own page changed") << true;
}

// One picture dropped onto a frame waits for its file while the customer changes a page:
// a page it does not reach may change meanwhile, its own may not. Only its own page is kept
// as it was: a text taken off a page past it goes at once, as no undo step remembers it,
// while the one taken off its own page is kept until the picture has come.
void TestEditorController::latePlacementLooksOnlyAtThePagesItFills()
{
    QFETCH(bool, changeStartPage);
    gotoNormalSpread();
    // The picture goes to a frame on the left page in both rows; the page changed is either that
    // one or its neighbour.
    ETPhotoFunPage *changed = changeStartPage ? m_left : m_right;
    auto *text = new ETPhotoFunText(changed, QRect(100, 100, 400, 200), 0, true);
    changed->addArea(text, true);
    ETUndoManager::instance()->clear();
    const QString share = pictureFolder(QStringLiteral("share"), {QStringLiteral("h01.jpg")});
    ETImage *late = ETItemRegistry::instance()->imageForFile(QFileInfo(share + QStringLiteral("/h01.jpg")));
    auto *frame = imageFrame(m_left);
    HeldPictureFiles held(share, {QStringLiteral("h01.jpg")});
    const std::unique_ptr<QMimeData> data(ETImageList{late}.toMimeData());
    m_editor->dropWithUndo(ETPhotoFunAreaGeometry(m_left, frame->positionRect().center(), 0), data.get());
    QTRY_VERIFY(held.isHolding(late->pictureFile()));

    // A QPointer turns null when the area is destroyed, which makes visible whether deleteArea()
    // freed it at once or something still keeps it.
    const QPointer<ETPhotoFunArea> removed(text);
    changed->deleteArea(text, false);
    QCOMPARE(removed.isNull(), !changeStartPage);
    if (changeStartPage)
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
    held.release();
    QTRY_COMPARE(ETLatePlacement::waiting(), 0);
    // A change on its own page cancels the placement and brings a box; a change next door leaves
    // it to fill the frame silently.
    QCOMPARE(frame->image(), changeStartPage ? nullptr : late);
    QCOMPARE(ETRequesterController::recordedBoxes().size(), changeStartPage ? 1 : 0);
    // In both rows the text is gone at the end: the finished placement has let go of what it kept.
    QVERIFY(removed.isNull());
}

void TestEditorController::pastedTextIsOneUndoStep()
{
    gotoNormalSpread();
    auto *text = new ETPhotoFunText(m_left, QRect(100, 100, 400, 200), 0, true);
    m_left->addArea(text, true);
    text->setText(QStringLiteral("Urlaub"));
    m_editor->setActivePageAndArea(m_left, text, true);
    m_editor->clipboardCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Urlaub"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Sommer"));
    // Cleared after copying, so the list holds the step of the paste alone.
    ETUndoManager::instance()->clear();
    m_editor->clipboardPaste();
    QCOMPARE(text->plainText(), QStringLiteral("Sommer"));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Einfügen")});
    m_editor->undo();
    QCOMPARE(text->plainText(), QStringLiteral("Urlaub"));
}

void TestEditorController::pastedTextKeepsLinesAndMarkup_data()
{
    QTest::addColumn<bool>("fromTextArea");
    QTest::addColumn<QString>("plain");
    // The line break and the "<3" could be lost or cut off if the text were read as HTML.
    const QString lines = QStringLiteral("Zeile 1\nKinder <3 Jahre frei");
    QTest::newRow("copied from a text area") << true << lines;
    QTest::newRow("plain text of another program") << false << lines;
    // Tags, the entity and the tab have to arrive letter by letter.
    QTest::newRow("markup of another program stays text") << false << QStringLiteral("<b>fett</b> &amp; mehr\tdanach");
}

// Copying between text areas has to keep the formatting, while text from elsewhere is taken
// literally and gets the format of the target. The target starts out bold so that the second can
// be seen.
void TestEditorController::pastedTextKeepsLinesAndMarkup()
{
    QFETCH(bool, fromTextArea);
    QFETCH(QString, plain);
    gotoNormalSpread();
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *target = new ETPhotoFunText(m_right, QRect(100, 100, 400, 200), 0, true);
    m_right->addArea(target, true);
    target->setText(QStringLiteral("<p><span style=\"font-weight:700;\">Ziel</span></p>"));
    QString copied;
    if (fromTextArea) {
        auto *source = new ETPhotoFunText(m_left, QRect(100, 100, 400, 200), 0, true);
        m_left->addArea(source, true);
        // setPlainText() and toHtml() escape the "<", so the source area gets proper markup for
        // the same two lines.
        QTextDocument written;
        written.setPlainText(plain);
        source->setText(written.toHtml());
        m_editor->setActivePageAndArea(m_left, source, true);
        clipboard->clear();
        m_editor->clipboardCopy();
        // Other programs get the plain text.
        QCOMPARE(clipboard->text(), plain);
        copied = source->text();
    } else {
        clipboard->setText(plain);
    }

    m_editor->setActivePageAndArea(m_right, target, true);
    m_editor->clipboardPaste();
    QCOMPARE(target->plainText(), plain);
    if (fromTextArea) {
        QCOMPARE(target->text(), copied);
    } else {
        // Plain text takes the format the text had.
        QVERIFY(target->text().contains(QStringLiteral("font-weight:700")));
    }
    m_editor->undo();
    QCOMPARE(target->plainText(), QStringLiteral("Ziel"));
}

void TestEditorController::templateOnAllPagesThroughTheControllerBase()
{
    gotoNormalSpread();
    ETPhotoFunTemplate *blue = m_fixture->addTemplate(QStringLiteral("blau"));
    blue->setPageType(0xffff);
    blue->setCategory(QStringLiteral("Hintergrund"));
    // Called through the base class, which has to lead to the photo-book editor's own work.
    ETController *screen = m_editor;
    screen->setTemplateOnAllPages(blue, false, OnAllNormalLeftPages);
    QStringList sides;
    for (ETPhotoFunPage *page : m_book->pages()) {
        if (page->isNormalPage())
            sides << QString::number(page->background()->templates().contains(blue));
    }
    // Six inner pages are three pairs of left and right, so a 1 is expected on each left page and
    // a 0 on each right one.
    QCOMPARE(sides, QStringList({"1", "0", "1", "0", "1", "0"}));
    // The name ends with a blank, unlike the step of a paste.
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Einfügen ")});
    m_editor->undo();
    for (ETPhotoFunPage *page : m_book->pages())
        QVERIFY(!page->background()->templates().contains(blue));
}

// The two controls are plain widgets registered under the numbers 19 and 20; the editor enables
// and disables them as the active page changes. Of the two books, just the one whose binding has
// the lowest bit set blocks them, and just on its cover.
void TestEditorController::clampedCoverTakesNoNewAreas()
{
    QWidget newAreas;
    QWidget removal;
    m_editor->addWidget(19, &newAreas);
    m_editor->addWidget(20, &removal);
    for (const QString &type : {QStringLiteral("ALB15"), QStringLiteral("ALB32")}) {
        ETPhotoFunModel *book = m_fixture->book(4, true, type);
        m_editor->setModel(m_fixture->release(book));
        ETPhotoFunPage *front = book->pageListModel()->frontCover();
        QVERIFY(front);
        auto *frame = m_fixture->addFrame(front, QRect(300, 300, 300, 300));
        m_editor->setActivePageAndArea(front, frame, true);
        QCOMPARE(m_editor->activeArea(), frame);
        const bool clamped = type == QLatin1String("ALB32");
        // Confirms that the two types really differ in the binding before the controls are
        // compared.
        QCOMPARE(book->binding() & 1, clamped ? 1 : 0);
        QCOMPARE(newAreas.isEnabled(), !clamped);
        QCOMPARE(removal.isEnabled(), !clamped);
        // Inner pages take new areas either way.
        ETPhotoFunPage *inner = book->pageListModel()->normalPages().first();
        m_editor->setActivePageAndArea(inner, nullptr, true);
        QVERIFY(newAreas.isEnabled());
        m_editor->resetSelection();
    }
}

// Plain widgets are registered under the control numbers, and their enabled state is followed
// through a turn, its undo and a restart of editing.
void TestEditorController::undoRedoControls()
{
    QWidget undo;
    QWidget redo;
    m_editor->addWidget(34, &undo);
    m_editor->addWidget(35, &redo);
    gotoNormalSpread();
    auto *frame = new ETPhotoFunImage(m_left, QRect(200, 200, 400, 300), 0, true);
    m_left->addArea(frame, true);
    frame->setETImage(photo(QStringLiteral("d.jpg")), false, true);
    m_editor->setActivePageAndArea(m_left, frame, true);
    ETUndoManager::instance()->clear();
    QVERIFY(!undo.isEnabled());
    m_editor->rotateCW();
    QVERIFY(undo.isEnabled());
    QVERIFY(!redo.isEnabled());
    m_editor->undo();
    QVERIFY(!undo.isEnabled());
    QVERIFY(redo.isEnabled());
    m_editor->restartEditing();
    QVERIFY(!redo.isEnabled());

    // The picture tools follow the active area.
    QWidget zoomIn;
    QWidget zoomOut;
    QWidget quality;
    m_editor->addWidget(15, &zoomIn);
    m_editor->addWidget(16, &zoomOut);
    m_editor->addWidget(45, &quality);
    // These widgets were added after the frame became active, so they are brought up to date by
    // hand; the switch to the text area below does it by itself.
    m_editor->updateControls();
    QCOMPARE(zoomIn.isEnabled(), frame->canZoomIn());
    QCOMPARE(zoomOut.isEnabled(), frame->canZoomOut());
    // Without this, the two comparisons above would also pass if neither control were enabled.
    QVERIFY(zoomIn.isEnabled() || zoomOut.isEnabled());
    QVERIFY(quality.isEnabled());
    auto *text = new ETPhotoFunText(m_right, QRect(100, 100, 400, 200), 0, true);
    m_right->addArea(text, true);
    m_editor->setActivePageAndArea(m_right, text, true);
    QVERIFY(!zoomIn.isEnabled() && !zoomOut.isEnabled() && !quality.isEnabled());
}

void TestEditorController::arrowMovesAreOneUndoStep()
{
    gotoNormalSpread();
    auto *frame = m_fixture->addFrame(m_left, QRect(300, 300, 300, 300));
    m_editor->setActivePageAndArea(m_left, frame, true);
    ETUndoManager::instance()->clear();
    for (int i = 0; i < 5; ++i)
        m_editor->moveActiveAreaBy(QPoint(10, 0));
    // Five moves of 10 take the left edge from 300 to 350, visible at once although no step is
    // recorded yet.
    QCOMPARE(frame->positionRect().topLeft(), QPoint(350, 300));
    QVERIFY(DocumentFixture::undoSteps().isEmpty());
    // The run ends with the next command: one step for all five moves.
    m_editor->setActivePageAndArea(m_right, nullptr, true);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bereich verschieben")});
    m_editor->undo();
    QCOMPARE(frame->positionRect().topLeft(), QPoint(300, 300));
}

// First there is no free spread and none can be added, so a box is shown and the order stays. Then
// the last two pages are emptied and the same command moves them forward.
void TestEditorController::noFreeSpreadAtTheLimit()
{
    // Every spread of the book is filled, and the book can take no more pages.
    for (ETPhotoFunPage *page : m_book->pageListModel()->normalPages()) {
        auto *frame = m_fixture->addFrame(page, QRect(300, 300, 300, 300));
        // The test frame is just marked as filled; no picture is needed for the page to count as
        // having content.
        frame->setEmpty(false);
    }
    QVERIFY(!m_book->pageListModel()->canAddPages());
    gotoNormalSpread();
    const QList<ETPhotoFunPage *> order = m_book->pages();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    m_editor->moveEmptyDoublePagesToFront();
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Achtung"));
    QCOMPARE(boxes.first().text, QStringLiteral("Es kann keine Seite eingefügt werden. Das Buch hat seine maximale "
                                                "Seitenanzahl bereits erreicht."));
    QVERIFY(DocumentFixture::undoSteps().isEmpty());
    QCOMPARE(m_book->pages(), order);

    // A free spread at the end comes forward as one step.
    for (ETPhotoFunPage *page : m_book->pageListModel()->lastNormalPages(2)) {
        // The cast is right as long as these pages hold nothing but the frames added above.
        for (ETPhotoFunArea *area : page->areas())
            static_cast<TestFrame *>(area)->setEmpty(true);
    }
    // The box of the first call is dropped, so an empty list speaks for the second call.
    ETRequesterController::clearRecordedBoxes();
    const int spread = m_editor->currentDoublePage();
    m_editor->moveEmptyDoublePagesToFront();
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Leere Seite nach vorne")});
    // The editor keeps its row, not its pages: the empty spread has moved into that row and is
    // what is shown now.
    QCOMPARE(m_editor->currentDoublePage(), spread);
    for (ETPhotoFunPage *page : m_editor->visiblePages())
        QVERIFY(!page->hasContent());
    m_editor->undo();
    QCOMPARE(m_book->pages(), order);
}

// Clearing the spread and moving it behind the filled one are a single step, and the editor stays
// on its row, now showing other pages. One undo therefore has to bring back both the picture and
// the page order.
void TestEditorController::clearedSpreadMovesToTheEnd()
{
    gotoNormalSpread();
    auto *frame = new ETPhotoFunImage(m_left, QRect(200, 200, 400, 300), 0, true);
    m_left->addArea(frame, true);
    frame->setETImage(photo(QStringLiteral("e.jpg")), false, true);
    // A filled spread further back, which the cleared one goes behind.
    for (ETPhotoFunPage *page : m_book->pageListModel()->lastNormalPages(2))
        m_fixture->addFrame(page, QRect(300, 300, 300, 300))->setEmpty(false);
    const int spread = m_editor->currentDoublePage();
    const QList<ETPhotoFunPage *> order = m_book->pages();
    ETUndoManager::instance()->clear();
    m_editor->clearDoublePageAndMoveToEnd();
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Seite löschen")});
    QCOMPARE(m_editor->currentDoublePage(), spread);
    QVERIFY(frame->isEmpty());
    QVERIFY(m_book->pages().indexOf(m_left) > order.indexOf(m_left));
    QVERIFY(!m_editor->visiblePages().contains(m_left));
    m_editor->undo();
    QCOMPARE(m_book->pages(), order);
    QVERIFY(m_left->containsArea(frame));
    QVERIFY(!frame->isEmpty());
}

// Removes pages straight from the page list, past the editor, and expects the selection and the
// shown spread to follow.
void TestEditorController::removedPagesLeaveTheSelection()
{
    gotoNormalSpread();
    auto *frame = m_fixture->addFrame(m_right, QRect(300, 300, 300, 300));
    m_editor->setActivePageAndArea(m_right, frame, true);
    // Another page goes: the selection stays.
    m_book->pageListModel()->removePage(m_book->pages().last());
    QCOMPARE(m_editor->activeArea(), frame);
    m_book->pageListModel()->removePage(m_right);
    QCOMPARE(m_editor->activePage(), nullptr);
    QCOMPARE(m_editor->activeArea(), nullptr);
    // The editor stays on its spread, whose pages it shows, as pages come and go.
    auto shownIsCurrentSpread = [this] {
        const int row = m_editor->currentDoublePage();
        const ETPhotoFunDoublePageListModel *spreads = m_editor->doublePageModel();
        QList<ETPhotoFunPage *> expected;
        // A side can be missing, and one page can stand on both sides; it is then expected once.
        for (ETPhotoFunPage *page : {spreads->leftPageAt(row), spreads->rightPageAt(row)}) {
            if (page && !expected.contains(page))
                expected.append(page);
        }
        return row >= 0 && m_editor->visiblePages() == expected;
    };
    const int spread = m_editor->currentDoublePage();
    QVERIFY(shownIsCurrentSpread());
    // Inserted at the index of the left page, so the pages of the spread shift while the editor
    // keeps its row.
    m_book->insertPage(m_book->pageListModel()->indexOf(m_left), ETPhotoFunPageProperties::NormalPage,
                       m_book->theme());
    QCOMPARE(m_editor->currentDoublePage(), spread);
    QVERIFY(shownIsCurrentSpread());
    m_book->pageListModel()->removePage(m_left);
    QVERIFY(shownIsCurrentSpread());

    // An editor without pages has nothing to guess.
    m_editor->setModel(m_fixture->release(m_fixture->book(0, false)));
    QVERIFY(m_editor->visiblePages().isEmpty());
    const LumoTest::DebugLinesOn debugLines;
    QTest::ignoreMessage(QtDebugMsg, "ETPhotoFunController::guessActivePageAndArea(): keine Area vorhanden");
    m_editor->guessActivePageAndArea();
    QCOMPARE(m_editor->activePage(), nullptr);
}

// The view shares the editor's sub list model instead of holding pages itself, so going to another
// spread changes the view without attaching it again.
void TestEditorController::attachedViewShowsTheCurrentSpread()
{
    gotoNormalSpread();
    ETPhotoFunPagesView view(nullptr, QStringLiteral("pagesView"), m_editor);
    m_editor->attachPagesView(&view);
    QCOMPARE(view.model(), m_editor->subListModel());
    QCOMPARE(view.pageCount(), 2);
    QCOMPARE(view.pageAt(0), m_left);
    QCOMPARE(view.pageAt(1), m_right);
    m_editor->gotoDoublePage(0);
    QCOMPARE(view.pageAt(0), m_editor->doublePageModel()->leftPageAt(0));
}

void TestEditorController::guessedPageIsTheFirstWithAFrame()
{
    // An empty frame counts as much as a filled one: the left page holds one, the right none.
    gotoNormalSpread();
    // The spread must start without pictures and texts, or the guess could land on the left page
    // for another reason.
    QVERIFY(m_left->areasOfType(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType).size() == 0);
    QVERIFY(m_right->areasOfType(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType).size() == 0);
    m_left->addArea(new ETPhotoFunImage(m_left, QRect(100, 100, 400, 300), 0, true), true);
    m_editor->setActivePageAndArea(nullptr, nullptr, true);
    m_editor->guessActivePageAndArea();
    QCOMPARE(m_editor->activePage(), m_left);
}

// The active area is a text on the left page, which cannot take a picture; the list goes on to the
// next picture frame, here on the right page.
void TestEditorController::addedPicturesStartAtTheNextFrame()
{
    gotoNormalSpread();
    auto *text = new ETPhotoFunText(m_left, QRect(100, 100, 400, 200), 0, true);
    m_left->addArea(text, true);
    auto *frame = new ETPhotoFunImage(m_right, QRect(100, 100, 400, 300), 0, true);
    m_right->addArea(frame, true);
    m_editor->setActivePageAndArea(m_left, text, true);
    ETImage *picture = photo(QStringLiteral("f.jpg"));
    m_editor->addList(ETImageList{picture}.toOrderableItemList());
    // Once its size was read away from the window's thread.
    QTRY_COMPARE(frame->image(), picture);
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Hinzufügen")});
    m_editor->undo();
    QVERIFY(frame->isEmpty());
}

// The background lies on the left page, yet asking for its removal on the right one takes it away:
// the command works on the spread. The second removal, for the visible pages, gives the same
// result and the same step name.
void TestEditorController::imageBackgroundsComeAndGo()
{
    gotoNormalSpread();
    ETImage *picture = photo(QStringLiteral("g.jpg"));
    m_editor->setImageBackground(m_left, picture, true, false);
    QVERIFY(m_left->hasImageBackground());
    QCOMPARE(DocumentFixture::undoSteps().size(), 1);
    ETUndoManager::instance()->clear();
    m_editor->removeImageBackgroundOnPage(m_right);
    QVERIFY(!m_left->hasImageBackground());
    QVERIFY(!m_right->hasImageBackground());
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Hintergründe entfernen")});
    m_editor->undo();
    QVERIFY(m_left->hasImageBackground());
    ETUndoManager::instance()->clear();
    m_editor->removeImageBackgroundOnVisiblePages();
    QVERIFY(!m_left->hasImageBackground());
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Hintergründe entfernen")});
}

// An area added later lies above, so lower starts below upper; the two overlap by 300 by 300.
// pullUp() swaps them and pushDown() swaps them back, each as a step of its own, and one undo
// takes back the latter alone.
void TestEditorController::stackingOrderSteps()
{
    gotoNormalSpread();
    auto *lower = m_fixture->addFrame(m_left, QRect(300, 300, 400, 400));
    auto *upper = m_fixture->addFrame(m_left, QRect(400, 400, 400, 400));
    QVERIFY(m_left->zOrderOf(lower) < m_left->zOrderOf(upper));
    m_editor->setActivePageAndArea(m_left, lower, true);
    ETUndoManager::instance()->clear();
    m_editor->pullUp();
    QVERIFY(m_left->zOrderOf(lower) > m_left->zOrderOf(upper));
    QCOMPARE(DocumentFixture::undoSteps().size(), 1);
    m_editor->pushDown();
    QVERIFY(m_left->zOrderOf(lower) < m_left->zOrderOf(upper));
    QCOMPARE(DocumentFixture::undoSteps().size(), 2);
    m_editor->undo();
    QVERIFY(m_left->zOrderOf(lower) > m_left->zOrderOf(upper));
}

LUMO_TEST(TestEditorController)
#include "tst_editorcontroller.moc"
