#include "configtesthelpers.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etproducttype.h"
#include "core/etplatformindependent.h"
#include "core/etquithandler.h"
#include "core/etrundirectory.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollergift.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "templates/etphotofuntemplate.h"
#include "ui/etactionregistry.h"
#include "ui/etcontroller.h"
#include "ui/etcursorregistry.h"
#include "ui/etprogrammode.h"
#include "ui/etqualitylight.h"
#include "ui/etrequestercontroller.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// A screen controller that records what it is asked and may refuse to be left.
class RecordingController : public ETController
{
public:
    // The log belongs to the test and must outlive the controller, which keeps only the pointer.
    explicit RecordingController(QStringList *log)
        : ETController(0)
        , m_log(log)
    {
    }

    // Logs the question before answering it, so a switch that was refused can be told from one
    // that never asked. A null target is logged as 0.
    bool mayLeaveTo(ETProgramMode *target) override
    {
        *m_log << QStringLiteral("mayLeaveTo %1").arg(target ? target->id() : 0);
        return allowLeave;
    }
    void activate() override { *m_log << QStringLiteral("activate"); }
    void save() override { *m_log << QStringLiteral("save"); }
    void undo() override { *m_log << QStringLiteral("undo"); }
    void clipboardPaste() override { *m_log << QStringLiteral("paste"); }
    // Logs only the number of items and never looks into them, so a test may pass null items.
    void addList(const ETOrderableItemList &items) override
    {
        *m_log << QStringLiteral("addList %1").arg(items.size());
    }

    bool allowLeave = true;

private:
    QStringList *m_log;
};

// Logs its own name when quitting reaches it, so the order of several handlers can be read from
// the log.
class RecordingQuitHandler : public ETQuitHandler
{
public:
    RecordingQuitHandler(QStringList *log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void aboutToQuit() override { *m_log << m_name; }

private:
    QStringList *m_log;
    QString m_name;
};

// A project file of the given product name (none when empty) with pages of those types.
QByteArray projectXml(const QString &productName, const QList<int> &pageTypes, int programVersion = 1000)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fotobook version=\"1.0\" theme=\"normal\"";
    if (!productName.isEmpty())
        xml += " productname=\"" + productName.toUtf8() + "\"";
    // A gift is saved with the gift code beside its name.
    if (!productName.isEmpty() && ETProductType(productName).category() == ETProductType::OtherCategory)
        xml += " producttype=\"200\"";
    xml += " programversion=\"" + QByteArray::number(programVersion) + "\"";
    // Only type 16 counts as a normal page: the types {2, 16, 16, 4} give normalpages 2 and
    // totalpages 4.
    xml += " normalpages=\"" + QByteArray::number(pageTypes.count(16)) + "\"";
    xml += " totalpages=\"" + QByteArray::number(pageTypes.size()) + "\">\n";
    // The pages are empty elements that carry nothing but their type. A test that must tell one
    // page from another builds its own XML, as olderBooksKeepTheirCovers() does.
    for (int type : pageTypes)
        xml += "  <svg version=\"1.1\" type=\"" + QByteArray::number(type) + "\"/>\n";
    return xml + "</fotobook>\n";
}

// The editor controllers are singletons; their modes get them from the mode factories.
ETPhotoFunController *editorOfMode(int mode)
{
    switch (mode) {
    case 8:
        return ETPhotoFunControllerGift::instance();
    case 10:
        return ETPhotoFunControllerCalendar::instance();
    case 14:
        return ETPhotoFunControllerCard::instance();
    // Any other mode gets the photo-book editor, whose mode is 12.
    default:
        return ETPhotoFunControllerFotoBook::instance();
    }
}

} // namespace

class TestApplicationController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noModeBeforeFirstSwitch();
    void switching_data();
    void switching();
    void activationAnnouncesInOrder();
    void superHomePageBypassesProtocol();
    void commandsReachCurrentController();
    void pagesOfModeOrDefaults();
    void quitHandlersRunInOrder();
    void templateTypeChoosesEditor_data();
    void templateTypeChoosesEditor();
    void loadProject_data();
    void loadProject();
    void olderBooksKeepTheirCovers_data();
    void olderBooksKeepTheirCovers();
    void loadProjectRejected_data();
    void loadProjectRejected();
    void corruptProjectLogsItsPath_data();
    void corruptProjectLogsItsPath();
    void loadProjectThroughDialog_data();
    void loadProjectThroughDialog();
    void convertedProjectNeedsAName_data();
    void convertedProjectNeedsAName();

private:
    QStringList m_log;
    // One directory for all tests and rows of the class; a file stays until another row writes the
    // same name. Nothing may write "weg.qpb" here, because loadProjectThroughDialog() counts on
    // its absence.
    QTemporaryDir m_dir;
};

void TestApplicationController::init()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationController::resetForTests();
    // Answers and boxes of an earlier test must not leak into this one: a stale answer would be
    // given to the wrong box, and a stale box would upset the counts.
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    // In batch mode a box that no test expected is answered with its default. It does not stop the
    // run, but it is still recorded, so the tests that check for no boxes notice it.
    ETRequesterController::setBatchMode(true);
    m_log.clear();
}

void TestApplicationController::cleanup()
{
    // The hooks set by the tests capture locals by reference and would dangle once the test has
    // returned.
    ETRequesterController::setFileDialogHookForTests({});
    ETRequesterController::setBatchMode(false);
    ETApplicationController::resetForTests();
    ETPlatformIndependent::resetForTests();
}

// Id 16 is what the controller reports while no mode is current; ETController::isNoMode() tests
// for the same id. With no controller there is nobody to object to quitting.
void TestApplicationController::noModeBeforeFirstSwitch()
{
    ETApplicationController *controller = ETApplicationController::instance();
    QCOMPARE(controller->currentModeId(), 16);
    QVERIFY(!controller->currentController());
    QVERIFY(controller->canQuit());
    QVERIFY(!controller->isHomePageShown());
}

// The column "announced" is how often each of the three watched signals must fire: once for a real
// change, not at all otherwise. Switching to the mode already current counts as success but
// announces nothing.
void TestApplicationController::switching_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("announced");
    QTest::newRow("allowed") << "allowed" << true << 12 << 1;
    QTest::newRow("refused by mayLeaveTo") << "refuses" << false << 5 << 0;
    QTest::newRow("switching switched off") << "disallowed" << false << 5 << 0;
    QTest::newRow("same mode") << "same" << true << 5 << 0;
    // Nothing sets up mode 42, yet the switch succeeds and 42 becomes the current id.
    QTest::newRow("unknown id finds an empty mode") << "unknown" << true << 42 << 1;
}

void TestApplicationController::switching()
{
    QFETCH(QString, situation);
    QFETCH(bool, result);
    QFETCH(int, currentAfter);
    QFETCH(int, announced);
    ETApplicationController *controller = ETApplicationController::instance();
    RecordingController basket(&m_log);
    controller->mode(5)->setController(&basket);
    QVERIFY(controller->changeTo(5));
    // Both obstacles are put up only once mode 5 is current; a locked controller would already
    // refuse the switch that leads there.
    basket.allowLeave = situation != QLatin1String("refuses");
    controller->modeChangeAllowed = situation != QLatin1String("disallowed");

    // The spies start after the switch to mode 5, so they count only the switch under test.
    QSignalSpy changed(controller, &ETApplicationController::programModeChanged);
    QSignalSpy undoCleared(ETUndoManager::instance(), &ETUndoManager::queueChanged);
    QSignalSpy left(controller->mode(5), &ETProgramMode::modeActivation);
    // "same" goes to 5, "unknown" to 42, and the other situations to 12.
    const int target = situation == QLatin1String("same") ? 5 : situation == QLatin1String("unknown") ? 42 : 12;
    QCOMPARE(controller->changeTo(target), result);
    QCOMPARE(controller->currentModeId(), currentAfter);
    QCOMPARE(changed.size(), announced);
    QCOMPARE(undoCleared.size(), announced);
    QCOMPARE(left.size(), announced);
    // The question is the last entry: after a refusal neither the old controller nor the switch
    // did anything more that shows in the log.
    if (situation == QLatin1String("refuses"))
        QCOMPARE(m_log.last(), QStringLiteral("mayLeaveTo 12"));
}

// Controller and signals write into the same log, which shows their order against each other: the
// controller is activated first, then the mode reports itself active, then its multiple selection,
// and last that it is about to show.
void TestApplicationController::activationAnnouncesInOrder()
{
    ETApplicationController *controller = ETApplicationController::instance();
    ETProgramMode *mode = controller->mode(12);
    RecordingController editor(&m_log);
    mode->setController(&editor);
    // Set before the signals are connected, so the "multi 1" expected below comes from the switch
    // itself.
    mode->setMultiSelectionPossible(true);
    connect(mode, &ETProgramMode::modeActivation, this, [this](bool on) { m_log << QStringLiteral("active %1").arg(on); });
    connect(mode, &ETProgramMode::multiSelectionPossible, this,
            [this](bool on) { m_log << QStringLiteral("multi %1").arg(on); });
    connect(mode, &ETProgramMode::aboutToShow, this, [this]() { m_log << QStringLiteral("show"); });
    QVERIFY(controller->changeTo(12));
    // There is no "mayLeaveTo" entry, because before the first switch no controller is there to be
    // asked.
    QCOMPARE(m_log, QStringList({"activate", "active 1", "multi 1", "show"}));
    QCOMPARE(controller->currentController(), &editor);
}

void TestApplicationController::superHomePageBypassesProtocol()
{
    ETApplicationController *controller = ETApplicationController::instance();
    RecordingController basket(&m_log);
    // Does not hinder entering mode 5, as only leaving asks. Any regular switch away would be
    // refused from here on, so what happens below must have gone round the protocol.
    basket.allowLeave = false;
    controller->mode(5)->setController(&basket);
    QVERIFY(controller->changeTo(5));
    QSignalSpy changed(controller, &ETApplicationController::programModeChanged);
    QSignalSpy superHome(controller->mode(1), &ETProgramMode::modeActivation);
    controller->raiseSuperHomePage();
    controller->raiseSelectionScreen();
    // The two calls together activate mode 1 once, while mode 5 stays the current one and no
    // change is announced.
    QCOMPARE(superHome.size(), 1);
    QCOMPARE(controller->currentModeId(), 5);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!m_log.contains(QStringLiteral("mayLeaveTo 1")));
}

void TestApplicationController::commandsReachCurrentController()
{
    ETApplicationController *controller = ETApplicationController::instance();
    // Without a current controller the commands must simply return.
    controller->save();
    controller->undo();
    QVERIFY(m_log.isEmpty());
    RecordingController editor(&m_log);
    controller->mode(8)->setController(&editor);
    QVERIFY(controller->changeTo(8));
    // Drops the "activate" entry of the switch, so that only the commands remain.
    m_log.clear();
    controller->save();
    controller->undo();
    controller->clipboardPaste();
    controller->addList(ETOrderableItemList{nullptr, nullptr});
    // RecordingController does not override redo(), so the base class handles it and the log gets
    // no fifth entry.
    controller->redo();
    QCOMPARE(m_log, QStringList({"save", "undo", "paste", "addList 2"}));
}

void TestApplicationController::pagesOfModeOrDefaults()
{
    // Stays in force for the whole test, since the message expected further down is a debug line.
    const LumoTest::DebugLinesOn debugLines;
    ETApplicationController *controller = ETApplicationController::instance();
    QStackedWidget left;
    QStackedWidget right;
    auto *defaultLeft = new QLabel(&left);
    auto *summary = new QLabel(&left);
    left.addWidget(defaultLeft);
    left.addWidget(summary);
    controller->setStackedWidget(&left);
    controller->setModeStack(&right);
    controller->setDefaultLeftPage(defaultLeft);

    // Made without a parent: addPage() puts them on the right stack, which becomes their parent
    // and deletes them.
    auto *orderPage = new QLabel;
    auto *editorPage = new QLabel;
    controller->mode(5)->addPage(orderPage);
    controller->mode(12)->addPage(editorPage);
    // Mode 15 gets a left page but none on the right, which the last switch below relies on.
    controller->mode(15)->setLeftPage(summary);
    QCOMPARE(right.count(), 2);

    QVERIFY(controller->changeTo(12));
    QCOMPARE(right.currentWidget(), editorPage);
    QCOMPARE(left.currentWidget(), defaultLeft);
    QVERIFY(controller->changeTo(5));
    QCOMPARE(right.currentWidget(), orderPage);
    // With no page of its own on the right, mode 15 leaves the order page in front there and only
    // logs the fact. ignoreMessage() also fails the test if the message does not come.
    QTest::ignoreMessage(QtDebugMsg, "Kein Widget auf dem rechten Stack");
    QVERIFY(controller->changeTo(15));
    QCOMPARE(left.currentWidget(), summary);
    QCOMPARE(right.currentWidget(), orderPage);
    // The stacks are locals of this test, so the controller must let go of them before they are
    // destroyed.
    controller->setStackedWidget(nullptr);
    controller->setModeStack(nullptr);
}

void TestApplicationController::quitHandlersRunInOrder()
{
    RecordingQuitHandler first(&m_log, QStringLiteral("first"));
    RecordingQuitHandler second(&m_log, QStringLiteral("second"));
    RecordingQuitHandler third(&m_log, QStringLiteral("third"));
    // Added in another order than they were created and named, so the log can only match if the
    // handlers run in the order of registration.
    ETApplicationController::addQuitHandler(&second);
    ETApplicationController::addQuitHandler(&first);
    ETApplicationController::addQuitHandler(&third);
    // Asking for the subdirectory creates it, so cleanUp() has something to remove. Both it and
    // the directory above it must be gone afterwards.
    const QString runDirectory = ETRunDirectory::subDirectory(QStringLiteral("image"));
    QVERIFY(QFileInfo(runDirectory).isDir());
    ETApplicationController::cleanUp();
    QCOMPARE(m_log, QStringList({"second", "first", "third"}));
    QVERIFY(!QFileInfo::exists(runDirectory));
    QVERIFY(!QFileInfo::exists(QFileInfo(runDirectory).absolutePath()));
}

// Several template types share an editor: 4 and 64 open mode 12, while 2, 128 and 256 open mode
// 10.
void TestApplicationController::templateTypeChoosesEditor_data()
{
    QTest::addColumn<int>("templateType");
    QTest::addColumn<int>("mode");
    QTest::newRow("card") << 1 << 14;
    QTest::newRow("type 2") << 2 << 10;
    QTest::newRow("photo book") << 4 << 12;
    QTest::newRow("gift") << 8 << 8;
    QTest::newRow("photo-book preview") << 64 << 12;
    QTest::newRow("calendar preview") << 128 << 10;
    QTest::newRow("calendar") << 256 << 10;
    // The two sixteens are different things: template type 16 has no editor, and so the controller
    // keeps mode 16, which means that no mode is current.
    QTest::newRow("not handled") << 16 << 16;
}

void TestApplicationController::templateTypeChoosesEditor()
{
    QFETCH(int, templateType);
    QFETCH(int, mode);
    ETPhotoFunTemplate photoFunTemplate;
    photoFunTemplate.setType(templateType);
    // The same photo-book name in every row, calendar and gift included, so only the template type
    // can have chosen the editor.
    photoFunTemplate.setProductTypeName(QStringLiteral("ALB6"));
    if (mode == 16)
        QTest::ignoreMessage(QtWarningMsg,
                             "ETApplicationController::enterPhotoFunMode(): TemplateType 16 not handled in switch");
    ETApplicationController *controller = ETApplicationController::instance();
    controller->enterPhotoFunMode(&photoFunTemplate, nullptr, QStringLiteral("normal"));
    QCOMPARE(controller->currentModeId(), mode);
    // The calendar opens on its second spread when it has one; a spread it lacks is not
    // gone to.
    if (mode == 10) {
        ETPhotoFunControllerCalendar *calendar = ETPhotoFunControllerCalendar::instance();
        const int spreads = calendar->doublePageModel()->doublePageCount();
        // Spreads count from 0: with 7 spreads the current one is 1, with a single spread it is 0,
        // and with none the expected value is -1.
        QCOMPARE(calendar->currentDoublePage(), spreads > 1 ? 1 : spreads - 1);
    }
}

void TestApplicationController::loadProject_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("productName");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("documentClass");
    QTest::addColumn<QString>("productType");
    QTest::newRow("photo book") << "reise.qpb" << "ALB6_26" << 12 << "ETPhotoFunModelFotoBook" << "ALB6_26";
    QTest::newRow("suffix in capitals") << "REISE.QPB" << "ALB13" << 12 << "ETPhotoFunModelFotoBook" << "ALB13";
    // The product name in the file chooses the editor, not the suffix: loadProjectThroughDialog()
    // opens an ALB6_26 project from "jahr.QPC" and lands in the photo-book mode 12.
    QTest::newRow("calendar named .qpc") << "jahr.qpc" << "CAL7" << 10 << "ETPhotoFunModelCalendar" << "CAL7";
    // A name that is all suffix has an empty base name, and the project must still be saved as
    // ".qpb" beside it.
    QTest::newRow("calendar named only .qpc") << ".qpc" << "CAL7" << 10 << "ETPhotoFunModelCalendar" << "CAL7";
    QTest::newRow("gift name opens as gift") << "gruss.qpg" << "MEM1" << 8 << "ETPhotoFunModelGift" << "MEM1";
    QTest::newRow("gift named only .qpg") << ".qpg" << "MEM1" << 8 << "ETPhotoFunModelGift" << "MEM1";
    // A file without a product name opens as a photo book of type ALB9_30.
    QTest::newRow("no product name") << "alt.qpb" << "" << 12 << "ETPhotoFunModelFotoBook" << "ALB9_30";
}

void TestApplicationController::loadProject()
{
    QFETCH(QString, fileName);
    QFETCH(QString, productName);
    QFETCH(int, mode);
    QFETCH(QString, documentClass);
    QFETCH(QString, productType);
    const QString path = m_dir.filePath(fileName);
    // Two of the four pages have type 16, hence the two normal pages expected below.
    QVERIFY(LumoTest::writeFile(path, projectXml(productName, {2, 16, 16, 4})));
    ETApplicationController *controller = ETApplicationController::instance();
    controller->loadProjectFromFile(QFileInfo(path));
    QCOMPARE(controller->currentModeId(), mode);
    ETPhotoFunModel *document = editorOfMode(mode)->model();
    QVERIFY(document->inherits(qPrintable(documentClass)));
    QCOMPARE(document->productType().name(), productType);
    // The pages come from the file under its own name; saving goes to the ".qpb" beside it.
    // A gift's pages are those of its template.
    if (mode != 8)
        QCOMPARE(document->numberOfNormalPages(), 2);
    // A suffix that is already .qpb in any case is kept as it is, so "REISE.QPB" stays in
    // capitals; "jahr.qpc" and "gruss.qpg" turn into "jahr.qpb" and "gruss.qpb".
    QCOMPARE(document->fileInfo().suffix(), fileName.endsWith(QLatin1String(".QPB")) ? "QPB" : "qpb");
    QCOMPARE(document->fileInfo().completeBaseName(), QFileInfo(fileName).completeBaseName());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestApplicationController::olderBooksKeepTheirCovers_data()
{
    // The stored pages by their page types, each marked by a placeholder at x = its mark;
    // what the book's back cover, spine, front cover and pages 1 and 2 show (-1: nothing of
    // the file).
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QList<int>>("pageTypes");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<QList<int>>("shown");
    using L = QList<int>;
    // Page type 2 carries mark 1 and must end up as the front cover, type 4 carries mark 2 and
    // must end up as the back cover. The file has no spine, hence the -1 in second place, and the
    // type 16 pages follow as pages 1 and 2.
    QTest::newRow("clamp, front cover first") << "ALB6_26" << L{2, 16, 16, 4} << L{1, 11, 12, 2} << L{2, -1, 1, 11, 12};
    QTest::newRow("hardcover, front cover first")
        << "ALB15_26" << L{2, 1, 16, 16, 4} << L{1, 3, 11, 12, 2} << L{2, 3, 1, 11, 12};
    // The same five marks as in the row before, stored in another order, with the same result: the
    // type decides a page's place, not its position in the file.
    QTest::newRow("hardcover, covers first") << "ALB15_26" << L{4, 1, 2, 16, 16} << L{2, 3, 1, 11, 12}
                                              << L{2, 3, 1, 11, 12};
    // The single cover of type 8 becomes the front cover. Back cover and spine show nothing of the
    // file, though a back cover must still exist.
    QTest::newRow("A6, its one cover is the front") << "ALB9_30" << L{8, 16, 16} << L{1, 11, 12} << L{-1, -1, 1, 11, 12};
}

void TestApplicationController::olderBooksKeepTheirCovers()
{
    QFETCH(QString, productName);
    QFETCH(QList<int>, pageTypes);
    QFETCH(QList<int>, marks);
    QFETCH(QList<int>, shown);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fotobook version=\"1.0\" theme=\"normal\" productname=\""
        + productName.toUtf8() + "\" normalpages=\"" + QByteArray::number(pageTypes.count(16)) + "\" totalpages=\""
        + QByteArray::number(pageTypes.size()) + "\">\n";
    for (qsizetype i = 0; i < pageTypes.size(); ++i) {
        // The page's mark is the x of the translation, and area type 16 makes the area a
        // placeholder. The mark is read back below from the placeholder's position.
        xml += "<svg type=\"" + QByteArray::number(pageTypes.at(i)) + "\"><clipPath id=\"c\"><rect/></clipPath>"
               "<g clip-path=\"url(#c)\"><g transform=\"translate(" + QByteArray::number(marks.at(i)) + ",10)\" "
               "areatype=\"16\"><g transform=\"rotate(0,0,0)\"><clipPath id=\"d\"><rect x=\"0\" y=\"0\" "
               "width=\"100\" height=\"100\"/></clipPath><g clip-path=\"url(#d)\"><rect/></g></g></g></g></svg>\n";
    }
    const QString path = m_dir.filePath(QStringLiteral("alt.qpb"));
    QVERIFY(LumoTest::writeFile(path, xml + "</fotobook>\n"));
    ETApplicationController::instance()->loadProjectFromFile(QFileInfo(path));
    const ETPhotoFunModel *book = ETPhotoFunControllerFotoBook::instance()->model();
    QVERIFY(book);
    const ETPhotoFunPageListModel *pages = book->pageListModel();
    const auto mark = [](const ETPhotoFunPage *page) {
        if (!page)
            return -1;
        // Exactly one placeholder is accepted. A page with none or with several reads as -1, so
        // content put twice on one page is noticed as well.
        const ETPhotoFunAreaList placeholders = page->areasOfType(ETPhotoFunArea::DummyType);
        return placeholders.size() == 1 ? placeholders.first()->positionRect().x() : -1;
    };
    const QList<int> seen{mark(pages->backCover()), mark(pages->spine()), mark(pages->frontCover()),
                          mark(pages->pageByNumber(1)), mark(pages->pageByNumber(2))};
    QCOMPARE(seen, shown);
    // A mark of -1 can mean a missing page or an empty one; both covers must be there in either
    // case.
    QVERIFY(pages->frontCover() && pages->backCover());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestApplicationController::loadProjectRejected_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("boxText");
    // Fragments of the box texts, one for each cause. The test looks for the fragment within the
    // text, so the rest of the wording is free.
    const QString damaged = QStringLiteral("beschädigt oder unvollständig");
    const QString newer = QStringLiteral("neueren Softwareversion");
    const QString unknown = QStringLiteral("nicht im Produktkatalog");
    const QByteArray book = projectXml(QStringLiteral("ALB6_26"), {16, 16});
    // Half of a book that would load when whole, so nothing but the cut can be the reason for the
    // refusal.
    QTest::newRow("truncated") << "kaputt.qpb" << book.left(book.size() / 2) << damaged;
    QTest::newRow("not XML") << "kaputt.qpb" << QByteArray("\x89PNG\r\n\x1a\n") << damaged;
    QTest::newRow("empty") << "kaputt.qpb" << QByteArray() << damaged;
    QTest::newRow("order text without product") << "kaputt.txt" << QByteArray("[MAIN]\r\nVERSION=3\r\n") << damaged;
    QTest::newRow("older book not readable") << "kaputt.pbf" << QByteArray("kein Buch") << damaged;
    QTest::newRow("unknown photo book") << "kaputt.qpb" << projectXml(QStringLiteral("ALB99_26"), {16, 16}) << unknown;
    QTest::newRow("unknown product name") << "kaputt.qpb" << projectXml(QStringLiteral("XYZ"), {16}) << unknown;
    QTest::newRow("order text of an unknown product")
        << "kaputt.txt" << QByteArray("[MAIN]\r\nVERSION=3\r\n[PRODUCT]\n[PHOTOPRODUCT]\n(ALBUM)\nTYPE=ALB99_26\n")
        << unknown;
    // The version is far above that of any real program and still fits into an int.
    QTest::newRow("newer program version")
        << "kaputt.qpb" << projectXml(QStringLiteral("ALB6_26"), {16, 16}, 2000000000) << newer;
    // Types 2 and 4 are covers only, so the file states normalpages 0.
    QTest::newRow("no normal page") << "kaputt.qpb" << projectXml(QStringLiteral("ALB6_26"), {2, 4})
                                    << QStringLiteral("keine Seiten");
}

void TestApplicationController::loadProjectRejected()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, boxText);
    const QString path = m_dir.filePath(fileName);
    QVERIFY(LumoTest::writeFile(path, content));
    ETApplicationController *controller = ETApplicationController::instance();
    // A known starting point: that mode 2 is still current afterwards shows that a rejected file
    // leaves the customer where he was.
    QVERIFY(controller->changeTo(2));
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    controller->loadProjectFromFile(QFileInfo(path));
    QCOMPARE(controller->currentModeId(), 2);
    // One box, the one that names the cause.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Fotobuch laden"));
    QVERIFY2(boxes.first().text.contains(boxText), qPrintable(boxes.first().text));
    QCOMPARE(boxes.first().answer, int(ETRequesterController::Ok));
}

void TestApplicationController::corruptProjectLogsItsPath_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute name") << false;
    QTest::newRow("name relative to the working directory") << true;
}

void TestApplicationController::corruptProjectLogsItsPath()
{
    QFETCH(bool, relative);
    const QString path = m_dir.filePath(QStringLiteral("kaputt.qpb"));
    QVERIFY(LumoTest::writeFile(path, "<fotobook"));
    const QString name = relative ? QDir::current().relativeFilePath(path) : path;
    // Checks the premise of the row: relativeFilePath() gives back an absolute path when the two
    // places have no common root, as on different Windows drives.
    QCOMPARE(QFileInfo(name).isRelative(), relative);

    // Must exist before the load, since it can only collect warnings given while it lives. The box
    // that reports the damaged file needs no queued answer, as batch mode answers it.
    const CapturedWarnings warnings;
    ETApplicationController::instance()->loadProjectFromFile(QFileInfo(name));
    // The file's own absolute path, never joined to the working directory.
    QVERIFY2(warnings.messages().contains(QStringLiteral("Could not open config file: ") + path),
             qPrintable(warnings.messages().join(QLatin1Char('\n'))));
}

// "answer" is the name chosen in the dialog, "existing" the file that is really on disk. The first
// row differs in the two: "book" is chosen and "book.qpb" is opened.
void TestApplicationController::loadProjectThroughDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("warning");
    QTest::newRow("name without suffix gets .qpb") << "book" << "book.qpb" << 12 << "";
    QTest::newRow(".QPC in capitals keeps its name") << "jahr.QPC" << "jahr.QPC" << 12 << "";
    QTest::newRow("nothing chosen") << "" << "" << 2
                                    << "ETApplicationController::loadProjectFromFile() No Name given. Not Loaded";
    // "weg" exists, "weg.qpb" does not: the suffix is added first, and the missing file is only logged.
    QTest::newRow("chosen file missing") << "weg" << "weg" << 2
                                         << "ETApplicationController::loadProjectFromFile() File does not exist";
}

void TestApplicationController::loadProjectThroughDialog()
{
    QFETCH(QString, answer);
    QFETCH(QString, existing);
    QFETCH(int, mode);
    QFETCH(QString, warning);
    if (!existing.isEmpty())
        QVERIFY(LumoTest::writeFile(m_dir.filePath(existing), projectXml(QStringLiteral("ALB6_26"), {16})));
    QString caption;
    // An empty answer stands for a cancelled dialog. It must not go through filePath(), which
    // would make a path in the temporary directory of it.
    const QString chosen = answer.isEmpty() ? QString() : m_dir.filePath(answer);
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        caption = request.caption;
        return chosen;
    });
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    ETApplicationController *controller = ETApplicationController::instance();
    controller->loadProjectFromFile();
    QCOMPARE(caption, QStringLiteral("Bitte wählen Sie ein Projekt"));
    // The test never changes the mode itself, and init() leaves it at 16. That the failed rows end
    // in mode 2 means that the call without a file goes there on its own.
    QCOMPARE(controller->currentModeId(), mode);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

// Two kinds of file that are not saved under their own name: an order text, which is converted,
// and a project with another suffix. Both are called "Urlaub" and so get the name "Urlaub.qpb".
void TestApplicationController::convertedProjectNeedsAName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("order text") << "Urlaub.txt"
                                << QByteArray("[MAIN]\r\nVERSION=3\r\n[PRODUCT]\n[PHOTOPRODUCT]\n(ALBUM)\n"
                                              "TYPE=ALB6_26\nALMAXPAGE=26\n");
    QTest::newRow("project named .qpc") << "Urlaub.qpc" << projectXml(QStringLiteral("ALB6_26"), {16, 16});
}

void TestApplicationController::convertedProjectNeedsAName()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A directory for each row, apart from m_dir, so that the files saved in the first row are not
    // in the way of the second.
    const QTemporaryDir dir;
    // Another project has the name the opened one is given.
    const QString other = dir.filePath(QStringLiteral("Urlaub.qpb"));
    // Four pages against the two of the .qpc project, so the bytes would differ if the opened
    // project were written over this one.
    const QByteArray otherContent = projectXml(QStringLiteral("ALB6_26"), {16, 16, 16, 16});
    QVERIFY(LumoTest::writeFile(other, otherContent));
    QVERIFY(LumoTest::writeFile(dir.filePath(fileName), content));
    ETApplicationController *controller = ETApplicationController::instance();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    // save() and canQuit() go to the controller of the current mode, so mode 12 must have this
    // editor.
    controller->mode(12)->setController(editor);
    controller->loadProjectFromFile(QFileInfo(dir.filePath(fileName)));
    QCOMPARE(controller->currentModeId(), 12);
    ETPhotoFunModel *document = editor->model();
    // The document already bears the other project's name, but nothing has been written yet; the
    // name is only what saving will suggest.
    QCOMPARE(document->fileInfo().absoluteFilePath(), QFileInfo(other).absoluteFilePath());
    const int normalPages = document->numberOfNormalPages();
    QVERIFY(normalPages > 0);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());

    // Saving asks for a name. Keeping the other project's name asks before replacing it; the
    // customer says no and then cancels the dialog.
    QStringList offered;
    QString answer = other;
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        offered << QFileInfo(request.start).fileName();
        // Each answer is given once: the first dialog returns the other project's path and the
        // next an empty string, which cancels it.
        return std::exchange(answer, QString());
    });
    // For the question whether to replace the existing file.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    controller->save();
    // The dialog came twice, as the "No" leads back to it, and offered the same name both times.
    QCOMPARE(offered, QStringList({QStringLiteral("Urlaub.qpb"), QStringLiteral("Urlaub.qpb")}));
    QCOMPARE(bytesOf(other), otherContent);
    QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("existiert bereits")), qPrintable(boxes.first().text));

    // Unsaved as it is, leaving asks to save it.
    ETRequesterController::clearRecordedBoxes();
    // Cancel must stop the quitting and keep the document: the editor still holds the same object
    // afterwards.
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QVERIFY(!controller->canQuit());
    boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("Änderungen speichern")), qPrintable(boxes.first().text));
    QCOMPARE(editor->model(), document);

    // A name of its own: saved there, the other project untouched; later saves go there
    // without a dialog, and the book reads back from disk.
    const QString chosen = dir.filePath(QStringLiteral("Urlaub 2.qpb"));
    // The hook is still set and refers to this variable, so the next dialog returns the new path.
    answer = chosen;
    offered.clear();
    ETRequesterController::clearRecordedBoxes();
    controller->save();
    QCOMPARE(offered.size(), 1);
    QCOMPARE(document->fileInfo().absoluteFilePath(), QFileInfo(chosen).absoluteFilePath());
    QCOMPARE(bytesOf(other), otherContent);
    // The answer has been used up. A dialog opened here by mistake would show as a second entry in
    // the list of offered names.
    controller->save();
    QCOMPARE(offered.size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    // With everything saved, quitting is allowed without a question.
    QVERIFY(controller->canQuit());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    controller->loadProjectFromFile(QFileInfo(chosen));
    QCOMPARE(editor->model()->numberOfNormalPages(), normalPages);
    QCOMPARE(editor->model()->fileInfo().absoluteFilePath(), QFileInfo(chosen).absoluteFilePath());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

// Program modes' cursors, the controller base and the shared actions.
class TestModesAndControllers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cursorForHandle_data();
    void cursorForHandle();
    void unknownKindBecomesArrow();
    void rotateCursorTurnsBitmapAndHotSpot();
    void missingBitmapsFallBackToShapes();
    void controlGroupsOnEmptyIds();
    void qualityLightIsGroup45();
    void disablingLeavesActionsCheckable();
    void sharedActions();
    void orderModes_data();
    void orderModes();

private:
    // Never gets a file, so it can stand in for a resource directory in which the cursor bitmaps
    // are missing.
    QTemporaryDir m_empty;
};

void TestModesAndControllers::init()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    // The registry keeps the cursors it has made; without the reset, a test could get one made
    // from another resource directory.
    ETCursorRegistry::resetForTests();
}

void TestModesAndControllers::cleanup()
{
    ETCursorRegistry::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestModesAndControllers::cursorForHandle_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<int>("kind");
    // Indexed by handle, so it needs an entry for each of 0 to 11. Handles 1 to 8 are mirrored: h
    // and 9 - h share a kind, as with 1 and 8 (kind 4) or 4 and 5 (kind 2).
    const int kinds[] = {0, 4, 1, 3, 2, 2, 3, 1, 4, 5, 7, 0};
    for (int handle = 0; handle <= 11; ++handle)
        QTest::addRow("handle %d", handle) << handle << kinds[handle];
}

void TestModesAndControllers::cursorForHandle()
{
    QFETCH(int, handle);
    QFETCH(int, kind);
    QCOMPARE(ETCursorRegistry::kindForHandle(handle), kind);
    // At 30 degrees the bitmap kinds need a turned bitmap, while kinds 0 and 5 are plain Qt shapes
    // and have nothing to turn.
    const QCursor cursor = ETCursorRegistry::instance()->resizeCursor(handle, 30);
    if (kind == 0)
        QCOMPARE(cursor.shape(), Qt::ArrowCursor);
    else if (kind == 5)
        QCOMPARE(cursor.shape(), Qt::SizeAllCursor);
    else
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
}

void TestModesAndControllers::unknownKindBecomesArrow()
{
    ETCursorRegistry *registry = ETCursorRegistry::instance();
    QVERIFY(!registry->hasEntry(42));
    QCOMPARE(registry->cursor(42, 90).shape(), Qt::ArrowCursor);
    // Asking for the unknown kind has made an entry for it, with the arrow as its cursor.
    QVERIFY(registry->hasEntry(42));
    QCOMPARE(registry->cursor(5, 0).shape(), Qt::SizeAllCursor);
    QCOMPARE(registry->cursor(5, 123).shape(), Qt::SizeAllCursor);
}

void TestModesAndControllers::rotateCursorTurnsBitmapAndHotSpot()
{
    const QImage file =
        QImage(LumoTest::shippedResource(QStringLiteral("cursor/cursor_rotate_bitmap.bmp"))).convertToFormat(QImage::Format_Mono);
    QCOMPARE(file.size(), QSize(32, 32));
    // Compares by brightness and not by pixel index, because two mono images may use 0 and 1 for
    // opposite colours.
    const auto black = [](const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    ETCursorRegistry *registry = ETCursorRegistry::instance();
    // Quarter turns only: they move each pixel onto another and keep the 32 x 32 size, so the
    // images can be compared pixel by pixel.
    for (int angle : {0, 90}) {
        const QCursor cursor = registry->cursor(ETCursorRegistry::Rotate, angle);
        QCOMPARE(cursor.hotSpot(), QPoint(15, 15));
        const QImage turned = cursor.bitmap().toImage();
        const QImage expected = file.transformed(QTransform().rotate(angle));
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differing += black(turned, x, y) != black(expected, x, y);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ at %2 degrees").arg(differing).arg(angle)));
    }
}

void TestModesAndControllers::missingBitmapsFallBackToShapes()
{
    // Both the resource directory and its copy point to the empty directory, so that the bitmaps
    // are not found by way of the other one.
    ETPlatformIndependent::setResourceDirectory(m_empty.path());
    ETPlatformIndependent::setResourceDirectoryCopy(m_empty.path());
    ETCursorRegistry *registry = ETCursorRegistry::instance();
    QCOMPARE(registry->cursor(1, 45).shape(), Qt::SizeVerCursor);
    QCOMPARE(registry->cursor(2, 0).shape(), Qt::SizeHorCursor);
    QCOMPARE(registry->cursor(3, 0).shape(), Qt::SizeBDiagCursor);
    QCOMPARE(registry->cursor(4, 0).shape(), Qt::SizeFDiagCursor);
    QCOMPARE(registry->cursor(7, 90).shape(), Qt::CrossCursor);
}

// Commands for groups that have no widgets must pass without effect, and asking for such a group
// gives an empty one, never null.
void TestModesAndControllers::controlGroupsOnEmptyIds()
{
    ETController controller(0);
    controller.setEnabled(3, false);
    controller.setComboItems(4, {QStringLiteral("a")}, QStringLiteral("a"));
    controller.setLabelText(5, QStringLiteral("x"));
    controller.setQualityLight(2);
    QVERIFY(!controller.pushButton(6));
    for (int id : {3, 4, 5, 6, 45})
        QVERIFY(controller.controlGroup(id)->widgets.widgets().isEmpty());

    QComboBox box;
    controller.addWidget(4, &box);
    controller.setComboItems(4, {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"));
    QCOMPARE(box.count(), 2);
    // The same object each time: a group is kept once it has been made.
    QCOMPARE(controller.controlGroup(4), controller.controlGroup(4));
}

void TestModesAndControllers::qualityLightIsGroup45()
{
    ETController controller(0);
    ETQualityLight inGroup;
    ETQualityLight elsewhere;
    controller.addWidget(45, &inGroup);
    // This light is in group 3 and the level set below is 3 too, so mistaking the level for a
    // group id would show. It must keep -1, the level of a light that was never set.
    controller.addWidget(3, &elsewhere);
    controller.setQualityLight(3);
    QCOMPARE(inGroup.level(), 3);
    QCOMPARE(elsewhere.level(), -1);
}

void TestModesAndControllers::disablingLeavesActionsCheckable()
{
    ETController controller(0);
    QAction zoom;
    QLabel label;
    controller.addWidget(15, &label);
    controller.controlGroup(15)->actions.append({0, &zoom});
    controller.setEnabled(15, false);
    QVERIFY(!label.isEnabled());
    QVERIFY(!zoom.isEnabled());
    // Nothing in the test makes the action checkable, and a new QAction is not, so setEnabled()
    // has done it even while disabling.
    QVERIFY(zoom.isCheckable());
    controller.setEnabled(15, true);
    QVERIFY(zoom.isEnabled());
    // The base controller lets itself be left, even towards no mode.
    QVERIFY(controller.mayLeaveTo(nullptr));
}

void TestModesAndControllers::sharedActions()
{
    ETActionRegistry *registry = ETActionRegistry::instance();
    QAction *remove = registry->action(0);
    QCOMPARE(remove->text(), QStringLiteral("Auswahl entfernen"));
    QCOMPARE(remove->shortcut(), QKeySequence(Qt::Key_Delete));
    QVERIFY(!remove->isCheckable());
    QAction *optimise = registry->action(1);
    QCOMPARE(optimise->text(), QStringLiteral("Optimierung"));
    QCOMPARE(optimise->shortcut(), QKeySequence(Qt::Key_O));
    QVERIFY(optimise->isCheckable());
    // Qt uses the action's text as its tool tip when none is set, so the first action needs none
    // of its own.
    QCOMPARE(remove->toolTip(), QStringLiteral("Auswahl entfernen"));
    QCOMPARE(optimise->toolTip(), QStringLiteral("Die Automatische Optimierung (Schärfe, Farbe, Kontrast)\n"
                                                 "verbessert die Ausbelichtung von Bildern, die direkt\n"
                                                 "aus einer Digitalkamera stammen.\n"
                                                 "Wenn Sie die Bilder nachbearbeitet haben oder\n"
                                                 "eingescannte Bilder verwenden, sollten Sie die\n"
                                                 "Optimierung ausschalten."));

    // An id without a definition gives an empty action without a parent, and the same one when
    // asked again.
    QAction *seven = registry->action(7);
    QVERIFY(seven->text().isEmpty());
    QVERIFY(!seven->parent());
    QCOMPARE(registry->action(7), seven);

    QSignalSpy toggled(optimise, &QAction::toggled);
    QVERIFY(registry->connectToggled(1, optimise, SLOT(setVisible(bool))));
    optimise->toggle();
    QCOMPARE(toggled.size(), 1);
    // The actions are shared by the whole process, so the second toggle puts the checked state
    // back.
    optimise->toggle();
}

void TestModesAndControllers::orderModes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("orderMode");
    for (int id : {1, 2, 3, 4, 6, 8, 10, 12, 14, 16})
        QTest::addRow("mode %d", id) << id << false;
    // The odd ids from 5 to 15; 1 and 3 are odd as well but belong to the other group above.
    for (int id : {5, 7, 9, 11, 13, 15})
        QTest::addRow("mode %d", id) << id << true;
}

void TestModesAndControllers::orderModes()
{
    QFETCH(int, id);
    QFETCH(bool, orderMode);
    ETProgramMode mode(id);
    QCOMPARE(ETController::isOrderMode(&mode), orderMode);
    // Id 16 and a null mode both count as no mode, and neither is an order mode.
    QCOMPARE(ETController::isNoMode(&mode), id == 16);
    QVERIFY(!ETController::isOrderMode(nullptr));
    QVERIFY(ETController::isNoMode(nullptr));
}

LUMO_TEST(TestApplicationController)
LUMO_TEST(TestModesAndControllers)
#include "tst_applicationcontroller.moc"
