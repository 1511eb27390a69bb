/*
 * Links the controls of the photo-print page with its list of print lines, in both directions.
 * Slots called by the controls pass values through the view to the selected lines, or to the model
 * as settings for new ones. A line that is selected or changed comes back through showOrderItem,
 * which sets the controls. Setting a control can call those slots again, so m_refillingFormats
 * shuts the format slots while the format box is refilled. The DVD check box follows the photo
 * order and is checked again after lines are added or removed.
 */
#include "wizard/etorderfotocontroller.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etlogging.h"
#include "items/etdroppedpictures.h"
#include "items/etimage.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etdvdoptionsdialog.h"
#include "wizard/etorderproxyview.h"

#include <QCheckBox>

namespace {

// The order that holds the photo prints and the image DVD.
constexpr int s_photoOrderType = 1;

} // namespace

// The product is looked up at construction, so the registry has to be usable by then.
// showOrderItem allows for the result being null.
ETOrderFotoController::ETOrderFotoController(int productTypes)
    : ETController(0)
    , m_productTypes(productTypes)
    , m_currentProduct(ETProductRegistry::instance()->defaultImageProduct(quint32(productTypes)))
{
}

ETOrderProxy *ETOrderFotoController::orderModel() const
{
    return m_view ? m_view->orderModel() : nullptr;
}

void ETOrderFotoController::setView(ETOrderProxyView *view)
{
    // The old connections are undone first, so handing over the same view twice does not make the
    // slots run twice. A null view only detaches.
    if (m_view) {
        disconnect(m_view, nullptr, this, nullptr);
        if (ETOrderProxy *previous = m_view->orderModel()) {
            disconnect(previous, nullptr, this, nullptr);
            // This connection runs from the controller to the model, so the disconnect above,
            // which covers signals of the model, does not reach it.
            disconnect(this, &ETOrderFotoController::resizeIcons, previous, &ETOrderProxy::resizeIcons);
        }
    }
    m_view = view;
    if (!view)
        return;
    ETOrderProxy *model = view->orderModel();
    connect(view, qOverload<const ETOrderItemList &, const ETOrderItemList &>(&ETOrderProxyView::selectionChanged), this, &ETOrderFotoController::orderItemSelectionChanged);
    if (!model)
        return;
    connect(this, &ETOrderFotoController::resizeIcons, model, &ETOrderProxy::resizeIcons);
    connect(model, &ETOrderProxy::iconsResized, view, &ETOrderProxyView::iconsResized);
    connect(model, &ETOrderProxy::changed, this, &ETOrderFotoController::orderItemChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ETOrderFotoController::checkStateOfDVDCheckBox);
    // setCurrentProduct may have run while there was no model to tell, so the model gets the
    // current product now.
    model->setCurrentProduct(m_currentProduct);
}

bool ETOrderFotoController::mayLeaveTo(ETProgramMode *target)
{
    if (!target)
        return true;
    ETOrder *photos = ETOrderGroup::instance()->findOrderForProductType(s_photoOrderType);
    if (!photos || !photos->dvdOrderItem())
        return true;
    return ETRequesterController::instance()->warnImageDvdPlayback();
}

void ETOrderFotoController::activate()
{
    qCDebug(lumoWizard) << "Fotobestellmodus";
    ETModeSwitchboard *start = ETModeSwitchboard::instance();
    const QStringList files = start->startImages();
    if (files.isEmpty())
        return;
    // The list is emptied before reading starts. A second activate during the reading then finds
    // nothing and does not add the same pictures twice.
    start->setStartImages({});
    // Looked at away from the window's thread: a list of a share that does not answer, or a
    // folder of many pictures in it, holds up only its own lines, which come once listed.
    ETDroppedPictures::read(
        files, this, [this](const ETImageList &photos) { addImageList(photos); }, ETDroppedPictures::Needs::Files);
}

void ETOrderFotoController::removeSelectedOrderItems()
{
    if (m_view)
        m_view->removeSelectedOrderItems();
    // Removing the last picture has to disable the DVD box.
    checkStateOfDVDCheckBox();
}

void ETOrderFotoController::changeOptimisationInSelectedItems(bool on)
{
    if (m_view)
        m_view->changeOptimisationInSelectedItems(on);
}

void ETOrderFotoController::updateAmountsInSelectedItems(int amount)
{
    if (m_view)
        m_view->updateAmountsInSelectedItems(amount);
}

void ETOrderFotoController::updateCroppingInSelectedItems(int cropType)
{
    if (m_view)
        m_view->updateCroppingInSelectedItems(cropType);
}

void ETOrderFotoController::changeProductsInSelectedItems(const QString &name)
{
    if (!m_view || m_refillingFormats)
        return;
    m_view->changeProductsInSelectedItems(name);
    checkStateOfDVDCheckBox();
}

void ETOrderFotoController::addImageList(const ETImageList &photos)
{
    addItems(photos.toOrderableItemList());
}

void ETOrderFotoController::addList(const ETOrderableItemList &items)
{
    addItems(items);
}

void ETOrderFotoController::addItems(const ETOrderableItemList &items)
{
    // Without a view or model the items are not taken, and only the DVD box is brought up to date.
    if (ETOrderProxy *model = orderModel())
        model->add(items, nullptr);
    checkStateOfDVDCheckBox();
}

void ETOrderFotoController::orderItemSelectionChanged(const ETOrderItemList &selected, const ETOrderItemList &)
{
    // With several lines newly selected the controls show the last one. A change that only
    // deselects leaves them as they are.
    if (!selected.isEmpty())
        showOrderItem(selected.last());
}

void ETOrderFotoController::orderItemChanged(ETOrderItem *item)
{
    showOrderItem(item);
}

// The controls take the line's values. A value that differs from what a control shows
// reaches the selected lines through the control's own signal, as if the customer had set it.
void ETOrderFotoController::showOrderItem(ETOrderItem *item)
{
    if (!item)
        return;
    // A line at 0 (its picture cannot be read) would set the editor to its minimum, and
    // that value would reach every selected line.
    if (item->amount() > 0)
        setAmount(AmountGroup, int(item->amount()));
    setCheckBoxChecked(OptimizationGroup, item->optimization());
    ETProductAbstract *product = item->product();
    if (!product)
        return;
    const QString before = m_currentProduct ? m_currentProduct->visibleName() : QString();
    const QStringList names = ETProductRegistry::instance()->productNames(product->keyAccountType(), false, 7);
    // A refill of the box passes through other texts (none, then its first name); only
    // the line's own format reaches the selected lines.
    m_refillingFormats = true;
    setComboItems(FormatGroup, names, product->visibleName());
    m_refillingFormats = false;
    // The flag must be down again here, or both calls would return at once. If the current product
    // is 10x15 and the line shown is 13x18, the selected lines and the setting for new lines both
    // become 13x18; with equal names nothing is sent.
    if (product->visibleName() != before) {
        changeProductsInSelectedItems(product->visibleName());
        setCurrentProduct(product->visibleName());
    }
}

// Only stores the product. Unlike setCurrentProduct it does not tell the model, which learns of it
// at the next setView.
void ETOrderFotoController::setDefaultProduct(ETProductAbstract *product)
{
    m_currentProduct = product;
}

void ETOrderFotoController::setCurrentAmount(int amount)
{
    if (ETOrderProxy *model = orderModel())
        model->setCurrentAmount(amount);
}

void ETOrderFotoController::setOptimizationEnabled(bool on)
{
    if (ETOrderProxy *model = orderModel())
        model->setOptimizationDefault(on);
}

void ETOrderFotoController::setCurrentProduct(const QString &name)
{
    // Without this guard a text passing through the box during a refill would become the product
    // for new lines.
    if (m_refillingFormats)
        return;
    m_currentProduct = ETProductRegistry::instance()->productWithName(name, quint32(m_productTypes));
    if (ETOrderProxy *model = orderModel())
        model->setCurrentProduct(m_currentProduct);
}

void ETOrderFotoController::checkStateOfDVDCheckBox()
{
    if (!m_dvdCheckBox)
        return;
    ETOrder *photos = ETOrderGroup::instance()->findOrderForProductType(s_photoOrderType);
    const bool pictures = photos && photos->countImages() > 0;
    // The early return leaves the customer's check mark alone while the availability stays the
    // same.
    if (m_dvdCheckBox->isEnabled() == pictures)
        return;
    m_dvdCheckBox->setEnabled(pictures);
    // Becoming available does not check the box, but losing the last picture clears it, so a
    // disabled box is not left checked by this method.
    if (!pictures)
        m_dvdCheckBox->setChecked(false);
}

void ETOrderFotoController::checkDVDBoxIfPossible()
{
    // A disabled box is left unchecked, which keeps the DVD tied to an order with pictures.
    if (m_dvdCheckBox && m_dvdCheckBox->isEnabled())
        m_dvdCheckBox->setChecked(true);
}

void ETOrderFotoController::editDVDOptions()
{
    {
        // The inner block ends the dialog's life before the box is checked. The result of exec is
        // not used, so the box is checked however the dialog was closed.
        ETDVDOptionsDialog dialog(ETOrderGroup::instance()->dvdOptions());
        dialog.exec();
    }
    checkDVDBoxIfPossible();
}
