/*
 * Checks the pictures that an ETPhotoFunTemplate hands out, by writing small real picture files
 * and reading them back through the template. Pictures written below templates/ are asked for with
 * backgroundImage(), those below thumbnails/ with previewImage(), and the tests compare sizes,
 * single pixels and null results. Each row gets a new PhotoFunFixture from init(), whose
 * shippedPath() says where the files go. The picture cache is one shared instance that does not
 * belong to the fixture, so the test that changes its bound puts the old value back.
 */
#include "jpegfixtures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofunfixture.h"
#include "picturefixtures.h"

#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplateimagecache.h"

#include <memory>

// The pictures of templates: the colour grid and colouring, background pictures with their
// bounded cache, and the three kinds of preview.
class TestTemplatePictures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colourGrid();
    void colouring_data();
    void colouring();
    void thumbnailPreview_data();
    void thumbnailPreview();
    void backgroundPreview_data();
    void backgroundPreview();
    void layoutPreview();
    void noLayoutPreviewWithoutAUsableTotal_data();
    void noLayoutPreviewWithoutAUsableTotal();
    void backgroundImages();
    void missingPictureIsTriedAgain();
    void picturesAskedOfTheirHeader_data();
    void picturesAskedOfTheirHeader();
    void backgroundCacheIsBoundedByBytes();

private:
    // Made by init() and dropped by cleanup(), which QtTest calls around every data row, so a row
    // writes its own pictures before it asks for them.
    std::unique_ptr<PhotoFunFixture> m_fixture;
};

LUMO_TEST(TestTemplatePictures)

void TestTemplatePictures::init()
{
    m_fixture = std::make_unique<PhotoFunFixture>();
    // A failure here makes QtTest skip the test function, so no test writes pictures through an
    // unusable fixture.
    QVERIFY(m_fixture->isValid());
}

void TestTemplatePictures::cleanup()
{
    m_fixture.reset();
}

void TestTemplatePictures::colourGrid()
{
    // The checked entries fit twelve hues 30 degrees apart with three fadings each, the fading
    // running fastest: index 4 is 1 * 3 + 1, hue 30 with fading 1, and index 35 is 11 * 3 + 2, hue
    // 330 with fading 2.
    const QList<ETPhotoFunTemplateConfig> &grid = ETPhotoFunTemplateConfig::colorGrid();
    QCOMPARE(grid.size(), 36);
    QCOMPARE(grid.at(0), ETPhotoFunTemplateConfig(0, 0));
    QCOMPARE(grid.at(4), ETPhotoFunTemplateConfig(30, 1));
    QCOMPARE(grid.at(35), ETPhotoFunTemplateConfig(330, 2));
    // The same list every time: variants point at its entries.
    QCOMPARE(&ETPhotoFunTemplateConfig::colorGrid(), &grid);
    // Both a default config and one with a negative hue count as "no colour"; a fading of 0 does
    // not make the second one valid.
    QVERIFY(!ETPhotoFunTemplateConfig().isValid());
    QVERIFY(!ETPhotoFunTemplateConfig(-3, 0).isValid());
}

void TestTemplatePictures::colouring_data()
{
    QTest::addColumn<QColor>("input");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("fading");
    QTest::addColumn<QColor>("output");

    // The hue is replaced, the brightness is kept, and each fading step halves the saturation: 255
    // becomes 127 at fading 1 and 63 at fading 2.
    QTest::newRow("red to green, half saturation") << QColor(255, 0, 0) << 120 << 1 << QColor::fromHsv(120, 127, 255);
    QTest::newRow("fading 0 keeps saturation") << QColor(255, 0, 0) << 240 << 0 << QColor::fromHsv(240, 255, 255);
    QTest::newRow("fading 2 quarters it") << QColor(0, 0, 200) << 60 << 2 << QColor::fromHsv(60, 63, 200);
    // Grey has no saturation, so a new hue has nothing to show on; all three channels must stay at
    // 128.
    QTest::newRow("grey stays grey") << QColor(128, 128, 128) << 90 << 0 << QColor(128, 128, 128);
    QTest::newRow("transparent becomes opaque") << QColor(255, 0, 0, 0) << 0 << 0 << QColor(255, 0, 0);
}

void TestTemplatePictures::colouring()
{
    QFETCH(QColor, input);
    QFETCH(int, hue);
    QFETCH(int, fading);
    QFETCH(QColor, output);
    // Two equal pixels, of which the second is compared below, so that colouring which stops after
    // the first pixel is noticed.
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixelColor(0, 0, input);
    picture.setPixelColor(1, 0, input);
    const QImage coloured = ETPhotoFunTemplateConfig(hue, fading).colorize(picture);
    QCOMPARE(coloured.size(), picture.size());
    QCOMPARE(coloured.pixelColor(1, 0).rgba(), output.rgba());
    QCOMPARE(coloured.pixelColor(1, 0).alpha(), 255);

    // Pictures of other depths are converted first.
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    // Only the opacity is compared here, so the check does not depend on which palette entry the
    // conversion picks for the colour.
    QCOMPARE(ETPhotoFunTemplateConfig(hue, fading).colorize(indexed).pixelColor(0, 0).alpha(), 255);
    // No colour, no change.
    QCOMPARE(ETPhotoFunTemplateConfig(-1, -1).colorize(picture), picture);
}

void TestTemplatePictures::thumbnailPreview_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("preview");

    // The width alone picks the preview size: 150 gives a square of 135 and 250 a square of 230,
    // whatever the height. With any other width, here 100, the picture keeps its own size.
    QTest::newRow("150 wide, not square") << QSize(150, 80) << QSize(135, 135);
    QTest::newRow("250 wide") << QSize(250, 300) << QSize(230, 230);
    QTest::newRow("other widths stay") << QSize(100, 50) << QSize(100, 50);
}

void TestTemplatePictures::thumbnailPreview()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, preview);
    // The picture lies in thumbnails/ although the file name below points to ../funproducts/: the
    // preview is looked up by the file's own name in the thumbnail folder. No setAutoThumb() is
    // called, which selects this kind of preview.
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("thumbnails/t.png")), picture, Qt::red));
    ETPhotoFunTemplate t;
    t.setFileName(QStringLiteral("../funproducts/t.png"));
    const QImage image = t.previewImage();
    QCOMPARE(image.size(), preview);
    // The corner is #fffffe, one step off pure white in blue, while the middle keeps the picture's
    // red. This holds in the row whose size stays the same too.
    QCOMPARE(image.pixelColor(0, 0), QColor(QStringLiteral("#fffffe")));
    QCOMPARE(image.pixelColor(preview.width() / 2, preview.height() / 2), QColor(Qt::red));
}

void TestTemplatePictures::backgroundPreview_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("preview");

    // A square picture of either size gets the fixed 4:3 size, 200 high and 200 * 4 / 3 = 266
    // wide. Others are only shrunk to fit 300 x 200, so 600 x 400 is halved and 120 x 60 is not
    // enlarged.
    QTest::newRow("square 200") << QSize(200, 200) << QSize(266, 200);
    QTest::newRow("square, larger") << QSize(600, 600) << QSize(266, 200);
    QTest::newRow("wide, fitted") << QSize(600, 400) << QSize(300, 200);
    QTest::newRow("small stays") << QSize(120, 60) << QSize(120, 60);
}

void TestTemplatePictures::backgroundPreview()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, preview);
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("thumbnails/hg.png")), picture,
                                          QColor(255, 0, 0)));
    ETPhotoFunTemplate base;
    base.setFileName(QStringLiteral("hg.png"));
    // This value makes the preview follow the background rules; the picture still comes from
    // thumbnails/, not from templates/.
    base.setAutoThumb(QStringLiteral("background"));
    QCOMPARE(base.previewImage().size(), preview);

    // A colour variant colours its base's preview.
    const ETPhotoFunTemplateConfig green(120, 0);
    // The variant is given the addresses of base and green, so it is declared after them and
    // destroyed before them.
    const std::unique_ptr<ETPhotoFunTemplate> variant(new ETPhotoFunTemplate(&base, &green));
    const QImage coloured = variant->previewImage();
    QCOMPARE(coloured.size(), preview);
    // Hue 120 at fading 0 keeps the full saturation and brightness of the red, which gives pure
    // green.
    QCOMPARE(coloured.pixelColor(1, 1), QColor(0, 255, 0));
}

void TestTemplatePictures::layoutPreview()
{
    ETPhotoFunTemplate t;
    t.setAutoThumb(QStringLiteral("layout"));
    // The preview is a tenth of this total, 300 x 200, and the slots shrink with it: the image
    // slot covers about 10 to 110 in both directions, the text slot 150 to 250 across and 10 to 50
    // down. The pixels probed below are chosen from these ranges.
    t.setTotalSize(QSize(3000, 2000));
    ETPhotoFunTemplateAreaDefinition image;
    image.setType(ETPhotoFunTemplateAreaDefinition::ImageType);
    image.setRect(QRect(100, 100, 1000, 1000));
    t.addAreaDefinition(image);
    ETPhotoFunTemplateAreaDefinition text;
    text.setType(ETPhotoFunTemplateAreaDefinition::TextType);
    text.setRect(QRect(1500, 100, 1000, 400));
    t.addAreaDefinition(text);

    const QImage preview = t.previewImage();
    QCOMPARE(preview.size(), QSize(300, 200));
    // 7874 dots per metre are 200 dpi (200 / 0.0254).
    QCOMPARE(preview.dotsPerMeterX(), 7874);
    // Near the corner the preview is black, while the free area at the lower right, outside both
    // slots, is white.
    QCOMPARE(preview.pixelColor(1, 1), QColor(Qt::black));
    QCOMPARE(preview.pixelColor(280, 180), QColor(Qt::white));
    // The picture slot is covered by the photo stand-in or its grey outline.
    QVERIFY(preview.pixelColor(60, 60) != QColor(Qt::white));
    // Text lines in light grey.
    bool textLine = false;
    // Goes down one column through the text slot and accepts a single darker pixel, because the
    // exact height of the lines is not fixed by this test.
    for (int y = 10; y < 50; ++y)
        textLine = textLine || preview.pixelColor(200, y).red() < 250;
    QVERIFY(textLine);

    // Cached until the slots change.
    QCOMPARE(t.previewImage().cacheKey(), preview.cacheKey());
    // Equal cache keys mean that both QImages share the same data, so nothing was drawn again.
    // Clearing the slots has to drop that picture, or the spot at (60, 60) would still show the
    // old image slot.
    t.clearAreas();
    QVERIFY(t.previewImage().cacheKey() != preview.cacheKey());
    QCOMPARE(t.previewImage().pixelColor(60, 60), QColor(Qt::white));
}

void TestTemplatePictures::noLayoutPreviewWithoutAUsableTotal_data()
{
    QTest::addColumn<QSize>("total");
    // One bad side is enough to refuse a total: 20001 x 100 and -5 x 100 each have a usable
    // height. The answer is a null image, not an empty page.
    QTest::newRow("none") << QSize();
    QTest::newRow("zero") << QSize(0, 0);
    QTest::newRow("too large") << QSize(20001, 100);
    QTest::newRow("negative") << QSize(-5, 100);
}

void TestTemplatePictures::noLayoutPreviewWithoutAUsableTotal()
{
    QFETCH(QSize, total);
    ETPhotoFunTemplate t;
    t.setAutoThumb(QStringLiteral("layout"));
    t.setTotalSize(total);
    QVERIFY(t.previewImage().isNull());
}

void TestTemplatePictures::backgroundImages()
{
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("templates/rot.png")), QSize(30, 20),
                                          Qt::red));
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("templates/winter/11/blumen/b.png")),
                                          QSize(5, 4), Qt::blue));

    ETPhotoFunTemplate plain;
    plain.setFileName(QStringLiteral("rot.png"));
    const QImage image = plain.backgroundImage();
    QCOMPARE(image.size(), QSize(30, 20));
    // The file is opaque red, yet the template hands out this one format with four bytes a pixel,
    // which the byte count of the cache test also builds on.
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(plain.templateFileInfo().filePath(), m_fixture->shippedPath(QStringLiteral("templates/rot.png")));

    // The zoom factor scales the picture, not the slots' total.
    ETPhotoFunTemplate zoomed;
    // Names the same file that plain has already loaded at its own size, so the scaled picture
    // must not be mixed up with that one: 30 x 20 times 3 is 90 x 60.
    zoomed.setFileName(QStringLiteral("rot.png"));
    zoomed.setZoomFactor(3);
    QCOMPARE(zoomed.backgroundImage().size(), QSize(90, 60));

    // A content template's picture lies below theme, price class and path prefix.
    ETPhotoFunTemplate content;
    // The four parts make up the folder and name in this order: templates/, winter, 11, blumen,
    // b.png.
    content.setTheme(QStringLiteral("winter"));
    content.setPriceClass(ETPriceClass(QStringLiteral("11")));
    content.setImagePathPrefix(QStringLiteral("blumen"));
    content.setImageName(QStringLiteral("b.png"));
    content.setFileName(QStringLiteral("b.png"));
    QCOMPARE(content.backgroundImage().size(), QSize(5, 4));
    QCOMPARE(content.imageFileInfo().absoluteFilePath(),
             m_fixture->shippedPath(QStringLiteral("templates/winter/11/blumen/b.png")));

    // A colour variant colours its base's picture.
    const ETPhotoFunTemplateConfig blue(240, 0);
    // The variant is asked first and plain afterwards: plain must still be red, so colouring works
    // on a copy and leaves the base's picture alone.
    const std::unique_ptr<ETPhotoFunTemplate> variant(new ETPhotoFunTemplate(&plain, &blue));
    QCOMPARE(variant->backgroundImage().pixelColor(3, 3), QColor(0, 0, 255));
    QCOMPARE(plain.backgroundImage().pixelColor(3, 3), QColor(255, 0, 0));
}

void TestTemplatePictures::missingPictureIsTriedAgain()
{
    ETPhotoFunTemplate t;
    t.setFileName(QStringLiteral("spaeter.png"));
    t.setAutoThumb(QStringLiteral("background"));
    // The first attempts find no file. A null result must not be remembered, since the same
    // template object is asked again once the files exist.
    QVERIFY(t.backgroundImage().isNull());
    QVERIFY(t.previewImage().isNull());
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("templates/spaeter.png")), QSize(4, 2),
                                          Qt::red));
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("thumbnails/spaeter.png")), QSize(4, 2),
                                          Qt::red));
    QCOMPARE(t.backgroundImage().size(), QSize(4, 2));
    QCOMPARE(t.previewImage().size(), QSize(4, 2));
}

void TestTemplatePictures::picturesAskedOfTheirHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // invalid: refused
    QTest::addColumn<QSize>("preview");
    // Encodes a plain red picture in memory, so that no sample files are needed for the different
    // formats.
    const auto encoded = [](QSize size, const char *format) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return PictureFixture::encoded(picture, format);
    };
    // The picture itself is a single pixel. Being square, it still gets the fixed preview size of
    // 266 x 200.
    QTest::newRow("PNG with 1 GB of compressed text")
        << QStringLiteral("text.png") << PictureFixture::textChunkPng() << QSize(1, 1) << QSize(266, 200);
    QTest::newRow("TIFF") << QStringLiteral("tief.tif") << encoded(QSize(30, 20), "TIFF") << QSize(30, 20)
                          << QSize(30, 20);
    QTest::newRow("JPEG") << QStringLiteral("foto.jpg") << encoded(QSize(30, 20), "JPEG") << QSize(30, 20)
                          << QSize(30, 20);
    // Only the width is large; with a height of 1 the picture has few pixels, so it is refused for
    // the length of its side and not for its area.
    QTest::newRow("wider than the bound")
        << QStringLiteral("breit.png") << encoded(QSize(16385, 1), "PNG") << QSize() << QSize();
}

// Template pictures arrive by download: their size is asked of the header alone, at once
// whatever else the file holds, and a picture past the bounds is not read.
void TestTemplatePictures::picturesAskedOfTheirHeader()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QSize, preview);
    // The same bytes go into both folders, because the background is read from templates/ and the
    // preview from thumbnails/.
    for (const char *folder : {"templates/", "thumbnails/"})
        QVERIFY(LumoTest::writeFile(m_fixture->shippedPath(QLatin1String(folder) + name), bytes));
    ETPhotoFunTemplate t;
    t.setFileName(name);
    t.setAutoThumb(QStringLiteral("background"));
    const QImage background = t.backgroundImage();
    // An invalid expected size stands for a refused picture, which shows as a null image; sizes
    // are compared only for the accepted ones.
    QCOMPARE(background.isNull(), !size.isValid());
    QCOMPARE(t.previewImage().isNull(), !preview.isValid());
    if (size.isValid()) {
        QCOMPARE(background.size(), size);
        QCOMPARE(t.previewImage().size(), preview);
    }
}

void TestTemplatePictures::backgroundCacheIsBoundedByBytes()
{
    ETPhotoFunTemplateImageCache *cache = ETPhotoFunTemplateImageCache::instance();
    // Kept so that the bound can be put back at the end; the cache outlives this test. The next
    // line also notices another test that left a changed bound behind.
    const qint64 before = cache->maxBytes();
    QCOMPARE(before, ETPhotoFunTemplateImageCache::DefaultMaxBytes);
    // Each picture is 100 x 100 x 4 bytes; three of them fit.
    cache->setMaxBytes(3 * 40000 + 1024);

    // The templates stay alive through the loop, because a template takes its picture out of the
    // cache when it ends. Otherwise the bound would never be reached: three pictures take 120000
    // of the 121024 bytes, a fourth would need 160000.
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> templates;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("b%1.png").arg(i);
        QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("templates/") + name), QSize(100, 100),
                                              QColor(i * 50, 0, 0)));
        templates.push_back(std::make_unique<ETPhotoFunTemplate>());
        templates.back()->setFileName(name);
        QCOMPARE(templates.back()->backgroundImage().pixelColor(0, 0), QColor(i * 50, 0, 0));
        // Checked after every load, so the cache may not go past its bound for a while and shrink
        // later.
        QVERIFY(cache->totalBytes() <= cache->maxBytes());
    }
    // image() of the cache only looks up and reads no file. The first picture had to make room,
    // the newest is still held.
    QVERIFY(cache->image(templates.front().get()).isNull());
    QVERIFY(!cache->image(templates.back().get()).isNull());
    // A dropped picture is read again, the same as before.
    QCOMPARE(templates.front()->backgroundImage().pixelColor(0, 0), QColor(0, 0, 0));

    // A template leaves the cache with its end.
    ETPhotoFunTemplate *last = templates.back().get();
    // From here the address in last serves only as the key of the lookup, which must find nothing
    // under it.
    templates.pop_back();
    QVERIFY(cache->image(last).isNull());
    cache->setMaxBytes(before);
}

#include "tst_templatepictures.moc"
