#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductlistmodel.h"
#include "catalog/etproductnameorder.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "items/etorderableitem.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDomDocument>
#include <QRandomGenerator>

#include <memory>

namespace {

// Names as product lists write them, and the edge cases of the order: leading zeros,
// bare numbers, case twins, digits that are not ASCII, blanks.
QStringList generatedProductNames()
{
    // Pieces that are hard to order side by side: 10 and 010 have the same value, and the last
    // number is too large for 64 bits.
    const QStringList pieces = {QStringLiteral("9"),   QStringLiteral("10"),  QStringLiteral("010"),
                                QStringLiteral("13"),  QStringLiteral("x"),   QStringLiteral("X"),
                                QStringLiteral("cm"),  QStringLiteral("Cm"),  QStringLiteral(" "),
                                QStringLiteral("a"),   QStringLiteral("Tasse"), QStringLiteral("\u0661\u0662"),
                                QStringLiteral("ä"),   QStringLiteral("0"),   QStringLiteral("99999999999999999999")};
    // The fixed seed gives the same names on each run, so a failing name can be reproduced.
    QRandomGenerator random(4711);
    QStringList names = {QString(), QStringLiteral("9x13"), QStringLiteral("10x15"), QStringLiteral("13x18"),
                         QStringLiteral("Tasse"), QStringLiteral("tasse"), QStringLiteral("9x13cm")};
    while (names.size() < 70) {
        QString name;
        // The upper bound is exclusive, so a name has one to three pieces.
        const int parts = random.bounded(1, 4);
        for (int i = 0; i < parts; ++i)
            name += pieces.at(random.bounded(int(pieces.size())));
        names << name;
    }
    return names;
}

QByteArray modelProductList(const QList<QPair<int, QByteArray>> &products)
{
    QByteArray list = "<productlist>";
    for (const auto &product : products) {
        // Names go into the attribute unescaped, so callers must not pass quotes, ampersands or
        // angle brackets.
        list += "<product format_id=\"" + QByteArray::number(product.first) + "\" visible_name=\"" + product.second
            + "\"><prices><price price=\"100\" art_id=\"1\"/></prices></product>";
    }
    return list + "</productlist>";
}

// An item that can be ordered in the products of the names it is given.
class ProductListItem : public ETOrderableItem
{
    Q_OBJECT

public:
    explicit ProductListItem(const QStringList &takes)
        : ETOrderableItem(QStringLiteral("Bild"))
        , m_takes(takes)
    {
    }
    // The parameter hides the method of the same name, hence the explicit this.
    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &) override { return QImage(); }
    bool acceptsProduct(ETProductAbstract *product) override
    {
        // This is the only answer that matters to the model tests; the other overrides return
        // fixed values so that the class can be instantiated.
        return product && m_takes.contains(product->visibleName());
    }
    bool isValid() override { return true; }
    bool supportsKeyAccount(int) override { return true; }
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    double resolutionRatio(ETProductAbstract *) override { return 1.0; }

protected:
    void createIcon() override {}

private:
    QStringList m_takes;
};

} // namespace

class TestProductListModel : public QObject
{
    Q_OBJECT
private slots:
    void nameOrderIsStrictWeakOrder();
    void shippedPrints();
    void sameNameInTwoKeyAccounts();
    void productsTheItemTakes();
};

void TestProductListModel::nameOrderIsStrictWeakOrder()
{
    const QStringList names = generatedProductNames();
    auto less = [](const QString &a, const QString &b) { return compareProductNames(a, b); };
    // Two names are equivalent when neither comes before the other, which does not require equal
    // texts.
    auto equivalent = [&less](const QString &a, const QString &b) { return !less(a, b) && !less(b, a); };
    for (const QString &a : names) {
        // Sorting algorithms such as std::sort require a strict weak order and have undefined
        // behaviour without one. The checks go through its rules: no name before itself, no pair
        // in both directions, and transitivity of both the order and the equivalence.
        QVERIFY2(!less(a, a), qPrintable(a));
        for (const QString &b : names) {
            if (less(a, b))
                QVERIFY2(!less(b, a), qPrintable(a + QStringLiteral(" | ") + b));
            // Transitivity needs all triples, 70 * 70 * 70 = 343000 of them, which is why the list
            // of names is kept short.
            for (const QString &c : names) {
                if (less(a, b) && less(b, c))
                    QVERIFY2(less(a, c), qPrintable(a + QStringLiteral(" < ") + b + QStringLiteral(" < ") + c));
                if (equivalent(a, b) && equivalent(b, c))
                    QVERIFY2(equivalent(a, c), qPrintable(a + QStringLiteral(" ~ ") + b + QStringLiteral(" ~ ") + c));
            }
        }
    }
}

void TestProductListModel::shippedPrints()
{
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETPlatformIndependent::setResourceDirectoryCopy(LumoTest::shippedResource(QString()));
    // The directories are set first and the singletons dropped after that, so that what is created
    // next no longer holds on to earlier resources.
    CatalogResources::resetSingletons();
    ETProductRegistry::discardForTests();

    ETProductListModel model(1);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList shown;
    // As plain text "10x15 cm" would come before "9x13 cm", so the expected rows below also show
    // that numbers are compared by value.
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.data(model.index(row, 0)).toString();
    // Numbers first by value; the image DVD is not offered in lists.
    QCOMPARE(shown, (QStringList{QStringLiteral("9x13 cm"), QStringLiteral("10x15 cm"), QStringLiteral("13x18 cm"),
                                 QStringLiteral("20x30 cm"), QStringLiteral("Poster 30x45"),
                                 QStringLiteral("Poster 50x75")}));
    const QModelIndex second = model.index(1, 0);
    QCOMPARE(model.data(second, Qt::EditRole).toString(), QStringLiteral("10x15 cm"));
    QCOMPARE(model.data(second, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QVERIFY(!model.data(second, Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    // QAbstractListModel makes columnCount() private, while the base class declares it public, so
    // the call through the base works for a list model as well.
    QCOMPARE(static_cast<const QAbstractItemModel &>(model).columnCount(), 1);
    const ETProductRegistry *registry = ETProductRegistry::instance();
    QCOMPARE(model.indexOfProduct(registry->productWithName(QStringLiteral("13x18 cm"), 1)), 2);
    // The calendar is searched among more key account types than this model shows, so it has no
    // row here.
    QCOMPARE(model.indexOfProduct(registry->productWithName(QStringLiteral("Tischkalender quer"), 255)), -1);
    QCOMPARE(model.indexOfProduct(nullptr), -1);

    // The directories are global state, so they are put back before another test runs.
    ETPlatformIndependent::resetForTests();
    CatalogResources::resetSingletons();
    ETProductRegistry::discardForTests();
}

void TestProductListModel::sameNameInTwoKeyAccounts()
{
    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("default.xml"),
                            "<config><keyaccount type=\"foto\">1</keyaccount>"
                            "<keyaccount type=\"book\">2</keyaccount></config>"));
    QVERIFY(resources.write(QStringLiteral("productlist.1.xml"), modelProductList({{1, "Tasse"}, {2, "Abzug"}})));
    QVERIFY(resources.write(QStringLiteral("productlist.2.xml"), modelProductList({{1, "Tasse"}, {3, "Buch"}})));
    // The files have to be complete by now, since the registry is built anew from here on.
    CatalogResources::resetSingletons();
    ETProductRegistry::discardForTests();

    ETProductListModel books(8);
    QAbstractItemModelTester tester(&books, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Both lists hold a "Tasse", but the model shows only the two products of key account 2;
    // "Abzug" from the first list is missing.
    QCOMPARE(books.rowCount(), 2);
    QCOMPARE(books.data(books.index(0, 0)).toString(), QStringLiteral("Buch"));
    // The registry's first "Tasse" stands for the name, although it is a photo print.
    const ETProductAbstract *firstTasse =
        ETProductRegistry::instance()->productWithName(QStringLiteral("Tasse"), ETProductRegistry::AllKeyAccountTypes);
    QCOMPARE(firstTasse->keyAccountId(), 1);
    // The product found belongs to key account 1, which this model does not show. It still gets
    // row 1, so rows are matched by name and not by product object.
    QCOMPARE(books.indexOfProduct(firstTasse), 1);
    ETProductRegistry::discardForTests();
}

void TestProductListModel::productsTheItemTakes()
{
    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("default.xml"), "<config><keyaccount type=\"foto\">1</keyaccount></config>"));
    QVERIFY(resources.write(QStringLiteral("productlist.1.xml"),
                            modelProductList({{1, "9x13"}, {2, "10x15"}, {3, "13x18"}})));
    CatalogResources::resetSingletons();
    ETProductRegistry::discardForTests();
    const ETProductRegistry *registry = ETProductRegistry::instance();

    ETProductListModel model(1);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Reads the rows afresh on each call, so the same lambda serves before and after the item
    // changes.
    const auto shown = [&model] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row, 0)).toString();
        return names;
    };
    QCOMPARE(shown(), (QStringList{"9x13", "10x15", "13x18"}));
    // The names are given in reverse, but the rows below keep the model's own order: the item
    // filters and does not sort.
    ProductListItem item({QStringLiteral("13x18"), QStringLiteral("9x13")});
    model.setOrderableItem(&item);
    QCOMPARE(shown(), (QStringList{"9x13", "13x18"}));
    // With "10x15" gone, "13x18" moves up from row 2 to row 1, and the removed product itself
    // yields -1.
    QCOMPARE(model.indexOfProduct(registry->productWithName(QStringLiteral("13x18"), 1)), 1);
    QCOMPARE(model.indexOfProduct(registry->productWithName(QStringLiteral("10x15"), 1)), -1);
    // An item that takes nothing empties the list, unlike a null item, which lifts the filter.
    ProductListItem none({});
    model.setOrderableItem(&none);
    QCOMPARE(model.rowCount(), 0);
    // Both items are declared after the model and are destroyed before it, so the model is given
    // null while they still exist.
    model.setOrderableItem(nullptr);
    QCOMPARE(shown(), (QStringList{"9x13", "10x15", "13x18"}));
    ETProductRegistry::discardForTests();
}

LUMO_TEST(TestProductListModel)
#include "tst_productlistmodel.moc"
