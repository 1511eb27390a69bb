#pragma once

#include <QList>

#include <memory>

class ETMemento;
class ETPhotoFunArea;
class ETPhotoFunPage;

// Mementos are shared: a page memento's area mementos are also held by the commands built
// from it, and the last holder frees them.
using ETMementoPtr = std::shared_ptr<ETMemento>;

// An in-memory snapshot of one element of a photo-product document (an area, a page, a
// page bundle, the page list or the document), taken before and after a change so that the
// change can be undone and redone. Mementos never change after construction.
class ETMemento
{
public:
    // Type codes; the area kinds share one, the two document kinds carry their own.
    enum Type {
        BaseType = 1,
        AreaType = 2,
        PageType = 4,
        PageBundleType = 8,
        FotoBookModelType = 16,
        PageListModelType = 32,
        CalendarModelType = 64,
    };

    ETMemento() = default;
    ETMemento(const ETMemento &) = default;
    ETMemento &operator=(const ETMemento &) = delete;
    virtual ~ETMemento();

    virtual int type() const;
    virtual bool isType(int mask) const;
    virtual bool isArea() const;
    virtual bool isPage() const;
    virtual bool isPageBundle() const;
    virtual bool isPageListModel() const;
    // Whether the two snapshots describe the same state; only asked of two mementos of the
    // same element.
    virtual bool equals(const ETMemento *other) const;
};

// A list of shared mementos.
class ETMementoList : public QList<ETMementoPtr>
{
public:
    using QList<ETMementoPtr>::QList;

    // Same length and pairwise equal, in order.
    bool equals(const ETMementoList &other) const;
    // The index of the first area memento of the area; size() when there is none.
    qsizetype findAreaMemento(const ETPhotoFunArea *area) const;
    // The first page memento of the page; null when there is none.
    ETMementoPtr findPageMemento(const ETPhotoFunPage *page) const;
};
