/*
 * Trains the layout on generated signatures and checks where the pictures land. The central check
 * runs a slow, direct version of the same map on a copy of the records and compares the cells
 * after every pass, so order of visits, tie-breaking and arithmetic must agree exactly. Other
 * tests drive the training through its limits, its progress and pause call-backs and its abort
 * flag. The layout writes cells into the caller's records, so copies and preset cells have to be
 * made before training starts. The last test measures the outcome instead: how alike neighbouring
 * pictures are.
 */
#include "lumotest.h"

#include "items/isarray.h"
#include "items/isfeature.h"
#include "items/isgridlayout.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

using ISLayoutTestCells = std::vector<std::pair<int, int>>;

// Signatures in clusters: a few centres far apart, each with pictures scattered close by.
ISArray<ISFeature> isLayoutTestClusters(quint32 count, int clusters, quint32 seed)
{
    // A fixed seed gives the same signatures on every run, so a failing pass can be reproduced.
    QRandomGenerator random(seed);
    std::vector<std::array<double, 16>> centres(std::size_t(clusters), std::array<double, 16>{});
    for (auto &centre : centres) {
        for (double &value : centre)
            value = random.bounded(2000.0) - 1000.0;
    }
    ISArray<ISFeature> features(count);
    for (quint32 i = 0; i < count; ++i) {
        // Clusters are dealt out in turn: with 7 clusters, pictures 0, 7 and 14 share a centre.
        // Neighbouring indices therefore belong to different clusters, and list order alone cannot
        // make an arrangement look sorted. Each value stays within 30 of its centre, while centres
        // spread from −1000 to 1000.
        const auto &centre = centres[i % std::size_t(clusters)];
        for (int d = 0; d < 16; ++d)
            features[i].values[d] = centre[std::size_t(d)] + random.bounded(60.0) - 30.0;
    }
    return features;
}

// The cells come in picture order, the order the plain map also records, so two lists can be
// compared directly with ==.
ISLayoutTestCells isLayoutTestCellsOf(const ISArray<ISFeature> &features)
{
    ISLayoutTestCells cells;
    for (quint32 i = 0; i < features.count(); ++i)
        cells.emplace_back(features[i].gridX, features[i].gridY);
    return cells;
}

// Stops at the first cell seen twice. An empty list counts as injective.
bool isLayoutTestInjective(const ISLayoutTestCells &cells)
{
    QSet<QPair<int, int>> seen;
    for (const auto &cell : cells) {
        if (seen.contains({cell.first, cell.second}))
            return false;
        seen.insert({cell.first, cell.second});
    }
    return true;
}

// The map written out plainly: every distance summed in full, the same order of pictures,
// nodes and neighbours. Records the cells after every pass.
struct ISLayoutTestPlainMap
{
    int width;
    int height;
    // Sixteen values per node, nodes numbered row by row: value d of node n is at n * 16 + d.
    std::vector<double> weights;
    // A node is taken when its tag equals passTag. Tags start at 1 and passTag at 0, so every node
    // is free in the first pass.
    std::vector<int> tags;
    int passTag = 0;
    std::vector<ISLayoutTestCells> passes;

    ISLayoutTestPlainMap(int side)
        : width(side), height(side), weights(std::size_t(side * side * 16), 0.0), tags(std::size_t(side * side), 1)
    {
    }

    // Needs at least as many nodes as records. With fewer, a picture would find no free node, best
    // would stay −1 and index outside the tags.
    void train(std::vector<ISFeature> &records, int limit, double divisor)
    {
        const double r0 = double(width / 2);
        for (int pass = 0; pass < limit; ++pass) {
            // Radius and rate shrink with each pass, so early passes arrange large areas and later
            // ones adjust details. For width 20, r0 is 10: pass 0 has radius 11 and rate 0.1, pass
            // 10 has radius about 5.76, reach 5 and rate about 0.067. The added 1 keeps reach at 1
            // or more, so the winning node itself is still trained.
            const double radius = r0 / (0.11 * pass + 1) + 1;
            const double rate = 0.1 / (0.05 * pass + 1);
            const int reach = int(radius);
            int moved = 0;
            for (ISFeature &record : records) {
                int best = -1;
                double bestDistance = std::numeric_limits<double>::infinity();
                for (int node = 0; node < width * height; ++node) {
                    if (tags[std::size_t(node)] == passTag)
                        continue;
                    double distance = 0;
                    for (int d = 0; d < 16; ++d) {
                        const double difference = weights[std::size_t(node * 16 + d)] - record.values[d];
                        distance += difference * difference;
                    }
                    // The strict comparison gives a tie to the lowest node number. That decides
                    // the first picture's place, since all weights are then 0.
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = node;
                    }
                }
                const int x = best % width;
                const int y = best / width;
                // Compared with the cell from the previous pass, or in the first pass with
                // whatever the record held on entry.
                if (x != record.gridX || y != record.gridY)
                    ++moved;
                record.gridX = x;
                record.gridY = y;
                // Taken at once, so no later picture of this pass can land here.
                tags[std::size_t(best)] = passTag;
                for (int dy = -reach; dy <= reach; ++dy) {
                    for (int dx = -reach; dx <= reach; ++dx) {
                        const int offset = dx * dx + dy * dy;
                        // The neighbourhood is a disc without its rim: with reach 1 only the
                        // winning node remains.
                        if (offset >= reach * reach)
                            continue;
                        // The map wraps at its edges. The remainder of a negative number is
                        // negative in C++, hence the second step: with width 20, x = 2 and dx = −5
                        // give −3, then 17. In the first pass of that map, dx = −10 and dx = 10
                        // name the same column, so such a node is pulled twice; the loop order is
                        // part of the result.
                        const int node = ((y + dy) % height + height) % height * width + ((x + dx) % width + width) % width;
                        // Divides by the full radius, not the truncated reach, so the factor stays
                        // positive in the whole disc. With radius 11 and rate 0.1 it falls from
                        // 0.1 at the centre to about 0.017 at offset 100.
                        const double factor = rate * (1.0 - offset / (radius * radius));
                        for (int d = 0; d < 16; ++d) {
                            double &w = weights[std::size_t(node * 16 + d)];
                            w += factor * (record.values[d] - w);
                        }
                    }
                }
            }
            // Flipping the tag makes passes alternate. After pass 0 the used nodes hold 0 and the
            // rest 1, so pass 1 finds only the used nodes free and the pictures swap among them.
            // It leaves every tag at 1, and pass 2 finds the whole map free again.
            passTag = 1 - passTag;
            ISLayoutTestCells cells;
            for (const ISFeature &record : records)
                cells.emplace_back(record.gridX, record.gridY);
            // Recorded before the stop test, so the pass that ends the training is in the list
            // too.
            passes.push_back(cells);
            if (moved < double(records.size()) / divisor)
                break;
        }
    }
};

double isLayoutTestDistance(const ISFeature &a, const ISFeature &b)
{
    double sum = 0;
    for (int d = 0; d < 16; ++d)
        sum += (a.values[d] - b.values[d]) * (a.values[d] - b.values[d]);
    return std::sqrt(sum);
}

// The mean signature distance between pictures in neighbouring cells (right and below,
// wrapping), given the picture of every cell (−1 for none).
double isLayoutTestNeighbourDistance(const ISArray<ISFeature> &features, const std::vector<int> &cellOwner, int side)
{
    double sum = 0;
    int pairs = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int here = cellOwner[std::size_t(y * side + x)];
            if (here < 0)
                continue;
            // Looking only right and down meets each neighbouring pair once when the side is above
            // 2. The last column pairs with column 0, as the map wraps.
            for (const auto &[nx, ny] : {std::pair{(x + 1) % side, y}, std::pair{x, (y + 1) % side}}) {
                const int there = cellOwner[std::size_t(ny * side + nx)];
                if (there < 0)
                    continue;
                sum += isLayoutTestDistance(features[quint32(here)], features[quint32(there)]);
                ++pairs;
            }
        }
    }
    // Without any occupied neighbours there is nothing to average, and the result is 0.
    return pairs ? sum / pairs : 0;
}

} // namespace

// The colour sorter's self-organising map.
class TestISGridLayout : public QObject
{
    Q_OBJECT

private slots:
    void gridSize_data();
    void gridSize();
    void onePictureLandsOnTheFirstNode();
    void matchesAPlainMapPassByPass();
    void smallListStopsAtTheFirstPassWithoutMoves();
    void abortInTheFirstPassKeepsUnvisitedCells();
    void pauseThatEndsInAnAbortStops();
    void similarPicturesEndUpSideBySide();
};

void TestISGridLayout::gridSize_data()
{
    // Each expected map has more cells than pictures, such as 144 for 100. The radius is half the
    // width, rounded down: 51 gives 25, and 17 by 9 gives 8, from the width and not the height.
    QTest::addColumn<quint32>("count");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("radius");
    QTest::newRow("1 picture") << 1u << 1.0 << 2 << 2 << 1.0;
    QTest::newRow("10 pictures") << 10u << 1.0 << 4 << 4 << 2.0;
    QTest::newRow("49 pictures") << 49u << 1.0 << 8 << 8 << 4.0;
    QTest::newRow("100 pictures") << 100u << 1.0 << 12 << 12 << 6.0;
    QTest::newRow("2000 pictures") << 2000u << 1.0 << 51 << 51 << 25.0;
    QTest::newRow("100 pictures, twice as wide") << 100u << 2.0 << 17 << 9 << 8.0;
    QTest::newRow("aspect 0 is square") << 100u << 0.0 << 12 << 12 << 6.0;
}

void TestISGridLayout::gridSize()
{
    QFETCH(quint32, count);
    QFETCH(double, aspect);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, radius);
    ISArray<ISFeature> features(count);
    ISGridLayout layout;
    layout.setAspectRatio(aspect);
    QVERIFY(layout.setup(&features));
    QCOMPARE(layout.width(), width);
    QCOMPARE(layout.height(), height);
    QCOMPARE(layout.initialRadius(), radius);
    // Reads the last node, so the weights must reach to the end of the map and start at 0.
    QCOMPARE(*layout.weights(width * height - 1), 0.0);

    ISArray<ISFeature> none;
    // An empty list is refused even by a layout that was set up before. Training afterwards
    // succeeds without doing a pass.
    QVERIFY(!layout.setup(&none));
    QVERIFY(layout.train());
    QCOMPARE(layout.passesDone(), 0);
}

void TestISGridLayout::onePictureLandsOnTheFirstNode()
{
    ISArray<ISFeature> features(1);
    // Starting away from (0, 0) makes the first placement count as a move, so a second pass is
    // needed to see none.
    features[0].gridX = 1;
    features[0].gridY = 1;
    for (double &value : features[0].values)
        value = 100;
    ISGridLayout layout;
    layout.setIterationLimit(100);
    QVERIFY(layout.setup(&features));
    QVERIFY(layout.train());
    // All weights are equal at 0: the first node wins; the second pass finds only that node
    // free and nothing moves.
    QCOMPARE(features[0].gridX, 0);
    QCOMPARE(features[0].gridY, 0);
    QCOMPARE(layout.passesDone(), 2);
    QCOMPARE(layout.movedInLastPass(), 0);
}

void TestISGridLayout::matchesAPlainMapPassByPass()
{
    ISArray<ISFeature> features = isLayoutTestClusters(300, 7, 4711);
    // Copied before training, because the layout overwrites the cells in features and both maps
    // must start alike.
    std::vector<ISFeature> plain(features.data(), features.data() + features.count());

    ISGridLayout layout;
    layout.setIterationLimit(20);
    // Only a pass without any move ends it early.
    layout.setConvergenceDivisor(1e9);
    std::vector<ISLayoutTestCells> passes;
    // The interval of 1 asks for a call after every pass; the comparison needs a list for each.
    layout.setProgressCallback([&] { passes.push_back(isLayoutTestCellsOf(features)); }, 1);
    QVERIFY(layout.setup(&features));
    QCOMPARE(layout.width(), 20);
    QVERIFY(layout.train());

    ISLayoutTestPlainMap map(layout.width());
    map.train(plain, 20, 1e9);
    QCOMPARE(int(passes.size()), layout.passesDone());
    QCOMPARE(passes.size(), map.passes.size());
    // Reaching the limit shows that no earlier pass was without moves, and that both kinds of pass
    // were compared ten times.
    QCOMPARE(passes.size(), std::size_t(20));
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        QVERIFY2(passes[pass] == map.passes[pass], qPrintable(QStringLiteral("pass %1").arg(pass)));
        QVERIFY2(isLayoutTestInjective(passes[pass]), qPrintable(QStringLiteral("pass %1").arg(pass)));
    }
}

void TestISGridLayout::smallListStopsAtTheFirstPassWithoutMoves()
{
    ISArray<ISFeature> features = isLayoutTestClusters(49, 5, 99);
    std::vector<ISFeature> plain(features.data(), features.data() + features.count());
    ISGridLayout layout;
    layout.setIterationLimit(100);
    layout.setConvergenceDivisor(50);
    std::vector<int> moved;
    layout.setProgressCallback([&] { moved.push_back(layout.movedInLastPass()); }, 1);
    QVERIFY(layout.setup(&features));
    QVERIFY(layout.train());
    // 49 / 50 < 1: only a pass without a move ends the training.
    QVERIFY(layout.passesDone() < 100);
    QCOMPARE(moved.back(), 0);
    // Together with the zero at the end, this shows that the training stopped at the first quiet
    // pass and not at a later one.
    QVERIFY(std::all_of(moved.begin(), moved.end() - 1, [](int count) { return count > 0; }));

    ISLayoutTestPlainMap map(layout.width());
    map.train(plain, 100, 50);
    QCOMPARE(int(map.passes.size()), layout.passesDone());
}

void TestISGridLayout::abortInTheFirstPassKeepsUnvisitedCells()
{
    ISArray<ISFeature> features = isLayoutTestClusters(40, 4, 7);
    for (quint32 i = 0; i < features.count(); ++i) {
        // A recognisable preset cell: a picture the training never reached must still hold it.
        features[i].gridX = 5;
        features[i].gridY = 6;
    }
    QMutex mutex;
    uchar abort = 0;
    uchar pause = 1;
    int visited = 0;
    ISGridLayout layout;
    layout.setIterationLimit(100);
    layout.setRequestFlags(&mutex, &abort, &pause);
    // The pause flag stays set, so the call-back sees every picture; after the 13th the
    // abort comes.
    layout.setPauseCallback([&] {
        if (++visited == 13) {
            // The call-back takes the mutex itself, so the layout must not hold it during the
            // call: QMutex is not recursive and the test would hang.
            QMutexLocker lock(&mutex);
            abort = 1;
        }
        return true;
    });
    QVERIFY(layout.setup(&features));
    QVERIFY(!layout.train());
    // A pass cut short does not count as done.
    QCOMPARE(layout.passesDone(), 0);
    ISLayoutTestCells placed;
    for (quint32 i = 0; i < features.count(); ++i) {
        if (i < 13)
            placed.emplace_back(features[i].gridX, features[i].gridY);
        else
            QCOMPARE((std::pair{features[i].gridX, features[i].gridY}), (std::pair{5, 6}));
    }
    QVERIFY(isLayoutTestInjective(placed));
    // The first picture found every node free and equal: node 0.
    QCOMPARE((std::pair{features[0].gridX, features[0].gridY}), (std::pair{0, 0}));
}

void TestISGridLayout::pauseThatEndsInAnAbortStops()
{
    ISArray<ISFeature> features = isLayoutTestClusters(10, 2, 3);
    QMutex mutex;
    uchar abort = 0;
    uchar pause = 1;
    int calls = 0;
    ISGridLayout layout;
    layout.setRequestFlags(&mutex, &abort, &pause);
    // The first call compares 1 < 0 and returns false. The abort flag stays 0, so the return value
    // alone has to end the training.
    layout.setPauseCallback([&] { return ++calls < 0; });
    QVERIFY(layout.setup(&features));
    QVERIFY(!layout.train());
    QCOMPARE(calls, 1);
    QCOMPARE(layout.passesDone(), 0);
}

void TestISGridLayout::similarPicturesEndUpSideBySide()
{
    ISArray<ISFeature> features = isLayoutTestClusters(400, 8, 12345);
    ISGridLayout layout;
    layout.setIterationLimit(100);
    layout.setConvergenceDivisor(50);
    QVERIFY(layout.setup(&features));
    QVERIFY(layout.train());
    const int side = layout.width();
    std::vector<int> arranged(std::size_t(side * side), -1);
    for (quint32 i = 0; i < features.count(); ++i)
        arranged[std::size_t(features[i].gridY * side + features[i].gridX)] = int(i);

    // The same cells, the pictures dealt out at random.
    std::vector<int> shuffled = arranged;
    // Only occupied cells are collected and refilled, so both arrangements have the same gaps and
    // the same number of neighbouring pairs. The averages then differ only by who sits where.
    std::vector<int> owners;
    for (int owner : arranged) {
        if (owner >= 0)
            owners.push_back(owner);
    }
    QRandomGenerator random(2);
    // The seed is fixed, but the standard leaves the exact order of std::shuffle to the library.
    // The test therefore asks for a factor of two, not for particular values.
    std::shuffle(owners.begin(), owners.end(), std::mt19937(random.generate()));
    std::size_t next = 0;
    for (int &owner : shuffled) {
        if (owner >= 0)
            owner = owners[next++];
    }
    const double sorted = isLayoutTestNeighbourDistance(features, arranged, side);
    const double random_ = isLayoutTestNeighbourDistance(features, shuffled, side);
    QVERIFY2(sorted <= random_ / 2, qPrintable(QStringLiteral("sorted %1, random %2").arg(sorted).arg(random_)));
}

LUMO_TEST(TestISGridLayout)
#include "tst_isgridlayout.moc"
