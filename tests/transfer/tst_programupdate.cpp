/*
 * Runs the program updater end to end against an order server started as a child process, which
 * serves both the version answers and the update files. The shared setup builds those files and
 * starts the server once; before each test the singletons are reset and an exit handler is set
 * that records codes. A test first queues its answers for the message boxes and installs its
 * dialog answerers or file dialog hook, because the updater blocks in modal dialogs until it is
 * done. Afterwards it compares what is left: files in the user data directory, archives still
 * waiting, box texts, download counts and exit codes.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderserverprocess.h"
#include "zipwriter.h"

#include "app/etapplicationcontroller.h"
#include "app/lumoapplication.h"
#include "platform/signals/etterminationnotifier.h"
#include "ui/etheadlinecontroller.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "core/etversionconfig.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etorderxmlbuilder.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etprogramupdatedescriptiondialog.h"
#include "ui/etprogramupdatedialog.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <memory>

namespace {

using Rc = ETRequesterController;

// The name is joined without being normalised, so "../x" yields a path beside the user data
// directory. The test of hostile archives relies on this to look for an escaped file.
QString updateUserData(const QString &name = QString())
{
    const QString base = ETPlatformIndependent::userDataDirectory();
    return name.isEmpty() ? base : base + QLatin1Char('/') + name;
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// Comparing with non-empty content therefore also proves that the file exists; comparing two
// results proves something only if one is known to be non-empty.
QByteArray updateFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of the boxes shown since the last clear.
QStringList updateBoxTexts()
{
    QStringList texts;
    const QList<Rc::Box> boxes = Rc::recordedBoxes();
    for (const Rc::Box &box : boxes)
        texts << box.text;
    return texts;
}

bool updateBoxesContain(const QString &part)
{
    // The list is kept in a local because both iterators have to come from the same container.
    // With no box recorded the result is false.
    const QStringList texts = updateBoxTexts();
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return text.contains(part); });
}

// Answers the next modal dialog of type T once it shows, by calling `answer` on it.
template<typename T>
class DialogAnswerer
{
public:
    // The updater's dialogs block their caller, so the answer has to come from inside the dialog's
    // own event loop. A timer polls the top-level windows every 10 ms and fires there. The object
    // must therefore exist before the blocking call and stay in scope until it returns. If no such
    // dialog shows, the timer ticks on until destruction and seen() stays 0.
    explicit DialogAnswerer(std::function<void(T *)> answer)
    {
        m_timer.setInterval(10);
        // The lambda holds `this`, which is sound because the timer is a member: the connection
        // ends with the sender, and a QTimer cannot be copied, so the object cannot be copied away
        // from its captured address either.
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                auto *dialog = qobject_cast<T *>(window);
                if (dialog && dialog->isVisible()) {
                    // Stopping and counting come before the answer, since the answer may run an
                    // event loop of its own; a timer still active would then answer the same
                    // dialog twice. It is not started again, so one instance answers one dialog.
                    m_timer.stop();
                    ++m_seen;
                    answer(dialog);
                    return;
                }
            }
        });
        m_timer.start();
    }
    int seen() const { return m_seen; }

private:
    QTimer m_timer;
    int m_seen = 0;
};

// A version answer with the given content, as the server would send it.
QString versionAnswerText(const QString &content)
{
    // The content goes in as it is, so callers pass finished XML, with texts already escaped by
    // updateElement(). An empty content gives an answer that announces nothing.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<version_answer><head><errorcode>0</errorcode>"
                          "<errortext></errortext></head><content>%1</content></version_answer>")
        .arg(content);
}

QString updateElement(const QString &version, const QString &link, const QString &description = QStringLiteral("d"))
{
    // The three values are filled in by one arg() call, which does not search inserted text for
    // place markers. With chained calls a link holding an encoded address, such as
    // "http%3A%2F%2F", would have its "%3" replaced by the description. Escaping covers quotes,
    // angle brackets and ampersands, so a link with a query stays a valid attribute and the XML
    // parser gives the original text back.
    return QStringLiteral("<update version=\"%1\" link=\"%2\">%3</update>")
        .arg(version.toHtmlEscaped(), link.toHtmlEscaped(), description.toHtmlEscaped());
}

// The controller address with switches; the values are encoded, so that a value may hold
// a query or a document of its own.
QString controllerWith(const OrderServerProcess &server, const QList<QPair<QString, QString>> &switches)
{
    // For example, update = minor and links = 2 become "update=minor&links=2". The keys are not
    // encoded, so they have to be plain words.
    QStringList items;
    for (const auto &item : switches)
        items << item.first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(item.second));
    return server.controller(items.join(QLatin1Char('&')));
}

} // namespace

// The program update against the local order server: the check at start, the version
// answer, resource updates unpacked into the per-user data directory, installers that are
// only saved, and the updater's command list.
class TestProgramUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so every row of a table starts from the same state.
    void init();
    void cleanup();
    void cleanupTestCase();

    void versionRequest();
    void versionAnswer_data();
    void versionAnswer();
    void serverVersionAnswers_data();
    void serverVersionAnswers();
    void checkDueAfterTheInterval_data();
    void checkDueAfterTheInterval();
    void laterWithoutAutomaticSearchCountsAsCheck();
    void description();
    void upToDate();
    void declinedDescription();
    void minorUpdateOfTwoArchives();
    void hostileArchiveInstallsNothing_data();
    void hostileArchiveInstallsNothing();
    void refusedDownloads_data();
    void refusedDownloads();
    void upperCaseExeIsNoInstaller();
    void majorUpdateIsOnlySaved();
    void savingCancelled();
    void installerNotWritable();
    void downloadCancelled();
    void terminationWhileTheBoxIsOpen();
    void updaterArguments();
    void updaterReceivesItsCommands_data();
    void updaterReceivesItsCommands();

private:
    // Runs exec() against the controller address, answering the description dialog with
    // yes or no.
    bool runUpdate(const QString &controller, bool install);
    // The update folder of the run directory, where archives wait for their installation.
    static QStringList waitingDownloads();

    // Root folder given to the server, which must outlive it. Members are destroyed in reverse
    // order, so being declared before m_server keeps the files in place until the server has gone.
    std::unique_ptr<QTemporaryDir> m_downloads;
    std::unique_ptr<OrderServerProcess> m_server;
    // Codes passed to the exit handler that init() installs. An empty list means that the handler
    // was not called during the test.
    QList<int> m_exitCodes;
};

void TestProgramUpdate::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");

    // The files the server's version answers announce.
    m_downloads = std::make_unique<QTemporaryDir>();
    // The links in the tests read /downloads/updates/..., where /downloads stands for the folder
    // handed to the server; hence this subfolder.
    const QString updates = m_downloads->filePath(QStringLiteral("updates"));
    QVERIFY(QDir().mkpath(updates));
    // The two archives hold different files, so both must have been unpacked for the test to find
    // all of them. Everything lies below updatetest/, which lets cleanup() undo an installation by
    // removing one folder. The first archive has no entry for templates/ and the second none for
    // updatetest/, so unpacking has to create missing parent folders itself.
    QVERIFY(ZipWriter::write(updates + QStringLiteral("/update-1.zip"),
                             {{"updatetest/", {}, ZipWriter::Entry::Folder},
                              {"updatetest/one.txt", "first archive"},
                              {"updatetest/templates/one.xml", "<templates/>"}}));
    QVERIFY(ZipWriter::write(updates + QStringLiteral("/update-2.zip"), {{"updatetest/two.txt", "second archive"}}));
    QVERIFY(LumoTest::writeFile(updates + QStringLiteral("/setup-1.exe"), QByteArray("MZ first installer")));
    QVERIFY(LumoTest::writeFile(updates + QStringLiteral("/setup-2.exe"), QByteArray("MZ second installer")));
    QVERIFY(LumoTest::writeFile(updates + QStringLiteral("/SETUP.EXE"), QByteArray("MZ upper-case installer")));
    // Each archive begins with the harmless updatetest/fine.txt and carries the forbidden entry
    // after it. Since the test expects no updatetest folder at all, an installer that unpacks
    // entry by entry and stops at the bad one would fail. The ELF bytes are written as two
    // literals because the E would otherwise be read as a further hex digit of \x7f.
    const QList<QPair<QString, QList<ZipWriter::Entry>>> hostile = {
        {QStringLiteral("parent.zip"), {{"updatetest/fine.txt", "x"}, {"../x", "escaped"}}},
        {QStringLiteral("absolute.zip"), {{"updatetest/fine.txt", "x"}, {"/tmp/lumo-absolute-update", "escaped"}}},
        {QStringLiteral("symlink.zip"), {{"updatetest/fine.txt", "x"}, {"updatetest/link", "/etc/passwd", ZipWriter::Entry::Symlink}}},
        {QStringLiteral("library.zip"), {{"updatetest/fine.txt", "x"}, {"updatetest/libplugin.so.1", "data"}}},
        {QStringLiteral("elf.zip"), {{"updatetest/fine.txt", "x"}, {"updatetest/tool.dat", QByteArray("\x7f" "ELF\2\1\1", 7)}}},
        {QStringLiteral("script.zip"), {{"updatetest/fine.txt", "x"}, {"updatetest/readme.txt", "#!/bin/sh\nrm -rf ~\n"}}},
        {QStringLiteral("badcrc.zip"), {{"updatetest/fine.txt", "x"}, {"updatetest/bad.txt", "bad", ZipWriter::Entry::BadCrc}}},
        // Files that decide whom the program trusts and what it keeps of its orders.
        {QStringLiteral("trust.zip"), {{"updatetest/fine.txt", "x"}, {"ca-bundle.crt", "-----BEGIN CERTIFICATE-----\n"}}},
        {QStringLiteral("trustcase.zip"), {{"updatetest/fine.txt", "x"}, {"./CA-Bundle.crt", "-----BEGIN CERTIFICATE-----\n"}}},
        {QStringLiteral("servers.zip"), {{"updatetest/fine.txt", "x"}, {"zaro_servers.xml", "<zaro_servers/>"}}},
        {QStringLiteral("orderlog.zip"), {{"updatetest/fine.txt", "x"}, {"orderlog/2026.txt", "forged"}}},
    };
    for (const auto &archive : hostile)
        QVERIFY(ZipWriter::write(updates + QLatin1Char('/') + archive.first, archive.second));
    // An archive entry that asks to be executable.
    QVERIFY(ZipWriter::write(updates + QStringLiteral("/executable.zip"), {{"updatetest/fine.txt", "x"}}));
    {
        // The mode is patched in afterwards. In a zip central directory header, which starts with
        // PK 01 02, the external attributes lie at offset 38, and their upper 16 bits carry the
        // Unix mode: 0100755 is a regular file with rwxr-xr-x, so the field becomes 0x81ED0000,
        // stored as 00 00 ED 81. The block closes the file, which flushes it before the server
        // hands it out.
        QFile file(updates + QStringLiteral("/executable.zip"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        // A local file header comes before the central directory, so a genuine hit is above 0;
        // indexOf() gives -1 when the signature is not found.
        QVERIFY(directory > 0);
        qToLittleEndian<quint32>(0100755u << 16, bytes.data() + directory + 38);
        // Reading moved the position to the end, hence the seek. The length is unchanged, so
        // writing over the old bytes leaves nothing stale behind them.
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    }

    m_server = std::make_unique<OrderServerProcess>(
        QStringList{QStringLiteral("--downloads"), m_downloads->path(), QStringLiteral("--keep-requests")});
    QVERIFY(m_server->isListening());
    // The bundle lies in the user data directory as ca-bundle.crt. Without it the https
    // connections to the local server would not verify, and the trust rows of the hostile archive
    // test would have no file to protect.
    QVERIFY(OrderServerProcess::installCaBundle());
}

void TestProgramUpdate::init()
{
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETNetworking::resetForTests();
    ETProgramUpdateController::instance()->resetForTests();
    Rc::clearAnswers();
    Rc::clearRecordedBoxes();
    ETShutdown::resetForTests();
    m_exitCodes.clear();
    // Recording the code in place of ending the process lets a test carry on after the updater has
    // asked to quit, and then check the code.
    ETShutdown::setExitHandler([this](int code) { m_exitCodes.append(code); });
}

// Qt Test calls this after a failed test too, so files left by an installation that should have
// been refused do not reach the next row.
void TestProgramUpdate::cleanup()
{
    m_server->showOutputIfFailed();
    QDir(updateUserData(QStringLiteral("updatetest"))).removeRecursively();
    QFile::remove(QStringLiteral("/tmp/lumo-absolute-update"));
    // SETUP.EXE, for one, stays in this folder after its test, and other tests expect
    // waitingDownloads() to be empty.
    QDir(ETRunDirectory::subDirectory(QStringLiteral("update"))).removeRecursively();
    // The hooks capture local variables of their test by reference, so they have to be dropped
    // before another test can open a file dialog.
    Rc::setFileDialogHookForTests(nullptr);
    ETProgramUpdateController::setUpdaterDirectoryForTests(QString());
    ETApplicationConfig::instance()->setServer(QString());
    ETShutdown::resetForTests();
    Rc::clearAnswers();
}

void TestProgramUpdate::cleanupTestCase()
{
    m_server.reset();
    QFile::remove(updateUserData(QStringLiteral("ca-bundle.crt")));
    ETProgramUpdateController::instance()->resetForTests();
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
    ETConfigGeneral::resetForTests();
}

// The result is that of exec(), which is wider than "installed": the tests get true when there is
// no update, when the user chooses later and when a file turns out to be no archive, and false
// when an update is cancelled or fails. The answerer is created before exec(), since exec()
// returns only after the dialog has closed.
bool TestProgramUpdate::runUpdate(const QString &controller, bool install)
{
    ETApplicationConfig::instance()->setServer(controller);
    DialogAnswerer<ETProgramUpdateDescriptionDialog> answerer([install](ETProgramUpdateDescriptionDialog *dialog) {
        (install ? dialog->installButton() : dialog->laterButton())->click();
    });
    return ETProgramUpdateController::instance()->exec();
}

QStringList TestProgramUpdate::waitingDownloads()
{
    // A folder that does not exist lists as empty, so an empty result covers both "nothing
    // fetched" and "fetched and removed again".
    return QDir(ETRunDirectory::subDirectory(QStringLiteral("update"))).entryList(QDir::Files);
}

void TestProgramUpdate::versionRequest()
{
    const QString text = ETOrderXMLBuilder().versionRequest();
    const QDomElement root = LumoTest::parseElement(text);
    QCOMPARE(root.tagName(), QStringLiteral("version_request"));
    QStringList children;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << child.tagName();
    // The whole list is compared, so an additional element or another order fails as well as a
    // missing one.
    QCOMPARE(children, QStringList({"client", "keyacc_id", "os"}));
    const QDomElement client = root.firstChildElement(QStringLiteral("client"));
    QCOMPARE(client.attribute(QStringLiteral("name")), ETApplicationConfig::instance()->programName());
    QCOMPARE(client.attribute(QStringLiteral("id")), QStringLiteral("41"));
    QCOMPARE(client.attribute(QStringLiteral("version")), ETVersionConfig::instance()->version());
    QVERIFY(!client.hasChildNodes());
    QCOMPARE(root.firstChildElement(QStringLiteral("keyacc_id")).text().toInt(),
             ETKeyAccountManager::instance()->defaultKeyAccount());
    QCOMPARE(root.firstChildElement(QStringLiteral("os")).text(), QStringLiteral("linux"));
    QVERIFY(!text.contains(QLatin1String("ocsid")));
    // The action has to send exactly the builder's text, so the checks made above on the builder
    // hold for the request on the wire.
    const ETNetworkingActionCheckLatestVersion action(0);
    QCOMPARE(action.requestDocument(), text);
    QCOMPARE(action.label(), QStringLiteral("Updates suchen"));
}

void TestProgramUpdate::versionAnswer_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QStringList>("links");

    const QString own = ETVersionConfig::instance()->version();
    QTest::newRow("no update") << "" << false << own << QStringList();
    // The entry is still listed although nothing is available: the links are collected regardless,
    // and availability depends on the version or on the deprecated mark.
    QTest::newRow("same version, not deprecated") << updateElement(own, "https://h/a.zip") << false << own
                                                  << QStringList{"https://h/a.zip"};
    // A deprecated client is offered an update even if the announced version equals its own, so
    // comparing versions alone would not be enough.
    QTest::newRow("deprecated with the same version")
        << "<client deprecated=\"yes\"/>" + updateElement(own, "https://h/a.exe") << true << own
        << QStringList{"https://h/a.exe"};
    QTest::newRow("deprecated only when it says yes") << "<client deprecated=\"no\"/>" << false << own << QStringList();
    // The unknown element between the two updates is skipped without ending the list. Both links
    // are kept, while the version is overwritten by each update in turn: 9.0.0 first, then 9.0.1.
    QTest::newRow("other version; the last update's version stays")
        << updateElement("9.0.0", "https://h/a.zip") + "<other/>" + updateElement("9.0.1", "https://h/b.zip") << true
        << "9.0.1" << QStringList{"https://h/a.zip", "https://h/b.zip"};
}

void TestProgramUpdate::versionAnswer()
{
    QFETCH(QString, content);
    QFETCH(bool, available);
    QFETCH(QString, latest);
    QFETCH(QStringList, links);

    // No server takes part here; the parsed document goes straight to handleAnswer().
    QDomDocument document;
    QVERIFY(document.setContent(versionAnswerText(content)));
    ETNetworkingAnswer answer(document);
    ETNetworkingActionCheckLatestVersion action(0);
    QCOMPARE(action.requestName(), QStringLiteral("version_request"));
    action.handleAnswer(answer);
    QVERIFY(!answer.hasError());
    QCOMPARE(action.isUpdateAvailable(), available);
    QCOMPARE(action.latestVersion(), latest);
    QStringList got;
    for (const ETUpdateEntry &entry : action.updateEntries())
        got << entry.link;
    QCOMPARE(got, links);

    // A flood of update files is no answer to act on.
    QString flood;
    // The loop includes the limit itself, so it makes one element more than allowed: indices 0 to
    // the limit are limit + 1 entries, the smallest flood that has to be refused. The answer then
    // counts as an error and no entry is kept, not even the first ones up to the limit.
    for (int i = 0; i <= ETNetworkingActionCheckLatestVersion::maxUpdateEntries; ++i)
        flood += updateElement("9", QStringLiteral("https://h/%1.zip").arg(i));
    QVERIFY(document.setContent(versionAnswerText(flood)));
    ETNetworkingAnswer floodAnswer(document);
    ETNetworkingActionCheckLatestVersion flooded(0);
    flooded.handleAnswer(floodAnswer);
    QVERIFY(floodAnswer.hasError());
    QVERIFY(!flooded.isUpdateAvailable());
    QVERIFY(flooded.updateEntries().isEmpty());
}

void TestProgramUpdate::serverVersionAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("suffix");

    // Two links are requested here as well, which shows that the count has no effect when the
    // server announces no update.
    QTest::newRow("none") << "none" << 2 << false << "";
    QTest::newRow("minor, two archives") << "minor" << 2 << true << ".zip";
    QTest::newRow("major, one installer") << "major" << 1 << true << ".exe";
    QTest::newRow("deprecated client") << "deprecated" << 1 << true << ".exe";
}

void TestProgramUpdate::serverVersionAnswers()
{
    QFETCH(QString, kind);
    QFETCH(int, links);
    QFETCH(bool, available);
    QFETCH(QString, suffix);

    ETApplicationConfig::instance()->setServer(
        controllerWith(*m_server, {{"update", kind}, {"links", QString::number(links)}}));
    // The pointer is kept beside the runner because the results are read from the action after the
    // run; the runner stays in scope until then.
    auto *action = new ETNetworkingActionCheckLatestVersion(0);
    ETNetworkingController runner({ETNetworkingFactory::createServerChoiceAction(0), action});
    QVERIFY(runner.runWithProgress());
    QCOMPARE(action->isUpdateAvailable(), available);
    const QList<ETUpdateEntry> entries = action->updateEntries();
    QCOMPARE(entries.size(), available ? links : 0);
    for (const ETUpdateEntry &entry : entries) {
        QVERIFY2(entry.link.startsWith(m_server->url(QStringLiteral("/downloads/updates/"))), qPrintable(entry.link));
        QVERIFY(entry.link.endsWith(suffix));
        QVERIFY(!entry.description.isEmpty());
    }
    const QString own = ETVersionConfig::instance()->version();
    // Both sides are booleans. "minor" and "major" must announce a version other than the running
    // one, while "none" and "deprecated" must leave it as it is, although "deprecated" still
    // counts as available.
    QCOMPARE(action->latestVersion() == own, kind == QLatin1String("none") || kind == QLatin1String("deprecated"));
}

void TestProgramUpdate::checkDueAfterTheInterval_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<bool>("asked");

    // Counted from 10 January 2026, day 28 is 7 February and day 29 is 8 February. The question
    // first comes on day 29, and with the reminder off it does not come even then.
    QTest::newRow("day 28") << 28 << true << false;
    QTest::newRow("day 29") << 29 << true << true;
    QTest::newRow("day 29, reminder off") << 29 << false << false;
}

void TestProgramUpdate::checkDueAfterTheInterval()
{
    QFETCH(int, days);
    QFETCH(bool, reminder);
    QFETCH(bool, asked);

    ETConfigGeneral *general = ETConfigGeneral::instance();
    const QDate last(2026, 1, 10);
    general->dateOfLastUpdate = last;
    general->showWarningLastUpdate = reminder;
    // "Später suchen" with the box ticked: nothing is checked, and the check stays due.
    DialogAnswerer<ETProgramUpdateDialog> answerer(
        [](ETProgramUpdateDialog *dialog) { dialog->searchLaterButton()->click(); });
    // The day is passed in, so the limit can be tested without touching the clock. The date stored
    // must still be 10 January afterwards, whether the dialog was shown and put off or not shown
    // at all.
    ETProgramUpdateController::instance()->checkAtStart(last.addDays(days));
    QCOMPARE(answerer.seen(), asked ? 1 : 0);
    QCOMPARE(general->dateOfLastUpdate, last);
    QVERIFY(updateBoxTexts().isEmpty());
    // init() does not reset the general configuration, so the reminder is switched back on for the
    // tests that follow.
    general->showWarningLastUpdate = true;
}

void TestProgramUpdate::laterWithoutAutomaticSearchCountsAsCheck()
{
    ETConfigGeneral *general = ETConfigGeneral::instance();
    general->dateOfLastUpdate = QDate(2026, 1, 10);
    general->showWarningLastUpdate = true;
    QString title;
    DialogAnswerer<ETProgramUpdateDialog> answerer([&title](ETProgramUpdateDialog *dialog) {
        title = dialog->windowTitle();
        // The dialog must open with the box ticked and "search now" as default button. Unticking
        // the box is what separates this test from the one before, where the same later button
        // left the stored date alone.
        QVERIFY(dialog->automaticSearchBox()->isChecked());
        QVERIFY(dialog->searchNowButton()->isDefault());
        dialog->automaticSearchBox()->setChecked(false);
        dialog->searchLaterButton()->click();
    });
    // 1 March is 50 days after 10 January, well past the interval, so the dialog is sure to
    // appear. What gets stored is the real current date, not the day passed in here.
    ETProgramUpdateController::instance()->checkAtStart(QDate(2026, 3, 1));
    QCOMPARE(answerer.seen(), 1);
    QVERIFY(title.startsWith(QLatin1String("Wollen Sie ")));
    QCOMPARE(general->dateOfLastUpdate, QDate::currentDate());
    // Saved as well: a fresh load reads the day of the answer.
    ETConfigGeneral::resetForTests();
    QCOMPARE(ETConfigGeneral::instance()->dateOfLastUpdate, QDate::currentDate());
}

void TestProgramUpdate::description()
{
    // The "body" switch makes the server answer with this very document, so the test decides on
    // versions and texts. The document is percent-encoded because its ampersands and equals signs
    // would otherwise break up the query.
    ETApplicationConfig::instance()->setServer(m_server->controller(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(versionAnswerText(
        updateElement("7.0", "https://h/a.zip", "Neue <b>Vorlagen</b>") + updateElement("7.1", "https://h/b.zip", "Fehler & Korrekturen"))))));
    QString shown;
    DialogAnswerer<ETProgramUpdateDescriptionDialog> answerer([&shown](ETProgramUpdateDescriptionDialog *dialog) {
        // toPlainText() gives what the user reads. Seeing the b tags there as characters shows
        // that a description from the server is not interpreted as formatting.
        shown = dialog->descriptionBrowser()->toPlainText();
        dialog->laterButton()->click();
    });
    ETProgramUpdateController *update = ETProgramUpdateController::instance();
    QVERIFY(update->exec());
    const QString own = ETVersionConfig::instance()->version();
    // The version named is that of the last update, 7.1, while both descriptions are listed in the
    // order received. The descriptions are escaped twice on their way: once for the XML, which the
    // parser undoes, and once more by the controller for the rich text, which is the escaping
    // visible here.
    QCOMPARE(update->updateDescription(),
             QStringLiteral("<qt>Sie können Ihre aktuelle Version %1 auf die Version 7.1 aktualisieren.<p><ul>"
                            "<li>Neue &lt;b&gt;Vorlagen&lt;/b&gt;</li>\n<li>Fehler &amp; Korrekturen</li></ul></qt>")
                 .arg(own));
    QVERIFY2(shown.contains(QLatin1String("Neue <b>Vorlagen</b>")), qPrintable(shown));
    QVERIFY(shown.contains(QLatin1String("Fehler & Korrekturen")));
}

void TestProgramUpdate::upToDate()
{
    // An answer is queued before the run because the box opens inside exec(), when the test can no
    // longer act.
    Rc::queueAnswer(Rc::Ok);
    QVERIFY(runUpdate(controllerWith(*m_server, {{"update", "none"}}), true));
    QVERIFY(ETProgramUpdateController::instance()->isUpToDate());
    QCOMPARE(Rc::recordedBoxes().size(), 1);
    QVERIFY(updateBoxTexts().first().contains(QLatin1String("Es gibt keine Programmaktualisierungen.")));
    QCOMPARE(ETProgramUpdateController::instance()->downloadCount(), 0);
}

void TestProgramUpdate::declinedDescription()
{
    // No answer is queued since no box may appear. Putting the update off is a regular end, so
    // exec() still gives true.
    QVERIFY(runUpdate(controllerWith(*m_server, {{"update", "minor"}}), false));
    QVERIFY(Rc::recordedBoxes().isEmpty());
    QCOMPARE(ETProgramUpdateController::instance()->downloadCount(), 0);
    QVERIFY(!QFileInfo::exists(updateUserData(QStringLiteral("updatetest"))));
}

void TestProgramUpdate::minorUpdateOfTwoArchives()
{
    ETProgramUpdateController *update = ETProgramUpdateController::instance();
    const QString controller = controllerWith(*m_server, {{"update", "minor"}, {"links", "2"}});
    // The second run installs over the files of the first, and it shows that counters and labels
    // start anew: downloadCount() has to be 2 again, not 4. The boxes are cleared by hand because
    // init() does not run between the rounds.
    for (int run = 1; run <= 2; ++run) {
        Rc::clearRecordedBoxes();
        Rc::queueAnswer(Rc::Ok); // "Programm initalisiert sich neu"
        Rc::queueAnswer(Rc::Ok); // all installed
        QVERIFY(runUpdate(controller, true));
        QVERIFY(!update->isMajorUpdate());
        // The order of the labels matters: each archive is installed before the next one is
        // fetched.
        QCOMPARE(update->progressLabelsForTests(),
                 QStringList({"Download Aktualisierung 1 von 2", "Installiere Aktualisierung 1 von 2",
                              "Download Aktualisierung 2 von 2", "Installiere Aktualisierung 2 von 2"}));
        // Each run fetches each file of its answer once.
        QCOMPARE(update->downloadCount(), 2);
        QCOMPARE(update->downloadLinks().size(), 2);
        QCOMPARE(updateFileBytes(updateUserData(QStringLiteral("updatetest/one.txt"))), QByteArray("first archive"));
        QCOMPARE(updateFileBytes(updateUserData(QStringLiteral("updatetest/templates/one.xml"))), QByteArray("<templates/>"));
        QCOMPARE(updateFileBytes(updateUserData(QStringLiteral("updatetest/two.txt"))), QByteArray("second archive"));
        // Both archives have to be gone from the update folder once they are unpacked. The program
        // then initialises itself again in the same process, which is why no exit code may be
        // recorded.
        QCOMPARE(waitingDownloads(), QStringList());
        QCOMPARE(updateBoxTexts(), QStringList({"Programm initalisiert sich neu",
                                                "Alle Aktualisierungen wurden erfolgreich eingespielt."}));
        QVERIFY(!update->installPending());
        QVERIFY(m_exitCodes.isEmpty());
    }
}

void TestProgramUpdate::hostileArchiveInstallsNothing_data()
{
    QTest::addColumn<QString>("archive");
    // The names must match the archives written in initTestCase(); a new kind of hostile archive
    // has to be added in both places.
    for (const char *name : {"parent.zip", "absolute.zip", "symlink.zip", "library.zip", "elf.zip", "script.zip",
                             "badcrc.zip", "executable.zip", "trust.zip", "trustcase.zip", "servers.zip", "orderlog.zip"})
        QTest::newRow(name) << name;
}

void TestProgramUpdate::hostileArchiveInstallsNothing()
{
    QFETCH(QString, archive);
    // The bundle is read before the run and must be non-empty. Otherwise a missing file would
    // compare equal to a missing file at the end, and the trust rows would pass without testing
    // anything.
    const QByteArray trust = updateFileBytes(updateUserData(QStringLiteral("ca-bundle.crt")));
    QVERIFY(!trust.isEmpty());
    const QString link = m_server->url(QStringLiteral("/downloads/updates/") + archive);
    Rc::queueAnswer(Rc::Ok); // not installed
    Rc::queueAnswer(Rc::Ok); // cancelled
    QVERIFY(!runUpdate(m_server->controller(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                versionAnswerText(updateElement("9.9.9", link))))),
                       true));
    QVERIFY(!QFileInfo::exists(updateUserData(QStringLiteral("updatetest"))));
    // This is where the "../x" entry of parent.zip would land if its path were simply appended to
    // the user data directory.
    QVERIFY(!QFileInfo::exists(updateUserData(QStringLiteral("../x"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/lumo-absolute-update")));
    QCOMPARE(updateFileBytes(updateUserData(QStringLiteral("ca-bundle.crt"))), trust);
    QVERIFY(!QFileInfo::exists(updateUserData(QStringLiteral("zaro_servers.xml"))));
    QVERIFY(!QFileInfo::exists(updateUserData(QStringLiteral("orderlog/2026.txt"))));
    // The refused archive itself must be removed too, so that it does not lie in wait for a later
    // installation.
    QCOMPARE(waitingDownloads(), QStringList());
    QCOMPARE(updateBoxTexts(), QStringList({QStringLiteral("Die Aktualisierung %1 konnte nicht installiert werden.").arg(archive),
                                            "Die Aktualisierung wurde abgebrochen."}));
}

void TestProgramUpdate::refusedDownloads_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("foreignServer");
    QTest::addColumn<QString>("reason");

    const QString zip = QStringLiteral("/downloads/updates/update-1.zip");
    // Same host, port and path with just the scheme changed, so the first row can be refused for
    // nothing but the scheme. The redirect row uses it as a target, reached from an https link
    // that is itself in order.
    QString plain = m_server->url(zip);
    plain.replace(QLatin1String("https:"), QLatin1String("http:"));
    QTest::newRow("http link") << plain << false << "update files are fetched over https only";
    // The expected texts end with a space on purpose: "failed with code 1 " would otherwise also
    // match a log that says code 18.
    QTest::newRow("redirect to http") << m_server->url(zip) + "?redirect=" + QString::fromLatin1(QUrl::toPercentEncoding(plain))
                                      << false << "failed with code 1 ";
    QTest::newRow("404") << m_server->url(zip) + "?status=404" << false << "failed with code 76 ";
    QTest::newRow("cut short") << m_server->url(zip) + "?cut=200" << false << "failed with code 18 ";
    // The link carries the encoded form update%201.zip, while the log names "update 1.zip": the
    // file name is judged after decoding.
    QTest::newRow("file name not allowed") << m_server->url(QStringLiteral("/downloads/updates/update%201.zip")) << false
                                           << "the file name \"update 1.zip\" is not allowed";
    // This row holds just the path, because its server starts in the test itself and the address
    // is known only then.
    QTest::newRow("foreign certificate") << zip << true << "failed with code 60 ";
}

void TestProgramUpdate::refusedDownloads()
{
    QFETCH(QString, link);
    QFETCH(bool, foreignServer);
    QFETCH(QString, reason);

    // Declared outside the condition so that the second server keeps running until the update has
    // been tried.
    std::unique_ptr<OrderServerProcess> foreign;
    if (foreignServer) {
        foreign = std::make_unique<OrderServerProcess>(
            QStringList{QStringLiteral("--foreign-certificate"), QStringLiteral("--downloads"), m_downloads->path()});
        QVERIFY(foreign->isListening());
        link = foreign->url(link);
    }
    Rc::queueAnswer(Rc::Ok); // cancelled
    const LogCapture log;
    // Emptying the log right before the run makes sure that the reason found comes from this row
    // and not from an earlier one.
    LogCapture::clear();
    // The second entry is a good archive, so the loop would have work left if it went on. A
    // refused link counts as a download as well: downloadCount() is 1 even for the http link.
    QVERIFY(!runUpdate(m_server->controller(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(versionAnswerText(
                                                updateElement("9.9.9", link) + updateElement("9.9.9", m_server->url(QStringLiteral("/downloads/updates/update-2.zip"))))))),
                       true));
    QVERIFY2(LogCapture::text().contains(reason), qPrintable(LogCapture::text().right(2000)));
    // The loop ends at the first failure: the second archive is not fetched either.
    QCOMPARE(ETProgramUpdateController::instance()->downloadCount(), 1);
    // Nothing may stay behind in the update folder, even where the transfer broke off after part
    // of the file had arrived.
    QCOMPARE(waitingDownloads(), QStringList());
    QVERIFY(!QFileInfo::exists(updateUserData(QStringLiteral("updatetest"))));
    QCOMPARE(updateBoxTexts(), QStringList{"Die Aktualisierung wurde abgebrochen."});
}

void TestProgramUpdate::upperCaseExeIsNoInstaller()
{
    const QString link = m_server->url(QStringLiteral("/downloads/updates/SETUP.EXE"));
    Rc::queueAnswer(Rc::Ok); // no zip
    // The ending is compared with regard to case, so SETUP.EXE takes the road of an archive and
    // fails there as no zip file. That is reported in one box but does not cancel the run, hence
    // the true result.
    QVERIFY(runUpdate(m_server->controller(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                               versionAnswerText(updateElement("9.9.9", link))))),
                      true));
    QVERIFY(!ETProgramUpdateController::instance()->isMajorUpdate());
    QCOMPARE(updateBoxTexts(), QStringList{"SETUP.EXE ist keine Zipdatei, kein Update!"});
    // Kept where it was fetched, and never made executable.
    QCOMPARE(waitingDownloads(), QStringList{"SETUP.EXE"});
    QVERIFY(!QFileInfo(ETRunDirectory::subDirectory(QStringLiteral("update")) + QStringLiteral("/SETUP.EXE")).isExecutable());
}

void TestProgramUpdate::majorUpdateIsOnlySaved()
{
    QTemporaryDir updaterFolder; // holds no updater
    // With no updater in the folder the controller can do no more than save the installers. The
    // next tests of major updates that do provide one show the other branch.
    ETProgramUpdateController::setUpdaterDirectoryForTests(updaterFolder.path());
    QTemporaryDir saveFolder;
    QString suggestion;
    QString caption;
    Rc::setFileDialogHookForTests([&](const Rc::FileDialogRequest &request) {
        suggestion = request.start;
        caption = request.caption;
        // The name returned differs from the suggested setup-1.exe, so the check below can tell
        // whether the user's choice was followed.
        return saveFolder.filePath(QStringLiteral("chosen.exe"));
    });
    Rc::queueAnswer(Rc::Ok); // where the new version lies
    ETProgramUpdateController *update = ETProgramUpdateController::instance();
    QVERIFY(runUpdate(controllerWith(*m_server, {{"update", "major"}, {"links", "2"}}), true));
    QVERIFY(update->isMajorUpdate());
    QVERIFY(suggestion.endsWith(QLatin1String("/setup-1.exe")));
    QCOMPARE(caption, QStringLiteral("Wo soll der neue Installer gespeichert werden?"));
    // One file per installer: the chosen name, and the second beside it.
    const QString first = saveFolder.filePath(QStringLiteral("chosen.exe"));
    const QString second = saveFolder.filePath(QStringLiteral("setup-2.exe"));
    QCOMPARE(updateFileBytes(first), QByteArray("MZ first installer"));
    QCOMPARE(updateFileBytes(second), QByteArray("MZ second installer"));
    QVERIFY(!QFileInfo(first).isExecutable());
    // Without an updater nothing is left to do after saving: no installation is pending and the
    // program is not asked to quit. The one box names both paths, and it must not claim success
    // because nothing has been installed.
    QVERIFY(!update->installPending());
    QVERIFY(m_exitCodes.isEmpty());
    QCOMPARE(Rc::recordedBoxes().size(), 1);
    const QString told = updateBoxTexts().first();
    QVERIFY2(told.contains(first) && told.contains(second), qPrintable(told));
    QVERIFY(!updateBoxesContain(QStringLiteral("erfolgreich")));
}

void TestProgramUpdate::savingCancelled()
{
    // An empty name is what the file dialog gives when it is dismissed. The place is asked for
    // before anything is fetched, so the download count has to stay 0.
    Rc::setFileDialogHookForTests([](const Rc::FileDialogRequest &) { return QString(); });
    Rc::queueAnswer(Rc::Ok); // cancelled
    QVERIFY(!runUpdate(controllerWith(*m_server, {{"update", "major"}, {"links", "1"}}), true));
    QCOMPARE(ETProgramUpdateController::instance()->downloadCount(), 0);
    QCOMPARE(updateBoxTexts(), QStringList{"Die Aktualisierung wurde abgebrochen."});
}

void TestProgramUpdate::installerNotWritable()
{
    // The chosen folder is a file: nothing can be written there, whoever runs the test.
    QTemporaryDir saveFolder;
    const QString notAFolder = saveFolder.filePath(QStringLiteral("notafolder"));
    QVERIFY(LumoTest::writeFile(notAFolder, "x"));
    // The path leads through a regular file, so opening it for writing fails even for a user whom
    // permission bits do not stop.
    Rc::setFileDialogHookForTests([&](const Rc::FileDialogRequest &) { return notAFolder + QStringLiteral("/setup.exe"); });
    Rc::queueAnswer(Rc::Ok); // the file that could not be written
    Rc::queueAnswer(Rc::Ok); // cancelled
    QVERIFY(!runUpdate(controllerWith(*m_server, {{"update", "major"}, {"links", "1"}}), true));
    // The order tells the story: first the box that names the file, then the general one about the
    // cancelled update.
    const QStringList boxes = updateBoxTexts();
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.first().contains(QStringLiteral("notafolder/setup.exe konnte nicht geschrieben werden.")),
             qPrintable(boxes.first()));
    QCOMPARE(boxes.last(), QStringLiteral("Die Aktualisierung wurde abgebrochen."));
    QCOMPARE(updateFileBytes(notAFolder), QByteArray("x"));
    QVERIFY(!ETProgramUpdateController::instance()->installPending());
}

void TestProgramUpdate::downloadCancelled()
{
    // The server sends the head and a few bytes, then waits; the user presses the button.
    const QString link = m_server->url(QStringLiteral("/downloads/updates/update-1.zip?stall=10"));
    QTimer presser;
    presser.setInterval(20);
    connect(&presser, &QTimer::timeout, [&presser] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto *progress = qobject_cast<QProgressDialog *>(window);
            // The version check may show a progress dialog too. Testing the label makes sure that
            // the download is cancelled and not the search before it.
            if (progress && progress->isVisible() && progress->labelText().startsWith(QLatin1String("Download"))) {
                presser.stop();
                progress->cancel();
            }
        }
    });
    presser.start();
    Rc::queueAnswer(Rc::Ok); // cancelled
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runUpdate(m_server->controller(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                versionAnswerText(updateElement("9.9.9", link))))),
                       true));
    // The timer stops only when it has found the dialog, so this proves that the button was really
    // pressed and that the update did not fail for another reason. The time limit is generous; it
    // catches a cancel that does not interrupt the stalled transfer.
    QVERIFY(!presser.isActive());
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(updateBoxTexts(), QStringList{"Die Aktualisierung wurde abgebrochen."});
    QCOMPARE(waitingDownloads(), QStringList());
    QVERIFY(!QFileInfo::exists(updateUserData(QStringLiteral("updatetest"))));
}

// The system asks the program to end while the box that it is current is open: the box
// closes, and the price update that follows it on the head bar's road neither asks the
// server nor shows a waiting dialog.
void TestProgramUpdate::terminationWhileTheBoxIsOpen()
{
    // Raises the signal once the box is shown and counts the waiting dialogs shown after.
    class Watcher : public QObject
    {
    public:
        // Installed on the application object, the filter sees the events of every object in the
        // main thread. It returns false throughout, so it watches without holding anything back.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched) && !raised) {
                // Set before the signal is raised, so that a further message box shown while the
                // program reacts cannot raise it a second time. Progress dialogs count only once
                // an exit has been requested; the one of the version check comes earlier and is
                // allowed.
                raised = true;
                ::raise(SIGTERM);
            } else if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched)
                       && ETShutdown::exitRequested()) {
                ++dialogsAfterExit;
            }
            return false;
        }
        bool raised = false;
        int dialogsAfterExit = 0;
    } watcher;
    // This test needs the real exit road, so it replaces the recording handler from init().
    ETShutdown::setExitHandler(&ETApplicationController::exitProgram);
    ETTerminationNotifier notifier;
    // Without an active notifier SIGTERM would have its default effect and end the test process,
    // so this is checked before anything can raise it.
    QVERIFY(notifier.isActive());
    connect(&notifier, &ETTerminationNotifier::terminationRequested, &LumoApplication::requestTermination);
    // The box has to open for real here: the filter waits for its show event, and a box answered
    // from the queue would give the signal no moment to arrive.
    ETRequesterController::setBatchMode(false);
    qApp->installEventFilter(&watcher);
    ETApplicationConfig::instance()->setServer(controllerWith(*m_server, {{"update", "none"}}));
    // Forgets the requests of earlier tests, so that the count at the end covers this run alone.
    QVERIFY(m_server->control(QStringLiteral("reset")));

    ETHeadlineController::instance()->updateEverything();
    qApp->removeEventFilter(&watcher);
    QVERIFY(watcher.raised);
    // Follows the shell convention for a process ended by a signal: 128 + 15 = 143 for SIGTERM.
    QCOMPARE(ETShutdown::exitCode(), 128 + SIGTERM);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(watcher.dialogsAfterExit, 0);
    // The server heard the version request and nothing after it (asked once the program
    // may talk again).
    ETShutdown::resetForTests();
    const QList<QByteArray> requests = m_server->requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requests.first().contains("version_request"), requests.first().left(300).constData());
}

void TestProgramUpdate::updaterArguments()
{
    // Each argument is a command whose fields are separated by @: a wait, then for each installer
    // a line that starts it and a line that deletes it, and the program to start at the end. The
    // space in "a b.exe" needs no quoting because each command is an argument of its own.
    QCOMPARE(ETProgramUpdateController::updaterArguments({"/home/u/a b.exe"}, "/opt/lumo/lumo"),
             QStringList({"Programm aktualisieren@sleep@3", "Update 1 von 1@/home/u/a b.exe", "@del@/home/u/a b.exe",
                          "@/opt/lumo/lumo"}));
    // Two installers make 1 + 2 * 2 + 1 = 6 commands. The quotes inside the second name must not
    // split or join any of them.
    QCOMPARE(ETProgramUpdateController::updaterArguments({"/a.exe", "/\"b\".exe"}, "/p").size(), 6);
}

void TestProgramUpdate::updaterReceivesItsCommands_data()
{
    QTest::addColumn<int>("installers");
    QTest::newRow("one installer") << 1;
    QTest::newRow("two installers") << 2;
}

void TestProgramUpdate::updaterReceivesItsCommands()
{
    QFETCH(int, installers);
    QTemporaryDir updaterFolder;
    const QString record = updaterFolder.filePath(QStringLiteral("arguments.txt"));
    // The updater writes each argument on a line of its own, then gives the file its name.
    QVERIFY(LumoTest::writeFile(updaterFolder.filePath(QStringLiteral("Updater")),
                                QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"")
                                    + QFile::encodeName(record) + ".part\" && mv \"" + QFile::encodeName(record)
                                    + ".part\" \"" + QFile::encodeName(record) + "\"\n"));
    // writeFile() is followed by setting the execute bit, without which the script could not be
    // started as the updater.
    QVERIFY(QFile::setPermissions(updaterFolder.filePath(QStringLiteral("Updater")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ETProgramUpdateController::setUpdaterDirectoryForTests(updaterFolder.path());
    QTemporaryDir saveFolder;
    const QString chosen = saveFolder.filePath(QStringLiteral("setup-1.exe"));
    Rc::setFileDialogHookForTests([&](const Rc::FileDialogRequest &) { return chosen; });
    // The answer Yes lets the controller start the updater and ask for exit. The handler from
    // init() records the code 0, so the test lives on to check it.
    Rc::queueAnswer(Rc::Yes); // quit for the update

    ETProgramUpdateController *update = ETProgramUpdateController::instance();
    QVERIFY(runUpdate(controllerWith(*m_server, {{"update", "major"}, {"links", QString::number(installers)}}), true));
    QVERIFY(update->installPending());
    QCOMPARE(m_exitCodes, QList<int>{0});
    // The updater is moved to another name before it runs: Updater_run exists and Updater does
    // not.
    QVERIFY(QFileInfo::exists(updaterFolder.filePath(QStringLiteral("Updater_run"))));
    QVERIFY(!QFileInfo::exists(updaterFolder.filePath(QStringLiteral("Updater"))));
    // The updater runs as a process of its own, so the test has to wait for its result. Because
    // the script renames the finished file into place, its existence alone means that every line
    // is written.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), LumoTest::busyMachineWaitMs);

    // One installer gives four lines and two give six. The second file keeps its own name in the
    // folder chosen for the first.
    QStringList expected{"Programm aktualisieren@sleep@3", "Update 1 von " + QString::number(installers) + "@" + chosen,
                         "@del@" + chosen};
    if (installers == 2) {
        const QString second = saveFolder.filePath(QStringLiteral("setup-2.exe"));
        expected << "Update 2 von 2@" + second << "@del@" + second;
    }
    // The program to start again is the running executable, which here is the test itself; the
    // script merely writes the path down and does not start it.
    expected << "@" + QCoreApplication::applicationFilePath();
    QString received = QString::fromUtf8(updateFileBytes(record));
    // The script ends every line with a newline. Without removing the last one, split() would give
    // an empty item at the end and the lists would differ in length.
    received.chop(1);
    QCOMPARE(received.split(QLatin1Char('\n')), expected);
}

LUMO_TEST(TestProgramUpdate)
#include "tst_programupdate.moc"
