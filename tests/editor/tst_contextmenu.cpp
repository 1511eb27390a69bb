/*
 * Tests the editors' context menu, its entries and what they do, without opening a modal menu. The
 * controller takes a replaceable runner; the one used here notes the entries as text and triggers
 * the entry named in a global script. A test thus prepares an editor with an active area, sets the
 * script, sends a context menu event and then looks at the frame, the pages and the undo steps.
 * The editors, the undo manager and the runner are shared by the whole program, so init installs
 * the runner and cleanup empties the editors after each row.
 */
#include "../document/documentfixture.h"
#include "../items/photofixture.h"
#include "lumotest.h"

#include "browse/etfiltercontroller.h"
#include "document/etcommand.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofunpagesview.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

// The entries of a menu as the user reads them: "-" for a separator, "(aus)" after a
// disabled entry, "[x]" / "[ ]" after a checkable one.
QStringList contextMenuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            texts.append(QStringLiteral("-"));
            continue;
        }
        QString text = action->text();
        // The suffixes come in a fixed order, first the tick and then the disabled mark, so an
        // unticked and disabled entry reads "Text [ ] (aus)".
        if (action->isCheckable())
            text += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        if (!action->isEnabled())
            text += QStringLiteral(" (aus)");
        texts.append(text);
    }
    return texts;
}

// What the menu runner of the tests saw and what it chooses.
struct ContextMenuScript
{
    int runs = 0;
    QStringList seen;
    // Compared with the bare text of the action, so it must not carry the "[ ]" that seen holds.
    // Left empty, no entry is triggered.
    QString choose;
};

// File-wide because the runner is a free function and reaches the script of the current test
// through this object.
ContextMenuScript contextMenuScript;

// Stands in for the modal run: notes the entries and triggers the scripted one as a click
// would.
QAction *contextMenuTestRunner(QMenu *menu)
{
    ++contextMenuScript.runs;
    // Noted before the trigger, so a checkable entry is recorded as the menu opened with it and
    // not as the click leaves it.
    contextMenuScript.seen = contextMenuTexts(menu);
    for (QAction *action : menu->actions()) {
        if (!contextMenuScript.choose.isEmpty() && action->text() == contextMenuScript.choose) {
            // trigger() flips a checkable action and emits its signals before it returns, so
            // directly connected slots have done their work by then.
            action->trigger();
            return action;
        }
    }
    return nullptr;
}

} // namespace

class TestContextMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entries_data();
    void entries();
    void withoutActiveAreaOnlyTheKindsEntries();
    void shortcutsAreShown();
    void correctionIsOneUndoStep();
    void chosenEntriesReachTheEditor_data();
    void chosenEntriesReachTheEditor();
    void rightClickOnThePagesViewOpensIt();
    void similarEntrySearchesAroundTheSource();

private:
    ETImage *photo();
    // The first normal page of a book of four inner pages, shown by the photo-book editor.
    ETPhotoFunPage *bookPage(ETPhotoFunController **editor);
    // A frame with a photo on that page, the editor's active area.
    ETPhotoFunImage *activeFilledFrame(ETPhotoFunController **editor);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentFixture> m_fixture;
};

void TestContextMenu::init()
{
    PhotoFixture::restart();
    m_folder = std::make_unique<QTemporaryDir>();
    m_fixture = std::make_unique<DocumentFixture>();
    contextMenuScript = ContextMenuScript();
    ETPhotoFunController::setContextMenuRunner(contextMenuTestRunner);
}

// The three editors are singletons, so their documents are replaced by empty ones of the matching
// kind before the fixture and the picture folder go. The undo manager is a single instance as
// well; steps left in it would be counted by the next test.
void TestContextMenu::cleanup()
{
    ETPhotoFunController::setContextMenuRunner(nullptr);
    DocumentFixture::replaceEditorDocument(ETPhotoFunControllerFotoBook::instance(), new ETPhotoFunModelFotoBook);
    DocumentFixture::replaceEditorDocument(ETPhotoFunControllerCalendar::instance(), new ETPhotoFunModelCalendar);
    DocumentFixture::replaceEditorDocument(ETPhotoFunControllerCard::instance(), new ETPhotoFunModelCard);
    ETUndoManager::instance()->clear();
    m_fixture.reset();
    m_folder.reset();
    PhotoFixture::restart();
}

ETImage *TestContextMenu::photo()
{
    const QString path = PhotoFixture::writePicture(*m_folder, QStringLiteral("bild.jpg"),
                                                    PhotoFixture::markedPicture(QSize(300, 200), Qt::yellow));
    return ETItemRegistry::instance()->imageForFile(QFileInfo(path));
}

ETPhotoFunPage *TestContextMenu::bookPage(ETPhotoFunController **editor)
{
    // The book pointer is used again after release() and setModel(): the editor works on this very
    // object, so the page returned belongs to the document shown.
    ETPhotoFunModel *book = m_fixture->book(4, false);
    *editor = ETPhotoFunControllerFotoBook::instance();
    (*editor)->setModel(m_fixture->release(book));
    return book->pageListModel()->pageAt(0);
}

ETPhotoFunImage *TestContextMenu::activeFilledFrame(ETPhotoFunController **editor)
{
    ETPhotoFunPage *page = bookPage(editor);
    auto *frame = new ETPhotoFunImage(page, QRect(300, 300, 600, 400), 0, true);
    page->addArea(frame, true);
    frame->setETImage(photo(), false, false);
    (*editor)->setActivePageAndArea(page, frame, false);
    return frame;
}

// The expected lists are built from shared blocks, in the order the menu shows them. Rows differ
// in the editor, in the number of frames and in whether they hold a picture; entries of the
// editor's kind are left out here and added by the test.
void TestContextMenu::entries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QStringList>("expected");

    const QStringList turnFrame{QStringLiteral("Bild + Rahmen im Uhrzeigersinn drehen"),
                                QStringLiteral("Bild + Rahmen gegen den Uhrzeigersinn drehen")};
    const QStringList turnPicture{QStringLiteral("Bild im Uhrzeigersinn drehen"),
                                  QStringLiteral("Bild gegen den Uhrzeigersinn drehen")};
    const QStringList pictureTools{QStringLiteral("Bild löschen"), QStringLiteral("Bild im Rahmen zentrieren"),
                                   QStringLiteral("Rahmenfüllend zoomen"), QStringLiteral("-")};
    // The correction is expected without a tick because entries() switches it off on each filled
    // frame.
    const QStringList pictureEnd{QStringLiteral("-"),
                                 QStringLiteral("Automatische Bildkorrektur [ ]"),
                                 QStringLiteral("Bild Bearbeiten..."),
                                 QStringLiteral("Rahmen bearbeiten..."),
                                 QStringLiteral("-"),
                                 QStringLiteral("In Auswahl finden"),
                                 QStringLiteral("Ähnliche finden..."),
                                 QStringLiteral("-")};

    QTest::newRow("empty frame of a book")
        << "book" << 1 << false << turnFrame + QStringList{QStringLiteral("-"), QStringLiteral("Bereich löschen")};
    QTest::newRow("filled frame of a book")
        << "book" << 1 << true
        << turnPicture + turnFrame + QStringList{QStringLiteral("-")} + pictureTools
               + QStringList{QStringLiteral("Als Hintergrund auf dieser Seite"),
                             QStringLiteral("Als Hintergrund auf Doppelseite")}
               + pictureEnd;
    // The one-sided calendar offers the background for this page but none for a double page.
    QTest::newRow("filled frame of a one-sided calendar")
        << "simplex calendar" << 1 << true
        << turnPicture + turnFrame + QStringList{QStringLiteral("-")} + pictureTools
               + QStringList{QStringLiteral("Als Hintergrund auf dieser Seite")} + pictureEnd;
    // Same picture entries again, but a card offers neither of the two background entries.
    QTest::newRow("filled frame of a card")
        << "card" << 1 << true << turnPicture + turnFrame + QStringList{QStringLiteral("-")} + pictureTools + pictureEnd;
    // A picture under the whole page: its own correction and editing, and the removal of the
    // backgrounds of the spread.
    QTest::newRow("image background of a book")
        << "book background" << 0 << true
        << turnPicture + turnFrame
               + QStringList{QStringLiteral("-"), QStringLiteral("Hintergründe entfernen"), QStringLiteral("-"),
                             QStringLiteral("Automatische Bildkorrektur [ ]"), QStringLiteral("Bearbeiten..."),
                             QStringLiteral("-"), QStringLiteral("In Auswahl finden")};
    // The lower of two overlapping frames can come forward, and the page offers to empty
    // all its frames.
    QTest::newRow("lower of two empty frames")
        << "book" << 2 << false
        << turnFrame
               + QStringList{QStringLiteral("-"), QStringLiteral("weiter in den Vordergrund"), QStringLiteral("-"),
                             QStringLiteral("Bereich löschen"), QStringLiteral("Alle Bilder auf dieser Seite löschen...")};
}

// Builds the document of the row, makes the area active and compares the whole menu, texts and
// order. The expected list is the row's own entries followed by whatever fillOptionsMenu() of the
// same editor adds, so the row need not know the latter.
void TestContextMenu::entries()
{
    QFETCH(QString, kind);
    QFETCH(int, frames);
    QFETCH(bool, filled);
    QFETCH(QStringList, expected);

    ETPhotoFunController *editor = nullptr;
    ETPhotoFunPage *page = nullptr;
    if (kind.startsWith(QLatin1String("book"))) {
        page = bookPage(&editor);
    } else if (kind == QLatin1String("simplex calendar")) {
        ETPhotoFunModel *calendar = m_fixture->calendar(2, QStringLiteral("CAL9"));
        QVERIFY(calendar->productType().isSimplex());
        editor = ETPhotoFunControllerCalendar::instance();
        editor->setModel(m_fixture->release(calendar));
        page = calendar->pageListModel()->pageAt(1);
    } else {
        // The card editor gets a book from the fixture, so the missing background entries of the
        // card row come from the editor and not from the document.
        ETPhotoFunModel *book = m_fixture->book(4, false);
        editor = ETPhotoFunControllerCard::instance();
        editor->setModel(m_fixture->release(book));
        page = book->pageListModel()->pageAt(0);
    }
    QVERIFY(page);
    ETPhotoFunArea *active = nullptr;
    if (kind == QLatin1String("book background")) {
        page->setImageBackground(photo(), false, false);
        active = page->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
    }
    for (int i = 0; i < frames; ++i) {
        // Each frame moves on by 200 and 100: frame 0 starts at (300, 300), frame 1 at (500, 400),
        // both 600 by 400, so they share 400 by 300. Frame 0 is added first, lies below and is the
        // active one.
        auto *frame = new ETPhotoFunImage(page, QRect(300 + 200 * i, 300 + 100 * i, 600, 400), 0, true);
        page->addArea(frame, true);
        if (filled) {
            frame->setETImage(photo(), false, false);
            frame->setAutoCorrection(false);
        }
        if (i == 0)
            active = frame;
    }
    editor->setActivePageAndArea(page, active, false);
    QCOMPARE(editor->activeArea(), active);

    // The kind's own entries follow those of the area.
    QMenu kindsOwn;
    editor->fillOptionsMenu(&kindsOwn);
    QMenu menu;
    const ETPhotoFunController::ContextMenuEntries chosen = editor->buildContextMenu(&menu);
    QCOMPARE(contextMenuTexts(&menu), expected + contextMenuTexts(&kindsOwn));
    // A picture, in a frame or as the background, brings the correction and the search in the
    // selection. The search for similar pictures is left out for a background.
    QCOMPARE(chosen.correction != nullptr, filled);
    QCOMPARE(chosen.find != nullptr, filled);
    QCOMPARE(chosen.similar != nullptr, filled && kind != QLatin1String("book background"));
}

// The page holds a frame, but none is active, so the menu is expected to offer the editor's own
// entries alone.
void TestContextMenu::withoutActiveAreaOnlyTheKindsEntries()
{
    ETPhotoFunController *editor = nullptr;
    ETPhotoFunPage *page = bookPage(&editor);
    page->addArea(new ETPhotoFunImage(page, QRect(300, 300, 600, 400), 0, true), true);
    editor->resetSelection();
    QMenu kindsOwn;
    editor->fillOptionsMenu(&kindsOwn);
    // An empty menu still opens and closes.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // A new event counts as accepted, so the flag is cleared first; otherwise the check below
    // would hold without the editor doing anything.
    event.ignore();
    editor->showContextMenu(&event, nullptr);
    QVERIFY(event.isAccepted());
    QCOMPARE(contextMenuScript.runs, 1);
    QCOMPARE(contextMenuScript.seen, contextMenuTexts(&kindsOwn));
}

void TestContextMenu::shortcutsAreShown()
{
    ETPhotoFunController *editor = nullptr;
    activeFilledFrame(&editor);
    QMenu menu;
    editor->buildContextMenu(&menu);
    QMap<QString, QString> shortcuts;
    QMap<QString, QByteArray> editorSlots;
    for (const QAction *action : menu.actions()) {
        // toString() gives the portable form, so the keys read "Ctrl+R" and "Del" whatever the
        // language of the system. The whole map is compared, which makes an additional shortcut
        // fail as well.
        if (!action->shortcut().isEmpty())
            shortcuts.insert(action->text(), action->shortcut().toString());
        editorSlots.insert(action->text(), action->property("editorSlot").toByteArray());
    }
    const QMap<QString, QString> expected{
        {QStringLiteral("Bild im Uhrzeigersinn drehen"), QStringLiteral("Ctrl+R")},
        {QStringLiteral("Bild gegen den Uhrzeigersinn drehen"), QStringLiteral("Ctrl+L")},
        {QStringLiteral("Bild + Rahmen im Uhrzeigersinn drehen"), QStringLiteral("R")},
        {QStringLiteral("Bild + Rahmen gegen den Uhrzeigersinn drehen"), QStringLiteral("L")},
        {QStringLiteral("Bild löschen"), QStringLiteral("Del")},
    };
    QCOMPARE(shortcuts, expected);
    // Every entry that runs an editor slot names one the editor has.
    for (auto it = editorSlots.cbegin(); it != editorSlots.cend(); ++it) {
        // indexOfSlot() takes the normalized signature, such as "hardRotateCW()", and gives -1 for
        // an unknown one. Entries without the property have an empty value and are passed over.
        if (!it.value().isEmpty())
            QVERIFY2(editor->metaObject()->indexOfSlot(it.value()) >= 0, it.value().constData());
    }
    // The picture inside the frame turns with the Ctrl keys, the whole frame without.
    QCOMPARE(editorSlots.value(QStringLiteral("Bild im Uhrzeigersinn drehen")), QByteArray("hardRotateCW()"));
    QCOMPARE(editorSlots.value(QStringLiteral("Bild + Rahmen gegen den Uhrzeigersinn drehen")), QByteArray("rotateCCW()"));
    QCOMPARE(editorSlots.value(QStringLiteral("Bild löschen")), QByteArray("clearArea()"));
}

// Chooses the same entry twice and takes both switches back. With the start state off, the states
// run on, off, then on and off by undo, and on again by redo.
void TestContextMenu::correctionIsOneUndoStep()
{
    ETPhotoFunController *editor = nullptr;
    ETPhotoFunImage *frame = activeFilledFrame(&editor);
    ETUndoManager *undo = ETUndoManager::instance();
    undo->clear();

    contextMenuScript.choose = QStringLiteral("Automatische Bildkorrektur");
    const bool initially = frame->autoCorrection();
    const QString shown = initially ? QStringLiteral("Automatische Bildkorrektur [x]")
                                    : QStringLiteral("Automatische Bildkorrektur [ ]");
    const QString switched = initially ? QStringLiteral("Automatische Bildkorrektur [ ]")
                                       : QStringLiteral("Automatische Bildkorrektur [x]");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    editor->showContextMenu(&event, nullptr);
    QVERIFY(contextMenuScript.seen.contains(shown));
    QCOMPARE(frame->autoCorrection(), !initially);

    // The menu shows the switch as it is; chosen again it goes back.
    editor->showContextMenu(&event, nullptr);
    QVERIFY(contextMenuScript.seen.contains(switched));
    QCOMPARE(frame->autoCorrection(), initially);

    // Each switch is one step of its own.
    QVERIFY(undo->undo());
    QCOMPARE(frame->autoCorrection(), !initially);
    QVERIFY(undo->undo());
    QCOMPARE(frame->autoCorrection(), initially);
    // Two switches gave two steps; setting the frame up does not count because the undo manager
    // was cleared after it.
    QVERIFY(!undo->undo());
    QVERIFY(undo->redo());
    QCOMPARE(frame->autoCorrection(), !initially);
}

// Each row names an entry and the state after it: whether the frame keeps its picture, its angle,
// and which pages of the spread have a picture background. A background made from the frame leaves
// the picture in it.
void TestContextMenu::chosenEntriesReachTheEditor_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("framePicture");
    QTest::addColumn<int>("frameAngle");
    QTest::addColumn<bool>("leftBackground");
    QTest::addColumn<bool>("rightBackground");
    QTest::newRow("clear") << "Bild löschen" << false << 0 << false << false;
    QTest::newRow("turn the frame") << "Bild + Rahmen im Uhrzeigersinn drehen" << true << 90 << false << false;
    QTest::newRow("page background") << "Als Hintergrund auf dieser Seite" << true << 0 << true << false;
    QTest::newRow("spread background") << "Als Hintergrund auf Doppelseite" << true << 0 << true << true;
}

void TestContextMenu::chosenEntriesReachTheEditor()
{
    QFETCH(QString, entry);
    QFETCH(bool, framePicture);
    QFETCH(int, frameAngle);
    QFETCH(bool, leftBackground);
    QFETCH(bool, rightBackground);
    ETPhotoFunController *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setModel(m_fixture->release(m_fixture->book(4, false)));
    // Spread 1 is used because the test needs two pages side by side; the size check makes sure
    // that first() and last() are different pages.
    editor->gotoDoublePage(1);
    const QList<ETPhotoFunPage *> spread = editor->visiblePages();
    QCOMPARE(spread.size(), 2);
    auto *frame = new ETPhotoFunImage(spread.first(), QRect(300, 300, 600, 400), 0, true);
    spread.first()->addArea(frame, true);
    frame->setETImage(photo(), false, false);
    editor->setActivePageAndArea(spread.first(), frame, false);
    // Cleared after the set-up, so that the undo below can only meet the step of the chosen entry.
    ETUndoManager::instance()->clear();

    contextMenuScript.choose = entry;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    editor->showContextMenu(&event, nullptr);
    QCOMPARE(frame->image() != nullptr, framePicture);
    QCOMPARE(frame->rotation(), frameAngle);
    QCOMPARE(spread.first()->hasImageBackground(), leftBackground);
    QCOMPARE(spread.last()->hasImageBackground(), rightBackground);
    // Whatever was chosen is one step back.
    QVERIFY(ETUndoManager::instance()->undo());
    QVERIFY(frame->image());
    QCOMPARE(frame->rotation(), 0);
    QVERIFY(!spread.first()->hasImageBackground());
    // Nothing is left to undo, also where the entry changed two pages: the spread background is
    // one step.
    QVERIFY(!ETUndoManager::instance()->undo());
}

// Sends the event to the view itself, so the path from the widget to the editor's menu is covered
// too. The frame is empty and active, and its deletion entry shows that the menu is the one for
// the area.
void TestContextMenu::rightClickOnThePagesViewOpensIt()
{
    ETPhotoFunController *editor = nullptr;
    ETPhotoFunPage *page = bookPage(&editor);
    auto *frame = new ETPhotoFunImage(page, QRect(300, 300, 600, 400), 0, true);
    page->addArea(frame, true);
    editor->setActivePageAndArea(page, frame, false);
    ETPhotoFunPagesView view(nullptr, QStringLiteral("pagesView"), editor);
    view.setModel(page->model());
    view.resize(800, 600);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), view.mapToGlobal(QPoint(100, 100)));
    QCoreApplication::sendEvent(&view, &event);
    QCOMPARE(contextMenuScript.runs, 1);
    QVERIFY(contextMenuScript.seen.contains(QStringLiteral("Bereich löschen")));
    QVERIFY(event.isAccepted());
}

// The frame shows a copy whose original is set to the first picture. The script is called with the
// filter dialog and notes which reference picture the filter has at that moment; it has to be the
// original, not the copy.
void TestContextMenu::similarEntrySearchesAroundTheSource()
{
    ETPhotoFunController *editor = nullptr;
    ETPhotoFunImage *frame = activeFilledFrame(&editor);
    // The frame shows a corrected copy; the search starts from the picture it was made of.
    ETImage *source = frame->image();
    const QString copyPath = PhotoFixture::writePicture(*m_folder, QStringLiteral("kopie.jpg"),
                                                        PhotoFixture::markedPicture(QSize(300, 200), Qt::blue));
    ETImage *copy = ETItemRegistry::instance()->imageForFile(QFileInfo(copyPath));
    copy->setOriginalImage(source);
    frame->setETImage(copy, false, false);
    QCOMPARE(frame->image(), copy);

    ETImage *reference = nullptr;
    ETFilterController::setDialogScriptForTests([&reference](QDialog &) {
        reference = ETFilterController::instance()->reference();
        return false;
    });
    contextMenuScript.choose = QStringLiteral("Ähnliche finden...");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    editor->showContextMenu(&event, nullptr);
    // The script refers to a local variable, so it is taken out before the function returns.
    ETFilterController::setDialogScriptForTests(nullptr);
    QCOMPARE(reference, source);
}

LUMO_TEST(TestContextMenu)
#include "tst_contextmenu.moc"
