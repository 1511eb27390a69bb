/*
 * Takes a basket of two prints and a photo book through the transfer classes to an order server
 * process and then downloads what the server received, to compare it with the files in the pool.
 * The server lives for the whole test class; the fixture, its pool and the optimizer belong to the
 * one test function. The order there is fixed: configure the network, fill the basket, run the
 * optimizer, then for each order log in, build the declaration with the new session and let an
 * ETNetworkingThread send it. Configuration, networking client, key account sessions and batch
 * mode are shared by the whole process, so cleanupTestCase() sets them back.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderserverprocess.h"

#include "../order/preparationfixture.h"

#include "app/lumoapplication.h"
#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "items/etimage.h"
#include "items/etitemfotobook.h"
#include "order/etfotobookoptimizer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etnetworkingthread.h"
#include "transfer/etorderxmlbuilder.h"
#include "ui/etrequestercontroller.h"

#include <QSet>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, so the comparison with a download that has
// content fails instead of the helper reporting an error itself.
QByteArray onlineOrderFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A whole online order against a local order server: a basket of prints and a book is
// prepared into the pool, then each order goes the road of the send screen: probe, session,
// login, declaration, uploads, finish and end of session.
class TestOnlineOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void printsAndBook();

private:
    std::unique_ptr<OrderServerProcess> m_server;
};

// Only starts the server. Its address goes into the configuration later, in printsAndBook(), once
// the fixture exists. If a check fails here, QtTest runs no test function and goes straight to
// cleanupTestCase().
void TestOnlineOrder::initTestCase()
{
    m_server = std::make_unique<OrderServerProcess>();
    QVERIFY(m_server->isListening());
}

// QtTest calls this also after a failed check has left the test function early, while the server
// process still exists to be asked for its output.
void TestOnlineOrder::cleanup()
{
    m_server->showOutputIfFailed();
}

// Runs after a failed test as well, so it must cope with a run that stopped halfway.
void TestOnlineOrder::cleanupTestCase()
{
    m_server.reset();
    // Replaces the zeros set by printsAndBook().
    ETNetworking::setUploadPauses(1000, 2000, 10000);
    ETRequesterController::setBatchMode(false);
    // A check that fails between login and end of session leaves a session behind, so all key
    // accounts are cleared, not just those used.
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        ETKeyAccountManager::instance()->clearSessionId(id);
    // The result is ignored on purpose: QFile::remove() merely returns false when there is no such
    // file.
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
}

void TestOnlineOrder::printsAndBook()
{
    // As the first local it is destroyed last, after the optimizer and after the final loop has
    // read the pool files again.
    PreparationFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.prepareDocuments());
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    // No pauses around the uploads, so the test does not spend its time waiting.
    ETNetworking::setUploadPauses(0, 0, 0);
    ETRequesterController::setBatchMode(true);
    QVERIFY(OrderServerProcess::installCaBundle());
    QVERIFY(m_server->control(QStringLiteral("reset")));

    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    basket->setDeliveryType(3);
    basket->setSubjectOfFotoIndex(QStringLiteral("Sommer"));
    ETImage *a = fixture.photo(QStringLiteral("a.jpg"), PreparationFixture::cornerPicture(QSize(800, 1200)));
    ETImage *b = fixture.photo(QStringLiteral("b.jpg"), PreparationFixture::cornerPicture(QSize(1200, 800)));
    QVERIFY(a && b);
    QVERIFY(basket->addItem(a, fixture.product(QStringLiteral("10x15")), 2, -1));
    QVERIFY(basket->addItem(b, fixture.product(QStringLiteral("20x30")), 1, -1));
    // Page index 3 is used below, so the book must have at least four pages. Photo b is both a
    // print and the content of this page.
    ETPhotoFunModelFotoBook *bookModel = PreparationFixture::newBook(2);
    ETPhotoFunPage *page = bookModel->pages().at(3);
    auto *frame = new ETPhotoFunImage(page, QRect(100, 200, 800, 600), 0, true);
    page->addArea(frame, true);
    frame->setContent(b, 0, 0, 1.0, false);
    auto *book = new ETItemFotoBook(bookModel);
    QVERIFY(basket->addItem(book, book->product(), 1, -1));

    // The customer's coupon is checked with the first login and lands on one order.
    LumoApplication::connectCouponsToBasket();
    ETCoupon coupon;
    coupon.setCode(QStringLiteral("LUMO10"));

    ETFotoBookOptimizer optimizer;
    const QList<ETOrder *> orders = basket->nonEmptyOrders();
    // Three items end up in two orders, because the basket keeps one order for each key account.
    QCOMPARE(orders.size(), 2);
    for (ETOrder *order : orders)
        optimizer.addOrder(order);
    // One run covers both orders and must come before the first declaration: the builder gets the
    // optimizer, and the paths it declares have to lie in the pool.
    QVERIFY(optimizer.run(false));

    QSet<QString> declared;
    int couponsDeclared = 0;
    for (ETOrder *order : orders) {
        const int keyAccount = order->keyAccountId();
        // The server choice stands in front of the login actions in one list, so a single run()
        // covers both.
        ETNetworkingController runner(QList<ETNetworkingAction *>{ETNetworkingFactory::createServerChoiceAction(keyAccount)}
                                      + ETNetworkingFactory::createLoginActions(keyAccount, QStringLiteral("kunde@lumo.example"),
                                                                                QStringLiteral("lumo"), coupon));
        // Only the first login carries the code; the second pass hands over an empty coupon. The
        // actions above were built before this line, so the first run still checks LUMO10.
        coupon = ETCoupon();
        QVERIFY(runner.run());
        QVERIFY(ETKeyAccountManager::instance()->hasSession(keyAccount));

        // Filled only after the login, because the session id read here exists from then on. The
        // declaration is built on this thread, and the upload thread gets it as finished text.
        ETUploadOrder upload;
        upload.keyAccount = keyAccount;
        upload.sessionId = ETKeyAccountManager::instance()->sessionId(keyAccount);
        upload.declaration = ETOrderXMLBuilder().orderDeclarationRequest(&optimizer, order);
        upload.poolDirectory = fixture.pool().absolutePath();
        upload.controllerUrl = ETApplicationConfig::instance()->server();
        const QDomElement root = LumoTest::parseElement(upload.declaration);
        // The coupon was given nothing but a code, so the campaign number shows that the result of
        // the login's check reached the order. An order without the element is accepted here; the
        // count after the loop demands exactly one with it.
        if (!root.firstChildElement(QStringLiteral("couponid")).isNull()) {
            QCOMPARE(root.firstChildElement(QStringLiteral("couponid")).text(), QStringLiteral("LUMO10"));
            QCOMPARE(root.firstChildElement(QStringLiteral("campaign_no")).text(), QStringLiteral("4711"));
            ++couponsDeclared;
        }
        // An empty list would let the loop below pass without checking anything.
        const QStringList files = ETNetworking::declaredFiles(upload.declaration);
        QVERIFY2(!files.isEmpty(), qPrintable(upload.declaration));
        for (const QString &file : files) {
            // The slash matters: without it a pool "/tmp/pool" would also accept "/tmp/pool2/x".
            QVERIFY2(file.startsWith(upload.poolDirectory + QLatin1Char('/')), qPrintable(file));
            declared.insert(file);
        }

        std::unique_ptr<ETNetworkingThread> thread(ETNetworkingThread::create(upload, nullptr, false));
        int orderId = 0;
        int ended = 0;
        // With this object as context, a signal emitted on the upload thread is queued and its
        // lambda runs on the test's thread, so the plain integers need no lock. It also means that
        // nothing arrives until events are handled.
        connect(thread.get(), &ETNetworkingThread::orderFinished, this, [&orderId](int, int id) { orderId = id; });
        // As the send screen does: the ended session is cleared on the GUI thread.
        connect(thread.get(), &ETNetworkingThread::sessionEnded, this, [&ended](int id) {
            ++ended;
            ETKeyAccountManager::instance()->clearSessionId(id);
        });
        thread->start();
        thread->waitProcessingEvents();
        // Delivers signals that may still be queued when the wait returns; otherwise orderId or
        // ended could still be 0 in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(thread->result());
        QVERIFY(orderId > 0);
        QCOMPARE(ended, 1);
        // Holds because the sessionEnded handler above cleared the session.
        QVERIFY(!ETKeyAccountManager::instance()->hasSession(keyAccount));
    }

    // The hook is static and would outlast this function, so it is emptied once the last login is
    // done.
    ETNetworkingActionCouponCheck::setBasketHook({});
    QCOMPARE(couponsDeclared, 1);
    // Two prints and the book's cover, pages and copy.
    QVERIFY2(declared.size() > 3, qPrintable(QString::number(declared.size())));
    // Every declared file arrived once and as it lies in the pool.
    const QHash<QString, QString> received = m_server->received();
    // The values are pool paths, the keys the names under which the server offers the uploads.
    // Equal sizes together with the contains() check below make both sets the same, so no declared
    // file is missing.
    QCOMPARE(QSet<QString>(received.cbegin(), received.cend()).size(), declared.size());
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
        QVERIFY(declared.contains(it.value()));
        ETNetworkingCurl download(m_server->url(QStringLiteral("/uploads/") + it.key()));
        QCOMPARE(download.get(), 0);
        // Compares bytes rather than sizes, so a damaged or swapped upload is found as well.
        QVERIFY2(download.responseData() == onlineOrderFileBytes(it.value()), qPrintable(it.value()));
    }
}

LUMO_TEST(TestOnlineOrder)
#include "tst_onlineorder.moc"
