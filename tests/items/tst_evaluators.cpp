#include "lumotest.h"
#include "photofixture.h"

#include "core/etuserprogress.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etevaluatorcolorfulness.h"
#include "items/etevaluatorexposure.h"
#include "items/etevaluatorsimilarity.h"
#include "items/etevaluatorsobel.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "items/etmetadataregistry.h"
#include "items/etrankinggenerator.h"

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

LUMO_TEST(TestEvaluators)
#include "tst_evaluators.moc"
