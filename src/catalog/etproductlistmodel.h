#pragma once

#include <QAbstractListModel>
#include <QList>

class ETOrderableItem;
class ETProductAbstract;

// The products of a type mask as a list for selection widgets: the names the registry
// offers in lists for that exact type, in the product name order, each standing for the
// first product of that name in the registry. The model keeps what it found at
// construction; it does not follow later changes of the registry. Given an orderable item,
// it lists the products that item can be ordered in.
class ETProductListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ETProductListModel(quint32 typeMask, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The visible name for the display and edit roles, black text.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row of the product; -1 when it is not listed.
    int indexOfProduct(const ETProductAbstract *product) const;
    // Lists only the products the item takes (a picture takes no image DVD); null lists
    // them all again.
    void setOrderableItem(ETOrderableItem *item);

private:
    QList<ETProductAbstract *> m_allProducts;
    QList<ETProductAbstract *> m_products;
};
