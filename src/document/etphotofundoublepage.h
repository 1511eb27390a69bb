#pragma once

#include <QList>
#include <QSize>
#include <QString>

class ETPhotoFunPage;
class QMimeData;

// One spread of a product as the customer sees it opened: the left and the right page and,
// in the first spread of a product with a spine, the spine between them. A spread only
// refers to its pages; it is built afresh from the page order whenever it is needed.
class ETPhotoFunDoublePage
{
public:
    ETPhotoFunDoublePage(ETPhotoFunPage *left = nullptr, ETPhotoFunPage *right = nullptr,
                         ETPhotoFunPage *spine = nullptr);

    ETPhotoFunPage *leftPage() const { return m_left; }
    ETPhotoFunPage *rightPage() const { return m_right; }
    ETPhotoFunPage *spinePage() const { return m_spine; }

    // The inner size of the page; (0, 0) without it.
    QSize leftPageSize() const;
    QSize rightPageSize() const;
    QSize spineSize() const;
    // The part of the spine the spread shows: no higher (side by side) or wider (stacked)
    // than its covers. A spine may reach past its covers (the extra of a hardcover's
    // board); the pages of a spread are aligned at their top (left) edges, so the part past
    // the covers' far edge is cut off. The whole spine without covers.
    QSize shownSpineSize() const;
    static QSize shownSpineSize(const QSize &spine, int coverBreadth, bool horizontal);
    // Side by side: widths added, the largest height; stacked the other way round. The
    // spine counts with its shown part.
    QSize size() const;
    // The existing pages, left to right on paper: left, spine, right.
    QList<ETPhotoFunPage *> pages() const;

    // The left or the right page is a cover part.
    bool isCoverDoublePage() const;
    // Both pages exist and are normal pages.
    bool isNormal() const;
    // The left or the right page is an empty page.
    bool containsEmptyPage() const;
    // Some page holds an area with content or a theme content.
    bool hasContent() const;
    bool hasBackgroundTemplate(int contentTypeMask) const;
    // Asks the page list of the first existing page; a spread without pages is horizontal.
    bool isHorizontal() const;
    // Spreads are taken unless a cover or an empty page is involved; other data goes to
    // the pages.
    bool canDrop(const QMimeData *data) const;

    // The drag format of a spread moved in the page strip.
    static QString mimeType() { return QStringLiteral("photoservice/doublepage"); }

private:
    ETPhotoFunPage *m_left;
    ETPhotoFunPage *m_right;
    ETPhotoFunPage *m_spine;
};
