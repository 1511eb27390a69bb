#pragma once

#include "document/etmemento.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>

#include <memory>

class ETPhotoFunAreaList;
class ETPhotoFunPage;

// The pages shown, edited and printed together: the two pages of a spread, the parts of a
// cover, or two stacked pages of a calendar, card or gift. A value; it does not own its
// pages. Positions and sizes are in tenths of a millimetre from the top-left corner of the
// first page's inner area.
class ETPhotoFunPageBundle
{
public:
    // Empty, side by side.
    ETPhotoFunPageBundle() = default;
    explicit ETPhotoFunPageBundle(bool horizontal);

    void append(ETPhotoFunPage *page) { m_pages.append(page); }
    QList<ETPhotoFunPage *> pages() const { return m_pages; }
    bool isHorizontal() const { return m_horizontal; }
    ETPhotoFunPage *firstPage() const { return m_pages.isEmpty() ? nullptr : m_pages.first(); }
    ETPhotoFunPage *lastPage() const { return m_pages.isEmpty() ? nullptr : m_pages.last(); }

    // The page's place from the inner sizes of the pages before it; (0, 0) for a page that
    // is not in the bundle.
    QPoint position(const ETPhotoFunPage *page) const;
    QPoint outerPosition(const ETPhotoFunPage *page) const;
    // A point at p on page a lies at p + offsetBetween(a, b) on page b.
    QPoint offsetBetween(const ETPhotoFunPage *a, const ETPhotoFunPage *b) const;
    // The pages' sizes combined from an invalid size (-1, -1), so the summed side comes out
    // one less than the sum of the pages.
    QSize size() const;
    QSize outerSize() const;
    // The size of an image background over the whole bundle: margins at the two ends only.
    QSize sizeWithEndMargins() const;

    ETPhotoFunAreaList areasOfType(int mask) const;
    // Whether no page carries another template of the content type than the first page.
    bool hasSameTemplate(int contentType) const;
    // The first unlocked normal or full-cover page; null when there is none.
    ETPhotoFunPage *firstNormalPage() const;
    ETMementoPtr createMemento() const;

    bool operator==(const ETPhotoFunPageBundle &other) const;
    bool operator!=(const ETPhotoFunPageBundle &other) const { return !(*this == other); }

private:
    QPoint positionFrom(const ETPhotoFunPage *page, bool outer) const;
    QSize sizeFrom(bool outer) const;

    QList<ETPhotoFunPage *> m_pages;
    bool m_horizontal = true;
};

// Every page of a document mapped to the bundle that shows it; the pages of one bundle
// share one bundle object. Lookups are by page; the bundles are listed in the order their
// pages were registered, which is page-list order for the documents.
class ETPhotoFunPageBundleMap
{
public:
    // Maps each page of a copy of the bundle to that copy, replacing earlier entries.
    void registerBundle(const ETPhotoFunPageBundle &bundle);
    // An empty bundle for a page that is not mapped.
    ETPhotoFunPageBundle bundleOf(const ETPhotoFunPage *page) const;
    // One copy of the bundle of each mapped page: a bundle of n pages appears n times.
    QList<ETPhotoFunPageBundle> bundles() const;
    void clear();

private:
    QHash<const ETPhotoFunPage *, std::shared_ptr<ETPhotoFunPageBundle>> m_bundles;
    QList<const ETPhotoFunPage *> m_order;
};
