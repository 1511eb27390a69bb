/*
 * Measures how far apart small painted PNGs are and checks which distances ETMetaDataRegistry
 * keeps. picture() writes a file and fetches its ETImage from ETItemRegistry, and the tests hand
 * those items to an ETAutoSimilarityTester. The registry is shared state: a distance above 0
 * between two files of one folder stays there and answers later questions about the pair, even
 * from another tester. A test that wants a second measurement has to forget one of the files
 * first.
 */
#include "lumotest.h"
#include "photofixture.h"

#include "items/etautosimilaritytester.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "items/etmetadataregistry.h"

#include <QPainter>

#include <memory>

// How alike two pictures look, cell by cell of their tiny copies, and the pair distances kept
// for pictures of one folder.
class TestSimilarityTester : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellWeights_data();
    void cellWeights();
    void distanceOfSolidColours_data();
    void distanceOfSolidColours();
    void centreWeightCountsTheMiddle();
    void pairsOfOneFolderAreKept();
    void pairsOfTwoFoldersAreNotKept();
    void equalPicturesAreMeasuredEachTime();
    void missingPicturesAreTwoAwayAndNotKept();

private:
    // A PNG of one colour, or with the left third in the second colour; PNG keeps the
    // colours exact.
    ETImage *picture(const QString &name, const QColor &colour, const QColor &leftThird = QColor(),
                     QTemporaryDir *folder = nullptr);

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSimilarityTester::init()
{
    PhotoFixture::restart();
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestSimilarityTester::cleanup()
{
    PhotoFixture::restart();
    m_folder.reset();
}

// Gives nullptr when writePicture returns an empty path. Without a folder argument the picture
// joins the others in m_folder, and only such neighbours have their distances kept.
ETImage *TestSimilarityTester::picture(const QString &name, const QColor &colour, const QColor &leftThird,
                                       QTemporaryDir *folder)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(colour);
    if (leftThird.isValid()) {
        QPainter painter(&image);
        // 100 of 300 pixels is exactly the left column of a grid of 3 cells.
        painter.fillRect(QRect(0, 0, 100, 300), leftThird);
    }
    const QString path = PhotoFixture::writePicture(folder ? *folder : *m_folder, name, image);
    return path.isEmpty() ? nullptr : ETItemRegistry::imageForFile(QFileInfo(path));
}

void TestSimilarityTester::cellWeights_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("centreWeight");
    QTest::addColumn<bool>("regressive");
    QTest::addColumn<QList<double>>("weights"); // row by row
    QTest::newRow("as constructed") << 3 << 1 << false << QList<double>(9, 1.0);
    QTest::newRow("3 cells, centre 5") << 3 << 5 << false << QList<double>{1, 1, 1, 1, 5, 1, 1, 1, 1};
    // An even grid has its middle on a border between cells, so the 5 is used nowhere and all 16
    // weights stay 1.
    QTest::newRow("4 cells, centre 5: no centre cell") << 4 << 5 << false << QList<double>(16, 1.0);
    // In this row the weight falls by one for each step across or down from the centre: 3 in the
    // middle, 3 - 1 = 2 beside it, 3 - 2 = 1 in the corners.
    QTest::newRow("3 cells, centre 3, regressive") << 3 << 3 << true << QList<double>{1, 2, 1, 2, 3, 2, 1, 2, 1};
    // The only cell keeps weight 1 although the centre weight is 5.
    QTest::newRow("one cell") << 1 << 5 << true << QList<double>{1};
}

void TestSimilarityTester::cellWeights()
{
    QFETCH(int, cells);
    QFETCH(int, centreWeight);
    QFETCH(bool, regressive);
    QFETCH(QList<double>, weights);
    ETAutoSimilarityTester tester(cells);
    tester.setCenterWeight(centreWeight);
    tester.setRegressiveWeight(regressive);
    QList<double> found;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column)
            found << tester.weight(column, row);
    }
    QCOMPARE(found, weights);
}

void TestSimilarityTester::distanceOfSolidColours_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<int>("cells");
    QTest::addColumn<double>("distance");
    // A cell's distance is the sum of its three channel differences over 768, here 3 * 255 = 765,
    // so the result stays just under 1. The cells are averaged by weight, so the 81 equal cells of
    // the next row give the same value as these 9.
    QTest::newRow("black and white") << QColor(Qt::black) << QColor(Qt::white) << 3 << 765.0 / 768;
    QTest::newRow("black and white, 9 cells") << QColor(Qt::black) << QColor(Qt::white) << 9 << 765.0 / 768;
    QTest::newRow("red and black") << QColor(255, 0, 0) << QColor(Qt::black) << 3 << 255.0 / 768;
    QTest::newRow("two greys") << QColor(100, 100, 100) << QColor(110, 110, 110) << 4 << 30.0 / 768;
}

void TestSimilarityTester::distanceOfSolidColours()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(int, cells);
    QFETCH(double, distance);
    ETImage *a = picture(QStringLiteral("a.png"), first);
    ETImage *b = picture(QStringLiteral("b.png"), second);
    ETAutoSimilarityTester tester(cells);
    QCOMPARE(tester.distance(a, b), distance);
    QCOMPARE(tester.distance(b, a), distance);
    // The distance of one folder's pair is kept as it was measured.
    QCOMPARE(ETMetaDataRegistry::instance()->compareEntries(a->fileInfo(), b->fileInfo()), distance);
    // The comparison is strict: a pair exactly at the threshold is not similar, and raising the
    // threshold by 1e-9 is enough to make it so.
    tester.setThreshold(distance);
    QVERIFY(!tester.isSimilar(a, b));
    tester.setThreshold(distance + 1e-9);
    QVERIFY(tester.isSimilar(a, b));
}

void TestSimilarityTester::centreWeightCountsTheMiddle()
{
    // White against white with a black left third: 3 of 9 cells differ fully, none of them
    // the centre.
    ETImage *white = picture(QStringLiteral("white.png"), Qt::white);
    ETImage *striped = picture(QStringLiteral("striped.png"), Qt::white, Qt::black);
    ETAutoSimilarityTester plain(3);
    QVERIFY(qAbs(plain.distance(white, striped) - 3 * 765.0 / (9 * 768)) < 1e-3);

    // The plain tester's distance, about 0.332, is now kept for this pair; without forgetting it
    // the weighted tester would be given that value again.
    ETMetaDataRegistry::instance()->forgetFile(white->fileInfo());
    ETAutoSimilarityTester weighted(3);
    weighted.setCenterWeight(5);
    // The centre cell matches, but its weight still counts in the divisor, 8 * 1 + 5 = 13, which
    // brings the distance down to about 0.230.
    QVERIFY(qAbs(weighted.distance(white, striped) - 3 * 765.0 / (13 * 768)) < 1e-3);
}

void TestSimilarityTester::pairsOfOneFolderAreKept()
{
    ETImage *a = picture(QStringLiteral("a.png"), Qt::black);
    ETImage *b = picture(QStringLiteral("b.png"), Qt::white);
    // A kept distance is answered without looking at the pictures.
    ETMetaDataRegistry::instance()->updateEntry(b->fileInfo(), a->fileInfo(), 0.42);
    ETAutoSimilarityTester tester(3);
    QCOMPARE(tester.distance(a, b), 0.42);
}

void TestSimilarityTester::pairsOfTwoFoldersAreNotKept()
{
    QTemporaryDir other;
    ETImage *a = picture(QStringLiteral("a.png"), Qt::black);
    ETImage *b = picture(QStringLiteral("b.png"), Qt::white, QColor(), &other);
    // The registry takes no entry for files of different folders, so the 0.42 is dropped and the
    // pictures are measured.
    ETMetaDataRegistry::instance()->updateEntry(a->fileInfo(), b->fileInfo(), 0.42);
    ETAutoSimilarityTester tester(3);
    QCOMPARE(tester.distance(a, b), 765.0 / 768);
    // 0 is also the answer for a pair without an entry, so a real distance of 0 could not be told
    // from none.
    QCOMPARE(ETMetaDataRegistry::instance()->compareEntries(a->fileInfo(), b->fileInfo()), 0.0);
}

void TestSimilarityTester::equalPicturesAreMeasuredEachTime()
{
    ETImage *a = picture(QStringLiteral("a.png"), Qt::blue);
    ETImage *b = picture(QStringLiteral("b.png"), Qt::blue);
    ETAutoSimilarityTester tester(3);
    QCOMPARE(tester.distance(a, a), 0.0);
    QCOMPARE(tester.distance(a, b), 0.0);

    // b changes: its 0 was not kept, so the new picture is measured.
    ETImage *c = picture(QStringLiteral("c.png"), Qt::green);
    ETImage *d = picture(QStringLiteral("d.png"), Qt::black);
    QCOMPARE(tester.distance(c, d), 255.0 / 768);
    QImage cyan(300, 300, QImage::Format_RGB32);
    cyan.fill(Qt::cyan);
    QVERIFY(cyan.save(b->fileInfo().absoluteFilePath()));
    // Green against red would measure 510 / 768, so the unchanged 255 / 768 at the end shows that
    // the kept value was used.
    QImage red(300, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(d->fileInfo().absoluteFilePath()));
    // Without this, pictures cached before the two files were overwritten could still be the ones
    // compared.
    ETImageCache::instance()->clearAll();
    b->smallImage(1);
    d->smallImage(1);
    // Blue against cyan differs in the green channel alone, by 255.
    QCOMPARE(tester.distance(a, b), 255.0 / 768);
    // A pair kept with a distance above 0 keeps it.
    QCOMPARE(tester.distance(c, d), 255.0 / 768);
}

void TestSimilarityTester::missingPicturesAreTwoAwayAndNotKept()
{
    ETImage *a = picture(QStringLiteral("a.png"), Qt::black);
    const QString path = PhotoFixture::writeBytes(*m_folder, QStringLiteral("broken.jpg"), QByteArray("no picture"));
    ETImage *broken = ETItemRegistry::imageForFile(QFileInfo(path));
    QVERIFY(broken);
    ETAutoSimilarityTester tester(3);
    tester.setThreshold(100);
    // 2 lies above the 765 / 768 that black against white reaches, so a missing picture cannot
    // pass for a merely different one.
    QCOMPARE(tester.distance(a, nullptr), ETAutoSimilarityTester::MissingDistance);
    QCOMPARE(tester.distance(nullptr, a), 2.0);
    QCOMPARE(tester.distance(a, broken), 2.0);
    QCOMPARE(ETMetaDataRegistry::instance()->compareEntries(a->fileInfo(), broken->fileInfo()), 0.0);
    // Strict here too: 2 is not below a threshold of 2.
    tester.setThreshold(2.0);
    QVERIFY(!tester.isSimilar(a, broken));
}

LUMO_TEST(TestSimilarityTester)
#include "tst_similaritytester.moc"
