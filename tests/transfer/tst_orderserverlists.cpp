/*
 * Drives the list and download requests of the product update, and the `lumo` binary itself,
 * against an order server running as a local process. One server is started for the whole run and
 * shared through m_server; the process-wide settings are pointed at it first and put back at the
 * end. The tests leave their traces in the user data directory, where stored lists and theme files
 * decide what an update fetches, so these are deleted after each test row. A test that needs the
 * files of an earlier update therefore has to make both runs itself.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderserverprocess.h"

#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcurl.h"

#include <QDir>
#include <QDomDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with known content fails instead of needing an error path of its own.
QByteArray orderServerFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The visible name of the first product of a product list file.
QString firstProductName(const QByteArray &list)
{
    // A list without a product element gives an empty string, because QDom calls on a null element
    // return null values.
    QDomDocument document;
    document.setContent(list);
    return document.documentElement().firstChildElement(QStringLiteral("product")).attribute(QStringLiteral("visible_name"));
}

// Listening without a port number lets the system pick a free one; closing the listener again
// leaves a port where connections are refused. Nothing reserves it afterwards, so it should be
// used at once.
quint16 orderServerClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port has to be read before close(), since a server that is not listening reports 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// The local order server as the product update meets it: sessions per key account, the
// shipped lists, the theme files they announce.
class TestOrderServerLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void listOfTheSession_data();
    void listOfTheSession();
    void downloadsStayInTheirFolder_data();
    void downloadsStayInTheirFolder();
    void productUpdateBatchMode_data();
    void productUpdateBatchMode();
    void secondProductUpdateFindsNothingNew();

private:
    // Runs `lumo -A` against the controller; its exit code, its messages in *output.
    static int runProductUpdate(const QString &controller, QString *output);

    std::unique_ptr<OrderServerProcess> m_server;
};

// Returns -1 when the program does not start, does not finish in time or crashes. *output then
// keeps its former content, and a caller expecting 0 or 1 fails on the exit code.
int TestOrderServerLists::runProductUpdate(const QString &controller, QString *output)
{
    QProcess lumo;
    lumo.start(LumoTest::lumoBinary(), {QStringLiteral("-A"), QStringLiteral("-S"), controller});
    if (!lumo.waitForFinished(LumoTest::busyMachineWaitMs) || lumo.exitStatus() != QProcess::NormalExit)
        return -1;
    *output = QString::fromUtf8(lumo.readAllStandardError());
    return lumo.exitCode();
}

void TestOrderServerLists::initTestCase()
{
    // A failed check in here makes Qt Test skip all test functions, so none of them has to test
    // m_server for null.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    m_server = std::make_unique<OrderServerProcess>();
    QVERIFY(m_server->isListening());
    QVERIFY(OrderServerProcess::installCaBundle());
}

// Qt Test calls this after each data row as well, so a row never sees lists stored by the one
// before. The first pattern covers the product, transfer and country lists; the photofun folder
// holds the theme files that two of the tests write.
void TestOrderServerLists::cleanup()
{
    m_server->showOutputIfFailed();
    const QDir userData(ETPlatformIndependent::userDataDirectory());
    for (const QString &list : userData.entryList({QStringLiteral("*list*.xml"), QStringLiteral("paymentinfo*.xml"),
                                                   QStringLiteral("zaro_servers.xml")},
                                                  QDir::Files))
        QFile::remove(userData.filePath(list));
    QDir(userData.filePath(QStringLiteral("photofun"))).removeRecursively();
}

void TestOrderServerLists::cleanupTestCase()
{
    m_server.reset();
    // The path comes from ETPlatformIndependent, so the bundle is removed before that class is
    // reset below.
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETNetworking::resetForTests();
}

// An empty shippedList means that the error code is all there is to check, and an empty timestamp
// leaves the attribute out. The time stamps lie far from any real list: one from the year 2000
// still gets the full list, one from 2999 gets code 533 instead.
void TestOrderServerLists::listOfTheSession_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shippedList");
    QTest::addColumn<QString>("timestamp");

    QTest::newRow("product list of the session's key account") << "articlelist_request" << true << 0
                                                               << "productlist.2.xml" << "";
    QTest::newRow("transfer list") << "transferlist_request" << true << 0 << "transferlist.2.xml" << "";
    QTest::newRow("country list") << "countrylist_request" << true << 0 << "countrylist.xml" << "";
    QTest::newRow("older copy") << "articlelist_request" << true << 0 << "productlist.2.xml" << "20000101000000";
    QTest::newRow("without a session") << "articlelist_request" << false << 4 << "" << "";
    QTest::newRow("current copy") << "articlelist_request" << true << 533 << "" << "29991231235959";
}

// Opens a session for key account 2, which is why the rows name the lists numbered 2, and sends
// the row's request with the id from the session's answer. The row without a session also opens
// one but sends another id.
void TestOrderServerLists::listOfTheSession()
{
    QFETCH(QString, request);
    QFETCH(bool, withSession);
    QFETCH(int, code);
    QFETCH(QString, shippedList);
    QFETCH(QString, timestamp);

    ETNetworking *networking = ETNetworking::instance();
    const ETNetworkingAnswer session = networking->sendRequest(
        QStringLiteral("session_request"), QStringLiteral("<session_request><keyacc_id>2</keyacc_id></session_request>"),
        m_server->controller());
    QCOMPARE(session.errorCode(), 0);
    const QString ocsid = withSession ? ETNetworking::childText(session.content(), QStringLiteral("ocsid")) : QStringLiteral("none");

    // The arg() call with three values fills the markers in one pass, %1 in both the opening and
    // the closing name. For the older copy the root becomes articlelist_request with the timestamp
    // 20000101000000.
    const ETNetworkingAnswer answer = networking->sendRequest(
        request,
        QStringLiteral("<%1%3><ocsid>%2</ocsid></%1>")
            .arg(request, ocsid, timestamp.isEmpty() ? QString() : QStringLiteral(" timestamp=\"%1\"").arg(timestamp)),
        m_server->controller());
    QCOMPARE(answer.errorCode(), code);
    if (shippedList.isEmpty())
        return;
    // The content is the shipped list's root with all it holds.
    const QDomElement shipped = LumoTest::parseElement(
        QString::fromUtf8(orderServerFileBytes(LumoTest::shippedResource(shippedList))));
    QCOMPARE(answer.content().childNodes().count(), shipped.childNodes().count());
    // Two null elements would both count 0 attributes, so the comparison below needs a first child
    // that exists.
    QVERIFY(!answer.content().firstChildElement().isNull());
    QCOMPARE(answer.content().firstChildElement().attributes().count(), shipped.firstChildElement().attributes().count());
}

void TestOrderServerLists::downloadsStayInTheirFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");

    QTest::newRow("a theme file the shipped list announces") << "/downloads/reise/reise_einband.png" << 0;
    QTest::newRow("missing") << "/downloads/reise/none.png" << 76;
    QTest::newRow("the folder itself") << "/downloads/reise" << 76;
}

void TestOrderServerLists::downloadsStayInTheirFolder()
{
    QFETCH(QString, path);
    QFETCH(int, code);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("download"));
    ETNetworkingCurl download(m_server->url(path));
    QCOMPARE(download.downloadToFile(target), code);
    // A failed download must not leave a file behind, not even an empty one.
    QCOMPARE(QFileInfo::exists(target), code == 0);
    if (code == 0) {
        // The announced name differs from the shipped one: reise_einband.png is served from
        // reise-1.png, so the bytes are compared.
        QCOMPARE(orderServerFileBytes(target), orderServerFileBytes(LumoTest::shippedResource(
                                                   QStringLiteral("photofun/templates/normal/00/reise/reise-1.png"))));
    }
}

void TestOrderServerLists::productUpdateBatchMode_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::newRow("server up") << true;
    QTest::newRow("no server") << false;
}

void TestOrderServerLists::productUpdateBatchMode()
{
    QFETCH(bool, serverUp);
    const QString userData = ETPlatformIndependent::userDataDirectory();
    // Time stamp 1 is older than the shipped list, so a working update replaces this file. It has
    // no product, which makes its first product name empty and different from the shipped one.
    const QByteArray oldList = "<productlist timestamp=\"1\"/>";
    QVERIFY(LumoTest::writeFile(userData + QStringLiteral("/productlist.2.xml"), oldList));
    // The theme the shipped list announces is current: its address names the server's
    // fixed port, not this test's.
    QVERIFY(LumoTest::writeFile(userData + QStringLiteral("/photofun/categories/reise_einband.xml"),
                                "<templates date=\"2099-01-01T00:00:00\"/>"));
    const QString controller = serverUp
        ? m_server->controller()
        : QStringLiteral("https://127.0.0.1:%1/zaro2.0/controller").arg(orderServerClosedPort());

    QString output;
    const int exitCode = runProductUpdate(controller, &output);
    QVERIFY2(exitCode == (serverUp ? 0 : 1), qPrintable(output));
    QCOMPARE(output.contains(QLatin1String("Product update: the program could not update the price list")), !serverUp);

    const QByteArray list = orderServerFileBytes(userData + QStringLiteral("/productlist.2.xml"));
    if (!serverUp) {
        // A failed update leaves the stored list byte for byte as it was.
        QCOMPARE(list, oldList);
        return;
    }
    QCOMPARE(firstProductName(list),
             firstProductName(orderServerFileBytes(LumoTest::shippedResource(QStringLiteral("productlist.2.xml")))));
    // The old list had its time stamp on the root, so this text can only come from the new one.
    QVERIFY(list.contains("<content timestamp=\"20"));
    for (int keyAccount = 1; keyAccount <= 4; ++keyAccount)
        QVERIFY(QFileInfo::exists(userData + QStringLiteral("/transferlist.%1.xml").arg(keyAccount)));
}

void TestOrderServerLists::secondProductUpdateFindsNothingNew()
{
    const QString userData = ETPlatformIndependent::userDataDirectory();
    // The theme the shipped lists announce is current (see above).
    QVERIFY(LumoTest::writeFile(userData + QStringLiteral("/photofun/categories/reise_einband.xml"),
                                "<templates date=\"2099-01-01T00:00:00\"/>"));
    QString output;
    QVERIFY2(runProductUpdate(m_server->controller(), &output) == 0, qPrintable(output));

    // Every stored list gets a mark that only a new download would remove.
    const QByteArray mark = "<!-- stored -->\n";
    QStringList lists;
    for (int keyAccount = 1; keyAccount <= 4; ++keyAccount) {
        for (const QString &pattern : {QStringLiteral("/productlist.%1.xml"), QStringLiteral("/transferlist.%1.xml")}) {
            const QString path = userData + pattern.arg(keyAccount);
            const QByteArray bytes = orderServerFileBytes(path);
            // Checked before the mark is written: a missing list would read as empty, and the file
            // created from the mark alone would pass the final check.
            QVERIFY2(bytes.contains("<content timestamp=\"20"), qPrintable(path));
            // A comment after the root element keeps the list well-formed, so the second run can
            // still read its time stamp.
            QVERIFY(LumoTest::writeFile(path, bytes + mark));
            lists << path;
        }
    }

    // The second run sends the stored lists' time stamps, and the server has nothing new.
    QVERIFY2(runProductUpdate(m_server->controller(), &output) == 0, qPrintable(output));
    for (const QString &path : std::as_const(lists))
        QVERIFY2(orderServerFileBytes(path).endsWith(mark), qPrintable(path));
}

LUMO_TEST(TestOrderServerLists)
#include "tst_orderserverlists.moc"
