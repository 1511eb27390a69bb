/*
 * Offers registry products to Qt views as a flat list of names. The constructor collects the full
 * list once, and setOrderableItem derives the shown list from it, which is the one rows and
 * lookups refer to.
 */
#include "catalog/etproductlistmodel.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "items/etorderableitem.h"

#include <QColor>

ETProductListModel::ETProductListModel(quint32 typeMask, QObject *parent)
    : QAbstractListModel(parent)
{
    const ETProductRegistry *registry = ETProductRegistry::instance();
    const QStringList names = registry->productNames(typeMask, true, ETProductAbstract::OfferedInLists);
    for (const QString &name : names) {
        // The name is looked up across all key account types, so the product found can belong to a
        // type outside the mask.
        if (ETProductAbstract *found = registry->productWithName(name, ETProductRegistry::AllKeyAccountTypes))
            m_allProducts.append(found);
    }
    m_products = m_allProducts;
}

void ETProductListModel::setOrderableItem(ETOrderableItem *item)
{
    beginResetModel();
    m_products.clear();
    // Filtering starts from the full list each time, so products dropped for one item come back
    // for the next.
    for (ETProductAbstract *product : std::as_const(m_allProducts)) {
        if (!item || item->acceptsProduct(product))
            m_products.append(product);
    }
    endResetModel();
}

int ETProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ETProductListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_products.at(index.row())->visibleName();
    case Qt::ForegroundRole:
        // Views read the text colour as a brush or colour.
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

int ETProductListModel::indexOfProduct(const ETProductAbstract *product) const
{
    // Searches the shown list, so a product filtered out for the current item gives -1.
    return int(m_products.indexOf(product));
}
