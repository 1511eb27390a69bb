/*
 * Checks how a picture's colour leads to a photo book background. A colour is turned into a hue
 * key, the key picks a bucket of templates, and brightness decides between the templates in it.
 * The allow flags passed to the index decide which templates are filed at all. The other tests
 * cover where the colours come from: the brightest sample of an image, the colour kept with a
 * picture, and the mean over several pictures. The shipped templates come from the registry, so
 * tests that name one depend on it, while the tie test files two templates of its own.
 */
#include "autobookfixture.h"
#include "lumotest.h"

#include "document/etbackgroundcolorindex.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <memory>

// The background colour index of the automatic photo book on the shipped backgrounds: white
// (variant 201), black (variant 212) and the colour grid of the dotted background.
class TestBackgroundColorIndex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hueKeys_data();
    void hueKeys();
    void plainBackgrounds_data();
    void plainBackgrounds();
    void colouredBackgroundsByHueAndFading_data();
    void colouredBackgroundsByHueAndFading();
    void blackVariantCountsAsDarkGrey();
    void equalBrightnessTakesTheFirstFiled();
    void brightestSampleColumnByColumn_data();
    void brightestSampleColumnByColumn();
    void pictureColourIsKeptWithThePicture();
    void meanOfThePictures();

private:
    std::unique_ptr<AutoBookFixture> m_fixture;
};

// QtTest calls this before each data row, not just once per test function, so no row sees pictures
// of another.
void TestBackgroundColorIndex::init()
{
    m_fixture = std::make_unique<AutoBookFixture>();
}

void TestBackgroundColorIndex::cleanup()
{
    // Without the reset the next init would construct the new fixture while the old one is still
    // alive, since make_unique runs before the old pointer is freed.
    m_fixture.reset();
}

// Keys are hues rounded to the nearest multiple of 30 and wrapped at 360. Hue 14 goes down to 0
// and 15 up to 30; 345 would round up to 360, which has no bucket of its own and becomes 0. A grey
// has no hue (QColor reports -1) and shares key 0.
void TestBackgroundColorIndex::hueKeys_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("key");
    QTest::newRow("hue 10") << QColor::fromHsv(10, 200, 200) << 0;
    QTest::newRow("hue 14") << QColor::fromHsv(14, 200, 200) << 0;
    QTest::newRow("hue 15") << QColor::fromHsv(15, 200, 200) << 30;
    QTest::newRow("hue 344") << QColor::fromHsv(344, 200, 200) << 330;
    QTest::newRow("hue 345 joins the reds above 0") << QColor::fromHsv(345, 200, 200) << 0;
    QTest::newRow("hue 350") << QColor::fromHsv(350, 200, 200) << 0;
    QTest::newRow("hue 359") << QColor::fromHsv(359, 200, 200) << 0;
    QTest::newRow("grey") << QColor(100, 100, 100) << 0;
}

void TestBackgroundColorIndex::hueKeys()
{
    QFETCH(QColor, colour);
    QFETCH(int, key);
    QCOMPARE(ETBackgroundColorIndex::keyFor(colour), key);
}

// Flag 1 allows white and 2 allows black, so 3 allows both. Flag 32 alone files no template, just
// like 0.
void TestBackgroundColorIndex::plainBackgrounds_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing allowed") << 0 << QColor::fromHsv(200, 50, 200) << QString();
    QTest::newRow("own pictures only") << 32 << QColor::fromHsv(200, 50, 200) << QString();
    QTest::newRow("black only, hue 10") << 2 << QColor::fromHsv(10, 200, 200) << QStringLiteral("Schwarz");
    QTest::newRow("black only, hue 350") << 2 << QColor::fromHsv(350, 200, 200) << QStringLiteral("Schwarz");
    QTest::newRow("black only, hue 359") << 2 << QColor::fromHsv(359, 200, 200) << QStringLiteral("Schwarz");
    QTest::newRow("white only, grey") << 1 << QColor(30, 30, 30) << QStringLiteral("Weiß");
    // Brightness decides here, not hue. Black counts as value 80, so pictures of value 70 or 100
    // get black and pictures of value 240 get white.
    QTest::newRow("both, bright pictures") << 3 << QColor::fromHsv(200, 50, 240) << QStringLiteral("Weiß");
    QTest::newRow("both, dark pictures") << 3 << QColor::fromHsv(200, 50, 70) << QStringLiteral("Schwarz");
    QTest::newRow("both, grey pictures") << 3 << QColor(100, 100, 100) << QStringLiteral("Schwarz");
}

void TestBackgroundColorIndex::plainBackgrounds()
{
    QFETCH(int, flags);
    QFETCH(QColor, colour);
    QFETCH(QString, expected);
    const ETBackgroundColorIndex index(flags);
    const ETPhotoFunTemplate *found = index.templateFor(colour);
    // Finding nothing is a valid result: the null pointer is turned into an empty name before the
    // comparison.
    QCOMPARE(found ? found->name() : QString(), expected);
}

// Each flag stands for one fading: 16 for 0, 8 for 1 and 4 for 2. The bucket hue is the rounded
// key: 100 gives 90, 200 gives 210, and 350 wraps round to 0.
void TestBackgroundColorIndex::colouredBackgroundsByHueAndFading_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("fading");
    QTest::addColumn<int>("bucketHue");
    QTest::newRow("vivid, hue 10") << 16 << 10 << 0 << 0;
    QTest::newRow("vivid, hue 350 among the reds") << 16 << 350 << 0 << 0;
    QTest::newRow("medium, hue 100") << 8 << 100 << 1 << 90;
    QTest::newRow("subtle, hue 200") << 4 << 200 << 2 << 210;
}

void TestBackgroundColorIndex::colouredBackgroundsByHueAndFading()
{
    QFETCH(int, flags);
    QFETCH(int, hue);
    QFETCH(int, fading);
    QFETCH(int, bucketHue);
    const ETBackgroundColorIndex index(flags);
    const ETPhotoFunTemplate *found = index.templateFor(QColor::fromHsv(hue, 180, 180));
    // Must come before the lines that use the pointer; it also proves that the index is not empty,
    // as the loop below would pass on empty buckets.
    QVERIFY(found);
    QCOMPARE(found->backgroundHue(), bucketHue);
    QCOMPARE(found->backgroundFading(), fading);
    // Only the fading asked for is filed.
    for (int key = 0; key < 360; key += 30) {
        for (const ETPhotoFunTemplate *filed : index.bucket(key))
            QCOMPARE(filed->backgroundFading(), fading);
    }
}

// The preview measures darker than 40, yet the template counts as #505050, value 80. The colour
// for variant 212 is therefore set and not measured, and brightness comparisons rest on that.
void TestBackgroundColorIndex::blackVariantCountsAsDarkGrey()
{
    const ETPhotoFunTemplate *black = ETPhotoFunTemplateRegistry::instance()->findByMulticolorId(212);
    QVERIFY(black);
    QVERIFY(ETBackgroundColorIndex::dominantColour(black->previewImage()).value() < 40);
    QCOMPARE(ETBackgroundColorIndex::templateColour(black), QColor(QStringLiteral("#505050")));
}

void TestBackgroundColorIndex::equalBrightnessTakesTheFirstFiled()
{
    // Two black variants: both count as "#505050".
    ETPhotoFunTemplate first;
    // The number at the end of the file name makes the template a black variant, so no image file
    // is needed.
    first.setFileName(QStringLiteral("erst-212.png"));
    ETPhotoFunTemplate second;
    second.setFileName(QStringLiteral("zweit-212.png"));
    // This constructor takes the buckets ready made, key to list, so the order of filing is under
    // the test's control. Swapping the list swaps the winner, which shows that a later template of
    // equal brightness does not replace an earlier one.
    const ETBackgroundColorIndex forward({{0, {&first, &second}}});
    QCOMPARE(forward.templateFor(QColor::fromHsv(5, 100, 180)), &first);
    const ETBackgroundColorIndex backward({{0, {&second, &first}}});
    QCOMPARE(backward.templateFor(QColor::fromHsv(5, 100, 180)), &second);
    // Hue 60 has key 60, which was not filed; the search does not move on to a neighbouring
    // bucket.
    QCOMPARE(backward.templateFor(QColor::fromHsv(60, 100, 180)), nullptr);
}

void TestBackgroundColorIndex::brightestSampleColumnByColumn_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QColor>("colour");
    QImage black(3, 3, QImage::Format_RGB32);
    black.fill(Qt::black);
    QTest::newRow("all black") << black << QColor(Qt::black);
    QTest::newRow("no picture") << QImage() << QColor(Qt::black);
    QImage two = black;
    // Both pixels have value 200. Going down the columns meets (0, 2) before (2, 0), while going
    // along the rows would meet the red one first, so the blue result fixes the order of the scan.
    two.setPixelColor(2, 0, QColor(200, 0, 0));
    two.setPixelColor(0, 2, QColor(0, 0, 200));
    QTest::newRow("equally bright: the left column first") << two << QColor(0, 0, 200);
    QImage brighter = two;
    brighter.setPixelColor(1, 1, QColor(120, 230, 120));
    QTest::newRow("the brightest") << brighter << QColor(120, 230, 120);
    QImage large(30, 30, QImage::Format_RGB32);
    large.fill(QColor(40, 40, 40));
    QTest::newRow("a larger picture, scaled down") << large << QColor(40, 40, 40);
}

void TestBackgroundColorIndex::brightestSampleColumnByColumn()
{
    QFETCH(QImage, image);
    QFETCH(QColor, colour);
    QCOMPARE(ETBackgroundColorIndex::dominantColour(image).rgb(), colour.rgb());
}

// The first call measures the picture and stores the result in it; later calls return what is
// stored. Whoever changes a picture's colour by hand therefore has the last word.
void TestBackgroundColorIndex::pictureColourIsKeptWithThePicture()
{
    ETImage *picture = m_fixture->photo(QStringLiteral("rot"), AutoBookFixture::start(), QSize(48, 32),
                                        QColor(200, 30, 30));
    QVERIFY(picture);
    // An invalid colour is the mark for "not measured yet", so the picture has to start with one.
    QVERIFY(!picture->backgroundColor().isValid());
    const QColor colour = ETBackgroundColorIndex::pictureColour(picture);
    QVERIFY2(qAbs(colour.red() - 200) < 12 && colour.green() < 50 && colour.blue() < 50, qPrintable(colour.name()));
    QCOMPARE(picture->backgroundColor(), colour);
    // The kept colour is taken as it is, not computed again.
    picture->setBackgroundColor(Qt::green);
    QCOMPARE(ETBackgroundColorIndex::pictureColour(picture), QColor(Qt::green));
}

// Each channel is averaged on its own and the fraction dropped: 10 and 11 give 10, 20 and 21 give
// 20, 30 and 32 give 31.
void TestBackgroundColorIndex::meanOfThePictures()
{
    ETImage *a = m_fixture->photo(QStringLiteral("a"), AutoBookFixture::start());
    ETImage *b = m_fixture->photo(QStringLiteral("b"), AutoBookFixture::start().addSecs(5));
    a->setBackgroundColor(QColor(10, 20, 30));
    b->setBackgroundColor(QColor(11, 21, 32));
    QCOMPARE(ETBackgroundColorIndex::meanColour({a, b}), QColor(10, 20, 31));
    QCOMPARE(ETBackgroundColorIndex::meanColour({}), QColor(Qt::black));
    const ETBackgroundColorIndex index(3);
    // An empty list has black as its mean but still gets no template, so it is caught before the
    // mean is looked up.
    QCOMPARE(index.templateForImages({}), nullptr);
    QCOMPARE(index.templateForImages({a, b})->name(), QStringLiteral("Schwarz"));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp and not
// in a header.
LUMO_TEST(TestBackgroundColorIndex)
#include "tst_backgroundcolorindex.moc"
