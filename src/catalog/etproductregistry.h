#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class ETProductAbstract;
class ETProductFotoBook;
class ETProductType;

// The program-wide catalogue of every product of every key account, in reading order.
// Products are owned here and live until the program ends.
class ETProductRegistry : public QObject
{
    Q_OBJECT

public:
    static ETProductRegistry *instance();
    // Test-only: a fresh, empty registry; products of the old one are deleted.
    static void resetForTests();

    ~ETProductRegistry() override;

    // Takes ownership; a null product logs and adds nothing.
    void addProduct(ETProductAbstract *product);

    // The first product whose order-text TYPE equals the code and whose key-account type
    // shares a bit with typeMask; null for an empty code.
    ETProductAbstract *productWithType(const QString &code, quint32 typeMask) const;
    // The product whose number (format id) equals it; null when there is none.
    ETProductAbstract *productWithNumber(int number) const;
    // The first product whose key-account type shares a bit with typeMask and whose visible
    // name equals the name exactly; null when none has it.
    ETProductAbstract *productWithName(const QString &name, quint32 typeMask) const;

    QList<ETProductFotoBook *> fotoBookProducts() const;
    QList<ETProductFotoBook *> fotoBookProductsOfType(const ETProductType &productType) const;
    // The book of the type with the smallest total page count that is at least
    // minimumTotal; the first of equal ones; null when none qualifies.
    ETProductFotoBook *fotoBookProduct(const ETProductType &productType, int minimumTotal) const;
    // The book of the type with the smallest page count.
    ETProductFotoBook *productForType(const ETProductType &productType) const;
    // The smallest "pages" value among the books of the type (compared unsigned); -1 when none.
    int minPages(const ETProductType &productType) const;

private:
    ETProductRegistry() = default;

    std::vector<std::unique_ptr<ETProductAbstract>> m_products;
    QStringList m_visibleNames;
};
