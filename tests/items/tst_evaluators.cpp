#include "lumotest.h"
#include "photofixture.h"

#include "core/etuserprogress.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etcolorhistogram.h"
#include "items/etevaluatorcolorfulness.h"
#include "items/etevaluatorexposure.h"
#include "items/etevaluatorsimilarity.h"
#include "items/etevaluatorsobel.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etitemregistry.h"
#include "items/etmetadataregistry.h"
#include "items/etphotolooks.h"
#include "items/etrankinggenerator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

const QDateTime kEvaluatorsStart(QDate(2023, 8, 2), QTime(14, 30, 0));

// The Sobel energy as the sharpness rating has always measured it, written out plainly:
// per pixel the six terms (g² / 16)², summed with 32-bit wrap-around, read as signed, added
// up in 64 bits and divided by the region's size.
qint64 evaluatorsReferenceEnergy(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    qint64 total = 0;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            std::uint32_t pixelSum = 0;
            for (int shift : {16, 8, 0}) {
                auto v = [&](int dx, int dy) { return int((image.pixel(x + dx, y + dy) >> shift) & 0xff); };
                const int gy = v(-1, -1) + 2 * v(0, -1) + v(1, -1) - v(-1, 1) - 2 * v(0, 1) - v(1, 1);
                const int gx = v(-1, -1) + 2 * v(-1, 0) + v(-1, 1) - v(1, -1) - 2 * v(1, 0) - v(1, 1);
                for (int g : {gy, gx}) {
                    const std::uint32_t quarter = std::uint32_t(g * g) / 16;
                    pixelSum += quarter * quarter;
                }
            }
            total += std::int32_t(pixelSum);
        }
    }
    return total / w / h;
}

// Stripes of three pixels in changing colours: edges strong enough that single terms pass
// 2³².
QImage evaluatorsStripes(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool dark = (x / 3) % 2 == 0;
            picture.setPixel(x, y, dark ? qRgb(0, y % 256, 40) : qRgb(255, 255 - y % 200, 250));
        }
    }
    return picture;
}

// A photo's scene: a gradient between colours of its own, a few blocks of a third colour
// off the middle (so that a turn shows) and a little grain, as a camera picture has.
QImage evaluatorsScene(const QSize &size, int seed)
{
    QImage picture(size, QImage::Format_RGB32);
    quint32 noise = 91u + quint32(seed);
    const QColor top = QColor::fromHsv(seed * 47 % 360, 140, 230);
    const QColor bottom = QColor::fromHsv((seed * 47 + 160) % 360, 200, 70);
    const QColor blocks = QColor::fromHsv((seed * 47 + 80) % 360, 220, 210);
    const int blockWidth = qMax(4, size.width() / 7);
    const int blockHeight = qMax(4, size.height() / 5);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const int t = y * 256 / size.height();
        const QRgb gradient = qRgb((top.red() * (256 - t) + bottom.red() * t) / 256,
                                   (top.green() * (256 - t) + bottom.green() * t) / 256,
                                   (top.blue() * (256 - t) + bottom.blue() * t) / 256);
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            const bool block = x < size.width() * 2 / 3 && (x / blockWidth + y / blockHeight) % 3 == 0;
            const QRgb base = block ? blocks.rgb() : gradient;
            line[x] = qRgb(qMin(qRed(base) + grain, 255), qMin(qGreen(base) + grain, 255),
                           qMin(qBlue(base) + grain, 255));
        }
    }
    return picture;
}

// Counts the files the image cache decodes, by path, and which of them the loader thread
// decoded; can hold the loader thread in its first decode until released.
class EvaluatorsDecodes
{
public:
    EvaluatorsDecodes()
    {
        ETImageCacheThread::setDecodeHookForTests([this](const QString &path) {
            const bool loader = QThread::currentThread() != QCoreApplication::instance()->thread();
            {
                QMutexLocker lock(&m_mutex);
                ++m_counts[path];
                if (loader)
                    m_byLoader.append(QFileInfo(path).baseName());
            }
            if (loader && holdLoader.exchange(false)) {
                held.release();
                proceed.tryAcquire(1, 30000);
            }
        });
    }
    ~EvaluatorsDecodes()
    {
        proceed.release(1000);
        ETImageCacheThread::setDecodeHookForTests({});
    }

    int count(const ETImage *picture) const
    {
        QMutexLocker lock(&m_mutex);
        return m_counts.value(picture->fileInfo().absoluteFilePath());
    }
    int total() const
    {
        QMutexLocker lock(&m_mutex);
        int sum = 0;
        for (int count : m_counts)
            sum += count;
        return sum;
    }
    QStringList byLoader() const
    {
        QMutexLocker lock(&m_mutex);
        return m_byLoader;
    }

    std::atomic_bool holdLoader{false};
    QSemaphore held;
    QSemaphore proceed;

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_counts;
    QStringList m_byLoader;
};

// The photos whose thumbnails wait in the loader thread at the priority, by file name.
QStringList evaluatorsQueuedThumbnails(int priority)
{
    QStringList names;
    for (const ETImageCacheThreadJob &job : ETImageCacheThread::instance()->queuedJobs(priority)) {
        if (job.sizeClass == ETImageCacheThumbnail)
            names << QFileInfo(job.path).baseName();
    }
    names.sort();
    return names;
}

// The evaluators as the automatic photo book adds them all.
void evaluatorsAddAll(ETRankingGenerator &ranking)
{
    ranking.addEvaluator(new ETEvaluatorSobel(1.0));
    ranking.addEvaluator(new ETEvaluatorExposure(1.0, 16, 1));
    ranking.addEvaluator(new ETEvaluatorColorfulness);
    auto *similarity = new ETEvaluatorSimilarity(1.0, 0);
    similarity->setOption(1);
    similarity->weight = 1.5;
    ranking.addEvaluator(similarity);
}

// The largest difference of one channel between two pictures of one size; 256 for sizes
// that differ.
int evaluatorsLargestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// Notes the ranking's progress and cancels after a number of steps.
class EvaluatorsProgress : public ETUserProgress
{
public:
    void setMaximum(int maximum) override { this->maximum = maximum; }
    void setProgress(int value) override { this->value = value; }
    void increaseProgress() override { ++value; }
    void setLabelText(const QString &text) override { label = text; }
    bool wasCanceled() override { return cancelAt > 0 && value >= cancelAt; }

    QString label;
    int maximum = -1;
    int value = -1;
    int cancelAt = 0;
};

// Counts its deletion.
class EvaluatorsCounted : public ETEvaluatorAbstract
{
public:
    EvaluatorsCounted(double weight, long double score, int *deleted)
        : ETEvaluatorAbstract(weight)
        , m_score(score)
        , m_deleted(deleted)
    {
    }
    ~EvaluatorsCounted() override { ++*m_deleted; }
    long double evaluate(ETClusterLeaf *) override { return m_score; }

private:
    long double m_score;
    int *m_deleted;
};

QStringList evaluatorsNames(const QList<ETClusterLeaf *> &leaves)
{
    QStringList names;
    for (const ETClusterLeaf *leaf : leaves)
        names << leaf->picture()->fileInfo().baseName();
    return names;
}

} // namespace

// The ratings of the pictures of a cluster tree (sharpness, exposure, colourfulness and
// look-alikes) and the ranking that orders the leaves by them.
class TestEvaluators : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedMeasuresAreReused_data();
    void storedMeasuresAreReused();
    void measuredOnGeneratedPictures_data();
    void measuredOnGeneratedPictures();
    void sharpnessKeepsTheLow32Bits();
    void unreadablePictureScoresNothing();
    void siblingsBelowTheLimitAreRecorded();
    void weightsAndSums();
    void rankingBySimilarityAlone();
    void rankingKeepsTreeOrderOnTies();
    void cancelledRankingIsEmpty();
    void generatorOwnsItsEvaluators();
    void rankingDecodesEachPictureOnce();
    void measuresKeepTheirValues_data();
    void measuresKeepTheirValues();
    void waitingThumbnailLoadsAreLeftToTheRanking();
    void measuredBeforehandRatesAlike();

private:
    ETImage *photo(const QString &name, const QImage &picture, int secondsAfterStart = 0);
    ETImage *png(const QString &name, const QImage &picture);

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestEvaluators::init()
{
    PhotoFixture::restart();
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestEvaluators::cleanup()
{
    PhotoFixture::restart();
    m_folder.reset();
}

ETImage *TestEvaluators::photo(const QString &name, const QImage &picture, int secondsAfterStart)
{
    const QString path =
        PhotoFixture::writeBytes(*m_folder, name + QStringLiteral(".jpg"),
                                 PhotoFixture::datedJpeg(picture, kEvaluatorsStart.addSecs(secondsAfterStart)));
    return path.isEmpty() ? nullptr : ETItemRegistry::imageForFile(QFileInfo(path));
}

ETImage *TestEvaluators::png(const QString &name, const QImage &picture)
{
    const QString path = PhotoFixture::writePicture(*m_folder, name + QStringLiteral(".png"), picture);
    return path.isEmpty() ? nullptr : ETItemRegistry::imageForFile(QFileInfo(path));
}

void TestEvaluators::storedMeasuresAreReused_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("score");
    QTest::newRow("colourfulness is cut to a whole number") << "colour" << 37.9 << 37.0;
    QTest::newRow("exposure at the middle") << "exposure" << 128.0 << 512.0;
    QTest::newRow("exposure at the brightest bucket") << "exposure" << 240.0 << 64.0;
    QTest::newRow("exposure fraction cut") << "exposure" << 16.9 << 64.0;
    QTest::newRow("sharpness above 1000") << "sharpness" << 1016.0 << 502.0;
    QTest::newRow("sharpness below 1000") << "sharpness" << 999.0 << 499.5;
    QTest::newRow("sharpness at 1000") << "sharpness" << 1000.0 << 500.0;
}

void TestEvaluators::storedMeasuresAreReused()
{
    QFETCH(QString, measure);
    QFETCH(double, stored);
    QFETCH(double, score);
    // The file holds no picture: a score other than 0 comes from the stored measure.
    const QString path = PhotoFixture::writeBytes(*m_folder, QStringLiteral("unreadable.jpg"), QByteArray("none"));
    ETImage *picture = ETItemRegistry::imageForFile(QFileInfo(path));
    QVERIFY(picture);
    ETClusterLeaf leaf(nullptr, picture);
    std::unique_ptr<ETEvaluatorAbstract> evaluator;
    if (measure == QLatin1String("colour")) {
        picture->setEvaluationScore(stored);
        evaluator = std::make_unique<ETEvaluatorColorfulness>();
    } else if (measure == QLatin1String("exposure")) {
        picture->setExposureScore(stored);
        evaluator = std::make_unique<ETEvaluatorExposure>(1.0, 16, 1);
    } else {
        picture->setSharpnessScore(stored);
        evaluator = std::make_unique<ETEvaluatorSobel>(1.0);
    }
    QCOMPARE(double(evaluator->evaluate(&leaf)), score);
    QVERIFY(!picture->isBroken());
}

void TestEvaluators::measuredOnGeneratedPictures_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("colourfulness");
    QTest::addColumn<int>("lightness"); // the stored exposure: mean lightness at its bucket
    // Colourfulness twice (max - min) * 255 / max. Lightness half the sum of the largest and
    // the smallest channel, as the colour histogram counts it (where the two smaller
    // channels are equal it takes those two), cut to a bucket of 16; a mean of 0 is no
    // measure and is not stored.
    QTest::newRow("pure red") << QColor(255, 0, 0) << 510 << 0;
    QTest::newRow("pale red") << QColor(255, 170, 170) << 170 << 160;
    QTest::newRow("middle grey") << QColor(128, 128, 128) << 0 << 128;
    QTest::newRow("dark grey") << QColor(100, 100, 100) << 0 << 96;
    QTest::newRow("orange") << QColor(200, 100, 0) << 510 << 96;
}

void TestEvaluators::measuredOnGeneratedPictures()
{
    QFETCH(QColor, colour);
    QFETCH(int, colourfulness);
    QFETCH(int, lightness);
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(colour);
    ETImage *measured = png(QStringLiteral("solid"), picture);
    ETClusterLeaf leaf(nullptr, measured);

    ETEvaluatorColorfulness colours;
    QCOMPARE(double(colours.evaluate(&leaf)), double(colourfulness));
    QCOMPARE(measured->evaluationScore(), double(colourfulness));

    ETEvaluatorExposure exposure(1.0, 16, 1);
    QCOMPARE(double(exposure.evaluate(&leaf)), double((128 - qAbs(128 - lightness)) * 4));
    QCOMPARE(measured->exposureScore(), double(lightness));

    // A flat picture has no edges: nothing to store, measured again next time.
    ETEvaluatorSobel sharpness(1.0);
    QCOMPARE(double(sharpness.evaluate(&leaf)), 0.0);
    QCOMPARE(measured->sharpnessScore(), 0.0);
}

void TestEvaluators::sharpnessKeepsTheLow32Bits()
{
    const QImage stripes = evaluatorsStripes(QSize(500, 400));
    ETImage *picture = png(QStringLiteral("stripes"), stripes);
    const qint64 energy = evaluatorsReferenceEnergy(stripes);
    QCOMPARE(sobelEnergy(stripes, 1), energy);
    const double kept = double(quint32(quint64(energy)));
    ETClusterLeaf leaf(nullptr, picture);
    ETEvaluatorSobel sharpness(2.0);
    QCOMPARE(double(sharpness.evaluate(&leaf)), double(ETEvaluatorSobel::scoreOf(kept)));
    QCOMPARE(picture->sharpnessScore(), kept);
    QCOMPARE(double(sharpness.weightedEvaluate(&leaf)), 2 * double(ETEvaluatorSobel::scoreOf(kept)));
    // The score of a stored value above 1000 grows by its fourth root.
    QVERIFY(kept > 1000);
    QCOMPARE(double(ETEvaluatorSobel::scoreOf(kept)), 500 + std::sqrt(std::sqrt(kept - 1000)));
}

void TestEvaluators::unreadablePictureScoresNothing()
{
    const QString path = PhotoFixture::writeBytes(*m_folder, QStringLiteral("broken.jpg"), QByteArray("no picture"));
    ETImage *broken = ETItemRegistry::imageForFile(QFileInfo(path));
    QVERIFY(broken);
    ETClusterLeaf leaf(nullptr, broken);
    ETEvaluatorColorfulness colours;
    ETEvaluatorExposure exposure(1.0, 16, 1);
    ETEvaluatorSobel sharpness(1.0);
    QCOMPARE(double(colours.evaluate(&leaf)), 0.0);
    QCOMPARE(double(exposure.evaluate(&leaf)), 0.0);
    QCOMPARE(double(sharpness.evaluate(&leaf)), 0.0);
    QCOMPARE(broken->evaluationScore(), 0.0);
    QCOMPARE(broken->exposureScore(), 0.0);
    QCOMPARE(broken->sharpnessScore(), 0.0);
    ETClusterLeaf empty(nullptr, nullptr);
    QCOMPARE(double(sharpness.evaluate(&empty)), 0.0);
}

void TestEvaluators::siblingsBelowTheLimitAreRecorded()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ETImage *a = photo(QStringLiteral("a"), picture, 0);
    ETImage *b = photo(QStringLiteral("b"), picture, 10);
    ETImage *c = photo(QStringLiteral("c"), picture, 20);
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems({a, b, c}, nullptr));
    // Kept distances stand in for measured ones (after the files were first looked at, which
    // forgets what was kept for them).
    ETMetaDataRegistry *registry = ETMetaDataRegistry::instance();
    registry->updateEntry(a->fileInfo(), b->fileInfo(), 0.35);
    registry->updateEntry(a->fileInfo(), c->fileInfo(), 0.3499);
    registry->updateEntry(b->fileInfo(), c->fileInfo(), 0.5);
    const QList<ETClusterLeaf *> leaves = root->leaves(false);

    ETEvaluatorSimilarity off(1.0, 0);
    for (ETClusterLeaf *leaf : leaves)
        QCOMPARE(double(off.evaluate(leaf)), 0.0);
    QVERIFY(leaves.at(0)->similarList().isEmpty());

    ETEvaluatorSimilarity similarity(1.0, 0);
    similarity.setOption(1);
    for (ETClusterLeaf *leaf : leaves)
        QCOMPARE(double(similarity.evaluate(leaf)), 0.0);
    QCOMPARE(leaves.at(0)->similarList().size(), 1);
    QCOMPARE(leaves.at(0)->similarList().first().first, leaves.at(2));
    QCOMPARE(leaves.at(0)->similarList().first().second, 0.3499);
    QVERIFY(leaves.at(1)->similarList().isEmpty());
    QCOMPARE(leaves.at(2)->similarList().size(), 1);
}

void TestEvaluators::weightsAndSums()
{
    int deleted = 0;
    EvaluatorsCounted three(2.0, 3, &deleted);
    EvaluatorsCounted five(0.5, 5, &deleted);
    ETClusterLeaf leaf(nullptr, nullptr);
    QCOMPARE(double(evaluateAll({&three, &five}, &leaf, true)), 8.5);
    QCOMPARE(double(evaluateAll({&three, &five}, &leaf, false)), 8.0);
    three.weight = 1.5;
    QCOMPARE(double(three.weightedEvaluate(&leaf)), 4.5);
    QCOMPARE(double(evaluateAll({}, &leaf, true)), 0.0);
}

void TestEvaluators::rankingBySimilarityAlone()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    ETImage *a = photo(QStringLiteral("a"), picture, 0);
    ETImage *b = photo(QStringLiteral("b"), picture, 10);
    ETImage *c = photo(QStringLiteral("c"), picture, 20);
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems({c, b, a}, nullptr));
    ETMetaDataRegistry *registry = ETMetaDataRegistry::instance();
    registry->updateEntry(a->fileInfo(), b->fileInfo(), 0.9);
    registry->updateEntry(a->fileInfo(), c->fileInfo(), 0.2);
    registry->updateEntry(b->fileInfo(), c->fileInfo(), 0.9);

    ETRankingGenerator ranking;
    ranking.addEvaluator(new ETEvaluatorSimilarity(1.5, 1));
    const QList<ETClusterLeaf *> ranked = ranking.rank(root.get());
    // Equally rated look-alikes: the first shot wins, the later one loses; b has none.
    QCOMPARE(evaluatorsNames(ranked), (QStringList{"c", "b", "a"}));
    for (ETClusterLeaf *leaf : ranked)
        QCOMPARE(leaf->evaluationScore(), 0.0);
    QCOMPARE(ranked.at(2)->similarityScore(), 2000.0);
    QCOMPARE(ranked.at(0)->similarityScore(), -2000.0);
}

void TestEvaluators::rankingKeepsTreeOrderOnTies()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    const QList<double> sharpness{100, 50, 100, 50, 3000};
    ETImageList pictures;
    for (int i = 0; i < sharpness.size(); ++i) {
        ETImage *p = photo(QStringLiteral("p%1").arg(i), picture, 4000 * (sharpness.size() - i));
        p->setSharpnessScore(sharpness.at(i));
        pictures << p;
    }
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(pictures, nullptr));
    // The tree runs from the latest file name to the earliest.
    QCOMPARE(evaluatorsNames(root->leaves(false)), (QStringList{"p4", "p3", "p2", "p1", "p0"}));

    EvaluatorsProgress progress;
    ETRankingGenerator ranking;
    ranking.addEvaluator(new ETEvaluatorSobel(1.0));
    ranking.setProgressDialogController(&progress);
    const QList<ETClusterLeaf *> ranked = ranking.rank(root.get());
    QCOMPARE(evaluatorsNames(ranked), (QStringList{"p3", "p1", "p2", "p0", "p4"}));
    QCOMPARE(ranked.first()->evaluationScore(), 25.0);
    QCOMPARE(progress.label, QStringLiteral("Bilder werden bewertet..."));
    QCOMPARE(progress.maximum, 5);
    QCOMPARE(progress.value, 5);
}

void TestEvaluators::cancelledRankingIsEmpty()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ETImageList pictures;
    for (int i = 0; i < 4; ++i) {
        ETImage *p = photo(QStringLiteral("p%1").arg(i), picture, 60 * i);
        p->setSharpnessScore(200 + i);
        pictures << p;
    }
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(pictures, nullptr));
    EvaluatorsProgress progress;
    progress.cancelAt = 2;
    ETRankingGenerator ranking;
    ranking.addEvaluator(new ETEvaluatorSobel(1.0));
    ranking.setProgressDialogController(&progress);
    QVERIFY(ranking.rank(root.get()).isEmpty());
    // What was rated before the cancel stays rated.
    const QList<ETClusterLeaf *> leaves = root->leaves(false);
    QCOMPARE(leaves.at(0)->evaluationScore(), 100.0);
    QCOMPARE(leaves.at(1)->evaluationScore(), 100.5);
    QCOMPARE(leaves.at(2)->evaluationScore(), 0.0);
    QVERIFY(ETRankingGenerator().rank(nullptr).isEmpty());
}

void TestEvaluators::generatorOwnsItsEvaluators()
{
    int deleted = 0;
    auto *kept = new EvaluatorsCounted(1.0, 1, &deleted);
    auto *removed = new EvaluatorsCounted(1.0, 1, &deleted);
    auto *replaced = new EvaluatorsCounted(1.0, 1, &deleted);
    {
        ETRankingGenerator ranking;
        ranking.addEvaluator(removed);
        ranking.addEvaluator(kept);
        ranking.addEvaluator(removed);
        ranking.removeEvaluator(removed);
        QCOMPARE(ranking.evaluators(), (QList<ETEvaluatorAbstract *>{kept}));
        ranking.setEvaluators({replaced});
        ranking.addEvaluator(kept);
        QCOMPARE(deleted, 0);
    }
    // The list's evaluators go with the generator; the ones taken off do not.
    QCOMPARE(deleted, 2);
    delete removed;
}

void TestEvaluators::rankingDecodesEachPictureOnce()
{
    // One occasion: each leaf is compared with its later siblings, whose pictures it needs
    // before their own turn.
    ETImageList pictures;
    for (int i = 0; i < 4; ++i)
        pictures << photo(QStringLiteral("shot%1").arg(i), evaluatorsScene(QSize(640, 480), i), 5 * i);
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(pictures, nullptr));
    QCOMPARE(root->lowestNodes(false).size(), 1);
    EvaluatorsDecodes decodes;
    ETRankingGenerator ranking;
    evaluatorsAddAll(ranking);
    QCOMPARE(ranking.rank(root.get()).size(), 4);
    for (ETImage *picture : pictures) {
        QCOMPARE(decodes.count(picture), 1);
        QVERIFY(picture->sharpnessScore() > 0);
        QVERIFY(picture->exposureScore() > 0);
        QVERIFY(picture->evaluationScore() > 0);
        QVERIFY(ETImageCache::instance()->contains(picture, ETImageCacheThumbnail));
    }
    // Rated again: the stored measures and the kept thumbnails serve.
    ETRankingGenerator again;
    evaluatorsAddAll(again);
    QCOMPARE(again.rank(root.get()).size(), 4);
    QCOMPARE(decodes.total(), 4);
}

void TestEvaluators::measuresKeepTheirValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("thumbnailSize");
    // Whether the measuring decode reads the file at the reduction the thumbnail and the
    // 500 by 500 picture are read at on their own, so that the measures stay exactly.
    QTest::addColumn<bool>("sameThumbnail");
    QTest::addColumn<bool>("sameMidRes");

    const QImage camera = evaluatorsScene(QSize(4000, 3000), 1);
    const QImage small = evaluatorsScene(QSize(1600, 1200), 2);
    QTest::newRow("camera JPEG read at an eighth") << PhotoFixture::orientedJpeg(camera, 1) << "jpg" << QSize(120, 90)
                                                   << true << false;
    QTest::newRow("JPEG turned by its EXIF orientation")
        << PhotoFixture::orientedJpeg(small, 6) << "jpg" << QSize(90, 120) << false << true;
    QTest::newRow("progressive JPEG") << PhotoFixture::orientedJpeg(small, 1, JpegFixture::Encoding::Progressive)
                                      << "jpg" << QSize(120, 90) << false << true;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    evaluatorsScene(QSize(700, 500), 3).save(&buffer, "PNG");
    QTest::newRow("PNG") << png << "png" << QSize(120, 85) << false << true;
}

void TestEvaluators::measuresKeepTheirValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QSize, thumbnailSize);
    QFETCH(bool, sameThumbnail);
    QFETCH(bool, sameMidRes);
    const QString path = PhotoFixture::writeBytes(*m_folder, QStringLiteral("picture.") + suffix, bytes);
    ETImage *picture = ETItemRegistry::imageForFile(QFileInfo(path));
    QVERIFY(picture);
    ETImageCache *cache = ETImageCache::instance();

    // The measures as each picture class read on its own gives them: the sharpness on the
    // picture fitted into 500 by 500, the others on copies of the thumbnail.
    cache->clearAll();
    const double sharpness = double(quint32(quint64(sobelEnergy(picture->scaledImage(QSize(500, 500)), 1))));
    cache->clearAll();
    const QImage thumbnail = picture->thumbnail(4);
    QCOMPARE(thumbnail.size(), thumbnailSize);
    const QImage cells = picture->smallImage(3);
    const QImage copy = picture->smallImage(thumbnail.width());
    const double saturation = ETEvaluatorColorfulness::meanSaturation(copy);
    const int exposure = ETColorHistogram(16, 1).meanLightness(copy);
    const int lightness = ETColorHistogram(1, 1).meanLightness(copy);
    QVERIFY(sharpness > 1000);

    cache->clearAll();
    EvaluatorsDecodes decodes;
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems({picture}, nullptr));
    ETRankingGenerator ranking;
    evaluatorsAddAll(ranking);
    QCOMPARE(ranking.rank(root.get()).size(), 1);
    QCOMPARE(decodes.count(picture), 1);

    const QImage measuredThumbnail = picture->thumbnail(1);
    QCOMPARE(measuredThumbnail.size(), thumbnailSize);
    const QImage measuredCells = picture->smallImage(3);
    if (sameMidRes)
        QCOMPARE(picture->sharpnessScore(), sharpness);
    else
        QVERIFY2(qAbs(picture->sharpnessScore() / sharpness - 1) < 0.01,
                 qPrintable(QStringLiteral("%1 against %2").arg(picture->sharpnessScore()).arg(sharpness)));
    if (sameThumbnail) {
        QCOMPARE(evaluatorsLargestDifference(measuredThumbnail, thumbnail), 0);
        QCOMPARE(picture->evaluationScore(), double(qint64(saturation)));
        QCOMPARE(picture->exposureScore(), double(exposure));
        QCOMPARE(evaluatorsLargestDifference(measuredCells, cells), 0);
    } else {
        // Made from a finer reduction of the file than the thumbnail on its own: the
        // copies differ by the scaling only.
        QVERIFY(qAbs(picture->evaluationScore() - saturation) <= 2);
        const QImage measuredCopy = picture->smallImage(thumbnail.width());
        QVERIFY(qAbs(ETColorHistogram(1, 1).meanLightness(measuredCopy) - lightness) <= 1);
        QVERIFY(evaluatorsLargestDifference(measuredCells, cells) <= 3);
    }
}

void TestEvaluators::waitingThumbnailLoadsAreLeftToTheRanking()
{
    ETImageList pictures;
    for (int i = 0; i < 3; ++i)
        pictures << photo(QStringLiteral("shot%1").arg(i), evaluatorsScene(QSize(640, 480), i), 5 * i);
    ETImage *elsewhere = photo(QStringLiteral("elsewhere"), evaluatorsScene(QSize(640, 480), 9), 86400);
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(pictures, nullptr));
    const QList<ETClusterLeaf *> leaves = root->leaves(false);
    QCOMPARE(leaves.size(), 3);

    // The loader thread is held in the decode of another picture while a list asks for the
    // thumbnails of the ones to be rated: one decode at a time, which does not move aside.
    ETImageCacheThread::setLimitsForTests(ETImageDecodeLimits{1, 3600000});
    ETImageCache::resetForTests();
    const auto limits = qScopeGuard([] { ETImageCacheThread::setLimitsForTests({}); });
    EvaluatorsDecodes decodes;
    const auto release = qScopeGuard([&decodes] { decodes.proceed.release(); });
    decodes.holdLoader = true;
    elsewhere->thumbnail(3);
    QVERIFY(decodes.held.tryAcquire(1, 30000));
    for (ETImage *picture : pictures)
        picture->thumbnail(2);
    QCOMPARE(evaluatorsQueuedThumbnails(2), (QStringList{"shot0", "shot1", "shot2"}));

    // Cancelled after the first leaf: its thumbnail came with its measure, the others wait
    // again where they waited.
    EvaluatorsProgress progress;
    progress.cancelAt = 1;
    ETRankingGenerator cancelled;
    cancelled.addEvaluator(new ETEvaluatorSobel(1.0));
    cancelled.setProgressDialogController(&progress);
    QVERIFY(cancelled.rank(root.get()).isEmpty());
    const QString first = leaves.first()->picture()->fileInfo().baseName();
    QStringList others{"shot0", "shot1", "shot2"};
    others.removeOne(first);
    QCOMPARE(evaluatorsQueuedThumbnails(2), others);
    QVERIFY(ETImageCache::instance()->contains(leaves.first()->picture(), ETImageCacheThumbnail));

    // A whole ranking leaves nothing for the loader thread to decode a second time.
    ETRankingGenerator ranking;
    evaluatorsAddAll(ranking);
    QCOMPARE(ranking.rank(root.get()).size(), 3);
    for (int priority = 1; priority <= 4; ++priority)
        QCOMPARE(evaluatorsQueuedThumbnails(priority), QStringList());
    for (ETImage *picture : pictures)
        QCOMPARE(decodes.count(picture), 1);
    decodes.proceed.release();
    QTRY_VERIFY(ETImageCache::instance()->contains(elsewhere, ETImageCacheThumbnail));
    QCOMPARE(decodes.byLoader(), QStringList{"elsewhere"});
}

// The pixels' measures a look took away from the window's thread (ETPhotoLooks::measure) rate
// the leaves as the evaluators rate them reading the pictures themselves, and the ranking
// then decodes nothing. What is stored by then asks almost no pixels of a second build.
void TestEvaluators::measuredBeforehandRatesAlike()
{
    QTemporaryDir twins;
    ETImageList read;
    ETImageList measured;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("shot%1").arg(i);
        read << photo(name, evaluatorsScene(QSize(640, 480), i % 3), 5 * i);
        const QString twin = PhotoFixture::writeBytes(
            twins, name + QStringLiteral(".jpg"), PhotoFixture::datedJpeg(evaluatorsScene(QSize(640, 480), i % 3),
                                                                          kEvaluatorsStart.addSecs(5 * i)));
        measured << ETItemRegistry::imageForFile(QFileInfo(twin));
    }
    const std::unique_ptr<ETClusterNode> readTree(ETClusterNode::fromItems(read, nullptr));
    ETRankingGenerator reading;
    evaluatorsAddAll(reading);
    const QList<ETClusterLeaf *> readRanked = reading.rank(readTree.get());
    QCOMPARE(readRanked.size(), 4);

    const std::unique_ptr<ETClusterNode> measuredTree(ETClusterNode::fromItems(measured, nullptr));
    const QList<ETClusterLeaf *> leaves = measuredTree->leaves(false);
    ETRankingGenerator rating;
    evaluatorsAddAll(rating);
    QList<ETPhotoLooks::Measuring> asked;
    for (ETClusterLeaf *leaf : leaves) {
        const ETPictureMeasures::Asked pixels = rating.pixelsAsked(leaf);
        QVERIFY(pixels.sharpness && pixels.lightnessBucket == 16 && pixels.saturation && pixels.copySide == 3);
        asked.append({leaf->picture(), pixels});
    }
    // Each photo is told once, as its measure comes.
    QList<qsizetype> told;
    ETPhotoLooks::instance()->measure(asked, this, [&](qsizetype index, const ETPictureMeasures &measures) {
        QVERIFY(!told.contains(index));
        leaves.at(index)->setMeasures(measures);
        told.append(index);
    });
    QTRY_COMPARE(told.size(), 4);
    EvaluatorsDecodes decodes;
    const QList<ETClusterLeaf *> measuredRanked = rating.rank(measuredTree.get());
    QCOMPARE(decodes.total(), 0);
    QCOMPARE(evaluatorsNames(measuredRanked), evaluatorsNames(readRanked));
    for (qsizetype i = 0; i < readRanked.size(); ++i) {
        const ETImage *a = readRanked.at(i)->picture();
        const ETImage *b = measuredRanked.at(i)->picture();
        QCOMPARE(b->sharpnessScore(), a->sharpnessScore());
        QCOMPARE(b->exposureScore(), a->exposureScore());
        QCOMPARE(b->evaluationScore(), a->evaluationScore());
        QCOMPARE(measuredRanked.at(i)->similarityScore(), readRanked.at(i)->similarityScore());
        QCOMPARE(measuredRanked.at(i)->totalScore(), readRanked.at(i)->totalScore());
        // The decode's pictures are the cache's as well.
        QVERIFY(ETImageCache::instance()->contains(const_cast<ETImage *>(b), ETImageCacheThumbnail));
    }
    // Only the copies of the two equal pictures, whose distance of 0 is not kept.
    QStringList copied;
    for (ETClusterLeaf *leaf : leaves) {
        const ETPictureMeasures::Asked pixels = rating.pixelsAsked(leaf);
        QVERIFY(!pixels.sharpness && pixels.lightnessBucket == 0 && !pixels.saturation);
        if (pixels.copySide > 0)
            copied << leaf->picture()->fileInfo().baseName();
    }
    copied.sort();
    QCOMPARE(copied, (QStringList{"shot0", "shot3"}));
}

LUMO_TEST(TestEvaluators)
#include "tst_evaluators.moc"
