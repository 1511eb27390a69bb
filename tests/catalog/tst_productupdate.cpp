/*
 * Runs the product update against a local HTTPS server with scripted answers and checks what
 * reaches the disk, the registry, the signals, the boxes and the log. A typical test writes a
 * resource folder, fills the server's answer tables, points the configuration at that server and
 * starts the update through the wizard; the batch run starts the program's binary as a child
 * process instead. Resource folder, server and singletons are set up before and dropped after each
 * data row. The requests that the server has recorded show what the update asked for and in which
 * order.
 */
#include "catalogresources.h"
#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "testhttpsserver.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplateregistry.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etproductupdatewizard.h"
#include "ui/etrequestercontroller.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextStream>

#include <memory>

namespace {

// The %1 takes the order ways and is filled in by writeResources(). The two key accounts, 1 and 2,
// are the reason why a full update in these tests opens two sessions and asks for
// productlist.1.xml and productlist.2.xml.
const QByteArray UpdateDefaultXml = "<config><currency>EUR</currency><orderways>%1</orderways><protocol>2.0</protocol>"
                                    "<programname>Lumo Meravel</programname><clientid>38</clientid>"
                                    "<keyaccount type=\"foto\">1</keyaccount><keyaccount type=\"book\">2</keyaccount>"
                                    "</config>";

// Builds a list with a single product whose format number also forms its order line: 10 gives
// format_id 10 and TYPE=P10. The name is inserted without escaping, so it must hold no markup or
// quotes.
QByteArray updateProductList(int formatId, const QByteArray &name, const QByteArray &timestamp)
{
    return "<productlist timestamp=\"" + timestamp + "\"><product format_id=\"" + QByteArray::number(formatId)
        + "\" visible_name=\"" + name + "\"><prices><price price=\"99\" art_id=\"5\"/></prices>"
        + "<order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=P" + QByteArray::number(formatId)
        + "</line></order_txt_lines></product></productlist>";
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// an empty array also holds when the file does not exist.
QByteArray updateFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets the system pick a port, notes it and stops listening, so that a connection to it finds no
// server. The port has to be read before close(), because serverPort() gives 0 once the socket no
// longer listens.
quint16 updateClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// What the product update's requests carry: the root's name, the key account of a session
// request and the session id.
struct UpdateRequest {
    QString name;
    QString keyAccount;
    QString session;
};

// A body that is no XML, such as the empty one of a GET, gives a null root element, and then all
// three fields are empty strings. Key account and session id are found only as direct children of
// the root.
UpdateRequest parseUpdateRequest(const TestHttpRequest &request)
{
    QDomDocument document;
    document.setContent(request.body);
    const QDomElement root = document.documentElement();
    return UpdateRequest{root.tagName(), root.firstChildElement(QStringLiteral("keyacc_id")).text(),
                         root.firstChildElement(QStringLiteral("ocsid")).text()};
}

// The root name of every protocol request received, in order.
QStringList requestNames(const QList<TestHttpRequest> &requests)
{
    QStringList names;
    for (const TestHttpRequest &request : requests) {
        // Downloads arrive as GET without an XML body and would only add empty names to the list.
        if (request.method == "POST")
            names << parseUpdateRequest(request).name;
    }
    return names;
}

// An order server of the product update: sessions per key account, the lists from a
// table, downloads by path. A request named in `failing` is answered with that code.
class UpdateServer
{
public:
    // The handler keeps this object's address, so the object must stay where it was built; the
    // fixture holds it through a unique_ptr.
    UpdateServer()
    {
        m_server.setHandler([this](const TestHttpRequest &request) { return answer(request); });
    }

    bool start() { return m_server.start(); }
    // The %p is passed on as it stands. POST requests are answered by their root name and not by
    // their path, so the answers do not depend on what becomes of it.
    QString controller() const { return m_server.baseUrl() + QStringLiteral("/zaro%p/controller"); }
    QString baseUrl() const { return m_server.baseUrl(); }
    QList<TestHttpRequest> requests() const { return m_server.requests(); }

    // The three tables for protocol requests share one form of key: root name, one space, key
    // account. A request without a key account or session still has the space, as in
    // "zaro2_request ".
    QMap<QString, QByteArray> lists;          // "articlelist_request 1" → list file
    QMap<QString, int> failing;               // "transferlist_request 2" → error code
    QMap<QString, TestHttpResponse> raw;      // "articlelist_request 1" → answer as it is
    QMap<QByteArray, QByteArray> downloads;   // path → bytes
    // Goes into the root of each answer made by reply(). The tests look for the same value as the
    // time stamp of a list stored from such an answer.
    QByteArray serverTimestamp = "202406011200";

private:
    // Looks for an answer in a fixed order: a GET is served from downloads or gets a 404; a
    // protocol request tries failing, raw, the built-in session answer and lists, and ends with an
    // empty content. For one key, an entry in failing therefore wins over raw, and raw over lists.
    TestHttpResponse answer(const TestHttpRequest &request)
    {
        if (request.method == "GET") {
            if (!downloads.contains(request.path))
                return TestHttpResponse{404, {}, {}};
            return TestHttpResponse{200, {}, downloads.value(request.path)};
        }
        const UpdateRequest parsed = parseUpdateRequest(request);
        const QString name = parsed.name;
        QString keyAccount = parsed.keyAccount;
        // Session ids made below consist of S and the key account, so the account can be read back
        // from a later request: session S2 on an articlelist_request gives the key
        // "articlelist_request 2".
        if (parsed.session.startsWith(QLatin1Char('S')))
            keyAccount = parsed.session.mid(1);
        const QString key = name + QLatin1Char(' ') + keyAccount;
        // Comes before the session answer, so that a session can be refused too, as with
        // "session_request 2".
        if (failing.contains(key))
            return reply(name, failing.value(key), QByteArray());
        // Bypasses reply(), so no head or time stamp is added. Malformed answers and bare HTTP
        // errors are sent this way.
        if (raw.contains(key))
            return raw.value(key);
        if (name == QLatin1String("session_request"))
            return reply(name, 0, "<ocsid>S" + keyAccount.toUtf8() + "</ocsid><valid_until>2099-01-01T00:00:00</valid_until>");
        // Turns the stored list into the content element of the answer by renaming its root,
        // whatever that was called. The list's own time stamp is dropped, so the answer carries
        // only the server_timestamp that reply() sets.
        if (lists.contains(key)) {
            QDomDocument list;
            list.setContent(lists.value(key));
            QDomElement content = list.documentElement();
            content.setTagName(QStringLiteral("content"));
            content.removeAttribute(QStringLiteral("timestamp"));
            QString text;
            QTextStream stream(&text);
            content.save(stream, 0);
            return reply(name, 0, text.toUtf8(), false);
        }
        // A request that no table knows succeeds with an empty content. A test therefore has to
        // enter only the answers it cares about; endsession_request, for example, ends up here.
        return reply(name, 0, "<content/>", false);
    }

    // Makes the answer's root from the request's: articlelist_request becomes articlelist_answer.
    // With wrapContent false, the content passed in must already be a whole content element; the
    // list branch does it this way, as wrapping it again would nest two of them.
    TestHttpResponse reply(const QString &request, int code, const QByteArray &content, bool wrapContent = true)
    {
        const QByteArray root = request.toUtf8().replace("_request", "_answer");
        QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " server_timestamp=\"" + serverTimestamp
            + "\"><head><errorcode>" + QByteArray::number(code) + "</errorcode><errortext>Fehler</errortext></head>";
        body += wrapContent ? "<content>" + content + "</content>" : content;
        // A protocol error travels with HTTP status 200 as well; only the error code in the head
        // tells it from a success.
        return TestHttpResponse{200, {}, body + "</" + root + ">"};
    }

    // As the last member it is destroyed first, while the tables that its handler reads still
    // exist.
    TestHttpsServer m_server;
};

} // namespace

// QtTest calls init() before and cleanup() after each data row, so a row can change the server's
// tables and the stored lists without touching the next one.
class TestProductUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void productUpdateActions_data();
    void productUpdateActions();
    void update_data();
    void update();
    void unwritableListKeepsOldFile_data();
    void unwritableListKeepsOldFile();
    void serverChoice_data();
    void serverChoice();
    void cdOnlyEdition();
    void templateJobFailureStopsLaterJobs();
    void batchRun_data();
    void batchRun();

private:
    void writeResources(const QByteArray &orderWays = "both");

    // Empty during batchRun(), which works on the user data folder instead.
    std::unique_ptr<CatalogResources> m_resources;
    std::unique_ptr<UpdateServer> m_server;
};

// Runs once for the whole class. A failure here keeps all the test functions from running, since
// none of them could reach the HTTPS server without certificates.
void TestProductUpdate::initTestCase()
{
    QString error;
    if (!TestHttpsServer::makeCertificates(&error))
        QFAIL(qPrintable(error));
}

// Clears the process-wide state that could influence a row: network configuration, both
// registries, the batch switch and the recorded boxes. If the server does not start, the failed
// check in init() makes QtTest skip the test function.
void TestProductUpdate::init()
{
    m_resources = std::make_unique<CatalogResources>();
    ETConfigNetwork::resetForTests();
    ETProductRegistry::discardForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETProductUpdateWizard::instance()->setBatchMode(false);
    ETRequesterController::clearRecordedBoxes();
    m_server = std::make_unique<UpdateServer>();
    QVERIFY(m_server->start());
}

// Queued box answers are dropped as well, because a test that stopped early may not have used its
// answer, and it would then reply to a box of the next row. Removing the user data folder gets rid
// of the lists and templates stored there.
void TestProductUpdate::cleanup()
{
    m_server.reset();
    ETRequesterController::clearAnswers();
    ETProductUpdateWizard::instance()->setBatchMode(false);
    ETProductRegistry::discardForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    m_resources.reset();
    ETConfigNetwork::resetForTests();
    QDir(ETPlatformIndependent::userDataDirectory()).removeRecursively();
}

// Sets up the state before an update together with the server's newer lists. Old and new products
// differ in number and name: key account 1 goes from 10, "Alter Abzug", to 11, "Neuer Abzug", so
// the name alone shows which list is in use. There is no transfer list for key account 2, which
// therefore gets an empty content.
void TestProductUpdate::writeResources(const QByteArray &orderWays)
{
    // replace() changes the array in place, so it works on a copy of the constant.
    QVERIFY(m_resources->write(QStringLiteral("default.xml"), QByteArray(UpdateDefaultXml).replace("%1", orderWays)));
    QVERIFY(m_resources->copyShipped(QStringLiteral("currencies.xml")));
    QVERIFY(m_resources->write(QStringLiteral("productlist.1.xml"), updateProductList(10, "Alter Abzug", "1")));
    QVERIFY(m_resources->write(QStringLiteral("productlist.2.xml"), updateProductList(20, "Altes Buch", "1")));
    // The test server's certificate comes from the test's own CA, which has to be in the bundle
    // for the HTTPS connection to be accepted.
    QVERIFY(QFile::copy(TestHttpsServer::caCertificateFile(), m_resources->path() + QStringLiteral("/ca-bundle.crt")));
    // Has to follow the writes above, so that what is read from now on comes from the new files.
    CatalogResources::resetSingletons();
    m_server->lists.insert(QStringLiteral("articlelist_request 1"), updateProductList(11, "Neuer Abzug", "0"));
    m_server->lists.insert(QStringLiteral("articlelist_request 2"), updateProductList(21, "Neues Buch", "0"));
    m_server->lists.insert(QStringLiteral("transferlist_request 1"),
                           "<transferlist><transfers><transfer price=\"295\" art_id=\"9\"/></transfers></transferlist>");
}

void TestProductUpdate::productUpdateActions_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("actions");
    // Each key account has a session of its own around its lists. The country list and the payment
    // information are asked for only in the first one, which gives 6 and 4 requests, or 11 actions
    // with the server step in front.
    const QStringList lists = {
        QStringLiteral("session_request"),     QStringLiteral("articlelist_request productlist.1.xml"),
        QStringLiteral("transferlist_request transferlist.1.xml"), QStringLiteral("countrylist_request countrylist.xml"),
        QStringLiteral("paymentinfo_request paymentinfo.xml"),     QStringLiteral("endsession_request"),
        QStringLiteral("session_request"),     QStringLiteral("articlelist_request productlist.2.xml"),
        QStringLiteral("transferlist_request transferlist.2.xml"), QStringLiteral("endsession_request")};
    // With no server set, the update begins by probing for one; with a server set, a fixed step
    // takes that place. The rest of the sequence is the same in both rows.
    QTest::newRow("server list") << QString() << QStringList{QStringLiteral("probe")} + lists;
    QTest::newRow("server given with -S") << QStringLiteral("https://orders.example/zaro%p/controller")
                                          << QStringList{QStringLiteral("fixed")} + lists;
}

void TestProductUpdate::productUpdateActions()
{
    QFETCH(QString, server);
    QFETCH(QStringList, actions);
    writeResources();
    ETApplicationConfig::instance()->setServer(server);
    // Reading the lists keeps their time stamps.
    ETProductRegistry::instance();
    // The actions are only made and never executed here, so nothing goes over the network. They
    // belong to the caller, which deletes them at the end.
    const QList<ETNetworkingAction *> made = ETNetworkingFactory::createProductUpdateActions();
    QStringList described;
    // The two server steps are told apart by their type. List requests are described with their
    // file name too, since the same request name occurs once per key account.
    for (const ETNetworkingAction *action : made) {
        if (dynamic_cast<const ETNetworkingActionLoadBalancing *>(action))
            described << QStringLiteral("probe");
        else if (dynamic_cast<const ETNetworkingActionNoLoadBalancing *>(action))
            described << QStringLiteral("fixed");
        else if (const auto *list = dynamic_cast<const ETNetworkingActionListRequest *>(action))
            described << action->requestName() + QLatin1Char(' ') + list->fileName();
        else
            described << action->requestName();
    }
    // Also guards the index used below: a different sequence ends the test here. Position 0 is the
    // server step, 1 the session request and 2 the article list of key account 1.
    QCOMPARE(described, actions);
    // The stored lists' time stamps let the server answer "nothing new".
    QVERIFY(made.at(2)->requestDocument().contains(QStringLiteral("timestamp=\"1\"")));
    // No session has been opened yet, so the id is still empty in a request that has only been
    // built.
    QVERIFY(made.at(2)->requestDocument().contains(QStringLiteral("<ocsid></ocsid>")));
    qDeleteAll(made);
}

void TestProductUpdate::update_data()
{
    // With an empty rawAnswer the server answers failingRequest with code; otherwise it sends
    // rawAnswer. An empty failingRequest leaves all answers as they are. The column replaced names
    // the lists that must hold the server's new product afterwards.
    QTest::addColumn<QString>("failingRequest");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("rawAnswer");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("replaced");
    const QStringList both = {QStringLiteral("productlist.1.xml"), QStringLiteral("productlist.2.xml")};
    const QByteArray none;
    QTest::newRow("success") << QString() << 0 << none << false << true << both;
    // Code 533 does not count as a failure: the run goes on and succeeds, list 1 is replaced and
    // list 2 keeps its old content.
    QTest::newRow("nothing new keeps the list") << "articlelist_request 2" << 533 << none << false << true
                                                << QStringList{QStringLiteral("productlist.1.xml")};
    QTest::newRow("server error") << "articlelist_request 1" << 1000 << none << false << false << QStringList();
    QTest::newRow("server error in batch mode") << "articlelist_request 1" << 1000 << none << true << false
                                                << QStringList();
    // The second session is refused after the first has been completed. List 1 is already on disk
    // by then and stays there, although the run as a whole fails.
    QTest::newRow("session refused") << "session_request 2" << 4 << none << false << false
                                     << QStringList{QStringLiteral("productlist.1.xml")};
    QTest::newRow("answer without head") << "articlelist_request 1" << 1014 << QByteArray("<content><p/></content>")
                                         << false << false << QStringList();
    // The head is complete and says error code 0, but the XML breaks off after it. The row makes
    // sure that this code alone is not taken for a success.
    QTest::newRow("answer cut short") << "articlelist_request 1" << 1014
                                      << QByteArray("<a><head><errorcode>0</errorcode></head><content><product")
                                      << false << false << QStringList();
    QTest::newRow("HTTP status 500") << "articlelist_request 1" << 3500 << QByteArray("500") << false << false
                                     << QStringList();
}

void TestProductUpdate::update()
{
    QFETCH(QString, failingRequest);
    QFETCH(int, code);
    QFETCH(QByteArray, rawAnswer);
    QFETCH(bool, batch);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, replaced);
    writeResources();
    // The text 500 is a marker and not a body: it stands for an answer with that HTTP status.
    // Other text is sent as the body of an answer with status 200.
    if (rawAnswer == "500")
        m_server->raw.insert(failingRequest, TestHttpResponse{500, {}, "<html>Server error</html>"});
    else if (!rawAnswer.isEmpty())
        m_server->raw.insert(failingRequest, TestHttpResponse{200, {}, rawAnswer});
    else if (!failingRequest.isEmpty())
        m_server->failing.insert(failingRequest, code);
    ETApplicationConfig::instance()->setServer(m_server->controller());
    // Loads the registry with the old lists before the run. Only so can the check at the end tell
    // a reload from a first read.
    ETProductRegistry *registry = ETProductRegistry::instance();
    QVERIFY(registry->productWithName(QStringLiteral("Alter Abzug"), 1));
    ETProductUpdateWizard *wizard = ETProductUpdateWizard::instance();
    wizard->setBatchMode(batch);
    QSignalSpy products(wizard, &ETProductUpdateWizard::productsUpdated);
    QSignalSpy templates(wizard, &ETProductUpdateWizard::templatesUpdated);
    // Both files are joined in the order of the key accounts, the same order in which the loop
    // after the run collects them.
    const QByteArray oldLists = updateFileBytes(m_resources->path() + QStringLiteral("/productlist.1.xml"))
        + updateFileBytes(m_resources->path() + QStringLiteral("/productlist.2.xml"));
    LumoTest::MessageRecorder messages;
    // The box comes up inside exec(), so its answer has to be queued beforehand. In batch mode no
    // box is expected, and so no answer is queued.
    if (!succeeds && !batch)
        ETRequesterController::queueAnswer(ETRequesterController::Ok);

    QCOMPARE(wizard->exec(), succeeds);
    // The failure is said once: in batch mode one line with the request and its code, else
    // the box.
    const QStringList warnings =
        messages.texts(QtWarningMsg).filter(QRegularExpression(QStringLiteral("server request|^Product update")));
    QStringList expected;
    // The key account is cut off, as the message names the request alone: "articlelist_request 1"
    // with code 1000 gives "the server request articlelist_request failed with error 1000".
    if (!succeeds && batch)
        expected << QStringLiteral("Product update: the program could not update the price list: the server request "
                                   "%1 failed with error %2")
                        .arg(failingRequest.section(QLatin1Char(' '), 0, 0))
                        .arg(code);
    QCOMPARE(warnings, expected);

    // Both signals mean that the whole run went well. With the second session refused, list 1 has
    // been replaced, and still neither signal may be sent.
    QCOMPARE(products.size(), succeeds ? 1 : 0);
    QCOMPARE(templates.size(), succeeds ? 1 : 0);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), succeeds || batch ? 0 : 1);
    if (!boxes.isEmpty())
        QCOMPARE(boxes.first().text, QStringLiteral("Das Programm konnte die Preisliste nicht updaten."));

    QByteArray unchanged;
    for (int keyAccount : {1, 2}) {
        const QString name = QStringLiteral("productlist.%1.xml").arg(keyAccount);
        const QByteArray bytes = updateFileBytes(m_resources->path() + QLatin1Char('/') + name);
        if (replaced.contains(name)) {
            QDomDocument document;
            QVERIFY(document.setContent(bytes));
            // The answer's server time stamp is kept for the next "nothing new" question.
            QCOMPARE(document.documentElement().attribute(QStringLiteral("timestamp")), QStringLiteral("202406011200"));
            QVERIFY(bytes.contains(keyAccount == 1 ? "Neuer Abzug" : "Neues Buch"));
        } else {
            unchanged += bytes;
        }
    }
    // Compared only when no list was replaced: oldLists holds both files, whereas unchanged would
    // hold just one of them after a partial update.
    if (replaced.isEmpty())
        QCOMPARE(unchanged, oldLists);
    // The registry reads the new lists only after a successful run.
    QCOMPARE(bool(registry->productWithName(QStringLiteral("Neuer Abzug"), 1)), succeeds);

    // The list requests carry the session.
    for (const TestHttpRequest &request : m_server->requests()) {
        const UpdateRequest parsed = parseUpdateRequest(request);
        if (parsed.name == QLatin1String("articlelist_request"))
            QVERIFY(parsed.session.startsWith(QLatin1Char('S')));
    }
}

void TestProductUpdate::unwritableListKeepsOldFile_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("folder in the place of the list") << false;
    QTest::newRow("link in the place of the list") << true;
}

// Puts something other than a plain file in the place of the transfer list. The update has to fail
// with a warning and leave the obstacle alone: it may neither write through the link into the
// outside file nor put a file in place of the link or folder.
void TestProductUpdate::unwritableListKeepsOldFile()
{
    QFETCH(bool, link);
    writeResources();
    const QString list = m_resources->path() + QStringLiteral("/transferlist.1.xml");
    const QString outside = QDir::tempPath() + QStringLiteral("/outside.xml");
    QVERIFY(LumoTest::writeFile(outside, "<kept/>"));
    // The inner folder makes the outer one non-empty, so a plain removal of the folder would fail
    // as well.
    if (link)
        QVERIFY(QFile::link(outside, list));
    else
        QVERIFY(QDir().mkpath(list + QStringLiteral("/keep")));
    CatalogResources::resetSingletons();
    ETApplicationConfig::instance()->setServer(m_server->controller());
    // Has to be set before the run. It also works as a check, because QtTest fails the test if no
    // such warning comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot write .*transferlist.1.xml")));
    // Calls updateProducts() directly and not exec(), so no answer to a box is queued here.
    QVERIFY(!ETProductUpdateWizard::instance()->updateProducts());
    QCOMPARE(updateFileBytes(outside), QByteArray("<kept/>"));
    QCOMPARE(QFileInfo(list).isSymLink(), link);
    QCOMPARE(QFileInfo(list).isDir(), !link);
}

void TestProductUpdate::serverChoice_data()
{
    // The %1 in controller takes the base address of the test server, which is not known until the
    // server runs. The http row has no %1 and keeps its address as written.
    QTest::addColumn<bool>("firstServerDown");
    QTest::addColumn<QByteArray>("controller");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("first server answers") << false << QByteArray("%1/zaro2.0/controller") << true;
    QTest::newRow("second server answers") << true << QByteArray("%1/zaro2.0/controller") << true;
    QTest::newRow("plain http controller refused") << false << QByteArray("http://127.0.0.1:1/zaro2.0/controller") << false;
}

void TestProductUpdate::serverChoice()
{
    QFETCH(bool, firstServerDown);
    QFETCH(QByteArray, controller);
    QFETCH(bool, succeeds);
    writeResources();
    const QByteArray base = m_server->baseUrl().toUtf8();
    controller.replace("%1", base);
    // The entry down leads to a port on which nobody listens. Placed in front of the reachable
    // entry, it forces the probe to go on to the second server.
    const QByteArray reachable = "<server><url>" + base + "/probe</url><dtd_url>" + base + "/dtd</dtd_url></server>";
    const QByteArray down = "<server><url>https://127.0.0.1:" + QByteArray::number(updateClosedPort())
        + "/probe</url><dtd_url>x</dtd_url></server>";
    QVERIFY(m_resources->write(QStringLiteral("zaro_servers.xml"),
                               "<zaro_servers>" + (firstServerDown ? down + reachable : reachable) + "</zaro_servers>"));
    // The key ends with a space because this request has neither key account nor session. The
    // answer names the reachable server twice: in the first row the file written above has one
    // entry, so the two counted at the end show that the answer was saved.
    m_server->lists.insert(QStringLiteral("zaro2_request "),
                           "<answer><url>" + controller + "</url><dtd_url>" + base
                               + "/zaro2.0/dtd</dtd_url><zaro_servers>" + reachable + reachable
                               + "</zaro_servers></answer>");
    ETApplicationConfig::instance()->setServer(QString());
    if (!succeeds)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused controller address http://")));
    // The caller owns the action. The answer is an object of its own and is still read after the
    // action has been deleted.
    ETNetworkingAction *probe = ETNetworkingFactory::createServerChoiceAction(0);
    const ETNetworkingAnswer answer = probe->execute();
    delete probe;
    QCOMPARE(answer.hasError(), !succeeds);
    if (!succeeds)
        return;
    QCOMPARE(ETConfigNetwork::instance()->serverUrl, QString::fromUtf8(controller));
    // The answer's server list is the next probe's.
    const QByteArray saved = updateFileBytes(m_resources->path() + QStringLiteral("/zaro_servers.xml"));
    QCOMPARE(saved.count("<server>"), 2);
    // One request is expected even with the first server down, since the attempt at the closed
    // port never arrives at this server.
    QCOMPARE(requestNames(m_server->requests()), QStringList{QStringLiteral("zaro2_request")});
}

// With the order ways set to cd, exec() outside batch mode reports success without sending
// anything. The empty request list proves that the update was skipped and not merely answered
// well.
void TestProductUpdate::cdOnlyEdition()
{
    writeResources("cd");
    ETApplicationConfig::instance()->setServer(m_server->controller());
    QVERIFY(ETProductUpdateWizard::instance()->exec());
    QVERIFY(m_server->requests().isEmpty());
    // Option -A updates all the same.
    ETProductUpdateWizard::instance()->setBatchMode(true);
    QVERIFY(ETProductUpdateWizard::instance()->exec());
    QVERIFY(requestNames(m_server->requests()).contains(QStringLiteral("articlelist_request")));
}

void TestProductUpdate::templateJobFailureStopsLaterJobs()
{
    writeResources();
    const QByteArray base = m_server->baseUrl().toUtf8();
    // The addresses end in .jpg, but the requests arrive with .png, so the downloads below and the
    // expected paths use that ending.
    auto download = [&base](const QByteArray &name) {
        return "<download template=\"" + base + "/t/" + name + ".jpg\" thumbnail=\"" + base + "/s/" + name
            + ".jpg\" description=\"" + base + "/d/" + name + ".xml\" date=\"2024-05-01T10:00:00\"/>";
    };
    // Takes the place of the list that writeResources() entered, because insert() overwrites the
    // value of an existing key.
    m_server->lists.insert(QStringLiteral("articlelist_request 1"),
                           "<productlist><product format_id=\"1\" visible_name=\"A\">" + download("a")
                               + "</product><product format_id=\"2\" visible_name=\"B\">" + download("b")
                               + "</product></productlist>");
    // The thumbnail of the first product is missing; nothing of the second is fetched.
    m_server->downloads.insert("/t/a.png", "picture a");
    m_server->downloads.insert("/t/b.png", "picture b");
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QSignalSpy templates(ETProductUpdateWizard::instance(), &ETProductUpdateWizard::templatesUpdated);
    QVERIFY(!ETProductUpdateWizard::instance()->exec());
    QCOMPARE(templates.size(), 0);
    QStringList fetched;
    for (const TestHttpRequest &request : m_server->requests()) {
        if (request.method == "GET")
            fetched << QString::fromUtf8(request.path);
    }
    // The picture comes first, then the thumbnail, which gets a 404. The description of the first
    // product and the picture of the second are not asked for, although b.png would be there.
    QCOMPARE(fetched, (QStringList{QStringLiteral("/t/a.png"), QStringLiteral("/s/a.png")}));
    // The new prices are in force although the templates failed.
    QVERIFY(ETProductRegistry::instance()->productWithName(QStringLiteral("A"), 1));
}

// The roads of a batch update: each failure is one line, with the file or request and why.
enum class UpdateRoad { Success, ServerDown, TemplateMissing, TemplateNoXml, AnswerCutShort, ListDiskFull, TemplateDiskFull };
// Lets the enum serve as a column of test data, whose values are stored by meta type.
Q_DECLARE_METATYPE(UpdateRoad)

void TestProductUpdate::batchRun_data()
{
    QTest::addColumn<UpdateRoad>("road");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line"); // a pattern of the one line a failure gives
    // The fixed start is escaped because it becomes part of a pattern. The rows add pattern text
    // of their own, with \S+ for addresses and folders that differ between runs, and a closing $
    // so that nothing may follow the reason.
    const QString prefix = QRegularExpression::escape(
        QStringLiteral("Product update: the program could not update the price list: "));
    QTest::newRow("success") << UpdateRoad::Success << 0 << QString();
    QTest::newRow("server down") << UpdateRoad::ServerDown << 1
                                 << prefix + QStringLiteral("the server request session_request failed with error 3\\d+$");
    QTest::newRow("template missing")
        << UpdateRoad::TemplateMissing << 1
        << prefix + QStringLiteral("the download of https://\\S+/icons/reise_einband.png failed with HTTP status 404$");
    QTest::newRow("a description that is no XML")
        << UpdateRoad::TemplateNoXml << 1
        << prefix + QStringLiteral("The template description https://\\S+/reise_einband.xml is no XML document$");
    QTest::newRow("answer cut short")
        << UpdateRoad::AnswerCutShort << 1
        << prefix + QStringLiteral("the answer of \\S+ to articlelist_request has no readable head$");
    QTest::newRow("a list on a full disk")
        << UpdateRoad::ListDiskFull << 1
        << prefix + QStringLiteral("cannot write \\S+/productlist.1.xml: the disk is full$");
    QTest::newRow("a template on a full disk")
        << UpdateRoad::TemplateDiskFull << 1
        << prefix + QStringLiteral("cannot write \\S+/funproducts/reise_einband.png: the disk is full$");
}

// Judges the program from outside, by its exit code, its standard error and the files in the user
// data folder. Boxes and signals of the child process cannot be recorded here, so a box would only
// show through its text in the output.
void TestProductUpdate::batchRun()
{
    QFETCH(UpdateRoad, road);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    // The program as installed: the shipped resources, lists and certificates per user.
    m_resources.reset();
    const QString userData = ETPlatformIndependent::userDataDirectory();
    QVERIFY(QFile::copy(TestHttpsServer::caCertificateFile(), userData + QStringLiteral("/ca-bundle.crt")));
    const QByteArray oldList = updateProductList(10, "Alter Abzug", "1");
    QVERIFY(LumoTest::writeFile(userData + QStringLiteral("/productlist.1.xml"), oldList));
    const QByteArray base = m_server->baseUrl().toUtf8();
    // The shipped lists 1 to 4 serve as the server's answers, so the update handles real lists,
    // while the stored list 1 is the small old one written above.
    for (int keyAccount = 1; keyAccount <= 4; ++keyAccount) {
        QFile shipped(LumoTest::shippedResource(QStringLiteral("productlist.%1.xml").arg(keyAccount)));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QByteArray list = shipped.readAll();
        // The theme cover's template comes from this server.
        list.replace("https://localhost:8443", base);
        m_server->lists.insert(QStringLiteral("articlelist_request %1").arg(keyAccount), list);
    }
    if (road == UpdateRoad::AnswerCutShort)
        m_server->raw.insert(QStringLiteral("articlelist_request 1"),
                             TestHttpResponse{200, {}, "<a><head><errorcode>0</errorcode></head><content><product"});
    m_server->downloads.insert("/downloads/reise/reise_einband.png", "cover picture");
    m_server->downloads.insert("/downloads/reise/thumbnails/reise_einband.png", "cover thumbnail");
    // Without this entry the server answers the request for the icon with 404, the status that the
    // expected line names.
    if (road != UpdateRoad::TemplateMissing)
        m_server->downloads.insert("/downloads/reise/icons/reise_einband.png", "cover icon");
    m_server->downloads.insert("/downloads/reise/reise_einband.xml",
                               road == UpdateRoad::TemplateNoXml
                                   ? QByteArray("Bitte gut verpacken.\n")
                                   : QByteArray("<templates><template name=\"Reise\" product=\"THEME11\"/></templates>"));
    // arg() replaces only markers with digits, so %1 becomes the port and %p stays. As -S fixes
    // the server, the session request is the first to fail on the closed port.
    const QString server = road != UpdateRoad::ServerDown
        ? m_server->controller()
        : QStringLiteral("https://127.0.0.1:%1/zaro%p/controller").arg(updateClosedPort());
    // For the list the whole user data folder is full. For the template only the folder of the
    // pictures is, so the lists are still stored and the run fails later, at the cover picture.
    const QString full = road == UpdateRoad::ListDiskFull       ? userData
                         : road == UpdateRoad::TemplateDiskFull ? userData + QStringLiteral("/photofun/funproducts")
                                                                : QString();
    std::unique_ptr<LumoTest::FullDisk> disk;
    if (!full.isEmpty()) {
        // The folder has to be full before the program starts, and the child process gets to know
        // about it through the environment set below.
        disk = std::make_unique<LumoTest::FullDisk>(LumoTest::FullDisk::Injected, full);
        QVERIFY(disk->makeFull());
    }

    QProcess lumo;
    if (disk)
        lumo.setProcessEnvironment(disk->environment());
    lumo.start(LumoTest::lumoBinary(), {QStringLiteral("-A"), QStringLiteral("-S"), server});
    QVERIFY(lumo.waitForFinished(120000));
    const QString output = QString::fromUtf8(lumo.readAllStandardError());
    // Checked first, because after a crash exitCode() has no valid meaning.
    QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(lumo.exitCode() == exitCode, qPrintable(output));
    QCOMPARE(output.contains(QStringLiteral("Product update: the program could not update the price list")),
             exitCode != 0);
    // A failure is one line, with its reason, and no box, not even a logged one; the price
    // check of the reloaded lists reports besides.
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("Rabattstufe ")); });
    if (exitCode != 0)
        QVERIFY2(lines.size() == 1 && lines.first().contains(QRegularExpression(line)), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("Das Programm konnte die Preisliste nicht updaten.")), qPrintable(output));

    // A list that did not come in leaves the stored ones as they were.
    if (road == UpdateRoad::ServerDown || road == UpdateRoad::AnswerCutShort || road == UpdateRoad::ListDiskFull) {
        QCOMPARE(updateFileBytes(userData + QStringLiteral("/productlist.1.xml")), oldList);
        return;
    }
    // From here on the lists have been stored: the templates are fetched after them, so a failed
    // template still leaves the new price list behind.
    const QByteArray list = updateFileBytes(userData + QStringLiteral("/productlist.1.xml"));
    QVERIFY(list.contains("timestamp=\"202406011200\""));
    // This text comes from the shipped list; the old one has only "Alter Abzug".
    QVERIFY(list.contains("10x15 cm"));
    // The server has no transfer lists for this test and answers with an empty content, yet a file
    // is expected for each of these key accounts.
    for (int keyAccount = 2; keyAccount <= 4; ++keyAccount)
        QVERIFY(QFileInfo::exists(userData + QStringLiteral("/transferlist.%1.xml").arg(keyAccount)));
    // A template that did not fit leaves nothing behind.
    QCOMPARE(updateFileBytes(userData + QStringLiteral("/photofun/funproducts/reise_einband.png")),
             road == UpdateRoad::TemplateDiskFull ? QByteArray() : QByteArray("cover picture"));
    // Unlike the picture, the description is expected only after a run without any failure.
    QCOMPARE(QFileInfo::exists(userData + QStringLiteral("/photofun/categories/reise_einband.xml")),
             road == UpdateRoad::Success);
}

LUMO_TEST(TestProductUpdate)
#include "tst_productupdate.moc"
