/*
 * Checks how requests, server addresses, answers and log files are built and read, by comparing
 * results with hand-written texts and with files on disk. The tests work through shared state: the
 * protocol in ETApplicationConfig, serverDtd in ETConfigNetwork, the directories of
 * ETPlatformIndependent and the one ETNetworking instance. The protocol and ETNetworking are put
 * back before each test, while tests that depend on serverDtd or on a directory set it themselves.
 * Tests that write files place them in the user data directory, the order log folder or a
 * temporary directory, and mostly clear leftovers first, because a failed check returns early and
 * skips the tidying at the end.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderlogreader.h"

#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkinganswer.h"
#include "transfer/etnetworkingaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Joins with a slash and cleans nothing, so callers pass a bare file name.
QString userDataFile(const QString &name)
{
    return ETPlatformIndependent::userDataDirectory() + QLatin1Char('/') + name;
}

// A file that cannot be opened gives the same empty result as an empty one, so comparing with a
// non-empty text also proves that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parse result is dropped: malformed text shows up only later, as a missing or unexpected root
// element in the caller's checks.
QDomDocument parsedDocument(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    return document;
}

// Callers chain arg(timestamp).arg(code). Each arg() fills the lowest marker still left, so the
// time stamp must come first and the error code second.
const char listAnswerText[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<articlelist_answer server_timestamp=\"%1\"><head><errorcode>%2</errorcode>"
                              "<errortext>t</errortext></head><content><product id=\"7\"/></content></articlelist_answer>";

} // namespace

// QtTest runs the private slots in the order they are declared and feeds each one the rows of the
// slot with the same name plus _data. A new data slot must keep that naming or its rows are not
// found.
class TestNetworking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void serverUrl_data();
    void serverUrl();
    void protocolNumber_data();
    void protocolNumber();
    void envelope();
    void sessionIdStaysText_data();
    void sessionIdStaysText();
    void serverChoice_data();
    void serverChoice();

    void answerCodes_data();
    void answerCodes();
    void answerContent();
    void listFile_data();
    void listFile();
    void listFileNotWritable_data();
    void listFileNotWritable();
    void listFileInTheResourceDirectoryOfR();
    void listFileStaysInItsFolder();
    void networkLogBounds();

    void orderLogReadsBack_data();
    void orderLogReadsBack();
    void orderLogNamesNeverCollide();
    void orderLogUnwritable();
};

void TestNetworking::initTestCase()
{
    // The macro has to expand to a string literal, since QStringLiteral accepts nothing else.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
}

// Runs before each data row as well as before each plain test, so a row that switches to protocol
// 1.4.3 cannot affect the next one. Tests that need another protocol repeat the same pair of
// steps: set it, then reset ETNetworking.
void TestNetworking::init()
{
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETNetworking::resetForTests();
}

void TestNetworking::cleanupTestCase()
{
    ETPlatformIndependent::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
}

// The same base goes through both controllerUrl and dtdUrl. A bare name or host gets a different
// last path part from each, while a full address comes back the same from both.
void TestNetworking::serverUrl_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("dtd");

    QTest::newRow("bare name gets the domain and https")
        << "2.0" << "orders" << "https://orders.lumo-color.example/zaro2.0/controller"
        << "https://orders.lumo-color.example/zaro2.0/dtd";
    QTest::newRow("name with a dot") << "2.0" << "shop.example.org" << "https://shop.example.org/zaro2.0/controller"
                                     << "https://shop.example.org/zaro2.0/dtd";
    // Only the first two parts of the version reach the path: 1.4.3 gives zaro1.4.
    QTest::newRow("three-part version") << "1.4.3" << "orders" << "https://orders.lumo-color.example/zaro1.4/controller"
                                        << "https://orders.lumo-color.example/zaro1.4/dtd";
    // In a full address %p stands for the protocol, so with 1.6 zaro%p becomes zaro1.6. Nothing
    // else is added, which is why the DTD address also ends in /controller.
    QTest::newRow("full address kept") << "1.6" << "https://127.0.0.1:9443/zaro%p/controller"
                                       << "https://127.0.0.1:9443/zaro1.6/controller"
                                       << "https://127.0.0.1:9443/zaro1.6/controller";
    QTest::newRow("plain http kept as given") << "2.0" << "http://127.0.0.1/x" << "http://127.0.0.1/x"
                                              << "http://127.0.0.1/x";
}

void TestNetworking::serverUrl()
{
    QFETCH(QString, protocol);
    QFETCH(QString, base);
    QFETCH(QString, controller);
    QFETCH(QString, dtd);
    ETApplicationConfig::instance()->setProtocol(protocol);
    ETNetworking::resetForTests();
    QCOMPARE(ETNetworking::controllerUrl(base), controller);
    QCOMPARE(ETNetworking::dtdUrl(base), dtd);
}

// The expected number joins the digits around one middle character: 2.0 gives 2 * 10 + 0 = 20.
// Text of another shape gives -1, and that includes 1.4.3, although the same version is accepted
// when an address is built.
void TestNetworking::protocolNumber_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("number");
    QTest::newRow("2.0") << "2.0" << 20;
    QTest::newRow("1.6") << "1.6" << 16;
    QTest::newRow("1.4.3") << "1.4.3" << -1;
    QTest::newRow("any middle character") << "1x5" << 15;
    QTest::newRow("no number") << "zwei" << -1;
}

void TestNetworking::protocolNumber()
{
    QFETCH(QString, protocol);
    QFETCH(int, number);
    ETApplicationConfig::instance()->setProtocol(protocol);
    ETNetworking::resetForTests();
    QCOMPARE(ETNetworking::protocolNumber(), number);
}

void TestNetworking::envelope()
{
    // The DTD base is used exactly as stored; buildRequest appends a slash, the request name and
    // .dtd. The comparison covers the whole text, so even the blank line before the body is part
    // of what is expected.
    ETConfigNetwork::instance()->serverDtd = QStringLiteral("http://127.0.0.1:8443/zaro2.0/dtd");
    QCOMPARE(ETNetworking::buildRequest(QStringLiteral("session_request"), QStringLiteral("<session_request/>")),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE session_request SYSTEM "
                            "\"http://127.0.0.1:8443/zaro2.0/dtd/session_request.dtd\">\n\n<session_request/>"));
}

void TestNetworking::sessionIdStaysText_data()
{
    QTest::addColumn<QString>("session");

    QTest::newRow("plain") << "A1B2-c3";
    // Inserted unescaped, this value would end ocsid early and bring its own pwd and a second
    // ocsid into the request.
    QTest::newRow("closes the element") << "x</ocsid><pwd>stolen</pwd><ocsid>";
    // The value already holds an entity. It has to come back as the five characters of &amp; and
    // not as a single ampersand, so the ampersand itself must be escaped as well.
    QTest::newRow("entities and quotes") << "&amp; & < > \" '";
    QTest::newRow("empty") << "";
}

// Fills the session in, parses the result and reads the value back, so what counts is the meaning
// of the XML and not the way it was escaped.
void TestNetworking::sessionIdStaysText()
{
    QFETCH(QString, session);
    const QString filled = ETNetworkingAction::fillSession(
        QStringLiteral("<order_request><ocsid></ocsid><pwd></pwd></order_request>"), session);
    const QDomDocument document = parsedDocument(filled);
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("order_request"));
    // The search covers all descendants. Unescaped, the row that closes the element would give a
    // count of 2 here and the text "stolen" in the first pwd below.
    QCOMPARE(root.elementsByTagName(QStringLiteral("ocsid")).count(), 1);
    QCOMPARE(root.firstChildElement(QStringLiteral("ocsid")).text(), session);
    QCOMPARE(root.firstChildElement(QStringLiteral("pwd")).text(), QString());

    // A request without an ocsid element must come back unchanged, whatever the session is.
    const QString without = QStringLiteral("<nothing_request/>");
    QCOMPARE(ETNetworkingAction::fillSession(without, session), without);
}

void TestNetworking::serverChoice_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("dtd");

    // The entries have different tag names on purpose: only their url and dtd_url children matter.
    // The second entry has an empty url.
    const QByteArray three = "<zaro_servers>"
                             "<a><url>https://one/c</url><dtd_url>https://one/d</dtd_url></a>"
                             "<b><url></url><dtd_url>https://two/d</dtd_url></b>"
                             "<c><url>https://three/c</url><dtd_url>https://three/d</dtd_url></c>"
                             "</zaro_servers>";
    // The controller address keeps https, but the DTD base is expected with http even though the
    // list says https.
    QTest::newRow("first") << three << 0 << "https://one/c" << "http://one/d";
    // The index counts usable entries only. With the second entry skipped, index 0 is "one" and
    // index 1 is "three".
    QTest::newRow("empty url does not count") << three << 1 << "https://three/c" << "http://three/d";
    // Two usable entries fill indexes 0 and 1, and there is no built-in server for index 2, so the
    // choice is empty.
    QTest::newRow("beyond the list") << three << 2 << "" << "";
    QTest::newRow("no list: built-in 1") << QByteArray() << 0 << "https://localhost:8443/zaro2.0/controller"
                                         << "http://localhost:8443/zaro2.0/dtd";
    QTest::newRow("no list: built-in 2") << QByteArray() << 1 << "https://127.0.0.1:8443/zaro2.0/controller"
                                         << "http://127.0.0.1:8443/zaro2.0/dtd";
    QTest::newRow("no list: no third") << QByteArray() << 2 << "" << "";
    const QByteArray one = "<zaro_servers><s><url>https://one/c</url><dtd_url>https://one/d</dtd_url></s></zaro_servers>";
    // Built-in servers fill in by position: the list covers index 0, so index 1 gets the second
    // built-in server and not the first.
    QTest::newRow("short list: built-in 2") << one << 1 << "https://127.0.0.1:8443/zaro2.0/controller"
                                            << "http://127.0.0.1:8443/zaro2.0/dtd";
}

void TestNetworking::serverChoice()
{
    QFETCH(QByteArray, list);
    QFETCH(int, index);
    QFETCH(QString, url);
    QFETCH(QString, dtd);

    const QString file = userDataFile(QStringLiteral("zaro_servers.xml"));
    // A list left by an earlier row that failed halfway would otherwise be read by the rows that
    // expect none.
    QFile::remove(file);
    if (!list.isEmpty())
        QVERIFY(LumoTest::writeFile(file, list));
    // A marker that no server uses. It shows whether serverChoice stored a DTD base, which it must
    // do only when it returns a server.
    ETConfigNetwork::instance()->serverDtd = QStringLiteral("unchanged");
    // Without a list of the user's own the shipped one names the same local servers.
    if (list.isEmpty() && !QFileInfo::exists(LumoTest::shippedResource(QStringLiteral("zaro_servers.xml"))))
        QTest::ignoreMessage(QtWarningMsg, "zaro_servers.xml not found, using default");
    QCOMPARE(ETNetworking::instance()->serverChoice(index), url);
    QCOMPARE(ETConfigNetwork::instance()->serverDtd, dtd.isEmpty() ? QStringLiteral("unchanged") : dtd);
    // The whole list, as the choice walks it, without taking a DTD base.
    ETConfigNetwork::instance()->serverDtd = QStringLiteral("unchanged");
    // value() gives an empty string past the end of the list, so the rows without a server can use
    // the same expected url.
    QCOMPARE(ETNetworking::serverChoices().value(index), url);
    QCOMPARE(ETConfigNetwork::instance()->serverDtd, QStringLiteral("unchanged"));
    QFile::remove(file);
}

void TestNetworking::answerCodes_data()
{
    // An error is not simply a code other than 0: 2, 3404 and 7777 count as errors, while 85 and
    // 533 do not.
    QTest::addColumn<int>("made");
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hasError");

    // made: 0 default answer, 1 from the document, 2 from the code in "code".
    QTest::newRow("nothing sent") << 0 << "" << 7777 << true;
    QTest::newRow("code 0 is a success") << 2 << "" << 0 << false;
    QTest::newRow("transport code") << 2 << "" << 3404 << true;
    QTest::newRow("head code") << 1 << "<a><head><errorcode>2</errorcode></head><content/></a>" << 2 << true;
    QTest::newRow("category 0 code") << 1 << "<a><head><errorcode>533</errorcode></head></a>" << 533 << false;
    QTest::newRow("missing code reads 0") << 1 << "<a><head/><content/></a>" << 0 << false;
    // The DOCTYPE is a child node of the document ahead of the root, so taking the first child
    // would miss the head. The spaces around 85 must not spoil the number either.
    QTest::newRow("root is the last child") << 1 << "<!DOCTYPE a><a><head><errorcode> 85 </errorcode></head></a>" << 85
                                            << false;
}

void TestNetworking::answerCodes()
{
    QFETCH(int, made);
    QFETCH(QString, document);
    QFETCH(int, code);
    QFETCH(bool, hasError);
    const ETNetworkingAnswer answer = made == 0 ? ETNetworkingAnswer()
        : made == 1                             ? ETNetworkingAnswer(parsedDocument(document))
                                                : ETNetworkingAnswer(code);
    QCOMPARE(answer.errorCode(), code);
    QCOMPARE(answer.hasError(), hasError);
    // Code 0 is the exception among answers made from a code: it still comes with a document,
    // while the default answer and the other codes have none.
    QCOMPARE(answer.document().isNull(), made == 0 || (made == 2 && code != 0));
}

// Reads the same document in two ways: through an answer object, which keeps the code and text to
// itself, and through ETNetworking, which records them in the shared instance.
void TestNetworking::answerContent()
{
    const QDomDocument document = parsedDocument(QStringLiteral(
        "<x><head><errorcode>4</errorcode><errortext>Session abgelaufen</errortext></head>"
        "<content><ord_id>31</ord_id></content></x>"));
    const ETNetworkingAnswer answer(document);
    QCOMPARE(answer.errorText(), QStringLiteral("Session abgelaufen"));
    QCOMPARE(ETNetworking::childText(answer.content(), QStringLiteral("ord_id")), QStringLiteral("31"));

    ETNetworking *networking = ETNetworking::instance();
    // The content element is returned even though the head carries code 4, so a caller has to look
    // at errorCode() and not at the element to notice the error.
    const QDomElement content = networking->answerContent(document);
    QCOMPARE(networking->errorCode(), 4);
    QCOMPARE(networking->lastErrorText(), QStringLiteral("Session abgelaufen"));
    QCOMPARE(content.tagName(), QStringLiteral("content"));
    // The recorded error stays on the shared instance until it is reset.
    networking->resetError();
    QVERIFY(!networking->hasError());
}

void TestNetworking::listFile_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<bool>("written");
    QTest::newRow("new list with time stamp") << 0 << "20260101120000" << true;
    QTest::newRow("new list without time stamp") << 0 << "" << true;
    // 533 does not count as an error, yet nothing is written: having no error is not enough for
    // the file to be replaced.
    QTest::newRow("533 keeps the old file") << 533 << "20260101120000" << false;
    QTest::newRow("an error keeps the old file") << 1000 << "20260101120000" << false;
}

// Starts from a file holding "old", so a row that must not write is told apart from one that wrote
// something else.
void TestNetworking::listFile()
{
    QFETCH(int, code);
    QFETCH(QString, timestamp);
    QFETCH(bool, written);

    const QString file = userDataFile(QStringLiteral("productlist.1.xml"));
    QVERIFY(LumoTest::writeFile(file, "old"));
    ETNetworkingAnswer answer(parsedDocument(QString::fromLatin1(listAnswerText).arg(timestamp).arg(code)));
    // The leading Resources/ is not kept: the list lands directly in the user data directory,
    // where the "old" file was placed.
    answer.saveListContent(QStringLiteral("Resources/productlist.1.xml"));
    // Saving must leave the answer's code as the server sent it.
    QCOMPARE(answer.errorCode(), code);

    const QByteArray saved = fileBytes(file);
    if (!written) {
        QCOMPARE(saved, QByteArray("old"));
        return;
    }
    // Only the content element is stored, as the new root, and not the whole answer. The expected
    // start leaves out the closing bracket because a timestamp attribute may follow.
    QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<content"));
    const QDomElement content = parsedDocument(QString::fromUtf8(saved)).documentElement();
    QCOMPARE(content.tagName(), QStringLiteral("content"));
    QCOMPARE(content.firstChildElement(QStringLiteral("product")).attribute(QStringLiteral("id")), QStringLiteral("7"));
    // The server_timestamp of the answer's root moves to the content element. When it is empty the
    // attribute is left out altogether, not written with an empty value.
    QCOMPARE(content.hasAttribute(QStringLiteral("timestamp")), !timestamp.isEmpty());
    QCOMPARE(content.attribute(QStringLiteral("timestamp")), timestamp);
}

void TestNetworking::listFileNotWritable_data()
{
    QTest::addColumn<bool>("link");
    // A folder where the file should be: nothing can replace it, not even as root.
    QTest::newRow("folder in its place") << false;
    QTest::newRow("link in its place") << true;
}

void TestNetworking::listFileNotWritable()
{
    QFETCH(bool, link);
    const QString blocked = userDataFile(QStringLiteral("countrylist.xml"));
    const QString outside = userDataFile(QStringLiteral("outside.xml"));
    if (link) {
        QVERIFY(LumoTest::writeFile(outside, "kept"));
        // Creates the link under the name blocked, pointing to outside. It fails if that name is
        // already taken, so each row has to remove what it made.
        QVERIFY(QFile::link(outside, blocked));
    } else {
        // The inner folder keeps the blocking folder from being empty, so it cannot be removed or
        // replaced as an empty one could.
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    }
    ETNetworkingAnswer answer(parsedDocument(QString::fromLatin1(listAnswerText).arg(QString()).arg(0)));
    // Has to be registered before the call that warns. The test also fails if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot write ")));
    answer.saveContent(QStringLiteral("countrylist.xml"));
    // The answer arrived with code 0, so the 2000 can only come from the failed save.
    QCOMPARE(answer.errorCode(), 2000);
    QVERIFY(answer.hasError());
    if (link) {
        // The link must be neither followed nor replaced: its target keeps its text and the link
        // itself is still there.
        QCOMPARE(fileBytes(outside), QByteArray("kept"));
        QVERIFY(QFileInfo(blocked).isSymLink());
        // Removes the link and not its target, so the target needs its own removal.
        QVERIFY(QFile::remove(blocked));
        QVERIFY(QFile::remove(outside));
    } else {
        QVERIFY(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
        QVERIFY(QDir(blocked).removeRecursively());
    }
}

void TestNetworking::listFileInTheResourceDirectoryOfR()
{
    // With -R the lists are read from that directory, so they are written there too.
    QTemporaryDir resources;
    QVERIFY(LumoTest::writeFile(userDataFile(QStringLiteral("productlist.1.xml")), "old"));
    ETPlatformIndependent::setResourceDirectoryCopy(resources.path());
    ETNetworkingAnswer answer(parsedDocument(QString::fromLatin1(listAnswerText).arg(QStringLiteral("7")).arg(0)));
    answer.saveListContent(QStringLiteral("productlist.1.xml"));
    // The path is resolved while the copy directory is still set, because the reset below drops
    // that setting.
    const QString path = ETPlatformIndependent::instance()->resolvePath(QStringLiteral("productlist.1.xml"), true);
    // The shared directories are restored before the comparisons: a failed QCOMPARE leaves the
    // function at once, and later tests would then run with this temporary directory.
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    QCOMPARE(answer.errorCode(), 0);
    QCOMPARE(path, resources.filePath(QStringLiteral("productlist.1.xml")));
    QVERIFY(fileBytes(path).contains("timestamp=\"7\""));
    // The list in the user data directory must stay as it was, which shows that the new one was
    // written to one place and not both.
    QCOMPARE(fileBytes(userDataFile(QStringLiteral("productlist.1.xml"))), QByteArray("old"));
}

void TestNetworking::listFileStaysInItsFolder()
{
    ETNetworkingAnswer answer(parsedDocument(QString::fromLatin1(listAnswerText).arg(QString()).arg(0)));
    // Only the last part of the name is used, so ../../escape.xml is saved as escape.xml in the
    // user data directory. The name is not refused, and the code stays 0.
    answer.saveContent(QStringLiteral("../../escape.xml"));
    QCOMPARE(answer.errorCode(), 0);
    // The removal doubles as the check that the file was written there.
    QVERIFY(QFile::remove(userDataFile(QStringLiteral("escape.xml"))));
    QVERIFY(!QFileInfo::exists(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/../../escape.xml")));
}

void TestNetworking::networkLogBounds()
{
    const QString path = ETNetworking::networkLogPath();
    QFile::remove(path);
    // A log that does not exist reads as empty text.
    QCOMPARE(ETNetworking::readNetworkLog(), QString());

    // A FIFO would block the reader for good.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(ETNetworking::readNetworkLog(), QString());
    QVERIFY(QFile::remove(path));

    // One byte over the limit is enough for the log to be refused as a whole; it is not cut to the
    // permitted size.
    QVERIFY(LumoTest::writeFile(path, QByteArray(ETNetworking::maxNetworkLogBytes + 1, 'x')));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is larger than")));
    QCOMPARE(ETNetworking::readNetworkLog(), QString());
    QVERIFY(LumoTest::writeFile(path, "* Trying 127.0.0.1"));
    QCOMPARE(ETNetworking::readNetworkLog(), QStringLiteral("* Trying 127.0.0.1"));
    QVERIFY(QFile::remove(path));
}

void TestNetworking::orderLogReadsBack_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QByteArray>("logged");

    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("plain") << "<orderdeclaration_request><a>1</a></orderdeclaration_request>"
                           << QByteArray("<orderdeclaration_request><a>1</a></orderdeclaration_request>");
    // Latin-1 has ü as fc and ß as df but no euro sign, which turns into a question mark. The
    // expected literal is split after \xdf because the following e would otherwise be read as part
    // of the hex escape.
    QTest::newRow("outside Latin-1 becomes ?") << QStringLiteral("<n>Grüße €</n>") << QByteArray("<n>Gr\xfc\xdf" "e ?</n>");
    // Each field is treated differently: the session becomes three stars whatever its length, the
    // 16-digit card number keeps its last four digits behind 12 stars, and the validation code is
    // emptied.
    QTest::newRow("secrets redacted")
        << "<d><ocsid>S-1</ocsid><cc_number>4111222233334444</cc_number><cc_validation_code>739</cc_validation_code></d>"
        << QByteArray("<d><ocsid>***</ocsid><cc_number>************4444</cc_number><cc_validation_code></cc_validation_code></d>");
}

void TestNetworking::orderLogReadsBack()
{
    QFETCH(QString, declaration);
    QFETCH(QByteArray, logged);

    // Starts without the folder, so writeOrderDeclaration has to create it and the single file
    // found below must come from this call.
    QDir(ETNetworking::orderLogDirectory()).removeRecursively();
    QVERIFY(ETNetworking::instance()->writeOrderDeclaration(declaration));
    const QStringList files = QDir(ETNetworking::orderLogDirectory()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // \A and \z match only the very ends of the name, so nothing may stand before order_ or after
    // the 14 digits.
    QVERIFY(QRegularExpression(QStringLiteral("\\Aorder_\\d{14}\\z")).match(files.first()).hasMatch());
    const QString path = ETNetworking::orderLogDirectory() + QLatin1Char('/') + files.first();
    // The mask covers the owner, group and other bits and leaves out Qt's separate bits for the
    // current user. Only reading and writing by the owner may remain.
    QCOMPARE(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const OrderLogRecord record = readOrderLog(path);
    QVERIFY2(record.valid, qPrintable(record.failure));
    QCOMPARE(record.text, logged);
    // An empty declaration still makes a valid record, and its checksum is 1, not 0.
    if (logged.isEmpty())
        QCOMPARE(record.textChecksum, quint32(1));
}

// Writes three declarations straight after one another. If two got the same name, one would
// replace the other and fewer than three files would be left.
void TestNetworking::orderLogNamesNeverCollide()
{
    QDir(ETNetworking::orderLogDirectory()).removeRecursively();
    for (int i = 0; i < 3; ++i)
        QVERIFY(ETNetworking::instance()->writeOrderDeclaration(QStringLiteral("<d>%1</d>").arg(i)));
    const QStringList files = QDir(ETNetworking::orderLogDirectory()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    QStringList texts;
    for (const QString &file : files)
        texts << QString::fromLatin1(readOrderLog(ETNetworking::orderLogDirectory() + QLatin1Char('/') + file).text);
    // Sorted so that the check does not depend on the file names following the order of writing.
    texts.sort();
    QCOMPARE(texts, QStringList({"<d>0</d>", "<d>1</d>", "<d>2</d>"}));
}

void TestNetworking::orderLogUnwritable()
{
    // A file where the folder should be.
    const QString directory = ETNetworking::orderLogDirectory();
    // The folder left by the tests before has to go first, since a file cannot take its name while
    // it exists.
    QDir(directory).removeRecursively();
    QVERIFY(LumoTest::writeFile(directory, "x"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("writeOrderDeclaration: cannot open ")));
    QVERIFY(!ETNetworking::instance()->writeOrderDeclaration(QStringLiteral("<d/>")));
    // Left in place, this file would keep the order log folder from being created again.
    QVERIFY(QFile::remove(directory));
}

// The moc output is included below because the class with Q_OBJECT is declared in a .cpp file and
// not in a header.
LUMO_TEST(TestNetworking)
#include "tst_networking.moc"
