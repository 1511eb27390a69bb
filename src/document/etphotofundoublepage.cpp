/*
 * Answers questions about a spread by combining its up to three pages, any of which may be null.
 * Sizes treat a missing page as (0, 0), and pages() filters out the missing ones, so loops over
 * its result need no null check. The direction comes from the page list and decides which
 * dimensions are added and which are compared. Nothing is cached, so each answer reflects the
 * pages at the time of the call.
 */
#include "document/etphotofundoublepage.h"

#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"

#include <QMimeData>

ETPhotoFunDoublePage::ETPhotoFunDoublePage(ETPhotoFunPage *left, ETPhotoFunPage *right, ETPhotoFunPage *spine)
    : m_left(left), m_right(right), m_spine(spine)
{
}

QSize ETPhotoFunDoublePage::leftPageSize() const
{
    return m_left ? m_left->size() : QSize(0, 0);
}

QSize ETPhotoFunDoublePage::rightPageSize() const
{
    return m_right ? m_right->size() : QSize(0, 0);
}

QSize ETPhotoFunDoublePage::spineSize() const
{
    return m_spine ? m_spine->size() : QSize(0, 0);
}

QSize ETPhotoFunDoublePage::shownSpineSize(const QSize &spine, int coverBreadth, bool horizontal)
{
    // Without a cover size there is nothing to cut against; a limit of 0 would make the spine
    // vanish.
    if (coverBreadth <= 0)
        return spine;
    // Side by side, a spine of 100 x 3100 with covers 3000 high is shown as 100 x 3000. Stacked,
    // the width is limited instead.
    return horizontal ? QSize(spine.width(), qMin(spine.height(), coverBreadth))
                      : QSize(qMin(spine.width(), coverBreadth), spine.height());
}

QSize ETPhotoFunDoublePage::shownSpineSize() const
{
    const bool horizontal = isHorizontal();
    const QSize left = leftPageSize();
    const QSize right = rightPageSize();
    // The larger cover sets the limit, so one missing cover, which counts as 0, does not shorten
    // the spine.
    const int covers = horizontal ? qMax(left.height(), right.height()) : qMax(left.width(), right.width());
    return shownSpineSize(spineSize(), covers, horizontal);
}

QSize ETPhotoFunDoublePage::size() const
{
    const QSize left = leftPageSize();
    const QSize spine = shownSpineSize();
    const QSize right = rightPageSize();
    // Covers of 2000 x 3000 with a shown spine of 100 x 3000 give 4100 x 3000.
    if (isHorizontal())
        return QSize(left.width() + spine.width() + right.width(),
                     qMax(left.height(), qMax(spine.height(), right.height())));
    return QSize(qMax(left.width(), qMax(spine.width(), right.width())),
                 left.height() + spine.height() + right.height());
}

QList<ETPhotoFunPage *> ETPhotoFunDoublePage::pages() const
{
    QList<ETPhotoFunPage *> result;
    for (ETPhotoFunPage *page : {m_left, m_spine, m_right}) {
        if (page)
            result << page;
    }
    return result;
}

bool ETPhotoFunDoublePage::isCoverDoublePage() const
{
    // The spine is not asked, so a spread with nothing but a spine is no cover spread.
    return (m_left && m_left->isCover()) || (m_right && m_right->isCover());
}

bool ETPhotoFunDoublePage::isNormal() const
{
    return m_left && m_right && m_left->isNormalPage() && m_right->isNormalPage();
}

bool ETPhotoFunDoublePage::containsEmptyPage() const
{
    return (m_left && m_left->pageType() == ETPhotoFunPageProperties::EmptyPage)
        || (m_right && m_right->pageType() == ETPhotoFunPageProperties::EmptyPage);
}

bool ETPhotoFunDoublePage::hasContent() const
{
    // The spine counts here too: content on it alone is enough.
    for (const ETPhotoFunPage *page : pages()) {
        if (!page->areas().hasNoContent() || page->hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask))
            return true;
    }
    return false;
}

bool ETPhotoFunDoublePage::hasBackgroundTemplate(int contentTypeMask) const
{
    for (const ETPhotoFunPage *page : pages()) {
        if (page->hasTemplateOfType(contentTypeMask))
            return true;
    }
    return false;
}

bool ETPhotoFunDoublePage::isHorizontal() const
{
    // Pages without a page list are passed over, so one detached page does not decide the
    // direction.
    for (const ETPhotoFunPage *page : {m_left, m_right, m_spine}) {
        if (page && page->model())
            return page->model()->isHorizontal();
    }
    return true;
}

bool ETPhotoFunDoublePage::canDrop(const QMimeData *data) const
{
    if (!data)
        return false;
    if (data->hasFormat(ETPhotoFunDoublePage::mimeType())) {
        // Missing pages do not stand in the way, and the spine is not looked at.
        for (const ETPhotoFunPage *page : {m_left, m_right}) {
            if (page && (page->isCover() || page->pageType() == ETPhotoFunPageProperties::EmptyPage))
                return false;
        }
        return true;
    }
    // One accepting page is enough. Each page is asked through its own list with its index there
    // and an empty area list.
    for (ETPhotoFunPage *page : {m_left, m_right, m_spine}) {
        if (!page || !page->model())
            continue;
        ETPhotoFunPageListModel *list = page->model();
        if (list->canDropOnPage(list->indexOf(page), data, ETPhotoFunAreaList()))
            return true;
    }
    return false;
}
