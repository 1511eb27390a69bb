/*
 * Picks a page layout for a set of pictures and puts the pictures in the order of its frames. The
 * constructors group the layouts by their number of image areas and then thin out each group once
 * by the wishes in the mask. chooseLayout takes a layout from the group that fits the number of
 * pictures and changes that group's order, so equal calls can give different layouts. Its result
 * is meant for assignPictures, which needs none of the stored groups.
 */
#include "document/etlayoutchooser.h"

#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/etphotofuntemplateregistry.h"

#include <cmath>
#include <cstdlib>
#include <memory>

ETLayoutChooser::ETLayoutChooser(const ETProductType &productType, int layoutMask)
{
    for (ETPhotoFunTemplate *layout : ETPhotoFunTemplateRegistry::instance()->layoutTemplates(productType)) {
        // Text frames would stay empty in a book made without the customer's words.
        if (layout->areaCount(ETPhotoFunTemplateAreaDefinition::TextType) > 0)
            continue;
        // layoutInfo hands over an object to be deleted here; file keeps a copy of it.
        const std::unique_ptr<ETPhotoFunTemplateLayoutInfo> summary(layout->layoutInfo());
        file(*summary);
    }
    // Must wait until all layouts are filed, because the best of a group can only be found in the
    // whole group.
    filterAll(layoutMask);
}

ETLayoutChooser::ETLayoutChooser(const QList<ETPhotoFunTemplateLayoutInfo> &summaries, int layoutMask)
{
    for (const ETPhotoFunTemplateLayoutInfo &summary : summaries)
        file(summary);
    filterAll(layoutMask);
}

void ETLayoutChooser::file(const ETPhotoFunTemplateLayoutInfo &summary)
{
    // The key is the total number of frames: one portrait and two others go to group 3.
    m_layouts[summary.portraitImageAreaCount + summary.otherImageAreaCount].append(summary);
}

void ETLayoutChooser::filterAll(int layoutMask)
{
    for (auto it = m_layouts.begin(); it != m_layouts.end(); ++it)
        it.value() = filtered(it.value(), layoutMask);
}

int ETLayoutChooser::failedTests(const ETPhotoFunTemplateLayoutInfo &summary, int layoutMask)
{
    int failed = 0;
    const bool spaceSaving = layoutMask & SpaceSaving;
    const bool loose = layoutMask & Loose;
    // Density is tested only when exactly one of the two wishes is set: SpaceSaving then asks for
    // a coverage above DenseCoverage, Loose for one up to it. With both or neither it does not
    // matter.
    if (spaceSaving != loose && (summary.imageCoverage > DenseCoverage) != spaceSaving)
        ++failed;
    if (summary.hasRotatedOrOverlappingAreas && !(layoutMask & RotatedOrOverlapping))
        ++failed;
    if (summary.maxImageAspect > WidestFrame && !(layoutMask & Panorama))
        ++failed;
    // Counts whatever the mask says.
    if (summary.imageCoverage < LeastCoverage)
        ++failed;
    return failed;
}

QList<ETPhotoFunTemplateLayoutInfo> ETLayoutChooser::filtered(const QList<ETPhotoFunTemplateLayoutInfo> &list,
                                                              int layoutMask)
{
    const int allKinds = SpaceSaving | Loose | RotatedOrOverlapping | Panorama;
    // No wish and all wishes both mean no filtering, and a single layout is kept even if it fails.
    if (list.size() <= 1 || layoutMask == 0 || layoutMask == allKinds)
        return list;
    QList<ETPhotoFunTemplateLayoutInfo> kept;
    const ETPhotoFunTemplateLayoutInfo *fallback = nullptr;
    int fallbackFailures = 0;
    for (const ETPhotoFunTemplateLayoutInfo &summary : list) {
        const int failures = failedTests(summary, layoutMask);
        if (failures == 0)
            kept.append(summary);
        // Remembers the layout with the fewest failures, and among equals the one with the
        // coverage closest to DenseCoverage; on a full tie the earlier stays.
        const bool better = !fallback || failures < fallbackFailures
            || (failures == fallbackFailures
                && std::abs(summary.imageCoverage - DenseCoverage) < std::abs(fallback->imageCoverage - DenseCoverage));
        if (better) {
            fallback = &summary;
            fallbackFailures = failures;
        }
    }
    // Keeps a group from becoming empty, so a number of pictures that had a layout before still
    // has one.
    if (kept.isEmpty() && fallback)
        kept.append(*fallback);
    return kept;
}

ETPhotoFunTemplate *ETLayoutChooser::chooseLayout(const QList<ETImage *> &pictures)
{
    int portraits = 0;
    int others = 0;
    for (ETImage *picture : pictures) {
        // A null picture has an invalid size of -1 by -1 and counts, like a square one, among the
        // others.
        const QSize size = picture ? picture->imageSize() : QSize();
        if (size.width() < size.height())
            ++portraits;
        else
            ++others;
    }
    int count = int(pictures.size());
    int wanted = portraits;
    // value does not create a group for an unknown number, as the index operator would.
    if (m_layouts.value(count).isEmpty()) {
        count = FallbackImageCount;
        // The rarer orientation keeps its number and the other fills the rest: with 7 portraits
        // and 1 other, all frames but one should be portrait.
        wanted = others < portraits ? FallbackImageCount - std::min(others, FallbackImageCount)
                                    : std::min(portraits, FallbackImageCount);
    }
    QList<ETPhotoFunTemplateLayoutInfo> &list = m_layouts[count];
    if (list.isEmpty())
        return nullptr;
    qsizetype chosen = -1;
    int chosenDifference = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int portraitAreas = list.at(i).portraitImageAreaCount;
        const int difference = std::abs(portraitAreas - wanted);
        if (difference == 0) {
            chosen = i;
            break;
        }
        // The nearest number of portrait frames wins, and on a tie the larger: with 2 wanted, 3 is
        // taken over 1.
        if (chosen < 0 || difference < chosenDifference
            || (difference == chosenDifference && portraitAreas > list.at(chosen).portraitImageAreaCount)) {
            chosen = i;
            chosenDifference = difference;
        }
    }
    // The chosen layout goes to the end, so that equally good ones take turns.
    const ETPhotoFunTemplateLayoutInfo summary = list.takeAt(chosen);
    list.append(summary);
    return summary.photoFunTemplate;
}

QList<ETImage *> ETLayoutChooser::assignPictures(const QList<ETImage *> &pictures, const ETPhotoFunTemplate *layout)
{
    if (!layout || pictures.isEmpty())
        return pictures;
    QList<ETImage *> remaining = pictures;
    QList<ETImage *> ordered;
    for (int orientation : layout->imageAreaOrientations()) {
        if (remaining.isEmpty())
            break;
        // If no picture suits the frame, the first remaining one is taken, so no frame stays empty
        // while pictures are left.
        qsizetype pick = 0;
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            const double aspect = remaining.at(i) ? remaining.at(i)->aspectRatio() : 0.0;
            // Landscape A, portrait B and landscape C for the orientations 1 and 2 give B, A and
            // then C.
            const bool suits = orientation == 1 ? aspect < 1.0 : (orientation == 2 || orientation == 4) && aspect >= 1.0;
            if (suits) {
                pick = i;
                break;
            }
        }
        ordered.append(remaining.takeAt(pick));
    }
    // More pictures than frames: the rest keep their order behind.
    ordered.append(remaining);
    return ordered;
}
