#include "lumotest.h"
#include "../order/orderfixture.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etcoupon.h"
#include "catalog/etcurrency.h"
#include "catalog/etproductabstract.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "items/etitemgift.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "order/etordersummarybuilder.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderdisplaycontroller.h"
#include "wizard/etorderdisplayfactory.h"
#include "wizard/etorderwizard.h"
#include "wizard/ettextnonavigatebrowser.h"
#include "wizard/etwizardfactory.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QDomDocument>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// A wizard that does at once what the test scripts: it may select the orders it sent.
class OrderDisplayWizard : public ETOrderWizard
{
    Q_OBJECT

public:
    OrderDisplayWizard(int result, std::function<void()> work)
        : m_result(result)
        , m_work(std::move(work))
    {
    }
    int exec() override
    {
        // The script runs inside exec(), before the result is returned, so the caller sees the
        // basket as the wizard left it. The check is needed because calling an empty std::function
        // throws.
        if (m_work)
            m_work();
        return m_result;
    }

private:
    int m_result;
    std::function<void()> m_work;
};

// Builds scripted wizards and notes the state of the basket at the moment it is asked for one. The
// result and the work are passed on when the wizard is created, so a test has to set both before
// it starts ordering; later changes do not reach a wizard already built.
class OrderDisplayWizards : public ETWizardFactory
{
    Q_OBJECT

public:
    ETOrderWizard *createOrderWizard() override
    {
        ++built;
        // Counted here, before exec() runs the script, so the number shows only what was still
        // selected from earlier and nothing the new wizard selects itself.
        selectedWhenBuilt = ETOrderGroup::instance()->selectedOrders().size();
        return new OrderDisplayWizard(result, work);
    }
    ETOrderWizard *createResumeWizard() override { return nullptr; }

    int built = 0;
    // Starts at -1 so that "no wizard was built" can be told from "built with nothing selected",
    // which gives 0.
    qsizetype selectedWhenBuilt = -1;
    int result = QDialog::Rejected;
    std::function<void()> work;
};

// The shell as the summary screen reaches it: it records the mode switches, the home page
// and the documents handed to an editor.
class OrderDisplayShell : public ETModeSwitchboard
{
    Q_OBJECT

public:
    ETProgramMode *mode(int id) override
    {
        // Indexing the map inserts an empty pointer for an id not seen before, and the mode is
        // then created in that slot. Asking again for the same id gives the same object, which
        // stays owned by the shell.
        std::unique_ptr<ETProgramMode> &mode = m_modes[id];
        if (!mode)
            mode = std::make_unique<ETProgramMode>(id);
        return mode.get();
    }
    bool changeToMode(ETProgramMode *mode) override
    {
        // A null mode is recorded as 0 and reported as a failure, since the returned pointer
        // converts to false. A test that expects an empty list therefore also notices a switch
        // attempted with no mode.
        switched.append(mode ? mode->id() : 0);
        return mode;
    }
    bool raiseHomePage() override
    {
        ++homePages;
        return true;
    }
    // The shell becomes the owner here: the unique_ptr deletes the document when the shell goes.
    // Whoever hands a document over must not delete it afterwards.
    void openModelInEditor(ETPhotoFunModel *document) override { edited.emplace_back(document); }
    ETWizardFactory *wizardFactory() override { return &wizards; }

    QList<int> switched;
    int homePages = 0;
    std::vector<std::unique_ptr<ETPhotoFunModel>> edited;
    OrderDisplayWizards wizards;

private:
    std::map<int, std::unique_ptr<ETProgramMode>> m_modes;
};

// A gift document of a given catalogue product that counts its saves.
class OrderDisplayGiftModel : public ETPhotoFunModelGift
{
    Q_OBJECT

public:
    // The product is only borrowed and is never deleted here, so the catalogue it came from has to
    // outlive the model.
    explicit OrderDisplayGiftModel(ETProductAbstract *product)
        : m_product(product)
    {
    }
    ETProductAbstract *product() const override { return m_product; }
    // Writes nothing and opens no dialog; it counts the call and reports success, so a test can
    // prove that a save link reached this very document.
    bool saveAs() override
    {
        ++saves;
        return true;
    }

    int saves = 0;

private:
    ETProductAbstract *m_product;
};

// Builds default.xml with four key accounts: 1, 2, 5 and 6. The order ways are "both", "net" or
// "cd" in these tests. With hidePrices set, the element reads enabled="yes", otherwise
// enabled="no".
QByteArray orderDisplayConfig(const QByteArray &orderWays, bool hidePrices = false)
{
    return "<config><currency>EUR</currency><orderways>" + orderWays + "</orderways><hidepricesforcdorders enabled=\""
        + (hidePrices ? "yes" : "no")
        + "\"/><keyaccount type=\"foto\">1</keyaccount><keyaccount type=\"book\">2</keyaccount>"
          "<keyaccount type=\"budgetfoto\">5</keyaccount><keyaccount type=\"card\">6</keyaccount></config>";
}

// One fee for every transfer level, limited to the ways the attributes name.
QByteArray orderDisplayFees(int cents, const QByteArray &attributes)
{
    // The attributes go into the t element unescaped, and the closing "/>" follows them. A caller
    // can therefore close the first element itself and open a second one, whose end is then
    // supplied here; storeWayLeftForUnpricedItem_data() does so to get two fees. With 395 and no
    // attributes the single fee is price="395" without any limit on the way.
    return "<transferlist><transfers><t price=\"" + QByteArray::number(cents) + "\" art_id=\"9000\" " + attributes
        + "/></transfers></transferlist>";
}

// The cards' list, with a canvas that cannot be fetched from a store and a product whose
// name is markup.
const QByteArray s_orderDisplayCards =
    "<productlist>"
    "<product format_id=\"60\" visible_name=\"Karte\"><prices><price price=\"500\" art_id=\"6000\"/></prices></product>"
    "<product format_id=\"61\" visible_name=\"Leinwand\"><prices><price price=\"4995\" art_id=\"6100\" "
    "delivery_type=\"1\"/></prices></product>"
    "<product format_id=\"62\" visible_name=\"&lt;a href=&quot;#deleteall-1&quot;&gt;x&lt;/a&gt;\"><prices>"
    "<price price=\"100\" art_id=\"6200\"/></prices></product>"
    "</productlist>";

// Goes through the coupon's own XML reader instead of setting fields. The value is in cents and
// signed: -300 takes 3.00 off, because the price is added to an order's total.
ETCoupon orderDisplayCoupon(int value)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<content><coupons><coupon type=\"value\" price=\"%1\" campaign_no=\"K\"/>"
                                       "</coupons></content>")
                            .arg(value));
    ETCoupon coupon;
    coupon.readXml(document.documentElement(), QStringLiteral("coupons"));
    return coupon;
}

struct OrderDisplayAnchor {
    QString href;
    QString text;
};

// Collects the links as the document really holds them, after the HTML was parsed, so escaped
// markup does not show up as a link. It walks the blocks and, within each, the runs of equal
// formatting; a link whose text changes format part way would give more than one entry.
QList<OrderDisplayAnchor> orderDisplayAnchors(const QTextDocument *document)
{
    QList<OrderDisplayAnchor> anchors;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor())
                anchors.append({fragment.charFormat().anchorHref(), fragment.text()});
        }
    }
    return anchors;
}

// The exact rich text expected in an amount label, with the asterisk that refers to a footnote.
// The third row, the grand total, is the bold one.
QString orderDisplayPrice(qint64 cents, bool bold = false)
{
    return (bold ? QStringLiteral("<qt><b>%1</b><sup>*</sup></qt>") : QStringLiteral("<qt>%1<sup>*</sup></qt>"))
        .arg(formatPrice(cents));
}

} // namespace

// The basket page: the summary with its links, the totals, the choice of the order way and
// the start of the order wizard.
class TestOrderDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each data
    // row, so every row starts with a fresh fixture, shell and basket.
    void init();
    void cleanup();
    void emptyBasket();
    void orderWays_data();
    void orderWays();
    void storeWayLeftForUnpricedItem_data();
    void storeWayLeftForUnpricedItem();
    void cdAtStoreHidesPrices();
    void summaryAndTotalsOfTheRoad();
    void unknownPriceBlocksOrdering();
    void notes();
    void links_data();
    void links();
    void editAndSaveDesignedProduct();
    void markupInProductNameIsText();
    void clickedLinkKeepsTheDocument();
    void startHandsTheBasketToTheWizard_data();
    void startHandsTheBasketToTheWizard();

private:
    QWidget *buildPage();
    ETOrderItem *add(const QString &product, unsigned quantity);
    ETOrder *order(int keyAccountId) const { return ETOrderGroup::instance()->orderForKeyAccount(keyAccountId); }
    QButtonGroup *ways() const { return ETOrderDisplayController::instance()->orderWayGroup(); }
    void writeAndReload(const QString &file, const QByteArray &content);

    std::unique_ptr<OrderFixture> m_fixture;
    std::unique_ptr<OrderDisplayShell> m_shell;
    std::unique_ptr<QWidget> m_page;
    // Keeps the photos behind the order lines alive. The basket gets plain pointers to them, so
    // they are cleared only after the fixture and all pending deletions are done.
    std::vector<std::unique_ptr<OrderTestPhoto>> m_photos;
};

void TestOrderDisplay::init()
{
    // The answers and recorded message boxes are static and would otherwise carry over from an
    // earlier test; links() compares the exact number of boxes.
    ETApplicationController::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
    QVERIFY(m_fixture->resources().write(QStringLiteral("productlist.6.xml"), s_orderDisplayCards));
    // The book's key account has a fee too, so that every order of the road can be sent.
    QVERIFY(m_fixture->resources().write(QStringLiteral("transferlist.2.xml"), orderDisplayFees(395, "")));
    // The two files above were written after the fixture was constructed, so the catalogue has to
    // be read again before the cards and the book's fee count.
    m_fixture->reload();
    m_shell = std::make_unique<OrderDisplayShell>();
    // The lookup captures a raw pointer to the shell, so it is valid only as long as m_shell holds
    // this object. cleanup() has to put the hooks back before it resets the shell.
    OrderDisplayShell *shell = m_shell.get();
    ETModeSwitchboard::setLookup([shell]() -> ETModeSwitchboard * { return shell; });
}

void TestOrderDisplay::cleanup()
{
    // The order matters. The page goes first, while the shell and the catalogue it may use still
    // exist; the hooks are replaced before the shell they point to is destroyed.
    m_page.reset();
    ETApplicationController::installHooks();
    m_shell.reset();
    ETPlatformIndependent::setUrlOpenerForTests({});
    ETRequesterController::clearAnswers();
    m_fixture.reset();
    // No event loop runs between tests, so objects released with deleteLater() would linger. They
    // are destroyed here, while the photos they may refer to are still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_photos.clear();
    ETApplicationController::resetForTests();
}

// The page belongs to m_page and the factory is a temporary that is gone after the call. Tests
// reach the widgets mostly through the controller's instance(), so this has to run before ways()
// or any other access to the controller.
QWidget *TestOrderDisplay::buildPage()
{
    m_page.reset(ETOrderDisplayFactory().createPage());
    return m_page.get();
}

// Finds the product by its visible name and puts it into the order of the product's key account:
// "Karte" comes from productlist.6.xml and lands in order(6). Each call uses a new photo; links()
// relies on two cards giving two separate lines. An unknown product or a missing order gives null,
// so a call can be wrapped in QVERIFY.
ETOrderItem *TestOrderDisplay::add(const QString &product, unsigned quantity)
{
    m_photos.push_back(std::make_unique<OrderTestPhoto>());
    ETProductAbstract *found = m_fixture->product(product);
    if (!found)
        return nullptr;
    ETOrder *target = order(found->keyAccountId());
    return target ? target->addItem(m_photos.back().get(), found, quantity, -1) : nullptr;
}

// The tests call this before buildPage(), so that the page is built from the new content. One
// reload covers all files written up to then, including fee lists written directly by the caller.
void TestOrderDisplay::writeAndReload(const QString &file, const QByteArray &content)
{
    QVERIFY(m_fixture->resources().write(file, content));
    m_fixture->reload();
}

void TestOrderDisplay::emptyBasket()
{
    QWidget *page = buildPage();
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    // The cast proves that the summary is the browser class that does not navigate;
    // clickedLinkKeepsTheDocument() later checks the behaviour with a real click.
    auto *browser = qobject_cast<ETTextNoNavigateBrowser *>(controller->summaryBrowser());
    QVERIFY(browser);
    QVERIFY(page->isAncestorOf(browser));
    // The frame table says how to fill the basket.
    QVERIFY(browser->toPlainText().trimmed().startsWith(QStringLiteral("Ihr Warenkorb ist leer.")));
    QVERIFY(browser->toHtml().contains(QStringLiteral("<table")));
    QVERIFY(!controller->startButton()->isEnabled());
    for (int row = 0; row < 3; ++row)
        QCOMPARE(controller->amountLabel(row)->text(), orderDisplayPrice(0, row == 2));
    // The page is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo(page) asks whether the label would appear if the page were shown.
    QVERIFY(!controller->storePricesFootnote()->isVisibleTo(page));
    QVERIFY(page->findChild<QPushButton *>(QStringLiteral("moreProductsButton")));
}

// The button ids are 1 for online and store, 2 for online and mail, 4 for CD and store, 8 for CD
// and mail. A way is offered only if both the configuration and the fees allow it. "offered" also
// fixes the order of the buttons, and "chosen" is the preselected one, with 0 for none.
void TestOrderDisplay::orderWays_data()
{
    QTest::addColumn<QByteArray>("configured");
    QTest::addColumn<QByteArray>("feeWays");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("inputSource");
    QTest::addColumn<int>("deliveryType");

    QTest::newRow("all four") << QByteArray("both") << QByteArray() << QList<int>{4, 8, 1, 2} << 2 << 0 << 3;
    QTest::newRow("online only configured") << QByteArray("net") << QByteArray() << QList<int>{1, 2} << 2 << 0 << 3;
    QTest::newRow("CD only configured") << QByteArray("cd") << QByteArray() << QList<int>{4, 8} << 8 << 1 << 3;
    QTest::newRow("fees for CD orders only")
        << QByteArray("both") << QByteArray("input_source=\"1\"") << QList<int>{4, 8} << 8 << 1 << 3;
    // A fee limited to delivery type 0 removes both mail ways, 2 and 8. Of the remaining 4 and 1
    // the online way is preselected, just as mail is preferred to the store in the rows above.
    QTest::newRow("fees for store pick-up only")
        << QByteArray("both") << QByteArray("delivery_type=\"0\"") << QList<int>{4, 1} << 1 << 0 << 0;
    // The configuration allows only 4 and 8, the fees only 1 and 2, so nothing is left. No button
    // is checked and the basket's delivery type stays at -1.
    QTest::newRow("CD configured, fees online only")
        << QByteArray("cd") << QByteArray("input_source=\"0\"") << QList<int>{} << 0 << 0 << -1;
}

void TestOrderDisplay::orderWays()
{
    QFETCH(QByteArray, configured);
    QFETCH(QByteArray, feeWays);
    QFETCH(QList<int>, offered);
    QFETCH(int, chosen);
    QFETCH(int, inputSource);
    QFETCH(int, deliveryType);
    for (int keyAccountId : {1, 2, 5, 6})
        QVERIFY(m_fixture->resources().write(QStringLiteral("transferlist.%1.xml").arg(keyAccountId),
                                             orderDisplayFees(495, feeWays)));
    writeAndReload(QStringLiteral("default.xml"), orderDisplayConfig(configured));

    QWidget *page = buildPage();
    QList<int> built;
    for (QAbstractButton *button : ways()->buttons())
        built.append(ways()->id(button));
    QCOMPARE(built, offered);
    // QButtonGroup reports -1 when no button is checked, while the data uses 0 for that case.
    QCOMPARE(ways()->checkedId(), chosen ? chosen : -1);
    ETOrderGroup *basket = ETOrderGroup::instance();
    QCOMPARE(basket->inputSource(), inputSource);
    QCOMPARE(basket->deliveryType(), deliveryType);
    // An edition that orders by CD only shows no totals, only that the store's prices hold.
    const bool cdOnly = configured == "cd";
    QCOMPARE(ETOrderDisplayController::instance()->totalsPanel() == nullptr, cdOnly);
    bool storeNotice = false;
    for (QLabel *label : page->findChildren<QLabel *>())
        storeNotice = storeNotice || label->text() == QStringLiteral("Es haben die Preise im Geschäft Gültigkeit.");
    QCOMPARE(storeNotice, cdOnly);
    // What follows looks at online button texts and at the choice of ways under an edition with
    // totals, so the rows configured for CD only end here.
    if (cdOnly)
        return;
    // The texts name where the customer fetches the order.
    if (QAbstractButton *mail = ways()->button(2))
        QCOMPARE(mail->text(), QStringLiteral("Online bestellen (Postversand)"));
    if (QAbstractButton *store = ways()->button(1))
        QCOMPARE(store->text(), QStringLiteral("Online bestellen und bei Ihrem Händler abholen"));

    // Each choice sets the basket's way.
    const QList<std::array<int, 3>> choices = {{1, 0, 0}, {2, 0, 3}, {4, 1, 0}, {8, 1, 3}};
    // Each entry holds the button id, the expected input source and the expected delivery type;
    // {8, 1, 3} is a CD sent by mail. Ways the row does not offer have no button and are skipped.
    // Copying to the web album follows the input source: on for 0, off for 1.
    for (const auto &[way, source, delivery] : choices) {
        QAbstractButton *button = ways()->button(way);
        if (!button)
            continue;
        button->click();
        QCOMPARE(basket->inputSource(), source);
        QCOMPARE(basket->deliveryType(), delivery);
        QCOMPARE(basket->copyToWebAlbum(), source == 0);
    }

    // The customer's answer on an album box holds for every later online way; a CD order
    // copies nothing.
    basket->setCopyToWebAlbum(false);
    for (const auto &[way, source, delivery] : choices) {
        if (QAbstractButton *button = ways()->button(way)) {
            button->click();
            QVERIFY(!basket->copyToWebAlbum());
        }
    }
    basket->setCopyToWebAlbum(true);
    // With all four ways offered, the last click before this loop was 8, a CD way. The answer is
    // given while a CD is chosen, and the click on 1 must still turn copying on, while 4 and 8
    // turn it off again.
    for (const auto &[way, source, delivery] : choices) {
        if (QAbstractButton *button = ways()->button(way)) {
            button->click();
            QCOMPARE(basket->copyToWebAlbum(), source == 0);
        }
    }
}

void TestOrderDisplay::storeWayLeftForUnpricedItem_data()
{
    QTest::addColumn<QByteArray>("feeWays");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("movedTo");
    QTest::addColumn<int>("inputSource");

    QTest::newRow("online at a store to online by mail") << QByteArray() << 1 << 2 << 0;
    QTest::newRow("CD at a store to CD by mail") << QByteArray() << 4 << 8 << 1;
    // The text closes the first fee and opens a second, so online orders can only go to a store,
    // while CDs go either way. Ways 1, 4 and 8 are offered. In the rows above the move keeps the
    // input source; here no online way by mail exists, so the choice goes from 1 to 8 and the
    // input source from 0 to 1.
    QTest::newRow("online store, only CDs by mail")
        << QByteArray("input_source=\"0\" delivery_type=\"0\"/><t price=\"495\" art_id=\"9001\" input_source=\"1\"")
        << 1 << 8 << 1;
}

void TestOrderDisplay::storeWayLeftForUnpricedItem()
{
    QFETCH(QByteArray, feeWays);
    QFETCH(int, chosen);
    QFETCH(int, movedTo);
    QFETCH(int, inputSource);
    for (int keyAccountId : {1, 2, 5, 6})
        QVERIFY(m_fixture->resources().write(QStringLiteral("transferlist.%1.xml").arg(keyAccountId),
                                             orderDisplayFees(495, feeWays)));
    m_fixture->reload();
    buildPage();
    QVERIFY(ways()->button(chosen));
    // The card can be had at a store, so the first refresh has to leave the chosen store way
    // alone. Only the canvas, whose single price is limited to delivery type 1, may force the
    // move.
    ways()->button(chosen)->click();
    QVERIFY(add(QStringLiteral("Karte"), 1));
    ETOrderDisplayController::instance()->aboutToShow();
    QCOMPARE(ways()->checkedId(), chosen);

    QVERIFY(add(QStringLiteral("Leinwand"), 1));
    ETOrderDisplayController::instance()->aboutToShow();
    // A way that the row's fees rule out has no button at all; those that exist stay visible but
    // cannot be chosen.
    for (int store : {1, 4}) {
        if (QAbstractButton *button = ways()->button(store))
            QVERIFY(!button->isEnabled());
    }
    QCOMPARE(ways()->checkedId(), movedTo);
    QCOMPARE(ETOrderGroup::instance()->inputSource(), inputSource);
    QCOMPARE(ETOrderGroup::instance()->deliveryType(), 3);
    QVERIFY(ETOrderDisplayController::instance()->summaryBrowser()->toPlainText().contains(
        QStringLiteral("Fotoleinwände ab 40x60 cm")));

    // Without the canvas the store ways come back; the choice stays.
    order(6)->remove(order(6)->orderItems().last());
    ETOrderDisplayController::instance()->aboutToShow();
    for (int store : {1, 4}) {
        if (QAbstractButton *button = ways()->button(store))
            QVERIFY(button->isEnabled());
    }
    QCOMPARE(ways()->checkedId(), movedTo);
}

void TestOrderDisplay::cdAtStoreHidesPrices()
{
    writeAndReload(QStringLiteral("default.xml"), orderDisplayConfig("both", true));
    QWidget *page = buildPage();
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    // The spies are set up after the page is built, so signals from the preselection are not
    // counted and the numbers below come from the clicks alone.
    QSignalSpy cd(controller, &ETOrderDisplayController::cdSubmitEnabled);
    QSignalSpy store(controller, &ETOrderDisplayController::changedToPOS);
    QWidget *totals = controller->totalsPanel();
    // Reads the palette at each call, because the colour is changed by the clicks between the
    // comparisons.
    const auto background = [totals] { return totals->palette().color(totals->backgroundRole()); };
    QCOMPARE(background(), QColor(Qt::white));

    ways()->button(4)->click();
    QCOMPARE(cd.last().first().toBool(), true);
    QCOMPARE(store.size(), 1);
    QVERIFY(controller->storePricesFootnote()->isVisibleTo(page));
    QCOMPARE(background(), QColor(Qt::lightGray));
    for (QLabel *label : totals->findChildren<QLabel *>()) {
        if (label != controller->storePricesFootnote() && !label->text().contains(QStringLiteral("Mehrwertsteuer")))
            QVERIFY2(!label->isEnabled(), qPrintable(label->text()));
    }

    // Way 8 is still a CD, so cdSubmitEnabled repeats true, but it is not fetched at a store: the
    // prices come back, and changedToPOS stays at one emission because it marks only the change to
    // the store.
    ways()->button(8)->click();
    QCOMPARE(cd.last().first().toBool(), true);
    QCOMPARE(store.size(), 1);
    QVERIFY(!controller->storePricesFootnote()->isVisibleTo(page));
    QCOMPARE(background(), QColor(Qt::white));
    QVERIFY(controller->amountLabel(2)->isEnabled());
    ways()->button(2)->click();
    QCOMPARE(cd.last().first().toBool(), false);
}

// Prints, the image DVD, a book and a card with a coupon: the amounts are the basket's own
// sums, and each order's block shows its lines, fee and total.
void TestOrderDisplay::summaryAndTotalsOfTheRoad()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    // Every print is added singly, each with its own photo. The check for "15 x" below thus proves
    // that the summary adds up equal prints into one line.
    for (int i = 0; i < 20; ++i)
        QVERIFY(add(i < 15 ? QStringLiteral("A") : QStringLiteral("B"), 1));
    basket->setImageDVD(true);
    QVERIFY(order(1)->dvdOrderItem());
    QVERIFY(add(QStringLiteral("Buch"), 1));
    QVERIFY(add(QStringLiteral("Karte"), 2));
    buildPage();
    // The basket decides which order takes the coupon, so the test accepts either the prints or
    // the cards and works out the totals from whichever holds it.
    basket->applyCoupon(orderDisplayCoupon(-300));
    QVERIFY(order(6)->coupon().isValid() || order(1)->coupon().isValid());
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    controller->aboutToShow();

    qint64 fees = 0;
    qint64 total = 0;
    for (ETOrder *each : basket->nonEmptyOrders()) {
        // Dereferenced without a check, so every order needs a known fee. That is why init()
        // writes a fee list for the book's key account.
        const int fee = *basket->knownProcessingFee(each);
        fees += fee;
        qint64 orderTotal = fee + each->totalPrice();
        if (each->coupon().isValid())
            orderTotal = qMax<qint64>(0, orderTotal + each->coupon().price(0));
        total += orderTotal;
    }
    // 15 x A and 5 x B, the DVD, the book and two cards.
    QCOMPARE(basket->totalPrice(), qint64(15 * 100 + 5 * 200 + 995 + 2995 + 2 * 500));
    QCOMPARE(controller->amountLabel(0)->text(), orderDisplayPrice(basket->totalPrice()));
    QCOMPARE(controller->amountLabel(1)->text(), orderDisplayPrice(fees));
    QCOMPARE(fees, basket->totalProcessingFee());
    QCOMPARE(controller->amountLabel(2)->text(), orderDisplayPrice(total, true));
    // The goods come to 1500 + 1000 + 995 + 2995 + 1000 = 7490 cents. Either order that may hold
    // the coupon is worth far more than 300, so the limit at zero does not apply and the full 300
    // comes off.
    QCOMPARE(total, basket->totalPrice() + fees - 300);
    QVERIFY(controller->startButton()->isEnabled());

    // The blocks in the order of the product groups: prints, books, cards.
    const QString text = controller->summaryBrowser()->toPlainText();
    // The prints' block is found by its DVD line, since a product name such as "A" could match
    // anywhere in the text.
    const qsizetype prints = text.indexOf(QStringLiteral("Bilder-DVD"));
    const qsizetype book = text.indexOf(QStringLiteral("Buch"));
    const qsizetype cards = text.indexOf(QStringLiteral("Karte"));
    QVERIFY2(prints >= 0 && book > prints && cards > book, qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Gutschein:")));
    QVERIFY(text.contains(QStringLiteral("15 x")));
    QCOMPARE(text.count(QStringLiteral("Gesamt:")), 3);
    QVERIFY(text.contains(QStringLiteral("Jede Produktgruppe wird separat geliefert.")));
}

void TestOrderDisplay::unknownPriceBlocksOrdering()
{
    // Replaces the fee written in init() by an empty list. As long as no book is in the basket
    // this does no harm, because only orders that hold something need a fee.
    writeAndReload(QStringLiteral("transferlist.2.xml"), "<transferlist/>");
    buildPage();
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    QVERIFY(add(QStringLiteral("A"), 2));
    controller->aboutToShow();
    QVERIFY(controller->startButton()->isEnabled());
    QVERIFY(controller->startButton()->toolTip().isEmpty());

    // The book's fee is unknown: the fee and the total say so, and nothing can be ordered.
    QVERIFY(add(QStringLiteral("Buch"), 1));
    controller->aboutToShow();
    const QString unknown = QStringLiteral("<qt>%1<sup>*</sup></qt>").arg(ETOrderSummaryBuilder::unknownAmountText());
    // The goods are still priced, 200 + 2995 = 3195 cents; only the amounts that depend on the
    // missing fee turn unknown.
    QCOMPARE(controller->amountLabel(0)->text(), orderDisplayPrice(200 + 2995));
    QCOMPARE(controller->amountLabel(1)->text(), unknown);
    QCOMPARE(controller->amountLabel(2)->text(),
             QStringLiteral("<qt><b>%1</b><sup>*</sup></qt>").arg(ETOrderSummaryBuilder::unknownAmountText()));
    QVERIFY(!controller->startButton()->isEnabled());
    QVERIFY(!controller->startButton()->toolTip().isEmpty());
    // Called directly, past the disabled button, to prove that startWizard() itself refuses and
    // does not rely on the button's state.
    controller->startWizard();
    QCOMPARE(m_shell->wizards.built, 0);

    order(2)->removeAll();
    controller->aboutToShow();
    QVERIFY(controller->startButton()->isEnabled());
}

void TestOrderDisplay::notes()
{
    buildPage();
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    // Fetches the text anew at each call, since the summary is rewritten between the checks.
    const auto summary = [controller] { return controller->summaryBrowser()->toPlainText(); };
    QVERIFY(add(QStringLiteral("A"), 1));
    controller->aboutToShow();
    QVERIFY(!summary().contains(QStringLiteral("Hinweis:")));

    QVERIFY(add(QStringLiteral("Karte"), 1));
    controller->aboutToShow();
    // One order needs no note; the second brings exactly one for the whole basket. Its wording
    // depends on the way, and the click on 8 below rewrites it without another aboutToShow().
    QCOMPARE(summary().count(QStringLiteral("Hinweis:")), 1);
    QVERIFY(summary().contains(QStringLiteral("eigene Auftragsnummer")));
    ways()->button(8)->click();
    QVERIFY(summary().contains(QStringLiteral("Teillieferung")));
    QVERIFY(!summary().contains(QStringLiteral("eigene Auftragsnummer")));
}

// The basket in links() has two lines of prints, A and B, and two lines of cards with 1 and 2
// pieces. "quantities" lists the cards afterwards, "switched" the modes, "opened" the address
// passed on, and "logged" the expected warning. An answer of 0 means that no question may be asked
// at all.
void TestOrderDisplay::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QList<unsigned>>("quantities");
    QTest::addColumn<int>("printLines");
    QTest::addColumn<QList<int>>("switched");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("answer");

    // "CARD" stands for the id of the line of one card, "DOUBLE" for the line of two.
    const QList<unsigned> kept{1, 2};
    const QString none;
    QTest::newRow("more") << "#more-CARD" << QList<unsigned>{2, 2} << 2 << QList<int>{} << none << none << 0;
    QTest::newRow("less") << "#less-DOUBLE" << QList<unsigned>{1, 1} << 2 << QList<int>{} << none << none << 0;
    // A line never drops to zero through "less"; at one piece the link changes nothing, and
    // removal is left to "delete", which asks first.
    QTest::newRow("less at one") << "#less-CARD" << kept << 2 << QList<int>{} << none << none << 0;
    QTest::newRow("delete, yes") << "#delete-CARD" << QList<unsigned>{2} << 2 << QList<int>{} << none << none
                                 << int(ETRequesterController::Yes);
    QTest::newRow("delete, no") << "#delete-CARD" << kept << 2 << QList<int>{} << none << none
                                << int(ETRequesterController::No);
    QTest::newRow("goto prints") << "#goto-5" << kept << 2 << QList<int>{5} << none << none << 0;
    QTest::newRow("goto budget prints") << "#goto-6" << kept << 2 << QList<int>{6} << none << none << 0;
    QTest::newRow("delete all prints") << "#deleteall-1" << kept << 0 << QList<int>{} << none << none << 0;
    // From here on the links are nearly right. The action must match in case and over its whole
    // length; a link that fails this is logged as unknown, while a well-formed one with a bad
    // number is logged as an invalid ID. Neither touches the basket.
    QTest::newRow("capitalised action") << "#More-CARD" << kept << 2 << QList<int>{} << none
                                        << "unbekannter Link: #More-CARD" << 0;
    QTest::newRow("trailing characters") << "#more-CARDx" << kept << 2 << QList<int>{} << none
                                         << "unbekannter Link: #more-CARDx" << 0;
    QTest::newRow("path before the fragment") << "page#more-CARD" << kept << 2 << QList<int>{} << none
                                              << "unbekannter Link: page#more-CARD" << 0;
    QTest::newRow("unknown id") << "#more-999999" << kept << 2 << QList<int>{} << none
                                << "Link zeigt auf ungültige ID: #more-999999" << 0;
    QTest::newRow("goto to another mode") << "#goto-2" << kept << 2 << QList<int>{} << none
                                          << "Link zeigt auf ungültige ID: #goto-2" << 0;
    QTest::newRow("delete all of no key account") << "#deleteall-3" << kept << 2 << QList<int>{} << none
                                                  << "Link zeigt auf ungültige ID: #deleteall-3" << 0;
    // QUrl turns the scheme into lower case when it parses, so the address is accepted as http and
    // opened in that form.
    QTest::newRow("web address in capitals") << "HTTP://example.com/info" << kept << 2 << QList<int>{}
                                             << "http://example.com/info" << none << 0;
    QTest::newRow("https") << "https://example.com/a" << kept << 2 << QList<int>{} << "https://example.com/a" << none
                           << 0;
    // Only web addresses are passed on. Another scheme is logged as an unknown link, and the valid
    // looking fragment behind it is not carried out: the card keeps its quantity.
    QTest::newRow("script") << "javascript:alert(1)#more-CARD" << kept << 2 << QList<int>{} << none
                            << "unbekannter Link: javascript:alert(1)#more-CARD" << 0;
}

void TestOrderDisplay::links()
{
    QFETCH(QString, link);
    QFETCH(QList<unsigned>, quantities);
    QFETCH(int, printLines);
    QFETCH(QList<int>, switched);
    QFETCH(QString, opened);
    QFETCH(QString, logged);
    QFETCH(int, answer);

    QVERIFY(add(QStringLiteral("A"), 3));
    QVERIFY(add(QStringLiteral("B"), 1));
    ETOrderItem *single = add(QStringLiteral("Karte"), 1);
    ETOrderItem *twice = add(QStringLiteral("Karte"), 2);
    QVERIFY(single && twice);
    buildPage();
    // The ids exist only once the lines are in the basket, so the placeholders of the data rows
    // are filled in here, in the expected warning as well.
    link.replace(QStringLiteral("DOUBLE"), QString::number(twice->id()));
    link.replace(QStringLiteral("CARD"), QString::number(single->id()));
    logged.replace(QStringLiteral("CARD"), QString::number(single->id()));
    QStringList urls;
    // Catches the addresses so that no browser is started, and reports success to the caller. The
    // lambda refers to the local list; cleanup() takes it out again.
    ETPlatformIndependent::setUrlOpenerForTests([&urls](const QUrl &url) {
        urls.append(url.toString());
        return true;
    });
    if (answer)
        ETRequesterController::queueAnswer(answer);
    // This does more than silence the warning: Qt Test fails the test if the announced message
    // never comes.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));

    ETOrderDisplayController::instance()->followLink(QUrl(link));
    // Lines may be released with deleteLater(), so pending deletions are carried out before the
    // basket and the page are looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QList<unsigned> cards;
    for (ETOrderItem *line : order(6)->orderItems())
        cards.append(line->amount());
    QCOMPARE(cards, quantities);
    QCOMPARE(order(1)->count(), printLines);
    QCOMPARE(m_shell->switched, switched);
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(ETRequesterController::recordedBoxes().size(), answer ? 1 : 0);
    // The page shows what the basket holds now.
    const QString text = ETOrderDisplayController::instance()->summaryBrowser()->toPlainText();
    // The link to delete all belongs to the prints' block, so it must vanish with the last print
    // even though the cards remain.
    QCOMPARE(text.contains(QStringLiteral("Alle Löschen")), printLines > 0);
}

void TestOrderDisplay::editAndSaveDesignedProduct()
{
    auto *document = new OrderDisplayGiftModel(m_fixture->product(QStringLiteral("Karte")));
    // Becomes null if the document is deleted, which lets the test check its survival without
    // touching a dangling pointer.
    QPointer<ETPhotoFunModel> watched(document);
    auto *gift = new ETItemGift(document);
    ETOrderItem *line = order(6)->addItem(gift, gift->product(), 1, -1);
    QVERIFY(line);
    QVERIFY(add(QStringLiteral("Karte"), 1));
    buildPage();
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();

    controller->followLink(QUrl(QStringLiteral("#save-%1").arg(line->id())));
    QCOMPARE(document->saves, 1);
    QCOMPARE(order(6)->count(), 2);
    // Save and edit are for designed products only.
    ETOrderItem *plain = order(6)->orderItems().last();
    // The plain card has no document to edit or save, so both links must leave the two lines and
    // the editor list as they are.
    controller->followLink(QUrl(QStringLiteral("#edit-%1").arg(plain->id())));
    controller->followLink(QUrl(QStringLiteral("#save-%1").arg(plain->id())));
    QCOMPARE(order(6)->count(), 2);
    QVERIFY(m_shell->edited.empty());

    // The editor takes the document; the line goes, and with it the item, not the document.
    controller->followLink(QUrl(QStringLiteral("#edit-%1").arg(line->id())));
    // Without this the line and its item might only be waiting for deletion, and the checks below
    // would not show that the document outlives them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(order(6)->orderItems(), QList<ETOrderItem *>{plain});
    QCOMPARE(m_shell->edited.size(), size_t(1));
    QCOMPARE(m_shell->edited.front().get(), document);
    QVERIFY(!watched.isNull());
    // The shell's unique_ptr now owns the document. With a parent left, that parent could delete
    // it while the shell still holds it.
    QVERIFY(!document->parent());
}

void TestOrderDisplay::markupInProductNameIsText()
{
    // The name as it reads once the XML entities in the card list are resolved. Taken as HTML it
    // would be a link that deletes all prints.
    const QString name = QStringLiteral("<a href=\"#deleteall-1\">x</a>");
    QVERIFY(m_fixture->product(name));
    QVERIFY(add(QStringLiteral("A"), 2));
    QVERIFY(add(name, 1));
    buildPage();
    QTextBrowser *browser = ETOrderDisplayController::instance()->summaryBrowser();
    QVERIFY(browser->toPlainText().contains(name));
    // Prints are in the basket, so a genuine "#deleteall-1" link exists too. The address alone
    // cannot tell the two apart, hence the look at the text: "x" would be the product's name
    // turned into a link.
    for (const OrderDisplayAnchor &anchor : orderDisplayAnchors(browser->document())) {
        QVERIFY2(anchor.text != QStringLiteral("x"), qPrintable(anchor.href));
        if (anchor.href == QStringLiteral("#deleteall-1"))
            QCOMPARE(QString(anchor.text).replace(QChar::Nbsp, QLatin1Char(' ')), QStringLiteral("(Alle Löschen)"));
    }
    QCOMPARE(order(1)->count(), 1);
    QCOMPARE(order(6)->count(), 1);
}

void TestOrderDisplay::clickedLinkKeepsTheDocument()
{
    ETOrderItem *card = add(QStringLiteral("Karte"), 1);
    QVERIFY(card);
    QWidget *page = buildPage();
    page->resize(1000, 700);
    // A mouse click needs a laid out and exposed window, unlike the other tests, which talk to the
    // controller directly.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QTextBrowser *browser = ETOrderDisplayController::instance()->summaryBrowser();
    const QString more = QStringLiteral("#more-%1").arg(card->id());
    int position = -1;
    // The break leaves only the inner loop; the condition on position ends the outer one. Without
    // that, the search would run on through the remaining blocks.
    for (QTextBlock block = browser->document()->begin(); block.isValid() && position < 0; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() == more) {
                position = it.fragment().position();
                break;
            }
        }
    }
    QVERIFY(position >= 0);
    QTextCursor cursor(browser->document());
    // One character into the link, so that the click lands on its text and not on its left edge.
    // cursorRect() gives viewport coordinates, which is why the click goes to the viewport and not
    // to the browser.
    cursor.setPosition(position + 1);
    const QPoint target = browser->cursorRect(cursor).center();
    QSignalSpy clicked(browser, &QTextBrowser::anchorClicked);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, target);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(card->amount(), 2u);
    // The page was written anew with the new quantity, not replaced by the link's target.
    QVERIFY(browser->source().isEmpty());
    QVERIFY(browser->toPlainText().contains(QStringLiteral("2 x")));
}

// Only accepted orders leave the basket. If the cards fail, the prints are gone, the cards stay,
// and the home page is still raised; after a cancel everything stays and no home page is called
// for.
void TestOrderDisplay::startHandsTheBasketToTheWizard_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("cardsFail");
    QTest::addColumn<int>("printLines");
    QTest::addColumn<int>("cardLines");
    QTest::addColumn<int>("homePages");

    QTest::newRow("cancelled") << int(QDialog::Rejected) << false << 2 << 1 << 0;
    QTest::newRow("both sent") << int(QDialog::Accepted) << false << 0 << 0 << 1;
    QTest::newRow("cards failed") << int(QDialog::Accepted) << true << 0 << 1 << 1;
}

void TestOrderDisplay::startHandsTheBasketToTheWizard()
{
    QFETCH(int, result);
    QFETCH(bool, cardsFail);
    QFETCH(int, printLines);
    QFETCH(int, cardLines);
    QFETCH(int, homePages);
    QVERIFY(add(QStringLiteral("A"), 2));
    QVERIFY(add(QStringLiteral("B"), 1));
    QVERIFY(add(QStringLiteral("Karte"), 1));
    // Left selected by an earlier wizard.
    order(1)->setSelected(true);
    buildPage();
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    QVERIFY(controller->startButton()->isEnabled());
    // The wizard sends what it selects; an order it could not send stays deselected.
    m_shell->wizards.result = result;
    // Runs inside the wizard's exec(), also in the cancelled row. There both orders end up
    // selected, so it is the rejected result alone that keeps their lines in the basket.
    m_shell->wizards.work = [cardsFail, this] {
        order(1)->setSelected(true);
        order(6)->setSelected(!cardsFail);
    };

    controller->startButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_shell->wizards.built, 1);
    // The selection left on the prints before the page was built must be cleared by the time the
    // wizard is created; otherwise an order could count as sent without this wizard having chosen
    // it.
    QCOMPARE(m_shell->wizards.selectedWhenBuilt, 0);
    QCOMPARE(order(1)->count(), printLines);
    QCOMPARE(order(6)->count(), cardLines);
    QCOMPARE(m_shell->homePages, homePages);
    QCOMPARE(controller->summaryBrowser()->toPlainText().contains(QStringLiteral("Karte")), cardLines > 0);
}

LUMO_TEST(TestOrderDisplay)
#include "tst_orderdisplay.moc"
