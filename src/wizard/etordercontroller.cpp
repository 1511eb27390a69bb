/*
 * Puts orderable items into the basket's order for one product type and keeps a label with that
 * order's counts up to date. Callers reach a controller through a map keyed by product type, which
 * the constructor and destructor maintain. The shorter add calls end in the four-argument
 * addItems(), which settles product and amount and hands the items to the order one by one. The
 * label is refreshed on activation and whenever the basket emits newPrices.
 */
#include "wizard/etordercontroller.h"

#include "catalog/etproductregistry.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "ui/etamountlineedit.h"
#include "ui/etcontrolgroup.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etrequestercontroller.h"

#include <memory>

namespace {

QMap<int, ETOrderController *> &orderControllers()
{
    static QMap<int, ETOrderController *> s_controllers;
    return s_controllers;
}

} // namespace

ETOrderController::ETOrderController(int productType)
    : ETController(0)
    , m_productType(productType)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    connect(basket, &ETOrderGroup::newPrices, this, &ETOrderController::updateEverything);
    // A later controller of the type replaces the earlier one.
    orderControllers().insert(productType, this);
}

ETOrderController::~ETOrderController()
{
    QMap<int, ETOrderController *> &controllers = orderControllers();
    // After a replacement the map holds the newer controller. If B replaced A, deleting A finds B
    // under the type and leaves the entry alone; removing it unchecked would unregister B.
    if (controllers.value(m_productType) == this)
        controllers.remove(m_productType);
}

ETOrderController *ETOrderController::forProductType(int productType)
{
    QMap<int, ETOrderController *> &controllers = orderControllers();
    if (ETOrderController *controller = controllers.value(productType))
        return controller;
    auto *created = new ETOrderController(productType);
    // The constructor has already entered the new controller in the map, so the next call finds
    // it; as a child it is deleted with the basket.
    created->setParent(ETOrderGroup::instance());
    return created;
}

bool ETOrderController::mayLeaveTo(ETProgramMode *)
{
    // Leaving is never refused; the call only serves to put the amount editors back to 1.
    for (QWidget *widget : controlGroup(AmountEditorGroup)->widgets.widgets()) {
        if (auto *editor = qobject_cast<ETAmountLineEdit *>(widget))
            editor->setValue(1);
    }
    return true;
}

void ETOrderController::activate()
{
    updateCountPictures();
}

void ETOrderController::addList(const ETOrderableItemList &items)
{
    addItems(items, false, false);
}

bool ETOrderController::addItems(const ETOrderableItemList &items, bool ignored, bool silent)
{
    // 0 is below 1 and so selects m_defaultAmount.
    return addItems(0, items, ignored, silent);
}

bool ETOrderController::addItems(int amount, const ETOrderableItemList &items, bool, bool silent)
{
    ETOrder *order = ETOrderGroup::instance()->orderForProductType(m_productType);
    if (!order) {
        // No key account of this edition takes the type: the items are refused, and the user
        // learns why nothing reached the basket.
        ETRequesterController *requester = ETRequesterController::instance();
        requester->showMessageBox(requester->titleAttention(), tr("Produkte dieser Art können nicht bestellt werden."),
                                  ETRequesterController::Warning, ETRequesterController::Ok);
        return false;
    }
    std::unique_ptr<ETProgressDialogController> progress;
    if (!silent) {
        progress = std::make_unique<ETProgressDialogController>();
        progress->open(tr("Kopiere in den Warenkorb..."), 0, 0);
    }
    order->setUpdatesEnabled(false);
    if (amount < 1)
        amount = m_defaultAmount;

    bool allInserted = true;
    int n = 0;
    const ETOrderableItemList toAdd = items;
    for (ETOrderableItem *item : toAdd) {
        ETProductAbstract *product = item->product();
        // The item's own product wins, then this controller's default if the item accepts it, and
        // last the registry's default for the item.
        if (!product) {
            product = m_defaultProduct && item->acceptsProduct(m_defaultProduct)
                ? m_defaultProduct
                : ETProductRegistry::instance()->defaultProduct(item, ETProductRegistry::AllKeyAccountTypes);
        }
        // After a refusal allInserted skips the call, so the loop runs on without adding. qMax
        // keeps a negative default amount from becoming a huge unsigned number: -1 goes in as 0.
        if (allInserted && !order->addItem(item, product, unsigned(qMax(amount, 0)), -1))
            allInserted = false;
        // Prices follow after the 1st, 11th, 21st ... item, not after each.
        if (n % 10 == 0) {
            order->setUpdatesEnabled(true);
            order->setUpdatesEnabled(false);
        }
        ++n;
        if (progress) {
            if (progress->wasCanceled())
                break;
            progress->increaseProgress();
        }
    }
    // A cancel also ends up here, so it does not leave the order with updates off; by itself it
    // leaves the result true.
    order->setUpdatesEnabled(true);
    if (progress)
        progress->close(1);
    if (!allInserted)
        ETRequesterController::instance()->warnRemovableMedium();
    return allInserted;
}

QString ETOrderController::countText() const
{
    const ETOrder *order = ETOrderGroup::instance()->findOrderForProductType(m_productType);
    if (!order)
        return QString();
    QString format;
    switch (m_productType) {
    case 1:
    case 32:
        format = tr("Anzahl Bilder: %1, Anzahl Fotos %2");
        break;
    case 2:
        format = tr("Unterschiedliche Geschenke: %1, bestellte Geschenke: %2");
        break;
    case 4:
    case 8:
        format = tr("Anzahl Produkte: %1, bestellte Produkte: %2");
        break;
    default:
        qWarning("ETOrderController::updateCountPictures(): product type %d not handled in switch", m_productType);
        return QString();
    }
    // For type 1, a count() of 3 and a totalAmount() of 5 give "Anzahl Bilder: 3, Anzahl Fotos 5".
    return format.arg(order->count()).arg(order->totalAmount());
}

void ETOrderController::updateCountPictures()
{
    // Without an order the label keeps its text instead of being blanked by the empty countText().
    if (!ETOrderGroup::instance()->findOrderForProductType(m_productType))
        return;
    setLabelText(CountLabelGroup, countText());
}

void ETOrderController::updateEverything()
{
    updateCountPictures();
}
