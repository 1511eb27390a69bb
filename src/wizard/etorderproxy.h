#pragma once

#include "items/etimagecachesizedescription.h"
#include "items/etorderableitemlist.h"
#include "order/etorderitem.h"
#include "order/etorderitemlist.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSize>

class ETAbstractItem;
class ETImage;
class ETItemContainer;
class ETOrder;
class ETOrderableItem;
class ETProductAbstract;

// The print lines of a set of basket orders as a list of pictures. The orders own the
// lines; the model only names them and follows the orders when lines leave or move
// between them. Lines enter the rows only through add() (and drops) or by moving into a
// watched order, not when someone else puts them into a watched order.
class ETOrderProxy : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Flag {
        AcceptsDrops = 1,
        DragEnabled = 2,
    };
    enum Role {
        AmountRole = 64,
        ProductNameRole = 65,
        OrderItemRole = 66,
    };

    ETOrderProxy(const QList<ETOrder *> &orders, int flags);
    ~ETOrderProxy() override;

    QList<ETOrder *> orders() const { return m_orders; }
    ETOrderItemList rows() const { return m_rows; }
    int modelFlags() const { return m_flags; }
    QSize iconSize() const { return m_iconSize; }
    ETProductAbstract *currentProduct() const { return m_currentProduct; }
    int currentAmount() const { return m_currentAmount; }
    bool isBudget() const { return m_budget; }
    void setBudget(bool budget) { m_budget = budget; }
    bool optimizationDefault() const { return m_optimizationDefault; }
    void setOptimizationDefault(bool on) { m_optimizationDefault = on; }

    // Puts the items into the watched orders, each with the given product, else its own,
    // else the current product; items without any product, or that no watched order takes,
    // are skipped with a log line; pictures known to be damaged are skipped and named to the
    // customer in one box. The new lines are appended as rows and the last one is announced
    // for selection. Answers the new lines.
    ETOrderItemList add(const ETOrderableItemList &items, ETProductAbstract *product);
    // The first watched order whose key account covers the type bits; null with a log line.
    ETOrder *orderForProductType(int typeBits) const;
    // Null for an index that is not a row.
    ETOrderItem *orderItem(const QModelIndex &index) const;
    QModelIndex indexOf(ETOrderItem *item) const;
    // Swaps the line of the row for a new line of the picture in the same order and place,
    // keeping product, quantity, crop, turns and optimisation. Answers the new line, or
    // null when the order refuses it (the old line then stays).
    ETOrderItem *replacePicture(ETOrderItem *item, ETOrderableItem *picture);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QStringList mimeTypes() const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void iconsResized(const QSize &size);
    void changed(ETOrderItem *item);
    void selectLastItem();
    // A drop brought no picture at all (a folder without any, files that are none).
    void droppedNothing();

public slots:
    void updateOrderItem(ETOrderItem *item);
    void updateAmounts(const ETOrderItemList &items, int amount);
    void updateAmounts(const ETOrderItemList &items);
    void updateCropping(const ETOrderItemList &items, ETCropType cropType);
    void removeOrderItems(const ETOrderItemList &items);
    void orderItemRemovedFromOrder(ETItemContainer *container, ETAbstractItem *item);
    void changeOptimisation(const ETOrderItemList &items, bool on);
    void changeOptimisation(const ETOrderItemList &items);
    void changeProducts(const ETOrderItemList &items, const QString &name);
    void orderItemsRemovedFromOrder(ETItemContainer *container, const QList<ETAbstractItem *> &items);
    void resizeIcons(int size);
    void setCurrentProduct(ETProductAbstract *product);
    void setCurrentAmount(int amount);
    void checkMovedItem(ETOrderItem *item, ETOrder *from, ETOrder *to);

private slots:
    void pictureArrived(ETImage *picture);

private:
    void watch(ETOrderItem *item);
    void unwatch(ETOrderItem *item);
    // Shows the line in the row, which exists.
    void placeRow(int row, ETOrderItem *item);
    // Appends the lines not yet shown; whether one was appended.
    bool appendRows(const ETOrderItemList &items);
    // Drops every row of the lines; whether one left.
    bool dropRows(const ETOrderItemList &items);
    QImage picture(ETOrderItem *item) const;
    void announceAllChanged();
    // Tells the customer which pictures were not added because their files are damaged.
    static void warnBrokenPictures(const QStringList &names);

    QList<ETOrder *> m_orders;
    ETOrderItemList m_rows;
    // The row of each line and the lines of each picture: every thumbnail that arrives asks
    // for its rows, and a list may hold many thousand lines.
    QHash<ETOrderItem *, int> m_rowOf;
    QMultiHash<ETOrderableItem *, ETOrderItem *> m_linesOf;
    int m_flags;
    QSize m_iconSize{160, 160};
    ETProductAbstract *m_currentProduct = nullptr;
    int m_currentAmount = 0;
    bool m_budget = false;
    bool m_optimizationDefault = true;
};
