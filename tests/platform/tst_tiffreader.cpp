#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"
#include "tiffdecodes.h"
#include "tifffixtures.h"

#include "platform/imaging/etpicturefilereader.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

using namespace TiffFixture;

// A value of 8 bits for each sample of each pixel, all different enough that a row, a piece
// of a row or a sample taken from elsewhere shows.
int tiffKindValue(int x, int y, int sample)
{
    return (x * 37 + y * 11 + sample * 71 + x * y * 3) & 0xFF;
}

int tiffKindAlpha(int x, int y)
{
    return (x + y) % 3 == 0 ? 128 : 255;
}

// The colours of a palette, one entry for every value of 8 bits.
QList<QRgb> tiffKindColourMap()
{
    QList<QRgb> map;
    for (int i = 0; i < 256; ++i)
        map.append(qRgb((i * 53) & 0xFF, (i * 97 + 13) & 0xFF, (i * 29 + 200) & 0xFF));
    return map;
}

// YCbCr as libtiff's conversion has it without tags of its own (the coefficients of
// ITU-R BT.601, the full range).
QRgb tiffKindFromYCbCr(int y, int cb, int cr)
{
    const auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(clamp(y + 1.402 * (cr - 128)), clamp(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128)),
                clamp(y + 1.772 * (cb - 128)));
}

// A file of the shape whose samples are tiffKindValue (and tiffKindAlpha for the extra
// sample), and the colours the whole picture shows, as libtiff's conversion gives them.
struct TiffKind
{
    QByteArray bytes;
    QImage expected;
};

TiffKind tiffKind(Shape shape)
{
    const bool alpha = !shape.extraSamples.isEmpty();
    const bool associated = alpha && shape.extraSamples.first() == AssociatedAlpha;
    const int colours = shape.samples - (alpha ? 1 : 0);
    const int most = shape.bits >= 8 ? 255 : (1 << shape.bits) - 1;
    const int scale = shape.bits == 16 ? 257 : 1;
    const QSize sub = tiffYCbCrBlock(shape);
    if (shape.photometric == Palette)
        shape.colourMap = tiffKindColourMap();
    const auto value8 = [&](int x, int y, int sample) {
        if (alpha && sample == colours)
            return tiffKindAlpha(x, y);
        const int v = tiffKindValue(x, y, sample);
        if (shape.photometric == YCbCr && sample > 0) {
            // The block's chroma: that of its first pixel, kept within the colours.
            const int bx = x / sub.width() * sub.width();
            const int by = y / sub.height() * sub.height();
            return 100 + (sample == 1 ? bx * 7 + by : bx + by * 5) % 57;
        }
        return associated ? (v * tiffKindAlpha(x, y) + 127) / 255 : v;
    };
    const Sample samples = [&](int x, int y, int sample) {
        return quint32(shape.bits < 8 ? value8(x, y, sample) & most : value8(x, y, sample) * scale);
    };
    QImage expected(shape.size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < shape.size.height(); ++y) {
        for (int x = 0; x < shape.size.width(); ++x) {
            const int v = tiffKindValue(x, y, 0);
            QRgb colour = 0;
            switch (shape.photometric) {
            case Palette:
                colour = shape.colourMap.at(v & most);
                break;
            case MinIsWhite:
            case MinIsBlack: {
                const int grey = shape.photometric == MinIsWhite ? most - (v & most) : v & most;
                colour = qRgb(grey * 255 / most, grey * 255 / most, grey * 255 / most);
                break;
            }
            case Rgb:
                colour = qRgb(v, tiffKindValue(x, y, 1), tiffKindValue(x, y, 2));
                break;
            case Separated: {
                // libtiff's own formula for the inks.
                const int white = 255 - tiffKindValue(x, y, 3);
                colour = qRgb(white * (255 - v) / 255, white * (255 - tiffKindValue(x, y, 1)) / 255,
                              white * (255 - tiffKindValue(x, y, 2)) / 255);
                break;
            }
            case YCbCr:
                colour = tiffKindFromYCbCr(v, value8(x, y, 1), value8(x, y, 2));
                break;
            }
            expected.setPixel(x, y, alpha ? (colour & 0x00FFFFFFu) | (QRgb(tiffKindAlpha(x, y)) << 24) : colour);
        }
    }
    return {tiff(shape, samples), expected};
}

// A smooth picture and a TIFF of it in strips of JPEG (new style: every strip a JPEG of its
// own) or, when old, one JPEG for the whole picture as old-style JPEG compression names it.
TiffKind tiffJpegKind(int rowsPerStrip, bool old)
{
    QImage picture(61, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + 2 * x, 60 + 2 * y, 200 - x - y));
    }
    if (old) {
        const QByteArray jpeg = JpegFixture::encodeJpeg(picture, JpegFixture::Encoding::Baseline, 95);
        JpegFixture::TiffBuilder tiff(false);
        tiff.addLong(0, 256, quint32(picture.width()));
        tiff.addLong(0, 257, quint32(picture.height()));
        tiff.addRaw(0, 258, JpegFixture::TiffBuilder::Short, 3, QByteArray("\x08\x00\x08\x00\x08\x00", 6));
        tiff.addShort(0, 259, 6);
        tiff.addShort(0, 262, YCbCr);
        tiff.addBlobOffset(0, 273, jpeg);
        tiff.addShort(0, 277, 3);
        tiff.addLong(0, 278, quint32(picture.height()));
        tiff.addLong(0, 279, quint32(jpeg.size()));
        tiff.addBlobOffset(0, 513, jpeg);
        tiff.addLong(0, 514, quint32(jpeg.size()));
        tiff.addRaw(0, 530, JpegFixture::TiffBuilder::Short, 2, QByteArray("\x02\x00\x02\x00", 4));
        return {tiff.build(), picture};
    }
    Shape shape;
    shape.size = picture.size();
    shape.photometric = YCbCr;
    shape.subsampling = QSize(2, 2); // as Qt's writer samples the colours
    shape.rowsPerStrip = rowsPerStrip;
    shape.compression = 7;
    return {tiffOfBlocks(shape,
                         [&](int, int, int row) {
                             return JpegFixture::encodeJpeg(picture.copy(0, row * rowsPerStrip, picture.width(),
                                                                         rowsPerStrip),
                                                            JpegFixture::Encoding::Baseline, 95);
                         }),
            picture};
}

// The picture reduced as the reader reduces it while it reads: each pixel the mean of a
// square of the whole picture's (smaller at the right and lower edges), the colours weighed
// by alpha, rounded to the nearest.
QImage tiffMeanOfSquares(const QImage &whole, const QSize &fitInto)
{
    const int factor =
        std::clamp(std::max(whole.width() / fitInto.width(), whole.height() / fitInto.height()), 1, 256);
    const bool alpha = whole.hasAlphaChannel();
    QImage reduced((whole.width() + factor - 1) / factor, (whole.height() + factor - 1) / factor, whole.format());
    for (int top = 0; top < whole.height(); top += factor) {
        for (int left = 0; left < whole.width(); left += factor) {
            quint64 sums[4] = {};
            int count = 0;
            for (int y = top; y < std::min(top + factor, whole.height()); ++y) {
                for (int x = left; x < std::min(left + factor, whole.width()); ++x) {
                    const QRgb pixel = whole.pixel(x, y);
                    const quint64 weight = alpha ? quint64(qAlpha(pixel)) : 1;
                    sums[0] += weight;
                    sums[1] += weight * quint64(qRed(pixel));
                    sums[2] += weight * quint64(qGreen(pixel));
                    sums[3] += weight * quint64(qBlue(pixel));
                    ++count;
                }
            }
            const quint64 weight = sums[0];
            const auto mean = [weight](quint64 sum) { return int((sum + weight / 2) / weight); };
            reduced.setPixel(left / factor, top / factor,
                             weight == 0 ? (alpha ? 0u : qRgb(0, 0, 0))
                                         : qRgba(mean(sums[1]), mean(sums[2]), mean(sums[3]),
                                                 alpha ? int((weight + quint64(count) / 2) / quint64(count)) : 255));
        }
    }
    return reduced;
}

} // namespace

// Every kind of TIFF the reader takes, as libtiff's conversion colours it, its rows as
// stored, each strip or tile decoded once on every road: the whole picture and the reduced
// ones, which show what the whole one shows.
class TestTiffReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyKindDecodesEachBlockOnce_data();
    void everyKindDecodesEachBlockOnce();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestTiffReader::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestTiffReader::everyKindDecodesEachBlockOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("tolerance"); // of each colour; alpha exact
    QTest::addColumn<int>("blocks");    // strips or tiles of all planes
    const auto row = [](const char *name, const TiffKind &kind, int tolerance, int blocks) {
        QTest::newRow(name) << kind.bytes << kind.expected << tolerance << blocks;
    };
    const QSize size(61, 47); // strips of 8 rows: the last of 7; tiles of 16: the last 13 wide, 15 high
    Shape shape;
    shape.size = size;
    // Strips read row by row, tiles, planes each on a handle of their own.
    shape.photometric = Palette;
    shape.samples = 1;
    shape.deflated = true;
    row("palette of 8 bits in strips", tiffKind(shape), 0, 6);
    shape.orientation = 3;
    row("palette turned by its Orientation tag: rows as stored", tiffKind(shape), 0, 6);
    shape.orientation = 6;
    row("palette turned a quarter by its Orientation tag: rows as stored", tiffKind(shape), 0, 6);
    shape.orientation = 0;
    shape.bits = 4;
    shape.rowsPerStrip = size.height();
    row("palette of 4 bits in one strip", tiffKind(shape), 0, 1);
    shape.bits = 2;
    shape.tile = QSize(16, 16);
    shape.orientation = 8;
    row("palette of 2 bits in tiles, turned by its Orientation tag", tiffKind(shape), 0, 12);
    shape = Shape();
    shape.size = size;
    shape.samples = 1;
    shape.bits = 1;
    shape.photometric = MinIsWhite;
    row("bilevel, white at zero", tiffKind(shape), 0, 6);
    shape.photometric = MinIsBlack;
    shape.deflated = true;
    shape.rowsPerStrip = size.height();
    row("bilevel, black at zero, in one strip", tiffKind(shape), 0, 1);
    shape.tile = QSize(16, 16);
    row("bilevel in tiles", tiffKind(shape), 0, 12);
    shape.tile = QSize();
    shape.photometric = MinIsWhite;
    shape.bits = 4;
    row("grey of 4 bits, white at zero", tiffKind(shape), 0, 1);
    shape.photometric = MinIsBlack;
    shape.bits = 16;
    shape.tile = QSize(32, 16);
    // Where a tile is cut at the picture's edge, libtiff's conversion of these rows steps to
    // the next row by too little when given more than one.
    row("grey of 16 bits in tiles", tiffKind(shape), 0, 6);
    shape.bits = 8;
    shape.tile = QSize();
    shape.planes = true;
    shape.samples = 2;
    shape.extraSamples = {UnassociatedAlpha};
    row("grey with alpha in planes", tiffKind(shape), 2, 2);
    shape.planes = false;
    shape.tile = QSize(16, 16);
    row("grey with alpha in tiles", tiffKind(shape), 2, 12);
    shape = Shape();
    shape.size = size;
    row("RGB in strips", tiffKind(shape), 0, 6);
    shape.tile = QSize(16, 16);
    // libtiff 4.5's own reading through its RGBA interface refuses uncompressed tiles whose
    // bytes are no multiple of a kilobyte.
    row("RGB in tiles, not compressed", tiffKind(shape), 0, 12);
    shape.bits = 16;
    shape.deflated = true;
    row("RGB of 16 bits in tiles", tiffKind(shape), 0, 12);
    shape.bits = 8;
    shape.planes = true;
    row("RGB in tiled planes", tiffKind(shape), 0, 36);
    shape.tile = QSize();
    row("RGB in planes", tiffKind(shape), 0, 18);
    shape.bits = 16;
    shape.rowsPerStrip = size.height();
    row("RGB of 16 bits in planes of one strip", tiffKind(shape), 0, 3);
    shape.bits = 8;
    shape.rowsPerStrip = 8;
    shape.samples = 4;
    shape.extraSamples = {UnassociatedAlpha};
    row("RGBA in planes", tiffKind(shape), 2, 24);
    shape.planes = false;
    shape.tile = QSize(16, 16);
    shape.extraSamples = {AssociatedAlpha};
    row("RGBA, its colours multiplied by alpha, in tiles", tiffKind(shape), 2, 12);
    shape = Shape();
    shape.size = size;
    shape.photometric = Separated;
    shape.samples = 4;
    shape.planes = true;
    row("CMYK in planes", tiffKind(shape), 0, 24);
    shape.planes = false;
    shape.tile = QSize(16, 16);
    row("CMYK in tiles", tiffKind(shape), 0, 12);
    // YCbCr in blocks: read a row of blocks at a time where a strip's rows end with one,
    // else a strip at once.
    shape = Shape();
    shape.size = QSize(61, 48);
    shape.photometric = YCbCr;
    shape.subsampling = QSize(2, 2);
    row("YCbCr in blocks of 2 x 2 in strips", tiffKind(shape), 2, 6);
    shape.size = size;
    shape.rowsPerStrip = size.height();
    shape.deflated = true;
    row("YCbCr in blocks of 2 x 2, one strip of an odd number of rows", tiffKind(shape), 2, 1);
    shape.subsampling = QSize(4, 2);
    row("YCbCr in blocks of 4 x 2", tiffKind(shape), 2, 1);
    shape.subsampling = QSize(2, 1);
    row("YCbCr in blocks of 2 x 1", tiffKind(shape), 2, 1);
    shape.size = QSize(60, 48);
    shape.rowsPerStrip = 8;
    shape.subsampling = QSize(4, 4);
    row("YCbCr in blocks of 4 x 4, 15 blocks a row: libtiff's rows cut a block", tiffKind(shape), 2, 6);
    shape.size = size;
    shape.subsampling = QSize(2, 2);
    shape.tile = QSize(16, 16);
    row("YCbCr in blocks of 2 x 2 in tiles", tiffKind(shape), 2, 12);
    row("JPEG in strips", tiffJpegKind(16, false), 8, 3);
    row("JPEG in one strip", tiffJpegKind(48, false), 8, 1);
    row("old-style JPEG", tiffJpegKind(48, true), 8, 1);
}

void TestTiffReader::everyKindDecodesEachBlockOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QFETCH(int, tolerance);
    QFETCH(int, blocks);
    const QString file = m_folder->filePath(QStringLiteral("kind.tif"));
    QVERIFY(LumoTest::writeFile(file, bytes));
    TiffDecodes decodes;

    const QImage whole = ETPictureFileReader::readWithinPixelBound(file);
    QVERIFY(decodes.eachOnce(blocks));
    QCOMPARE(whole.size(), expected.size());
    QCOMPARE(whole.hasAlphaChannel(), expected.hasAlphaChannel());
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb got = whole.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            const bool near = qAbs(qRed(got) - qRed(want)) <= tolerance && qAbs(qGreen(got) - qGreen(want)) <= tolerance
                              && qAbs(qBlue(got) - qBlue(want)) <= tolerance && qAlpha(got) == qAlpha(want);
            QVERIFY2(near, qPrintable(QStringLiteral("%1 where %2 was wanted, at %3, %4")
                                          .arg(got, 8, 16)
                                          .arg(want, 8, 16)
                                          .arg(x)
                                          .arg(y)));
        }
    }
    // Reduced by 3 and by 7: squares across the edges of strips and tiles.
    for (const QSize &fitInto : {QSize(20, 20), QSize(8, 8)}) {
        QSize full;
        const QImage reduced = ETPictureFileReader::readWithinPixelBound(file, nullptr, fitInto, &full);
        QVERIFY(decodes.eachOnce(blocks));
        QCOMPARE(full, expected.size());
        QCOMPARE(reduced, tiffMeanOfSquares(whole, fitInto));
    }
}

LUMO_TEST(TestTiffReader)
#include "tst_tiffreader.moc"
