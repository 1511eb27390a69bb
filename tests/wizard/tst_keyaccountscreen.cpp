#include "lumotest.h"
#include "lumotestutil.h"
#include "signedonwizardfactory.h"

#include "../order/orderfixture.h"
#include "../transfer/orderserverprocess.h"

#include "catalog/etcoupon.h"
#include "catalog/etcurrency.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "order/etcustomer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "transfer/etcdburner.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etwizardscreenselectkeyaccount.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <memory>
#include <vector>

namespace {

constexpr int keyPrintAccount = 1;
constexpr int keyBookAccount = 2;
constexpr int keyBudgetAccount = 5;

// The print list of key account 1 as the fixture has it, with print "A" at another price.
QByteArray keyAccountPrintList(int priceA)
{
    return "<productlist><product format_id=\"10\" visible_name=\"A\"><prices><price discount_level=\"0\" price=\""
        + QByteArray::number(priceA)
        + "\" art_id=\"1010\"/></prices><order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=PRINT</line>"
          "<line>SCALE=10</line></order_txt_lines></product></productlist>";
}

// A summary label's table laid out as the label lays it out: the left edge of each column of
// its column row, and the number of lines of each item row's product cell.
struct KeyAccountTableLayout {
    QList<qreal> columnLefts;
    QList<int> productLines;
};

KeyAccountTableLayout keyAccountTableLayout(const QLabel *label)
{
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    document.setTextWidth(label->contentsRect().width());
    KeyAccountTableLayout layout;
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if ((table = qobject_cast<QTextTable *>(frame)))
            break;
    }
    if (!table)
        return layout;
    // Row 0 names the key account, row 1 the columns; the last two rows are the totals.
    QAbstractTextDocumentLayout *lay = document.documentLayout();
    for (int column = 0; column < table->columns(); ++column)
        layout.columnLefts.append(lay->blockBoundingRect(table->cellAt(1, column).firstCursorPosition().block()).left());
    for (int row = 2; row < table->rows() - 2; ++row)
        layout.productLines.append(table->cellAt(row, 0).firstCursorPosition().block().layout()->lineCount());
    return layout;
}

} // namespace

// The key-account page with a basket of two key accounts' orders against a local order
// server whose product list of key account 1 the test sets: the page signs on with every key
// account, renews the lists, tells how the total changed, and lets the customer choose the
// orders to send. The first key account is signed on in code, as the login page leaves it.
class TestKeyAccountScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pricesRenewedAndOrdersChosen_data();
    void pricesRenewedAndOrdersChosen();
    void failedUpdateIsTriedAgain();
    void singleKeyAccountIsNeverAsked();
    void pageEndsWithItsLastRowAndTablesLineUp_data();
    void pageEndsWithItsLastRowAndTablesLineUp();

private:
    // Two prints "A" of key account 1 and one "Buch" of key account 2.
    bool fillBasket();
    // A photo for the basket, which does not own it: it lives until the test's cleanup.
    OrderTestPhoto *photo();
    void signOnFirst();
    ETWizardScreenSelectKeyAccount *keyScreen() const
    {
        return static_cast<ETWizardScreenSelectKeyAccount *>(m_wizard->screenByName(ETWizardFactory::keyAccountScreenName));
    }

    std::unique_ptr<OrderServerProcess> m_server;
    QTemporaryDir m_lists;
    std::unique_ptr<OrderFixture> m_fixture;
    std::unique_ptr<ETOrderWizard> m_wizard;
    std::vector<std::unique_ptr<OrderTestPhoto>> m_photos;
};

void TestKeyAccountScreen::initTestCase()
{
    m_server = std::make_unique<OrderServerProcess>(QStringList{QStringLiteral("--lists"), m_lists.path()});
    QVERIFY(m_server->isListening());
}

void TestKeyAccountScreen::init()
{
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    QVERIFY(OrderServerProcess::installCaBundle());
    QVERIFY(m_server->control(QStringLiteral("reset")));
    QFile::remove(m_lists.filePath(QStringLiteral("productlist.1.xml")));
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    // No burner is looked for on the page after.
    ETCDBurner::resetRegistryForTests(false);
    ETCustomer::instance()->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    ETCustomer::instance()->setValue(QStringLiteral("password"), QStringLiteral("lumo"));
    ETOrderGroup::instance()->setInputSource(1);
    ETOrderGroup::instance()->setDeliveryType(3);
    QVERIFY(fillBasket());
}

void TestKeyAccountScreen::cleanup()
{
    m_server->showOutputIfFailed();
    m_wizard.reset();
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    m_fixture.reset();
    m_photos.clear();
    ETCustomer::resetForTests();
    ETRequesterController::setBatchMode(false);
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

void TestKeyAccountScreen::cleanupTestCase()
{
    m_server.reset();
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
    ETKeyAccountManager::resetForTests();
}

OrderTestPhoto *TestKeyAccountScreen::photo()
{
    m_photos.push_back(std::make_unique<OrderTestPhoto>());
    return m_photos.back().get();
}

bool TestKeyAccountScreen::fillBasket()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    return basket->addItem(photo(), m_fixture->product(QStringLiteral("A")), 2, -1)
        && basket->addItem(photo(), m_fixture->product(QStringLiteral("Buch")), 1, -1)
        && basket->nonEmptyOrders().size() == 2;
}

void TestKeyAccountScreen::signOnFirst()
{
    ETNetworkingController signOn(ETNetworkingFactory::createLoginActions(
        keyPrintAccount, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
    QVERIFY(signOn.run());
}

void TestKeyAccountScreen::pricesRenewedAndOrdersChosen_data()
{
    QTest::addColumn<int>("newPrice");
    QTest::addColumn<QString>("word");

    QTest::newRow("dearer") << 120 << "teurer";
    QTest::newRow("cheaper") << 85 << "billiger";
    QTest::newRow("unchanged") << 100 << "";
}

void TestKeyAccountScreen::pricesRenewedAndOrdersChosen()
{
    QFETCH(int, newPrice);
    QFETCH(QString, word);
    QVERIFY(LumoTest::writeFile(m_lists.filePath(QStringLiteral("productlist.1.xml")), keyAccountPrintList(newPrice)));
    signOnFirst();
    ETOrderGroup *basket = ETOrderGroup::instance();
    const qint64 before = basket->totalPrice();
    SignedOnWizardFactory factory;
    m_wizard.reset(factory.createCDMailOrderWizard());
    m_wizard->setOrderBranch(true);
    // A row per order that holds items; the budget prints have none.
    QVERIFY(keyScreen()->checkBox(keyPrintAccount));
    QVERIFY(keyScreen()->checkBox(keyBookAccount));
    QVERIFY(!keyScreen()->checkBox(keyBudgetAccount));
    QVERIFY(keyScreen()->appropriate());
    m_wizard->show();
    QCoreApplication::sendPostedEvents(m_wizard.get(), QEvent::MetaCall);
    QCOMPARE(m_wizard->currentScreen(), keyScreen());
    QVERIFY(keyScreen()->pricesUpdated());

    // Signed on with every key account; the new price is in the basket.
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        QVERIFY2(manager->hasSession(id), qPrintable(QString::number(id)));
    const qint64 after = basket->totalPrice();
    QCOMPARE(after - before, qint64(2 * (newPrice - 100)));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    if (word.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("Die Preise haben sich geändert"));
        QCOMPARE(boxes.first().text, QStringLiteral("<qt>Die Produkte in Ihrem Warenkorb sind um %1 %2 geworden.</qt>")
                                         .arg(formatPrice(qAbs(after - before)), word));
    }
    // Each order with its summary, both checked.
    QVERIFY(keyScreen()->summaryLabel(keyPrintAccount)->text().contains(QStringLiteral("A")));
    QVERIFY(keyScreen()->summaryLabel(keyBookAccount)->text().contains(QStringLiteral("Buch")));
    QVERIFY(keyScreen()->checkBox(keyPrintAccount)->isChecked());
    QVERIFY(keyScreen()->checkBox(keyBookAccount)->isChecked());
    QVERIFY(m_wizard->nextButton()->isEnabled());

    // Nothing chosen, nothing to send; the customer keeps the prints only.
    keyScreen()->checkBox(keyPrintAccount)->click();
    keyScreen()->checkBox(keyBookAccount)->click();
    QVERIFY(!m_wizard->nextButton()->isEnabled());
    keyScreen()->checkBox(keyPrintAccount)->click();
    QVERIFY(m_wizard->nextButton()->isEnabled());
    m_wizard->nextButton()->click();
    QCOMPARE(m_wizard->currentScreen()->name(), ETWizardFactory::burnerScreenName);
    QCOMPARE(basket->selectedOrders(), QList<ETOrder *>{basket->orderForKeyAccount(keyPrintAccount)});
    QVERIFY(!basket->isOrderSelected(keyBookAccount));

    // Back again: the lists are not asked for a second time, every order is offered again.
    QVERIFY(m_server->control(QStringLiteral("inject articlelist_request:code=1000")));
    ETRequesterController::clearRecordedBoxes();
    m_wizard->backButton()->click();
    QCOMPARE(m_wizard->currentScreen(), keyScreen());
    QVERIFY(keyScreen()->checkBox(keyBookAccount)->isChecked());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
}

void TestKeyAccountScreen::failedUpdateIsTriedAgain()
{
    signOnFirst();
    // The first list request fails; the customer does not try it again at once.
    QVERIFY(m_server->control(QStringLiteral("inject articlelist_request:code=1000*1")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    SignedOnWizardFactory factory;
    m_wizard.reset(factory.createCDMailOrderWizard());
    QVERIFY(!keyScreen()->atShow());
    QVERIFY(!keyScreen()->pricesUpdated());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    // The next showing asks again and succeeds.
    QVERIFY(keyScreen()->atShow());
    QVERIFY(keyScreen()->pricesUpdated());
}

void TestKeyAccountScreen::singleKeyAccountIsNeverAsked()
{
    ETKeyAccountManager::instance()->setCommandLineKeyAccounts({keyPrintAccount});
    ETOrderGroup::resetForTests();
    ETOrderGroup *basket = ETOrderGroup::instance();
    QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("A")), 1, -1));
    basket->setOrderSelected(keyPrintAccount, false);
    SignedOnWizardFactory factory;
    m_wizard.reset(factory.createCDMailOrderWizard());
    QVERIFY(!keyScreen()->appropriate());
    QCOMPARE(basket->selectedOrders(), QList<ETOrder *>{basket->orderForKeyAccount(keyPrintAccount)});
}

void TestKeyAccountScreen::pageEndsWithItsLastRowAndTablesLineUp_data()
{
    QTest::addColumn<int>("moreBooks");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("fits") << 0 << false;
    QTest::newRow("scrolls") << 16 << true;
}

// Shown whole or scrolled to its end, the page ends with the last summary's totals row; the
// bar is there only when there is something to scroll; the prints and the book summaries, one
// table each, end at the same x and have their columns at the same x, and a book's row is one
// line high.
void TestKeyAccountScreen::pageEndsWithItsLastRowAndTablesLineUp()
{
    QFETCH(int, moreBooks);
    QFETCH(bool, scrolls);
    signOnFirst();
    ETOrderGroup *basket = ETOrderGroup::instance();
    QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("B")), 3, -1));
    QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("C")), 1, -1));
    for (int i = 0; i < moreBooks; ++i)
        QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("Buch")), 1, -1));
    const QSize windowSize(1000, 700);
    SignedOnWizardFactory factory;
    m_wizard.reset(factory.createCDMailOrderWizard());
    m_wizard->setOrderBranch(true);
    m_wizard->resize(windowSize);
    m_wizard->show();
    QCoreApplication::sendPostedEvents(m_wizard.get(), QEvent::MetaCall);
    QCOMPARE(m_wizard->currentScreen(), keyScreen());
    QVERIFY(QTest::qWaitForWindowExposed(m_wizard.get()));
    QCOMPARE(m_wizard->size(), windowSize);
    auto *scroll = m_wizard->findChild<QScrollArea *>(QStringLiteral("keyAccountScroll"));
    QVERIFY(scroll);
    // The layout takes the filled-in summaries in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());

    // The totals rows are the only grey of a summary, and its last rows.
    const auto totalsRows = [scroll](QLabel *label) {
        const QImage image = label->grab().toImage();
        QRect rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(0xdd, 0xdd, 0xdd))
                    rows |= QRect(x, y, 1, 1);
            }
        }
        return rows.translated(label->mapTo(scroll->viewport(), QPoint()));
    };
    const QRect printTotals = totalsRows(keyScreen()->summaryLabel(keyPrintAccount));
    const QRect bookTotals = totalsRows(keyScreen()->summaryLabel(keyBookAccount));
    QVERIFY(!printTotals.isEmpty());
    QVERIFY(!bookTotals.isEmpty());
    QCOMPARE(bookTotals.right(), printTotals.right());

    // Scrolled to its end, the page shows the last row and below it no more than the
    // table's frame, the panel's margin (5) and the page's (10).
    const int below = scroll->viewport()->height() - 1 - bookTotals.bottom();
    QVERIFY2(below >= 0, qPrintable(QString::number(below)));
    QCOMPARE(bar->maximum() > 0, scrolls);
    QCOMPARE(bar->isVisible(), scrolls);
    if (scrolls)
        QVERIFY2(below <= 4 + 5 + 10, qPrintable(QString::number(below)));

    const KeyAccountTableLayout prints = keyAccountTableLayout(keyScreen()->summaryLabel(keyPrintAccount));
    const KeyAccountTableLayout books = keyAccountTableLayout(keyScreen()->summaryLabel(keyBookAccount));
    QCOMPARE(prints.columnLefts.size(), 4);
    QCOMPARE(books.columnLefts, prints.columnLefts);
    QCOMPARE(books.productLines, QList<int>(1 + moreBooks, 1));
    QCOMPARE(prints.productLines, QList<int>(3, 1));
}

LUMO_TEST(TestKeyAccountScreen)
#include "tst_keyaccountscreen.moc"
