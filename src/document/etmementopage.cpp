/*
 * Groups area mementos into pages, and page mementos into bundles and page lists. Comparison is
 * strict about identity at the upper levels: a page list compares its page mementos as pointers, a
 * page its background memento, while the areas of a page are compared by content.
 */
#include "document/etmementopage.h"

#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"

ETMementoPage::ETMementoPage(ETPhotoFunPage *page, int pageType, const ETMementoPtr &background,
                             const ETMementoList &areas)
    : m_page(page, true)
    , m_pageType(pageType)
    , m_background(background)
    , m_areas(areas)
{
}

int ETMementoPage::type() const
{
    return PageType;
}

bool ETMementoPage::equals(const ETMemento *other) const
{
    if (!other || other->type() != type())
        return false;
    const auto *page = static_cast<const ETMementoPage *>(other);
    return m_pageType == page->m_pageType && m_background == page->m_background && m_areas.equals(page->m_areas);
}

// Differs from equals() in the background: its contents are compared, and both must be present, so
// two pages without a background memento are not alike here. Areas must match in number and order
// in both methods.
bool ETMementoPage::sameState(const ETMementoPage &other) const
{
    return m_pageType == other.m_pageType && m_background && other.m_background
        && m_background->equals(other.m_background.get()) && m_areas.equals(other.m_areas);
}

ETPhotoFunPage *ETMementoPage::page() const
{
    return m_page.get();
}

ETMementoPageBundle::ETMementoPageBundle(const ETMementoList &pages)
    : m_pages(pages)
{
}

int ETMementoPageBundle::type() const
{
    return PageBundleType;
}

ETMementoPageListModel::ETMementoPageListModel(ETPhotoFunPageListModel *model, const ETMementoList &pages)
    : m_model(model)
    , m_pages(pages)
{
}

int ETMementoPageListModel::type() const
{
    return PageListModelType;
}

// Order counts as well as identity: the same two page mementos listed as A, B and as B, A make
// different page lists, which is how a moved page shows up as a change.
bool ETMementoPageListModel::equals(const ETMemento *other) const
{
    if (!other || other->type() != type())
        return false;
    const auto *pageList = static_cast<const ETMementoPageListModel *>(other);
    // The page mementos themselves, not their contents.
    return m_model == pageList->m_model && m_pages == pageList->m_pages;
}

ETPhotoFunPageListModel *ETMementoPageListModel::model() const
{
    return m_model.data();
}
