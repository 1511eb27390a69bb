/*
 * Turns gathered pictures into a filled photo book in two calls: prepare runs the dialog and
 * copies its settings into the members, then fill works from those members and the editor's book.
 * In fill the pictures are read, grouped into a tree and, when there are more than fit, ranked,
 * and leaves of the tree become active. The cover and the distributor draw on that tree, so it has
 * to be built before them. The cover goes into the page list at once, while content and picture
 * pages are gathered first and applied together by fillBook. A cancel during the choosing ends
 * fill before the undo macro opens.
 */
#include "autobook/etautobookbuilder.h"

#include "autobook/etautobookdialog.h"
#include "autobook/etautobookdialogtaboptions.h"
#include "catalog/etpriceclass.h"
#include "core/etlogging.h"
#include "core/etuserprogress.h"
#include "core/etuserreport.h"
#include "document/etbackgroundcolorindex.h"
#include "document/etclusterdistributor.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etevaluatorcolorfulness.h"
#include "items/etevaluatorexposure.h"
#include "items/etevaluatorsimilarity.h"
#include "items/etevaluatorsobel.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etphotolooks.h"
#include "items/etrankinggenerator.h"
#include "items/etwindowpicturewait.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etrequestercontroller.h"
#include "ui/etselectbooktypedialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Returned by reference, so the setter replaces the stored function in place. An empty function is
// the normal state and makes prepare show the real dialog.
ETAutoBookBuilder::DialogRunner &autoBookDialogRunner()
{
    static ETAutoBookBuilder::DialogRunner s_runner;
    return s_runner;
}

ETAutoBookBuilder::BookTypeRunner &autoBookTypeRunner()
{
    static ETAutoBookBuilder::BookTypeRunner s_runner;
    return s_runner;
}

// A run nobody watches opens no dialog: it counts as cancelled.
int autoBookExec(QDialog *dialog)
{
    // prepare takes the rejection like a customer's cancel: it goes on to the book type question,
    // which is rejected here as well, and so returns false without changing a setting.
    if (ETRequesterController::batchMode()) {
        qWarning().noquote() << QStringLiteral("ETAutoBookBuilder: %1 not shown in a batch run").arg(dialog->metaObject()->className());
        return QDialog::Rejected;
    }
    return dialog->exec();
}

// The German literal is itself the lookup key in the context "ETAutoBookBuilder", and Qt gives it
// back unchanged when it finds no translation. Rewording a literal at a call therefore loses its
// translation.
QString autoBookText(const char *text)
{
    return QCoreApplication::translate("ETAutoBookBuilder", text);
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares the types
// its unique_ptr members own; deleting those objects needs the complete types included above.
ETAutoBookBuilder::ETAutoBookBuilder() = default;

ETAutoBookBuilder::~ETAutoBookBuilder() = default;

// The runner is static, not part of one builder: it stays in force for later builders until
// another one or an empty function is set.
void ETAutoBookBuilder::setDialogRunnerForTests(DialogRunner runner)
{
    autoBookDialogRunner() = std::move(runner);
}

void ETAutoBookBuilder::setBookTypeRunnerForTests(BookTypeRunner runner)
{
    autoBookTypeRunner() = std::move(runner);
}

bool ETAutoBookBuilder::contentNeedsLeadPage(const ETProductType &productType)
{
    // Booklets start their content on a right-hand page.
    return productType == ETProductType(13);
}

// Four content pages give 5 for a type that needs the lead page and 4 for the others. No content
// gives 0 in both cases, since a lead page without content behind it is not wanted; contentPages
// keeps the same rule.
int ETAutoBookBuilder::contentPageCount(const ETPhotoFunTemplateList &content, const ETProductType &productType)
{
    const int pages = content.pageCount();
    return pages != 0 && contentNeedsLeadPage(productType) ? pages + 1 : pages;
}

int ETAutoBookBuilder::contentPageCount() const
{
    return contentPageCount(m_contentTemplates, m_productType);
}

// A start from scratch counts no former pages, because the new ones then begin at the first page
// again. freePages and fillBook both rely on this number, one for the room and one for the place,
// so they have to agree on it.
int ETAutoBookBuilder::pagesUsedByFormerContent() const
{
    const ETPhotoFunModel *book = editor()->model();
    const int used = book ? book->numberOfUsedPages() : 0;
    const int result = startFromScratch() ? 0 : used;
    qCDebug(lumoAutobook, "ETAutoBookBuilder::pagesUsedByFormerContent() : %d, %d", result, used);
    return result;
}

// What is left for the pictures: with 40 pages, 2 reserved, 5 of content with the lead page and 6
// already used, 40 - 2 - 5 - 6 = 27. The used pages are asked of the book at each call, so the
// result follows changes to it.
int ETAutoBookBuilder::freePages() const
{
    return m_pageCount - m_reservedPages - contentPageCount() - pagesUsedByFormerContent();
}

// True only when the book dialog was accepted. A book type chosen after a cancel is taken over,
// but the answer stays false. editor() has to give a controller here; one without a model counts
// as a book with no used pages.
bool ETAutoBookBuilder::prepare()
{
    ETPhotoFunControllerFotoBook *controller = editor();
    const ETPhotoFunModel *book = controller->model();
    ETAutoBookDialog dialog(nullptr, m_productType, book ? book->numberOfUsedPages() : 0);
    const DialogRunner &runner = autoBookDialogRunner();
    const bool accepted = (runner ? runner(&dialog) : autoBookExec(&dialog)) == QDialog::Accepted;
    // Taken whatever the answer was, since the pictures are shown in the left side's list after a
    // cancel too.
    const ETImageList chosen = dialog.selectedImages();

    if (accepted) {
        m_images.clear();
        for (ETImage *picture : chosen) {
            if (picture && picture->isValid())
                m_images.append(picture);
        }
        m_pageCount = dialog.pageCount();
        m_imagesPerPage = dialog.imagesPerPage();
        m_reservedPages = dialog.reservedPages();
        const ETAutoBookDialogTabOptions *options = dialog.optionsTab();
        m_evaluatorMask = options->evaluatorMask();
        m_layoutMask = options->layoutMask();
        // A theme with backgrounds of its own takes white pages only.
        m_backgroundMask = controller->isNormalTheme() || controller->theme().normalBackgrounds()
            ? options->backgroundMask()
            : 1;
        m_productType = dialog.bindingType();
        m_contentTemplates = dialog.chosenContent();
        m_maxImages = dialog.countImageSpacesWithCurrentSettings();
        m_startFromScratch = dialog.startFromScratch();
        if (!dialog.lastDraggedDirectory().isEmpty())
            ETLeftSideController::instance()->selectDirectoryInTree(dialog.lastDraggedDirectory());
    } else {
        // Without a book the binding is still offered.
        ETSelectBookTypeDialog bookType(m_productType, controller->theme().bindings());
        // With no choice of binding the question is left out and the settings stay as they were.
        if (bookType.hasChoice()) {
            const BookTypeRunner &typeRunner = autoBookTypeRunner();
            if ((typeRunner ? typeRunner(&bookType) : autoBookExec(&bookType)) == QDialog::Accepted) {
                m_productType = bookType.selectedType();
                m_pageCount = 0;
                setup();
            }
        }
    }
    // The gathered pictures stay at hand in the left side's list.
    if (!chosen.isEmpty())
        ETLeftSideController::instance()->showSearchResults(chosen.toOrderableItemList());
    return accepted;
}

// Returns true in each case, also after a cancel or with nothing to place, so the result does not
// tell whether pages were made; stopped() tells of a wait that ended early.
bool ETAutoBookBuilder::fill()
{
    if (m_images.isEmpty() && m_contentTemplates.isEmpty())
        return true;
    m_progress = ETUserProgress::create();
    m_progress->open(autoBookText("Automatische Generierung startet..."), 1, 0);

    if (!m_images.isEmpty())
        chooseImages();
    // A cancel leaves the book as the setup left it.
    if (!m_stopped && !m_progress->wasCanceled()) {
        const QString step = autoBookText("Fotobuchwizard");
        // The cover and the pages change the book between beginMacro and endMacro with the same
        // text, which makes them one undo step. No path may leave this block between the two
        // calls, or the macro stays open.
        ETUndoManager *undo = ETUndoManager::instance();
        undo->beginMacro(step);
        QList<ETPhotoFunPageModification> pages;
        if (!m_contentTemplates.isEmpty())
            pages = contentPages();
        // Content pages are already in the list, so the picture pages follow them. Without
        // pictures this part still runs for a theme that is not normal, which can then get its
        // cover.
        if (!m_images.isEmpty() || !editor()->theme().isNormal()) {
            buildCover();
            pages += distributeImages();
        }
        fillBook(pages);
        undo->endMacro(step);
    }
    m_progress->close(0);
    m_progress.reset();
    return true;
}

// Ends in one of three ways: stopped by a wait, with the best pictures active, or with all of
// them. The ranking runs only when the pictures outnumber the spaces: 80 pictures for 50 spaces
// are ranked, 50 for 50 are not.
void ETAutoBookBuilder::chooseImages()
{
    m_stopped = false;
    if (ETUserReport::canShowWidgets() && !readFacts()) {
        m_stopped = true;
        return;
    }
    buildClusters();
    if (m_images.isEmpty())
        return;
    if (m_maxImages < m_images.size()) {
        rankImages();
        return;
    }
    // Without a ranking only the pixels for the background colours are asked.
    if (ETUserReport::canShowWidgets() && !measurePictures(nullptr)) {
        m_stopped = true;
        return;
    }
    m_clusterTree->updateActive();
    // The middle of the list stands in for a ranked best picture: of 7 pictures the one at index
    // 3.
    m_coverImage = m_images.at(m_images.size() / 2);
}

bool ETAutoBookBuilder::readFacts()
{
    // Guarded pointers are taken before the wait, because pictures can be destroyed while it runs.
    // Afterwards m_images is rebuilt from those still alive, also when the wait was cancelled, so
    // it keeps no dangling pointer.
    const QList<QPointer<ETImage>> pictures(m_images.cbegin(), m_images.cend());
    bool finished = false;
    {
        ETWindowPictureWait wait;
        wait.showIn(m_progress.get(), autoBookText("Bilder werden gelesen..."));
        finished = wait.awaitFacts(m_images);
    }
    m_images.clear();
    for (const QPointer<ETImage> &picture : pictures) {
        if (picture)
            m_images.append(picture);
    }
    return finished;
}

// Asks only for what is needed: the pixels the ranking wants and, for a picture without a valid
// background colour, the copy for that colour. A picture that needs neither is skipped, and when
// none is left the function returns true without a wait.
bool ETAutoBookBuilder::measurePictures(const ETRankingGenerator *ranking)
{
    if (!m_clusterTree)
        return true;
    // The four lists grow together, one entry for each picture asked. An answer's index therefore
    // finds the same picture's leaf, guard and name; an entry added to only one list would give
    // measures to the wrong leaf.
    QList<ETPhotoLooks::Measuring> asked;
    QList<ETClusterLeaf *> leaves;
    QList<ETImage *> photos;
    QList<ETWindowPictureWait::Picture> names;
    for (ETClusterLeaf *leaf : m_clusterTree->leaves(false)) {
        ETImage *picture = leaf->picture();
        if (!picture)
            continue;
        ETPictureMeasures::Asked pixels = ranking ? ranking->pixelsAsked(leaf) : ETPictureMeasures::Asked();
        // The pages' backgrounds follow the colours of their pictures; one found broken takes
        // no place.
        if (!picture->backgroundColor().isValid() && !picture->isBroken())
            pixels.copySide = ETBackgroundColorIndex::CopySide;
        if (!pixels.any())
            continue;
        asked.append({picture, pixels});
        leaves.append(leaf);
        photos.append(picture);
        names.append({picture->customerFileName(), picture->pictureFile()});
    }
    if (asked.isEmpty())
        return true;
    // The measures' decodes make the thumbnails as well.
    const ETImageCache::HeldThumbnails thumbnails(photos);
    const QList<QPointer<ETImage>> guarded(photos.cbegin(), photos.cend());
    ETWindowPictureWait wait;
    wait.showIn(m_progress.get(),
                ranking ? autoBookText("Bilder werden bewertet...") : autoBookText("Bilder werden gelesen..."));
    // The look's answers go with it.
    QObject context;
    // Declared outside the callbacks because the answers still use them after the starting
    // function has returned. left counts the answers to come: with 3 pictures asked, the third one
    // brings it to 0 and ends the look.
    std::shared_ptr<std::atomic_bool> stop;
    qsizetype left = asked.size();
    const bool finished = wait.await(names, ETPhotoLooks::measureLanes(), [&](ETWindowPictureWait::Look &look) {
        stop = ETPhotoLooks::instance()->measure(asked, &context, [&](qsizetype index, const ETPictureMeasures &measures) {
            leaves.at(index)->setMeasures(measures);
            ETImage *picture = guarded.at(index);
            // Checked again at the answer: the picture may have gone since it was asked, and a
            // colour it got meanwhile is kept.
            if (picture && !picture->backgroundColor().isValid())
                ETBackgroundColorIndex::keepColour(picture, measures.copy);
            look.answered(index);
            if (--left == 0)
                look.done();
        });
    });
    // A look that was not waited for to its end reads no further picture.
    if (stop)
        *stop = true;
    // A picture that went makes the result false even if the wait ran to its end. The callers then
    // set m_stopped, and fill leaves the book alone.
    return finished && std::all_of(guarded.cbegin(), guarded.cend(), [](const QPointer<ETImage> &photo) {
               return !photo.isNull();
           });
}

// The distributor was made from the old tree, so it goes before that tree is replaced. The
// unique_ptr takes ownership of the new one.
void ETAutoBookBuilder::buildClusters()
{
    m_distributor.reset();
    m_clusterTree.reset(ETClusterNode::fromItems(m_images, m_progress.get()));
}

// The bits combine freely: a mask of 9 (Similarity and Colourfulness) adds two evaluators, 0 adds
// none.
void ETAutoBookBuilder::addEvaluators(ETRankingGenerator *generator) const
{
    if (m_evaluatorMask & Sharpness)
        generator->addEvaluator(new ETEvaluatorSobel(1.0));
    if (m_evaluatorMask & Exposure)
        generator->addEvaluator(new ETEvaluatorExposure(1.0, 16, 1));
    if (m_evaluatorMask & Colourfulness)
        generator->addEvaluator(new ETEvaluatorColorfulness);
    if (m_evaluatorMask & Similarity) {
        auto *similarity = new ETEvaluatorSimilarity(1.0, 0);
        similarity->setOption(1);
        similarity->weight = 1.5;
        generator->addEvaluator(similarity);
    }
}

// The generator is asked twice, first for the pixels its evaluators need and then for the ranking,
// so the evaluators must be added and the measures taken before rank runs. The list comes back
// worst first.
void ETAutoBookBuilder::rankImages()
{
    if (!m_clusterTree)
        return;
    QList<ETClusterLeaf *> ranked;
    {
        ETRankingGenerator generator;
        addEvaluators(&generator);
        if (ETUserReport::canShowWidgets() && !measurePictures(&generator)) {
            m_stopped = true;
            return;
        }
        generator.setProgressDialogController(m_progress.get());
        ranked = generator.rank(m_clusterTree.get());
    }
    // Leaves before a selection is made; fill sees the same cancel and places nothing.
    if (m_progress && m_progress->wasCanceled())
        return;
    selectImages(ranked);
    if (ranked.isEmpty())
        return;
    // The best ranked picture is the cover unless a leaf has a similarity score above 0; then the
    // highest score wins. On equal scores the one nearer the worst end stays, because only a
    // greater score replaces it. The whole ranked list is searched, not just the selected leaves.
    m_coverImage = ranked.last()->picture();
    double greatest = 0.0;
    for (const ETClusterLeaf *leaf : ranked) {
        if (leaf->similarityScore() > greatest) {
            greatest = leaf->similarityScore();
            m_coverImage = leaf->picture();
        }
    }
}

// Chooses in passes that grow less strict, each from best to worst. For 20 places and 100 leaves
// the ratio is 0.2, so the shares asked for are 0.1, then 0.2, then 0.3, with the group places 1
// and 2 tried in between; the last pass takes open leaves by rank alone.
void ETAutoBookBuilder::selectImages(const QList<ETClusterLeaf *> &ranked)
{
    int remaining = m_maxImages;
    const double ratio = ranked.isEmpty() ? 0.0 : double(m_maxImages) / ranked.size();
    // A leaf whose picture cannot be used stays inactive; it still takes its place once.
    QSet<const ETClusterLeaf *> selected;
    const auto select = [&remaining, &selected](ETClusterLeaf *leaf) {
        leaf->setActive(true);
        selected.insert(leaf);
        --remaining;
    };
    const auto open = [&selected](const ETClusterLeaf *leaf) { return !leaf->isActive() && !selected.contains(leaf); };
    const auto bestFirst = [&ranked](const std::function<void(ETClusterLeaf *)> &visit) {
        for (auto it = ranked.crbegin(); it != ranked.crend(); ++it)
            visit(*it);
    };
    // Serves large groups before small ones: at size 10 only leaves with at least 10 siblings
    // qualify, at size 9 those with 9 or more, down to 1. When places run short, it is the small
    // groups that go without.
    const auto byGroupPlace = [&](int worstPlace) {
        for (int size = 10; size >= 1 && remaining != 0; --size) {
            bestFirst([&](ETClusterLeaf *leaf) {
                if (remaining > 0 && open(leaf) && leaf->placeAmongSiblings() <= worstPlace
                    && leaf->siblings().size() >= size)
                    select(leaf);
            });
        }
    };
    const auto byShare = [&](double fraction) {
        bestFirst([&](ETClusterLeaf *leaf) {
            if (remaining > 0 && open(leaf) && leaf->isInTopFraction(fraction))
                select(leaf);
        });
    };

    bestFirst([&](ETClusterLeaf *leaf) {
        if (leaf->isInTopFraction(ratio * 0.5))
            select(leaf);
    });
    byGroupPlace(1);
    byShare(ratio);
    byGroupPlace(2);
    byShare(ratio * 1.5);
    bestFirst([&](ETClusterLeaf *leaf) {
        if (remaining > 0 && open(leaf))
            select(leaf);
    });
    m_countedSelections = int(selected.size());
}

// Needs the active leaves set by the selection, as they make up the key. Without a tree the list
// is empty.
QList<ETImage *> ETAutoBookBuilder::bestImages(int count) const
{
    QList<ETImage *> best;
    if (!m_clusterTree)
        return best;
    const QList<ETClusterNode *> nodes = m_clusterTree->lowestNodes(false);
    // Of 12 groups, 2 are left out at each end and the indexes 2 to 9 remain. With fewer than 5
    // groups the cut is 0 and none is left out.
    const qsizetype cut = nodes.size() / 5;
    QMap<int, ETImage *> byKey;
    for (qsizetype i = cut; i < nodes.size() - cut; ++i) {
        const ETClusterNode *node = nodes.at(i);
        ETImage *picture = node->bestImage(2);
        if (!picture)
            continue;
        // A group with 7 active leaves gets the key 7 when its picture has orientation 2,
        // otherwise -93, which puts it behind. A map holds one picture per key, so a taken key
        // moves up to the next free one instead of replacing the earlier picture. Reading the keys
        // backwards gives the highest first.
        int key = node->activeLeafCount() - (picture->orientation() == 2 ? 0 : 100);
        while (byKey.contains(key))
            ++key;
        byKey.insert(key, picture);
    }
    const QList<int> keys = byKey.keys();
    for (auto it = keys.crbegin(); it != keys.crend() && best.size() < count; ++it)
        best.append(byKey.value(*it));
    return best;
}

// A template of 3 pages gives one entry with the template and two empty ones, so the next template
// starts on its own page. The lead page here and in contentPageCount hang on the same test and
// must change together, or freePages counts wrongly.
QList<ETPhotoFunPageModification> ETAutoBookBuilder::contentPages() const
{
    QList<ETPhotoFunPageModification> pages;
    if (m_contentTemplates.isEmpty())
        return pages;
    if (contentNeedsLeadPage(m_productType))
        pages.append(ETClusterDistributor::pageModification());
    for (ETPhotoFunTemplate *content : m_contentTemplates) {
        ETPhotoFunPageModification page = ETClusterDistributor::pageModification();
        page.setTemplates(ETPhotoFunTemplateList(content));
        pages.append(page);
        // The pages the content continues on are its own; they stay empty here.
        for (int follow = 1; content && follow < content->numberOfPages(); ++follow)
            pages.append(ETClusterDistributor::pageModification());
    }
    return pages;
}

void ETAutoBookBuilder::buildCover()
{
    qCDebug(lumoAutobook, "ETAutoBookBuilder::buildCover() hello world");
    QList<ETImage *> best = bestImages(BestCoverPictures);
    const QList<int> kinds = m_productType.pageTypes(m_productType.minPages());
    const int coverKinds = ETPhotoFunPageProperties::FrontCover | ETPhotoFunPageProperties::BackCover
        | ETPhotoFunPageProperties::FoilCover | ETPhotoFunPageProperties::FullCover
        | ETPhotoFunPageProperties::Cromolinen | ETPhotoFunPageProperties::Leather;
    // Only a book type whose first page is some kind of cover goes on.
    if (kinds.isEmpty() || !(kinds.first() & coverKinds))
        return;
    ETPhotoFunControllerFotoBook *controller = editor();
    ETPhotoFunPageListModel *pages = controller->pageListModel();
    if (!pages)
        return;
    const int binding = m_productType.binding();
    ETPhotoFunPageModification cover = ETClusterDistributor::pageModification();
    // This binding gets a single picture and no template; with no picture an empty modification is
    // still applied.
    if (binding == 1) {
        if (!best.isEmpty())
            cover.setImages({best.first()});
        pages->applyModification(pages->frontCover(), cover, nullptr, 8, nullptr);
        return;
    }
    if (!(binding & (2 | 4 | 256)))
        return;
    // The cover template is looked for first by the first content template, so that cover and
    // content match, and then by price class and theme.
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    const ETTheme theme = controller->theme();
    ETPhotoFunTemplate *coverTemplate = nullptr;
    bool fromContent = false;
    if (!m_contentTemplates.isEmpty()) {
        coverTemplate = registry->templatesFor(m_contentTemplates.at(0), m_productType);
        fromContent = coverTemplate != nullptr;
    }
    if (!coverTemplate)
        coverTemplate = registry->findByPriceClass(ETPriceClass(QStringLiteral("11")), theme, m_productType);
    // A template that came from the content is set even if the theme wants no cover at the start;
    // one found by price class is not. Where no template is set, m_coverImage becomes the
    // background, provided there are pictures for the cover at all.
    if (coverTemplate && (fromContent || !theme.noCoverAtStartup()))
        pages->setPageTemplate(coverTemplate, pages->pageAt(0), 0, 0);
    else if (!best.isEmpty())
        cover.setImageBackground(m_coverImage, true);
    QList<ETImage *> pictures;
    while (!best.isEmpty() && pictures.size() < 4)
        pictures.append(best.takeFirst());
    cover.setImages(pictures);
    pages->applyModification(pages->frontCover(), cover, nullptr, 8, nullptr);
}

QList<ETPhotoFunPageModification> ETAutoBookBuilder::distributeImages()
{
    if (!m_clusterTree)
        return {};
    if (m_progress) {
        m_progress->setLabelText(autoBookText("Bilder auf Seiten verteilen"));
        m_progress->setProgress(0);
    }
    m_distributor = std::make_unique<ETClusterDistributor>(m_clusterTree.get());
    m_distributor->dump();
    // Read once, so that fit and makePages work with the same number of pages. The cover is
    // already in the book at this point.
    const int free = freePages();
    m_distributor->fit(m_imagesPerPage, free, MaxImagesPerPage);
    m_distributor->dump();
    return m_distributor->makePages(m_productType, m_layoutMask, m_backgroundMask, m_imagesPerPage, free,
                                    MaxImagesPerPage, m_progress.get());
}

void ETAutoBookBuilder::fillBook(const QList<ETPhotoFunPageModification> &pages)
{
    if (m_progress)
        m_progress->setLabelText(autoBookText("Fotobuch füllen"));
    ETPhotoFunPageListModel *list = editor()->pageListModel();
    if (!list)
        return;
    // Counted from the list's first page, not from index 0. If that page has index 1 and 6 pages
    // of former content stay, the new pages start at index 7.
    int start = list->indexOf(list->firstPage());
    if (start < 0)
        return;
    // Pages with former content stay as they are; the new ones follow them.
    if (!startFromScratch())
        start += pagesUsedByFormerContent();
    list->doModification(start, pages, 11);
}
