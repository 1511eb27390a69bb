/*
 * Undo and redo for single areas, driven by mementos that lead to the area, its page and its saved
 * state. The modify command holds two mementos and applies one per direction; the new and remove
 * commands hold one, move the area on or off its page and apply it when the area comes back. They
 * store no area or page pointer themselves: lookups go through a cast of the memento, and when
 * that gives null, undo and redo do nothing.
 */
#include "document/etcommandarea.h"

#include "document/etmementoarea.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunpage.h"

ETCommandModifyArea::ETCommandModifyArea(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after)
    : ETCommand(text)
    , m_before(before)
    , m_after(after)
{
}

// Null for a missing memento and also for one of another kind, so the lookups below test the
// result before using it.
const ETMementoArea *ETCommandModifyArea::before() const
{
    return dynamic_cast<const ETMementoArea *>(m_before.get());
}

const ETMementoArea *ETCommandModifyArea::after() const
{
    return dynamic_cast<const ETMementoArea *>(m_after.get());
}

void ETCommandModifyArea::undo()
{
    // The area is taken from the same memento that is applied to it, so state and target cannot
    // come from different snapshots.
    if (ETPhotoFunArea *area = areaBefore())
        area->applyMemento(m_before.get());
}

void ETCommandModifyArea::redo()
{
    if (ETPhotoFunArea *area = areaAfter())
        area->applyMemento(m_after.get());
}

ETPhotoFunPage *ETCommandModifyArea::page(bool after) const
{
    return after ? pageAfter() : pageBefore();
}

bool ETCommandModifyArea::isEmpty()
{
    // The null tests come first because equals() is called through m_before. ETCommandModifyPage
    // relies on this result to leave out unchanged areas.
    return !m_before || !m_after || m_before->equals(m_after.get());
}

ETPhotoFunArea *ETCommandModifyArea::areaBefore() const
{
    return before() ? before()->area() : nullptr;
}

ETPhotoFunArea *ETCommandModifyArea::areaAfter() const
{
    return after() ? after()->area() : nullptr;
}

ETPhotoFunPage *ETCommandModifyArea::pageBefore() const
{
    return before() ? before()->page() : nullptr;
}

ETPhotoFunPage *ETCommandModifyArea::pageAfter() const
{
    return after() ? after()->page() : nullptr;
}

int ETCommandModifyArea::type() const
{
    return ModifyAreaType;
}

ETMementoList ETCommandModifyArea::mementos() const
{
    return {m_before, m_after};
}

ETCommandNewArea::ETCommandNewArea(const QString &text, const ETMementoPtr &area)
    : ETCommand(text)
    , m_memento(area)
{
}

const ETMementoArea *ETCommandNewArea::memento() const
{
    return dynamic_cast<const ETMementoArea *>(m_memento.get());
}

void ETCommandNewArea::undo()
{
    ETPhotoFunPage *page = pageBefore();
    ETPhotoFunArea *area = areaAfter();
    // The false must stay: the object is kept, and redo() puts that same object back through the
    // memento.
    if (page && area)
        page->deleteArea(area, false);
}

void ETCommandNewArea::redo()
{
    ETPhotoFunPage *page = pageBefore();
    ETPhotoFunArea *area = areaAfter();
    if (!page || !area)
        return;
    // Back on the page first, restored second, so the memento has the last word on the area's
    // state.
    page->addArea(area, true);
    area->applyMemento(m_memento.get());
}

ETPhotoFunPage *ETCommandNewArea::page(bool) const
{
    return pageBefore();
}

bool ETCommandNewArea::isEmpty()
{
    return !m_memento;
}

// Before this command the area was not on the page, hence null; undo() and redo() both use
// areaAfter().
ETPhotoFunArea *ETCommandNewArea::areaBefore() const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandNewArea::areaAfter() const
{
    return memento() ? memento()->area() : nullptr;
}

ETPhotoFunPage *ETCommandNewArea::pageBefore() const
{
    return memento() ? memento()->page() : nullptr;
}

// Adding an area does not change which page it concerns, so both sides give the same one.
ETPhotoFunPage *ETCommandNewArea::pageAfter() const
{
    return pageBefore();
}

int ETCommandNewArea::type() const
{
    return NewAreaType;
}

ETMementoList ETCommandNewArea::mementos() const
{
    return {m_memento};
}

ETCommandRemoveArea::ETCommandRemoveArea(const QString &text, const ETMementoPtr &area, int index)
    : ETCommand(text)
    , m_memento(area)
    , m_index(index)
{
}

const ETMementoArea *ETCommandRemoveArea::memento() const
{
    return dynamic_cast<const ETMementoArea *>(m_memento.get());
}

void ETCommandRemoveArea::undo()
{
    ETPhotoFunPage *page = pageBefore();
    ETPhotoFunArea *area = areaBefore();
    if (!page || !area)
        return;
    // A negative index becomes the current count: with three areas on the page, -1 inserts at 3,
    // behind the last. Other values are passed on unchanged.
    page->insertArea(area, m_index < 0 ? page->areas().size() : m_index);
    area->applyMemento(m_memento.get());
}

void ETCommandRemoveArea::redo()
{
    ETPhotoFunPage *page = pageBefore();
    // The area has to come from areaBefore(), since areaAfter() is null for a removal.
    ETPhotoFunArea *area = areaBefore();
    if (page && area)
        page->deleteArea(area, false);
}

ETPhotoFunPage *ETCommandRemoveArea::page(bool) const
{
    return pageBefore();
}

bool ETCommandRemoveArea::isEmpty()
{
    return !m_memento;
}

ETPhotoFunArea *ETCommandRemoveArea::areaBefore() const
{
    return memento() ? memento()->area() : nullptr;
}

ETPhotoFunArea *ETCommandRemoveArea::areaAfter() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandRemoveArea::pageBefore() const
{
    return memento() ? memento()->page() : nullptr;
}

ETPhotoFunPage *ETCommandRemoveArea::pageAfter() const
{
    return pageBefore();
}

int ETCommandRemoveArea::type() const
{
    return RemoveAreaType;
}

ETMementoList ETCommandRemoveArea::mementos() const
{
    return {m_memento};
}
