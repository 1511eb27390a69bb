/*
 * Fits the capture-time groups of a picture tree into a given number of pages and turns each group
 * into page modifications. The records in m_records mirror the tree's groups and carry a page
 * correction each; a group's page count is always its computed need plus that correction. Call fit
 * first: it sets the gap threshold, joins small groups and then takes pages away, while makePages
 * hands out spare pages and deals the pictures. Both must get the same average and page limit,
 * because the need is recomputed from them each time and not stored.
 */
#include "document/etclusterdistributor.h"

#include "core/etlogging.h"
#include "core/etuserprogress.h"
#include "document/etbackgroundcolorindex.h"
#include "document/etlayoutchooser.h"
#include "document/etphotofunpageproperties.h"
#include "items/etclusternode.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

ETClusterDistributor::ETClusterDistributor(ETClusterNode *root)
    : m_root(root)
{
    rebuild();
}

ETClusterDistributor::~ETClusterDistributor() = default;

void ETClusterDistributor::rebuild()
{
    // Destroys every record, so a pointer taken from m_records is dead after this call, and
    // corrections made so far are lost.
    m_records.clear();
    if (!m_root)
        return;
    const QList<ETClusterNode *> groups = m_root->lowestNodes(true);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        ETClusterNode *previous = i > 0 ? groups.at(i - 1) : nullptr;
        ETClusterNode *next = i + 1 < groups.size() ? groups.at(i + 1) : nullptr;
        m_records.push_back(std::make_unique<ETClusterData>(groups.at(i), previous, next));
    }
}

void ETClusterDistributor::dump() const
{
    qCDebug(lumoDocument).noquote() << QString(82, QLatin1Char('='));
    for (const auto &record : m_records) {
        // The arg calls fill the markers by number, so the image count, passed last, lands in %4.
        // A missing neighbour shows as 33333333 minutes.
        qCDebug(lumoDocument).noquote() << QStringLiteral("Cluster Data: tagged: %1 of %4, distances(mins)= %2, %3")
                                  .arg(record->activeCount)
                                  .arg(record->gapBefore / 60)
                                  .arg(record->gapAfter / 60)
                                  .arg(record->node->imageCount());
    }
}

// Flexible, at an average of 4 and a limit of 5 or more: 10 pictures give 2 full pages and a
// remainder of 2, too many to spread one per page, so 3 pages. 9 pictures leave 1, which fits on
// one of the 2 pages. 24 pictures leave none, and at 5 a page they need only 5 pages instead of 6.
int ETClusterDistributor::pagesFor(int activeCount, double average, bool flexible, int maxPerPage)
{
    if (activeCount <= 0)
        return 0;
    // An average below one picture a page would leave no whole picture per page to count with.
    const double perPage = std::max(average, 1.0);
    const int pages = int(std::floor(activeCount / perPage));
    if (!flexible)
        return pages + 1;
    const int whole = int(std::floor(perPage));
    if (activeCount % whole >= pages)
        return pages + 1;
    const int most = std::min(maxPerPage, whole + 1);
    if (most < 1)
        return pages + 1;
    return std::min(pages, (activeCount + most - 1) / most);
}

int ETClusterDistributor::pagesFor(const ETClusterData &record, double average, bool flexible, int maxPerPage) const
{
    return pagesFor(record.activeCount, average, flexible, maxPerPage);
}

int ETClusterDistributor::totalPages(double average, bool flexible, int maxPerPage) const
{
    int total = 0;
    for (const auto &record : m_records)
        total += pagesFor(*record, average, flexible, maxPerPage) + record->extraPages;
    return total;
}

int ETClusterDistributor::gapThresholdFor(QList<int> gaps, int freePages)
{
    if (gaps.size() <= 4)
        return NoThreshold;
    // With 26 free pages k is 5, so of ten gaps the one at index 5, the fifth largest, becomes the
    // threshold. joinPass compares with <=, so a gap of exactly this size still allows a join.
    std::sort(gaps.begin(), gaps.end());
    const int k = std::max(1, freePages / 5);
    if (k >= gaps.size())
        return NoThreshold;
    return gaps.at(gaps.size() - k);
}

double ETClusterDistributor::density(const ETClusterData &record, double average, int maxPerPage) const
{
    // The flexible need is used here as in totalPages, so both see the same page count. Without
    // pages the picture count itself stands in, which avoids dividing by zero.
    const int pages = pagesFor(record, average, true, maxPerPage) + record.extraPages;
    return pages > 0 ? double(record.activeCount) / pages : double(record.activeCount);
}

// Handles one group per round, the earliest that is small enough and not blocked, and then
// searches again from the start. Each round either merges that group or blocks it, so the same
// group is not tried again and again. The tree changes with a merge, so the records are rebuilt
// before the next search, and the pointer to the small one must not be used after that.
void ETClusterDistributor::joinPass(int sizeLimit, int maxPerPage)
{
    for (;;) {
        ETClusterData *small = nullptr;
        for (const auto &record : m_records) {
            if (record->activeCount <= sizeLimit && !record->node->isJoinBlocked()) {
                small = record.get();
                break;
            }
        }
        if (!small)
            return;
        const auto recordOf = [this](const ETClusterNode *node) -> const ETClusterData * {
            for (const auto &record : m_records) {
                if (record->node == node)
                    return record.get();
            }
            return nullptr;
        };
        const ETClusterData *previous = recordOf(small->previous);
        const ETClusterData *next = recordOf(small->next);
        const int previousCount = previous ? previous->activeCount : 0;
        const int nextCount = next ? next->activeCount : 0;
        const bool previousNear = previous && small->gapBefore <= m_gapThreshold;
        const bool nextNear = next && small->gapAfter <= m_gapThreshold;
        const bool previousFits = previous && previousCount + small->activeCount <= maxPerPage;
        const bool nextFits = next && nextCount + small->activeCount <= maxPerPage;
        const bool previousUsable = previousNear && previousFits;
        const bool nextUsable = nextNear && nextFits;

        // The nearer usable neighbour wins, and the previous one on equal gaps. Either way the
        // earlier node is merged into the later one: this group into the next, or the previous
        // into this.
        if (nextUsable && (!previousUsable || small->gapAfter < small->gapBefore)) {
            small->node->mergeInto(small->next);
        } else if (previousUsable) {
            small->previous->mergeInto(small->node);
        } else {
            qWarning("can never Join");
            if (!previousNear && !nextNear) {
                qWarning("... distances: %d, %d mins", small->gapBefore / 60, small->gapAfter / 60);
                qWarning("... never Join (to far away in both directions)");
            }
            if (!previousFits && !nextFits) {
                qWarning("... sizes: prev/this/next: %d/%d/%d", previousCount, small->activeCount, nextCount);
                qWarning("... never Join (to big in both neighbours)");
            }
            // The mark sits on the node and not on the record, because the rebuild below replaces
            // all records.
            small->node->setJoinBlocked(true);
        }
        rebuild();
    }
}

int ETClusterDistributor::fit(double average, int freePages, int maxPerPage)
{
    QList<int> gaps;
    // The last record is left out, as its gap is only the NoNeighbour mark. Writing i + 1 keeps
    // the unsigned comparison right for an empty list.
    for (std::size_t i = 0; i + 1 < m_records.size(); ++i)
        gaps.append(m_records.at(i)->gapAfter);
    m_gapThreshold = gapThresholdFor(gaps, freePages);

    if (totalPages(average, true, maxPerPage) > freePages) {
        // The size limit grows step by step, 1 to 4 for an average of 4.5, and the total is
        // checked after each pass, so that larger groups are joined only if joining the smaller
        // ones was not enough. Joining must come before the trimming below, since each rebuild
        // clears the corrections.
        for (int limit = 1; limit < average && m_records.size() > 1; ++limit) {
            joinPass(limit, maxPerPage);
            if (totalPages(average, true, maxPerPage) <= freePages)
                break;
        }
    }
    while (totalPages(average, true, maxPerPage) > freePages) {
        ETClusterData *thinnest = nullptr;
        double lowest = 0.0;
        for (const auto &record : m_records) {
            // A group down to one page gives up nothing more. Once all groups are there the loop
            // ends, and the returned total may still exceed the free pages.
            if (pagesFor(*record, average, true, maxPerPage) + record->extraPages <= 1)
                continue;
            const double value = density(*record, average, maxPerPage);
            if (!thinnest || value < lowest) {
                thinnest = record.get();
                lowest = value;
            }
        }
        if (!thinnest) {
            qWarning("Aua");
            break;
        }
        --thinnest->extraPages;
    }
    return totalPages(average, true, maxPerPage);
}

// Density is worked out again for every page, so the pages spread. With 9 pictures on 2 pages
// (4.5) and 4 on one (4.0), the first page goes to the 9, which drop to 3.0, and the second to the
// 4. A count of zero or less changes nothing.
void ETClusterDistributor::addSparePages(int count, double average, int maxPerPage)
{
    for (int i = 0; i < count; ++i) {
        ETClusterData *densest = nullptr;
        double highest = 0.0;
        for (const auto &record : m_records) {
            const double value = density(*record, average, maxPerPage);
            if (!densest || value > highest) {
                densest = record.get();
                highest = value;
            }
        }
        if (!densest)
            return;
        ++densest->extraPages;
    }
}

ETPhotoFunPageModification ETClusterDistributor::pageModification(bool thirdOption)
{
    return ETPhotoFunPageModification(1, ETPhotoFunPageModification::OverwriteImageAreas, true, thirdOption, false,
                                      ETPhotoFunPageProperties::NormalPage);
}

QList<ETPhotoFunPageModification> ETClusterDistributor::makePages(const ETProductType &productType, int layoutMask,
                                                                  int backgroundMask, double average, int freePages,
                                                                  int maxPerPage, ETUserProgress *progress)
{
    if (progress) {
        progress->setMaximum(int(m_records.size()));
        progress->setProgress(0);
    }
    ETLayoutChooser chooser(productType, layoutMask);
    const ETBackgroundColorIndex colours(backgroundMask);
    const int spare = freePages - totalPages(average, true, maxPerPage);
    // With 26 free pages up to 12 spare ones are shared out; from 13 on the book stays shorter
    // instead of being stretched.
    if (spare < freePages / 2)
        addSparePages(spare, average, maxPerPage);

    const int numbering = productType.productionPageNumbering();
    // Keeps the last page of an earlier run from affecting the first page of this one.
    m_lastHadWidePictureBackground = false;
    QList<ETPhotoFunPageModification> pages;
    for (const auto &record : m_records) {
        const int pageCount = pagesFor(*record, average, true, maxPerPage) + record->extraPages;
        makeGroupPages(*record, pageCount, chooser, colours, backgroundMask, numbering, pages);
        if (progress)
            progress->increaseProgress();
    }
    return pages;
}

void ETClusterDistributor::makeGroupPages(const ETClusterData &record, int pageCount, ETLayoutChooser &chooser,
                                          const ETBackgroundColorIndex &colours, int backgroundMask, int numbering,
                                          QList<ETPhotoFunPageModification> &pages)
{
    QList<ETImage *> remaining = record.node->activeImages();
    const qsizetype pictureCount = remaining.size();
    if (pictureCount == 0)
        return;
    // Every group keeps at least one page, so that none of its pictures is lost.
    const int groupPages = std::max(pageCount, 1);
    const double perPage = double(pictureCount) / groupPages;
    const int whole = int(std::floor(perPage));
    // Chosen once from all pictures of the group, so its pages share one background template; null
    // when no template suits.
    ETPhotoFunTemplate *colour = colours.templateForImages(remaining);

    int taken = 0;
    for (int made = 0; made < groupPages; ++made) {
        const bool last = made == groupPages - 1;
        ETPhotoFunPageModification page = pageModification(true);
        // Counts the pages of the whole book, not of the group. With numbering 1 the pages at
        // index 0, 2, 4 may carry a picture background, otherwise those at 1, 3, 5.
        const bool pictureBackgroundPage = pages.size() % 2 == 0 ? numbering == 1 : numbering != 1;
        ETPhotoFunTemplateList templates;
        bool widePictureBackground = false;
        if (!last && pictureBackgroundPage && (backgroundMask & ETBackgroundColorIndex::OwnPictures)
            && !remaining.isEmpty()) {
            // The picture is not taken out of the remaining ones, so it is also dealt out as an
            // ordinary picture.
            ETImage *background = remaining.first();
            widePictureBackground = background->orientation() == 2;
            page.setImageBackground(background, widePictureBackground);
        } else if (colour && !m_lastHadWidePictureBackground) {
            // Left out right after a page with a wide picture background, also when that page
            // closed the previous group.
            templates.append(colour);
        }

        QList<ETImage *> pictures;
        if (last) {
            pictures = remaining;
            remaining.clear();
        } else {
            int count = whole;
            // Adds a picture whenever the pages so far lie below the average. 11 pictures on 3
            // pages average 3.67: the first page gets 3, the second 4 because 3 is below 3.67, and
            // the last takes the remaining 4.
            if (made > 0 && double(taken) / made < perPage)
                ++count;
            count = std::min<int>(count, int(remaining.size()));
            pictures = remaining.mid(0, count);
            remaining.remove(0, count);
        }
        // Counted before the layout rearranges the list, so the running average covers the
        // pictures dealt out.
        taken += int(pictures.size());

        if (ETPhotoFunTemplate *layout = chooser.chooseLayout(pictures)) {
            templates.append(layout);
            pictures = ETLayoutChooser::assignPictures(pictures, layout);
        }
        page.setTemplates(templates);
        page.setImages(pictures);
        pages.append(page);
        m_lastHadWidePictureBackground = widePictureBackground;
    }
}
