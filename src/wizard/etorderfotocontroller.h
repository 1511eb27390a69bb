#pragma once

#include "items/etimagelist.h"
#include "items/etorderableitemlist.h"
#include "ui/etcontroller.h"
#include "wizard/etorderproxy.h"

#include <QCheckBox>
#include <QPointer>

class ETOrderProxyView;
class ETProductAbstract;

// The controller of the photo-print mode: it hands pictures to the mode's list of print
// lines, applies the controls (amount, format, optimisation, aspect ratio) to the selected
// lines and shows the selected line in the controls. Two instances exist at most, for the
// photo prints and posters (type mask 33) and for the budget prints (128).
class ETOrderFotoController : public ETController
{
    Q_OBJECT

public:
    static constexpr int FormatGroup = 49;
    static constexpr int AmountGroup = 50;
    static constexpr int OptimizationGroup = 52;

    explicit ETOrderFotoController(int productTypes);

    int productTypes() const { return m_productTypes; }
    ETProductAbstract *currentProduct() const { return m_currentProduct; }
    ETOrderProxyView *view() const { return m_view; }
    ETOrderProxy *orderModel() const;
    // Hands the list to the controller: it follows the list's selection and changes, and
    // the list's model takes the current product for new lines.
    void setView(ETOrderProxyView *view);
    QCheckBox *dvdCheckBox() const { return m_dvdCheckBox; }
    void setDvdCheckBox(QCheckBox *box) { m_dvdCheckBox = box; }

    // Leaving with the image DVD in the photo order asks first; "no" stays.
    bool mayLeaveTo(ETProgramMode *target) override;
    // Takes the pictures named at start once.
    void activate() override;

signals:
    void resizeIcons(int size);

public slots:
    void removeSelectedOrderItems();
    void changeOptimisationInSelectedItems(bool on);
    void updateAmountsInSelectedItems(int amount);
    void updateCroppingInSelectedItems(int cropType);
    void changeProductsInSelectedItems(const QString &name);
    void addImageList(const ETImageList &photos);
    void addList(const ETOrderableItemList &items) override;
    void addItems(const ETOrderableItemList &items);
    void orderItemSelectionChanged(const ETOrderItemList &selected, const ETOrderItemList &deselected);
    void orderItemChanged(ETOrderItem *item);
    void setDefaultProduct(ETProductAbstract *product);
    void setCurrentAmount(int amount);
    void setOptimizationEnabled(bool on);
    void setCurrentProduct(const QString &name);
    void checkStateOfDVDCheckBox();
    void checkDVDBoxIfPossible();
    // The options dialog of the basket's image DVD, then the DVD is ordered when it can be.
    void editDVDOptions();

private:
    void showOrderItem(ETOrderItem *item);

    int m_productTypes;
    ETProductAbstract *m_currentProduct = nullptr;
    QPointer<ETOrderProxyView> m_view;
    QPointer<QCheckBox> m_dvdCheckBox;
    bool m_refillingFormats = false;
};
