#include "lumotest.h"
#include "lumotestutil.h"
#include "orderlogreader.h"
#include "orderserverprocess.h"

#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcurl.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

QByteArray transportFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString echoedText(const ETNetworkingAnswer &answer)
{
    return answer.content().firstChildElement(QStringLiteral("echo")).text();
}

} // namespace

class TestNetworkingTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void postRoundTrip();
    void failures_data();
    void failures();
    void redirectsOfPosts_data();
    void redirectsOfPosts();
    void stalledTransfers();
    void handshakeFailuresRetried_data();
    void handshakeFailuresRetried();
    void unknownCertificate();
    void uploadAndDownloadKeepUtf8Paths();
    void downloadFailures_data();
    void downloadFailures();
    void uploadOfMissingFile();
    void cancelStopsTransfer();
    void secretsNeverLogged();

private:
    std::unique_ptr<OrderServerProcess> m_server;
};

void TestNetworkingTransport::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETNetworking::resetForTests();
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxyChoice = QStringLiteral("no");
    network->serverDtd = QStringLiteral("http://127.0.0.1/zaro2.0/dtd");

    m_server = std::make_unique<OrderServerProcess>();
    QVERIFY(m_server->isListening());
    QVERIFY(OrderServerProcess::installCaBundle());
}

void TestNetworkingTransport::init()
{
    ETApplicationConfig::instance()->validateServerCertificate = true;
    ETNetworking::instance()->resetError();
}

void TestNetworkingTransport::cleanup()
{
    ETApplicationConfig::instance()->validateServerCertificate = true;
    ETNetworkingCurl::setIdleTimeoutForTests(0);
    ETNetworkingCurl::setRetryPauseForTests(-1);
}

void TestNetworkingTransport::cleanupTestCase()
{
    m_server.reset();
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETNetworking::resetForTests();
}

void TestNetworkingTransport::postRoundTrip()
{
    // Longer than the debug log's 8000 characters, and not all ASCII.
    QString body = QStringLiteral("<echo_request><name>Jürgen Müßig</name>");
    for (int i = 0; i < 400; ++i)
        body += QStringLiteral("<line n=\"%1\">Straße</line>").arg(i);
    body += QStringLiteral("</echo_request>");

    const ETNetworkingAnswer answer =
        ETNetworking::instance()->sendRequest(QStringLiteral("echo_request"), body, m_server->controller());
    QCOMPARE(answer.errorCode(), 0);
    QVERIFY(!answer.hasError());
    const QString sent = ETNetworking::buildRequest(QStringLiteral("echo_request"), body);
    QCOMPARE(echoedText(answer), sent);
    QCOMPARE(ETNetworking::childText(answer.content(), QStringLiteral("bytes")).toLongLong(), qint64(sent.toUtf8().size()));

    const QString trace = ETNetworking::readNetworkLog();
    QVERIFY(trace.contains(QLatin1String("POST /zaro2.0/controller")));
    QVERIFY(trace.contains(QLatin1String("User-Agent: Tovalin")));
    QVERIFY(trace.contains(QLatin1String("Content-Type: text/xml")));
    QCOMPARE(QFile::permissions(ETNetworking::networkLogPath()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestNetworkingTransport::failures_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("code");

    QTest::newRow("404") << "status=404" << 3404;
    QTest::newRow("500") << "status=500" << 3500;
    QTest::newRow("200 with an empty body") << "body=" << 1014;
    QTest::newRow("200 with no XML") << "body=kein%20XML" << 1014;
    QTest::newRow("200 without head") << "body=%3Ca%3E%3Ccontent/%3E%3C/a%3E" << 1014;
    QTest::newRow("cut before the answer") << "cut=0" << 3052;
    QTest::newRow("cut inside the answer") << "cut=150" << 3018;
    QTest::newRow("head error code") << "code=2" << 2;
    // Hostile answers are refused before they cost memory or time.
    QTest::newRow("truncated") << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
                                      "<a><head><errorcode>0</errorcode></head><content><x>")) << 1014;
    QTest::newRow("nested too deep")
        << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
               "<a><head/><content>" + QByteArray("<b>").repeated(300) + QByteArray("</b>").repeated(300)
               + "</content></a>"))
        << 1014;
    QTest::newRow("entity declarations")
        << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
               "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a><head/><content>&y;</content></a>"))
        << 1014;
    QTest::newRow("attribute defaults")
        << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
               "<!DOCTYPE a [<!ATTLIST b x CDATA \"" + QByteArray(1000, 'x') + "\">]><a><head/><content>"
               + QByteArray("<b/>").repeated(200) + "</content></a>"))
        << 1014;
    QTest::newRow("larger than the answer bound") << QStringLiteral("fill=%1").arg(ETNetworkingCurl::maxAnswerBytes) << 3023;
}

void TestNetworkingTransport::failures()
{
    QFETCH(QString, query);
    QFETCH(int, code);
    ETNetworking *networking = ETNetworking::instance();
    const ETNetworkingAnswer answer = networking->sendRequest(QStringLiteral("login_request"),
                                                              QStringLiteral("<login_request/>"), m_server->controller(query));
    QCOMPARE(answer.errorCode(), code);
    QVERIFY(answer.hasError());
    // Transport failures stay on the client too; a head code is the answer's alone.
    QCOMPARE(networking->errorCode(), code < 3000 && code != 1014 ? 0 : code);
}

void TestNetworkingTransport::redirectsOfPosts_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("to http") << "http://127.0.0.1:1/zaro2.0/controller";
    QTest::newRow("to this very server") << "";
}

void TestNetworkingTransport::redirectsOfPosts()
{
    QFETCH(QString, target);
    const QString location = target.isEmpty() ? m_server->controller() : target;
    const ETNetworkingAnswer answer = ETNetworking::instance()->sendRequest(
        QStringLiteral("login_request"), QStringLiteral("<login_request/>"),
        m_server->controller(QStringLiteral("redirect=") + QString::fromLatin1(QUrl::toPercentEncoding(location))));
    // Not followed: the redirect itself is the answer.
    QCOMPARE(answer.errorCode(), 3302);
}

void TestNetworkingTransport::stalledTransfers()
{
    ETNetworkingCurl::setIdleTimeoutForTests(1);
    const ETNetworkingAnswer answer = ETNetworking::instance()->sendRequest(
        QStringLiteral("session_request"), QStringLiteral("<session_request/>"), m_server->controller(QStringLiteral("stall=0")));
    QCOMPARE(answer.errorCode(), 3028);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("stalled.bin"));
    ETNetworkingCurl upload(m_server->url(QStringLiteral("/zaro2.0/upload")));
    QVERIFY(m_server->control(QStringLiteral("expect stall-1 4096")));
    QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("source.bin")), QByteArray(4096, 'x')));
    QCOMPARE(upload.postFile(QStringLiteral("stall-1"), folder.filePath(QStringLiteral("source.bin")),
                             QStringLiteral("application/octet-stream")),
             0);
    ETNetworkingCurl download(m_server->url(QStringLiteral("/uploads/stall-1?stall=0")));
    QCOMPARE(download.downloadToFile(target), 28);
    QVERIFY(!QFileInfo::exists(target));
}

void TestNetworkingTransport::handshakeFailuresRetried_data()
{
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("code");
    QTest::newRow("four failures, then success") << 4 << 0;
    QTest::newRow("five failures") << 5 << 3035;
}

void TestNetworkingTransport::handshakeFailuresRetried()
{
    QFETCH(int, refused);
    QFETCH(int, code);
    OrderServerProcess flaky({QStringLiteral("--refuse-handshakes"), QString::number(refused)});
    QVERIFY(flaky.isListening());
    ETNetworkingCurl::setRetryPauseForTests(0);
    const LogCapture log;
    LogCapture::clear();
    const ETNetworkingAnswer answer = ETNetworking::instance()->sendRequest(
        QStringLiteral("session_request"), QStringLiteral("<session_request/>"), flaky.controller());
    QCOMPARE(answer.errorCode(), code);
    QCOMPARE(LogCapture::text().count(QLatin1String("curl_error 35 (http_code 0), retrying...")), refused);
}

void TestNetworkingTransport::unknownCertificate()
{
    OrderServerProcess foreign({QStringLiteral("--foreign-certificate")});
    QVERIFY(foreign.isListening());
    ETNetworking *networking = ETNetworking::instance();
    ETNetworkingAnswer answer =
        networking->sendRequest(QStringLiteral("session_request"), QStringLiteral("<session_request/>"), foreign.controller());
    QCOMPARE(answer.errorCode(), 3060);

    // -Y connects anyway, and says so.
    ETApplicationConfig::instance()->validateServerCertificate = false;
    const LogCapture log;
    LogCapture::clear();
    answer = networking->sendRequest(QStringLiteral("session_request"), QStringLiteral("<session_request/>"),
                                     foreign.controller());
    QCOMPARE(answer.errorCode(), 0);
    QVERIFY(!ETNetworking::childText(answer.content(), QStringLiteral("ocsid")).isEmpty());
    QVERIFY(LogCapture::text().contains(QLatin1String("server certificates are NOT verified")));
}

void TestNetworkingTransport::uploadAndDownloadKeepUtf8Paths()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Bilder ä ö"));
    QVERIFY(QDir().mkpath(folder));
    const QString source = folder + QStringLiteral("/bild ä 1.jpg");
    QByteArray bytes(200 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    QVERIFY(LumoTest::writeFile(source, bytes));

    QVERIFY(m_server->control(QStringLiteral("expect u-1 %1").arg(bytes.size())));
    ETNetworkingCurl upload(m_server->url(QStringLiteral("/zaro2.0/upload")));
    QSignalSpy progress(&upload, &ETNetworkingCurl::progress);
    upload.enableProgress(100);
    QCOMPARE(upload.postFile(QStringLiteral("u-1"), QFileInfo(source), QStringLiteral("image/jpeg")), 0);
    QCOMPARE(upload.httpCode(), 200L);
    const QDomElement content = upload.answerDocument().documentElement().firstChildElement(QStringLiteral("content"));
    QCOMPARE(ETNetworking::childText(content, QStringLiteral("filename")), QStringLiteral("bild ä 1.jpg"));
    QCOMPARE(ETNetworking::childText(content, QStringLiteral("size")).toLongLong(), qint64(bytes.size()));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().first().toInt(), 100);

    const QString target = folder + QStringLiteral("/zurück ä.jpg");
    ETNetworkingCurl download(m_server->url(QStringLiteral("/uploads/u-1")));
    QCOMPARE(download.downloadToFile(QFileInfo(target)), 0);
    QCOMPARE(transportFileBytes(target), bytes);
}

void TestNetworkingTransport::downloadFailures_data()
{
    QTest::addColumn<QString>("path");
    // What stands where the download goes: "file", "folder" or "link" (to a file outside).
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("code");

    QTest::newRow("404") << "/uploads/none" << "file" << 76;
    QTest::newRow("500") << "/uploads/none?status=500" << "file" << 22;
    QTest::newRow("target not writable") << "/uploads/none" << "folder" << 23;
    QTest::newRow("target is a link") << "/uploads/none" << "link" << 23;
    QTest::newRow("cut") << "/uploads/none?cut=0" << "file" << 52;
    QTest::newRow("redirect to http is not followed") << "/uploads/none?redirect=http://127.0.0.1:1/x" << "file" << 1;
}

void TestNetworkingTransport::downloadFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, target);
    QFETCH(int, code);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list.xml"));
    const QString outside = folder.filePath(QStringLiteral("outside.xml"));
    if (target == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else if (target == QLatin1String("link")) {
        QVERIFY(LumoTest::writeFile(outside, "previous"));
        QVERIFY(QFile::link(outside, file));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write .*list.xml through a link$")));
    } else {
        QVERIFY(LumoTest::writeFile(file, "previous"));
    }
    ETNetworkingCurl download(m_server->url(path));
    QCOMPARE(download.downloadToFile(file), code);
    // The previous file stays whole, and so does the file a link points at.
    if (target == QLatin1String("file"))
        QCOMPARE(transportFileBytes(file), QByteArray("previous"));
    if (target == QLatin1String("link")) {
        QCOMPARE(transportFileBytes(outside), QByteArray("previous"));
        QVERIFY(QFileInfo(file).isSymLink());
    }
}

void TestNetworkingTransport::uploadOfMissingFile()
{
    ETNetworkingCurl upload(m_server->url(QStringLiteral("/zaro2.0/upload")));
    QCOMPARE(upload.postFile(QStringLiteral("u-2"), QStringLiteral("/nonexistent/bild.jpg"), QStringLiteral("image/jpeg")), 26);
}

void TestNetworkingTransport::cancelStopsTransfer()
{
    ETNetworkingCurl post(m_server->controller(QStringLiteral("delay=30000")));
    post.cancel();
    QCOMPARE(post.postString(QStringLiteral("<session_request/>")), 42);
}

void TestNetworkingTransport::secretsNeverLogged()
{
    const QString password = QStringLiteral("Kanarien-Passwort-1");
    const QString answer = QStringLiteral("Kanarien-Antwort-2");
    const QString session = QStringLiteral("Kanarien-Sitzung-3");
    const QString card = QStringLiteral("4000123412345678");
    const QString account = QStringLiteral("DE89370400440532013000");
    const QString login = QStringLiteral("<login_request><ocsid>%1</ocsid><email>a@b.example</email><pwd>%2</pwd>"
                                         "<sec_answer>%3</sec_answer></login_request>")
                              .arg(session, password, answer);
    const QString declaration =
        QStringLiteral("<orderdeclaration_request><ocsid>%1</ocsid><payment><cc_info><cc_number>%2</cc_number>"
                       "<cc_validation_code>739</cc_validation_code></cc_info><debit_info><debit_account_number>%3"
                       "</debit_account_number></debit_info></payment></orderdeclaration_request>")
            .arg(session, card, account);

    const LogCapture log;
    LogCapture::clear();
    ETNetworking *networking = ETNetworking::instance();
    QString traces;
    // The server knows no such session; the requests travel all the same.
    QCOMPARE(networking->sendRequest(QStringLiteral("login_request"), login, m_server->controller()).errorCode(), 4);
    traces += ETNetworking::readNetworkLog();
    QDir(ETNetworking::orderLogDirectory()).removeRecursively();
    QVERIFY(networking->writeOrderDeclaration(declaration));
    QCOMPARE(networking->sendRequest(QStringLiteral("orderdeclaration_request"), declaration, m_server->controller()).errorCode(),
             4);
    traces += ETNetworking::readNetworkLog();

    const QStringList logs = QDir(ETNetworking::orderLogDirectory()).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    const OrderLogRecord record = readOrderLog(ETNetworking::orderLogDirectory() + QLatin1Char('/') + logs.first());
    QVERIFY2(record.valid, qPrintable(record.failure));
    const QString orderLog = QString::fromLatin1(record.text);

    const QString messages = LogCapture::text();
    // The checks mean something only when the bodies were logged and the requests traced at
    // all; the trace holds their lines and headers, never a body.
    QVERIFY(messages.contains(QLatin1String("postString=><?xml")));
    QCOMPARE(traces.count(QLatin1String("POST /zaro2.0/controller")), 2);
    QVERIFY(!traces.contains(QLatin1String("<cc_number>")));
    QVERIFY(orderLog.contains(QLatin1String("<debit_account_number>******************3000</debit_account_number>")));
    const QStringList secrets = {password, answer, session, card, account, QStringLiteral(">739<"),
                                 card.left(12), account.left(18)};
    for (const QString &secret : secrets) {
        QVERIFY2(!messages.contains(secret), qPrintable(secret));
        QVERIFY2(!traces.contains(secret), qPrintable(secret));
        QVERIFY2(!orderLog.contains(secret), qPrintable(secret));
    }
}

LUMO_TEST(TestNetworkingTransport)
#include "tst_networkingtransport.moc"
