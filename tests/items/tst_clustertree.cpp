/*
 * Checks the cluster tree from two sides. Some cases build it with ETClusterNode::fromItems from
 * small JPEG files whose capture times are chosen to the second; others put nodes and leaves
 * together by hand, often without pictures, where just the scores matter. The files go through
 * datedPhoto, which writes into the folder made by init and fetches the photo from the item
 * registry. Tree shapes are compared as text made by clusterTreeText, so one string shows grouping
 * and order at once.
 */
#include "lumotest.h"
#include "photofixture.h"

#include "core/etuserprogress.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"

#include <QFile>

#include <memory>

namespace {

// The cases state their times as offsets in whole seconds from here, because the EXIF text that
// datedJpeg writes holds no fractions.
const QDateTime kClusterTreeStart(QDate(2024, 5, 17), QTime(9, 0, 0));

// Notes what the tree build shows of its progress.
class ClusterTreeProgress : public ETUserProgress
{
public:
    // The parameter hides the member of the same name, hence the this->.
    void setMaximum(int maximum) override { this->maximum = maximum; }
    void setProgress(int value) override { this->value = value; }
    void increaseProgress() override { ++value; }
    void setLabelText(const QString &text) override { label = text; }

    QString label;
    // Starts at -1, so that a build which never reports differs from one that reports 0.
    int maximum = -1;
    int value = -1;
};

// The tree as "[...]" per node and the file's base name per leaf.
QString clusterTreeText(const ETClusterItem *item)
{
    // The recursion ends at leaves; isLeaf() decides which of the two static casts is valid.
    if (item->isLeaf()) {
        const ETImage *picture = static_cast<const ETClusterLeaf *>(item)->picture();
        return picture ? picture->fileInfo().baseName() : QStringLiteral("?");
    }
    QStringList parts;
    for (const ETClusterItem *child : static_cast<const ETClusterNode *>(item)->children())
        parts << clusterTreeText(child);
    // Children appear in their stored order and a node without any gives "[]", so the text also
    // shows emptied groups and wrong sorting.
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Leaves without pictures under one lowest node, with the given evaluation scores.
QList<ETClusterLeaf *> clusterTreeLeaves(ETClusterNode *group, const QList<double> &scores)
{
    QList<ETClusterLeaf *> leaves;
    for (double score : scores) {
        // Giving the group to the constructor is enough to make the leaf one of its children; the
        // null picture leaves the scores as the sole thing to compare.
        auto *leaf = new ETClusterLeaf(group, nullptr);
        leaf->setEvaluationScore(score);
        leaves << leaf;
    }
    return leaves;
}

} // namespace

// The capture-time tree: groups of pictures less than ten minutes apart under groups less
// than an hour apart, built from the capture times the photos read from their files, and
// the scores of its leaves.
class TestClusterTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and for the data-driven ones around
    // each row.
    void init();
    void cleanup();

    void groupsFollowTheCaptureTimes();
    void emptyListKeepsTheChain();
    void secondsBetweenGroups();
    void mergeMovesChildrenToTheFront();
    void topFractionAndPlace_data();
    void topFractionAndPlace();
    void similarityScore_data();
    void similarityScore();
    void equalRatingsPreferTheFirstShot();
    void firstDistanceOfAPairStays();
    void bestImageAmongActiveLeaves();

private:
    ETImage *datedPhoto(const QString &name, const QDateTime &captured, const QColor &colour = Qt::gray);

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestClusterTree::init()
{
    PhotoFixture::restart();
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestClusterTree::cleanup()
{
    // Comes before the folder goes: the restart waits for looks still under way and stops the
    // decoding thread, either of which may be reading files in it.
    PhotoFixture::restart();
    m_folder.reset();
}

// Writes a small one-coloured JPEG with the given capture time and returns the registry's photo
// for it, or null when the file could not be written. The time reaches the tree by way of the
// file, not through a setter, so the EXIF reading is tested as well.
ETImage *TestClusterTree::datedPhoto(const QString &name, const QDateTime &captured, const QColor &colour)
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path =
        PhotoFixture::writeBytes(*m_folder, name + QStringLiteral(".jpg"), PhotoFixture::datedJpeg(picture, captured));
    return path.isEmpty() ? nullptr : ETItemRegistry::imageForFile(QFileInfo(path));
}

void TestClusterTree::groupsFollowTheCaptureTimes()
{
    // The gaps lie on and just beyond both limits. Counted from the start, c is at 600 s, d at
    // 1201, e at 4801 and f at 8402. The gap to the picture before decides, not the distance to
    // the first one: e still belongs to the first hour group although it is 4801 s after a.
    const QDateTime c = kClusterTreeStart.addSecs(600);
    const QDateTime d = c.addSecs(601);
    const QDateTime e = d.addSecs(3600);
    const QDateTime f = e.addSecs(3601);
    ETImage *pa = datedPhoto(QStringLiteral("a"), kClusterTreeStart);
    ETImage *pb = datedPhoto(QStringLiteral("b"), kClusterTreeStart);
    ETImage *pc = datedPhoto(QStringLiteral("c"), c);
    ETImage *pd = datedPhoto(QStringLiteral("d"), d);
    ETImage *pe = datedPhoto(QStringLiteral("e"), e);
    ETImage *pf = datedPhoto(QStringLiteral("f"), f);
    // Without a capture time in the file, the file's own time counts.
    const QString plain = PhotoFixture::writePicture(*m_folder, QStringLiteral("plain.jpg"),
                                                     PhotoFixture::markedPicture(QSize(32, 24), Qt::red));
    // setFileTime works on an open file, so it is opened for writing without truncating it.
    QFile plainFile(plain);
    QVERIFY(plainFile.open(QIODevice::ReadWrite));
    // 100 s after f, so the picture must land in the group of f. The time is set before the
    // registry is asked for the photo.
    QVERIFY(plainFile.setFileTime(f.addSecs(100), QFileDevice::FileModificationTime));
    plainFile.close();
    ETImage *pplain = ETItemRegistry::imageForFile(QFileInfo(plain));
    QVERIFY(pa && pb && pc && pd && pe && pf && pplain);
    // Makes sure that the time survived the way through the file before the tree's shape is judged
    // by it.
    QCOMPARE(pd->dateTime(), d);

    ClusterTreeProgress progress;
    // The list is shuffled to show that the build sorts by time. a and b have the same time and
    // keep the order they have in the list.
    const std::unique_ptr<ETClusterNode> root(
        ETClusterNode::fromItems(ETImageList{pf, pc, pa, pplain, pe, pb, pd}, &progress));
    // 0 and 600 s share a group; 601 s opens a group in the same hour, and so does a gap
    // of exactly an hour; 3601 s opens a new hour.
    QCOMPARE(clusterTreeText(root.get()), QStringLiteral("[[[a b c] [d] [e]] [[f plain]]]"));
    QCOMPARE(progress.label, QStringLiteral("Analyse des zeitlichen Ablaufs"));
    // One step for each of the seven pictures, and the progress ends at its maximum.
    QCOMPARE(progress.maximum, 7);
    QCOMPARE(progress.value, 7);

    // With false the groups count whether or not they hold active leaves; with true, as used
    // below, groups without an active leaf are left out.
    const QList<ETClusterNode *> lowest = root->lowestNodes(false);
    QCOMPARE(lowest.size(), 4);
    // The root is level 0, the hour groups level 1 and the ten-minute groups level 2.
    for (ETClusterNode *node : lowest)
        QCOMPARE(node->level(), 2);
    QCOMPARE(root->nodeOf(pc), lowest.at(0));
    QCOMPARE(root->nodeOf(pplain), lowest.at(3));
    QVERIFY(!root->nodeOf(nullptr));
    QCOMPARE(lowest.at(0)->images(), (ETImageList{pa, pb, pc}));
    QCOMPARE(root->firstImage(), pa);
    QCOMPARE(root->lastImage(), pplain);
    // Nothing is active until chosen; only valid pictures become active.
    QCOMPARE(root->activeLeafCount(), 0);
    QCOMPARE(root->lowestNodes(true).size(), 0);
    root->updateActive();
    QCOMPARE(root->activeImages(), (ETImageList{pa, pb, pc, pd, pe, pf, pplain}));
}

void TestClusterTree::emptyListKeepsTheChain()
{
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems({}, nullptr));
    // One node per level remains, but the lowest has no leaves and is therefore not listed by
    // lowestNodes. The build also has to do without a progress object here.
    QCOMPARE(clusterTreeText(root.get()), QStringLiteral("[[[]]]"));
    QVERIFY(root->lowestNodes(false).isEmpty());
    QVERIFY(!root->firstImage());
    QVERIFY(!root->bestImage());
}

void TestClusterTree::secondsBetweenGroups()
{
    ETImage *a = datedPhoto(QStringLiteral("a"), kClusterTreeStart);
    ETImage *b = datedPhoto(QStringLiteral("b"), kClusterTreeStart.addSecs(300));
    ETImage *c = datedPhoto(QStringLiteral("c"), kClusterTreeStart.addSecs(300 + 1200));
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems({a, b, c}, nullptr));
    const QList<ETClusterNode *> groups = root->lowestNodes(false);
    QCOMPARE(groups.size(), 2);
    // Measured from the last picture of one group to the first of the other: b at 300 s to c at
    // 1500 s makes 1200, not the 1500 from a. Asked the other way round, the same gap is negative.
    QCOMPARE(groups.at(0)->secondsTo(groups.at(1)), 1200);
    QCOMPARE(groups.at(1)->secondsTo(groups.at(0)), -1200);
    // Spans that overlap are no time apart, in either order.
    QCOMPARE(groups.at(0)->secondsTo(groups.at(0)), 0);
    QCOMPARE(root->secondsTo(groups.at(0)), 0);
    QCOMPARE(groups.at(0)->secondsTo(root.get()), 0);
    // A group without pictures has no time span, so the distance to or from it is a marker value
    // and no real time.
    ETClusterNode empty(nullptr, 2);
    QCOMPARE(groups.at(0)->secondsTo(&empty), ETClusterItem::SecondsUnknown);
    QCOMPARE(empty.secondsTo(groups.at(0)), 2000000000);
}

void TestClusterTree::mergeMovesChildrenToTheFront()
{
    ETImage *a = datedPhoto(QStringLiteral("a"), kClusterTreeStart);
    ETImage *b = datedPhoto(QStringLiteral("b"), kClusterTreeStart.addSecs(1000));
    ETImage *c = datedPhoto(QStringLiteral("c"), kClusterTreeStart.addSecs(2000));
    ETImage *d = datedPhoto(QStringLiteral("d"), kClusterTreeStart.addSecs(9000));
    // Gaps of 1000 s are too long for one lowest group but short enough for one hour group; the
    // 7000 s before d open a new hour.
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems({a, b, c, d}, nullptr));
    QCOMPARE(clusterTreeText(root.get()), QStringLiteral("[[[a] [b] [c]] [[d]]]"));
    QList<ETClusterNode *> groups = root->lowestNodes(false);
    // 7000 s, from c at 2000 to d at 9000. Merging the earlier b into the group of c leaves its
    // last picture the same, so this distance must not change.
    const int before = groups.at(2)->secondsTo(groups.at(3));

    // The group with b goes into the one with c and its children are put in front, which keeps the
    // capture order. The pointers in groups stay usable afterwards, as no node is deleted.
    groups.at(1)->mergeInto(groups.at(2));
    QCOMPARE(clusterTreeText(root.get()), QStringLiteral("[[[a] [] [b c]] [[d]]]"));
    QCOMPARE(groups.at(2)->images(), (ETImageList{b, c}));
    QCOMPARE(root->nodeOf(b), groups.at(2));
    QCOMPARE(groups.at(2)->secondsTo(groups.at(3)), before);
    // The emptied node stays but is no lowest node any more.
    QCOMPARE(root->lowestNodes(false), (QList<ETClusterNode *>{groups.at(0), groups.at(2), groups.at(3)}));
}

void TestClusterTree::topFractionAndPlace_data()
{
    QTest::addColumn<QList<double>>("scores");
    // Index into scores of the leaf under test.
    QTest::addColumn<int>("leaf");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("top");
    QTest::addColumn<int>("place");
    const QList<double> four{10, 40, 30, 20};
    // The rows follow place / count < fraction, with the limit itself outside: the best of four
    // has 1/4 < 0.5, the second has 2/4, which is not below 0.5 but is below 0.51.
    QTest::newRow("best of four, half") << four << 1 << 0.5 << true << 1;
    QTest::newRow("second of four, half") << four << 2 << 0.5 << false << 2;
    QTest::newRow("second of four, 0.51") << four << 2 << 0.51 << true << 2;
    QTest::newRow("worst of four, all") << four << 0 << 1.0 << false << 4;
    // Both fives get place 2, the number of leaves rated at least as high, and 2/3 is not below
    // 0.5.
    QTest::newRow("tie shares the worse place") << QList<double>{5, 5, 1} << 0 << 0.5 << false << 2;
    // A single leaf has 1/1, so it takes a fraction above 1 to let it in.
    QTest::newRow("alone") << QList<double>{7} << 0 << 1.01 << true << 1;
}

void TestClusterTree::topFractionAndPlace()
{
    QFETCH(QList<double>, scores);
    QFETCH(int, leaf);
    QFETCH(double, fraction);
    QFETCH(bool, top);
    QFETCH(int, place);
    ETClusterNode root(nullptr, 0);
    // Builds by hand the three levels that fromItems would make, so the leaves sit at the usual
    // depth.
    auto *group = new ETClusterNode(new ETClusterNode(&root, 1), 2);
    const QList<ETClusterLeaf *> leaves = clusterTreeLeaves(group, scores);
    // The siblings include the leaf itself; the count that the fraction refers to is therefore the
    // whole group.
    QCOMPARE(leaves.at(leaf)->siblings().size(), scores.size());
    QCOMPARE(leaves.at(leaf)->isInTopFraction(fraction), top);
    QCOMPARE(leaves.at(leaf)->placeAmongSiblings(), place);
}

void TestClusterTree::similarityScore_data()
{
    QTest::addColumn<double>("ownScore");
    QTest::addColumn<double>("otherScore");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("similarity");
    // One entry: raw ±10 s or ±20 s above similarity 0.9, ±s up to it; × 200 / s × 10.
    QTest::newRow("near copy of a weaker picture") << 2.0 << 1.0 << 0.05 << 20000.0;
    // The similarity s is 1 - 0.05 = 0.95. The raw value is -20 × 0.95 = -19, and -19 × 200 / 0.95
    // × 10 = -40000. As s cancels out, the distance matters only for choosing the step, and losing
    // to a near copy costs twice what winning brings.
    QTest::newRow("near copy of a stronger picture") << 1.0 << 2.0 << 0.05 << -40000.0;
    QTest::newRow("look-alike of a weaker picture") << 2.0 << 1.0 << 0.2 << 2000.0;
    QTest::newRow("look-alike of a stronger picture") << 1.0 << 2.0 << 0.2 << -2000.0;
    // A distance of 0.1 gives a similarity of 0.9, which is not above the limit, so the entry
    // counts as a look-alike with 2000 and not as a near copy with 20000.
    QTest::newRow("similarity exactly 0.9") << 2.0 << 1.0 << 0.1 << 2000.0;
}

void TestClusterTree::similarityScore()
{
    QFETCH(double, ownScore);
    QFETCH(double, otherScore);
    QFETCH(double, distance);
    QFETCH(double, similarity);
    ETClusterNode group(nullptr, 2);
    const QList<ETClusterLeaf *> leaves = clusterTreeLeaves(&group, {ownScore, otherScore});
    leaves.at(0)->addSimilar(leaves.at(1), distance);
    leaves.at(0)->computeSimilarityScore();
    QCOMPARE(leaves.at(0)->similarityScore(), similarity);
    // The similarity outweighs the leaf's own rating by far: in the first row the total is 2 + 100
    // × 20000 = 2000002.
    QCOMPARE(leaves.at(0)->totalScore(), ownScore + 100 * similarity);

    // Ten look-alikes weigh as much as one; more weigh more.
    ETClusterNode crowd(nullptr, 2);
    const QList<ETClusterLeaf *> many = clusterTreeLeaves(&crowd, {ownScore, otherScore, otherScore, otherScore});
    for (int i = 1; i < many.size(); ++i)
        many.at(0)->addSimilar(many.at(i), distance);
    many.at(0)->computeSimilarityScore();
    // Three equal entries give the score of a single one, so up to this number they are averaged
    // and not summed.
    QCOMPARE(many.at(0)->similarityScore(), similarity);
}

void TestClusterTree::equalRatingsPreferTheFirstShot()
{
    ETImage *early = datedPhoto(QStringLiteral("early"), kClusterTreeStart);
    ETImage *late = datedPhoto(QStringLiteral("late"), kClusterTreeStart.addSecs(5));
    ETImage *alsoLate = datedPhoto(QStringLiteral("alsolate"), kClusterTreeStart.addSecs(5));
    ETClusterNode group(nullptr, 2);
    // None of the three gets an evaluation score, so they are rated equal and the capture time has
    // to decide.
    auto *first = new ETClusterLeaf(&group, early);
    auto *second = new ETClusterLeaf(&group, late);
    auto *third = new ETClusterLeaf(&group, alsoLate);
    first->addSimilar(second, 0.05);
    second->addSimilar(third, 0.05);
    QVERIFY(first->winsAgainst(second));
    QVERIFY(!second->winsAgainst(first));
    // Shots of the same second: neither wins.
    QVERIFY(!second->winsAgainst(third));
    QVERIFY(!third->winsAgainst(second));
    for (ETClusterLeaf *leaf : {first, second, third})
        leaf->computeSimilarityScore();
    QCOMPARE(first->similarityScore(), 20000.0);
    // The second leaf has two entries, a loss to the first and a draw with the third. A draw
    // counts like a loss, so both are worth -40000 and so is their average; the third gets the
    // same from its draw alone.
    QCOMPARE(second->similarityScore(), -40000.0);
    QCOMPARE(third->similarityScore(), -40000.0);
    // A better rating beats the earlier time.
    second->setEvaluationScore(1);
    QVERIFY(second->winsAgainst(first));
}

void TestClusterTree::firstDistanceOfAPairStays()
{
    ETClusterNode group(nullptr, 2);
    const QList<ETClusterLeaf *> leaves = clusterTreeLeaves(&group, {1, 2});
    // One call enters the pair in the lists of both leaves. The two calls after it, one from each
    // side, bring other distances and must change nothing.
    leaves.at(0)->addSimilar(leaves.at(1), 0.1);
    leaves.at(1)->addSimilar(leaves.at(0), 0.3);
    leaves.at(0)->addSimilar(leaves.at(1), 0.2);
    QCOMPARE(leaves.at(0)->similarList().size(), 1);
    QCOMPARE(leaves.at(0)->similarList().first().second, 0.1);
    QCOMPARE(leaves.at(1)->similarList().size(), 1);
    QCOMPARE(leaves.at(1)->similarList().first().first, leaves.at(0));
    QCOMPARE(leaves.at(1)->similarList().first().second, 0.1);
}

void TestClusterTree::bestImageAmongActiveLeaves()
{
    ETClusterNode group(nullptr, 2);
    QList<ETClusterLeaf *> leaves;
    // 2 landscape pictures and a portrait one, the best rated leaf inactive.
    const QList<QPair<QSize, double>> shapes{{{40, 30}, 5}, {{40, 30}, 5}, {{30, 40}, 3}, {{40, 30}, 9}};
    for (int i = 0; i < shapes.size(); ++i) {
        QImage picture(shapes.at(i).first, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = PhotoFixture::writeBytes(*m_folder, QStringLiteral("s%1.jpg").arg(i),
                                                      PhotoFixture::datedJpeg(picture, kClusterTreeStart));
        // The pictures share one capture time, so just rating, shape and the active flag can make
        // a difference.
        auto *leaf = new ETClusterLeaf(&group, ETItemRegistry::imageForFile(QFileInfo(path)));
        leaf->setEvaluationScore(shapes.at(i).second);
        leaf->setActive(i != 3);
        leaves << leaf;
    }
    // This leaf has the highest rating, 9, and would win each landscape or unrestricted query
    // below if inactive leaves counted.
    QVERIFY(!leaves.at(3)->isActive());
    // Equal totals: the earlier leaf.
    QCOMPARE(group.bestImage(), leaves.at(0)->picture());
    // The argument asks for a shape: 1 finds the portrait picture although its rating of 3 is the
    // lowest, 2 takes landscape ones and 4 square ones. Without an argument the shape does not
    // matter.
    QCOMPARE(group.bestImage(1), leaves.at(2)->picture());
    QCOMPARE(group.bestImage(2), leaves.at(0)->picture());
    // No square picture: the best of all.
    QCOMPARE(group.bestImage(4), leaves.at(0)->picture());
    // A picture that cannot be read never becomes active.
    const QString broken = PhotoFixture::writeBytes(*m_folder, QStringLiteral("broken.jpg"), QByteArray("no picture"));
    ETImage *unreadable = ETItemRegistry::imageForFile(QFileInfo(broken));
    // The registry hands out a photo even for a file that holds no picture; that it cannot be read
    // shows only in the null thumbnail.
    QVERIFY(unreadable);
    QVERIFY(unreadable->thumbnail(4).isNull());
    auto *leaf = new ETClusterLeaf(&group, unreadable);
    leaf->setActive(true);
    QVERIFY(!leaf->isActive());
    // A leaf without a picture refuses to become active in the same way.
    auto *empty = new ETClusterLeaf(&group, nullptr);
    empty->setActive(true);
    QVERIFY(!empty->isActive());
}

// The moc include after this is needed because the class with Q_OBJECT is defined in a source file
// and not in a header.
LUMO_TEST(TestClusterTree)
#include "tst_clustertree.moc"
