/*
 * Derives a memento's kind from its virtual type code, and searches and compares lists of shared
 * mementos. The kind tests go through type(), so a subclass that overrides it gets them all right
 * without further work.
 */
#include "document/etmemento.h"

#include "document/etmementoarea.h"
#include "document/etmementopage.h"

ETMemento::~ETMemento() = default;

int ETMemento::type() const
{
    return BaseType;
}

// Type codes are single bits, so a mask may join several kinds: AreaType | PageType is 6, and a
// page's code 4 gives 6 & 4 = 4, a match.
bool ETMemento::isType(int mask) const
{
    return (mask & type()) > 0;
}

bool ETMemento::isArea() const
{
    return isType(AreaType);
}

bool ETMemento::isPage() const
{
    return isType(PageType);
}

bool ETMemento::isPageBundle() const
{
    return isType(PageBundleType);
}

bool ETMemento::isPageListModel() const
{
    return isType(PageListModelType);
}

bool ETMemento::equals(const ETMemento *) const
{
    return true;
}

bool ETMementoList::equals(const ETMementoList &other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const ETMementoPtr &mine = at(i);
        const ETMementoPtr &theirs = other.at(i);
        // A shared memento settles the pair without a comparison, and so do two nulls; past this
        // point a single null means a difference.
        if (mine == theirs)
            continue;
        if (!mine || !theirs || !mine->equals(theirs.get()))
            return false;
    }
    return true;
}

qsizetype ETMementoList::findAreaMemento(const ETPhotoFunArea *area) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        // The cast gives null for an empty entry and for other kinds, so mixed lists can be
        // searched.
        const auto *memento = dynamic_cast<const ETMementoArea *>(at(i).get());
        if (memento && memento->area() == area)
            return i;
    }
    return size();
}

ETMementoPtr ETMementoList::findPageMemento(const ETPhotoFunPage *page) const
{
    for (const ETMementoPtr &memento : *this) {
        const auto *pageMemento = dynamic_cast<const ETMementoPage *>(memento.get());
        if (pageMemento && pageMemento->page() == page)
            return memento;
    }
    return nullptr;
}
