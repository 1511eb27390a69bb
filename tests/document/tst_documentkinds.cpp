/*
 * Tests how the kinds of document (photo book, calendar, card, gift, sorted collection) react to
 * product types, themes, page counts and saving. Every test starts with a fresh ProjectFixture,
 * which supplies books and a folder for files. Dialogs are answered by the test itself: a hook on
 * ETRequesterController stands in for the file dialog, and answers to message boxes are queued
 * before the call that will ask for them. Configuration and themes are shared by the whole
 * process, so a test that writes new files has to reset those objects before it builds its book.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"

#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etkeyaccounttexts.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etrequestercontroller.h"

#include <QSignalSpy>

namespace {

// The photo book "ALB15" with a spine text 40 wide in 20-point type, and the theme
// "schlicht" without spine texts beside the shipped "normal", which has them.
void documentKindsSpineTexts()
{
    // The files are written to the resource directory the application reads from, so the code
    // under test takes its normal way to them.
    const QString resources = ETPlatformIndependent::resourceDirectory();
    QByteArray spines;
    // One entry for each page count from 0 to 200, all with the same sizes, so a change of the
    // page count does not change what the spine offers.
    for (int pages = 0; pages <= 200; ++pages)
        spines += "<spine pages=\"" + QByteArray::number(pages)
                  + "\" width=\"60\" spinetextwidth=\"40\" maxfontheight=\"20\"/>";
    LumoTest::writeFile(resources + QStringLiteral("/fotobook.xml"),
                        "<?xml version=\"1.0\"?><fotobooks>"
                        "<album name=\"ALB15\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"30\" "
                        "binding=\"hardcover\" orientation=\"portrait\" space=\"600cm2\">"
                        "<usablesize width=\"2100\" height=\"2970\"/>"
                        "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages>"
                        "<spines>" + spines + "</spines></album></fotobooks>");
    // The reset comes after the file is written, so that the next access finds the new content.
    ETProductTypeConfigFotoBook::resetForTests();
    LumoTest::writeFile(resources + QStringLiteral("/photofun/themes/schlicht.xml"),
                        "<themes><theme id=\"schlicht\" producttype=\"PRODUCT_FOTOBOOK\" expiry=\"209912312359\">"
                        "<bindings><binding>hardcover</binding></bindings><spinetext use=\"no\"/></theme></themes>");
    // The theme list is loaded again for the same reason; without it the theme "schlicht" could
    // not be looked up by its id.
    ETThemeList::resetForTests();
    ETThemeList::instance()->load();
}

// Collects from the page list, not from the spine page, so a spine text that ended up on another
// page would be counted too.
QList<ETPhotoFunText *> documentKindsSpineTextsOf(const ETPhotoFunModel *model)
{
    QList<ETPhotoFunText *> texts;
    for (ETPhotoFunArea *area : model->pageListModel()->areas(ETPhotoFunArea::TextType)) {
        auto *text = dynamic_cast<ETPhotoFunText *>(area);
        // The cast gives null for an area that is no ETPhotoFunText, so the pointer is checked
        // before it is used.
        if (text && text->isSpineText())
            texts << text;
    }
    return texts;
}

} // namespace

// Tests that use a `book` from m_fixture do not delete it; documents of the other kinds are mostly
// locals on the stack.
class TestDocumentKinds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void calendarYearIsTheNextOne();
    void olderFilesAreSavedAsProjects_data();
    void olderFilesAreSavedAsProjects();
    void pageCountSteps();
    void previewTemplatesOfTheirKind();
    void photoBookFromItsPreview();
    void cardProductType();
    void spineTextFollowsTypeAndTheme();
    void sameThemeChangesNothing();
    void saveAsOnlyTrueWhenWritten();
    void saveAsTriedAgainWithTheChosenName();
    void aNameTooLongIsRefusedBeforeAnythingIsWritten();
    void sortedCollectionHasNoBundles();
    void conversionsWithoutATarget();
    void bookTypeForCoverTemplates_data();
    void bookTypeForCoverTemplates();

private:
    // Renewed for every test and every data row, so files saved by one do not turn up in the next.
    std::unique_ptr<ProjectFixture> m_fixture;
};

void TestDocumentKinds::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
}

void TestDocumentKinds::cleanup()
{
    // The hooks capture local variables of their tests by reference, and a failed check leaves a
    // test early. Clearing the hook here keeps a later dialog from reaching variables that no
    // longer exist.
    ETRequesterController::setFileDialogHookForTests({});
    m_fixture.reset();
}

void TestDocumentKinds::calendarYearIsTheNextOne()
{
    ETPhotoFunModelCalendar calendar;
    // Worked out from today's date, since a new calendar is meant for the coming year: made in
    // some year Y, it runs from 1 January to 31 December of Y + 1.
    const int year = QDate::currentDate().year() + 1;
    QCOMPARE(calendar.startDate(), QDate(year, 1, 1));
    QCOMPARE(calendar.secondDate(), QDate(year, 12, 31));
}

// Another suffix is replaced and a missing one is added. The project suffix is recognised whatever
// its case and is then left as written.
void TestDocumentKinds::olderFilesAreSavedAsProjects_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("kept");
    QTest::newRow("older book") << "Urlaub.pbf" << "Urlaub.qpb";
    QTest::newRow("order text") << "Urlaub.txt" << "Urlaub.qpb";
    QTest::newRow("capitals") << "Urlaub.QPB" << "Urlaub.QPB";
    QTest::newRow("no suffix") << "Urlaub" << "Urlaub.qpb";
}

// The files are not created here; the name alone decides. Absolute paths are compared, so the
// folder must stay the same too.
void TestDocumentKinds::olderFilesAreSavedAsProjects()
{
    QFETCH(QString, opened);
    QFETCH(QString, kept);
    ETPhotoFunModelFotoBook book{QFileInfo(m_fixture->path(opened))};
    QCOMPARE(book.fileInfo().absoluteFilePath(), QFileInfo(m_fixture->path(kept)).absoluteFilePath());
}

// The offered page counts start at 24 and rise in steps of 8. An index is rounded down: 31 pages
// are still index 0, 32 are index 1, and index 2 stands for 24 + 2 * 8 = 40.
void TestDocumentKinds::pageCountSteps()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    QCOMPARE(book->minPages(), 24);
    QCOMPARE(book->pageCountIndex(24 + 7), 0);
    QCOMPARE(book->pageCountIndex(24 + 8), 1);
    QCOMPARE(book->pageCountForIndex(2), 40);
    const QStringList labels = book->pageCountLabels();
    // Ten entries end at 24 + 9 * 8 = 96.
    QCOMPARE(labels.size(), 10);
    QCOMPARE(labels.first(), QStringLiteral("24 Seiten"));
    QCOMPARE(labels.last(), QStringLiteral("96 Seiten"));
    // The book follows its page list and the offer follows the count.
    QCOMPARE(book->setNormalPageCount(32, false), 8);
    QVERIFY(book->product());
}

// One gift preview is offered to three kinds of document. The gift takes its product type from it;
// the card and the photo book refuse it with a warning and remain without pages.
void TestDocumentKinds::previewTemplatesOfTheirKind()
{
    ETPhotoFunTemplate *giftPreview = m_fixture->documents().addEmptyTemplate(QStringLiteral("Tasse"));
    giftPreview->setType(ETPhotoFunTemplate::GiftKind);
    giftPreview->setProductTypeName(QStringLiteral("TASSE"));

    ETPhotoFunModelCard card;
    // Must come before the call that warns. An announced message that does not appear fails the
    // test, so this also checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, "Fehler bei ETPhotoFunPageListModel::setTemplate: mytemplate ist kein GiftPREVIEW.");
    card.setTemplate(giftPreview);
    QCOMPARE(card.productType(), ETProductType());
    QCOMPARE(card.numberOfPages(), 0);

    ETPhotoFunModelGift gift;
    gift.setTemplate(giftPreview);
    QCOMPARE(gift.productType(), ETProductType(QStringLiteral("TASSE"), ETProductType::GiftCode));

    ETPhotoFunModelFotoBook book;
    QTest::ignoreMessage(QtWarningMsg,
                         "Fehler bei ETPhotoFunPageListModel::setTemplate: mytemplate ist kein FOTOBOOKPREVIEW.");
    book.setTemplate(giftPreview);
    QCOMPARE(book.numberOfPages(), 0);
}

// Setting a preview template turns an empty book into a complete one: product type, theme, pages
// and bundles all follow from it.
void TestDocumentKinds::photoBookFromItsPreview()
{
    ETPhotoFunModelFotoBook book;
    // Connected before the template is set. The check below asks for at least one reset, leaving
    // open how many steps the page list takes.
    QSignalSpy reset(book.pageListModel(), &QAbstractItemModel::modelReset);
    book.setTemplate(ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Vorschau ALB15")));
    QCOMPARE(book.productType(), ETProductType(QStringLiteral("ALB15")));
    QCOMPARE(book.numberOfNormalPages(), book.defaultSellingPages());
    // The three additional pages are the covers and the spine, which do not count as normal pages.
    QCOMPARE(book.numberOfPages(), book.defaultSellingPages() + 3);
    QVERIFY(reset.size() >= 1);
    QCOMPARE(book.themeId(), QStringLiteral("normal"));
    // Bundles were rebuilt: covers together, then pairs.
    QCOMPARE(book.pageBundleFor(book.pages().at(1)).pages(), book.pages().mid(0, 3));
}

void TestDocumentKinds::cardProductType()
{
    ETPhotoFunModelCard card;
    const ETProductType type(QStringLiteral("KARTE"), ETProductType::GiftCode);
    card.setProductType(type);
    // The spies are created after the first type is set, so they count just the two calls below:
    // the same type again must stay silent, another one must signal exactly once.
    QSignalSpy changed(&card, &ETPhotoFunModel::productTypeChanged);
    QSignalSpy offers(&card, &ETPhotoFunModelCard::newProductSet);
    card.setProductType(type);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(offers.size(), 0);
    card.setProductType(ETProductType(QStringLiteral("KLAPPKARTE"), ETProductType::GiftCode));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(offers.size(), 1);
    // No offer of that type in the catalogue: no parameter and no product.
    QVERIFY(card.productParameter().isEmpty());
    QCOMPARE(card.product(), nullptr);
    QVERIFY(!card.createMemento());
}

// The spine text comes and goes when the product type is set, not when the theme is. The test
// therefore sets the type the book already has, simply to start that step.
void TestDocumentKinds::spineTextFollowsTypeAndTheme()
{
    // Has to run before the book is created, so that the book already meets the catalogue with
    // spine sizes.
    documentKindsSpineTexts();
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    book->setProductType(book->productType());
    QList<ETPhotoFunText *> texts = documentKindsSpineTextsOf(book);
    QCOMPARE(texts.size(), 1);
    ETPhotoFunPage *spine = book->pageListModel()->spine();
    QVERIFY(spine->containsArea(texts.first()));
    // Brings the angle into 0 to 359 first, so a rotation stored as -90 passes as well: (-90 +
    // 360) % 360 = 270.
    QCOMPARE((texts.first()->rotation() + 360) % 360, 270);
    QVERIFY(!texts.first()->isResizable());

    // More pages: still one spine text.
    QCOMPARE(book->setNormalPageCount(32, false), 8);
    QCOMPARE(documentKindsSpineTextsOf(book).size(), 1);

    // A theme without spine texts takes it away at the next type change.
    book->initTheme(ETThemeList::instance()->theme(QStringLiteral("schlicht")));
    // The new theme alone leaves the existing text in place; the next call is what removes it.
    QCOMPARE(documentKindsSpineTextsOf(book).size(), 1);
    book->setProductType(book->productType());
    QVERIFY(documentKindsSpineTextsOf(book).isEmpty());
}

// Choosing the theme that is already set must not signal a change, or the document would count as
// altered for nothing.
void TestDocumentKinds::sameThemeChangesNothing()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    QSignalSpy themes(book, &ETPhotoFunModel::themeChanged);
    book->initTheme(ETThemeList::instance()->theme(QStringLiteral("normal")));
    QCOMPARE(themes.size(), 0);
    ETPhotoFunModelCalendar calendar;
    QSignalSpy calendarThemes(&calendar, &ETPhotoFunModel::themeChanged);
    // This theme is built from the id alone and still counts as the calendar's present one.
    calendar.initTheme(ETTheme(QStringLiteral("normal")));
    QCOMPARE(calendarThemes.size(), 0);
}

void TestDocumentKinds::saveAsOnlyTrueWhenWritten()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    QStringList suggestions;
    QString answer;
    // The hook reads `answer` by reference, so the test changes the next choice by assigning to
    // it. An empty string is the dialog being cancelled.
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        suggestions << QFileInfo(request.start).fileName();
        return answer;
    });
    // Cancelled: nothing written.
    QVERIFY(!book->saveAs());
    // A folder in the way: the save fails and the user gives up; that is no success.
    answer = m_fixture->path(QStringLiteral("Ordner.qpb"));
    // A directory with the name of the target cannot be overwritten by a file, which makes the
    // save fail on any system.
    QVERIFY(QDir().mkpath(answer));
    // Replace it: yes; try again: no.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(!book->saveAs());
    answer = m_fixture->path(QStringLiteral("Buch.qpb"));
    QVERIFY(book->saveAs());
    QVERIFY(QFileInfo::exists(answer));
    QCOMPARE(book->fileInfo().fileName(), QStringLiteral("Buch.qpb"));
    // Buch.qpb exists since the save above, so this time the question about replacing has to be
    // answered.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QVERIFY(book->saveAs());
    // Once saved, the book suggests its own file name in the dialog.
    QCOMPARE(suggestions.last(), QStringLiteral("Buch.qpb"));
}

// "Speichern unter..." failed where the customer chose; "Ja" to another try opens the dialog
// on the name and folder he chose, not on the name a new book is offered.
void TestDocumentKinds::saveAsTriedAgainWithTheChosenName()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    // A plain file where the path needs a folder: nothing can be created below it, so saving there
    // fails.
    QVERIFY(LumoTest::writeFile(m_fixture->path(QStringLiteral("keinordner")), "eine Datei"));
    const QString chosen = m_fixture->path(QStringLiteral("keinordner/Urlaub am See.qpb"));
    QStringList starts;
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        starts << request.start;
        // The first dialog returns the unwritable path, the second is cancelled, which ends the
        // round of attempts. The start is recorded before the size is checked, so size 1 means the
        // first call.
        return starts.size() == 1 ? chosen : QString();
    });
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QVERIFY(!book->saveAs());
    ETRequesterController::setFileDialogHookForTests({});
    QCOMPARE(starts.size(), 2);
    // A book that has not been saved is offered the name from the text table.
    QCOMPARE(QFileInfo(starts.at(0)).fileName(), ETKeyAccountTexts::instance()->text(3) + QStringLiteral(".qpb"));
    QCOMPARE(starts.at(1), chosen);
    // A failed attempt must not leave the chosen name behind as the book's file.
    QVERIFY(book->fileInfo().fileName().isEmpty());
}

// A name whose pictures' folder "<name>_qpb-Dateien" would pass the file system's limit for a
// name is refused in "Speichern unter..." with how much too long it is, before anything is
// written, and the dialog opens on it again: one of umlauts whose folder is 3 bytes too long,
// and one of the longest name the file system takes, whose backup ("~") would not fit either.
// A name that just fits saves with its folder and its backup. A plain save under such a name
// says the same and writes nothing.
void TestDocumentKinds::aNameTooLongIsRefusedBeforeAnythingIsWritten()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    const QString folder = QFileInfo(m_fixture->path(QStringLiteral("x"))).absolutePath();
    // The limit counts bytes, not characters. An umlaut takes two bytes where file names are
    // UTF-8, so a name can be too long with far fewer letters than the limit suggests.
    const qsizetype limit = ETSafeFile::nameLimit(folder);
    // A name of that many bytes, of umlauts as far as they go.
    const auto nameOf = [](qsizetype bytes) {
        QString base = QStringLiteral("Urlaub ");
        while (QFile::encodeName(base).size() + 2 + 4 <= bytes)
            base += QStringLiteral("ä");
        while (QFile::encodeName(base).size() + 4 < bytes)
            base += QLatin1Char('e');
        return base + QStringLiteral(".qpb");
    };
    // The folder's ending "_qpb-Dateien" has 12 bytes where the file has the 4 of ".qpb", so the
    // folder name is 8 bytes longer. A file name of limit - 8 bytes gives a folder name of exactly
    // the limit.
    const QString fits = nameOf(limit - 8);
    const QString over = nameOf(limit - 8 + 3);
    const QString longest = nameOf(limit);
    // Checks the names themselves, as the rest of the test depends on their exact lengths: limit -
    // 8 + 3 = limit - 5.
    QCOMPARE(QFile::encodeName(over).size(), limit - 5);
    QCOMPARE(QFile::encodeName(longest).size(), limit);
    // Hidden and system entries are included, so a temporary file left behind would be noticed
    // too.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(folder).entryList(everything);

    const QStringList answers{over, longest, fits};
    QStringList starts;
    // What the folder held when the dialog opened again on a refused name.
    QList<QStringList> whenRefused;
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        starts << request.start;
        // The first opening comes before any attempt; the second and third each follow a refusal,
        // and that is when the folder must still be untouched.
        if (starts.size() > 1)
            whenRefused << QDir(folder).entryList(everything);
        return QDir(folder).filePath(answers.at(starts.size() - 1));
    });
    ETRequesterController::clearRecordedBoxes();
    // One answer for each of the two boxes that announce a name as too long.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QVERIFY(book->saveAs());
    QCOMPARE(starts.size(), 3);
    QCOMPARE(starts.at(1), QDir(folder).filePath(over));
    QCOMPARE(starts.at(2), QDir(folder).filePath(longest));
    // Both listings equal the one from the start, so the refusals came before anything was
    // written, not after a clean-up at the end.
    QCOMPARE(whenRefused, (QList<QStringList>{before, before}));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 2);
    for (int i = 0; i < boxes.size(); ++i) {
        for (const QString &told : {QStringLiteral("ist zu lang"), QStringLiteral("_qpb-Dateien"),
                                    QStringLiteral("höchstens %1 Byte").arg(limit),
                                    QStringLiteral("um mindestens %1 Zeichen").arg(i == 0 ? 3 : 8)})
            QVERIFY2(boxes.at(i).text.contains(told), qPrintable(boxes.at(i).text));
    }
    QCOMPARE(book->fileInfo().fileName(), fits);
    // Saved again, it keeps its backup, whose name is one byte longer.
    QVERIFY(book->save());
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(fits + QLatin1Char('~'))));

    // A new starting point, now with the saved book, its folder and the backup, for the refusal
    // that follows.
    const QStringList saved = QDir(folder).entryList(everything);
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    // Saving directly under a given name opens no dialog to correct it, so the refusal ends in
    // false after a single box.
    QVERIFY(!book->save(QFileInfo(QDir(folder).filePath(over))));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("um mindestens 3 Zeichen")));
    QCOMPARE(QDir(folder).entryList(everything), saved);
    // The refused name must not replace the one the book was last saved under.
    QCOMPARE(book->fileInfo().fileName(), fits);
}

// Two pages would be enough to form a pair, so an empty bundle list shows that this kind does not
// bundle at all. Asking for the bundle of a page is still allowed and gives one without pages.
void TestDocumentKinds::sortedCollectionHasNoBundles()
{
    ETPhotoFunModelSortedCollection collection;
    collection.insertPage(-1, ETPhotoFunPageProperties::NormalPage, collection.theme());
    collection.insertPage(0, ETPhotoFunPageProperties::NormalPage, collection.theme());
    QVERIFY(collection.pageBundles().isEmpty());
    QVERIFY(collection.pageBundleFor(collection.pages().first()).pages().isEmpty());
    QVERIFY(collection.fileSuffix().isEmpty());
    QCOMPARE(collection.product(), nullptr);
}

// A conversion that has no target returns false and leaves the book as it was. Type and page count
// are compared afterwards, because the return value alone would not reveal a conversion done
// halfway.
void TestDocumentKinds::conversionsWithoutATarget()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    const ETProductType before = book->productType();
    // The current binding and one the catalogue has no book of change nothing.
    QVERIFY(!book->convertToBinding(QStringLiteral("hardcover")));
    QVERIFY(!book->convertToBinding(QStringLiteral("softcover")));
    QVERIFY(!book->convertToProductType(ETProductType(), false));
    QCOMPARE(book->productType(), before);
    QCOMPARE(book->numberOfNormalPages(), 24);
    ETPhotoFunModelCalendar calendar;
    // Stays in force until the end of the function, so the debug line expected below can get
    // through.
    const LumoTest::DebugLinesOn debugLines;
    QTest::ignoreMessage(QtDebugMsg, "TODO: ETPhotoFunModelCalendar::convert");
    QVERIFY(!calendar.convertToBinding(QStringLiteral("hardcover")));
}

// Page types are single bits. The row with 6 combines 2 and 4, front and back, for which there is
// no one book type, so it gets 100 just like a normal page, which is no cover at all.
void TestDocumentKinds::bookTypeForCoverTemplates_data()
{
    QTest::addColumn<int>("pageTypes");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("code");
    QTest::newRow("full cover portrait") << 64 << 1 << 14;
    QTest::newRow("spine square") << 1 << 4 << 16;
    QTest::newRow("clamp front portrait") << 2 << 1 << 6;
    QTest::newRow("clamp back landscape") << 4 << 2 << 8;
    QTest::newRow("foil") << 8 << 2 << 9;
    QTest::newRow("two kinds at once") << 6 << 1 << 100;
    QTest::newRow("normal page") << 16 << 1 << 100;
}

void TestDocumentKinds::bookTypeForCoverTemplates()
{
    QFETCH(int, pageTypes);
    QFETCH(int, orientation);
    QFETCH(int, code);
    const LumoTest::DebugLinesOn debugLines;
    // Only these two page types write the debug line. Announcing it for the other rows would make
    // them fail, as the message would not come.
    if (pageTypes == 1 || pageTypes == 64)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("gibt immer softcover")));
    QCOMPARE(ETPhotoFunControllerFotoBook::currentBookTypeFor(pageTypes, orientation).code(), code);
}

// The class is declared in this source file, so its generated moc code has to be included here,
// after the declaration.
LUMO_TEST(TestDocumentKinds)
#include "tst_documentkinds.moc"
