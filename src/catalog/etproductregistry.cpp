#include "catalog/etproductregistry.h"

#include "catalog/etproductfotobook.h"

#include <QDebug>

namespace {

ETProductRegistry *s_instance = nullptr;

} // namespace

ETProductRegistry *ETProductRegistry::instance()
{
    if (!s_instance)
        s_instance = new ETProductRegistry;
    return s_instance;
}

void ETProductRegistry::resetForTests()
{
    delete s_instance;
    s_instance = new ETProductRegistry;
}

ETProductRegistry::~ETProductRegistry() = default;

void ETProductRegistry::addProduct(ETProductAbstract *product)
{
    if (!product) {
        qWarning() << "Empty Product cannot be inserted to productlist";
        return;
    }
    m_products.emplace_back(product);
    m_visibleNames.append(product->visibleName());
}

ETProductAbstract *ETProductRegistry::productWithType(const QString &code, quint32 typeMask) const
{
    if (code.isEmpty())
        return nullptr;
    for (const auto &product : m_products) {
        if ((product->keyAccountType() & typeMask) && product->orderTxtType() == code)
            return product.get();
    }
    return nullptr;
}

ETProductAbstract *ETProductRegistry::productWithName(const QString &name, quint32 typeMask) const
{
    for (const auto &product : m_products) {
        if ((product->keyAccountType() & typeMask) && product->visibleName() == name)
            return product.get();
    }
    return nullptr;
}

ETProductAbstract *ETProductRegistry::productWithNumber(int number) const
{
    for (const auto &product : m_products) {
        if (product->formatId() == number)
            return product.get();
    }
    return nullptr;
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

ETProductFotoBook *ETProductRegistry::fotoBookProduct(const ETProductType &productType, int minimumTotal) const
{
    ETProductFotoBook *best = nullptr;
    for (ETProductFotoBook *book : fotoBookProductsOfType(productType)) {
        if (book->totalPages() < minimumTotal)
            continue;
        if (!best || book->totalPages() < best->totalPages())
            best = book;
    }
    return best;
}

ETProductFotoBook *ETProductRegistry::productForType(const ETProductType &productType) const
{
    return fotoBookProduct(productType, minPages(productType));
}

int ETProductRegistry::minPages(const ETProductType &productType) const
{
    const QList<ETProductFotoBook *> books = fotoBookProductsOfType(productType);
    if (books.isEmpty())
        return -1;
    uint smallest = uint(books.first()->pages());
    for (const ETProductFotoBook *book : books)
        smallest = qMin(smallest, uint(book->pages()));
    return int(smallest);
}
