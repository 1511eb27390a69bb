#include "lumotest.h"
#include "lumotestutil.h"
#include "testhttpsserver.h"

#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingerror.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

QByteArray redirectFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "/loop" sends to itself, "/a" and "/b" to each other, "/hop/<n>" to "/hop/<n-1>" and
// "/hop/0" answers.
TestHttpResponse redirectAnswer(const TestHttpRequest &request)
{
    const auto moved = [](const QByteArray &location) {
        TestHttpResponse response;
        response.status = 302;
        response.headers.append({"Location", location});
        return response;
    };
    if (request.path == "/loop")
        return moved("/loop");
    if (request.path == "/a")
        return moved("/b");
    if (request.path == "/b")
        return moved("/a");
    if (request.path.startsWith("/hop/")) {
        const int left = request.path.mid(5).toInt();
        if (left > 0)
            return moved("/hop/" + QByteArray::number(left - 1));
        TestHttpResponse response;
        response.body = "angekommen";
        return response;
    }
    TestHttpResponse response;
    response.status = 404;
    return response;
}

} // namespace

// Downloads and GET requests follow a server's redirects, but only a few of them: a server that
// keeps sending the request on (to itself, around a circle) ends it with "too many redirects"
// instead of thousands of requests.
class TestNetworkingRedirects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void redirectChains_data();
    void redirectChains();
    void tooManyRedirectsHaveTheirMessage();
    void traceHidesTheSecretsOfRedirects();

private:
    std::unique_ptr<TestHttpsServer> m_server;
};

void TestNetworkingRedirects::initTestCase()
{
    QString error;
    if (!TestHttpsServer::makeCertificates(&error))
        QFAIL(qPrintable(error));
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    const QString bundle = ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt");
    QFile::remove(bundle);
    QVERIFY(QFile::copy(TestHttpsServer::caCertificateFile(), bundle));
    m_server = std::make_unique<TestHttpsServer>();
    QVERIFY(m_server->start());
    m_server->setHandler(&redirectAnswer);
}

void TestNetworkingRedirects::init()
{
    m_server->clearRequests();
}

void TestNetworkingRedirects::cleanupTestCase()
{
    m_server.reset();
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestNetworkingRedirects::redirectChains_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("requests");

    for (const bool download : {false, true}) {
        const char *kind = download ? "download" : "get";
        QTest::addRow("%s: to itself", kind) << "/loop" << download << 47 << 6;
        QTest::addRow("%s: around a circle", kind) << "/a" << download << 47 << 6;
        QTest::addRow("%s: six hops", kind) << "/hop/6" << download << 47 << 6;
        // What a real server does, moving a file once or twice, still works.
        QTest::addRow("%s: five hops", kind) << "/hop/5" << download << 0 << 6;
        QTest::addRow("%s: one hop", kind) << "/hop/1" << download << 0 << 2;
    }
}

void TestNetworkingRedirects::redirectChains()
{
    QFETCH(QString, path);
    QFETCH(bool, download);
    QFETCH(int, code);
    QFETCH(int, requests);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("vorlage.png"));
    QVERIFY(LumoTest::writeFile(target, "vorher"));
    if (code != 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("gives up after too many redirects")));
    ETNetworkingCurl connection(m_server->baseUrl() + path);
    QCOMPARE(download ? connection.downloadToFile(target) : connection.get(), code);
    QCOMPARE(m_server->requests().size(), requests);
    if (code == 0) {
        QCOMPARE(download ? redirectFileBytes(target) : connection.responseData(), QByteArray("angekommen"));
    } else {
        QVERIFY2(connection.errorBuffer().contains(QLatin1String("too many redirects")), qPrintable(connection.errorBuffer()));
        // The file that was there stays as it was.
        QCOMPARE(redirectFileBytes(target), QByteArray("vorher"));
    }
}

void TestNetworkingRedirects::tooManyRedirectsHaveTheirMessage()
{
    const ETNetworkingError error(3000 + 47);
    QVERIFY(error.isError());
    QVERIFY2(error.text().contains(QStringLiteral("Zu viele Weiterleitungen")), qPrintable(error.text()));
    QVERIFY(error.text().endsWith(QLatin1String("[3047]")));
}

// A server may send the client on to an address with a login and a query; libcurl follows
// it and writes the address into its trace in several forms, none of which may show them.
// Nor may the trace name the user of either address.
void TestNetworkingRedirects::traceHidesTheSecretsOfRedirects()
{
    const QByteArray secretHop =
        QStringLiteral("https://zweitkunde:GeHeim123@127.0.0.1:%1/hop/0?token=SECRETTOKEN#access_token=SECRETFRAGMENT")
            .arg(m_server->port())
            .toLatin1();
    m_server->setHandler([secretHop](const TestHttpRequest &request) {
        if (!request.path.startsWith("/geheim"))
            return redirectAnswer(request);
        TestHttpResponse response;
        response.status = 302;
        response.headers.append({"Location", secretHop});
        return response;
    });
    QFile::remove(ETNetworking::networkLogPath());
    ETNetworkingCurl connection(QStringLiteral("https://erstkunde:ErstGeheim@127.0.0.1:%1/geheim?sitzung=SECRETSESSION")
                                    .arg(m_server->port()));
    const int code = connection.get();
    m_server->setHandler(&redirectAnswer);
    QCOMPARE(code, 0);
    QCOMPARE(connection.responseData(), QByteArray("angekommen"));
    // The secrets did travel, so the trace had them to write.
    const QList<TestHttpRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.last().path, QByteArray("/hop/0?token=SECRETTOKEN"));

    const QString trace = ETNetworking::readNetworkLog();
    const QString hop = QStringLiteral("https://127.0.0.1:%1/hop/0").arg(m_server->port());
    QVERIFY2(trace.contains(QStringLiteral("Location: ") + hop + QStringLiteral("\r\n")), qPrintable(trace));
    QVERIFY2(trace.contains(QStringLiteral("GET /geheim HTTP/1.1")), qPrintable(trace));
    QVERIFY2(trace.contains(QStringLiteral("GET /hop/0 HTTP/1.1")), qPrintable(trace));
    QVERIFY2(trace.contains(QStringLiteral("Authorization: ***")), qPrintable(trace));
    QVERIFY2(trace.contains(QStringLiteral("with user '***'")), qPrintable(trace));
    for (const QString &secret : {QStringLiteral("GeHeim123"), QStringLiteral("SECRETTOKEN"), QStringLiteral("SECRETSESSION"),
                                 QStringLiteral("SECRETFRAGMENT"), QString::fromLatin1(QByteArray("zweitkunde:GeHeim123").toBase64()),
                                 QStringLiteral("ErstGeheim"), QStringLiteral("erstkunde"), QStringLiteral("zweitkunde")})
        QVERIFY2(!trace.contains(secret), qPrintable(secret + QStringLiteral(" in\n") + trace));
}

LUMO_TEST(TestNetworkingRedirects)
#include "tst_networkingredirects.moc"
