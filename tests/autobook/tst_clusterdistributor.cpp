/*
 * Builds photos at chosen capture times, turns them into a cluster tree and compares what the
 * distributor makes of it with page counts worked out by hand. The order matters: the tree is
 * brought up to date before the distributor gets it, fit() adapts the groups to the free pages,
 * makePages() turns them into page modifications, and the records are read after that. The
 * distributor is given a raw pointer to the root, so each test keeps the tree in a local declared
 * before it. The layout chooser is tested without a tree, on summaries that point at local
 * templates.
 */
#include "autobookfixture.h"
#include "lumotest.h"

#include "document/etclusterdistributor.h"
#include "document/etlayoutchooser.h"
#include "items/etclusternode.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"

#include <memory>

namespace {

// Groups of photos with the given sizes; gaps[i] minutes lie between group i and i + 1, the
// photos of a group are a second apart.
QList<ETImage *> distributorGroups(AutoBookFixture &fixture, const QList<int> &sizes, const QList<int> &gaps)
{
    QList<ETImage *> photos;
    // One running clock for all the groups, so the photos come out in ascending capture time, in
    // the order they are returned.
    QDateTime at = AutoBookFixture::start();
    for (int group = 0; group < sizes.size(); ++group) {
        for (int i = 0; i < sizes.at(group); ++i) {
            photos << fixture.photo(QStringLiteral("g%1-%2").arg(group).arg(i), at, QSize(16, 12));
            at = at.addSecs(1);
        }
        // The clock already stands one second past the last photo of the group, hence the - 1: a
        // gap of 11 adds 659 seconds and the next group starts exactly 660 seconds after that
        // photo. There is one gap fewer than there are groups, so the last group adds none.
        if (group < gaps.size())
            at = at.addSecs(gaps.at(group) * 60 - 1);
    }
    return photos;
}

std::unique_ptr<ETClusterNode> distributorTree(const QList<ETImage *> &photos)
{
    // The unique_ptr takes over the root that fromItems() returns; a caller must keep it for as
    // long as a distributor works on the tree.
    std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(photos, nullptr));
    // The distributor tests read activeCount from the records, so the active state is brought up
    // to date before the tree is handed out.
    root->updateActive();
    return root;
}

QList<int> distributorCounts(const ETClusterDistributor &distributor)
{
    // One number for each record, in the order of the records, so a join shows up as a shorter
    // list with a larger number in it.
    QList<int> counts;
    for (const auto &record : distributor.records())
        counts << record->activeCount;
    return counts;
}

ETPhotoFunTemplateLayoutInfo distributorSummary(ETPhotoFunTemplate *layout, double coverage, int portraits, int others,
                                                bool rotated = false, double aspect = 1.5)
{
    // Fills in by hand the figures the chooser goes by, so a test can set the coverage or the
    // aspect without building real frames. The summary only points at the layout, which has to
    // outlive it.
    ETPhotoFunTemplateLayoutInfo summary;
    summary.photoFunTemplate = layout;
    summary.imageCoverage = coverage;
    summary.portraitImageAreaCount = portraits;
    summary.otherImageAreaCount = others;
    summary.hasRotatedOrOverlappingAreas = rotated;
    summary.maxImageAspect = aspect;
    // The orientation list has to agree with the two counts: 1 for a portrait area, 2 for any
    // other, the portraits first. One portrait and one other give {1, 2}.
    for (int i = 0; i < portraits; ++i)
        summary.imageAreaOrientations << 1;
    for (int i = 0; i < others; ++i)
        summary.imageAreaOrientations << 2;
    return summary;
}

void distributorAddFrame(ETPhotoFunTemplate *layout, const QRect &rect)
{
    // An image frame at the given place; the order of the calls is the order of the frames, which
    // picturesFollowTheFrames() relies on.
    ETPhotoFunTemplateAreaDefinition frame;
    frame.setType(ETPhotoFunTemplateAreaDefinition::ImageType);
    frame.setRect(rect);
    layout->addAreaDefinition(frame);
}

} // namespace

// How the automatic photo book shares the free pages out among the capture-time groups and
// picks the layouts of the pages.
class TestClusterDistributor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesForAGroup_data();
    void pagesForAGroup();
    void gapThreshold_data();
    void gapThreshold();
    void joinsStayBelowTheThreshold();
    void aSingleGroupGivesPagesUpToOne();
    void sparePagesGoToTheDensestGroups_data();
    void sparePagesGoToTheDensestGroups();
    void onePictureOverThreePages();
    void ownPictureBackgroundsAlternate();
    void layoutFilter_data();
    void layoutFilter();
    void nothingLeftKeepsTheClosestLayout();
    void layoutsMatchPortraitsAndTakeTurns();
    void picturesFollowTheFrames();

private:
    // Made anew for each test function and each data row, so no photo of one run reaches the next.
    std::unique_ptr<AutoBookFixture> m_fixture;
};

void TestClusterDistributor::init()
{
    m_fixture = std::make_unique<AutoBookFixture>();
}

void TestClusterDistributor::cleanup()
{
    // Qt Test calls this after the test function has returned, when its local trees and
    // distributors are already gone and nothing of theirs still uses the fixture's photos.
    m_fixture.reset();
}

void TestClusterDistributor::pagesForAGroup_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<double>("average");
    QTest::addColumn<bool>("flexible");
    QTest::addColumn<int>("pages");
    // Flexible means that a page may take one picture more than the average: 7 at 3.0 would need
    // three pages, at four a page two are enough.
    QTest::newRow("7 at 3.0: one more a page saves one") << 7 << 3.0 << true << 2;
    QTest::newRow("6 at 3.0") << 6 << 3.0 << true << 2;
    QTest::newRow("2 at 3.0") << 2 << 3.0 << true << 1;
    QTest::newRow("7 at 3.0, not flexible") << 7 << 3.0 << false << 3;
    QTest::newRow("none") << 0 << 3.0 << true << 0;
    QTest::newRow("30 at 4.7: five a page") << 30 << 4.7 << true << 6;
    // An average below one is raised to 1.0, and the flexible extra picture makes that two a page:
    // 3 pictures need two pages.
    QTest::newRow("3 at 0.5 count as 1.0") << 3 << 0.5 << true << 2;
    QTest::newRow("1 at 0.5") << 1 << 0.5 << true << 1;
    QTest::newRow("3 at 0.5, not flexible") << 3 << 0.5 << false << 4;
}

void TestClusterDistributor::pagesForAGroup()
{
    QFETCH(int, pictures);
    QFETCH(double, average);
    QFETCH(bool, flexible);
    QFETCH(int, pages);
    QCOMPARE(ETClusterDistributor::pagesFor(pictures, average, flexible, 8), pages);
}

void TestClusterDistributor::gapThreshold_data()
{
    QTest::addColumn<QList<int>>("gapMinutes");
    QTest::addColumn<int>("freePages");
    QTest::addColumn<int>("threshold");
    // Out of order on purpose of the check: from the largest they are 60, 50, 40, 30, 20, 10, so
    // the fourth is the 30-minute gap.
    const QList<int> six{40, 10, 60, 20, 50, 30};
    // The rows agree with a rank of a fifth of the free pages, at least the first: 20 pages give
    // the fourth largest gap, 4 pages the largest. 30 pages would ask for the sixth of six, and 20
    // pages for the fourth of four; both yield NoThreshold.
    QTest::newRow("20 free pages: the fourth largest") << six << 20 << 30 * 60;
    QTest::newRow("4 free pages: the largest") << six << 4 << 60 * 60;
    QTest::newRow("30 free pages: as many as gaps") << six << 30 << ETClusterDistributor::NoThreshold;
    QTest::newRow("four gaps: none") << QList<int>{10, 20, 30, 40} << 20 << ETClusterDistributor::NoThreshold;
}

void TestClusterDistributor::gapThreshold()
{
    QFETCH(QList<int>, gapMinutes);
    QFETCH(int, freePages);
    QFETCH(int, threshold);
    // The rows are written in minutes, while the threshold is worked out and returned in seconds.
    QList<int> seconds;
    for (int minutes : gapMinutes)
        seconds << minutes * 60;
    QCOMPARE(ETClusterDistributor::gapThresholdFor(seconds, freePages), threshold);
}

void TestClusterDistributor::joinsStayBelowTheThreshold()
{
    // Seven groups with gaps of 11 to 60 minutes; 20 free pages put the threshold at the
    // 30-minute gap. The small groups join only across gaps up to it.
    const QList<ETImage *> photos =
        distributorGroups(*m_fixture, {1, 1, 40, 1, 1, 40, 1}, {11, 20, 30, 40, 50, 60});
    auto root = distributorTree(photos);
    ETClusterDistributor distributor(root.get());
    QCOMPARE(distributorCounts(distributor), (QList<int>{1, 1, 40, 1, 1, 40, 1}));
    // Each ignoreMessage() covers one message, and the test fails if that message does not come.
    // The calls therefore also require four refused joins and eight of the lines that start with
    // three dots.
    QTest::ignoreMessage(QtWarningMsg, "can never Join");
    QTest::ignoreMessage(QtWarningMsg, "can never Join");
    QTest::ignoreMessage(QtWarningMsg, "can never Join");
    QTest::ignoreMessage(QtWarningMsg, "can never Join");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\.\\.\\. ")));
    // At four pictures a page the two groups of 40 need ten pages each and the small ones one
    // each. Even after the join that makes 24, so four pages have to be given up to reach 20.
    const int total = distributor.fit(3.0, 20, 8);
    QCOMPARE(distributor.gapThreshold(), 30 * 60);
    // Only the first two groups, 11 minutes apart, became one.
    QCOMPARE(distributorCounts(distributor), (QList<int>{2, 40, 1, 1, 40, 1}));
    QCOMPARE(total, 20);
    // Counting again from the records must give the same sum that fit() returned.
    QCOMPARE(distributor.totalPages(3.0, true, 8), 20);
    // The pages given up came from the dense groups, which keep more than one page.
    for (const auto &record : distributor.records()) {
        // A small group already stands at one page and has none to give, so its extraPages stays
        // 0.
        if (record->activeCount < 40)
            QCOMPARE(record->extraPages, 0);
    }
}

void TestClusterDistributor::aSingleGroupGivesPagesUpToOne()
{
    auto root = distributorTree(distributorGroups(*m_fixture, {30}, {}));
    ETClusterDistributor distributor(root.get());
    // An average of 1.0 with the flexible extra picture is two a page: 30 pictures make 15 pages.
    QCOMPARE(distributor.totalPages(1.0, true, 8), 15);
    QCOMPARE(distributor.fit(1.0, 4, 8), 4);
    // Has to be announced before the call that warns. Zero free pages cannot be met, because the
    // one group left keeps a page; fit() then returns 1, more than it was given.
    QTest::ignoreMessage(QtWarningMsg, "Aua");
    QCOMPARE(distributor.fit(1.0, 0, 8), 1);
    QCOMPARE(distributor.records().size(), std::size_t(1));
}

void TestClusterDistributor::sparePagesGoToTheDensestGroups_data()
{
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<int>("freePages");
    QTest::addColumn<QList<int>>("pagesPerGroup");
    // Nine pictures at four a page take three pages, so the two groups start at 6 and share the 4
    // spare pages evenly.
    QTest::newRow("6 of 10: 4 spare pages") << QList<int>{9, 9} << 10 << QList<int>{5, 5};
    QTest::newRow("12 of 30: none") << QList<int>{9, 9, 9, 9} << 30 << QList<int>{3, 3, 3, 3};
    // The groups start with 3 and 2 pages, at 4 and 3 pictures a page. The first of the three
    // spare pages goes to the group of 12; after that both stand at 3 a page, and each gets one of
    // the last two.
    QTest::newRow("the denser group first") << QList<int>{12, 6} << 8 << QList<int>{5, 3};
}

void TestClusterDistributor::sparePagesGoToTheDensestGroups()
{
    QFETCH(QList<int>, groups);
    QFETCH(int, freePages);
    QFETCH(QList<int>, pagesPerGroup);
    QList<int> gaps;
    // A whole day between neighbouring groups, one gap fewer than there are groups.
    for (int i = 1; i < groups.size(); ++i)
        gaps << 24 * 60;
    auto root = distributorTree(distributorGroups(*m_fixture, groups, gaps));
    ETClusterDistributor distributor(root.get());
    distributor.fit(3.0, freePages, 8);
    const QList<ETPhotoFunPageModification> pages =
        distributor.makePages(ETProductType(6), 0, 0, 3.0, freePages, 8, nullptr);
    // Read after makePages(), when the shares are final: the pages a group needs by itself plus
    // the extra ones it was given.
    QList<int> perGroup;
    for (const auto &record : distributor.records())
        perGroup << distributor.pagesFor(*record, 3.0, true, 8) + record->extraPages;
    QCOMPARE(perGroup, pagesPerGroup);
    int sum = 0;
    for (int n : pagesPerGroup)
        sum += n;
    QCOMPARE(pages.size(), sum);
    // Every picture is on exactly one page.
    QHash<ETImage *, int> placed;
    for (const ETPhotoFunPageModification &page : pages) {
        for (ETImage *picture : page.images())
            ++placed[picture];
    }
    int pictures = 0;
    for (int n : groups)
        pictures += n;
    // Both checks are needed: the size shows that no picture was left out, the loop below that
    // none was placed twice.
    QCOMPARE(placed.size(), pictures);
    for (int uses : std::as_const(placed))
        QCOMPARE(uses, 1);
}

void TestClusterDistributor::onePictureOverThreePages()
{
    auto root = distributorTree(distributorGroups(*m_fixture, {1}, {}));
    ETClusterDistributor distributor(root.get());
    // One picture needs one page; the two spare ones bring its group to three.
    distributor.addSparePages(2, 3.0, 8);
    const QList<ETPhotoFunPageModification> pages = distributor.makePages(ETProductType(6), 7, 1, 3.0, 3, 8, nullptr);
    QList<qsizetype> counts;
    for (const ETPhotoFunPageModification &page : pages) {
        counts << page.images().size();
        QCOMPARE(page.pageType(), 16);
        QCOMPARE(page.fillMode(), int(ETPhotoFunPageModification::OverwriteImageAreas));
    }
    // The picture goes to the middle page, and the pages around it stay empty instead of repeating
    // it.
    QCOMPARE(counts, (QList<qsizetype>{0, 1, 0}));
    // White pages: the plain background before the layout of each page with a picture.
    QCOMPARE(pages.at(1).templates().at(0)->name(), QStringLiteral("Weiß"));
    QCOMPARE(pages.at(1).templates().at(1)->imageAreaCount(), 1);
}

void TestClusterDistributor::ownPictureBackgroundsAlternate()
{
    // Clamp books number the cover as page 1: every even page made so far takes a picture
    // of its own as background, and the page after a wide one goes without colour.
    const QList<ETImage *> photos = distributorGroups(*m_fixture, {12}, {});
    auto root = distributorTree(photos);
    ETClusterDistributor distributor(root.get());
    // The precondition of the rhythm checked below: with another page numbering, other pages would
    // take the background.
    QCOMPARE(ETProductType(6).productionPageNumbering(), 1);
    // Without a fit() before it, the twelve pictures still come out on all four free pages.
    const QList<ETPhotoFunPageModification> pages = distributor.makePages(ETProductType(6), 7, 1 | 32, 3.0, 4, 8, nullptr);
    QCOMPARE(pages.size(), 4);
    // No page has been made yet, and 0 counts as even: the first page takes the first photo, and
    // takes it across the whole spread.
    QCOMPARE(pages.at(0).imageBackground(), photos.at(0));
    QVERIFY(pages.at(0).imageBackgroundOnSpread());
    QCOMPARE(pages.at(1).imageBackground(), nullptr);
    // One template means the picture layout alone, with no plain background in front of it as on
    // the white pages of the test above.
    QCOMPARE(pages.at(1).templates().size(), 1);
    QCOMPARE(pages.at(2).imageBackground(), pages.at(2).images().first());
    QCOMPARE(pages.at(3).imageBackground(), nullptr);
    QCOMPARE(pages.at(3).templates().size(), 1);
}

void TestClusterDistributor::layoutFilter_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("kept");
    // Summaries: 0 dense, 1 loose, 2 turned, 3 panorama, 4 sparse (coverage 0.3).
    QTest::newRow("no choice keeps all") << 0 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("every kind keeps all") << 15 << QList<int>{0, 1, 2, 3, 4};
    // The mask is a set of bits: 1 for dense layouts, 2 for loose ones, while 4 and 8 let turned
    // and panorama layouts through as well.
    QTest::newRow("space-saving") << 1 << QList<int>{0};
    QTest::newRow("loose") << 2 << QList<int>{1};
    // Both kinds of coverage together still leave out the sparse layout: 0.3 lies below what
    // counts as loose.
    QTest::newRow("space-saving and loose") << 3 << QList<int>{0, 1};
    QTest::newRow("turned too") << 7 << QList<int>{0, 1, 2};
    QTest::newRow("panorama too") << 11 << QList<int>{0, 1, 3};
    // With neither bit 1 nor bit 2 set, both kinds of coverage are let through, so 4 gives the
    // same result as 7.
    QTest::newRow("turned, no kind of coverage chosen") << 4 << QList<int>{0, 1, 2};
}

void TestClusterDistributor::layoutFilter()
{
    QFETCH(int, mask);
    QFETCH(QList<int>, kept);
    // An array, so that a pointer in a kept summary minus the array's start gives the number of
    // the layout.
    ETPhotoFunTemplate layouts[5];
    const QList<ETPhotoFunTemplateLayoutInfo> summaries{
        distributorSummary(&layouts[0], 0.8, 0, 2),         distributorSummary(&layouts[1], 0.6, 0, 2),
        distributorSummary(&layouts[2], 0.6, 0, 2, true),   distributorSummary(&layouts[3], 0.6, 0, 2, false, 2.5),
        distributorSummary(&layouts[4], 0.3, 0, 2)};
    QList<int> result;
    for (const ETPhotoFunTemplateLayoutInfo &summary : ETLayoutChooser::filtered(summaries, mask))
        result << int(summary.photoFunTemplate - layouts);
    QCOMPARE(result, kept);
}

void TestClusterDistributor::nothingLeftKeepsTheClosestLayout()
{
    // None of them is space-saving: the one failing fewest tests and nearest to three
    // quarters of the page stays.
    ETPhotoFunTemplate turned, loose, fuller, alsoFuller;
    // The turned one is nearest to 0.75 but fails two tests, coverage and turning. The others fail
    // one each; 0.7 is 0.05 away and 0.6 is 0.15. Of the two at 0.7 the first in the list wins.
    const QList<ETPhotoFunTemplateLayoutInfo> kept = ETLayoutChooser::filtered(
        {distributorSummary(&turned, 0.74, 0, 2, true), distributorSummary(&loose, 0.6, 0, 2),
         distributorSummary(&fuller, 0.7, 0, 2), distributorSummary(&alsoFuller, 0.7, 0, 2)},
        1);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().photoFunTemplate, &fuller);
}

void TestClusterDistributor::layoutsMatchPortraitsAndTakeTurns()
{
    ETPhotoFunTemplate wideA, wideB, mixed, twelve;
    // The mixed layout stands between the two wide ones, so taking turns has to skip a layout that
    // fits less well.
    ETLayoutChooser chooser({distributorSummary(&wideA, 0.6, 0, 2), distributorSummary(&mixed, 0.6, 1, 1),
                             distributorSummary(&wideB, 0.6, 0, 2), distributorSummary(&twelve, 0.6, 6, 6)},
                            0);
    ETImage *wide1 = m_fixture->photo(QStringLiteral("w1"), AutoBookFixture::start(), QSize(48, 32));
    ETImage *wide2 = m_fixture->photo(QStringLiteral("w2"), AutoBookFixture::start(), QSize(48, 32));
    ETImage *tall = m_fixture->photo(QStringLiteral("t"), AutoBookFixture::start(), QSize(32, 48));
    // One tall and one wide picture match the layout with one portrait area and one other.
    QCOMPARE(chooser.chooseLayout({wide1, tall}), &mixed);
    // Equally good layouts take turns.
    QCOMPARE(chooser.chooseLayout({wide1, wide2}), &wideA);
    QCOMPARE(chooser.chooseLayout({wide1, wide2}), &wideB);
    QCOMPARE(chooser.chooseLayout({wide1, wide2}), &wideA);
    // No layout for three: the twelve-picture list is asked.
    QCOMPARE(chooser.chooseLayout({wide1, wide2, tall}), &twelve);
    // With no layouts at all, the result is null rather than a layout that does not fit.
    ETLayoutChooser empty(QList<ETPhotoFunTemplateLayoutInfo>{}, 0);
    QCOMPARE(empty.chooseLayout({wide1}), nullptr);
}

void TestClusterDistributor::picturesFollowTheFrames()
{
    ETPhotoFunTemplate layout;
    layout.setTotalSize(QSize(300, 200));
    distributorAddFrame(&layout, QRect(0, 0, 100, 60));   // wide
    distributorAddFrame(&layout, QRect(100, 0, 50, 150)); // tall
    distributorAddFrame(&layout, QRect(160, 0, 60, 60));  // square
    ETImage *tall = m_fixture->photo(QStringLiteral("t"), AutoBookFixture::start(), QSize(32, 48));
    ETImage *wide = m_fixture->photo(QStringLiteral("w"), AutoBookFixture::start(), QSize(48, 32));
    ETImage *tall2 = m_fixture->photo(QStringLiteral("t2"), AutoBookFixture::start(), QSize(32, 48));
    // The wide picture moves to the wide frame and the first tall one to the tall frame; the
    // second tall one takes the square frame that is left. The result is in the order of the
    // frames.
    QCOMPARE(ETLayoutChooser::assignPictures({tall, wide, tall2}, &layout), (QList<ETImage *>{wide, tall, tall2}));
    // Fewer pictures than frames: the list keeps its length and its order, and nothing is added
    // for the third frame.
    QCOMPARE(ETLayoutChooser::assignPictures({tall, tall2}, &layout), (QList<ETImage *>{tall, tall2}));
    // Without a layout the pictures come back in the order they were given.
    QCOMPARE(ETLayoutChooser::assignPictures({tall, wide}, nullptr), (QList<ETImage *>{tall, wide}));
}

// The test class with Q_OBJECT is declared in this .cpp, so the moc output has to be included
// here, after the class.
LUMO_TEST(TestClusterDistributor)
#include "tst_clusterdistributor.moc"
