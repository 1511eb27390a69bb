#pragma once

#include "catalog/etproducttype.h"
#include "core/etxmltree.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ETOrderableItem;
class ETPhotoFunTemplate;
class ETProductAbstract;
class ETProductCalendar;
class ETProductContent;
class ETProductDownloadInfo;
class ETProductFotoBook;
class ETProductImageDVD;

// The program-wide catalogue of every product of every key account, read from the
// product lists "productlist.<id>.xml" in key-account order and kept in reading order.
// Products are owned here and live until the program ends; a product update reads the
// lists again, which renews the prices of known products and appends new ones.
//
// Type masks are tested against the key-account type of a product (foto 1, fun 2,
// printfun 4, book 8, poster 32, card 64, budgetfoto 128; 255 all), flag masks against
// its flags; both match when they share a bit.
class ETProductRegistry : public QObject
{
    Q_OBJECT

public:
    // The type mask that matches products of every key account.
    static constexpr quint32 AllKeyAccountTypes = 255;

    // Created on first use, with all product lists read and the default image product
    // set from the configured default image format.
    static ETProductRegistry *instance();
    // Test-only: a fresh, empty registry that reads no lists; products of the old one are
    // deleted. Tests fill it with addProduct or loadProductLists.
    static void resetForTests();
    // Test-only: the next instance() is built as at start-up, reading the product lists.
    static void discardForTests();

    ~ETProductRegistry() override;

    // Reads the product list of every key account, in the key-account manager's order.
    void loadProductLists();
    // Reads one product list. A product of this key account that is already known by its
    // format id gets the element's prices instead of a new product: the first element of
    // this read replaces its prices, a repeated element adds to them. The same format id
    // in another key account's list is a product of its own.
    void readProductList(int keyAccountId, const ETXmlElement &root);
    // Root of the key account's product list; a null element when it cannot be read.
    ETXmlElement productListElement(int keyAccountId) const;
    // Keeps the time stamp of every stored product list with its key account, as reading the
    // list does, without making its products: the product update sends them, also in a run
    // that has not read the lists.
    static void loadStoredTimestamps();
    // Takes ownership; a null product logs and adds nothing.
    void addProduct(ETProductAbstract *product);
    // Logs whether every product's prices fall with the discount level.
    void checkAllPrices() const;

    // Single products; null when none matches, the first in reading order otherwise.
    ETProductAbstract *productWithFormatId(int formatId) const;
    // The visible name compared exactly.
    ETProductAbstract *productWithName(const QString &name, quint32 typeMask) const;
    // By the order-text TYPE value; null for an empty code.
    ETProductAbstract *productWithType(const QString &code, quint32 typeMask) const;
    // By the order-text head; null for an empty head.
    ETProductAbstract *productWithHead(const QString &head, quint32 typeMask) const;
    ETProductAbstract *productWithOrderTxtKey(const QString &text) const;
    // The key-account type must equal the type, not just share a bit.
    ETProductImageDVD *imageDvdProduct(quint32 keyAccountType) const;
    // The print-fun product of the template; null for a null template.
    ETProductAbstract *productForTemplate(const ETPhotoFunTemplate *photoFunTemplate) const;
    // The last plain product whose TYPE value is the type's name.
    ETProductAbstract *productForTypeName(const ETProductType &productType) const;
    // The last calendar of the type.
    ETProductCalendar *calendarProduct(const ETProductType &productType) const;
    ETProductContent *contentProduct(const ETProductType &productType, const QString &name) const;
    // The product of the first visible name; null when the registry is empty.
    ETProductAbstract *firstProduct() const;
    // The visible name of the default key account's first product; empty, with a warning,
    // when it has none.
    QString activeKeyAccountProductName() const;

    // The product a new basket item gets: for a photo asked with bit 1 the default image
    // product (or the format-11 product), otherwise the first product the item accepts.
    // Null, with a warning, when none fits.
    ETProductAbstract *defaultProduct(ETOrderableItem *item, quint32 typeMask);
    // The default image product for bit 1 when set, else the first of productsOfType
    // (typeMask, 7).
    ETProductAbstract *defaultImageProduct(quint32 typeMask) const;
    int defaultImageAmount() const { return m_defaultImageAmount; }

    // Sorted by visible name in the product name order.
    QList<ETProductAbstract *> productsOfType(quint32 typeMask, int flagMask) const;
    // Visible names in the product name order. Unless exactType is set, a mask of exactly
    // 1 or 32 lists prints and posters together.
    QStringList productNames(quint32 typeMask, bool exactType, int flagMask) const;
    // Every product whose TYPE value is the code, or the type's name.
    QList<ETProductAbstract *> productsWithType(const QString &code) const;
    QList<ETProductAbstract *> productsForType(const ETProductType &productType) const;
    // The download infos of all products that have one, in registry order.
    QList<const ETProductDownloadInfo *> downloadInfos() const;
    // Whether the key account has a product that is not a print-fun product.
    bool containsKeyAccount(int keyAccountId) const;
    bool hasPrintFunProduct(int keyAccountId) const;
    // Photo prints, posters or budget prints (type bits 0xa1).
    bool isPhotoKeyAccount(int keyAccountId) const;

    // Photo books; "total" counts the two extra pages a book adds.
    QList<ETProductFotoBook *> fotoBookProducts() const;
    QList<ETProductFotoBook *> fotoBookProductsOfType(const ETProductType &productType) const;
    // The distinct types of all photo books, in order of first appearance.
    QList<ETProductType> fotoBookTypes() const;
    // The book of the type with the smallest total page count that is at least
    // minimumTotal; the first of equal ones; null when none qualifies.
    ETProductFotoBook *fotoBookProduct(const ETProductType &productType, int minimumTotal) const;
    // The book of the type with the smallest page count.
    ETProductFotoBook *productForType(const ETProductType &productType) const;
    // The smallest "pages" value among the books of the type (compared unsigned); -1 when none.
    int minPages(const ETProductType &productType) const;
    // The largest "pages" value (compared unsigned); 0 when none.
    int maxPages(const ETProductType &productType) const;
    // Over the types that have a book: the largest minPages (0 when none has one), the
    // smallest maxPages (compared unsigned, -1 when none has one), and whether any has one.
    int largestMinPages(const QList<ETProductType> &productTypes) const;
    int smallestMaxPages(const QList<ETProductType> &productTypes) const;
    bool hasFotoBook(const QList<ETProductType> &productTypes) const;

public slots:
    void setDefaultImageProduct(ETProductAbstract *product);
    // A decimal number names products by format id, any other text by visible name; the
    // last match becomes the default, and without a match the default stays.
    void setDefaultImageProduct(const QString &text);
    void setDefaultImageAmount(int amount);

private:
    ETProductRegistry() = default;

    bool hasFotoBookOfType(const ETProductType &productType) const;
    // The first product, in reading order, that matches; null when none does.
    ETProductAbstract *firstMatching(const std::function<bool(const ETProductAbstract *)> &matches) const;

    std::vector<std::unique_ptr<ETProductAbstract>> m_products;
    QStringList m_visibleNames;
    ETProductAbstract *m_defaultImageProduct = nullptr;
    int m_defaultImageAmount = 1;
    // The format-11 product as the first defaultProduct call found it.
    ETProductAbstract *m_formatElevenProduct = nullptr;
    bool m_formatElevenLooked = false;
};

// Over any list of products: the SCALE value of the first (empty for an empty list), the
// SCALE values of all, and the first product with that SCALE value (null when none has it).
QString firstProductScale(const QList<ETProductAbstract *> &products);
QStringList productScales(const QList<ETProductAbstract *> &products);
ETProductAbstract *productWithScale(const QList<ETProductAbstract *> &products, const QString &scale);
