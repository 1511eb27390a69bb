#pragma once

#include "catalog/etproducttype.h"
#include "document/etclusterdata.h"
#include "document/etphotofunpagemodification.h"

#include <QList>

#include <memory>
#include <vector>

class ETBackgroundColorIndex;
class ETClusterNode;
class ETImage;
class ETLayoutChooser;
class ETUserProgress;

// Shares the free pages of an automatic photo book out among the capture-time groups of
// the pictures set active in the tree, and cuts every group into pages: groups too small
// for pages of their own are joined with a near neighbour, the thinnest groups give pages
// up while the book is too short, the densest get the pages left over. Each page comes out
// as a page modification with its pictures, its layout and a background.
class ETClusterDistributor
{
public:
    // The tree is not owned; the distributor joins its groups.
    explicit ETClusterDistributor(ETClusterNode *root);
    ~ETClusterDistributor();

    ETClusterDistributor(const ETClusterDistributor &) = delete;
    ETClusterDistributor &operator=(const ETClusterDistributor &) = delete;

    static constexpr int NoThreshold = 100000000;

    // One record per group holding active pictures, in time order; the extra pages go.
    void rebuild();
    // The records to the debug log.
    void dump() const;
    const std::vector<std::unique_ptr<ETClusterData>> &records() const { return m_records; }
    int gapThreshold() const { return m_gapThreshold; }

    // Pages a group of n pictures needs at the average (below 1 counted as 1). Flexible, a
    // page may take one picture more than the average to save a page.
    static int pagesFor(int activeCount, double average, bool flexible, int maxPerPage);
    int pagesFor(const ETClusterData &record, double average, bool flexible, int maxPerPage) const;
    // Over all records, their extra pages included.
    int totalPages(double average, bool flexible, int maxPerPage) const;
    // The gap up to which neighbouring groups may be joined: the k-th largest gap of the
    // book (k = free pages / 5, at least 1) when there are more than four gaps, else none.
    static int gapThresholdFor(QList<int> gaps, int freePages);
    // Joins and trims the groups until they fit the free pages; the total reached.
    int fit(double average, int freePages, int maxPerPage);
    // Gives the densest group one page more, count times.
    void addSparePages(int count, double average, int maxPerPage);
    // The pages of the book, in order, one modification each.
    QList<ETPhotoFunPageModification> makePages(const ETProductType &productType, int layoutMask, int backgroundMask,
                                                double average, int freePages, int maxPerPage,
                                                ETUserProgress *progress);

    // The modification of one page as the automatic photo book makes them all.
    static ETPhotoFunPageModification pageModification(bool thirdOption = false);

private:
    // Joins groups of at most the size with a neighbour until no such group can be joined.
    void joinPass(int sizeLimit, int maxPerPage);
    double density(const ETClusterData &record, double average, int maxPerPage) const;
    void makeGroupPages(const ETClusterData &record, int pageCount, ETLayoutChooser &chooser,
                        const ETBackgroundColorIndex &colours, int backgroundMask, int numbering,
                        QList<ETPhotoFunPageModification> &pages);

    ETClusterNode *m_root;
    std::vector<std::unique_ptr<ETClusterData>> m_records;
    int m_gapThreshold = NoThreshold;
    // Whether the page made last got a landscape picture of its own as background.
    bool m_lastHadWidePictureBackground = false;
};
