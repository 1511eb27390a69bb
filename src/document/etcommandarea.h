#pragma once

#include "document/etcommand.h"
#include "document/etmemento.h"

class ETMementoArea;

// A change of one area: undo applies the memento taken before, redo the one taken after.
// Empty when a memento is missing or the two are equal.
class ETCommandModifyArea : public ETCommand
{
public:
    ETCommandModifyArea(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    bool isEmpty() override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    const ETMementoArea *before() const;
    const ETMementoArea *after() const;

    ETMementoPtr m_before;
    ETMementoPtr m_after;
};

// An area added to its page: undo takes it off (keeping the object), redo puts it back on
// top of its kind and restores it.
class ETCommandNewArea : public ETCommand
{
public:
    ETCommandNewArea(const QString &text, const ETMementoPtr &area);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    bool isEmpty() override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    const ETMementoArea *memento() const;

    ETMementoPtr m_memento;
};

// An area taken off its page: undo puts it back at the index of the page's list (-1
// appends) and restores it, redo takes it off again.
class ETCommandRemoveArea : public ETCommand
{
public:
    ETCommandRemoveArea(const QString &text, const ETMementoPtr &area, int index);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    bool isEmpty() override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    const ETMementoArea *memento() const;

    ETMementoPtr m_memento;
    int m_index;
};
