/*
 * Checks ETPegasus, which classifies, decodes and saves JPEG and JPEG 2000 pictures, together with
 * the encoder, the EXIF parser and the JPEG 2000 functions it is used with. Decoding tests put a
 * file into a temporary directory and open it with a new codec object for each load, as an object
 * gives its picture once. Saved files are judged by what is read back from their bytes: tables,
 * sampling factors, EXIF entries or pixels. The quantisation factors belong to the process, so
 * init() sets them again before each test.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"
#include "picturefixtures.h"

#include "platform/jpegcodec/etexifparser.h"
#include "platform/jpegcodec/etjpeg2000.h"
#include "platform/jpegcodec/etjpegencoder.h"
#include "platform/jpegcodec/etpegasus.h"

#include <QTemporaryDir>

#include <cstdio>

using namespace JpegFixture;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so comparing the
// result with real content fails cleanly.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The EXIF entries of a JPEG file as its own segment holds them.
QList<ETExifItem> exifItemsOf(const QString &path)
{
    QList<ETExifItem> items;
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return items;
    ETExifParser parser;
    parser.setItemSink(&items);
    parser.readJpeg(file);
    std::fclose(file);
    return items;
}

// The result points into the list and is valid only while that list lives unchanged. Of entries
// with the same tag the first is returned, and nullptr if there is none.
const ETExifItem *itemOf(const QList<ETExifItem> &items, quint16 tag)
{
    for (const ETExifItem &item : items) {
        if (item.tag == tag)
            return &item;
    }
    return nullptr;
}

// The same picture with its first frame marker replaced.
QByteArray withFrameMarker(QByteArray jpeg, int marker)
{
    // Starts behind the two bytes of the start marker and steps from segment to segment.
    int at = 2;
    while (at + 4 <= jpeg.size()) {
        const int current = uchar(jpeg.at(at + 1));
        // Just the marker byte changes; the frame's contents stay those of the original, so the
        // classification can differ only because of the marker. Without a frame of these three
        // kinds the bytes come back as they were.
        if (current >= 0xC0 && current <= 0xC2) {
            jpeg[at + 1] = char(marker);
            return jpeg;
        }
        // A segment's length counts its own two bytes but not the marker's: a length of 16 moves
        // on by 18.
        at += 2 + ((uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3)));
    }
    return jpeg;
}

// Each colour channel must be within the tolerance by itself; alpha is not compared.
bool near(QRgb pixel, QColor colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace

class TestPegasus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void classifies_data();
    void classifies();
    void reductionLevels_data();
    void reductionLevels();
    void coveringLevels_data();
    void coveringLevels();
    void decodesReducedAndFitted();
    void decodesOnlyOnce();
    void convertsCmyk_data();
    void convertsCmyk();
    void readsExifItemsByItsOwnMapping();
    void factorsScaleTheQuantisationTables();
    void encodesRgb32AsItsColours();
    void subsamplingSetsTheSamplingFactors_data();
    void subsamplingSetsTheSamplingFactors();
    void writesExifItems();
    void exifReadsBackWithExiv2();
    void refusesOtherCodecs();
    void writesAndReadsJpeg2000_data();
    void jpeg2000TileBombRefused_data();
    void jpeg2000TileBombRefused();
    void writesAndReadsJpeg2000();
    void failedSaveKeepsTheOldFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString write(const QString &name, const QByteArray &bytes)
    {
        LumoTest::writeFile(path(name), bytes);
        return path(name);
    }

    // Replaced for every test and data row, which removes the directory before it with its files,
    // so no test sees a file of another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPegasus::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The chrominance factor comes first here, unlike in ETJpegEncoder::setFactors(). Without this
    // call the factors set by factorsScaleTheQuantisationTables() would stay in force for later
    // tests.
    setPegasusJpegFactors(11, 9);
}

void TestPegasus::classifies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("decodes");
    const QByteArray baseline = encodeJpeg(colourPicture(16, 8));
    QTest::newRow("baseline") << baseline << int(ETPegasus::Jpeg) << true;
    QTest::newRow("with EXIF") << standardJpeg() << int(ETPegasus::Jpeg) << true;
    QTest::newRow("progressive") << encodeJpeg(colourPicture(16, 8), Encoding::Progressive)
                                 << int(ETPegasus::ProgressiveJpeg) << true;
    QTest::newRow("lossless") << withFrameMarker(baseline, 0xC3) << int(ETPegasus::LosslessJpeg) << false;
    QTest::newRow("hierarchical") << withFrameMarker(baseline, 0xC5) << int(ETPegasus::Unknown) << false;
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end.
    const QByteArray lsFrame("\x08\x00\x08\x00\x10\x01\x01\x11\x00", 9);
    QTest::newRow("JPEG-LS") << QByteArray("\xFF\xD8") + segment(0xF7, lsFrame)
                             << int(ETPegasus::JpegLs) << false;
    QTest::newRow("code stream") << ETJpeg2000::write(colourPicture(16, 8), ETJpeg2000::Codestream, 1)
                                 << int(ETPegasus::Jpeg2000) << true;
    QTest::newRow("JP2") << ETJpeg2000::write(colourPicture(16, 8), ETJpeg2000::Jp2, 1) << int(ETPegasus::Jpeg2000)
                         << true;
    // A valid picture that is neither JPEG nor JPEG 2000 is Unknown and not decoded, even though
    // QImage could read it.
    QImage png(4, 4, QImage::Format_ARGB32);
    png.fill(Qt::red);
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    QTest::newRow("PNG") << pngBytes << int(ETPegasus::Unknown) << false;
    QTest::newRow("cut after the start") << QByteArray("\xFF\xD8\xFF", 3) << int(ETPegasus::Unknown) << false;
    QTest::newRow("cut in the frame") << baseline.left(endOfFrameHeader(baseline) - 15) << int(ETPegasus::Unknown)
                                      << false;
    // Classified by its header, but a picture cut short is not decoded (it would be grey).
    QTest::newRow("cut in the data") << baseline.left(endOfScanHeader(baseline) + 2) << int(ETPegasus::Jpeg) << false;
    QTest::newRow("empty") << QByteArray() << int(ETPegasus::Unknown) << false;
}

void TestPegasus::classifies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    QFETCH(bool, decodes);
    const QString file = write(QStringLiteral("picture"), bytes);
    QCOMPARE(ETPegasus(file).type(), type);
    ETPegasus codec(file);
    // Only the row cut in its scan data meets this condition. The expectation has to stand before
    // the load, and the test fails if the warning does not come.
    if (bytes.size() > 3 && type == ETPegasus::Jpeg && !decodes)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged JPEG data")));
    QCOMPARE(codec.loadImage(QSize()) != nullptr, decodes);
    QCOMPARE(ETPegasus(path(QStringLiteral("missing.jpg"))).type(), int(ETPegasus::Unknown));
}

// A level halves the sides that many times, so 3 is an eighth. Wherever a row shrinks the picture,
// its level leaves at least twice the fitted width for the final scaling: 4000 pixels at level 1
// are 2000 for a fit of 1000, while a fit of 2000 already needs level 0.
void TestPegasus::reductionLevels_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("fitted");
    QTest::addColumn<int>("level");
    QTest::newRow("thumbnail of 12 MP") << QSize(4000, 3000) << QSize(160, 120) << QSize(160, 120) << 3;
    QTest::newRow("quarter") << QSize(4000, 3000) << QSize(1000, 750) << QSize(1000, 750) << 1;
    QTest::newRow("half") << QSize(4000, 3000) << QSize(2000, 1500) << QSize(2000, 1500) << 0;
    // The fit keeps the proportions inside the box: 4000 by 3000 in 40 by 40 becomes 40 by 30.
    QTest::newRow("tiny") << QSize(4000, 3000) << QSize(40, 40) << QSize(40, 30) << 4;
    QTest::newRow("square box, portrait") << QSize(3000, 4000) << QSize(120, 120) << QSize(90, 120) << 3;
    // fittedSize() also enlarges, here by one and a half; the decoder then has nothing to reduce.
    QTest::newRow("bigger than the picture") << QSize(200, 150) << QSize(300, 300) << QSize(300, 225) << 0;
}

void TestPegasus::reductionLevels()
{
    QFETCH(QSize, full);
    QFETCH(QSize, target);
    QFETCH(QSize, fitted);
    QFETCH(int, level);
    QCOMPARE(ETPegasus::fittedSize(full, target), fitted);
    QCOMPARE(ETPegasus::reductionLevel(full, fitted), level);
}

void TestPegasus::coveringLevels_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<int>("level");
    // For a target of 500 by 500: the strongest reduction still at least the fitted size.
    QTest::newRow("12 MP at an eighth") << QSize(4000, 3000) << 3;
    QTest::newRow("portrait") << QSize(3000, 4000) << 3;
    QTest::newRow("24 MP at an eighth") << QSize(6000, 4000) << 3;
    QTest::newRow("6 MP at a quarter") << QSize(3000, 2000) << 2;
    // An eighth of 3999 is 499.875, which counts as 500 and so still covers the fit of 500 by 375.
    // Rounding down would give level 2.
    QTest::newRow("a side the decoder rounds up") << QSize(3999, 3000) << 3;
    // The fit is 500 by 375, but half of 997 is 499 even when rounded up: one pixel short, so
    // nothing is reduced.
    QTest::newRow("just too small for a half") << QSize(997, 748) << 0;
    QTest::newRow("smaller than the fit") << QSize(400, 300) << 0;
}

void TestPegasus::coveringLevels()
{
    QFETCH(QSize, full);
    QFETCH(int, level);
    QCOMPARE(ETPegasus::coveringLevel(full, ETPegasus::fittedSize(full, QSize(500, 500))), level);
}

void TestPegasus::decodesReducedAndFitted()
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(QColor(30, 160, 220));
    picture.setPixelColor(0, 0, Qt::red);
    const QString file = write(QStringLiteral("big.jpg"), encodeJpeg(picture, Encoding::Baseline, 60));
    QSize full;
    ETPegasus codec(file);
    // Level 3 brings the picture to 500 by 375, which is then scaled to the box. The size handed
    // back through the pointer is that of the file, not of the reduced picture.
    const std::unique_ptr<QImage> image = codec.loadImage(QSize(160, 120), &full);
    QVERIFY(image);
    QCOMPARE(full, QSize(4000, 3000));
    QCOMPARE(image->size(), QSize(160, 120));
    QVERIFY(near(image->pixel(80, 60), QColor(30, 160, 220), 6));

    ETPegasus whole(file);
    QCOMPARE(whole.loadImage(QSize())->size(), QSize(4000, 3000));

    // Reduced as far as the fit allows and not scaled further.
    ETPegasus covering(file);
    // Cleared so that the size checked below must come from loadCovering() and not from the load
    // before.
    full = QSize();
    const std::unique_ptr<QImage> reduced = covering.loadCovering(QSize(500, 500), &full);
    QVERIFY(reduced);
    QCOMPARE(full, QSize(4000, 3000));
    // Exactly an eighth of 4000 by 3000. loadImage() would have scaled this on to the fitted size,
    // here the same.
    QCOMPARE(reduced->size(), QSize(500, 375));
    QVERIFY(near(reduced->pixel(250, 180), QColor(30, 160, 220), 6));
    // loadCovering() uses up the codec's picture just as loadImage() does.
    QVERIFY(!covering.loadCovering(QSize(500, 500)));
}

void TestPegasus::decodesOnlyOnce()
{
    const QString file = write(QStringLiteral("once.jpg"), encodeJpeg(colourPicture(16, 8)));
    ETPegasus codec(file);
    QVERIFY(codec.loadImage(QSize()));
    QVERIFY(!codec.loadImage(QSize()));
    // A codec made from an image is a source for save(); it has no file to load from, so
    // loadImage() gives nothing.
    ETPegasus fromImage(colourPicture(16, 8));
    QCOMPARE(fromImage.type(), int(ETPegasus::Uncompressed));
    QVERIFY(!fromImage.loadImage(QSize()));
}

void TestPegasus::convertsCmyk_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("no ink is white") << QStringLiteral("white") << QColor(255, 255, 255);
    QTest::newRow("cyan") << QStringLiteral("cyan") << QColor(0, 255, 255);
    QTest::newRow("black") << QStringLiteral("black") << QColor(0, 0, 0);
}

void TestPegasus::convertsCmyk()
{
    QFETCH(QString, colour);
    QFETCH(QColor, expected);
    if (!PictureFixture::haveTool(QStringLiteral("convert")))
        QSKIP("ImageMagick's convert is not installed");
    const QString file = path(QStringLiteral("cmyk.jpg"));
    QVERIFY(!PictureFixture::runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("24x16"),
                                                                 QStringLiteral("xc:") + colour,
                                                                 QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
                                                                 file})
                 .isNull());
    // Makes sure that the tool really wrote four components; an RGB file would pass the colour
    // checks without touching the CMYK conversion.
    QCOMPARE(frameComponents(readAll(file)), 4);
    ETPegasus codec(file);
    const std::unique_ptr<QImage> image = codec.loadImage(QSize());
    QVERIFY(image);
    QVERIFY2(near(image->pixel(12, 8), expected, 3), qPrintable(QString::number(image->pixel(12, 8), 16)));

    // The formula on the hand-made picture whose samples are all 128, stored inverted.
    ETPegasus handMade(write(QStringLiteral("half.jpg"), cmykJpeg(16, 16)));
    const std::unique_ptr<QImage> half = handMade.loadImage(QSize(8, 8));
    QVERIFY(half);
    // Stored inverted, a sample of 128 is an ink of 255 - 128 = 127. Black covers 127/255 of the
    // paper and each colour ink the same share of what is left, which leaves (128/255)² of the
    // light: a grey of 64.
    const double k = 127 / 255.0;
    const int grey = int(255 * (1 - (k + 127 / 255.0 * (1 - k))));
    QVERIFY(near(half->pixel(4, 4), QColor(grey, grey, grey), 2));
}

// Pins how loadImage() turns EXIF entries into an ETExifInfo. Several values differ from a plain
// reading of the entries: fractions become whole numbers, texts are cut and some fields come from
// another tag. The input values are chosen so that each of these conversions shows in the result.
void TestPegasus::readsExifItemsByItsOwnMapping()
{
    TiffBuilder tiff(false);
    // Longer than the record keeps: 31 of the 40 characters arrive.
    const QByteArray make(40, 'M');
    tiff.addAscii(0, 271, make);
    tiff.addAscii(0, 306, "2011:01:02 03:04:05");
    tiff.addShort(0, 274, 8);
    tiff.addRational(0, 282, 725, 10);
    tiff.addShort(0, 296, 2);
    const int exif = tiff.addDirectory();
    tiff.addLink(0, 34665, exif);
    tiff.addRational(exif, 33434, 1, 250);
    tiff.addRational(exif, 37378, 28, 10);
    tiff.addSRational(exif, 37380, -7, 10);
    tiff.addRational(exif, 37122, 5, 2);
    tiff.addShort(exif, 37385, 0x19);
    tiff.addShort(exif, 41987, 1);
    // 69536 does not fit 16 bits; what remains of it is 4000.
    tiff.addLong(exif, 40962, 4000 + 65536);
    tiff.addShort(exif, 41488, 3);
    const QString file = write(QStringLiteral("exif.jpg"), insertAfterSoi(encodeJpeg(colourPicture(16, 8)),
                                                                             segment(0xE1, exifPayload(tiff.build()))));
    ETPegasus codec(file);
    ETExifInfo record;
    // The file has no model entry, so this text must be gone after the load: the record is reset
    // and not merely added to.
    record.model = "left over";
    QSize full;
    QVERIFY(codec.loadImage(QSize(), &full, &record));
    QCOMPARE(full, QSize(16, 8));
    QCOMPARE(record.make, make.left(31));
    QCOMPARE(record.model, QByteArray());
    QCOMPARE(record.dateTime, QByteArray("2011:01:02 03:04:05"));
    QCOMPARE(record.orientation, 8);
    // 725/10 is 72.5, of which the whole part is kept.
    QCOMPARE(record.xResolution, 72.0f);
    QCOMPARE(record.resolutionUnit, 2.0f);
    QCOMPARE(record.exposureTime, 0.0f);      // 1/250 as a whole number
    QCOMPARE(record.aperture, 2.0f);          // 28/10
    QCOMPARE(record.compressionLevel, 5);     // the numerator's low half
    QCOMPARE(record.flash, 0x19);
    QCOMPARE(record.lightSource, 1);          // from WhiteBalance
    QCOMPARE(record.width, 4000);             // low 16 bits
    QCOMPARE(record.height, -1);              // no PixelYDimension
    QCOMPARE(record.focalPlaneUnit, 3.0f);
    QCOMPARE(record.brightness, -1.0f);       // the unit's entry has no fraction
    // The numerator is taken as unsigned, so -7 becomes 4294967289, and the whole-number division
    // by 10 gives 429496728.
    QCOMPARE(record.exposureBias, float(quint32(-7) / 10u));
    // -1 marks a number whose entry is absent from the file.
    QCOMPARE(record.isoSpeed, -1);
    QCOMPARE(record.focalLength, -1.0f);
}

void TestPegasus::encodesRgb32AsItsColours()
{
    // 32-bit rows go to the library as they are; the file must be the one the same colours
    // in 24 bits give, for every subsampling.
    QImage picture(67, 45, QImage::Format_RGB32);
    // A fixed seed gives the same noise in every run. Noise leaves no flat areas in which swapped
    // channels or shifted rows could go unnoticed, and sides of 67 and 45 end in partly filled
    // blocks at every subsampling.
    quint32 noise = 17;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits of the generator become the colour, beneath an opaque alpha byte.
            picture.setPixel(x, y, 0xFF000000u | (noise >> 8));
        }
    }
    for (int subsampling = 0; subsampling < 4; ++subsampling) {
        ETJpegEncoder encoder;
        encoder.setSubsampling(subsampling);
        const QByteArray direct = encoder.encode(picture);
        QVERIFY(!direct.isEmpty());
        QCOMPARE(direct, encoder.encode(picture.convertToFormat(QImage::Format_RGB888)));
    }
}

void TestPegasus::factorsScaleTheQuantisationTables()
{
    const QImage picture = colourPicture(32, 32);
    // Takes luminance first. The result maps a table's number to its entries: 0 holds the
    // luminance table, 1 the chrominance table.
    const auto tablesFor = [&picture](int luminance, int chrominance) {
        ETJpegEncoder encoder;
        encoder.setFactors(luminance, chrominance);
        return quantisationTables(encoder.encode(picture));
    };
    // 25 gives the tables of the JPEG standard themselves.
    const QMap<int, QList<int>> standard = tablesFor(25, 25);
    QCOMPARE(standard.value(0).mid(0, 4), (QList<int>{16, 11, 10, 16}));
    QCOMPARE(standard.value(1).mid(0, 4), (QList<int>{17, 18, 24, 47}));
    // An entry never falls to 0, by which a decoder could restore nothing: factor 0 gives 64 ones.
    QCOMPARE(tablesFor(0, 0).value(0), QList<int>(64, 1));

    const QMap<int, QList<int>> defaults = tablesFor(9, 11);
    const QMap<int, QList<int>> coarser = tablesFor(20, 11);
    QVERIFY(defaults.value(0) != coarser.value(0));
    QCOMPARE(defaults.value(1), coarser.value(1));
    // A factor counts as four percent of the standard table: 9 is 36 percent, and the first entry
    // 16 becomes (16 * 36 + 50) / 100 = 6, the 50 rounding to the nearest.
    QCOMPARE(defaults.value(0).first(), (16 * 36 + 50) / 100);
    QCOMPARE(tablesFor(9, 30).value(0), defaults.value(0));
    QVERIFY(tablesFor(9, 30).value(1) != defaults.value(1));

    // Saving through the codec uses the process's factors.
    setPegasusJpegFactors(11, 9);
    QVERIFY(ETPegasus(picture).save(path(QStringLiteral("a.jpg")), ETPegasus::CodecJpeg, 75, nullptr, 0, 0, 2));
    // The second argument is the luminance factor, so this file must have the tables of
    // tablesFor(20, 11).
    setPegasusJpegFactors(11, 20);
    QVERIFY(ETPegasus(picture).save(path(QStringLiteral("b.jpg")), ETPegasus::CodecJpeg, 75, nullptr, 0, 0, 2));
    QCOMPARE(quantisationTables(readAll(path(QStringLiteral("a.jpg")))), defaults);
    QCOMPARE(quantisationTables(readAll(path(QStringLiteral("b.jpg")))), coarser);
}

void TestPegasus::subsamplingSetsTheSamplingFactors_data()
{
    QTest::addColumn<int>("subsampling");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::newRow("4:4:4") << 0 << 1 << 1;
    QTest::newRow("4:2:2") << 1 << 2 << 1;
    QTest::newRow("4:2:0") << 2 << 2 << 2;
    QTest::newRow("4:1:1") << 3 << 4 << 1;
    QTest::newRow("above 3 is 4:1:1") << 7 << 4 << 1;
}

// The luminance factors say how many luminance samples share one chrominance sample in each
// direction; both chrominance components stay at 1 by 1. 4:2:0 is therefore 2 by 2, and 4:1:1 is 4
// by 1.
void TestPegasus::subsamplingSetsTheSamplingFactors()
{
    QFETCH(int, subsampling);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    const QPair<int, int> luminance(horizontal, vertical);
    const QString file = path(QStringLiteral("s.jpg"));
    QVERIFY(ETPegasus(colourPicture(40, 24)).save(file, ETPegasus::CodecJpeg, 75, nullptr, 0, 0, subsampling));
    const QList<QPair<int, int>> factors = samplingFactors(readAll(file));
    QCOMPARE(factors, (QList<QPair<int, int>>{luminance, QPair<int, int>(1, 1), QPair<int, int>(1, 1)}));
    // 40 pixels do not fill the 32-pixel units of 4:1:1 evenly; the size read back must not
    // include the padding.
    QCOMPARE(QImage(file).size(), QSize(40, 24));
}

void TestPegasus::writesExifItems()
{
    ETExifInfo record;
    record.make = "Maker";
    record.aperture = 2.8f;
    record.xResolution = 72.5f;
    record.yResolution = 72.5f;
    // -1 means that the value is unknown and its entry is left out, whereas 0 is a value and is
    // written.
    record.exposureProgram = -1;
    record.meteringMode = 0;
    record.orientation = 6;
    record.dateTime = "2009:09:09 09:09:09";
    record.focalLength = -1;
    const QString file = path(QStringLiteral("exif.jpg"));
    QVERIFY(ETPegasus(colourPicture(16, 8)).save(file, ETPegasus::CodecJpeg, 75, &record, 0, 0, 2));
    const QList<ETExifItem> items = exifItemsOf(file);
    const auto rational = [&items](quint16 tag) {
        // A missing entry reads as 0/0, which matches none of the expected fractions, so the
        // comparison fails instead of following a null pointer.
        const ETExifItem *item = itemOf(items, tag);
        return item ? QPair<quint32, quint32>(item->first, item->second) : QPair<quint32, quint32>(0, 0);
    };
    QCOMPARE(rational(37378), (QPair<quint32, quint32>(200, 100)));  // 2.8 as a whole number
    QCOMPARE(rational(282), (QPair<quint32, quint32>(7250, 100)));   // X resolution keeps its fraction
    QCOMPARE(rational(283), (QPair<quint32, quint32>(7200, 100)));
    QVERIFY(!itemOf(items, 34850));                                  // -1: none
    QVERIFY(itemOf(items, 37383));                                   // 0: written
    QCOMPARE(itemOf(items, 37383)->first, 0u);
    QVERIFY(!itemOf(items, 37386));
    QCOMPARE(itemOf(items, 274)->first, 6u);
    QCOMPARE(itemOf(items, 271)->text, QByteArray("Maker"));
    QCOMPARE(itemOf(items, 306)->text, QByteArray("2009:09:09 09:09:09"));
    // The record's one date goes into two entries, 306 in the main directory and 36867 in the EXIF
    // directory.
    QCOMPARE(itemOf(items, 36867)->text, QByteArray("2009:09:09 09:09:09"));
    // An empty text writes no entry.
    QVERIFY(!itemOf(items, 272));

    // Without a record nothing is written.
    QVERIFY(ETPegasus(colourPicture(16, 8)).save(file, ETPegasus::CodecJpeg, 75, nullptr, 0, 0, 2));
    QVERIFY(exifItemsOf(file).isEmpty());
}

void TestPegasus::exifReadsBackWithExiv2()
{
    if (!PictureFixture::haveTool(QStringLiteral("exiv2")))
        QSKIP("exiv2 is not installed");
    ETExifInfo record;
    record.make = "Lumo Maker";
    record.model = "Model 7";
    record.dateTime = "2014:03:15 10:20:30";
    record.orientation = 6;
    record.isoSpeed = 200;
    record.exposureTime = 2;
    record.width = 16;
    record.height = 8;
    const QString file = path(QStringLiteral("exiv2.jpg"));
    QVERIFY(ETPegasus(colourPicture(16, 8)).save(file, ETPegasus::CodecJpeg, 75, &record, 0, 0, 2));
    const QString listed =
        QString::fromUtf8(PictureFixture::runTool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), file}));
    // These are regular expressions: \" +\" takes up the padding between exiv2's columns. The
    // count of a text includes its closing zero byte, so the ten characters of \"Lumo Maker\" are
    // listed as 11.
    for (const char *line : {"Exif.Image.Make +Ascii +11 +Lumo Maker", "Exif.Image.Model +Ascii +8 +Model 7",
                             "Exif.Image.DateTime +Ascii +20 +2014:03:15 10:20:30",
                             "Exif.Photo.DateTimeOriginal +Ascii +20 +2014:03:15 10:20:30",
                             "Exif.Image.Orientation +Long +1 +right, top", "Exif.Photo.ISOSpeedRatings +Long +1 +200",
                             "Exif.Photo.ExposureTime +Rational +1 +2 s", "Exif.Photo.PixelXDimension +Long +1 +16"}) {
        QVERIFY2(listed.contains(QRegularExpression(QLatin1String(line))),
                 qPrintable(QLatin1String(line) + '\n' + listed));
    }
}

void TestPegasus::refusesOtherCodecs()
{
    const QString file = path(QStringLiteral("seven.jpg"));
    // A codec number that save() does not know is refused before a file appears, and so is a null
    // image below.
    QVERIFY(!ETPegasus(colourPicture(8, 8)).save(file, 7, 75, nullptr, 0, 0, 2));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!ETPegasus(QImage()).save(file, ETPegasus::CodecJpeg, 75, nullptr, 0, 0, 2));
    QVERIFY(!QFileInfo::exists(file));
}

void TestPegasus::writesAndReadsJpeg2000_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("quality");
    QTest::newRow("code stream, lossless") << QStringLiteral("p.j2k") << 100;
    QTest::newRow("JP2, compressed") << QStringLiteral("p.jp2") << 75;
}

void TestPegasus::writesAndReadsJpeg2000()
{
    QFETCH(QString, name);
    QFETCH(int, quality);
    QImage picture(256, 128, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    picture.setPixelColor(255, 127, QColor(10, 250, 10));
    const QString file = path(name);
    // The codec is the same for both rows; the name's ending decides between a bare code stream
    // and the JP2 container.
    QVERIFY(ETPegasus(picture).save(file, ETPegasus::CodecJpeg2000, quality, nullptr, 0, 0, 2));
    const QByteArray bytes = readAll(file);
    const bool jp2 = name.endsWith(QLatin1String("jp2"));
    QCOMPARE(ETJpeg2000::formatOf(bytes), jp2 ? ETJpeg2000::Jp2 : ETJpeg2000::Codestream);

    ETPegasus codec(file);
    QCOMPARE(codec.type(), int(ETPegasus::Jpeg2000));
    const std::unique_ptr<QImage> whole = codec.loadImage(QSize());
    QVERIFY(whole);
    QCOMPARE(whole->size(), QSize(256, 128));
    // At quality 100 the colours must come back exactly; compression may move each channel by up
    // to 8.
    QVERIFY(near(whole->pixel(100, 50), QColor(200, 40, 90), quality == 100 ? 0 : 8));
    if (quality == 100)
        QCOMPARE(whole->pixel(255, 127), qRgb(10, 250, 10));

    // Reduced by resolution levels: 1/8 of the size, then fitted.
    QSize full;
    ETPegasus reduced(file);
    const std::unique_ptr<QImage> small = reduced.loadImage(QSize(32, 32), &full);
    QVERIFY(small);
    QCOMPARE(full, QSize(256, 128));
    QCOMPARE(small->size(), QSize(32, 16));
    // read() takes the level itself and does no fitting: 256 by 128 at level 3 is 32 by 16.
    QCOMPARE(ETJpeg2000::read(file, 3).size(), QSize(32, 16));
}

namespace {

// Writes the most significant byte first: 12 in four bytes is 00 00 00 0C. At most four bytes may
// be asked for, as a shift by 32 bits or more is undefined for this type.
QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A box's length includes its own eight bytes of length and type, so 5000 bytes of contents are
// announced as 5008. The type must have four characters.
QByteArray jp2Box(const char *type, const QByteArray &contents)
{
    return bigEndian(quint32(8 + contents.size()), 4) + QByteArray(type, 4) + contents;
}

} // namespace

void TestPegasus::jpeg2000TileBombRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("code stream") << QStringLiteral("bombe.j2k") << jpeg2000TileBomb();
    // The boxes ahead of the code stream take 12 + 20 + 5008 bytes, so with its own box header it
    // begins at byte 5048. Its tile count is found only by following the boxes, not by looking at
    // the start of the file.
    const QByteArray jp2 = QByteArray("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12)
                           + jp2Box("ftyp", QByteArray("jp2 ") + bigEndian(0, 4) + QByteArray("jp2 "))
                           + jp2Box("xml ", QByteArray(5000, ' ')) + jp2Box("jp2c", jpeg2000TileBomb());
    QTest::newRow("JP2") << QStringLiteral("bombe.jp2") << jp2;
}

void TestPegasus::jpeg2000TileBombRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString file = write(name, content);
    const QRegularExpression warning(QStringLiteral("65535 tiles, more than the 4096 tiles"));
    // Named once, however many readers refuse it.
    QTest::ignoreMessage(QtWarningMsg, warning);
    // The expected message above takes up the first such warning; any further one fails the test.
    // Three readers refuse the file in turn, so the warning must be remembered between them.
    QTest::failOnWarning(warning);
    QVERIFY(!ETJpeg2000::readSize(file).isValid());
    QVERIFY(ETJpeg2000::read(file, 3).isNull());
    QVERIFY(!ETPegasus(file).loadImage(QSize(160, 160)));
}

void TestPegasus::failedSaveKeepsTheOldFile()
{
    const QString file = write(QStringLiteral("kept.jpg"), "old");
    // JPEG stores a side in 16 bits, so 70000 pixels cannot be encoded. The failure must come
    // before the existing file is replaced or truncated.
    QVERIFY(!ETPegasus(QImage(70000, 1, QImage::Format_RGB32)).save(file, ETPegasus::CodecJpeg, 75, nullptr, 0, 0, 2));
    QCOMPARE(readAll(file), QByteArray("old"));
}

LUMO_TEST(TestPegasus)
#include "tst_pegasus.moc"
