/*
 * Checks that the start page's layout file offers a photo book of each type in the product
 * registry, and that each offered book opens in the editor as itself. Both checks take their list
 * of entries from the layout through shippedOffers and turn the ids into products with
 * findProduct. The data rows share one main window started in initTestCase, so each row first goes
 * back to the home page and leaves the book of the row before it.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "shippedmainwindow.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofunfactory.h"
#include "order/etordergroup.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etprogrammode.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"
#include "ui/etstartscreenactioncreate.h"
#include "ui/etstartscreenproductchooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDomDocument>
#include <QFile>
#include <QTimer>

namespace {

// A create action of the shipped start screen: the tool tip of its button, its ids and
// whether the ids are offered through the chooser.
struct StartScreenOffer {
    QString button;
    QStringList ids;
    bool group = false;
};

// Collects the product elements at any depth of the layout, in document order. A file that can't
// be opened or parsed gives an empty list, which everyBookTypeIsOffered reports as a failure.
QList<StartScreenOffer> shippedOffers()
{
    QList<StartScreenOffer> offers;
    QFile file(LumoTest::shippedResource(QStringLiteral("startscreen/layout.xml")));
    QDomDocument layout;
    if (!file.open(QIODevice::ReadOnly) || !layout.setContent(&file))
        return offers;
    const QDomNodeList products = layout.elementsByTagName(QStringLiteral("product"));
    for (int i = 0; i < products.size(); ++i) {
        const QDomElement product = products.at(i).toElement();
        // Lower case makes the comparison ignore how the layout spells the action. Products with
        // another action are left out.
        const QString action = product.attribute(QStringLiteral("action")).toLower();
        if (action != QLatin1String("new") && action != QLatin1String("newgroup"))
            continue;
        // The order of the ids is kept because their index later picks the chooser's button: "A,B"
        // gives A at 0 and B at 1.
        offers.append({product.attribute(QStringLiteral("name")),
                       product.attribute(QStringLiteral("id")).split(QLatin1Char(','), Qt::SkipEmptyParts),
                       action == QLatin1String("newgroup")});
    }
    return offers;
}

} // namespace

// The photo books of the shipped product lists as the start page offers them: every book
// type has an entry, and each entry opens the editor with its own product.
class TestStartScreenBooks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyBookTypeIsOffered();
    void offeredBookOpensWithItsProduct_data();
    void offeredBookOpensWithItsProduct();
};

LUMO_TEST(TestStartScreenBooks)

void TestStartScreenBooks::initTestCase()
{
    // The resource directory is set before the templates are loaded and the window starts, so that
    // both work with the shipped files.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ShippedMainWindow::resetCatalogue();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
    QVERIFY(ShippedMainWindow::start());
}

void TestStartScreenBooks::cleanupTestCase()
{
    ETOrderGroup::instance()->removeAll();
    // The opened book's pages hold templates of the registry reset below: the editor lets go
    // of the book first.
    ETPhotoFunFactoryFotoBook::instance()->controller()->setModel(nullptr);
    ShippedMainWindow::stop();
    ShippedMainWindow::resetCatalogue();
}

void TestStartScreenBooks::everyBookTypeIsOffered()
{
    const QList<StartScreenOffer> offers = shippedOffers();
    QVERIFY(!offers.isEmpty());
    // Holds type codes and may hold one several times. That does no harm, as the list is only
    // asked whether it contains a code.
    QList<int> offered;
    for (const StartScreenOffer &offer : offers) {
        for (const QString &id : offer.ids) {
            // The cast gives null both for another kind of product and for a null pointer, so such
            // ids add nothing to the list.
            if (const auto *book = dynamic_cast<const ETProductFotoBook *>(
                    ETStartScreenActionCreate::findProduct(id, true)))
                offered.append(book->productType().code());
        }
    }
    const QList<ETProductType> types = ETProductRegistry::instance()->fotoBookTypes();
    // Without this check an empty registry would pass, since the loop below would have nothing to
    // compare.
    QVERIFY(types.size() >= 6);
    for (const ETProductType &type : types) {
        QVERIFY2(offered.contains(type.code()), qPrintable(type.name()));
    }
}

void TestStartScreenBooks::offeredBookOpensWithItsProduct_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("entry");
    // An id offered by several buttons is tested once, with the first named button that has it.
    // This also keeps the row names unique.
    QSet<QString> seen;
    for (const StartScreenOffer &offer : shippedOffers()) {
        // The buttons without a name repeat a named one.
        if (offer.button.isEmpty())
            continue;
        for (int i = 0; i < offer.ids.size(); ++i) {
            const ETProductAbstract *product = ETStartScreenActionCreate::findProduct(offer.ids.at(i), true);
            if (!dynamic_cast<const ETProductFotoBook *>(product) || seen.contains(offer.ids.at(i)))
                continue;
            seen.insert(offer.ids.at(i));
            // The entry is the index among all ids of the group, including those skipped above. If
            // the second of three ids is the first book, its row gets 1, not 0. A plain button
            // without a chooser gets -1.
            QTest::addRow("%s", qPrintable(offer.ids.at(i)))
                << offer.button << offer.ids.at(i) << (offer.group ? i : -1);
        }
    }
}

void TestStartScreenBooks::offeredBookOpensWithItsProduct()
{
    QFETCH(QString, button);
    QFETCH(QString, id);
    QFETCH(int, entry);
    ETApplicationController *controller = ETApplicationController::instance();
    // Back from the book before: not into the basket.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    // The answer is queued before this call because leaving an open book may ask the question on
    // the way.
    QVERIFY(controller->raiseHomePage());
    // The first row has no book to leave, so the answer may still be waiting. Cleared here, it
    // can't answer a later question in this row.
    ETRequesterController::clearAnswers();
    QCOMPARE(controller->currentModeId(), int(ModeHomePage));

    auto *product = dynamic_cast<ETProductFotoBook *>(ETStartScreenActionCreate::findProduct(id, true));
    QVERIFY(product);
    ETPushButton *start = ShippedMainWindow::startPageButton(button);
    QVERIFY(start);
    // Asks whether the button would show once its window does, so the check doesn't depend on the
    // window itself being on the screen.
    QVERIFY(start->isVisibleTo(start->window()));
    // The chooser lists the book under its name; the customer takes it.
    QString listed;
    bool chosen = false;
    if (entry >= 0) {
        // The timer has to be set before the click, because a modal chooser keeps click() from
        // returning until it closes. The timer fires inside the chooser's own event loop.
        QTimer::singleShot(0, [&] {
            auto *chooser = qobject_cast<ETStartScreenProductChooser *>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            if (QAbstractButton *radio = chooser->buttons()->button(entry)) {
                listed = radio->text();
                radio->setChecked(true);
                chosen = true;
            }
            // Accepted even when no button has this number. The chooser then closes, the click
            // returns and the test fails on chosen instead of hanging.
            chooser->accept();
        });
    }
    start->click();
    if (entry >= 0) {
        QVERIFY(chosen);
        QCOMPARE(listed, product->visibleName());
    }
    QCOMPARE(controller->currentModeId(), int(ModeFotoBookEditor));
    ETPhotoFunModel *document = ETPhotoFunFactoryFotoBook::instance()->controller()->model();
    QVERIFY(document);
    // The book opens as the product chosen, with its pages.
    QCOMPARE(document->product(), product);
    // The codes are compared because the document holds its type besides its product, and both
    // have to agree.
    QCOMPARE(document->productType().code(), product->productType().code());
    QVERIFY(document->numberOfPages() > 0);
}

#include "tst_startscreenbooks.moc"
