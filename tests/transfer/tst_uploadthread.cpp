#include "lumotest.h"
#include "lumotestutil.h"
#include "orderlogreader.h"
#include "orderserverprocess.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etnetworkingthread.h"
#include "transfer/etuploadcontrollist.h"
#include "transfer/etuploadevents.h"
#include "ui/etrequestercontroller.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace {

// Collects what the upload thread tells the send screen.
class UploadEventRecorder : public QObject
{
public:
    QList<int> types;
    QStringList texts;
    QStringList images;
    QList<qint64> progress;
    QList<qint64> totals;
    std::function<void()> onImage;

protected:
    bool event(QEvent *event) override
    {
        const int type = int(event->type());
        if (type < ETSetTextEvent::Type || type > ETUploadOrderDataEvent::Type)
            return QObject::event(event);
        ETEvent::received<ETEvent>(event);
        types.append(type);
        if (type == ETSetTextEvent::Type)
            texts.append(static_cast<ETSetTextEvent *>(event)->text());
        if (type == ETUploadImageEvent::Type) {
            images.append(static_cast<ETUploadImageEvent *>(event)->path());
            if (onImage)
                onImage();
        }
        if (type == ETUploadProgressEvent::Type)
            progress.append(static_cast<ETUploadProgressEvent *>(event)->bytes());
        if (type == ETUploadProgressTotalEvent::Type)
            totals.append(static_cast<ETUploadProgressTotalEvent *>(event)->bytes());
        return true;
    }
};

QByteArray uploadFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A test card the local server accepts, so the declaration goes through.
const char uploadCanaryCard[] = "4012888888881881";

} // namespace

// The upload thread against a local order server: a declaration of pool files the test
// writes, the upload rounds, the order finish and the faults the server injects.
class TestUploadThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void controlListRead();
    void wholeOrder();
    void faultsThatHeal_data();
    void faultsThatHeal();
    void answersLostOrUploadTakenUp_data();
    void answersLostOrUploadTakenUp();
    void faultsThatEndTheTransfer_data();
    void faultsThatEndTheTransfer();
    void repetitionSkipsTheDeclaration();
    void attemptsUntilSent_data();
    void attemptsUntilSent();
    void forgottenSession_data();
    void forgottenSession();
    void guiRequestDuringTheUpload();
    void cancelDuringAPost();
    void cancelStopsBeforeTheNextByte_data();
    void cancelStopsBeforeTheNextByte();
    void foreignCertificate();
    void serverChecksPosts();

private:
    // Session and login of the demo customer; the order of the pool files.
    ETUploadOrder signedOnOrder(const QString &controller);
    // Runs one transmission attempt; its result. Its error code and cancel state go to
    // m_lastError and m_lastCancelled.
    bool transmit(const ETUploadOrder &order, bool orderDataSent = false);
    // Attempts as the send screen makes them: repeated while one fails without a cancel,
    // the declaration skipped once it went through; at most maxAttempts. Their number.
    int transmitWithRetries(const ETUploadOrder &order, int maxAttempts);
    // Every declared file arrived exactly as it lies in the pool.
    void verifyReceived();

    std::unique_ptr<OrderServerProcess> m_server;
    std::unique_ptr<QTemporaryDir> m_pool;
    QStringList m_files;
    UploadEventRecorder m_events;
    int m_finishedOrder = 0;
    int m_finishedOrders = 0;
    int m_endedSessions = 0;
    int m_declarationsSent = 0;
    int m_lastError = 0;
    bool m_lastCancelled = false;
};

void TestUploadThread::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    ETNetworking::setUploadPauses(0, 0, 0);
    ETRequesterController::setBatchMode(true);
    m_server = std::make_unique<OrderServerProcess>(QStringList{QStringLiteral("--keep-requests")});
    QVERIFY(m_server->isListening());
    QVERIFY(OrderServerProcess::installCaBundle());

    // The prepared files of an order: prints and the pages of a book.
    m_pool = std::make_unique<QTemporaryDir>();
    QRandomGenerator generator(34);
    const QList<int> sizes = {1, 4096, 300 * 1024, 1024 * 1024 + 17};
    for (int i = 0; i < sizes.size(); ++i) {
        QByteArray bytes(sizes.at(i), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(generator.bounded(256));
        const QString path = m_pool->filePath(QStringLiteral("print_%1.jpg").arg(i));
        QVERIFY(LumoTest::writeFile(path, bytes));
        m_files.append(path);
    }
}

void TestUploadThread::init()
{
    ETNetworking::resetForTests();
    ETApplicationConfig::instance()->setServer(m_server->controller());
    QVERIFY(m_server->control(QStringLiteral("reset")));
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        ETKeyAccountManager::instance()->clearSessionId(id);
    m_events.types.clear();
    m_events.texts.clear();
    m_events.images.clear();
    m_events.progress.clear();
    m_events.totals.clear();
    m_events.onImage = nullptr;
    m_finishedOrder = 0;
    m_finishedOrders = 0;
    m_endedSessions = 0;
    m_declarationsSent = 0;
    m_lastError = 0;
    m_lastCancelled = false;
    ETNetworking::instance()->setEventReceiver(&m_events);
}

void TestUploadThread::cleanup()
{
    m_server->showOutputIfFailed();
    ETNetworking::instance()->setEventReceiver(nullptr);
}

void TestUploadThread::cleanupTestCase()
{
    m_server.reset();
    ETNetworking::setUploadPauses(1000, 2000, 10000);
    ETRequesterController::setBatchMode(false);
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        ETKeyAccountManager::instance()->clearSessionId(id);
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETNetworking::resetForTests();
}

ETUploadOrder TestUploadThread::signedOnOrder(const QString &controller)
{
    ETNetworkingController runner(ETNetworkingFactory::createLoginActions(0, QStringLiteral("kunde@lumo.example"),
                                                                          QStringLiteral("lumo"), ETCoupon()));
    runner.run();
    ETUploadOrder order;
    order.keyAccount = ETKeyAccountManager::instance()->defaultKeyAccount();
    order.sessionId = ETKeyAccountManager::instance()->hasSession(order.keyAccount)
        ? ETKeyAccountManager::instance()->sessionId(order.keyAccount)
        : QStringLiteral("no-session");
    order.poolDirectory = m_pool->path();
    order.controllerUrl = controller;
    // Positions as the basket writes them: files of the pool and a content of the service,
    // one file twice; the card block carries a canary.
    QString parts;
    int part = 0;
    for (const QString &file : m_files + QStringList{m_files.first()})
        parts += QStringLiteral("<part><order_part_id>%1</order_part_id><type>file</type><filename>%2</filename>"
                                "<filesize>%3</filesize></part>")
                     .arg(part++)
                     .arg(file.toHtmlEscaped())
                     .arg(QFileInfo(file).size());
    parts += QStringLiteral("<part><order_part_id>%1</order_part_id><type>cover</type>"
                            "<filename>$CONTENT/01/reise/reise.pdf</filename></part>")
                 .arg(part);
    order.declaration = QStringLiteral("<orderdeclaration_request>\n <ocsid>%1</ocsid>\n <input_source>0</input_source>\n"
                                       " <delivery_type>1</delivery_type>\n <payment_id>1</payment_id>\n"
                                       " <orderposition quantity=\"1\" art_id=\"1001\" pos=\"0\"><parts>%2</parts></orderposition>\n"
                                       " <cc_info><cc_brand>VISA</cc_brand><cc_holder>Erika Muster</cc_holder>"
                                       "<cc_number>%3</cc_number><cc_valid_month>12</cc_valid_month>"
                                       "<cc_valid_year>%4</cc_valid_year><cc_validation_code>123</cc_validation_code></cc_info>\n"
                                       "</orderdeclaration_request>\n")
                            .arg(order.sessionId.toHtmlEscaped(), parts, QString::fromLatin1(uploadCanaryCard))
                            .arg(QDate::currentDate().year() % 100 + 2);
    return order;
}

bool TestUploadThread::transmit(const ETUploadOrder &order, bool orderDataSent)
{
    std::unique_ptr<ETNetworkingThread> thread(ETNetworkingThread::create(order, &m_events, orderDataSent));
    connect(thread.get(), &ETNetworkingThread::orderFinished, this, [this](int, int id) {
        m_finishedOrder = id;
        ++m_finishedOrders;
    });
    connect(thread.get(), &ETNetworkingThread::sessionEnded, this, [this](int) { ++m_endedSessions; });
    connect(thread.get(), &ETNetworkingThread::orderDataWasSent, this, [this](bool) { ++m_declarationsSent; });
    if (m_events.onImage == nullptr)
        m_events.onImage = [] {};
    ETNetworkingThread *running = thread.get();
    if (m_events.onImage && m_events.images.isEmpty() && property("cancelOnImage").toBool())
        m_events.onImage = [running] { running->cancel(); };
    thread->start();
    thread->waitProcessingEvents();
    // The results arrive queued.
    QCoreApplication::processEvents();
    m_lastError = thread->error().code();
    m_lastCancelled = thread->isCancelled();
    return thread->result();
}

int TestUploadThread::transmitWithRetries(const ETUploadOrder &order, int maxAttempts)
{
    int attempts = 0;
    while (attempts < maxAttempts) {
        ++attempts;
        if (transmit(order, m_declarationsSent > 0) || m_lastCancelled)
            break;
    }
    return attempts;
}

void TestUploadThread::verifyReceived()
{
    const QHash<QString, QString> received = m_server->received();
    QCOMPARE(received.size(), m_files.size());
    QStringList paths = received.values();
    paths.sort();
    QStringList expected = m_files;
    expected.sort();
    QCOMPARE(paths, expected);
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
        ETNetworkingCurl download(m_server->url(QStringLiteral("/uploads/") + it.key()));
        QCOMPARE(download.get(), 0);
        QVERIFY2(download.responseData() == uploadFileBytes(it.value()), qPrintable(it.value()));
    }
}

void TestUploadThread::controlListRead()
{
    ETUploadControlList list;
    const QDomElement first = LumoTest::parseElement(QStringLiteral(
        "<content><file><filename>/p/a.jpg</filename><uplurl>https://h/upload</uplurl><uplid>1</uplid>"
        "<submitted_bytes>0</submitted_bytes><total_bytes>300</total_bytes></file>"
        "<file><filename>/p/b.jpg</filename><uplid></uplid></file>"
        "<file><filename>/p/c.jpg</filename><uplid>3</uplid><submitted_bytes>100</submitted_bytes></file></content>"));
    QVERIFY(list.read(first));
    QCOMPARE(list.entries().size(), 2);
    QCOMPARE(list.totalBytes(), qint64(300));
    QCOMPARE(list.submittedBytes(), qint64(100));
    // A later answer names an entry again: one more try; its totals change nothing.
    const QDomElement second = LumoTest::parseElement(QStringLiteral(
        "<content><file><uplid>3</uplid><submitted_bytes>200</submitted_bytes><total_bytes>9</total_bytes></file></content>"));
    QVERIFY(list.read(second));
    QCOMPARE(list.entries().size(), 2);
    QCOMPARE(list.find(QStringLiteral("3"))->tries, 1);
    QCOMPARE(list.find(QStringLiteral("1"))->tries, 0);
    QCOMPARE(list.totalBytes(), qint64(300));
    QCOMPARE(list.submittedBytes(), qint64(100));
    QVERIFY(!list.find(QStringLiteral("2")));

    // An answer naming more files than any order has is refused.
    QDomDocument huge;
    QDomElement content = huge.createElement(QStringLiteral("content"));
    huge.appendChild(content);
    for (int i = 0; i <= ETUploadControlList::maxEntries; ++i)
        content.appendChild(huge.createElement(QStringLiteral("file")));
    ETUploadControlList bounded;
    QVERIFY(!bounded.read(content));
}

void TestUploadThread::wholeOrder()
{
    const LogCapture log;
    LogCapture::clear();
    QDir(ETNetworking::orderLogDirectory()).removeRecursively();
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    QVERIFY(transmit(order));
    verifyReceived();
    // The files go one after the other on one connection, as the upload control does; the
    // declaration and the finish each open one of their own.
    QSet<int> fileConnections;
    QStringList fresh;
    for (const OrderServerProcess::ConnectionRequest &request : m_server->connectionRequests()) {
        if (request.request == QLatin1String("upload"))
            fileConnections.insert(request.connection);
        if (request.place == 1)
            fresh.append(request.request);
    }
    QCOMPARE(fileConnections.size(), 1);
    QVERIFY2(fresh.contains(QLatin1String("orderdeclaration_request")), qPrintable(fresh.join(QLatin1Char(' '))));
    QVERIFY2(fresh.contains(QLatin1String("orderfinish_request")), qPrintable(fresh.join(QLatin1Char(' '))));
    QVERIFY2(!fresh.contains(QLatin1String("upload")), qPrintable(fresh.join(QLatin1Char(' '))));
    QVERIFY2(!fresh.contains(QLatin1String("uploadctrl_request")), qPrintable(fresh.join(QLatin1Char(' '))));
    // The declaration is in the order log, its secrets masked.
    const QStringList logs = QDir(ETNetworking::orderLogDirectory()).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    const OrderLogRecord record = readOrderLog(ETNetworking::orderLogDirectory() + QLatin1Char('/') + logs.first());
    QVERIFY2(record.valid, qPrintable(record.failure));
    QVERIFY(record.text.contains("orderdeclaration_request"));
    QVERIFY(!record.text.contains(uploadCanaryCard));
    QVERIFY(!record.text.contains(order.sessionId.toLatin1()));
    QVERIFY(m_finishedOrder > 0);
    QCOMPARE(m_endedSessions, 1);
    QCOMPARE(m_declarationsSent, 1);
    QCOMPARE(m_events.texts, (QStringList{QStringLiteral("Auftragsdaten übertragen"), QStringLiteral("Bilder übertragen")}));
    QCOMPARE(m_events.types.count(ETUploadOrderDataEvent::Type), 1);
    QCOMPARE(m_events.images.size(), m_files.size());
    qint64 total = 0;
    for (const QString &file : m_files)
        total += QFileInfo(file).size();
    QCOMPARE(m_events.totals, QList<qint64>{total});
    QVERIFY(!m_events.progress.isEmpty());
    QVERIFY(m_events.progress.last() <= total);
    // The session has ended on the server: it knows it no more.
    const ETNetworkingAnswer after = ETNetworking::instance()->sendRequest(
        QStringLiteral("userinfo_request"),
        QStringLiteral("<userinfo_request><ocsid>%1</ocsid></userinfo_request>").arg(order.sessionId.toHtmlEscaped()),
        m_server->controller());
    QCOMPARE(after.errorCode(), 4);
    // Secrets stay out of every log.
    const QString messages = LogCapture::text() + ETNetworking::readNetworkLog();
    QVERIFY(!messages.contains(QLatin1String(uploadCanaryCard)));
    QVERIFY(!messages.contains(order.sessionId));
}

void TestUploadThread::faultsThatHeal_data()
{
    QTest::addColumn<QString>("injection");
    QTest::addColumn<int>("bulkStops");

    // A file cut off on the kept connection is posted once more by libcurl, on a new one; a
    // cut there is the upload's own to repeat, after a stop.
    QTest::newRow("cut mid-upload") << "upload:cut*1" << 0;
    QTest::newRow("cut mid-upload twice") << "upload:cut*2" << 1;
    QTest::newRow("cut mid-upload three times") << "upload:cut*3" << 1;
    QTest::newRow("HTTP 500 on an upload") << "upload:status=500*1" << 1;
    QTest::newRow("an upload answer with an error") << "upload:code=1000*1" << 0;
    QTest::newRow("code 32, then 53") << "uploadctrl_request:code=32*1" << 1;
}

void TestUploadThread::faultsThatHeal()
{
    QFETCH(QString, injection);
    QFETCH(int, bulkStops);
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    QVERIFY(m_server->control(QStringLiteral("inject ") + injection));
    const LogCapture log;
    LogCapture::clear();
    QVERIFY(transmit(order));
    QCOMPARE(LogCapture::text().count(QLatin1String("cancelling upload...")), bulkStops);
    verifyReceived();
    QVERIFY(m_finishedOrder > 0);
}

void TestUploadThread::answersLostOrUploadTakenUp_data()
{
    QTest::addColumn<QString>("injection");
    // Whether an attempt before it, whose posts fail after the first two files, brought
    // part of the order to the server.
    QTest::addColumn<bool>("takenUp");
    // File posts the server sees, and stops the upload sends.
    QTest::addColumn<int>("posts");
    QTest::addColumn<int>("bulkStops");

    // The server takes the file and closes the kept connection without an answer: libcurl
    // posts it once more on a new one, and the server holds it once.
    QTest::newRow("small file, connection closed") << "upload:drop*1" << false << 5 << 0;
    QTest::newRow("small file, connection reset") << "upload:drop=reset*1" << false << 5 << 0;
    QTest::newRow("file of more than a megabyte") << "upload:drop*1+3" << false << 5 << 0;
    // The new connection is closed as well: libcurl sends nothing again on a connection it
    // opened for the request, and the upload posts the file again after a stop.
    QTest::newRow("closed again on the new connection") << "upload:drop*2" << false << 6 << 1;
    QTest::newRow("taken up after two files arrived") << "" << true << 2 << 0;
}

// The order's progress and totals read the same however often a file went out: the bar never
// goes back, starts at what the server held and ends at the order's size, and one order is
// finished.
void TestUploadThread::answersLostOrUploadTakenUp()
{
    QFETCH(QString, injection);
    QFETCH(bool, takenUp);
    QFETCH(int, posts);
    QFETCH(int, bulkStops);
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    qint64 total = 0;
    for (const QString &file : m_files)
        total += QFileInfo(file).size();
    qint64 before = 0;
    if (takenUp) {
        QVERIFY(m_server->control(QStringLiteral("inject upload:status=500+2")));
        QVERIFY(!transmit(order));
        for (const QString &file : m_files.mid(0, 2))
            before += QFileInfo(file).size();
        QCOMPARE(m_server->received().size(), 2);
        QVERIFY(m_server->control(QStringLiteral("reset")));
        m_events.progress.clear();
        m_events.totals.clear();
    }
    if (!injection.isEmpty())
        QVERIFY(m_server->control(QStringLiteral("inject ") + injection));
    const LogCapture log;
    LogCapture::clear();
    QVERIFY(transmit(order, takenUp));

    QCOMPARE(m_server->uploadPosts().size(), posts);
    QCOMPARE(LogCapture::text().count(QLatin1String("cancelling upload...")), bulkStops);
    QCOMPARE(m_finishedOrders, 1);
    QCOMPARE(OrderServerProcess::requestNames(m_server->requests()).count(QStringLiteral("orderfinish_request")), 1);
    QCOMPARE(m_events.totals, QList<qint64>{total});
    QVERIFY(!m_events.progress.isEmpty());
    QCOMPARE(m_events.progress.first(), before);
    QCOMPARE(m_events.progress.last(), total);
    for (qsizetype i = 1; i < m_events.progress.size(); ++i)
        QVERIFY2(m_events.progress.at(i) >= m_events.progress.at(i - 1),
                 qPrintable(QStringLiteral("%1 after %2").arg(m_events.progress.at(i)).arg(m_events.progress.at(i - 1))));
    if (takenUp)
        QCOMPARE(m_server->received().size(), m_files.size() - 2);
    else
        verifyReceived();
}

void TestUploadThread::faultsThatEndTheTransfer_data()
{
    QTest::addColumn<QString>("injection");
    QTest::addColumn<int>("code");

    QTest::newRow("never 53") << "uploadctrl_request:never53" << 2007;
    QTest::newRow("a server that forgets what arrived") << "upload:forget" << 2007;
    QTest::newRow("a file outside the order") << "uploadctrl_request:filename=/etc/passwd" << 1014;
    QTest::newRow("upload address over http to another host")
        << "uploadctrl_request:uplurl=http://127.0.0.2:9/upload" << 1014;
    QTest::newRow("a declaration refused") << "orderdeclaration_request:code=1002" << 1002;
    QTest::newRow("order finish refused") << "orderfinish_request:code=1000" << 1000;
}

void TestUploadThread::faultsThatEndTheTransfer()
{
    QFETCH(QString, injection);
    QFETCH(int, code);
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    QVERIFY(m_server->control(QStringLiteral("inject ") + injection));
    QVERIFY(!transmit(order));
    QCOMPARE(m_lastError, code);
    QCOMPARE(m_finishedOrder, 0);
    QCOMPARE(m_endedSessions, 0);
    if (code == 1014 || code == 1002)
        QVERIFY(m_server->received().isEmpty());
}

void TestUploadThread::repetitionSkipsTheDeclaration()
{
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    // Every post fails: the first attempt ends within the round bound.
    QVERIFY(m_server->control(QStringLiteral("inject upload:status=500")));
    QVERIFY(!transmit(order));
    QCOMPARE(m_lastError, 2007);
    QCOMPARE(m_declarationsSent, 1);

    // The second attempt of the same wizard run starts with the images.
    QVERIFY(m_server->control(QStringLiteral("reset")));
    m_events.types.clear();
    m_events.texts.clear();
    QVERIFY(transmit(order, true));
    QCOMPARE(m_events.texts, QStringList{QStringLiteral("Bilder übertragen")});
    QCOMPARE(m_events.types.count(ETUploadOrderDataEvent::Type), 0);
    QCOMPARE(m_declarationsSent, 1);
    verifyReceived();
}

void TestUploadThread::attemptsUntilSent_data()
{
    QTest::addColumn<QString>("injection");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("endedSessions");
    QTest::addColumn<QString>("logged");

    // A finished order is sent: a failed end of its session is only logged, and nothing
    // is sent again.
    QTest::newRow("end of session refused") << "endsession_request:code=1000*1" << 1 << 0 << "code 1000";
    // The server did not take the order: the retry sends the rest and finishes it.
    QTest::newRow("order finish refused once") << "orderfinish_request:code=1000*1" << 2 << 1 << "";
}

void TestUploadThread::attemptsUntilSent()
{
    QFETCH(QString, injection);
    QFETCH(int, attempts);
    QFETCH(int, endedSessions);
    QFETCH(QString, logged);
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    QVERIFY(m_server->control(QStringLiteral("inject ") + injection));
    const LogCapture log;
    LogCapture::clear();
    const int made = transmitWithRetries(order, 3);

    QCOMPARE(made, attempts);
    QCOMPARE(m_lastError, 0);
    QCOMPARE(m_declarationsSent, 1);
    QCOMPARE(m_finishedOrders, 1);
    QVERIFY(m_finishedOrder > 0);
    QCOMPARE(m_endedSessions, endedSessions);
    const QString failedEnd = QStringLiteral("order %1 of key account %2 is sent, but ending its session failed with %3")
                                  .arg(m_finishedOrder)
                                  .arg(order.keyAccount)
                                  .arg(logged);
    QCOMPARE(LogCapture::text().contains(failedEnd), !logged.isEmpty());
    verifyReceived();
}

void TestUploadThread::forgottenSession_data()
{
    QTest::addColumn<QString>("injection");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("code");

    // The server forgets its sessions (a restart) just before the request named.
    QTest::newRow("declaration") << "orderdeclaration_request:forgetsessions*1" << false << 4;
    QTest::newRow("upload control of the second round") << "uploadctrl_request:forgetsessions*1+1" << false << 4;
    QTest::newRow("order finish") << "orderfinish_request:forgetsessions*1" << false << 4;
    // A picture refused for the session ends it at once: neither the picture again, nor a
    // stop, nor an upload control with the refused id.
    QTest::newRow("a picture") << "upload:forgetsessions*1+1" << false << 4;
    // The order is with the server; only ending its session failed.
    QTest::newRow("end of the session") << "endsession_request:forgetsessions*1" << true << 0;
}

void TestUploadThread::forgottenSession()
{
    QFETCH(QString, injection);
    QFETCH(bool, sent);
    QFETCH(int, code);
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    QVERIFY(m_server->control(QStringLiteral("inject ") + injection));
    const LogCapture log;
    LogCapture::clear();
    const qsizetype requestsBefore = m_server->requests().size();
    QCOMPARE(transmit(order), sent);
    QCOMPARE(m_lastError, code);
    QCOMPARE(m_finishedOrders, sent ? 1 : 0);
    // The send screen is told that the session is over, once, so that it clears the id.
    QCOMPARE(m_endedSessions, 1);
    // Nothing went out with the id once the server refused it.
    const QList<OrderServerProcess::UploadPost> posts = m_server->uploadPosts();
    for (qsizetype i = 0; i < posts.size(); ++i) {
        if (posts.at(i).code == 4)
            QCOMPARE(i, posts.size() - 1);
    }
    if (injection.startsWith(QLatin1String("upload:"))) {
        const QList<QByteArray> requests = m_server->requests().mid(requestsBefore);
        const qsizetype firstControl = OrderServerProcess::requestIndex(requests, QStringLiteral("uploadctrl_request"));
        QVERIFY(firstControl >= 0);
        for (qsizetype i = firstControl + 1; i < requests.size(); ++i)
            QVERIFY2(!requests.at(i).contains(order.sessionId.toUtf8()), requests.at(i).constData());
    }
    QCOMPARE(LogCapture::text().count(QLatin1String("cancelling upload...")), 0);
}

void TestUploadThread::guiRequestDuringTheUpload()
{
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    // The dialogs' client asks the server while each file is posted; a refused request of
    // its own leaves the upload alone, and the upload's connection stays its own.
    QList<int> answers;
    m_events.onImage = [this, &answers, &order] {
        answers << ETNetworking::instance()
                       ->sendRequest(QStringLiteral("userinfo_request"),
                                     QStringLiteral("<userinfo_request><ocsid>unknown</ocsid></userinfo_request>"),
                                     order.controllerUrl)
                       .errorCode();
    };
    QVERIFY(transmit(order));
    QCOMPARE(m_lastError, 0);
    QCOMPARE(answers, QList<int>(m_files.size(), 4));
    verifyReceived();
}

void TestUploadThread::cancelDuringAPost()
{
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    // The server holds its answer; the user cancels while the first file is posted.
    QVERIFY(m_server->control(QStringLiteral("inject upload:delay=20000")));
    setProperty("cancelOnImage", true);
    const bool result = transmit(order);
    setProperty("cancelOnImage", false);
    QVERIFY(!result);
    QVERIFY(m_lastCancelled);
    QCOMPARE(m_lastError, ETNetworking::cancelledCode);
    QCOMPARE(m_finishedOrder, 0);
    QCOMPARE(m_events.images.size(), 1);
}

void TestUploadThread::cancelStopsBeforeTheNextByte_data()
{
    QTest::addColumn<bool>("beforeStart");
    QTest::addColumn<bool>("declared");

    QTest::newRow("before the start") << true << false;
    QTest::newRow("right after the declaration") << false << true;
}

void TestUploadThread::cancelStopsBeforeTheNextByte()
{
    QFETCH(bool, beforeStart);
    QFETCH(bool, declared);
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    std::unique_ptr<ETNetworkingThread> thread(ETNetworkingThread::create(order, &m_events, false));
    ETNetworkingThread *running = thread.get();
    // The notice is taken on the upload thread itself, as the send screen's
    // setOrderDataSent is: the cancel lands between the declaration and the first upload.
    connect(running, &ETNetworkingThread::orderDataWasSent, running, [running] { running->cancel(); },
            Qt::DirectConnection);
    connect(running, &ETNetworkingThread::orderFinished, this, [this](int, int id) { m_finishedOrder = id; });
    if (beforeStart)
        running->cancel();
    running->start();
    running->waitProcessingEvents();
    QCoreApplication::processEvents();

    QVERIFY(!running->result());
    QVERIFY(running->isCancelled());
    QCOMPARE(m_finishedOrder, 0);
    QCOMPARE(m_events.images.size(), 0);
    QVERIFY(m_server->received().isEmpty());
    QCOMPARE(m_events.types.count(ETUploadOrderDataEvent::Type), declared ? 1 : 0);
    // The server knows the declaration only when it was sent; its files are all still missing.
    ETUploadControlList list;
    QVERIFY(!ETNetworking::instance()->startUploadControl(order, true, list));
    QCOMPARE(ETNetworking::instance()->errorCode(), declared ? 0 : 93);
    QCOMPARE(list.entries().size(), declared ? m_files.size() : 0);
}

void TestUploadThread::foreignCertificate()
{
    OrderServerProcess foreign({QStringLiteral("--foreign-certificate")});
    QVERIFY(foreign.isListening());
    ETUploadOrder order = signedOnOrder(m_server->controller());
    order.controllerUrl = foreign.controller();
    QVERIFY(!transmit(order));
    QCOMPARE(m_lastError, 3060);
    QCOMPARE(m_declarationsSent, 0);
    QCOMPARE(m_events.images.size(), 0);
}

void TestUploadThread::serverChecksPosts()
{
    const ETUploadOrder order = signedOnOrder(m_server->controller());
    ETNetworking *client = ETNetworking::instance();
    QCOMPARE(client->sendRequest(QStringLiteral("orderdeclaration_request"), order.declaration, order.controllerUrl).errorCode(), 0);
    ETUploadControlList list;
    QVERIFY(!client->startUploadControl(order, true, list));
    QCOMPARE(list.entries().size(), m_files.size());
    QCOMPARE(list.totalBytes(), [this] {
        qint64 total = 0;
        for (const QString &file : m_files)
            total += QFileInfo(file).size();
        return total;
    }());
    // Only local files of the declaration, never the service's contents.
    for (const ETUploadControlEntry &entry : list.entries())
        QVERIFY(m_files.contains(entry.file.filePath()));

    QTemporaryDir other;
    const QString wrongSize = other.filePath(QStringLiteral("wrong.jpg"));
    QVERIFY(LumoTest::writeFile(wrongSize, QByteArray(7, 'x')));
    const auto post = [](const QString &url, const QString &uplid, const QString &path) {
        ETNetworkingCurl connection(url);
        if (connection.postFile(uplid, path, QStringLiteral("image/jpeg")) != 0)
            return -1;
        return ETNetworking::childText(connection.answerDocument().documentElement().firstChildElement(QStringLiteral("head")),
                                       QStringLiteral("errorcode"))
            .toInt();
    };
    const ETUploadControlEntry &first = list.entries().first();
    QCOMPARE(post(first.url.toString(), first.uplid, wrongSize), 1002);
    QCOMPARE(post(first.url.toString(), QStringLiteral("never-listed"), first.file.filePath()), 1002);
    QVERIFY(m_server->received().isEmpty());
    QCOMPARE(post(first.url.toString(), first.uplid, first.file.filePath()), 0);
    QCOMPARE(m_server->received().size(), 1);
    // The order cannot be finished before every file has arrived.
    int orderId = 0;
    QVERIFY(!client->finishOrder(order, &orderId));
    QCOMPARE(client->errorCode(), 93);
}

LUMO_TEST(TestUploadThread)
#include "tst_uploadthread.moc"
