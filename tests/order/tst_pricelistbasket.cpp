/*
 * Compares the amounts that the HTML price-list pages show with what the basket charges for the
 * same products, using the shipped resources. Pages are cut into rows of plain cell texts, and
 * each expected amount comes from putting the product into an emptied basket, reading the line's
 * unit price and formatting it like the page does. One test walks the product group pages, another
 * the photo-book page, and a third checks that shipped book names fit the page's column words. The
 * catalog, configuration and basket are process-wide singletons, so init and cleanup reset them
 * around every test function, and the basket is emptied around each price query.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etcurrency.h"
#include "catalog/etdiscountinfo.h"
#include "catalog/ethumanreadable.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductgroupbuilder.h"
#include "catalog/etproductregistry.h"
#include "catalog/ettransferconfig.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etpricelistpages.h"
#include "ui/etstartscreen.h"
#include "ui/etstartscreenactioncreate.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <memory>

namespace {

// A basket line's picture that takes every product; only its prices matter here.
class PriceListBasketItem : public ETOrderableItem
{
    Q_OBJECT

public:
    PriceListBasketItem()
        : ETOrderableItem(QStringLiteral("Preisprobe"))
    {
    }
    // The answers from here on are fixed so that adding a line depends on no real picture: images
    // are null, the resolution ratio is 1.0, and a product is refused just when the pointer is
    // null.
    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &) override { return QImage(); }
    bool acceptsProduct(ETProductAbstract *product) override { return product != nullptr; }
    bool isValid() override { return true; }
    bool supportsKeyAccount(int) override { return true; }
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    double resolutionRatio(ETProductAbstract *) override { return 1.0; }

protected:
    void createIcon() override { setIcon(brokenImageIcon()); }
};

// What the basket charges for one piece when it holds that many pieces of the product alone.
int basketUnitPrice(ETProductAbstract *product, unsigned pieces)
{
    // The basket is shared by the whole process, so it is emptied before the query as well as
    // after it. Pieces left from an earlier query could otherwise count towards a quantity
    // discount.
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->removeAll();
    ETOrder *order = basket->orderForKeyAccount(product->keyAccountId());
    // A missing order or line is reported as -2, since a helper that returns int can't use
    // QVERIFY; the caller's comparison has to show the failure.
    if (!order)
        return -2;
    // The item lives on the stack while the order line refers to it. The removeAll() below must
    // therefore run before this function returns, and the unit price is copied out before that
    // call because the line goes with it.
    PriceListBasketItem item;
    ETOrderItem *line = order->addItem(&item, product, pieces, -1);
    if (!line)
        return -2;
    const int unit = line->unitPrice();
    basket->removeAll();
    return unit;
}

// The rows of the page's tables, each as the plain texts of its cells.
QList<QStringList> tableRows(const QString &html)
{
    // The lazy group ends a row at the first closing tag, and the dot option lets a row span
    // several source lines. A table nested in a cell would cut its row short.
    static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QList<QStringList> rows;
    for (auto rowIt = row.globalMatch(html); rowIt.hasNext();) {
        QStringList cells;
        // Both header and data cells are taken, so column headings count as a row too. Going
        // through a text fragment drops inner tags and resolves entities; an empty cell stays in
        // the list as an empty string, which keeps column indexes right.
        for (auto cellIt = cell.globalMatch(rowIt.next().captured(1)); cellIt.hasNext();)
            cells.append(QTextDocumentFragment::fromHtml(cellIt.next().captured(1)).toPlainText().trimmed());
        rows.append(cells);
    }
    return rows;
}

// Formats the expected amount the way a table cell reads after tableRows(): the price's markup is
// reduced to plain text by the same conversion, and a star follows if the type has a transfer
// price.
QString amountText(int cents, bool starred)
{
    return QTextDocumentFragment::fromHtml(formatPrice(cents)).toPlainText() + (starred ? QStringLiteral("*") : QString());
}

// The price-list columns of the photo-book types and the word that names each.
QString bookColumnWord(int code)
{
    // The four codes in each of the first two cases are the same sets, in the same order, as the
    // discount columns in photoBookPageShowsTheBasketsPrices(). A new book type has to be added in
    // both places.
    switch (code) {
    case 6: case 15: case 14: case 28:
        return QStringLiteral("Groß");
    case 8: case 17: case 16: case 29:
        return QStringLiteral("Quadratisch");
    case 13:
        return QStringLiteral("Klein");
    default:
        return QString();
    }
}

} // namespace

// The price list against the basket, over the shipped resources: every amount the list
// shows is what the basket charges, and the shipped lists fit the list's fixed words.
class TestPriceListBasket : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupPagesShowTheBasketsPrices();
    void photoBookPageShowsTheBasketsPrices();
    void shippedBooksFitThePriceList();

private:
    void reset();
    bool starred(quint32 type) const;

    // Held from init() to cleanup(). The tests don't touch it directly; they rely on its
    // construction having filled startScreenProductIds().
    std::unique_ptr<ETStartScreen> m_startScreen;
};

// Static state survives from one test function to the next, so this runs both before and after
// each. Pointers from instance() shouldn't be kept across it, which is why the tests fetch them
// anew.
void TestPriceListBasket::reset()
{
    ETOrderGroup::resetForTests();
    ETApplicationConfig::resetForTests();
    ETAppearanceConfig::resetForTests();
    ETCurrencyConfig::resetForTests();
    ETTransferConfig::resetForTests();
    ETKeyAccountManager::resetForTests();
    ETProductGroupBuilder::resetForTests();
    ETProductRegistry::discardForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETConfigGeneral::resetForTests();
    ETStartScreen::clearProductIdsForTests();
}

void TestPriceListBasket::init()
{
    const QString shipped = LumoTest::shippedResource(QString());
    // The directories are set before the reset and before the start screen is built, so whatever
    // loads afterwards finds the shipped resources.
    ETPlatformIndependent::setResourceDirectory(shipped);
    ETPlatformIndependent::setResourceDirectoryCopy(shipped);
    reset();
    // The start screen names the products its create actions offer.
    m_startScreen = std::make_unique<ETStartScreen>(nullptr);
}

void TestPriceListBasket::cleanup()
{
    // The start screen is destroyed first, so that it isn't alive while the singletons are reset.
    // Qt Test calls this even when a check has ended the test function early.
    m_startScreen.reset();
    reset();
    ETPlatformIndependent::resetForTests();
}

bool TestPriceListBasket::starred(quint32 type) const
{
    // Zero counts as a transfer price and gives a star; a negative result means there is none.
    return ETKeyAccountManager::instance()->transferPriceForType(type, 1, 0, 0) >= 0;
}

void TestPriceListBasket::groupPagesShowTheBasketsPrices()
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    ETProductRegistry *registry = ETProductRegistry::instance();
    const ETPriceListPages pages;
    int checkedRows = 0;
    int levelPrices = 0;
    for (int group : ETProductGroupBuilder::sortedGroups()) {
        // Group 8 is the photo books, whose page has a different layout and its own test below.
        if (group == 8)
            continue;
        const quint32 type = quint32(group);
        const QStringList names = ETPriceListPages::productNames(type);
        if (names.isEmpty())
            continue;
        const QString html = pages.groupPage(type, names);
        QVERIFY(html.contains(QStringLiteral("Die Produktpreise gelten bei Onlinebestellung.")));
        const ETDiscountInfo *info = manager->discountInfo(manager->keyAccountForType(type));
        QVERIFY(info);
        const int levels = info->levelCount();
        // The product table ends where the fee table begins.
        const QList<QStringList> rows = tableRows(html.left(html.indexOf(QStringLiteral("</table>"))));
        QVERIFY(rows.size() > 1);
        // The columns are the name, the single-piece price and one price per discount level. With
        // 2 levels that makes 4 cells: the name at 0, the single price at 1, and the levels at 2
        // and 3.
        QCOMPARE(rows.first().size(), 2 + levels);
        for (const QStringList &row : rows.mid(1)) {
            QCOMPARE(row.size(), 2 + levels);
            ETProductAbstract *product = registry->productWithName(row.first(), type);
            QVERIFY2(product, qPrintable(row.first()));
            // An empty cell repeats the amount before it.
            QString shown;
            // Level 0 stands for a single piece, while the discount levels count from 1 up to and
            // including levelCount(). The text in shown carries over: if the cells read A, empty,
            // B, then level 1 is compared with A and level 2 with B.
            for (int level = 0; level <= levels; ++level) {
                if (!row.at(1 + level).isEmpty()) {
                    shown = row.at(1 + level);
                    if (level > 0)
                        ++levelPrices;
                }
                const unsigned pieces = level == 0 ? 1u : unsigned(info->level(level));
                QCOMPARE(shown, amountText(basketUnitPrice(product, pieces), starred(type)));
            }
            ++checkedRows;
        }
    }
    // Guards against passing without having compared anything, for example when the pages hold
    // hardly any rows.
    QVERIFY(checkedRows >= 10);
    // The shipped prints are cheaper by the piece from 50 pieces on, and the list says so.
    QVERIFY(levelPrices > 0);
}

void TestPriceListBasket::photoBookPageShowsTheBasketsPrices()
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    const ETHumanReadable *names = ETHumanReadable::instance();
    // One star setting serves the whole page, so a transfer price found with either argument set
    // is enough.
    const bool star = starred(8) || ETKeyAccountManager::instance()->transferPriceForType(8, 1, 3, 0) >= 0;
    const QString html = ETPriceListPages().photoBookPage();
    QVERIFY(html.contains(QStringLiteral("Die Produktpreise gelten bei Onlinebestellung.")));
    const QList<QStringList> rows = tableRows(html.left(html.indexOf(QStringLiteral("</table>"))));

    // Maps the binding name in a part's header row to the type codes of its columns. The order
    // matters: the type at index i is compared with cell 1 + i.
    const QMap<QString, QList<int>> parts = {{names->bindingName(1), {6, 8}},
                                             {names->bindingName(2), {15, 17}},
                                             {names->bindingName(4), {14, 16}},
                                             {names->bindingName(256), {28, 29, 13}}};
    static const QRegularExpression basePages(QStringLiteral("^Grundpreis für (\\d+) Seiten:$"));
    static const QRegularExpression maximum(QStringLiteral("^bis maximal (\\d+) Seiten$"));
    static const QRegularExpression quantity(QStringLiteral("^ab (\\d+) Stück$"));
    QList<int> types;
    int pages = 0;
    int partsSeen = 0;
    int discountRows = 0;
    // The smallest book of the type with at least that many pages in all.
    const auto book = [registry](int code, int count) { return registry->fotoBookProduct(ETProductType(code), count); };
    // The rows are read as a sequence. A header row sets types and a base price row sets pages,
    // and the rows after them use both, so a row is judged by the part it stands in.
    for (const QStringList &row : rows) {
        if (row.size() >= 3 && parts.contains(row.at(2))) {
            types = parts.value(row.at(2));
            ++partsSeen;
            continue;
        }
        if (row.isEmpty())
            continue;
        const QString label = row.first();
        if (const QRegularExpressionMatch match = basePages.match(label); match.hasMatch()) {
            pages = match.captured(1).toInt();
            for (qsizetype i = 0; i < types.size(); ++i) {
                ETProductFotoBook *base = book(types.at(i), pages);
                // A type with no book of that size must have an empty cell, not just a missing
                // comparison.
                QCOMPARE(row.at(1 + i), base ? amountText(basketUnitPrice(base, 1), star) : QString());
            }
        } else if (label == QStringLiteral("je 8 zusätzliche Seiten:")) {
            for (qsizetype i = 0; i < types.size(); ++i) {
                ETProductFotoBook *base = book(types.at(i), pages);
                // Without a base book there is no step to price, so the cell isn't checked.
                if (!base)
                    continue;
                // The next offer is 8 pages more, as the label says.
                ETProductFotoBook *next = book(types.at(i), base->totalPages() + 1);
                QVERIFY(next);
                QCOMPARE(next->pages(), base->pages() + 8);
                QCOMPARE(row.at(1 + i), amountText(basketUnitPrice(next, 1) - basketUnitPrice(base, 1), star));
            }
        } else if (const QRegularExpressionMatch match = maximum.match(label); match.hasMatch()) {
            const int largest = match.captured(1).toInt();
            // Every step of 8 pages up to the maximum is offered.
            for (int code : types) {
                if (!book(code, 0))
                    continue;
                // Starts at the page count of the last base price row. With 26 as the base and 50
                // as the maximum, the sizes 26, 34, 42 and 50 must each exist exactly.
                for (int count = pages; count <= largest; count += 8) {
                    ETProductFotoBook *offer = book(code, count);
                    QVERIFY2(offer && offer->pages() == count, qPrintable(QStringLiteral("%1 / %2").arg(code).arg(count)));
                }
                // The lookup goes by pages in all, which can exceed pages(). A book found here is
                // therefore accepted as long as its own pages() stays within the maximum.
                QVERIFY(!book(code, largest + 3) || book(code, largest + 3)->pages() <= largest);
            }
        } else if (label == QStringLiteral("Themenfotobucheinband:") || label == QStringLiteral("je Themeninhaltsseite:")) {
            // Just the cover label begins with "Themen"; the label for the content page begins
            // with "je" and so gets "21".
            const QString content = label.startsWith(QStringLiteral("Themen")) ? QStringLiteral("11") : QStringLiteral("21");
            // Theme prices are checked for the first two columns of the part, which needs a header
            // row with at least two types before it.
            for (int i = 0; i < 2; ++i) {
                ETProductContent *theme = registry->contentProduct(ETProductType(types.at(i)), content);
                QVERIFY(theme);
                QCOMPARE(row.at(1 + i), amountText(basketUnitPrice(theme, 1), star));
            }
        } else if (const QRegularExpressionMatch match = quantity.match(label); match.hasMatch()) {
            // The fixed percentages of the page are what the basket takes off for that
            // many copies of one book.
            const unsigned copies = match.captured(1).toUInt();
            const QList<QList<int>> columns = {{6, 15, 14, 28}, {8, 17, 16, 29}, {13}};
            for (int column = 0; column < 3; ++column) {
                // The cell ends in a one-character sign that is cut off before conversion, so
                // "10%" becomes 10. A single price of 2995 cents then gives 2995 * 90 / 100.0 =
                // 2695.5, which qRound turns into 2696.
                const int percent = row.at(1 + column).chopped(1).toInt();
                for (int code : columns.at(column)) {
                    for (ETProductFotoBook *fotoBook : registry->fotoBookProductsOfType(ETProductType(code))) {
                        const int single = basketUnitPrice(fotoBook, 1);
                        QCOMPARE(basketUnitPrice(fotoBook, copies), qRound(single * (100 - percent) / 100.0));
                    }
                }
            }
            ++discountRows;
        }
    }
    QVERIFY(partsSeen >= 3);
    // Exactly four quantity rows are expected, so adding or dropping a discount step on the page
    // means changing this number.
    QCOMPARE(discountRows, 4);
}

void TestPriceListBasket::shippedBooksFitThePriceList()
{
    // Every shipped book the photo-book page shows names the format and binding it is filed
    // under, and every book the start screen offers is shipped.
    const ETHumanReadable *names = ETHumanReadable::instance();
    int books = 0;
    for (ETProductAbstract *product : ETProductRegistry::instance()->productsOfType(8, 7)) {
        // The query may return products other than books, and the cast filters them out.
        auto *book = dynamic_cast<ETProductFotoBook *>(product);
        if (!book)
            continue;
        const QString word = bookColumnWord(book->productType().code());
        // The A6 book alone has no column on the photo-book page.
        if (word.isEmpty()) {
            // Any other code without a column word fails here, so a newly shipped book type can't
            // go unnoticed.
            QVERIFY2(book->productType().code() == 9, qPrintable(book->visibleName()));
            continue;
        }
        QVERIFY2(book->visibleName().contains(word), qPrintable(book->visibleName()));
        QVERIFY2(book->visibleName().contains(names->bindingName(book->productType().binding())),
                 qPrintable(book->visibleName()));
        ++books;
    }
    QVERIFY(books > 0);
    int offered = 0;
    // The ids were collected when init() built the start screen. Those that don't begin with "ALB"
    // are passed over, and the count below makes sure some were left to check.
    for (const QString &id : startScreenProductIds()) {
        if (!id.startsWith(QStringLiteral("ALB")))
            continue;
        QVERIFY2(ETStartScreenActionCreate::findProduct(id, false), qPrintable(id));
        ++offered;
    }
    QVERIFY(offered > 0);
}

LUMO_TEST(TestPriceListBasket)
#include "tst_pricelistbasket.moc"
