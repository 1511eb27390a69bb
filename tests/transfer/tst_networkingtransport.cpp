#include "hostilexml.h"
#include "fulldisk.h"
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
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The answer bound of the failure cases: small, so that the case that passes it is a test of
// the bound and not of how fast 32 MiB pass the local server under load.
constexpr qint64 transportAnswerBound = 64 * 1024;

QByteArray transportFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString echoedText(const ETNetworkingAnswer &answer)
{
    return answer.content().firstChildElement(QStringLiteral("echo")).text();
}

// Counts the opens of one file of a folder, by inotify.
class TransportOpenCounter
{
public:
    TransportOpenCounter(const QString &folder, const QString &name)
        : m_name(QFile::encodeName(name))
    {
        m_descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The closes keep two opens in a row apart: inotify folds equal events together.
        if (m_descriptor >= 0
            && inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE) < 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }
    ~TransportOpenCounter()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    TransportOpenCounter(const TransportOpenCounter &) = delete;
    TransportOpenCounter &operator=(const TransportOpenCounter &) = delete;

    bool isValid() const { return m_descriptor >= 0; }
    // The opens since the last call; -1 when events were lost.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_descriptor, buffer, sizeof buffer);
            if (length <= 0)
                return count;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if (event->mask & IN_Q_OVERFLOW)
                    return -1;
                if ((event->mask & IN_OPEN) && event->len > 0 && m_name == event->name)
                    ++count;
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_descriptor = -1;
    QByteArray m_name;
};

// The first byte of the text that is neither printable ASCII nor a line end or tab; -1 when
// there is none.
qsizetype transportFirstNonText(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c >= 0x7f)
            return i;
    }
    return -1;
}

QByteArray transportTrace()
{
    return transportFileBytes(ETNetworking::networkLogPath());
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
    void actingRequestSentOnce_data();
    void actingRequestSentOnce();
    void unknownCertificate();
    void uploadAndDownloadKeepUtf8Paths();
    void downloadFailures_data();
    void downloadFailures();
    void downloadOnAFullDisk_data();
    void downloadOnAFullDisk();
    void uploadOfMissingFile();
    void cancelStopsTransfer();
    void secretsNeverLogged();
    void traceHoldsLinesAndHeadersOnly_data();
    void traceHoldsLinesAndHeadersOnly();
    void connectionKeptPerThread();
    void uploadsKeepTheConnection();
    void uploadSentAgainByLibcurl();
    void nothingCarriedToTheNextRequest_data();
    void nothingCarriedToTheNextRequest();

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
    m_server->showOutputIfFailed();
    ETApplicationConfig::instance()->validateServerCertificate = true;
    ETNetworkingCurl::setIdleTimeoutForTests(0);
    ETNetworkingCurl::setRetryPauseForTests(-1);
    ETNetworkingCurl::setTraceKeptWholeForTests(false);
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
    // Whether the server may have carried out a request that acts, for it went out and no
    // readable answer came back.
    QTest::addColumn<bool>("lost");

    QTest::newRow("404") << "status=404" << 3404 << false;
    QTest::newRow("500") << "status=500" << 3500 << false;
    QTest::newRow("200 with an empty body") << "body=" << 1014 << true;
    QTest::newRow("200 with no XML") << "body=kein%20XML" << 1014 << true;
    QTest::newRow("200 without head") << "body=%3Ca%3E%3Ccontent/%3E%3C/a%3E" << 1014 << true;
    QTest::newRow("cut before the answer") << "cut=0" << 3052 << true;
    QTest::newRow("cut inside the answer") << "cut=150" << 3018 << true;
    QTest::newRow("head error code") << "code=2" << 2 << false;
    // Hostile answers are refused before they cost memory or time.
    QTest::newRow("truncated") << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
                                      "<a><head><errorcode>0</errorcode></head><content><x>")) << 1014 << true;
    QTest::newRow("nested too deep")
        << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
               "<a><head/><content>" + QByteArray("<b>").repeated(300) + QByteArray("</b>").repeated(300)
               + "</content></a>"))
        << 1014 << true;
    QTest::newRow("entity declarations")
        << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
               "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a><head/><content>&y;</content></a>"))
        << 1014 << true;
    QTest::newRow("attribute defaults")
        << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(
               "<!DOCTYPE a [<!ATTLIST b x CDATA \"" + QByteArray(1000, 'x') + "\">]><a><head/><content>"
               + QByteArray("<b/>").repeated(200) + "</content></a>"))
        << 1014 << true;
    // The parser would read these in the encoding the declaration names.
    const QByteArray defaults = "<!DOCTYPE a [<!ATTLIST b x CDATA \"" + QByteArray(200, 'x')
                                + "\">]><a><head></head><content>" + QByteArray("<b></b>").repeated(50) + "</content></a>";
    for (const char *encoding : {"UTF-16LE", "UTF-16BE", "UTF-32"}) {
        QTest::addRow("attribute defaults behind a declaration naming %s", encoding)
            << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(HostileXml::declaredIn(encoding, defaults))) << 1014 << true;
    }
    QTest::newRow("attribute defaults in UTF-7")
        << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(HostileXml::inUtf7(defaults))) << 1014 << true;
    QTest::newRow("larger than the answer bound") << QStringLiteral("fill=%1").arg(transportAnswerBound) << 3023 << true;
}

void TestNetworkingTransport::failures()
{
    QFETCH(QString, query);
    QFETCH(int, code);
    QFETCH(bool, lost);
    // Every answer of the table is smaller than this bound but the one meant to pass it.
    ETNetworkingCurl::setMaxAnswerBytesForTests(transportAnswerBound);
    const auto restoreBound = qScopeGuard([] { ETNetworkingCurl::setMaxAnswerBytesForTests(0); });
    ETNetworking *networking = ETNetworking::instance();
    // A question keeps the code of what went wrong.
    const ETNetworkingAnswer answer = networking->sendRequest(
        QStringLiteral("session_request"), QStringLiteral("<session_request/>"), m_server->controller(query),
        ETNetworking::Request::OnlyAsks);
    QCOMPARE(answer.errorCode(), code);
    QVERIFY(answer.hasError());
    // Transport failures stay on the client too; a head code is the answer's alone.
    QCOMPARE(networking->errorCode(), code < 3000 && code != 1014 ? 0 : code);

    // A request that acts tells that its answer was lost where it may have been carried out.
    const ETNetworkingAnswer acted = networking->sendRequest(QStringLiteral("login_request"),
                                                             QStringLiteral("<login_request/>"), m_server->controller(query));
    QCOMPARE(acted.errorCode(), lost ? int(ETNetworkingError::answerLostCode) : code);
    QVERIFY(networking->lastRequestWentOut());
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
        QStringLiteral("session_request"), QStringLiteral("<session_request/>"), m_server->controller(QStringLiteral("stall=0")),
        ETNetworking::Request::OnlyAsks);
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

void TestNetworkingTransport::actingRequestSentOnce_data()
{
    // How the server loses the answer after it carried the request out.
    QTest::addColumn<QString>("drop");
    // Whether the request only asks.
    QTest::addColumn<bool>("asks");
    // Whether a request before it leaves an open connection to the server to be used again.
    QTest::addColumn<bool>("keptConnection");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("code");

    QTest::newRow("acts, connection reset") << "drop=reset" << false << false << 1 << 2010;
    QTest::newRow("acts, connection closed") << "drop" << false << false << 1 << 2010;
    // libcurl would send it once more by itself on a new connection.
    QTest::newRow("acts, kept connection closed") << "drop" << false << true << 1 << 2010;
    QTest::newRow("acts, kept connection reset") << "drop=reset" << false << true << 1 << 2010;
    QTest::newRow("asks, connection reset: asked again") << "drop=reset*1" << true << false << 2 << 0;
    QTest::newRow("asks, kept connection reset: asked again") << "drop=reset*1" << true << true << 2 << 0;
}

// A request that acts reaches the server once, whatever becomes of its answer: the transport
// repeats only what cannot have arrived or only asks, and the client says that the answer
// was lost after the request went out.
void TestNetworkingTransport::actingRequestSentOnce()
{
    QFETCH(QString, drop);
    QFETCH(bool, asks);
    QFETCH(bool, keptConnection);
    QFETCH(int, received);
    QFETCH(int, code);
    OrderServerProcess server({QStringLiteral("--keep-requests")});
    QVERIFY(server.isListening());
    ETNetworkingCurl::setRetryPauseForTests(0);
    if (keptConnection) {
        ETNetworkingCurl first(server.controller());
        first.setOnlyAsks(true);
        QCOMPARE(first.postString(QStringLiteral("<session_request/>")), 0);
    }
    QVERIFY(server.control(QStringLiteral("reset\ninject echo_request:%1").arg(drop)));
    ETNetworking *client = ETNetworking::instance();
    const ETNetworkingAnswer answer =
        client->sendRequest(QStringLiteral("echo_request"), QStringLiteral("<echo_request/>"), server.controller(),
                            asks ? ETNetworking::Request::OnlyAsks : ETNetworking::Request::Acts);
    QCOMPARE(OrderServerProcess::requestNames(server.requests()), QStringList(received, QStringLiteral("echo_request")));
    QCOMPARE(answer.errorCode(), code);
    QVERIFY(client->lastRequestWentOut());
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

    // The connection -Y left open is not good enough once the check is back.
    ETApplicationConfig::instance()->validateServerCertificate = true;
    answer = networking->sendRequest(QStringLiteral("session_request"), QStringLiteral("<session_request/>"),
                                     foreign.controller());
    QCOMPARE(answer.errorCode(), 3060);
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

void TestNetworkingTransport::downloadOnAFullDisk_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    QTest::addColumn<int>("bytes");
    QTest::newRow("tmpfs, small") << LumoTest::FullDisk::Mounted << 3000;
    QTest::newRow("tmpfs, large") << LumoTest::FullDisk::Mounted << 40000;
    QTest::newRow("injected") << LumoTest::FullDisk::Injected << 3000;
}

void TestNetworkingTransport::downloadOnAFullDisk()
{
    // A download that fitted the file's buffer was committed empty and answered 0.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(int, bytes);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("quelle.bin"));
    QVERIFY(LumoTest::writeFile(source, QByteArray(bytes, 'd')));
    const QString id = QStringLiteral("u-full-%1-%2").arg(int(kind)).arg(bytes);
    QVERIFY(m_server->control(QStringLiteral("expect %1 %2").arg(id).arg(bytes)));
    ETNetworkingCurl upload(m_server->url(QStringLiteral("/zaro2.0/upload")));
    QCOMPARE(upload.postFile(id, QFileInfo(source), QStringLiteral("image/jpeg")), 0);

    const QString folder = dir.filePath(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const QString target = folder + QStringLiteral("/products.xml");
    QVERIFY(LumoTest::writeFile(target, "previous"));
    QVERIFY(disk.makeFull());
    ETNetworkingCurl download(m_server->url(QStringLiteral("/uploads/") + id));
    QCOMPARE(download.downloadToFile(target), 23);
    QVERIFY(download.writeFailure().diskFull);
    QCOMPARE(download.writeFailure().path, target);
    QCOMPARE(transportFileBytes(target), QByteArray("previous"));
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

void TestNetworkingTransport::traceHoldsLinesAndHeadersOnly_data()
{
    // What travels: "posts", "uploads", "downloads" or "proxy" (posts through a proxy with
    // a login, which the order server is not: the tunnel fails after its request).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("transfers");
    // The request line each transfer leaves in the trace.
    QTest::addColumn<QString>("requestLine");

    QTest::newRow("protocol posts") << "posts" << 3 << "POST /zaro2.0/controller HTTP/1.1";
    QTest::newRow("uploads") << "uploads" << 3 << "POST /zaro2.0/upload HTTP/1.1";
    QTest::newRow("downloads") << "downloads" << 2 << "GET /uploads/";
    QTest::newRow("posts through a proxy with a login") << "proxy" << 1 << "CONNECT 127.0.0.1:";
}

void TestNetworkingTransport::traceHoldsLinesAndHeadersOnly()
{
    QFETCH(QString, kind);
    QFETCH(int, transfers);
    QFETCH(QString, requestLine);

    const QByteArray payload = "Nutzlast-Kanarienvogel";
    const QString password = QStringLiteral("Kanarien-Passwort-5");
    const QString proxyPassword = QStringLiteral("Kanarien-Proxy-6");
    QTemporaryDir folder;
    QStringList files;
    QRandomGenerator generator(11);
    for (int i = 0; i < transfers; ++i) {
        // Text to find and bytes of every value, as a picture has them.
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        bytes.replace(100 * i, payload.size(), payload);
        files.append(folder.filePath(QStringLiteral("bild%1.jpg").arg(i)));
        QVERIFY(LumoTest::writeFile(files.last(), bytes));
        QVERIFY(m_server->control(QStringLiteral("expect trace-%1 %2").arg(i).arg(bytes.size())));
    }
    if (kind == QLatin1String("downloads")) {
        for (int i = 0; i < transfers; ++i) {
            ETNetworkingCurl upload(m_server->url(QStringLiteral("/zaro2.0/upload")));
            QCOMPARE(upload.postFile(QStringLiteral("trace-%1").arg(i), files.at(i), QStringLiteral("image/jpeg")), 0);
        }
    }

    ETNetworkingCurl::setTraceKeptWholeForTests(true);
    ETNetworkingCurl::setRetryPauseForTests(0);
    QFile::remove(ETNetworking::networkLogPath());
    TransportOpenCounter counter(ETPlatformIndependent::userDataDirectory(), QStringLiteral("network.log"));
    QVERIFY(counter.isValid());
    for (int i = 0; i < transfers; ++i) {
        const QString body = QStringLiteral("<login_request><pwd>%1</pwd><note>%2</note></login_request>")
                                 .arg(password, QString::fromLatin1(payload));
        if (kind == QLatin1String("posts")) {
            ETNetworkingCurl post(m_server->controller());
            QCOMPARE(post.postString(ETNetworking::buildRequest(QStringLiteral("login_request"), body)), 0);
        } else if (kind == QLatin1String("uploads")) {
            ETNetworkingCurl upload(m_server->url(QStringLiteral("/zaro2.0/upload")));
            QCOMPARE(upload.postFile(QStringLiteral("trace-%1").arg(i), files.at(i), QStringLiteral("image/jpeg")), 0);
            QVERIFY(upload.responseData().contains("<errorcode>0</errorcode>"));
        } else if (kind == QLatin1String("downloads")) {
            ETNetworkingCurl download(m_server->url(QStringLiteral("/uploads/trace-%1").arg(i)));
            QCOMPARE(download.downloadToFile(folder.filePath(QStringLiteral("zurueck%1.jpg").arg(i))), 0);
            QCOMPARE(transportFileBytes(folder.filePath(QStringLiteral("zurueck%1.jpg").arg(i))),
                     transportFileBytes(files.at(i)));
        } else {
            ETNetworkingCurl post(m_server->controller());
            post.setProxy(QStringLiteral("127.0.0.1:%1").arg(QUrl(m_server->controller()).port()));
            post.setProxyLogin(QStringLiteral("kunde:") + proxyPassword, 1);
            QVERIFY(post.postString(ETNetworking::buildRequest(QStringLiteral("login_request"), body)) != 0);
        }
    }
    const int opens = counter.opens();

    const QByteArray trace = transportTrace();
    QVERIFY2(trace.count(requestLine.toLatin1()) >= transfers, trace.constData());
    if (kind != QLatin1String("proxy"))
        QCOMPARE(trace.count(requestLine.toLatin1()), transfers);
    QVERIFY2(trace.contains("User-Agent: Tovalin"), trace.constData());
    if (kind == QLatin1String("proxy"))
        QVERIFY2(trace.contains("Proxy-Authorization: ***"), trace.constData());
    else
        QVERIFY2(trace.contains("HTTP/1.1 200 OK"), trace.constData());
    QVERIFY(!trace.contains(payload));
    QVERIFY(!trace.contains(password.toLatin1()));
    QVERIFY(!trace.contains(proxyPassword.toLatin1()));
    QVERIFY(!trace.contains(QByteArray("kunde:" + proxyPassword.toLatin1()).toBase64()));
    QCOMPARE(transportFirstNonText(trace), qsizetype(-1));
    // Once per transfer at most, however many pieces the trace came in.
    QVERIFY2(opens >= 0 && opens <= transfers, qPrintable(QString::number(opens)));
}

void TestNetworkingTransport::connectionKeptPerThread()
{
    const auto post = [this] {
        ETNetworkingCurl connection(m_server->controller());
        // Only a request that asks takes a kept connection.
        connection.setOnlyAsks(true);
        return connection.postString(QStringLiteral("<session_request/>")) == 0 ? transportTrace() : QByteArray("failed");
    };
    post();
    const QByteArray again = post();
    QVERIFY2(again.contains("Re-using existing connection"), again.constData());
    QVERIFY(!again.contains("SSL connection using"));

    // Another thread never takes this thread's handle, nor its connection.
    QByteArray elsewhere;
    std::thread other([&] { elsewhere = post(); });
    other.join();
    QVERIFY2(!elsewhere.contains("Re-using existing connection"), elsewhere.constData());
    QVERIFY2(elsewhere.contains("SSL connection using"), elsewhere.constData());
}

// Files go one after the other on the connection the thread keeps; a request that acts
// still opens one of its own, and what follows it may use either.
void TestNetworkingTransport::uploadsKeepTheConnection()
{
    QTemporaryDir folder;
    constexpr int files = 3;
    for (int i = 0; i < files; ++i) {
        QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("bild%1.jpg").arg(i)), QByteArray(64 * 1024, 'k')));
        QVERIFY(m_server->control(QStringLiteral("expect kept-%1 %2").arg(i).arg(64 * 1024)));
    }
    QVERIFY(m_server->control(QStringLiteral("reset")));
    const auto post = [this](const QString &root, ETNetworking::Request request) {
        return ETNetworking::instance()
            ->sendRequest(root, QStringLiteral("<%1/>").arg(root), m_server->controller(), request)
            .errorCode();
    };
    const auto upload = [&](int i) {
        ETNetworkingCurl connection(m_server->url(QStringLiteral("/zaro2.0/upload")));
        return connection.postFile(QStringLiteral("kept-%1").arg(i), folder.filePath(QStringLiteral("bild%1.jpg").arg(i)),
                                   QStringLiteral("image/jpeg"));
    };
    QCOMPARE(post(QStringLiteral("session_request"), ETNetworking::Request::OnlyAsks), 0);
    for (int i = 0; i < files - 1; ++i)
        QCOMPARE(upload(i), 0);
    QCOMPARE(post(QStringLiteral("echo_request"), ETNetworking::Request::Acts), 0);
    QCOMPARE(upload(files - 1), 0);

    const QList<OrderServerProcess::ConnectionRequest> requests = m_server->connectionRequests();
    QStringList seen;
    QSet<int> connections;
    for (const OrderServerProcess::ConnectionRequest &request : requests) {
        seen.append(request.request);
        connections.insert(request.connection);
    }
    QCOMPARE(seen, (QStringList{"session_request", "upload", "upload", "echo_request", "upload"}));
    // The first file takes the question's connection, the second the first's.
    QCOMPARE(requests.at(1).connection, requests.at(0).connection);
    QCOMPARE(requests.at(2).connection, requests.at(0).connection);
    QVERIFY(requests.at(1).place > 1);
    // The request that acts is the first one its connection carried; the file after it takes
    // a kept one.
    QCOMPARE(requests.at(3).place, 1);
    QVERIFY(requests.at(4).place > 1);
    QCOMPARE(connections.size(), 2);
}

// A file whose kept connection the server closes without an answer is sent once more by
// libcurl on a new one: harmless under its upload id, and its progress does not go back.
void TestNetworkingTransport::uploadSentAgainByLibcurl()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bild.jpg"));
    QVERIFY(LumoTest::writeFile(file, QByteArray(256 * 1024, 'a')));
    QVERIFY(m_server->control(QStringLiteral("reset\nexpect again-1 %1\ninject upload:drop*1").arg(256 * 1024)));
    // On a thread of its own, where the transfer reports every step as it comes.
    constexpr int scale = 1000;
    QList<int> steps;
    int questionCode = -1;
    int uploadCode = -1;
    QByteArray answer;
    std::thread other([&] {
        {
            ETNetworkingCurl question(m_server->controller());
            question.setOnlyAsks(true);
            questionCode = question.postString(QStringLiteral("<session_request/>"));
        }
        ETNetworkingCurl upload(m_server->url(QStringLiteral("/zaro2.0/upload")));
        upload.enableProgress(scale);
        QObject::connect(&upload, &ETNetworkingCurl::progress, [&steps](int step) { steps.append(step); });
        uploadCode = upload.postFile(QStringLiteral("again-1"), file, QStringLiteral("image/jpeg"));
        answer = upload.responseData();
    });
    other.join();
    QCOMPARE(questionCode, 0);
    QCOMPARE(uploadCode, 0);
    QVERIFY(answer.contains("<errorcode>0</errorcode>"));

    const QList<OrderServerProcess::UploadPost> posts = m_server->uploadPosts();
    QCOMPARE(posts.size(), 2);
    QCOMPARE(posts.at(0).uplid, QStringLiteral("again-1"));
    QCOMPARE(posts.at(1).uplid, QStringLiteral("again-1"));
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.last(), scale);
    for (qsizetype i = 1; i < steps.size(); ++i)
        QVERIFY2(steps.at(i) >= steps.at(i - 1), qPrintable(QStringLiteral("%1 after %2").arg(steps.at(i)).arg(steps.at(i - 1))));
}

void TestNetworkingTransport::nothingCarriedToTheNextRequest_data()
{
    // The transfer before, on the same thread: "post", "upload" or "proxy" (a post through
    // a proxy with a login, which fails).
    QTest::addColumn<QString>("before");
    // The transfer after, without any option set: "post" or "get".
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("post, then get") << "post" << "get" << QStringList{"GET /uploads/none HTTP/1.1"}
                                    << QStringList{"Content-Type: text/xml", "POST"};
    QTest::newRow("upload, then post") << "upload" << "post" << QStringList{"Content-Type: text/xml"}
                                       << QStringList{"multipart/form-data", "Expect:", "/upload"};
    QTest::newRow("proxy login, then post") << "proxy" << "post" << QStringList{"POST /zaro2.0/controller HTTP/1.1"}
                                            << QStringList{"CONNECT", "Proxy-Authorization", "proxy"};
}

void TestNetworkingTransport::nothingCarriedToTheNextRequest()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ETNetworkingCurl::setRetryPauseForTests(0);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bild.jpg"));
    QVERIFY(LumoTest::writeFile(file, QByteArray(2 * 1024 * 1024, 'b')));
    QVERIFY(m_server->control(QStringLiteral("expect carried-1 %1").arg(2 * 1024 * 1024)));
    {
        ETNetworkingCurl first(before == QLatin1String("upload") ? m_server->url(QStringLiteral("/zaro2.0/upload"))
                                                                 : m_server->controller());
        if (before == QLatin1String("upload")) {
            QCOMPARE(first.postFile(QStringLiteral("carried-1"), file, QStringLiteral("image/jpeg")), 0);
        } else if (before == QLatin1String("proxy")) {
            first.setProxy(QStringLiteral("127.0.0.1:%1").arg(QUrl(m_server->controller()).port()));
            first.setProxyLogin(QStringLiteral("kunde:geheim"), 1);
            QVERIFY(first.postString(QStringLiteral("<session_request/>")) != 0);
        } else {
            QCOMPARE(first.postString(QStringLiteral("<session_request/>")), 0);
        }
    }

    int code = -1;
    QByteArray answer;
    if (after == QLatin1String("get")) {
        ETNetworkingCurl second(m_server->url(QStringLiteral("/uploads/none")));
        code = second.get();
        answer = second.responseData();
    } else {
        ETNetworkingCurl second(m_server->controller());
        code = second.postString(QStringLiteral("<session_request/>"));
        answer = second.responseData();
    }
    QCOMPARE(code, 0);
    QVERIFY(!answer.isEmpty());
    const QByteArray trace = transportTrace();
    for (const QString &text : present)
        QVERIFY2(trace.contains(text.toLatin1()), qPrintable(text + QLatin1Char('\n') + QString::fromLatin1(trace)));
    for (const QString &text : absent)
        QVERIFY2(!trace.contains(text.toLatin1()), qPrintable(text + QLatin1Char('\n') + QString::fromLatin1(trace)));
}

LUMO_TEST(TestNetworkingTransport)
#include "tst_networkingtransport.moc"
