#pragma once

#include "catalog/etproducttype.h"
#include "templates/etphotofuntemplatelayoutinfo.h"

#include <QList>
#include <QMap>

class ETImage;
class ETPhotoFunTemplate;

// Picks the page layouts of the automatic photo book: the book type's layouts without text
// areas, by their number of picture frames, limited to the kinds the customer allowed
// (space-saving, loose, turned or overlapping, panorama frames). Of the layouts for a page's
// pictures it takes the one whose portrait frames match the portrait pictures best, and
// equally good layouts take turns.
class ETLayoutChooser
{
public:
    // The layout choice bits of the automatic photo book's options.
    enum Flag {
        SpaceSaving = 1,
        Loose = 2,
        RotatedOrOverlapping = 4,
        Panorama = 8,
    };

    // Share of the page above which a layout counts as space-saving.
    static constexpr double DenseCoverage = 0.75;
    // Layouts below this share are never taken, unless nothing else is left.
    static constexpr double LeastCoverage = 0.4;
    static constexpr double WidestFrame = 16.0 / 9.0;
    // The list asked for when none has the pictures' number of frames.
    static constexpr int FallbackImageCount = 12;

    ETLayoutChooser(const ETProductType &productType, int layoutMask);
    // Files the summaries as they are given, then filters them by the mask.
    ETLayoutChooser(const QList<ETPhotoFunTemplateLayoutInfo> &summaries, int layoutMask);

    // The layout for the pictures; null when the book type has none for them.
    ETPhotoFunTemplate *chooseLayout(const QList<ETImage *> &pictures);
    // The pictures in the order of the layout's frames: each frame takes the first remaining
    // picture of its shape (portrait frames upright pictures, the others wide or square
    // ones), else the first remaining one. Without layout or pictures they stay as they are.
    static QList<ETImage *> assignPictures(const QList<ETImage *> &pictures, const ETPhotoFunTemplate *layout);

    // The summaries filed for the number of frames, in their current order.
    QList<ETPhotoFunTemplateLayoutInfo> summaries(int imageCount) const { return m_layouts.value(imageCount); }

    // The number of filter tests the summary fails under the mask (0: it stays).
    static int failedTests(const ETPhotoFunTemplateLayoutInfo &summary, int layoutMask);
    // Applies the mask to one list; a list that would end up empty keeps the summary that
    // fails the fewest tests (then the one with coverage nearest DenseCoverage, the first
    // on ties).
    static QList<ETPhotoFunTemplateLayoutInfo> filtered(const QList<ETPhotoFunTemplateLayoutInfo> &list, int layoutMask);

private:
    void file(const ETPhotoFunTemplateLayoutInfo &summary);
    void filterAll(int layoutMask);

    QMap<int, QList<ETPhotoFunTemplateLayoutInfo>> m_layouts;
};
