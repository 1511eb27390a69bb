#pragma once

#include "items/etabstractitem.h"
#include "items/etitemlist.h"

// An item holding an ordered list of other items; the basket's orders derive from it.
//
// The container owns none of its items: removing one or destroying the container deletes
// nothing. A change of a held item (itemChanged) is repeated by the container's own
// itemChanged. insert and take change only the list; the other operations also refresh the
// pool copy, call update and announce the change as their comments say.
class ETItemContainer : public ETAbstractItem
{
    Q_OBJECT

public:
    ETItemContainer(const QString &visibleDescription, bool copied, int id, QObject *parent = nullptr);
    ~ETItemContainer() override;

    bool containsId(int id) const override;
    // Those of the first held item; a null image when the container is empty.
    QImage fullImage() override;
    QImage scaledImage(const QSize &size) override;
    QString pictureFile() const override;

    // Called after every change of the list.
    virtual void update() = 0;
    // Inserts the items before `before` (appends them without it), with a progress dialog.
    // Without a reference every accepted item is announced by newItemInContainer, with one
    // the whole insertion by everythingChanged. Refused items are counted and reported to
    // the user; true only when none was refused.
    virtual bool addItems(const ETItemList &items, ETAbstractItem *before);
    // An index below 0 or at or beyond the count appends. Announced by newItemInContainer.
    virtual bool insertAt(ETAbstractItem *item, int index);
    // Announced by newItemInContainer.
    virtual bool append(ETAbstractItem *item);
    // Moves each item in turn to the index the reference has at that moment (an item in
    // front of the reference ends up behind it). Refused (false, nothing changed) when the
    // reference or one of the items is not held. Announced by everythingChanged.
    virtual bool move(const ETItemList &items, ETAbstractItem *reference);
    // Drops every item from the index on, silently.
    virtual void removeFrom(int index);
    // Drops the last count items, silently.
    virtual void removeLast(int count);
    // Puts the item in front of `before`; at the end without a reference and at the front
    // when the reference is not held. Null when accepts refuses the item.
    virtual ETAbstractItem *insert(ETAbstractItem *item, ETAbstractItem *before);
    // Takes every occurrence of the item out of the list; whether it was held.
    virtual bool take(ETAbstractItem *item);
    // Whether the item may be held.
    virtual bool accepts(ETAbstractItem *item) = 0;

    const ETItemList &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    int indexOf(ETAbstractItem *item) const { return int(m_items.indexOf(item)); }
    // The first held item with that id, or null.
    ETAbstractItem *itemWithKey(int id) const;
    ETAbstractItem *firstItem() const;

public slots:
    // Announced by clearAll(this, the former items), then everythingChanged.
    virtual void removeAll();
    virtual void remove(const ETItemList &items, bool emitSignal);
    void remove(const ETItemList &items);
    // With emitSignal announced by itemRemovedFromContainer; whether the item was held.
    virtual bool remove(ETAbstractItem *item, bool emitSignal);
    bool remove(ETAbstractItem *item);
    // The held items that inherit the class, in list order.
    ETItemList itemsWithClass(const QString &className) const;

signals:
    void newItemInContainer(ETItemContainer *container, ETAbstractItem *item);
    void itemRemovedFromContainer(ETItemContainer *container, ETAbstractItem *item);
    void everythingChanged();
    // Never emitted by the container itself; for subclasses.
    void clearAll();
    void clearAll(ETItemContainer *container, ETItemList items);

protected:
    // The broken-image icon.
    void createIcon() override;

private:
    void connectItem(ETAbstractItem *item);
    void disconnectItem(ETAbstractItem *item);
    // The announcements of append and insertAt after a successful insertion.
    void announceInsertion(ETAbstractItem *item);

    ETItemList m_items;
};
