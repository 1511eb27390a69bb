/*
 * Tests the download thread against a local HTTPS server started by the test. A downloaded file
 * must land in the user data directory; unsuitable sources and targets have to be refused before a
 * request reaches the server, and a failed transfer must leave no file. init empties the data
 * directory, puts the test CA there and starts the server; a test then starts the thread, waits
 * for it and reads the result, the transfer code, the files and the server's request list.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "testhttpsserver.h"

#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "editor/etphotofundownloadthread.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// 13 bytes repeated 20000 times make 260000, far more than one TLS record of at most 16 KiB can
// carry.
const QByteArray dtDownloadBody = QByteArray("Vorlagenbild ").repeated(20000);

} // namespace

class TestDownloadThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadsIntoTheDataDirectory();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void linkedFolderRefused();
    void failedTransfers_data();
    void failedTransfers();

private:
    QString userData() const { return ETPlatformIndependent::userDataDirectory(); }
    bool startServer(bool foreignCertificate);
    // Gives up after 60 seconds with false. The wait blocks the thread of the test, so the server
    // has to answer without that thread's event loop.
    bool run(ETPhotoFunDownloadThread *thread)
    {
        thread->start();
        return thread->wait(60000);
    }

    std::unique_ptr<TestHttpsServer> m_server;
};

void TestDownloadThread::initTestCase()
{
    QString error;
    if (!TestHttpsServer::makeCertificates(&error))
        QFAIL(qPrintable(error));
}

void TestDownloadThread::init()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationConfig::resetForTests();
    QDir(userData()).removeRecursively();
    // Comes after the clean-up, which would delete the bundle again. QFile::copy() does not
    // overwrite and creates no folder, so the data directory has to exist once more when
    // userData() returns.
    QVERIFY(QFile::copy(TestHttpsServer::caCertificateFile(), userData() + QStringLiteral("/ca-bundle.crt")));
    QVERIFY(startServer(false));
}

// Replaces a server already running, so an address taken from the old one must not be used
// afterwards. failedTransfers() calls it a second time to get the certificate of its row.
bool TestDownloadThread::startServer(bool foreignCertificate)
{
    m_server = std::make_unique<TestHttpsServer>();
    m_server->useForeignCertificate(foreignCertificate);
    m_server->setHandler([this](const TestHttpRequest &request) {
        TestHttpResponse response;
        if (request.path == "/bild.jpg") {
            response.body = dtDownloadBody;
        } else if (request.path == "/umleitung") {
            // The redirect leads from https to plain http; the port is read when the request
            // comes, as the server has one by then.
            response.status = 302;
            response.headers.append({"Location", "http://127.0.0.1:" + QByteArray::number(m_server->port())
                                                     + "/bild.jpg"});
        } else {
            response.status = 404;
        }
        return response;
    });
    return m_server->start();
}

void TestDownloadThread::cleanup()
{
    m_server.reset();
    QDir(userData()).removeRecursively();
    ETPlatformIndependent::resetForTests();
    ETApplicationConfig::resetForTests();
}

void TestDownloadThread::downloadsIntoTheDataDirectory()
{
    ETPhotoFunDownloadThread thread(m_server->baseUrl() + QStringLiteral("/bild.jpg"),
                                    QStringLiteral("photofun/templates/bild.jpg"));
    QSignalSpy progress(&thread, &ETPhotoFunDownloadThread::progress);
    QVERIFY(run(&thread));
    QVERIFY(thread.result());
    QCOMPARE(thread.transferCode(), 0);
    QFile file(userData() + QStringLiteral("/photofun/templates/bild.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), dtDownloadBody);
    // The connection's 0 to 90, moved up by 10.
    QVERIFY(!progress.isEmpty());
    for (const QList<QVariant> &step : progress) {
        QVERIFY(step.at(0).toInt() >= ETPhotoFunDownloadThread::ProgressOffset);
        QVERIFY(step.at(0).toInt() <= 100);
    }
    QCOMPARE(progress.last().at(0).toInt(), 100);

    // An absolute target inside the data directory is taken too.
    ETPhotoFunDownloadThread absolute(m_server->baseUrl() + QStringLiteral("/bild.jpg"),
                                      userData() + QStringLiteral("/zweites.jpg"));
    QVERIFY(run(&absolute));
    QVERIFY(absolute.result());
    QVERIFY(QFileInfo::exists(userData() + QStringLiteral("/zweites.jpg")));
}

// The first rows vary the target with a good source, the last three the source with a good target.
// Just one side is wrong in each row, so a refusal can be laid to it.
void TestDownloadThread::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    const QString good = QStringLiteral("/bild.jpg");
    QTest::newRow("a folder above") << good << "../ausserhalb.jpg";
    QTest::newRow("climbing out of a folder") << good << "photofun/../../ausserhalb.jpg";
    QTest::newRow("absolute, elsewhere") << good << "/tmp/ausserhalb.jpg";
    QTest::newRow("name with a blank") << good << "photofun/mein bild.jpg";
    QTest::newRow("name too long") << good << QString(65, QLatin1Char('a'));
    QTest::newRow("no name") << good << "photofun/";
    QTest::newRow("empty") << good << "";
    QTest::newRow("local file") << "file:///etc/hostname" << "bild.jpg";
    QTest::newRow("other scheme") << "ftp://127.0.0.1/bild.jpg" << "bild.jpg";
    QTest::newRow("no address") << "bild.jpg" << "bild.jpg";
}

void TestDownloadThread::refusedBeforeConnecting()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    // A source with a leading slash gets the address of the running server; the file, ftp and bare
    // name rows go in unchanged.
    if (source.startsWith(QLatin1Char('/')))
        source.prepend(m_server->baseUrl());
    ETPhotoFunDownloadThread thread(source, target);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ETPhotoFunDownloadThread: ")));
    QVERIFY(run(&thread));
    QVERIFY(!thread.result());
    QCOMPARE(thread.transferCode(), -1);
    // An empty request list shows that the refusal came before the connection, not from it.
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(userData()).filePath(QStringLiteral("../ausserhalb.jpg"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/ausserhalb.jpg")));
}

void TestDownloadThread::linkedFolderRefused()
{
    // A folder of the data directory that links elsewhere does not take the download.
    QTemporaryDir elsewhere;
    // The target reads like one inside the data directory; it is the link that leads out of it,
    // which the name alone does not tell.
    QVERIFY(QFile::link(elsewhere.path(), userData() + QStringLiteral("/verweis")));
    ETPhotoFunDownloadThread thread(m_server->baseUrl() + QStringLiteral("/bild.jpg"),
                                    QStringLiteral("verweis/bild.jpg"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ETPhotoFunDownloadThread: der Ordner")));
    QVERIFY(run(&thread));
    QVERIFY(!thread.result());
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

void TestDownloadThread::failedTransfers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("foreignCertificate");
    QTest::newRow("not found") << "/fehlt.jpg" << false;
    QTest::newRow("redirect to plain http") << "/umleitung" << false;
    QTest::newRow("certificate of an unknown CA") << "/bild.jpg" << true;
}

void TestDownloadThread::failedTransfers()
{
    QFETCH(QString, path);
    QFETCH(bool, foreignCertificate);
    QVERIFY(startServer(foreignCertificate));
    ETPhotoFunDownloadThread thread(m_server->baseUrl() + path, QStringLiteral("bild.jpg"));
    QVERIFY(run(&thread));
    QVERIFY(!thread.result());
    // The kind of failure is left open: a missing file, a refused redirect and a foreign
    // certificate just have to differ from the 0 of success.
    QVERIFY(thread.transferCode() != 0);
    // Nothing half-written stays behind.
    QVERIFY(!QFileInfo::exists(userData() + QStringLiteral("/bild.jpg")));
}

LUMO_TEST(TestDownloadThread)
#include "tst_downloadthread.moc"
