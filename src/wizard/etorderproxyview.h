#pragma once

#include "wizard/etorderitemdelegate.h"
#include "wizard/etorderproxy.h"

#include <QItemSelection>
#include <QListView>

// The print lines of the photo-print mode as a grid of cards. It keeps the selection,
// carries out the mode's changes on the selected lines and takes dropped pictures through
// its model. The keys of the shared actions "Auswahl entfernen" (Delete) and "Optimierung"
// (O) work while the list is shown.
class ETOrderProxyView : public QListView
{
    Q_OBJECT

public:
    explicit ETOrderProxyView(ETOrderProxy *model, QWidget *parent = nullptr);

    ETOrderProxy *orderModel() const { return m_model; }
    // The lines of the selected rows, in selection order.
    ETOrderItemList selectedOrderItems() const;

    QSize sizeHint() const override;
    using QListView::edit;

signals:
    void selectionChanged(const ETOrderItemList &selected, const ETOrderItemList &deselected);
    void somethingSelected(bool selected);

public slots:
    void removeSelectedOrderItems();
    void changeOptimisationInSelectedItems(bool on);
    void updateAmountsInSelectedItems(int amount);
    void updateCroppingInSelectedItems(ETCropType cropType);
    void changeProductsInSelectedItems(const QString &name);
    void convertSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    virtual void iconsResized(const QSize &size);
    // The correction window on the line's picture (a double click).
    void edit(const QModelIndex &index);

protected slots:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void selectLastItem();
    void checkSelection();

protected:
    void showEvent(QShowEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ETOrderItemList orderItemsOf(const QModelIndexList &indexes) const;
    // Tells at the point of the latest drop that it brought no picture.
    void tellDroppedNothing();

    ETOrderProxy *m_model;
    ETOrderItemDelegate m_delegate;
    // Where the latest drop went, in the viewport: what it held is known only once read.
    QPoint m_dropPoint;
};
