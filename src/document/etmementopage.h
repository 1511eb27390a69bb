#pragma once

#include "document/etmemento.h"
#include "document/etmementosubject.h"

#include <QPointer>

class ETPhotoFunPageListModel;

// A page's snapshot: its page type, a fresh memento of its background and the mementos of
// its areas in area-list order. Two page mementos taken separately never compare equal
// (the background memento is compared by identity); the page diff of the commands relies
// on it.
class ETMementoPage : public ETMemento
{
public:
    ETMementoPage(ETPhotoFunPage *page, int pageType, const ETMementoPtr &background, const ETMementoList &areas);

    int type() const override;
    bool equals(const ETMemento *other) const override;
    // Whether the two snapshots show the page alike, backgrounds compared by what they hold.
    bool sameState(const ETMementoPage &other) const;

    // Null once the page has been deleted.
    ETPhotoFunPage *page() const;
    int pageType() const { return m_pageType; }
    ETMementoPtr background() const { return m_background; }
    ETMementoList areas() const { return m_areas; }

private:
    // Keeps a page that left its document alive for undo.
    ETMementoRef<ETPhotoFunPage> m_page;
    int m_pageType;
    ETMementoPtr m_background;
    ETMementoList m_areas;
};

// The snapshot of a page bundle: one page memento per page, in bundle order. It compares
// equal to any memento; the bundle command compares its page mementos instead.
class ETMementoPageBundle : public ETMemento
{
public:
    explicit ETMementoPageBundle(const ETMementoList &pages);

    int type() const override;

    ETMementoList pages() const { return m_pages; }

private:
    ETMementoList m_pages;
};

// The snapshot of a document's page list: one page memento per page, in page-list order.
// Equal only to a memento of the same model holding the very same page mementos.
class ETMementoPageListModel : public ETMemento
{
public:
    ETMementoPageListModel(ETPhotoFunPageListModel *model, const ETMementoList &pages);

    int type() const override;
    bool equals(const ETMemento *other) const override;

    // Null once the model has been deleted.
    ETPhotoFunPageListModel *model() const;
    ETMementoList pages() const { return m_pages; }

private:
    QPointer<ETPhotoFunPageListModel> m_model;
    ETMementoList m_pages;
};
