#pragma once

#include "items/etorderableitemlist.h"
#include "ui/etcontroller.h"

class ETProductAbstract;

// The door through which designed products (and pictures) enter the basket from outside
// the photo-print mode, one per product type. It registers itself with the basket at
// construction and keeps no list of its own: the items live in the basket's order of the
// type.
class ETOrderController : public ETController
{
    Q_OBJECT

public:
    // The product type as its code: 1 prints, 2 gifts, 4 calendars, 8 photo books,
    // 32 posters, 64 cards, 128 budget prints.
    explicit ETOrderController(int productType);
    ~ETOrderController() override;

    // The registered controller of the product type; when none is, a new one, made as a
    // child of the basket.
    static ETOrderController *forProductType(int productType);

    int orderProductType() const { return m_productType; }
    ETProductAbstract *defaultProduct() const { return m_defaultProduct; }
    int defaultAmount() const { return m_defaultAmount; }
    // The count text of the order of the type; empty for a type without one.
    QString countText() const;

    bool mayLeaveTo(ETProgramMode *target) override;
    void activate() override;

    static constexpr int CountLabelGroup = 43;
    static constexpr int AmountEditorGroup = 50;

public slots:
    void addList(const ETOrderableItemList &items) override;
    // Amount below 1: the default amount. Without silent a busy dialog runs (cancel stops
    // the walk). The first item the order refuses ends the insertion; the items before it
    // stay, and a warning is shown. False when an item was refused or no order covers the
    // type (then nothing is added, and the user is told).
    virtual bool addItems(int amount, const ETOrderableItemList &items, bool ignored, bool silent);
    virtual bool addItems(const ETOrderableItemList &items, bool ignored, bool silent);
    bool addItems(const ETOrderableItemList &items) { return addItems(items, false, false); }
    void updateEverything();
    void setDefaultProduct(ETProductAbstract *product) { m_defaultProduct = product; }
    void setDefaultAmount(int amount) { m_defaultAmount = amount; }

private:
    void updateCountPictures();

    int m_productType;
    ETProductAbstract *m_defaultProduct = nullptr;
    int m_defaultAmount = 1;
};
