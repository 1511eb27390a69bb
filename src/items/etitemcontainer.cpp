/*
 * Runs changes of an ordered item list through two primitives. Adding goes through insert, which
 * asks accepts first and connects the item; removing given items goes through take, which
 * disconnects it. The operations around them then refresh the pool copy, call update and emit
 * their signals. removeFrom, removeAll and move edit the list directly, and the first two drop the
 * connections themselves.
 */
#include "items/etitemcontainer.h"

#include "core/etuserprogress.h"
#include "core/etuserquestions.h"

ETItemContainer::ETItemContainer(const QString &visibleDescription, bool copied, int id, QObject *parent)
    : ETAbstractItem(visibleDescription, copied, id, parent)
{
}

ETItemContainer::~ETItemContainer() = default;

bool ETItemContainer::containsId(int id) const
{
    if (id == this->id())
        return true;
    // Asks each item in turn, so an id inside a nested container is found too; itemWithKey looks
    // at the direct items only.
    for (const ETAbstractItem *item : m_items) {
        if (item->containsId(id))
            return true;
    }
    return false;
}

QImage ETItemContainer::fullImage()
{
    return m_items.isEmpty() ? QImage() : m_items.first()->fullImage();
}

QImage ETItemContainer::scaledImage(const QSize &size)
{
    return m_items.isEmpty() ? QImage() : m_items.first()->scaledImage(size);
}

QString ETItemContainer::pictureFile() const
{
    return m_items.isEmpty() ? QString() : m_items.first()->pictureFile();
}

bool ETItemContainer::addItems(const ETItemList &items, ETAbstractItem *before)
{
    // A copy: the caller may hand in a list that the insertions change.
    const ETItemList toInsert = items;
    const std::unique_ptr<ETUserProgress> progress = ETUserProgress::create();
    progress->open(tr("Kopiere Bilder"), int(toInsert.size()), 0);
    int failures = 0;
    for (ETAbstractItem *item : toInsert) {
        progress->increaseProgress(1);
        if (!insert(item, before))
            ++failures;
        else if (!before)
            emit newItemInContainer(this, item);
        // Cancelling keeps what is already inserted. The items not reached do not count as
        // failures, so the result can still be true.
        if (progress->wasCanceled())
            break;
    }
    progress->close(0);
    // Done once for the whole batch, not per item as in append and insertAt.
    copyToPool(false);
    if (before)
        emit everythingChanged();
    if (failures > 0)
        ETUserQuestions::instance()->warnImagesNotInserted(failures);
    update();
    return failures == 0;
}

bool ETItemContainer::insertAt(ETAbstractItem *item, int index)
{
    ETAbstractItem *before = index >= 0 && index < count() ? m_items.at(index) : nullptr;
    if (!insert(item, before))
        return false;
    announceInsertion(item);
    return true;
}

bool ETItemContainer::append(ETAbstractItem *item)
{
    if (!insert(item, nullptr))
        return false;
    announceInsertion(item);
    return true;
}

void ETItemContainer::announceInsertion(ETAbstractItem *item)
{
    copyToPool(false);
    emit newItemInContainer(this, item);
    update();
}

bool ETItemContainer::move(const ETItemList &items, ETAbstractItem *reference)
{
    const ETItemList toMove = items;
    if (!m_items.contains(reference))
        return false;
    // All items are checked before the first one moves, so a refusal leaves the order untouched.
    for (ETAbstractItem *item : toMove) {
        if (!m_items.contains(item))
            return false;
    }
    // Both indexes are looked up anew for each item, since every move shifts them. In A B C D with
    // reference C, moving D gives A B D C, while moving A gives B C A D.
    for (ETAbstractItem *item : toMove)
        m_items.move(m_items.indexOf(item), m_items.indexOf(reference));
    copyToPool(false);
    update();
    emit everythingChanged();
    return true;
}

void ETItemContainer::removeFrom(int index)
{
    if (index < 0 || index >= count())
        return;
    const ETItemList dropped = m_items.mid(index);
    // The list is shortened first, so that the check below sees only the occurrences that remain.
    m_items.remove(index, count() - index);
    // An item held twice keeps relaying while one occurrence stays.
    for (ETAbstractItem *item : dropped) {
        if (!m_items.contains(item))
            disconnectItem(item);
    }
}

void ETItemContainer::removeLast(int count)
{
    // With 5 items and a count of 2 this drops from index 3 on. A count above 5 gives a negative
    // index, which removeFrom ignores, so nothing is dropped then.
    removeFrom(this->count() - count);
}

ETAbstractItem *ETItemContainer::insert(ETAbstractItem *item, ETAbstractItem *before)
{
    if (!item || !accepts(item))
        return nullptr;
    // A reference that is not held has index -1, which qMax raises to 0.
    if (!before)
        m_items.append(item);
    else
        m_items.insert(qMax(0, int(m_items.indexOf(before))), item);
    connectItem(item);
    return item;
}

bool ETItemContainer::take(ETAbstractItem *item)
{
    if (m_items.lastIndexOf(item) < 0)
        return false;
    // One disconnect is enough, because connectItem makes at most one connection per item and
    // removeAll leaves no occurrence behind.
    disconnectItem(item);
    m_items.removeAll(item);
    return true;
}

ETAbstractItem *ETItemContainer::itemWithKey(int id) const
{
    for (ETAbstractItem *item : m_items) {
        if (item->id() == id)
            return item;
    }
    return nullptr;
}

ETAbstractItem *ETItemContainer::firstItem() const
{
    return m_items.isEmpty() ? nullptr : m_items.first();
}

void ETItemContainer::removeAll()
{
    for (ETAbstractItem *item : std::as_const(m_items))
        disconnectItem(item);
    // The copy outlives the clearing below. During clearAll the container still holds its items,
    // though their changes are no longer relayed.
    const ETItemList former = m_items;
    emit clearAll(this, former);
    m_items.clear();
    copyToPool(false);
    update();
    emit everythingChanged();
}

void ETItemContainer::remove(const ETItemList &items, bool emitSignal)
{
    // A copy, because the caller may pass items() itself, which shrinks with every removal.
    const ETItemList toRemove = items;
    for (ETAbstractItem *item : toRemove)
        remove(item, emitSignal);
}

void ETItemContainer::remove(const ETItemList &items)
{
    remove(items, true);
}

bool ETItemContainer::remove(ETAbstractItem *item, bool emitSignal)
{
    if (!take(item))
        return false;
    copyToPool(false);
    update();
    if (emitSignal)
        emit itemRemovedFromContainer(this, item);
    return true;
}

bool ETItemContainer::remove(ETAbstractItem *item)
{
    return remove(item, true);
}

ETItemList ETItemContainer::itemsWithClass(const QString &className) const
{
    const QByteArray name = className.toLatin1();
    ETItemList found;
    for (ETAbstractItem *item : m_items) {
        // Matches by the meta-object's class name, so items of derived classes are found as well.
        if (item->inherits(name.constData()))
            found.append(item);
    }
    return found;
}

void ETItemContainer::createIcon()
{
    setIcon(brokenImageIcon());
}

void ETItemContainer::connectItem(ETAbstractItem *item)
{
    // The unique connection keeps an item that is held twice from relaying each change twice.
    connect(item, &ETAbstractItem::itemChanged, this, &ETAbstractItem::itemChanged, Qt::UniqueConnection);
}

void ETItemContainer::disconnectItem(ETAbstractItem *item)
{
    disconnect(item, &ETAbstractItem::itemChanged, this, &ETAbstractItem::itemChanged);
}
