/*
 * Turns what the customer does with the cards into calls on the model. The shared actions, the
 * slots for the selected lines and a double-click gather the print lines behind the selection or
 * index and hand them to ETOrderProxy; edit() also writes the optimisation to its line itself. The
 * way back runs over signals: the model asks for its last row to be selected or reports a drop
 * without pictures. Selection changes go out as lists of lines instead of indexes, and whether
 * anything is selected is announced separately, which enables the shared remove action.
 */
#include "wizard/etorderproxyview.h"

#include "browse/eteditwindoweasycorrect.h"
#include "items/etdroppedpictures.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "order/etorder.h"
#include "ui/etactionregistry.h"

#include <QAction>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QToolTip>

ETOrderProxyView::ETOrderProxyView(ETOrderProxy *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
{
    setViewMode(QListView::IconMode);
    // Icons stay in the grid: a drop goes to the model, never moves an icon.
    setMovement(QListView::Static);
    setIconSize(model->iconSize());
    // A cell is 10 pixels larger each way than its icon: 160 x 160 gives 170 x 170. iconsResized()
    // keeps the same margin.
    setGridSize(model->iconSize() + QSize(10, 10));
    setSpacing(5);
    setResizeMode(QListView::Adjust);
    setMinimumSize(300, 300);
    setDropIndicatorShown(true);
    // Has to come after setMovement(), as QListView turns drops at its viewport off for Static
    // movement.
    setAcceptDrops(true);
    // Drops arrive at the viewport, which must take them itself.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setItemDelegate(&m_delegate);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The current line gets the card's editor.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    // Creates the selection model, so the connection to selectionModel() below has to come later;
    // another setModel() would bring a new one without that connection.
    setModel(model);

    ETActionRegistry *actions = ETActionRegistry::instance();
    QAction *remove = actions->action(ETActionRegistry::RemoveSelection);
    QAction *optimise = actions->action(ETActionRegistry::Optimization);
    addAction(remove);
    addAction(optimise);
    // The actions are shared with the list of the other print mode: only the list on
    // screen acts on them.
    connect(remove, &QAction::triggered, this, [this]() {
        if (isVisible())
            removeSelectedOrderItems();
    });
    // toggled follows setChecked() in code as well as a click, so either way the selected lines
    // take the new state.
    connect(optimise, &QAction::toggled, this, [this](bool on) {
        if (isVisible())
            changeOptimisationInSelectedItems(on);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ETOrderProxyView::checkSelection);
    connect(this, &ETOrderProxyView::somethingSelected, remove, &QAction::setEnabled);
    // The header also brings in QListView's versions of edit, so qOverload has to pick the one
    // that opens the correction window.
    connect(this, &QAbstractItemView::doubleClicked, this, qOverload<const QModelIndex &>(&ETOrderProxyView::edit));
    // Once a card has its editor, the double-click reaches the editor instead of the list.
    connect(&m_delegate, &ETOrderItemDelegate::cardDoubleClicked, this, [this](QWidget *editor) {
        // indexAt() expects viewport coordinates; an editor the view opens is a child of the
        // viewport, so its geometry fits without mapping.
        const QModelIndex index = indexAt(editor->geometry().center());
        if (index.isValid())
            edit(index);
    });
    connect(model, &ETOrderProxy::selectLastItem, this, &ETOrderProxyView::selectLastItem);
    connect(model, &ETOrderProxy::droppedNothing, this, &ETOrderProxyView::tellDroppedNothing);
    // A reset clears the selection without a selectionChanged signal; without this the remove
    // action would stay enabled.
    connect(model, &QAbstractItemModel::modelReset, this, &ETOrderProxyView::checkSelection);
}

void ETOrderProxyView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // The shared remove action follows the selection of the list on screen.
    checkSelection();
}

void ETOrderProxyView::dropEvent(QDropEvent *event)
{
    // Stored first: the base class passes the data to the model, and droppedNothing may come back
    // before that call returns.
    m_dropPoint = event->position().toPoint();
    QListView::dropEvent(event);
}

void ETOrderProxyView::tellDroppedNothing()
{
    // As the editor's page tells it: beside the pointer, gone with its next move.
    QToolTip::showText(viewport()->mapToGlobal(m_dropPoint), ETDroppedPictures::noPictureText(), viewport(),
                       QRect(m_dropPoint, QSize(1, 1)));
}

QSize ETOrderProxyView::sizeHint() const
{
    // A layout raises this to the minimum of 300 x 300 set in the constructor.
    return QSize(300, 200);
}

// Keeps the order of the indexes and leaves out those the model has no line for.
ETOrderItemList ETOrderProxyView::orderItemsOf(const QModelIndexList &indexes) const
{
    ETOrderItemList items;
    for (const QModelIndex &index : indexes) {
        if (ETOrderItem *item = m_model->orderItem(index))
            items.append(item);
    }
    return items;
}

ETOrderItemList ETOrderProxyView::selectedOrderItems() const
{
    return orderItemsOf(selectionModel()->selectedIndexes());
}

void ETOrderProxyView::removeSelectedOrderItems()
{
    // The lines are collected before the call, as the selection shrinks while rows leave the
    // model.
    m_model->removeOrderItems(selectedOrderItems());
}

void ETOrderProxyView::changeOptimisationInSelectedItems(bool on)
{
    m_model->changeOptimisation(selectedOrderItems(), on);
}

void ETOrderProxyView::updateAmountsInSelectedItems(int amount)
{
    m_model->updateAmounts(selectedOrderItems(), amount);
}

void ETOrderProxyView::updateCroppingInSelectedItems(ETCropType cropType)
{
    m_model->updateCropping(selectedOrderItems(), cropType);
}

void ETOrderProxyView::changeProductsInSelectedItems(const QString &name)
{
    m_model->changeProducts(selectedOrderItems(), name);
}

// Passes on the change, not the whole selection: with line A selected, adding B gives B as
// selected and nothing as deselected; clicking C alone then gives C, with A and B as deselected.
void ETOrderProxyView::convertSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    ETOrderItemList now;
    for (const QModelIndex &index : selected.indexes()) {
        if (auto *item = index.data(ETOrderProxy::OrderItemRole).value<ETOrderItem *>())
            now.append(item);
    }
    ETOrderItemList before;
    for (const QModelIndex &index : deselected.indexes()) {
        if (auto *item = index.data(ETOrderProxy::OrderItemRole).value<ETOrderItem *>())
            before.append(item);
    }
    // The list arguments choose the signal; the slot of the same name takes QItemSelection and
    // leads here.
    emit selectionChanged(now, before);
}

void ETOrderProxyView::iconsResized(const QSize &size)
{
    setIconSize(size);
    setGridSize(size + QSize(10, 10));
}

void ETOrderProxyView::edit(const QModelIndex &index)
{
    ETOrderItem *item = m_model->orderItem(index);
    auto *photo = item ? qobject_cast<ETImage *>(item->item()) : nullptr;
    if (!photo)
        return;
    // The window starts from the line's own setting and may change this copy; when it answers
    // false, the line stays as it was.
    bool labCorrection = item->optimization();
    ETImage *changed = nullptr;
    if (!ETEditWindowEasyCorrect::correctPhoto(photo, &labCorrection, &changed, this))
        return;
    // Budget prints are always optimised.
    const bool budget = item->order() && item->order()->isBudgetPrintOrder();
    // Set before replacePicture(), which carries the optimisation over from the old line to the
    // new one.
    item->setEnableOptimization(budget ? item->optimization() : labCorrection);
    if (!changed)
        return;
    // Photos live as long as the registry; the lines only name them.
    changed->setParent(ETItemRegistry::instance());
    changed->image(ETImageCacheMidRes, 2, 0, nullptr);
    // The order may refuse the new line; the old one then stays, with the optimisation set above.
    m_model->replacePicture(item, changed);
}

void ETOrderProxyView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    convertSelectionChanged(selected, deselected);
}

void ETOrderProxyView::selectLastItem()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QModelIndex last = m_model->index(rows - 1);
    // ClearAndSelect drops the earlier selection, and the new current line gets its editor through
    // the CurrentChanged trigger.
    selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
}

void ETOrderProxyView::checkSelection()
{
    emit somethingSelected(selectionModel()->hasSelection());
}
