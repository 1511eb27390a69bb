#include "wizard/etorderproxy.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etuserquestions.h"
#include "items/etabstractitem.h"
#include "items/etdroppedpictures.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "items/etitemcontainer.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"

#include <QMimeData>
#include <QSet>

#include <utility>

namespace {

const QString s_orderProxyUriList = QStringLiteral("text/uri-list");
// Names listed in the note about damaged pictures; the rest are counted.
constexpr int s_orderProxyNamedBroken = 10;

} // namespace

ETOrderProxy::ETOrderProxy(const QList<ETOrder *> &orders, int flags)
    : m_orders(orders)
    , m_flags(flags)
{
    qRegisterMetaType<ETOrderItem *>("ETOrderItem *");
    ETOrderItemList present;
    for (ETOrder *order : std::as_const(m_orders)) {
        if (!order)
            continue;
        present += order->orderItems();
        connect(order, &ETItemContainer::itemRemovedFromContainer, this, &ETOrderProxy::orderItemRemovedFromOrder);
        connect(order, qOverload<ETItemContainer *, ETItemList>(&ETItemContainer::clearAll), this,
                &ETOrderProxy::orderItemsRemovedFromOrder);
    }
    appendRows(present);
}

ETOrderProxy::~ETOrderProxy() = default;

void ETOrderProxy::watch(ETOrderItem *item)
{
    connect(item, &ETOrderItem::changed, this, &ETOrderProxy::updateOrderItem, Qt::UniqueConnection);
    if (auto *photo = qobject_cast<ETImage *>(item->item()))
        connect(photo, &ETImage::imageDataChanged, this, &ETOrderProxy::pictureArrived, Qt::UniqueConnection);
}

void ETOrderProxy::unwatch(ETOrderItem *item)
{
    disconnect(item, &ETOrderItem::changed, this, &ETOrderProxy::updateOrderItem);
    // Another row may show the same picture in a second format.
    auto *photo = qobject_cast<ETImage *>(item->item());
    if (photo && !m_linesOf.contains(photo))
        disconnect(photo, &ETImage::imageDataChanged, this, &ETOrderProxy::pictureArrived);
}

void ETOrderProxy::placeRow(int row, ETOrderItem *item)
{
    m_rows[row] = item;
    m_rowOf.insert(item, row);
    m_linesOf.insert(item->item(), item);
}

bool ETOrderProxy::appendRows(const ETOrderItemList &items)
{
    bool appended = false;
    for (ETOrderItem *item : items) {
        if (!item || m_rowOf.contains(item))
            continue;
        m_rows.append(nullptr);
        placeRow(int(m_rows.size()) - 1, item);
        watch(item);
        appended = true;
    }
    return appended;
}

bool ETOrderProxy::dropRows(const ETOrderItemList &items)
{
    const QSet<ETOrderItem *> gone(items.cbegin(), items.cend());
    ETOrderItemList dropped;
    const ETOrderItemList before = std::exchange(m_rows, {});
    m_rowOf.clear();
    m_linesOf.clear();
    for (ETOrderItem *item : before) {
        if (gone.contains(item)) {
            dropped.append(item);
            continue;
        }
        m_rows.append(nullptr);
        placeRow(int(m_rows.size()) - 1, item);
    }
    for (ETOrderItem *item : std::as_const(dropped))
        unwatch(item);
    return !dropped.isEmpty();
}

ETOrder *ETOrderProxy::orderForProductType(int typeBits) const
{
    for (ETOrder *order : m_orders) {
        if (order && order->coversProductType(typeBits))
            return order;
    }
    qWarning().noquote() << QStringLiteral("ETOrderProxy::orderForProductType(%1) == NULL").arg(typeBits);
    return nullptr;
}

ETOrderItemList ETOrderProxy::add(const ETOrderableItemList &items, ETProductAbstract *product)
{
    ETOrderItemList added;
    QStringList broken;
    // Each order counts its totals and discount once, after all its new lines: a folder of
    // many thousand pictures must not count them again for every line.
    QList<ETOrder *> held;
    for (ETOrder *order : std::as_const(m_orders)) {
        if (order && order->updatesEnabled()) {
            order->setUpdatesEnabled(false);
            held.append(order);
        }
    }
    for (ETOrderableItem *item : items) {
        if (!item)
            continue;
        if (item->isBroken()) {
            broken.append(item->visibleDescription());
            continue;
        }
        ETProductAbstract *chosen = product;
        if (!chosen)
            chosen = item->product();
        if (!chosen)
            chosen = m_currentProduct;
        if (!chosen) {
            qWarning().noquote()
                << QStringLiteral("ETOrderProxy::add can not find product for %1").arg(item->visibleDescription());
            continue;
        }
        ETOrder *order = orderForProductType(int(chosen->keyAccountType()));
        if (!order)
            continue;
        ETOrderItem *line = order->addItem(item, chosen, unsigned(qMax(m_currentAmount, 0)), -1);
        if (!line)
            continue;
        line->setEnableOptimization(m_optimizationDefault);
        added.append(line);
    }
    for (ETOrder *order : std::as_const(held))
        order->setUpdatesEnabled(true);
    beginResetModel();
    const bool appended = appendRows(added);
    endResetModel();
    if (appended)
        emit selectLastItem();
    if (!broken.isEmpty())
        warnBrokenPictures(broken);
    return added;
}

// The order would print what the decoder guessed for the missing part of such a file: grey.
void ETOrderProxy::warnBrokenPictures(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names.mid(0, s_orderProxyNamedBroken))
        shown.append(name.toHtmlEscaped());
    if (names.size() > s_orderProxyNamedBroken)
        shown.append(tr("und %1 weitere").arg(names.size() - s_orderProxyNamedBroken));
    const QString text = tr("Diese Bilder können nicht bestellt werden, weil ihre Dateien unvollständig oder "
                            "beschädigt sind:")
        + QStringLiteral("<br><br>") + shown.join(QStringLiteral("<br>"));
    ETUserQuestions::instance()->showMessageBox(tr("Bilder beschädigt"), QStringLiteral("<qt>") + text + QStringLiteral("</qt>"),
                                                ETUserQuestions::Warning, ETUserQuestions::Ok);
}

ETOrderItem *ETOrderProxy::orderItem(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= m_rows.size())
        return nullptr;
    return m_rows.at(index.row());
}

QModelIndex ETOrderProxy::indexOf(ETOrderItem *item) const
{
    const auto row = m_rowOf.constFind(item);
    return row == m_rowOf.cend() ? QModelIndex() : index(*row);
}

ETOrderItem *ETOrderProxy::replacePicture(ETOrderItem *item, ETOrderableItem *picture)
{
    const int row = m_rowOf.value(item, -1);
    ETOrder *order = item ? item->order() : nullptr;
    if (row < 0 || !order || !picture)
        return nullptr;
    const int position = int(order->items().indexOf(item));
    ETOrderItem *line = order->addItem(picture, item->product(), item->amount(), position);
    if (!line)
        return nullptr;
    line->setEnableOptimization(item->optimization());
    line->setCropping(item->cropType());
    for (int turn = 0; turn < item->quarterTurns() % 4; ++turn)
        line->incrementQuarterTurns();
    // The row changes hands before the old line leaves, so that its removal finds no row.
    m_rowOf.remove(item);
    m_linesOf.remove(item->item(), item);
    unwatch(item);
    placeRow(row, line);
    watch(line);
    order->remove(item);
    const QModelIndex changedIndex = index(int(row));
    emit dataChanged(changedIndex, changedIndex);
    emit changed(line);
    return line;
}

// The rows stay as they are, so the selection stays too; a reset would clear it after every
// change the customer makes on the selected lines.
void ETOrderProxy::announceAllChanged()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

int ETOrderProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QImage ETOrderProxy::picture(ETOrderItem *item) const
{
    ETOrderableItem *orderable = item->item();
    if (!orderable)
        return QImage();
    if (orderable->isBroken())
        return ETAbstractItem::brokenImageIcon().scaled(m_iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Request mode 2 answers from the cache at once and has the picture loaded in the
    // background; its arrival repaints the row.
    if (auto *photo = qobject_cast<ETImage *>(orderable))
        return photo->scaledImageEx(m_iconSize, Qt::SmoothTransformation, Qt::KeepAspectRatio, 2, 0, nullptr);
    return orderable->scaledImage(m_iconSize);
}

QVariant ETOrderProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    ETOrderItem *item = m_rows.at(index.row());
    switch (role) {
    case Qt::DecorationRole:
        return picture(item);
    case Qt::ToolTipRole:
        return item->priceText();
    case Qt::SizeHintRole:
        return m_iconSize;
    case AmountRole:
        return item->amount();
    case ProductNameRole:
        return item->product() ? item->product()->visibleName() : QString();
    case OrderItemRole:
        return QVariant::fromValue(item);
    default:
        return QVariant();
    }
}

QStringList ETOrderProxy::mimeTypes() const
{
    return {s_orderProxyUriList};
}

bool ETOrderProxy::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!(m_flags & AcceptsDrops))
        return false;
    // What the data names is read away from the window's thread (photos of the program's own
    // lists are at hand); the pictures join the order with the product current when they
    // come, and not at all once this list has gone. Their sizes are not waited for: a card
    // shows its quality once its picture's size is known.
    ETDroppedPictures::read(
        data, this,
        [this](const ETImageList &pictures) {
            if (pictures.isEmpty())
                emit droppedNothing();
            else
                add(pictures.toOrderableItemList(), m_currentProduct);
        },
        ETDroppedPictures::Needs::Files);
    // The pictures are copied into the order; a move must not take them from their source.
    return false;
}

Qt::DropActions ETOrderProxy::supportedDropActions() const
{
    return (m_flags & AcceptsDrops) ? (Qt::CopyAction | Qt::MoveAction) : Qt::IgnoreAction;
}

Qt::ItemFlags ETOrderProxy::flags(const QModelIndex &index) const
{
    // The empty part of the list takes drops too, or an empty list could never be filled.
    if (!index.isValid())
        return QAbstractListModel::flags(index) | ((m_flags & AcceptsDrops) ? Qt::ItemIsDropEnabled : Qt::NoItemFlags);
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (m_flags & DragEnabled)
        result |= Qt::ItemIsDragEnabled;
    if (m_flags & AcceptsDrops)
        result |= Qt::ItemIsDropEnabled;
    return result;
}

void ETOrderProxy::updateOrderItem(ETOrderItem *item)
{
    const QModelIndex changedIndex = indexOf(item);
    if (!changedIndex.isValid())
        return;
    emit dataChanged(changedIndex, changedIndex);
    emit changed(item);
}

void ETOrderProxy::pictureArrived(ETImage *picture)
{
    for (auto line = m_linesOf.constFind(picture); line != m_linesOf.cend() && line.key() == picture; ++line) {
        const QModelIndex changed = index(m_rowOf.value(line.value()));
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
}

void ETOrderProxy::updateAmounts(const ETOrderItemList &items, int amount)
{
    for (ETOrderItem *item : items)
        item->setAmount(uint(qMax(amount, 0)));
}

void ETOrderProxy::updateAmounts(const ETOrderItemList &items)
{
    updateAmounts(items, 1);
}

void ETOrderProxy::updateCropping(const ETOrderItemList &items, ETCropType cropType)
{
    for (ETOrderItem *item : items)
        item->setCropping(cropType);
    announceAllChanged();
}

void ETOrderProxy::removeOrderItems(const ETOrderItemList &items)
{
    // The rows go first, so that the orders' removal signals find nothing left to do; the
    // reset is announced once the lines have left their orders.
    beginResetModel();
    dropRows(items);
    for (ETOrderItem *item : items) {
        if (item && item->order())
            item->order()->remove(item);
    }
    endResetModel();
}

void ETOrderProxy::orderItemRemovedFromOrder(ETItemContainer *, ETAbstractItem *item)
{
    auto *line = qobject_cast<ETOrderItem *>(item);
    if (!line || !m_rowOf.contains(line))
        return;
    beginResetModel();
    dropRows({line});
    endResetModel();
}

void ETOrderProxy::orderItemsRemovedFromOrder(ETItemContainer *, const QList<ETAbstractItem *> &items)
{
    ETOrderItemList lines;
    for (ETOrderItem *line : toOrderItemList(items)) {
        if (m_rowOf.contains(line))
            lines.append(line);
    }
    if (lines.isEmpty())
        return;
    beginResetModel();
    dropRows(lines);
    endResetModel();
}

void ETOrderProxy::changeOptimisation(const ETOrderItemList &items, bool on)
{
    for (ETOrderItem *item : items)
        item->setEnableOptimization(on);
}

void ETOrderProxy::changeOptimisation(const ETOrderItemList &items)
{
    changeOptimisation(items, true);
}

void ETOrderProxy::changeProducts(const ETOrderItemList &items, const QString &name)
{
    // Budget prints come in one format: the whole list changes together.
    const ETOrderItemList targets = m_budget ? m_rows : items;
    ETProductAbstract *product = ETProductRegistry::instance()->productWithName(name, m_budget ? 128 : 33);
    if (!product)
        return;
    for (ETOrderItem *item : targets)
        item->setProduct(product);
    announceAllChanged();
}

void ETOrderProxy::resizeIcons(int size)
{
    m_iconSize = QSize(size, size);
    emit iconsResized(m_iconSize);
    announceAllChanged();
}

void ETOrderProxy::setCurrentProduct(ETProductAbstract *product)
{
    m_currentProduct = product;
}

void ETOrderProxy::setCurrentAmount(int amount)
{
    m_currentAmount = amount;
}

void ETOrderProxy::checkMovedItem(ETOrderItem *item, ETOrder *from, ETOrder *to)
{
    const bool fromWatched = m_orders.contains(from);
    const bool toWatched = m_orders.contains(to);
    if (fromWatched == toWatched)
        return;
    beginResetModel();
    if (fromWatched)
        dropRows({item});
    else
        appendRows({item});
    endResetModel();
}
