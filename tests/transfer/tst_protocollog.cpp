/*
 * Sends two order protocol requests holding a password and a card number to a local order server,
 * once for each set of logging rules, and reads the recorded log messages. The server process is
 * started once and shared by the rows; after each row the filter rules are put back to empty. A
 * row passes when the dumps appear exactly if its rules switch on debug lines for the transfer
 * category, and when neither secret shows in a recorded message.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderserverprocess.h"

#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"

#include <QLoggingCategory>

#include <memory>

// The requests and answers of the order protocol reach the log only as debug lines of the
// transfer subsystem, and only redacted.
class TestProtocolLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void dumpsOnlyWhenSwitchedOn_data();
    void dumpsOnlyWhenSwitchedOn();

private:
    std::unique_ptr<OrderServerProcess> m_server;
};

void TestProtocolLog::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETNetworking::resetForTests();
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxyChoice = QStringLiteral("no");
    network->serverDtd = QStringLiteral("http://127.0.0.1/zaro2.0/dtd");

    m_server = std::make_unique<OrderServerProcess>();
    // A failure here in initTestCase makes Qt Test skip the data rows, so none of them runs
    // without a server.
    QVERIFY(m_server->isListening());
    QVERIFY(OrderServerProcess::installCaBundle());
}

void TestProtocolLog::cleanup()
{
    // Qt Test calls this after each row, also a failed one, so one row's rules can't leak into the
    // next.
    m_server->showOutputIfFailed();
    QLoggingCategory::setFilterRules(QString());
}

void TestProtocolLog::cleanupTestCase()
{
    m_server.reset();
    // The path comes from ETPlatformIndependent, so the file goes before that class is reset
    // below.
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETNetworking::resetForTests();
}

void TestProtocolLog::dumpsOnlyWhenSwitchedOn_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("dumped");
    QTest::newRow("normal run") << QString() << false;
    QTest::newRow("transfer debug lines") << QStringLiteral("lumo.transfer.debug=true") << true;
    // The star matches the rest of a category name, so this rule covers lumo.transfer as well.
    QTest::newRow("all debug lines") << QStringLiteral("lumo.*.debug=true") << true;
    QTest::newRow("another subsystem") << QStringLiteral("lumo.core.debug=true") << false;
}

void TestProtocolLog::dumpsOnlyWhenSwitchedOn()
{
    QFETCH(QString, rules);
    QFETCH(bool, dumped);
    // Qt lets QT_LOGGING_RULES override setFilterRules, so a lumo rule there could defeat the
    // row's own rules.
    if (qEnvironmentVariable("QT_LOGGING_RULES").contains(QLatin1String("lumo.")))
        QSKIP("the environment's logging rules decide here");
    const QString password = QStringLiteral("Kanarien-Passwort-7");
    const QString card = QStringLiteral("4000123412349876");
    const QString login = QStringLiteral("<login_request><email>a@b.example</email><pwd>%1</pwd></login_request>").arg(password);
    const QString declaration = QStringLiteral("<orderdeclaration_request><payment><cc_info><cc_number>%1</cc_number>"
                                               "</cc_info></payment></orderdeclaration_request>")
                                    .arg(card);
    QLoggingCategory::setFilterRules(rules);

    const LumoTest::MessageRecorder recorder;
    ETNetworking *networking = ETNetworking::instance();
    // The server knows no session; the requests and its answers travel all the same.
    QCOMPARE(networking->sendRequest(QStringLiteral("login_request"), login, m_server->controller()).errorCode(), 4);
    QCOMPARE(networking->sendRequest(QStringLiteral("orderdeclaration_request"), declaration, m_server->controller())
                 .errorCode(),
             4);

    const QStringList debugLines = recorder.debugLines();
    // Only the row without rules demands no debug lines at all; the lumo.core row may record lines
    // of its own.
    if (rules.isEmpty())
        QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join('\n')));
    QStringList dumps;
    for (const LumoTest::LoggedMessage &message : recorder.messages()) {
        // Checked on messages of every level, before the dumps are picked out. Only the first 12
        // digits, 400012341234, are searched for, because the redacted form keeps the last four.
        QVERIFY2(!message.text.contains(password) && !message.text.contains(card.left(12)), qPrintable(message.text));
        // This prefix matches both "postString=>" for a request and "postString result=>" for an
        // answer.
        if (!message.text.startsWith(QLatin1String("postString")))
            continue;
        QCOMPARE(message.type, QtDebugMsg);
        QCOMPARE(message.category, QStringLiteral("lumo.transfer"));
        dumps.append(message.text);
    }
    // A request and its answer each.
    QCOMPARE(dumps.size(), dumped ? 4 : 0);
    if (!dumped)
        return;
    // The dumps lie in sending order: 0 and 1 are the login and its answer, 2 and 3 the
    // declaration and its answer.
    QVERIFY(dumps.at(0).startsWith(QLatin1String("postString=><?xml")));
    QVERIFY(dumps.at(0).contains(QLatin1String("<pwd>***</pwd>")));
    QVERIFY(dumps.at(1).startsWith(QLatin1String("postString result=><?xml")));
    QVERIFY(dumps.at(2).contains(QLatin1String("<cc_number>************9876</cc_number>")));
}

LUMO_TEST(TestProtocolLog)
#include "tst_protocollog.moc"
