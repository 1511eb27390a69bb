/*
 * Owns the catalogue's products and finds them by format id, name, order text, template or album
 * format. The first call of instance() fills it: the key account manager supplies the ids, each
 * stored list is read, and the factory turns its elements into products, kept in load order. Many
 * lookups return the earliest match in that order, while a few search from the end. Returned
 * pointers stay owned by the registry and end with it. The photo book queries share one basis, the
 * album products filtered by format.
 */
#include "catalog/etproductregistry.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproduct.h"
#include "catalog/etproductcalendar.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductfactory.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductimagedvd.h"
#include "catalog/etproductnameorder.h"
#include "core/etapplicationconfig.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "items/etimage.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

ETProductRegistry *s_productRegistry = nullptr;

// The bits 1, 32 and 128 together: 1 + 32 + 128 = 161 = 0xa1.
constexpr quint32 PhotoKeyAccountTypes = 0xa1;
constexpr int DefaultPrintFormatId = 11;

QString productListName(int keyAccountId)
{
    return QStringLiteral("productlist.%1.xml").arg(keyAccountId);
}

ETXmlElement storedProductList(int keyAccountId)
{
    // Without a stored file the result is a null element, which readProductList takes as nothing
    // to do.
    const QString path = ETPlatformIndependent::instance()->resolvePath(productListName(keyAccountId), true);
    if (path.isEmpty())
        return ETXmlElement();
    return readXmlTreeFile(QFileInfo(path));
}

// Prints and posters are listed together unless the caller asks for the exact type.
bool passesNameListType(quint32 keyAccountType, quint32 typeMask, bool exactType)
{
    // With mask 1, a product of type 32 passes too, and the other way round. A combined mask such
    // as 33 goes to the plain bit test below.
    if (!exactType && (typeMask == 1 || typeMask == 32))
        return keyAccountType == 1 || keyAccountType == 32;
    return keyAccountType & typeMask;
}

} // namespace

ETProductRegistry *ETProductRegistry::instance()
{
    if (s_productRegistry)
        return s_productRegistry;
    // The pointer is set before the lists are loaded, so a call of instance() made during loading
    // gets this registry instead of starting a second one. The default image product is looked up
    // last because it needs the loaded products.
    s_productRegistry = new ETProductRegistry;
    s_productRegistry->loadProductLists();
    s_productRegistry->setDefaultImageProduct(
        s_productRegistry->productWithFormatId(ETApplicationConfig::instance()->defaultImageSize()));
    s_productRegistry->setDefaultImageAmount(1);
    return s_productRegistry;
}

// Leaves an empty registry in place, so the next instance() returns it without reading any list.
// Products of the former registry are destroyed with it.
void ETProductRegistry::resetForTests()
{
    delete s_productRegistry;
    s_productRegistry = new ETProductRegistry;
}

// Leaves no registry at all, so the next instance() loads the stored lists again.
void ETProductRegistry::discardForTests()
{
    delete s_productRegistry;
    s_productRegistry = nullptr;
}

ETProductRegistry::~ETProductRegistry() = default;

void ETProductRegistry::loadProductLists()
{
    const QList<int> ids = ETKeyAccountManager::instance()->keyAccountIds();
    for (int id : ids)
        readProductList(id, productListElement(id));
}

ETXmlElement ETProductRegistry::productListElement(int keyAccountId) const
{
    return storedProductList(keyAccountId);
}

// Passes on the timestamps alone and adds no products. An account whose list has no timestamp
// keeps the one the manager already holds.
void ETProductRegistry::loadStoredTimestamps()
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds()) {
        const QString timestamp = storedProductList(id).attribute(QStringLiteral("timestamp"));
        if (!timestamp.isEmpty())
            manager->setProductListTimestamp(id, timestamp);
    }
}

// Merges one list into the registry. Elements with a known format id only change prices and the
// rest become new products. Products the list no longer names stay, because nothing is removed
// here.
void ETProductRegistry::readProductList(int keyAccountId, const ETXmlElement &root)
{
    if (root.isNull())
        return;
    const QString timestamp = root.attribute(QStringLiteral("timestamp"));
    if (!timestamp.isEmpty())
        ETKeyAccountManager::instance()->setProductListTimestamp(keyAccountId, timestamp);

    // This key account's products by format id, the first of equal ids as hasFormat finds it.
    QHash<int, ETProductAbstract *> known;
    for (const auto &product : m_products) {
        if (product->keyAccountId() == keyAccountId && !known.contains(product->formatId()))
            known.insert(product->formatId(), product.get());
    }
    // A reloaded list renews the prices of what it names; within one list a repeated
    // format id adds its prices to the first element's.
    QSet<ETProductAbstract *> touched;

    for (ETXmlElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        const int formatId = element.attributeView(u"format_id").toInt();
        // The existing object is kept, so pointers to it remain valid across a reload. If a
        // reloaded list names format 11 twice, the first element replaces the old prices and the
        // second adds to the new ones.
        if (ETProductAbstract *product = known.value(formatId)) {
            if (touched.contains(product)) {
                product->addPrices(element);
            } else {
                product->replacePrices(element);
                touched.insert(product);
            }
            continue;
        }
        std::unique_ptr<ETProductAbstract> product = createProductFromXml(keyAccountId, element);
        // One element the factory does not know is skipped, and the rest of the list is still
        // read.
        if (!product) {
            qWarning() << "Empty Product cannot be inserted to productlist";
            continue;
        }
        // An element without a format id is looked up as 0 but keeps -1, so it never
        // stands in for a later element.
        if (product->hasFormat(keyAccountId, formatId)) {
            // Marked as touched at once, so a second element with this id in the same list adds
            // its prices instead of replacing those of the first.
            known.insert(formatId, product.get());
            touched.insert(product.get());
        }
        // Ownership passes to the registry here. The entries in the two lookup sets are plain
        // pointers to the same object.
        addProduct(product.release());
    }
}

// Takes ownership of the product. Its name is noted at the same position as the product, and
// repeated names are kept.
void ETProductRegistry::addProduct(ETProductAbstract *product)
{
    if (!product) {
        qWarning() << "Empty Product cannot be inserted to productlist";
        return;
    }
    m_products.emplace_back(product);
    m_visibleNames.append(product->visibleName());
}

void ETProductRegistry::checkAllPrices() const
{
    qCDebug(lumoCatalog).noquote() << QStringLiteral("Prüfung der Produktpreise");
    qCDebug(lumoCatalog).noquote() << QStringLiteral("-------------------------");
    for (const auto &product : m_products)
        product->checkPrices();
}

// The basis of most single lookups: it walks the products in load order, so the earliest match
// wins, and returns null when none fits.
ETProductAbstract *
ETProductRegistry::firstMatching(const std::function<bool(const ETProductAbstract *)> &matches) const
{
    for (const auto &product : m_products) {
        if (matches(product.get()))
            return product.get();
    }
    return nullptr;
}

ETProductAbstract *ETProductRegistry::productWithFormatId(int formatId) const
{
    return firstMatching([formatId](const ETProductAbstract *product) { return product->formatId() == formatId; });
}

ETProductAbstract *ETProductRegistry::productWithName(const QString &name, quint32 typeMask) const
{
    // One shared bit between the mask and the key account type is enough. The name must match
    // exactly, including case.
    return firstMatching([&name, typeMask](const ETProductAbstract *product) {
        return (product->keyAccountType() & typeMask) && product->visibleName() == name;
    });
}

ETProductAbstract *ETProductRegistry::productWithType(const QString &code, quint32 typeMask) const
{
    // Without this test an empty code would match the first product that has no type text.
    if (code.isEmpty())
        return nullptr;
    return firstMatching([&code, typeMask](const ETProductAbstract *product) {
        return (product->keyAccountType() & typeMask) && product->orderTxtType() == code;
    });
}

ETProductAbstract *ETProductRegistry::productWithHead(const QString &head, quint32 typeMask) const
{
    if (head.isEmpty())
        return nullptr;
    return firstMatching([&head, typeMask](const ETProductAbstract *product) {
        return (product->keyAccountType() & typeMask) && product->orderTxtHead() == head;
    });
}

ETProductAbstract *ETProductRegistry::productWithOrderTxtKey(const QString &text) const
{
    return firstMatching([&text](const ETProductAbstract *product) { return product->orderTxtKey() == text; });
}

ETProductImageDVD *ETProductRegistry::imageDvdProduct(quint32 keyAccountType) const
{
    // Here the key account type must be equal, not just share a bit: a mask of several types finds
    // no DVD of a single type.
    for (const auto &product : m_products) {
        auto *dvd = dynamic_cast<ETProductImageDVD *>(product.get());
        if (dvd && dvd->keyAccountType() == keyAccountType)
            return dvd;
    }
    return nullptr;
}

ETProductAbstract *ETProductRegistry::productForTemplate(const ETPhotoFunTemplate *photoFunTemplate) const
{
    // A null template would otherwise match a print-fun product that has none.
    if (!photoFunTemplate)
        return nullptr;
    return firstMatching([photoFunTemplate](const ETProductAbstract *product) {
        return product->isPrintFun() && product->photoFunTemplate() == photoFunTemplate;
    });
}

ETProductAbstract *ETProductRegistry::productForTypeName(const ETProductType &productType) const
{
    const QString name = productType.name();
    // Searches from the end, so of several products with this type the one loaded last wins,
    // unlike in productWithType. Only ETProduct objects count; a calendar or book with the same
    // type text is passed over.
    for (auto it = m_products.rbegin(); it != m_products.rend(); ++it) {
        auto *product = dynamic_cast<ETProduct *>(it->get());
        if (product && product->orderTxtType() == name)
            return product;
    }
    return nullptr;
}

ETProductCalendar *ETProductRegistry::calendarProduct(const ETProductType &productType) const
{
    // The last loaded calendar of the format wins here as well.
    for (auto it = m_products.rbegin(); it != m_products.rend(); ++it) {
        auto *calendar = dynamic_cast<ETProductCalendar *>(it->get());
        if (calendar && calendar->productType() == productType)
            return calendar;
    }
    return nullptr;
}

ETProductContent *ETProductRegistry::contentProduct(const ETProductType &productType, const QString &name) const
{
    for (const auto &product : m_products) {
        auto *content = dynamic_cast<ETProductContent *>(product.get());
        if (content && content->matches(productType, name))
            return content;
    }
    return nullptr;
}

ETProductAbstract *ETProductRegistry::firstProduct() const
{
    if (m_visibleNames.isEmpty())
        return nullptr;
    // Goes by name, so the result is the earliest product that bears the first noted name.
    return productWithName(m_visibleNames.first(), AllKeyAccountTypes);
}

QString ETProductRegistry::activeKeyAccountProductName() const
{
    const int keyAccountId = ETKeyAccountManager::instance()->defaultKeyAccount();
    for (const auto &product : m_products) {
        if (product->keyAccountId() == keyAccountId)
            return product->visibleName();
    }
    qWarning().noquote() << QStringLiteral("Der Aktive Keyaccount hat kein Produkt!");
    return QString();
}

// Tries the preferred picture products first and then the first loaded product that the item
// accepts. The item is not asked about the preferred ones.
ETProductAbstract *ETProductRegistry::defaultProduct(ETOrderableItem *item, quint32 typeMask)
{
    // The search runs once per registry. The flag is needed because a null result must count as
    // looked up too.
    if (!m_formatElevenLooked) {
        m_formatElevenProduct = productWithFormatId(DefaultPrintFormatId);
        m_formatElevenLooked = true;
    }
    // The cast gives null for a null item as well as for other kinds of item, so both go on to the
    // general search.
    if ((typeMask & 1) && qobject_cast<ETImage *>(item)) {
        if (m_defaultImageProduct)
            return m_defaultImageProduct;
        if (m_formatElevenProduct)
            return m_formatElevenProduct;
    }
    for (const auto &product : m_products) {
        // A null item accepts nothing here, so the call ends with the warning and null.
        if ((product->keyAccountType() & typeMask) && item && item->acceptsProduct(product.get()))
            return product.get();
    }
    qWarning().noquote() << QStringLiteral("ETProductRegistry::defaultProduct: kein passendes Produkt gefunden!!");
    return nullptr;
}

ETProductAbstract *ETProductRegistry::defaultImageProduct(quint32 typeMask) const
{
    if ((typeMask & 1) && m_defaultImageProduct)
        return m_defaultImageProduct;
    // Mask 7 takes products with at least one of the three lowest flag bits. The list is sorted,
    // so the fallback is the first by name, not the first loaded.
    const QList<ETProductAbstract *> products = productsOfType(typeMask, 7);
    return products.isEmpty() ? nullptr : products.first();
}

void ETProductRegistry::setDefaultImageProduct(ETProductAbstract *product)
{
    m_defaultImageProduct = product;
}

void ETProductRegistry::setDefaultImageProduct(const QString &text)
{
    bool isNumber = false;
    // Text that reads as a whole number is taken as a format id only: "11" looks for format 11,
    // while "9x13" is compared with the visible names.
    const int formatId = text.toInt(&isNumber);
    for (const auto &product : m_products) {
        const bool matches = isNumber ? product->formatId() == formatId : product->visibleName() == text;
        // The loop runs on after a match, so the last matching product is kept. Without a match
        // the former default stays.
        if (matches)
            m_defaultImageProduct = product.get();
    }
}

void ETProductRegistry::setDefaultImageAmount(int amount)
{
    m_defaultImageAmount = amount;
}

QList<ETProductAbstract *> ETProductRegistry::productsOfType(quint32 typeMask, int flagMask) const
{
    QList<ETProductAbstract *> products;
    for (const auto &product : m_products) {
        // Both tests need just one common bit. A product with flags 0, such as the image DVD,
        // therefore never passes, whatever the mask.
        if ((product->flags() & flagMask) && (product->keyAccountType() & typeMask))
            products.append(product.get());
    }
    // The sort is stable, so products whose names rank equal stay in load order.
    std::stable_sort(products.begin(), products.end(), compareProducts);
    return products;
}

// Names are not merged: two products with the same visible name give two entries.
QStringList ETProductRegistry::productNames(quint32 typeMask, bool exactType, int flagMask) const
{
    QStringList names;
    for (const auto &product : m_products) {
        if ((product->flags() & flagMask) && passesNameListType(product->keyAccountType(), typeMask, exactType))
            names.append(product->visibleName());
    }
    std::stable_sort(names.begin(), names.end(), compareProductNames);
    return names;
}

QList<ETProductAbstract *> ETProductRegistry::productsWithType(const QString &code) const
{
    QList<ETProductAbstract *> products;
    for (const auto &product : m_products) {
        if (product->orderTxtType() == code)
            products.append(product.get());
    }
    return products;
}

QList<ETProductAbstract *> ETProductRegistry::productsForType(const ETProductType &productType) const
{
    return productsWithType(productType.name());
}

QList<const ETProductDownloadInfo *> ETProductRegistry::downloadInfos() const
{
    QList<const ETProductDownloadInfo *> infos;
    for (const auto &product : m_products) {
        if (const ETProductDownloadInfo *info = product->downloadInfo())
            infos << info;
    }
    return infos;
}

bool ETProductRegistry::containsKeyAccount(int keyAccountId) const
{
    // Print-fun products do not count: a key account that has only photo books gives false here
    // and true in hasPrintFunProduct.
    return std::any_of(m_products.cbegin(), m_products.cend(), [keyAccountId](const auto &product) {
        return product->keyAccountId() == keyAccountId && !product->isPrintFun();
    });
}

bool ETProductRegistry::hasPrintFunProduct(int keyAccountId) const
{
    return std::any_of(m_products.cbegin(), m_products.cend(), [keyAccountId](const auto &product) {
        return product->keyAccountId() == keyAccountId && product->isPrintFun();
    });
}

bool ETProductRegistry::isPhotoKeyAccount(int keyAccountId) const
{
    // Judged by the account's type alone, so it can be true for an account without products.
    return ETKeyAccountManager::instance()->keyAccountType(keyAccountId) & PhotoKeyAccountTypes;
}

QList<ETProductFotoBook *> ETProductRegistry::fotoBookProducts() const
{
    QList<ETProductFotoBook *> books;
    for (const auto &product : m_products) {
        if (auto *book = dynamic_cast<ETProductFotoBook *>(product.get()))
            books.append(book);
    }
    return books;
}

QList<ETProductFotoBook *> ETProductRegistry::fotoBookProductsOfType(const ETProductType &productType) const
{
    QList<ETProductFotoBook *> books;
    for (ETProductFotoBook *book : fotoBookProducts()) {
        if (book->hasProductType(productType))
            books.append(book);
    }
    return books;
}

QList<ETProductType> ETProductRegistry::fotoBookTypes() const
{
    QList<ETProductType> types;
    for (const ETProductFotoBook *book : fotoBookProducts()) {
        const ETProductType type = book->productType();
        // Each format is listed once, at the place of its first book in load order.
        if (!types.contains(type))
            types.append(type);
    }
    return types;
}

// Finds the shortest book with at least the given total. With totals of 26, 38 and 50, a minimum
// of 27 gives the book with 38, and a minimum of 51 gives null.
ETProductFotoBook *ETProductRegistry::fotoBookProduct(const ETProductType &productType, int minimumTotal) const
{
    ETProductFotoBook *best = nullptr;
    for (ETProductFotoBook *book : fotoBookProductsOfType(productType)) {
        if (book->totalPages() < minimumTotal)
            continue;
        // The strict comparison keeps the earlier loaded of two books with equal totals.
        if (!best || book->totalPages() < best->totalPages())
            best = book;
    }
    return best;
}

ETProductFotoBook *ETProductRegistry::productForType(const ETProductType &productType) const
{
    // The bound counts pages without the two extra ones, so a 24-page book with a total of 26
    // passes a bound of 24. Without books the bound is -1 and the search returns null.
    return fotoBookProduct(productType, minPages(productType));
}

int ETProductRegistry::minPages(const ETProductType &productType) const
{
    const QList<ETProductFotoBook *> books = fotoBookProductsOfType(productType);
    // Tells "no book" (-1) apart from a book with 0 pages. It also guards the first() below, which
    // needs a non-empty list.
    if (books.isEmpty())
        return -1;
    uint smallest = uint(books.first()->pages());
    for (const ETProductFotoBook *book : books)
        smallest = qMin(smallest, uint(book->pages()));
    return int(smallest);
}

// Returns 0 when the format has no book, unlike minPages with its -1, so callers that must tell
// the difference ask hasFotoBookOfType first.
int ETProductRegistry::maxPages(const ETProductType &productType) const
{
    uint largest = 0;
    for (const ETProductFotoBook *book : fotoBookProductsOfType(productType))
        largest = qMax(largest, uint(book->pages()));
    return int(largest);
}

bool ETProductRegistry::hasFotoBookOfType(const ETProductType &productType) const
{
    const QList<ETProductFotoBook *> books = fotoBookProducts();
    return std::any_of(books.cbegin(), books.cend(),
                       [&productType](const ETProductFotoBook *book) { return book->hasProductType(productType); });
}

// The lowest page count that reaches the minimum of each listed format that has books: minimums of
// 24 and 36 give 36. The result is 0 when no listed format has a book.
int ETProductRegistry::largestMinPages(const QList<ETProductType> &productTypes) const
{
    int largest = 0;
    for (const ETProductType &type : productTypes) {
        if (hasFotoBookOfType(type))
            largest = qMax(largest, minPages(type));
    }
    return largest;
}

int ETProductRegistry::smallestMaxPages(const QList<ETProductType> &productTypes) const
{
    bool found = false;
    uint smallest = 0;
    for (const ETProductType &type : productTypes) {
        // A format without books must be left out, because its maximum of 0 would otherwise win as
        // the smallest.
        if (!hasFotoBookOfType(type))
            continue;
        const uint pages = uint(maxPages(type));
        // The first format sets the value, since a start at 0 could not be undercut. Maximums of
        // 80 and 60 give 60.
        smallest = found ? qMin(smallest, pages) : pages;
        found = true;
    }
    return found ? int(smallest) : -1;
}

bool ETProductRegistry::hasFotoBook(const QList<ETProductType> &productTypes) const
{
    // One format with a book is enough; an empty list gives false.
    return std::any_of(productTypes.cbegin(), productTypes.cend(),
                       [this](const ETProductType &type) { return hasFotoBookOfType(type); });
}

QString firstProductScale(const QList<ETProductAbstract *> &products)
{
    return products.isEmpty() ? QString() : products.first()->orderTxtScale();
}

// Gives one entry per product in the same order, repeats included, so an index into the scales
// also fits the product list.
QStringList productScales(const QList<ETProductAbstract *> &products)
{
    QStringList scales;
    scales.reserve(products.size());
    for (const ETProductAbstract *product : products)
        scales.append(product->orderTxtScale());
    return scales;
}

// The scale text must match exactly. If several products share it, the first in the list is
// returned, and null if none has it.
ETProductAbstract *productWithScale(const QList<ETProductAbstract *> &products, const QString &scale)
{
    for (ETProductAbstract *product : products) {
        if (product->orderTxtScale() == scale)
            return product;
    }
    return nullptr;
}
