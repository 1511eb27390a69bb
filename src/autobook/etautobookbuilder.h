#pragma once

#include "autobook/etautobookbuilderabstract.h"
#include "document/etphotofunpagemodification.h"
#include "templates/etphotofuntemplatelist.h"

#include <QList>

#include <functional>
#include <memory>

class ETAutoBookDialog;
class ETClusterDistributor;
class ETClusterLeaf;
class ETClusterNode;
class ETRankingGenerator;
class ETSelectBookTypeDialog;
class ETUserProgress;

// The automatic photo book inside the photo-book editor: the customer gathers pictures and
// settings in the dialog, the builder groups the pictures by capture time, drops the weaker
// ones when they are more than the pages take, places the theme's content pages and the
// cover and shares the pictures out over the remaining pages, all as one undo step
// "Fotobuchwizard". Made on the stack for one build.
//
// On the window's thread, what the book asks of the pictures' files (their sizes, turns and
// capture times, and the measures of their pixels that the ranking and the pages' background
// colours take) is read away from it first, behind the box, whose "Abbrechen" ends the wait
// at once: the window's thread never waits for a file, and a picture that keeps the reading
// waiting (a share that does not answer) is named in the box. Elsewhere the steps read the
// files themselves.
class ETAutoBookBuilder : public ETAutoBookBuilderAbstract
{
public:
    // The evaluator choice bits of the options.
    enum Evaluator {
        Similarity = 1,
        Sharpness = 2,
        Exposure = 4,
        Colourfulness = 8,
    };

    static constexpr int MaxImagesPerPage = 8;
    static constexpr int BestCoverPictures = 5;

    ETAutoBookBuilder();
    ~ETAutoBookBuilder() override;

    bool fill() override;
    bool prepare() override;
    bool startFromScratch() const override { return m_startFromScratch; }

    // Whether content pages of the book type need an empty page before them (the booklet).
    static bool contentNeedsLeadPage(const ETProductType &productType);
    // The pages of the content templates, the lead page included where the type needs one.
    static int contentPageCount(const ETPhotoFunTemplateList &content, const ETProductType &productType);

    int pagesUsedByFormerContent() const;
    int contentPageCount() const;
    int freePages() const;

    // The steps of fill, open for the tests.
    // The tree of the pictures; all of them active when they fit, else the best by rank.
    // Stopped (no tree, or none ranked) when a wait for the files was cancelled.
    void chooseImages();
    void buildClusters();
    void rankImages();
    // Sets leaves of the ranked list (worst first) active until maxImages places are counted.
    void selectImages(const QList<ETClusterLeaf *> &ranked);
    // Up to count pictures for the cover: landscape pictures of the busiest groups first,
    // none from the first and last fifth of the time line.
    QList<ETImage *> bestImages(int count) const;
    QList<ETPhotoFunPageModification> contentPages() const;
    void buildCover();
    QList<ETPhotoFunPageModification> distributeImages();
    void fillBook(const QList<ETPhotoFunPageModification> &pages);

    // Settings, as the dialog leaves them; the tests set them directly.
    void setImages(const QList<ETImage *> &pictures) { m_images = pictures; }
    void setProductType(const ETProductType &type) { m_productType = type; }
    void setPageCount(int pages) { m_pageCount = pages; }
    void setImagesPerPage(double average) { m_imagesPerPage = average; }
    void setMaxImages(int count) { m_maxImages = count; }
    void setReservedPages(int pages) { m_reservedPages = pages; }
    void setEvaluatorMask(int mask) { m_evaluatorMask = mask; }
    void setBackgroundMask(int mask) { m_backgroundMask = mask; }
    void setLayoutMask(int mask) { m_layoutMask = mask; }
    void setContentTemplates(const ETPhotoFunTemplateList &content) { m_contentTemplates = content; }
    void setStartFromScratch(bool fromScratch) { m_startFromScratch = fromScratch; }
    double imagesPerPage() const { return m_imagesPerPage; }
    int maxImages() const { return m_maxImages; }
    int reservedPages() const { return m_reservedPages; }
    int evaluatorMask() const { return m_evaluatorMask; }
    int backgroundMask() const { return m_backgroundMask; }
    int layoutMask() const { return m_layoutMask; }
    const ETPhotoFunTemplateList &contentTemplates() const { return m_contentTemplates; }
    ETClusterNode *clusterTree() const { return m_clusterTree.get(); }
    // How many places the last selection counted.
    int countedSelections() const { return m_countedSelections; }
    // Whether the last chooseImages ended without its pictures: the wait for their files was
    // cancelled, the program is ending, or pictures went meanwhile.
    bool stopped() const { return m_stopped; }

    // Test-only: runs the dialogs instead of showing them (the answer is exec's); an empty
    // function shows them again.
    using DialogRunner = std::function<int(ETAutoBookDialog *)>;
    static void setDialogRunnerForTests(DialogRunner runner);
    using BookTypeRunner = std::function<int(ETSelectBookTypeDialog *)>;
    static void setBookTypeRunnerForTests(BookTypeRunner runner);

private:
    // The evaluators the options choose.
    void addEvaluators(ETRankingGenerator *generator) const;
    // Waits for the facts of the pictures, read away from the window's thread; false when the
    // wait ended otherwise. The pictures that went meanwhile are dropped.
    bool readFacts();
    // Waits for the measures of the pixels that the ranking (when given) and the pages'
    // background colours ask of the tree's pictures, taken away from the window's thread, and
    // gives them to the leaves; false when the wait ended otherwise or pictures went.
    bool measurePictures(const ETRankingGenerator *ranking);

    bool m_startFromScratch = true;
    bool m_stopped = false;
    double m_imagesPerPage = 1.0;
    int m_reservedPages = 0;
    int m_maxImages = 0;
    int m_evaluatorMask = 0;
    int m_backgroundMask = 0;
    int m_layoutMask = 0;
    std::unique_ptr<ETClusterNode> m_clusterTree;
    std::unique_ptr<ETClusterDistributor> m_distributor;
    std::unique_ptr<ETUserProgress> m_progress;
    ETPhotoFunTemplateList m_contentTemplates;
    int m_countedSelections = 0;
};
