#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class ETImage;
class ETPhotoFunArea;
class ETPageEditor;
class ETPhotoFunPage;

// A row of pages laid side by side from left to right in list order, each as wide as its
// size and all top-aligned, with the queries the editor runs over such a row (the pages of
// a spread, for instance). A value; it owns its pages only for deletePages().
class ETPhotoFunPageList
{
public:
    ETPhotoFunPageList() = default;
    ETPhotoFunPageList(const QList<ETPhotoFunPage *> &pages);

    qsizetype count() const { return m_pages.size(); }
    ETPhotoFunPage *at(qsizetype index) const { return m_pages.at(index); }
    void append(ETPhotoFunPage *page) { m_pages.append(page); }
    bool contains(const ETPhotoFunPage *page) const;
    QList<ETPhotoFunPage *> pages() const { return m_pages; }
    QList<ETPhotoFunPage *>::const_iterator begin() const { return m_pages.cbegin(); }
    QList<ETPhotoFunPage *>::const_iterator end() const { return m_pages.cend(); }

    // (x, 0), x the widths of the pages before it; the origin, with a warning, for a page
    // not in the list.
    QPoint getPagePosition(const ETPhotoFunPage *page) const;
    QPoint mapToPage(const QPoint &point, const ETPhotoFunPage *page) const;
    // The widths summed and the largest height; invalid for an empty list.
    QSize size() const;
    ETPhotoFunPage *pageAt(const QPoint &point) const;
    ETPhotoFunArea *areaAt(const QPoint &point) const;
    // The first area on any page whose rectangle is exactly that one.
    ETPhotoFunArea *areaWithRect(const QRect &rect) const;
    // The image area after the area on its page; after a page's last one, the first image
    // area of the next page (null when that page has none).
    ETPhotoFunArea *nextImageArea(const ETPhotoFunArea *area) const;
    int countImageAreas(const ETPhotoFunArea *from, bool onlyEmpty) const;
    // Fills the pages' image areas from startArea's page on (the first page when null), the
    // pictures running on from page to page; nothing for a start area on no page of the
    // list. The number of pictures taken.
    int insertImages(ETPageEditor *controller, const QList<ETImage *> &images, ETPhotoFunArea *startArea,
                     bool withTexts, bool onlyEmpty);

    void clearContent();
    // Deletes every page and empties the list.
    void deletePages();
    // Empties the list; the pages stay.
    void clear() { m_pages.clear(); }
    // No area has content and no page a theme content.
    bool hasNoContent() const;
    bool anyPageHasTemplateOfType(int mask) const;
    bool anyPageHasImageBackground() const;
    bool anyPageIsCover() const;
    // No page's content background is another than "Weiß".
    bool allBackgroundsWhite() const;

private:
    QList<ETPhotoFunPage *> m_pages;
};
