/*
 * Tests what becomes of the open document when the customer leaves the book, calendar, card or
 * gift editor for another mode, the basket or the end of the program. The controllers, models and
 * pool files are real, while the message boxes are answered from a queue, the dialogs by hooks,
 * and the basket is a LeaveTestBasket. A test typically puts a document into an editor, calls
 * mayLeaveTo(), addToCart() or save(), and then compares the recorded boxes, the basket's items,
 * the pool folder, the document's file path and the clean state of the undo queue. Editors, undo
 * history, pool and answer queue are shared by the whole process, so init() and cleanup() put them
 * into a known state around each test.
 */
#include "../document/documentfixture.h"
#include "configtesthelpers.h"
#include "fulldisk.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "waitingdialogshown.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductprintfun.h"
#include "catalog/etproductregistry.h"
#include "core/etconfiggeneral.h"
#include "core/etsafefile.h"
#include "document/etcommand.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollergift.h"
#include "editor/etphotofundialogfactory.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimagefoldercopy.h"
#include "items/etitemcalendar.h"
#include "items/etitemcard.h"
#include "items/etitemfotobook.h"
#include "items/etitemgift.h"
#include "items/etitemregistry.h"
#include "items/etwindowpicturewait.h"
#include "order/etordergroup.h"
#include "templates/ettheme.h"
#include "templates/etthemelist.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etordercontroller.h"

#include <QCheckBox>
#include <QDialog>
#include <QDomDocument>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

namespace {

// A change that the undo history records: the document counts as modified.
class LeaveTestCommand : public ETCommand
{
public:
    LeaveTestCommand()
        : ETCommand(QStringLiteral("Änderung"))
    {
    }
    // Undoing and redoing change nothing, because the tests only look at whether the undo queue is
    // clean or can undo, not at the document's content.
    void undo() override {}
    void redo() override {}
    bool isEmpty() override { return false; }
    // No page or area is named, so the command holds no pointer into a document that may be freed
    // before it.
    ETPhotoFunPage *page(bool) const override { return nullptr; }
    ETPhotoFunArea *areaBefore() const override { return nullptr; }
    ETPhotoFunArea *areaAfter() const override { return nullptr; }
    ETPhotoFunPage *pageBefore() const override { return nullptr; }
    ETPhotoFunPage *pageAfter() const override { return nullptr; }
};

// The basket's door for one product type: it keeps the items it is given (and frees them
// as the basket would), or refuses them.
class LeaveTestBasket : public ETOrderController
{
public:
    // The number is the key-account bit, which differs from the editor kind: books are kind 4 but
    // come through the door with bit 8. Creating the object is all a test does for a hand-over to
    // find it.
    explicit LeaveTestBasket(int productType)
        : ETOrderController(productType)
    {
    }
    // The list is emptied before the items are deleted, so nothing that runs in an item's
    // destructor can meet a dangling entry here.
    ~LeaveTestBasket() override { qDeleteAll(std::exchange(items, {})); }
    using ETOrderController::addItems;
    bool addItems(int, const ETOrderableItemList &list, bool, bool) override
    {
        // A refusal returns before the list is touched, so the items stay with the caller and are
        // not freed here.
        if (refuse)
            return false;
        items += list;
        return true;
    }

    ETOrderableItemList items;
    bool refuse = false;
};

// Maps the kind used throughout the tests to its editor: 4 book, 256 calendar, 1 card, and
// anything else the gift, for which the tests pass 8. The editors are singletons, so a document
// left in one would still be there in the next test.
ETPhotoFunController *leaveTestEditor(int kind)
{
    switch (kind) {
    case 4:
        return ETPhotoFunControllerFotoBook::instance();
    case 256:
        return ETPhotoFunControllerCalendar::instance();
    case 1:
        return ETPhotoFunControllerCard::instance();
    default:
        return ETPhotoFunControllerGift::instance();
    }
}

// Uses the same kinds as leaveTestEditor(), and the two must stay in step, or an editor would get
// a document of another product. The new document has no owner until it is given to an editor.
ETPhotoFunModel *leaveTestDocument(int kind)
{
    switch (kind) {
    case 4:
        return new ETPhotoFunModelFotoBook;
    case 256:
        return new ETPhotoFunModelCalendar;
    case 1:
        return new ETPhotoFunModelCard;
    default:
        return new ETPhotoFunModelGift;
    }
}

// Builds a theme from a single XML element, as only the id and the expiry matter here. init()
// makes "normal", which expires far in the future, and "alt", which has already expired.
ETTheme leaveTestTheme(const QString &id, const QString &expiry)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<theme id='%1' expiry='%2'/>").arg(id, expiry));
    return ETTheme(document.documentElement());
}

// The leaving questions among the boxes shown, by a short name.
QStringList leaveTestQuestions()
{
    // A box that is no leaving question appears under its title instead of being dropped, so an
    // unexpected warning makes the comparison with the expected list fail. The names keep the
    // order in which the boxes were shown.
    QStringList names;
    for (const ETRequesterController::Box &box : ETRequesterController::recordedBoxes()) {
        if (box.text.contains(QStringLiteral("Änderungen wirklich verwerfen")))
            names << QStringLiteral("discard");
        else if (box.text.contains(QStringLiteral("Änderungen speichern")))
            names << QStringLiteral("save");
        else if (box.text.contains(QStringLiteral("in den Warenkorb legen")))
            names << QStringLiteral("cart");
        else if (box.text.contains(QStringLiteral("nocheinmal versuchen")))
            names << QStringLiteral("retry");
        else
            names << box.title;
    }
    return names;
}

} // namespace

class TestLeaveEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row too, so each row of leaving()
    // starts with a new folder, empty baskets and no queued answers.
    void init();
    void cleanup();

    void leaving_data();
    void leaving();
    void kindChecksInFront();
    void basketCopyKeepsTheDocumentsOwnFile();
    void failedHandOverChangesNothing();
    void orderCancelledWhileAPictureDoesNotAnswer();
    void basketCopyOnAFullDisk_data();
    void basketCopyOnAFullDisk();
    void failedSaveOffersAnotherTry();
    void giftGoesToItsProductsKeyAccount();
    void expiredThemeIsRefused();
    void replacedDocumentsAreFreed();

private:
    // Gives the editor of the kind a new document with its own saved file; modified when
    // asked.
    ETPhotoFunModel *edit(int kind, bool modified);
    // Usable only between init() and cleanup(), because the folder exists only that long.
    QString path(const QString &name) const { return m_folder->filePath(name); }
    LeaveTestBasket *basketOf(int kind) const;
    QStringList poolFiles() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentFixture> m_fixture;
    std::unique_ptr<LeaveTestBasket> m_books;
    std::unique_ptr<LeaveTestBasket> m_calendars;
    // Takes cards as well as gifts, as both kinds go through the door with bit 2.
    std::unique_ptr<LeaveTestBasket> m_gifts;
};

void TestLeaveEditor::init()
{
    // The folder comes first because path(), used further down for the pool, needs it.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_fixture = std::make_unique<DocumentFixture>();
    ETConfigGeneral::resetForTests();
    ETThemeList::instance()->addTheme(leaveTestTheme(QStringLiteral("normal"), QStringLiteral("209912312359")));
    ETThemeList::instance()->addTheme(leaveTestTheme(QStringLiteral("alt"), QStringLiteral("200001010000")));
    // The folder is new for each test, so the pool's directory has to be made before the pool is
    // pointed at it.
    QVERIFY(QDir().mkpath(path(QStringLiteral("pool"))));
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(path(QStringLiteral("pool"))));
    // The order group is reset while no basket of the test exists: here before the three are made,
    // and in cleanup() after they are gone.
    ETOrderGroup::resetForTests();
    m_books = std::make_unique<LeaveTestBasket>(8);
    m_calendars = std::make_unique<LeaveTestBasket>(4);
    m_gifts = std::make_unique<LeaveTestBasket>(2);
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

// Also runs after a failed check, which returns from the test early, so whatever a test may have
// left switched on is taken back here.
void TestLeaveEditor::cleanup()
{
    ETSafeFile::setFaultForTests(std::nullopt);
    // The hook set by leaving() refers to local variables of that function, so it must not outlive
    // the test.
    ETRequesterController::setFileDialogHookForTests({});
    ETPhotoFunDialogFactory::clearAnswers();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    // The editors outlive the test, so each is given a fresh document before the baskets below
    // free the items that may hold the old ones.
    for (int kind : {4, 256, 1, 8})
        DocumentFixture::replaceEditorDocument(leaveTestEditor(kind), leaveTestDocument(kind));
    m_books.reset();
    m_calendars.reset();
    m_gifts.reset();
    ETOrderGroup::resetForTests();
    ETImageDiskHandlingPool::resetForTests();
    ETUndoManager::instance()->clear();
    m_fixture.reset();
    ETConfigGeneral::resetForTests();
    // The folder goes last, after the objects whose files lie in it.
    m_folder.reset();
}

ETPhotoFunModel *TestLeaveEditor::edit(int kind, bool modified)
{
    ETPhotoFunModel *document = leaveTestDocument(kind);
    // The file is written anew on every call, so a test that calls this several times starts each
    // time from the same content under the same name.
    LumoTest::writeFile(path(QStringLiteral("eigen.qpb")), "<fotobook/>");
    document->setFileInfo(QFileInfo(path(QStringLiteral("eigen.qpb"))));
    leaveTestEditor(kind)->setModel(document);
    // The change must be recorded after setModel(), because replacing a document drops the undo
    // history; pushed earlier, it would be lost and the document would count as unchanged.
    if (modified)
        ETUndoManager::instance()->push(new LeaveTestCommand);
    return document;
}

LeaveTestBasket *TestLeaveEditor::basketOf(int kind) const
{
    // Kinds 1 and 8 both end at m_gifts; tests that check them one after the other must therefore
    // empty it in between.
    return kind == 4 ? m_books.get() : kind == 256 ? m_calendars.get() : m_gifts.get();
}

QStringList TestLeaveEditor::poolFiles() const
{
    // Sorted by name, so that the result can be compared with a fixed list.
    return QDir(path(QStringLiteral("pool"))).entryList(QDir::Files, QDir::Name);
}

// Each kind gets 5 rows for an unchanged document and 15 for a changed one, 80 in all. All four
// kinds share the same expectations, so a product that behaves differently shows up under its own
// row name.
void TestLeaveEditor::leaving_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("modified");
    // 0 quitting, 5 the basket (an order mode), 2 the start page (another mode).
    QTest::addColumn<int>("target");
    // Answers for the message boxes, queued in this order. The two dialogs have columns of their
    // own and take nothing from this queue.
    QTest::addColumn<QList<int>>("answers");
    // The "Bearbeitung beenden" dialog: "" not expected, "cancel", or "ok" with the boxes
    // ticked ("save", "cart").
    QTest::addColumn<QString>("dialog");
    // The file dialog of a save: "ok", "cancel" or "fail" (a folder that cannot be written).
    QTest::addColumn<QString>("file");
    // The boxes expected, under the names that leaveTestQuestions() gives them and in the order
    // shown.
    QTest::addColumn<QStringList>("questions");
    // The expected result of mayLeaveTo(); false means that the customer stays in the editor.
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("inBasket");
    // Whether the document's file path is empty afterwards. It is kept when the customer stays,
    // and also when the document goes into the basket, since the item then holds it.
    QTest::addColumn<bool>("reset");

    using B = ETRequesterController;
    const QList<std::pair<const char *, int>> kinds = {{"book", 4}, {"calendar", 256}, {"card", 1}, {"gift", 8}};
    for (const auto &[name, kind] : kinds) {
        for (const bool modified : {false, true}) {
            const QByteArray prefix = QByteArray(name) + (modified ? " changed" : " unchanged");
            // Builds names such as "book unchanged, quit". The return type is spelled out because
            // a deduced one would be a value, while the columns have to be streamed into the row
            // that Qt Test keeps.
            const auto row = [&](const char *what) -> QTestData & { return QTest::newRow((prefix + ", " + what).constData()); };
            if (!modified) {
                // Nothing changed needs no save.
                row("quit") << kind << modified << 0 << QList<int>{} << "" << "" << QStringList{} << true << false
                            << false << true;
                // Going to the basket is itself the order, so an unchanged document is handed over
                // without a question; only the way elsewhere asks "cart" first.
                row("to the basket") << kind << modified << 5 << QList<int>{} << "" << "" << QStringList{} << true
                                     << false << true << false;
                row("elsewhere, into the basket") << kind << modified << 2 << QList<int>{B::Yes} << "" << ""
                                                  << QStringList{"cart"} << true << false << true << false;
                row("elsewhere, not into the basket") << kind << modified << 2 << QList<int>{B::No} << "" << ""
                                                      << QStringList{"cart"} << true << false << false << true;
                row("elsewhere, cancelled") << kind << modified << 2 << QList<int>{B::Cancel} << "" << ""
                                            << QStringList{"cart"} << false << false << false << false;
                continue;
            }
            // The document already has a file, yet saving on the way out asks for a name. The copy
            // is therefore expected under the chosen name, and the path is empty afterwards
            // although the save succeeded.
            row("quit, saved") << kind << modified << 0 << QList<int>{B::Yes} << "" << "ok" << QStringList{"save"}
                               << true << true << false << true;
            row("quit, not saved") << kind << modified << 0 << QList<int>{B::No} << "" << "" << QStringList{"save"}
                                   << true << false << false << true;
            row("quit, cancelled") << kind << modified << 0 << QList<int>{B::Cancel} << "" << ""
                                   << QStringList{"save"} << false << false << false << false;
            row("quit, file dialog cancelled") << kind << modified << 0 << QList<int>{B::Yes} << "" << "cancel"
                                               << QStringList{"save"} << false << false << false << false;
            // Two answers are used up: Yes to "save", then, as the writing fails, No to "retry".
            // Giving up the save does not count as giving up the changes, so the customer stays.
            row("quit, save failed, no retry") << kind << modified << 0 << QList<int>{B::Yes, B::No} << "" << "fail"
                                               << QStringList{"save", "retry"} << false << false << false << false;
            // Saved and handed over: the document keeps the path chosen in the file dialog, not
            // the one it had before and not that of the basket's copy.
            row("to the basket, saved") << kind << modified << 5 << QList<int>{B::Yes} << "" << "ok"
                                        << QStringList{"save"} << true << true << true << false;
            row("to the basket, not saved") << kind << modified << 5 << QList<int>{B::No} << "" << ""
                                            << QStringList{"save"} << true << false << true << false;
            row("to the basket, cancelled") << kind << modified << 5 << QList<int>{B::Cancel} << "" << ""
                                            << QStringList{"save"} << false << false << false << false;
            row("to the basket, file dialog cancelled") << kind << modified << 5 << QList<int>{B::Yes} << ""
                                                        << "cancel" << QStringList{"save"} << false << false << false
                                                        << false;
            // A changed document on its way elsewhere meets the dialog with the tick boxes instead
            // of a message box, so no answer is queued unless a second question follows.
            row("elsewhere, dialog cancelled") << kind << modified << 2 << QList<int>{} << "cancel" << ""
                                               << QStringList{} << false << false << false << false;
            // Neither saved nor put into the basket, the changes are let go only when the
            // customer says so a second time.
            row("elsewhere, nothing ticked, discarded") << kind << modified << 2 << QList<int>{B::Ok} << "ok" << ""
                                                        << QStringList{"discard"} << true << false << false << true;
            row("elsewhere, nothing ticked, kept") << kind << modified << 2 << QList<int>{B::Cancel} << "ok" << ""
                                                   << QStringList{"discard"} << false << false << false << false;
            row("elsewhere, saved") << kind << modified << 2 << QList<int>{} << "ok save" << "ok" << QStringList{}
                                    << true << true << false << true;
            row("elsewhere, into the basket") << kind << modified << 2 << QList<int>{} << "ok cart" << ""
                                              << QStringList{} << true << false << true << false;
            // Accepting the first dialog is not enough: when the file dialog of the save is
            // cancelled, the whole leaving is cancelled with it.
            row("elsewhere, saved, file dialog cancelled") << kind << modified << 2 << QList<int>{} << "ok save"
                                                           << "cancel" << QStringList{} << false << false << false
                                                           << false;
        }
    }
}

void TestLeaveEditor::leaving()
{
    QFETCH(int, kind);
    QFETCH(bool, modified);
    QFETCH(int, target);
    QFETCH(QList<int>, answers);
    QFETCH(QString, dialog);
    QFETCH(QString, file);
    QFETCH(QStringList, questions);
    QFETCH(bool, leaves);
    QFETCH(bool, saved);
    QFETCH(bool, inBasket);
    QFETCH(bool, reset);

    ETPhotoFunController *editor = leaveTestEditor(kind);
    ETPhotoFunModel *document = edit(kind, modified);
    // Noted before leaving, because afterwards the path may be empty or replaced.
    const QString ownFile = document->fileInfo().filePath();
    const QString chosen = path(QStringLiteral("gespeichert.qpb"));
    // An ordinary file with the name of a folder: nothing can be created beneath it, whoever runs
    // the tests, whereas missing write permission would not stop root.
    LumoTest::writeFile(path(QStringLiteral("keinordner")), "");
    int fileDialogs = 0;
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &) {
        ++fileDialogs;
        if (file == QLatin1String("ok"))
            return chosen;
        if (file == QLatin1String("fail"))
            return path(QStringLiteral("keinordner/gespeichert.qpb"));
        // An empty name is what a cancelled file dialog gives. A dialog in a row that expects none
        // ends here too and is still counted, so the check below notices it.
        return QString();
    });
    int dialogs = 0;
    ETPhotoFunDialogFactory::setDialogHookForTests([&](QDialog *shown) {
        ++dialogs;
        // Both boxes are set either way, so the result does not depend on how the dialog had
        // ticked them. With "ok save" the first is ticked, the second cleared and the dialog
        // accepted; with "cancel" both are cleared and it is rejected.
        for (QCheckBox *box : shown->findChildren<QCheckBox *>()) {
            if (box->text() == QLatin1String("speichern"))
                box->setChecked(dialog.contains(QLatin1String("save")));
            else if (box->text() == QLatin1String("in den Warenkorb legen"))
                box->setChecked(dialog.contains(QLatin1String("cart")));
        }
        return dialog.startsWith(QLatin1String("ok")) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    for (int answer : answers)
        ETRequesterController::queueAnswer(answer);

    ETProgramMode mode(target);
    // Quitting is told to the editor by a null mode; for 5 and 2 the mode itself is passed.
    QCOMPARE(editor->mayLeaveTo(target == 0 ? nullptr : &mode), leaves);
    QCOMPARE(leaveTestQuestions(), questions);
    QCOMPARE(dialogs, dialog.isEmpty() ? 0 : 1);
    // Compares only whether a file dialog came at all, not how often.
    QCOMPARE(fileDialogs > 0, !file.isEmpty());
    QCOMPARE(QFileInfo::exists(chosen), saved);

    // The editor keeps the document; a hand-over gives it to an item of its kind.
    QCOMPARE(editor->model(), document);
    const ETOrderableItemList items = basketOf(kind)->items;
    QCOMPARE(items.size(), inBasket ? 1 : 0);
    if (inBasket) {
        // Looks at the common base of the four item types; basketCopyKeepsTheDocumentsOwnFile()
        // checks the exact type for each kind.
        auto *item = qobject_cast<ETItemPrintFun *>(items.first());
        QVERIFY(item);
        QCOMPARE(item->model(), document);
        // The basket's copy has the same name for every kind, and exactly one file may lie in the
        // pool.
        QCOMPARE(poolFiles(), QStringList({"fotobookitem.qpb"}));
    }
    // The path ends in one of three states: empty after a reset, the chosen file after a save,
    // otherwise the file it had at the start. "To the basket, saved" gives the second, "to the
    // basket, not saved" the third.
    if (reset)
        QVERIFY(document->fileInfo().filePath().isEmpty());
    else
        QCOMPARE(document->fileInfo().filePath(), saved ? chosen : ownFile);
    // Staying in the editor keeps the work as it was.
    if (!leaves)
        QCOMPARE(ETUndoManager::instance()->commandQueue().isClean(), !modified);
}

void TestLeaveEditor::kindChecksInFront()
{
    using B = ETRequesterController;
    ETProgramMode basket(5);

    // A calendar with an empty frame on its cover sheet: going to the basket is asked.
    ETPhotoFunModelCalendar *calendar = m_fixture->calendar(2);
    auto *frame = new ETPhotoFunImage(calendar->pages().at(1), QRect(100, 100, 400, 300), 0, true);
    calendar->pages().at(1)->addArea(frame, true);
    ETPhotoFunController *calendars = leaveTestEditor(256);
    // The fixture made the calendar, so it is released from there before the editor keeps it.
    calendars->setModel(m_fixture->release(calendar));
    // Starts away from the cover sheet, so that the jump back to double page 0 after "No" can be
    // seen below.
    calendars->gotoDoublePage(1);
    ETRequesterController::queueAnswer(B::No);
    QVERIFY(!calendars->mayLeaveTo(&basket));
    QCOMPARE(calendars->currentDoublePage(), 0);
    QVERIFY(m_calendars->items.isEmpty());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.startsWith(QStringLiteral("Das Deckblatt")));
    // Yes goes on as usual: the unchanged calendar goes into the basket.
    ETRequesterController::queueAnswer(B::Yes);
    // One answer is enough: the calendar has no recorded change, so after the cover sheet's
    // question no "save" follows.
    QVERIFY(calendars->mayLeaveTo(&basket));
    QCOMPARE(m_calendars->items.size(), 1);

    // A gift with an empty frame cannot be ordered: a warning, no question, no basket,
    // nothing reset.
    ETRequesterController::clearRecordedBoxes();
    ETPhotoFunModelGift *gift = new ETPhotoFunModelGift;
    gift->setFileInfo(QFileInfo(path(QStringLiteral("geschenk.qpb"))));
    ETPhotoFunPage *page = gift->insertPage(-1, ETPhotoFunPageProperties::NormalPage, gift->theme());
    QVERIFY(page);
    page->addArea(new ETPhotoFunImage(page, QRect(0, 0, 200, 200), 0, true), true);
    ETPhotoFunController *gifts = leaveTestEditor(8);
    gifts->setModel(gift);
    ETRequesterController::queueAnswer(B::Ok);
    // The warning does not hold the customer back: the result is true although nothing was
    // ordered, and the gift stays in the editor with its file path.
    QVERIFY(gifts->mayLeaveTo(&basket));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(ETRequesterController::recordedBoxes().first().title, QStringLiteral("Leere Bildrahmen"));
    QVERIFY(m_gifts->items.isEmpty());
    QCOMPARE(gift->fileInfo().fileName(), QStringLiteral("geschenk.qpb"));
    // Elsewhere it leaves silently.
    ETRequesterController::clearRecordedBoxes();
    ETProgramMode start(2);
    QVERIFY(gifts->mayLeaveTo(&start));
    // An unchanged gift without empty frames would be asked "cart" here, as in leaving(); this one
    // cannot be ordered, so there is nothing to offer.
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    // Quitting asks about its changes as for any product, or they would end with the
    // program.
    ETUndoManager::instance()->push(new LeaveTestCommand);
    ETRequesterController::queueAnswer(B::Cancel);
    QVERIFY(!gifts->mayLeaveTo(nullptr));
    QCOMPARE(leaveTestQuestions(), QStringList{"save"});
}

void TestLeaveEditor::basketCopyKeepsTheDocumentsOwnFile()
{
    for (const int kind : {4, 256, 1, 8}) {
        ETPhotoFunModel *document = edit(kind, true);
        const QFileInfo own = document->fileInfo();
        // A basket copy from before is not overwritten.
        LumoTest::writeFile(path(QStringLiteral("pool/fotobookitem.qpb")), "alt");
        // With fotobookitem.qpb taken, the new copy has to move to fotobookitem_1.qpb. The
        // document itself must notice nothing: it keeps its own path and stays modified, because a
        // basket copy is not a save.
        leaveTestEditor(kind)->addToCart();
        QVERIFY(QFileInfo::exists(path(QStringLiteral("pool/fotobookitem_1.qpb"))));
        QFile earlier(path(QStringLiteral("pool/fotobookitem.qpb")));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("alt"));
        QCOMPARE(document->fileInfo(), own);
        QVERIFY(!ETUndoManager::instance()->commandQueue().isClean());

        // The item of the kind, to the basket's door of the kind's key-account bit, holds
        // the document.
        LeaveTestBasket *basket = basketOf(kind);
        QCOMPARE(basket->items.size(), 1);
        ETOrderableItem *item = basket->items.first();
        const bool rightKind = kind == 4 ? qobject_cast<ETItemFotoBook *>(item) != nullptr
            : kind == 256                ? qobject_cast<ETItemCalendar *>(item) != nullptr
            : kind == 1                  ? qobject_cast<ETItemCard *>(item) != nullptr
                                         : qobject_cast<ETItemGift *>(item) != nullptr;
        QVERIFY2(rightKind, item->metaObject()->className());
        // The cast is unchecked; it relies on the type check just before.
        QCOMPARE(static_cast<ETItemPrintFun *>(item)->model(), document);
        QVERIFY(ETPhotoFunController::isHeldByBasket(document));
        // Frees the item and with it the document, so that the next kind finds an empty basket;
        // cards and gifts share one.
        qDeleteAll(std::exchange(basket->items, {}));
        // Without emptying the pool, the fotobookitem_1.qpb of this kind would satisfy the check
        // for the next one even if no copy were written.
        for (const QString &name : poolFiles())
            QFile::remove(path(QStringLiteral("pool/") + name));
    }
}

void TestLeaveEditor::basketCopyOnAFullDisk_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestLeaveEditor::basketCopyOnAFullDisk()
{
    // The basket's copy did not fit into the temporary folder: the customer heard that the
    // file could not be made, not that the disk was full.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    const QString full = path(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, full);
    // The disk is a mounted file system of its own, which needs rights that an ordinary run does
    // not have; the test is then skipped, not failed.
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(full));
    QVERIFY(disk.makeFull());
    ETPhotoFunModel *document = edit(4, true);
    const QFileInfo own = document->fileInfo();
    ETPhotoFunController *editor = leaveTestEditor(4);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    editor->addToCart();

    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Schreibfehler"));
    QCOMPARE(boxes.first().text, QStringLiteral("<qt>Die Datei %1/fotobookitem.qpb konnte nicht geschrieben werden, "
                                                "weil der Datenträger voll ist.<br>Bitte schaffen Sie Platz und "
                                                "versuchen Sie es noch einmal.</qt>")
                                     .arg(full));
    // The work stays in the editor, as it was.
    QVERIFY(m_books->items.isEmpty());
    QCOMPARE(editor->model(), document);
    // A parent would mean that the failed item still holds the document and would take it along
    // when it is freed.
    QVERIFY(!document->parent());
    QCOMPARE(document->fileInfo(), own);
    QVERIFY(!ETUndoManager::instance()->commandQueue().isClean());
    // Not even a partly written copy may stay behind, as it would take up the room the customer is
    // asked to make.
    QCOMPARE(QDir(full).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // With room again the book goes into the basket.
    disk.makeRoom();
    ETRequesterController::clearRecordedBoxes();
    editor->addToCart();
    QCOMPARE(m_books->items.size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    // The items are freed here because the disk goes at the end of this function, before cleanup()
    // would free them.
    qDeleteAll(std::exchange(m_books->items, {}));
}

// "Speichern" of a saved book that cannot be written: the customer hears why and may try
// again, as after "Speichern unter..."; each "Ja" saves once more, "Nein" leaves the work in
// the editor unsaved and the file as it was.
void TestLeaveEditor::failedSaveOffersAnotherTry()
{
    ETPhotoFunModel *document = edit(4, true);
    // The same content that edit() writes, to show at the end that two failed saves neither
    // emptied nor shortened the file.
    const QByteArray before = "<fotobook/>";
    ETSafeFile::setFaultForTests(ETSafeFile::Fault{m_folder->path() + QLatin1Char('/'), 0});
    // The first attempt fails and asks; Yes starts the second, which fails and asks again; No ends
    // it. That makes the two "retry" boxes expected below.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    ETRequesterController::queueAnswer(ETRequesterController::No);
    {
        const CapturedWarnings warnings;
        leaveTestEditor(4)->save();
    }
    // The fault ends before the file is read back and checked.
    ETSafeFile::setFaultForTests(std::nullopt);
    QCOMPARE(leaveTestQuestions(), (QStringList{"retry", "retry"}));
    const ETRequesterController::Box box = ETRequesterController::recordedBoxes().first();
    QCOMPARE(box.buttons[0], int(ETRequesterController::Yes));
    QCOMPARE(box.buttons[1], int(ETRequesterController::No));
    QVERIFY2(box.text.contains(QStringLiteral("eigen.qpb konnte nicht geschrieben werden, weil der Datenträger voll "
                                              "ist.")),
             qPrintable(box.text));
    QFile file(path(QStringLiteral("eigen.qpb")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(!ETUndoManager::instance()->commandQueue().isClean());
    QCOMPARE(leaveTestEditor(4)->model(), document);
}

void TestLeaveEditor::giftGoesToItsProductsKeyAccount()
{
    // A mug sold under the poster key account goes to the poster order, not to the gifts'.
    ETKeyAccountManager::instance()->addKeyAccount(77, 32, 1);
    QDomDocument mug;
    QVERIFY(mug.setContent(QStringLiteral("<product visible_name=\"Tasse\"><order_txt_lines><l>TYPE=TASSE</l>"
                                          "</order_txt_lines><printfun_info type=\"TASSE\"/></product>")));
    ETProductRegistry::instance()->addProduct(new ETProductPrintFun(77, mug.documentElement()));
    LeaveTestBasket posters(32);

    auto *gift = new ETPhotoFunModelGift;
    gift->setProductType(ETProductType(QStringLiteral("TASSE"), ETProductType::GiftCode));
    LumoTest::writeFile(path(QStringLiteral("tasse.qpb")), "<fotobook/>");
    gift->setFileInfo(QFileInfo(path(QStringLiteral("tasse.qpb"))));
    leaveTestEditor(8)->setModel(gift);
    leaveTestEditor(8)->addToCart();
    QCOMPARE(posters.items.size(), 1);
    QVERIFY(m_gifts->items.isEmpty());
    QCOMPARE(static_cast<ETItemPrintFun *>(posters.items.first())->model(), gift);

    // The editor gets another document before the poster item, which holds the mug, is freed.
    DocumentFixture::replaceEditorDocument(leaveTestEditor(8), leaveTestDocument(8));
    qDeleteAll(std::exchange(posters.items, {}));
    // cleanup() does not reset the registry and the key accounts, so the mug and account 77 are
    // taken out here; otherwise later tests would find them.
    ETProductRegistry::resetForTests();
    ETKeyAccountManager::resetForTests();
}

void TestLeaveEditor::failedHandOverChangesNothing()
{
    // A pool that cannot be written: no item, the document as it was, the user stays.
    LumoTest::writeFile(path(QStringLiteral("blockiert")), "");
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(path(QStringLiteral("blockiert/pool"))));
    for (const bool modified : {false, true}) {
        ETRequesterController::clearRecordedBoxes();
        ETPhotoFunModel *document = edit(4, modified);
        const QFileInfo own = document->fileInfo();
        ETPhotoFunController *editor = leaveTestEditor(4);
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
        editor->addToCart();
        QVERIFY(m_books->items.isEmpty());
        QCOMPARE(document->fileInfo(), own);
        QCOMPARE(ETUndoManager::instance()->commandQueue().isClean(), !modified);
        QCOMPARE(editor->model(), document);
        QVERIFY(!document->parent());
        QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
        QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("nicht angelegt")));
    }
    ETPhotoFunModel *card = edit(1, true);
    ETProgramMode basket(5);
    // No declines the save, Ok closes the message about the failed copy. Unlike the warning about
    // empty frames, a failed copy keeps the customer in the editor.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QVERIFY(!leaveTestEditor(1)->mayLeaveTo(&basket));
    QCOMPARE(card->fileInfo().fileName(), QStringLiteral("eigen.qpb"));

    // A basket that refuses the item gives the document back to the editor.
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(path(QStringLiteral("pool"))));
    m_books->refuse = true;
    QPointer<ETPhotoFunModel> book = edit(4, true);
    leaveTestEditor(4)->addToCart();
    // Carries out deletions that were only scheduled. Without this, a document about to be freed
    // along with its refused item would still look alive in the checks that follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(book);
    QVERIFY(!book->parent());
    QCOMPARE(leaveTestEditor(4)->model(), book.data());
    QCOMPARE(book->fileInfo().fileName(), QStringLiteral("eigen.qpb"));
}

// "Zur Bestellung" of a book whose picture lies on a share that does not answer: the basket's
// copy waits for the picture behind the waiting box, and its "Abbrechen" leaves the customer
// in the editor with his book, without a word and with nothing in the basket or the pool;
// once the share answers, the book goes to the basket.
void TestLeaveEditor::orderCancelledWhileAPictureDoesNotAnswer()
{
    const QString share = path(QStringLiteral("teilen"));
    QVERIFY(QDir().mkpath(share));
    QImage pixels(64, 48, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    // A real picture has to lie there, since the same book is ordered successfully at the end.
    QVERIFY(pixels.save(share + QStringLiteral("/h01.jpg"), "JPEG"));
    ETPhotoFunModelFotoBook *book = m_fixture->book(2);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    auto *frame = static_cast<ETPhotoFunImage *>(
        pages->appendImageArea(ETPhotoFunAreaGeometry(pages->firstPage(), QRect(100, 200, 800, 600), 0)));
    frame->setETImage(ETItemRegistry::imageForFile(QFileInfo(share + QStringLiteral("/h01.jpg"))), false, false);
    LumoTest::writeFile(path(QStringLiteral("eigen.qpb")), "<fotobook/>");
    book->setFileInfo(QFileInfo(path(QStringLiteral("eigen.qpb"))));
    ETPhotoFunController *editor = leaveTestEditor(4);
    editor->setModel(m_fixture->release(book));
    // Pushed after setModel(), as in edit(), so that the book counts as modified and the "save"
    // question comes first.
    ETUndoManager::instance()->push(new LeaveTestCommand);

    ETRequesterController::setBatchMode(false);
    ETWindowPictureWait::setPatienceForTests(20);
    // A failed check returns from the middle of the test, so a guard restores both settings on
    // every way out.
    const auto restore = qScopeGuard([] {
        ETWindowPictureWait::setPatienceForTests(0);
        ETRequesterController::setBatchMode(true);
    });
    ETProgramMode basket(5);
    // Not saved: straight to the order.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    bool cancelled = false;
    {
        HeldPictureFiles held(share);
        // The watch is declared after the held files it refers to and is therefore destroyed
        // before them.
        const HeldPictureFiles::Watch watch(held, [&] {
            QProgressDialog *box = WaitingDialogShown::visible();
            // Cancels once, and only when the picture is really being held and the box names it;
            // an earlier press would test a different moment.
            if (!cancelled && held.isHolding() && box && box->labelText().contains(QLatin1String("h01.jpg"))) {
                cancelled = true;
                WaitingDialogShown::pressCancel(box);
            }
        });
        QVERIFY(!editor->mayLeaveTo(&basket));
        QVERIFY(held.isHolding());
        QCOMPARE(held.openedOnWindow(), QStringList());
    }
    // Proves that leaving failed because of the cancel; mayLeaveTo() could also return false for
    // another reason.
    QVERIFY(cancelled);
    // The files are let go at the end of the block above, but the copying threads may still be
    // finishing. The pool is looked at only when none is left, so that a late copy would be seen.
    QTRY_COMPARE(ETImageFolderCopy::threadsUnderWay(), 0);
    QCOMPARE(leaveTestQuestions(), QStringList{QStringLiteral("save")});
    QVERIFY(m_books->items.isEmpty());
    QCOMPARE(editor->model(), book);
    QVERIFY(!book->parent());
    QCOMPARE(book->fileInfo().fileName(), QStringLiteral("eigen.qpb"));
    QCOMPARE(poolFiles(), QStringList());

    // The share answers now: the book goes to the basket.
    ETRequesterController::clearRecordedBoxes();
    editor->addToCart();
    QCOMPARE(m_books->items.size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(poolFiles(), QStringList{QStringLiteral("fotobookitem.qpb")});
}

void TestLeaveEditor::expiredThemeIsRefused()
{
    ETPhotoFunModel *document = edit(1, false);
    // Takes the expired theme that init() registered, after the card is already in the editor.
    document->setThemeId(QStringLiteral("alt"));
    ETPhotoFunController *editor = leaveTestEditor(1);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    editor->addToCart();
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(ETRequesterController::recordedBoxes().first().title, QStringLiteral("Themenbuch abgelaufen"));
    QVERIFY(poolFiles().isEmpty());
    QVERIFY(m_gifts->items.isEmpty());

    // Going to the basket leaves the editor without the product; the product stays.
    ETProgramMode basket(5);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    // The refusal does not keep the customer in the editor, in contrast to a copy that cannot be
    // written: the result is true, the basket stays empty and the card keeps its file.
    QVERIFY(editor->mayLeaveTo(&basket));
    QVERIFY(m_gifts->items.isEmpty());
    QCOMPARE(document->fileInfo().fileName(), QStringLiteral("eigen.qpb"));
}

void TestLeaveEditor::replacedDocumentsAreFreed()
{
    ETPhotoFunController *editor = leaveTestEditor(4);
    // Replaced documents are freed by a deferred deletion, which would otherwise wait for the
    // event loop; this carries it out at once, so that the pointers can be checked.
    const auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    // A replaced document goes, and the undo history recorded on it with it.
    QPointer<ETPhotoFunModel> first = edit(4, true);
    // The second document is unmodified, so anything left to undo could only come from the first
    // one.
    QPointer<ETPhotoFunModel> second = edit(4, false);
    QVERIFY(!ETUndoManager::instance()->canUndo());
    flush();
    QVERIFY(!first);
    QVERIFY(second);

    // A document set again before it went stays.
    QPointer<ETPhotoFunModel> third = new ETPhotoFunModelFotoBook;
    // Replacing the second document schedules its deletion; setting it again before flush() must
    // take that back, while the third one, now replaced itself, goes.
    editor->setModel(third);
    editor->setModel(second);
    flush();
    QVERIFY(second);
    QVERIFY(!third);

    // A document in the basket belongs to its item.
    editor->addToCart();
    QCOMPARE(m_books->items.size(), 1);
    // Replacing a document normally frees it, but this one has been handed to the basket, so it
    // must survive the flush and go only with its item.
    editor->setModel(new ETPhotoFunModelFotoBook);
    flush();
    QVERIFY(second);
    qDeleteAll(std::exchange(m_books->items, {}));
    // Checked without flush(): the item frees its document immediately, not by a deferred
    // deletion.
    QVERIFY(!second);
    QVERIFY(editor->model());

    // An item freeing the document the editor still shows: the editor lets go of it.
    QPointer<ETPhotoFunModel> shown = edit(4, false);
    editor->addToCart();
    QCOMPARE(m_books->items.size(), 1);
    // This time the editor has not been given another document, so it would be left with a
    // dangling pointer if it did not notice the deletion; its model has to be null afterwards.
    qDeleteAll(std::exchange(m_books->items, {}));
    QVERIFY(!shown);
    QCOMPARE(editor->model(), nullptr);
    flush();
}

LUMO_TEST(TestLeaveEditor)
#include "tst_leaveeditor.moc"
