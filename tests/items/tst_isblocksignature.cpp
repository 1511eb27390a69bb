/*
 * Checks the 64-number block signature in two ways: against values worked out by hand for simple
 * pictures, and against a second, slow computation written from the definition. A picture goes
 * through isSignatureTestFull, which wraps its pixels in an ISImageBuffer, attaches the signature
 * to it and extracts the numbers; attach has to succeed before extract will. The reference goes
 * its own way through isSignatureTestCells and isSignatureTestDct, sharing just the constant
 * kHalfRootTwo with the tested class. The bare entry numbers in the tests are positions in the
 * order table of isSignatureTestReference: 0, 1 and 2 are the mean terms of Cr, Cb and Y.
 */
#include "lumotest.h"

#include "items/isblocksignature.h"
#include "items/isimagebuffer.h"
#include "items/isworker.h"

#include <QImage>
#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using ISSignatureTestVector = std::array<double, 64>;
using ISSignatureTestLayer = std::array<double, 64>;

// The whole signature of a 32-bit picture, as the worker wraps it: blue, green, red.
bool isSignatureTestFull(const QImage &picture, ISSignatureTestVector *out, double weight = 4.0)
{
    // A named copy rather than a temporary, because the buffer is built on the pointer from bits()
    // and the pixels have to stay alive until extract has run.
    QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    ISImageBuffer buffer;
    // RGB32 has four bytes a pixel, of which the last in memory on a little-endian machine is
    // filler. Without the trailing byte declared, attach refuses a four-byte buffer, as
    // attachAndExtractRefuse shows.
    if (!buffer.create(quint32(pixels.width()), quint32(pixels.height()), 4, 0, 0, true, pixels.bits())
        || !buffer.setTrailingBytes(1) || !buffer.setColorModel(ISImageBuffer::BgrModel))
        return false;
    ISBlockSignature signature;
    return signature.attach(&buffer) && signature.extract(out->data(), 64, weight);
}

QImage isSignatureTestUniform(int width, int height, QColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The cell sizes along a side as the grid rule says, written out again: the remainder goes
// to the odd cells, one more each while it is at most 4, else one less for 8 minus it.
std::array<int, 8> isSignatureTestCells(int side)
{
    // Side 100: the remainder is 4, so all start at 12 and cells 1, 3, 5 and 7 get 13. Side 103:
    // the remainder is 7, so all start at 13 and 8 - 7 = 1 cell, number 1, drops to 12. At most
    // four cells are adjusted, so the index 2 * i + 1 stays within 7. Sides under 8 give cells of
    // size 0.
    std::array<int, 8> cells{};
    const int rest = side % 8;
    cells.fill(side / 8 + (rest > 4 ? 1 : 0));
    const int adjusted = rest > 4 ? 8 - rest : rest;
    for (int i = 0; i < adjusted; ++i)
        cells[2 * i + 1] += rest > 4 ? -1 : 1;
    return cells;
}

// The two-dimensional DCT-II of an 8 × 8 layer by its definition, with the program's
// constant: in the odd frequencies the inputs 1, 2, 5 and 6 enter through 1 / 1.414 where
// the definition has √2 / 2.
ISSignatureTestLayer isSignatureTestDct(const ISSignatureTestLayer &layer)
{
    // The twist is the ratio of the program's constant to the exact √2 / 2, about 1.00015. That is
    // far more than the 1e-9 the tests allow, so a reference with the exact cosines would not
    // match.
    const double pi = std::numbers::pi;
    const double twist = ISBlockSignature::kHalfRootTwo * std::numbers::sqrt2;
    double basis[8][8];
    for (int u = 0; u < 8; ++u) {
        for (int x = 0; x < 8; ++x) {
            double value = u == 0 ? 1.0 / (2.0 * std::numbers::sqrt2) : 0.5 * std::cos((2 * x + 1) * u * pi / 16.0);
            if (u % 2 == 1 && (x == 1 || x == 2 || x == 5 || x == 6))
                value *= twist;
            basis[u][x] = value;
        }
    }
    // The plain fourfold sum, with no fast scheme that could share a mistake with the tested code.
    // The row index v is the vertical frequency and u the horizontal one, so entry 8 * v + u with
    // v = 0 describes changes across the width.
    ISSignatureTestLayer out{};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x)
                    sum += basis[v][y] * basis[u][x] * layer[8 * y + x];
            }
            out[8 * v + u] = sum;
        }
    }
    return out;
}

// The signature of the picture computed from its definition: cell means, YCbCr, the DCT
// above and the selection table.
ISSignatureTestVector isSignatureTestReference(const QImage &picture, double weight)
{
    // Both sides must be at least 8: a shorter one has cells of size 0, and the mean would then
    // divide by zero. The repeating of empty cells is tested apart, in narrowPictureRepeatsCells.
    const std::array<int, 8> columns = isSignatureTestCells(picture.width());
    const std::array<int, 8> rows = isSignatureTestCells(picture.height());
    ISSignatureTestLayer y{}, cb{}, cr{};
    int top = 0;
    for (int row = 0; row < 8; ++row) {
        int left = 0;
        for (int column = 0; column < 8; ++column) {
            double red = 0, green = 0, blue = 0;
            for (int py = top; py < top + rows[row]; ++py) {
                for (int px = left; px < left + columns[column]; ++px) {
                    const QRgb pixel = picture.pixel(px, py);
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
            }
            const double count = double(rows[row]) * columns[column];
            // The means are cut to whole numbers before the colour conversion, as the signature is
            // expected to do: two pixels with red 10 and 13 give 11, not 11.5. Keeping the
            // fraction would shift every coefficient by more than the tolerance on noisy pictures.
            const double r = std::trunc(red / count), g = std::trunc(green / count), b = std::trunc(blue / count);
            const int k = 8 * row + column;
            y[k] = 0.299 * r + 0.587 * g + 0.114 * b;
            cb[k] = 0.5 * b - (0.331264 * g + 0.168736 * r);
            cr[k] = 0.5 * r - 0.418688 * g - 0.081312 * b;
            left += columns[column];
        }
        top += rows[row];
    }
    const ISSignatureTestLayer ty = isSignatureTestDct(y), tcb = isSignatureTestDct(cb), tcr = isSignatureTestDct(cr);
    // 'Y', 'b' (Cb) or 'r' (Cr) and the coefficient k = 8 × v + u, entry by entry.
    static const std::pair<char, int> order[64] = {
        {'r', 0},  {'b', 0},  {'Y', 0},  {'b', 8},  {'r', 8},  {'Y', 8},  {'r', 16}, {'Y', 16}, {'b', 16}, {'Y', 1},
        {'r', 1},  {'r', 24}, {'Y', 2},  {'b', 1},  {'r', 2},  {'Y', 24}, {'b', 24}, {'b', 2},  {'r', 32}, {'r', 9},
        {'r', 18}, {'Y', 9},  {'b', 32}, {'b', 9},  {'Y', 32}, {'r', 3},  {'Y', 18}, {'Y', 10}, {'Y', 17}, {'b', 18},
        {'b', 10}, {'r', 17}, {'b', 17}, {'Y', 4},  {'r', 25}, {'Y', 40}, {'Y', 3},  {'b', 3},  {'b', 25}, {'Y', 26},
        {'Y', 25}, {'r', 10}, {'r', 11}, {'b', 4},  {'Y', 48}, {'Y', 11}, {'b', 11}, {'Y', 12}, {'Y', 19}, {'Y', 34},
        {'Y', 20}, {'Y', 5},  {'Y', 33}, {'Y', 6},  {'r', 4},  {'r', 5},  {'b', 5},  {'Y', 41}, {'Y', 13}, {'Y', 7},
        {'Y', 27}, {'Y', 28}, {'Y', 21}, {'Y', 14}};
    ISSignatureTestVector out{};
    // The weight scales the chrominance entries and leaves luminance alone. Entry 9 is {'Y', 1},
    // so it is ty[1] as it stands; entry 3 is {'b', 8}, so with weight 4 it is 4 * tcb[8].
    for (int i = 0; i < 64; ++i) {
        const auto [layer, k] = order[i];
        out[i] = layer == 'Y' ? ty[k] : weight * (layer == 'b' ? tcb[k] : tcr[k]);
    }
    return out;
}

// The largest magnitude among the entries not listed, so that one comparison shows that all the
// others vanish. The tests compare it with 1e-9 and not with 0, since sums of cosines leave
// rounding residue.
double isSignatureTestLargestOther(const ISSignatureTestVector &signature, const QList<int> &except)
{
    double largest = 0;
    for (int i = 0; i < 64; ++i) {
        if (!except.contains(i))
            largest = std::max(largest, std::abs(signature[i]));
    }
    return largest;
}

} // namespace

// The block signature: golden values on generated pictures and a reference from the
// definition of the transform.
class TestISBlockSignature : public QObject
{
    Q_OBJECT

private slots:
    void cellSizes_data();
    void cellSizes();
    void gridFollowsTheRegionSize();
    void uniformColour_data();
    void uniformColour();
    void greyHasNoChroma();
    void leftAndRightHalves();
    void quadrants();
    void narrowPictureRepeatsCells();
    void attachAndExtractRefuse();
    void matchesTheDefinition();
    void workerWrapsThirtyTwoBitPictures();
};

// The rows cover both branches of the rule: remainders 0, 2, 3 and 4, which add to odd cells, and
// 5 and 7, which take away from them. Sides 5 and 3 are shorter than the grid and must yield empty
// cells; the sizes of each row still add up to the side.
void TestISBlockSignature::cellSizes_data()
{
    QTest::addColumn<quint32>("side");
    QTest::addColumn<QList<quint32>>("cells");
    QTest::newRow("100") << 100u << QList<quint32>{12, 13, 12, 13, 12, 13, 12, 13};
    QTest::newRow("103") << 103u << QList<quint32>{13, 12, 13, 13, 13, 13, 13, 13};
    QTest::newRow("5") << 5u << QList<quint32>{1, 0, 1, 0, 1, 0, 1, 1};
    QTest::newRow("64") << 64u << QList<quint32>{8, 8, 8, 8, 8, 8, 8, 8};
    QTest::newRow("66") << 66u << QList<quint32>{8, 9, 8, 9, 8, 8, 8, 8};
    QTest::newRow("500") << 500u << QList<quint32>{62, 63, 62, 63, 62, 63, 62, 63};
    QTest::newRow("3") << 3u << QList<quint32>{0, 1, 0, 1, 0, 1, 0, 0};
}

void TestISBlockSignature::cellSizes()
{
    QFETCH(quint32, side);
    QFETCH(QList<quint32>, cells);
    const std::array<quint32, 8> sizes = ISBlockSignature::cellSizes(side);
    QCOMPARE(QList<quint32>(sizes.begin(), sizes.end()), cells);
}

// Cells are numbered row by row, so cell 9 is row 1, column 1. The unequal sides, 103 and 100,
// give columns and rows different sizes, which would show up any mix-up of the two.
void TestISBlockSignature::gridFollowsTheRegionSize()
{
    QByteArray bytes(103 * 100 * 3, 0);
    ISImageBuffer buffer;
    QVERIFY(buffer.create(103, 100, 3, 0, 0, true, reinterpret_cast<uchar *>(bytes.data())));
    ISBlockSignature signature;
    QVERIFY(!signature.isValid());
    QVERIFY(signature.attach(&buffer));
    QVERIFY(signature.isValid());
    // Row 1, column 1: x after the 13 pixels of column 0, y after the 12 of row 0.
    QCOMPARE(signature.cell(9), (ISRect{13, 12, 12, 13}));
    // The last cell ends flush with the picture: 90 + 13 = 103 and 87 + 13 = 100.
    QCOMPARE(signature.cell(63), (ISRect{90, 87, 13, 13}));

    // The grid has to come from the region and not from the whole buffer. With the width cut to
    // 100, column 0 shrinks from 13 to 12 pixels and column 1 grows from 12 to 13. The signature
    // is attached again before the cells are read.
    QVERIFY(buffer.setRegion(0, 0, 100, 100));
    QVERIFY(signature.attach(&buffer));
    QCOMPARE(signature.cell(9), (ISRect{12, 12, 13, 13}));
}

// Sizes that don't divide by 8 make cells of unequal size. On one colour that must change nothing,
// since each cell counts by its mean and not by its number of pixels.
void TestISBlockSignature::uniformColour_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("orange, 64 square") << QColor(200, 100, 50) << 64 << 64;
    QTest::newRow("orange, 103 x 100") << QColor(200, 100, 50) << 103 << 100;
    QTest::newRow("pure blue, 9 x 17") << QColor(0, 0, 255) << 9 << 17;
    QTest::newRow("white, 500 x 333") << QColor(255, 255, 255) << 500 << 333;
}

void TestISBlockSignature::uniformColour()
{
    QFETCH(QColor, colour);
    QFETCH(int, width);
    QFETCH(int, height);
    ISSignatureTestVector signature{};
    QVERIFY(isSignatureTestFull(isSignatureTestUniform(width, height, colour), &signature));
    // For the orange, Y is 59.8 + 58.7 + 5.7 = 124.2, so entry 2 is 993.6. Chrominance carries the
    // default weight 4 on top of the gain 8: Cb is -41.8736 and entry 1 becomes -1339.9552.
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    // The orthonormal DC gain of an 8 × 8 layer is 8.
    QCOMPARE(signature[2], 8 * (0.299 * r + 0.587 * g + 0.114 * b));
    QCOMPARE(signature[1], 4 * 8 * (0.5 * b - (0.331264 * g + 0.168736 * r)));
    QCOMPARE(signature[0], 4 * 8 * (0.5 * r - 0.418688 * g - 0.081312 * b));
    QVERIFY(isSignatureTestLargestOther(signature, {0, 1, 2}) < 1e-9);
}

// With red, green and blue equal, the factors of Cb and of Cr each cancel: 0.5 - 0.331264 -
// 0.168736 = 0 and 0.5 - 0.418688 - 0.081312 = 0.
void TestISBlockSignature::greyHasNoChroma()
{
    // A grey ramp with a dark square: luminance varies, chrominance must not.
    QImage picture(80, 60, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int v = (x < 20 && y < 20) ? 10 : (x * 3 + y) % 256;
            picture.setPixel(x, y, qRgb(v, v, v));
        }
    }
    ISSignatureTestVector signature{};
    QVERIFY(isSignatureTestFull(picture, &signature));
    // The positions marked 'Y' in the order table of isSignatureTestReference, 32 of the 64. If
    // that order changes, this list has to change with it.
    const QList<int> luminance{2, 5, 7, 9, 12, 15, 21, 24, 26, 27, 28, 33, 35, 36, 39, 40, 44, 45, 47, 48, 49,
                               50, 51, 52, 53, 57, 58, 59, 60, 61, 62, 63};
    QVERIFY(isSignatureTestLargestOther(signature, luminance) < 1e-9);
    // Guards against an empty pass: a signature of nothing but zeros would satisfy the check
    // above.
    QVERIFY(std::abs(signature[9]) > 1);
}

void TestISBlockSignature::leftAndRightHalves()
{
    // On 64 pixels each cell is 8 wide, so the colour change at x = 32 falls on a cell edge and no
    // cell mixes red and blue. The mean term is then 8 times the average of the two luminances,
    // 421.26.
    QImage picture = isSignatureTestUniform(64, 64, QColor(255, 0, 0));
    for (int y = 0; y < 64; ++y) {
        for (int x = 32; x < 64; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    }
    ISSignatureTestVector signature{};
    QVERIFY(isSignatureTestFull(picture, &signature));
    const double red = 0.299 * 255, blue = 0.114 * 255;
    QCOMPARE(signature[2], 8 * (red + blue) / 2);
    // Y at u = 1, v = 0: worked out on its own for this step from 76.245 to 29.07.
    QVERIFY(std::abs(signature[9] - 171.00022539326605) < 1e-9);
    // A step across the width: nothing varies vertically (v > 0) ...
    for (int i : {3, 4, 5, 6, 7, 8, 11, 15, 16, 18, 19, 21, 22, 23, 24})
        QVERIFY2(std::abs(signature[i]) < 1e-9, qPrintable(QString::number(i)));
    // ... and the step is odd about the middle: the even horizontal frequencies vanish.
    for (int i : {12, 14, 17, 33})
        QVERIFY2(std::abs(signature[i]) < 1e-9, qPrintable(QString::number(i)));
}

void TestISBlockSignature::quadrants()
{
    // The index adds 2 for the lower half and 1 for the right half: red and green on top, blue and
    // yellow below. Cells are 8 x 6 pixels here, so both borders lie on cell edges.
    const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, colours[(y >= 24 ? 2 : 0) + (x >= 32 ? 1 : 0)]);
    }
    ISSignatureTestVector signature{};
    QVERIFY(isSignatureTestFull(picture, &signature));
    const ISSignatureTestVector reference = isSignatureTestReference(picture, 4.0);
    for (int i = 0; i < 64; ++i)
        QVERIFY2(std::abs(signature[i] - reference[i]) < 1e-9, qPrintable(QString::number(i)));
    // Each quadrant fills 16 of the 64 cells, and the mean term is the sum over the cells divided
    // by 8, so each quadrant's luminance counts 16 / 8 = 2 times.
    double y[4];
    for (int q = 0; q < 4; ++q)
        y[q] = 0.299 * qRed(colours[q]) + 0.587 * qGreen(colours[q]) + 0.114 * qBlue(colours[q]);
    QVERIFY(std::abs(signature[2] - 2 * (y[0] + y[1] + y[2] + y[3])) < 1e-9);
    // Quadrants only have frequencies with u and v each 0 or odd: Y 2, Y 16, Y 18 vanish.
    for (int i : {12, 7, 26})
        QVERIFY2(std::abs(signature[i]) < 1e-9, qPrintable(QString::number(i)));
    // Entry 21 is Y at u = 1, v = 1, which measures the diagonal contrast. It stays clear of zero
    // because red plus yellow differs from green plus blue: 302.175 against 178.755.
    QVERIFY(std::abs(signature[21]) > 1);
}

void TestISBlockSignature::narrowPictureRepeatsCells()
{
    // Five columns: red, green, blue, yellow, white; 8 rows.
    const QRgb columns[5] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0),
                             qRgb(255, 255, 255)};
    QImage picture(5, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, columns[x]);
    }
    // The buffer is wrapped by hand and not through isSignatureTestFull, because the test looks at
    // the cell layer and at the buffer's region after the extraction.
    QImage pixels = picture;
    ISImageBuffer buffer;
    QVERIFY(buffer.create(5, 8, 4, 0, 0, true, pixels.bits()));
    QVERIFY(buffer.setTrailingBytes(1) && buffer.setColorModel(ISImageBuffer::BgrModel));
    ISBlockSignature signature;
    QVERIFY(signature.attach(&buffer));
    double out[16];
    QVERIFY(signature.extract(out, 16, 4.0));
    // Cells of width 0 (1, 3, 5) take the colour of the cell before them.
    const int source[8] = {0, 0, 1, 1, 2, 2, 3, 4};
    // Eight rows give one pixel row per cell, so every grid row must show the same sequence. The
    // layer is compared with plain colour values: it holds the luminance of the cells before the
    // transform, even after extract has run.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const QRgb c = columns[source[column]];
            const double expected = 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
            QCOMPARE(signature.layer(ISBlockSignature::Luminance)[8 * row + column], expected);
        }
    }
    // The buffer's region is back as it was.
    QCOMPARE(buffer.region(), buffer.fullRect());
    // The region alone could match while a saved one was left behind, so the count is checked as
    // well.
    QCOMPARE(buffer.savedRegionCount(), 0);
}

void TestISBlockSignature::attachAndExtractRefuse()
{
    // The refusals come first, on a signature that has not been attached to anything, so that
    // isValid must still be false after all of them. The output has 70 places to leave room for
    // seeing a write past entry 63.
    ISBlockSignature signature;
    double out[70];
    QVERIFY(!signature.extract(out, 16, 4.0));
    QVERIFY(!signature.attach(nullptr));
    ISImageBuffer invalid;
    QVERIFY(!signature.attach(&invalid));
    // One block of 1024 bytes, all 80, serves every buffer below; the four-byte one needs it
    // whole, the others less.
    QByteArray bytes(16 * 16 * 4, char(80));
    ISImageBuffer four;
    // Four bytes a pixel with no trailing byte declared, unlike in isSignatureTestFull.
    QVERIFY(four.create(16, 16, 4, 0, 0, true, reinterpret_cast<uchar *>(bytes.data())));
    QVERIFY(!signature.attach(&four));
    ISImageBuffer grey;
    QVERIFY(grey.create(16, 16, 1, 0, 0, true, reinterpret_cast<uchar *>(bytes.data())));
    QVERIFY(!signature.attach(&grey));
    ISImageBuffer other;
    QVERIFY(other.create(16, 16, 3, 1, 0, true, reinterpret_cast<uchar *>(bytes.data())));
    QVERIFY(other.setColorModel(ISImageBuffer::OtherModel));
    QVERIFY(!signature.attach(&other));
    QVERIFY(!signature.isValid());

    ISImageBuffer rgb;
    QVERIFY(rgb.create(16, 16, 3, 0, 0, true, reinterpret_cast<uchar *>(bytes.data())));
    QVERIFY(signature.attach(&rgb));
    QVERIFY(!signature.extract(nullptr, 16, 4.0));
    QVERIFY(!signature.extract(out, 0, 4.0));
    // More than 64 entries asked for: 64 are written.
    std::fill(std::begin(out), std::end(out), -7.0);
    QVERIFY(signature.extract(out, 70, 4.0));
    // All channels are 80 and the three luminance factors add up to 1, so the mean term is 640.
    // QCOMPARE's tolerance for doubles is relative, so the comparison of entry 63 with 0.0 accepts
    // nothing but an exact zero.
    QCOMPARE(out[2], 8 * 80.0 * (0.299 + 0.587 + 0.114));
    QCOMPARE(out[63], 0.0);
    QCOMPARE(out[64], -7.0);
}

void TestISBlockSignature::matchesTheDefinition()
{
    // The fixed seed gives the same pictures on every run, so a failure can be repeated from the
    // picture number in its message.
    QRandomGenerator random(20240517);
    for (int n = 0; n < 50; ++n) {
        // bounded leaves out its upper end, so sides run from 8 to 129. The lower limit matters:
        // the reference can't handle empty cells.
        const int width = random.bounded(8, 130);
        const int height = random.bounded(8, 130);
        QImage picture(width, height, QImage::Format_RGB32);
        // Blocks of noise over a random base colour, so that every frequency has some weight.
        const QRgb base = random.generate();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const quint32 noise = random.generate();
                picture.setPixel(x, y, qRgb((qRed(base) + int(noise & 0x7F) + x) % 256,
                                            (qGreen(base) + int((noise >> 8) & 0x7F) + y) % 256,
                                            (qBlue(base) + int((noise >> 16) & 0xFF)) % 256));
            }
        }
        // Two weights in turn, so that a weight fixed inside the signature would fail on every
        // other picture.
        const double weight = n % 2 ? 4.0 : 1.5;
        ISSignatureTestVector signature{};
        QVERIFY(isSignatureTestFull(picture, &signature, weight));
        const ISSignatureTestVector reference = isSignatureTestReference(picture, weight);
        for (int i = 0; i < 64; ++i)
            QVERIFY2(std::abs(signature[i] - reference[i]) < 1e-9,
                     qPrintable(QStringLiteral("picture %1 (%2 x %3), entry %4: %5 against %6")
                                    .arg(n)
                                    .arg(width)
                                    .arg(height)
                                    .arg(i)
                                    .arg(signature[i], 0, 'g', 17)
                                    .arg(reference[i], 0, 'g', 17)));
    }
}

void TestISBlockSignature::workerWrapsThirtyTwoBitPictures()
{
    // Whatever the format the cache hands over, the worker reads red as red.
    const QColor colour(200, 100, 50);
    // One signature serves all formats, as it would serve many pictures in a row; nothing of the
    // picture before may show in the next result.
    ISBlockSignature signature;
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                                  QImage::Format_ARGB32_Premultiplied, QImage::Format_Indexed8}) {
        const QImage picture = isSignatureTestUniform(40, 30, colour).convertToFormat(format);
        double values[16];
        QVERIFY(ISWorker::signatureOf(picture, signature, values));
        // Luminance alone already tells swapped channels: with red and blue exchanged it would be
        // 96.45 instead of 124.2. The factor 32 in the next two checks is the gain 8 times a
        // chrominance weight of 4, which the worker must supply itself, as no weight is passed
        // here.
        QVERIFY2(std::abs(values[2] - 8 * 124.2) < 1e-9, qPrintable(QString::number(format)));
        QVERIFY(std::abs(values[0] - 32 * 54.0656) < 1e-9);
        QVERIFY(std::abs(values[1] + 32 * 41.8736) < 1e-9);
    }
    double values[16];
    // A null picture has to be reported as a failure, with the signature still attached from the
    // loop before.
    QVERIFY(!ISWorker::signatureOf(QImage(), signature, values));
}

// The moc output is included at the end because the Q_OBJECT class is declared in this source file
// and not in a header.
LUMO_TEST(TestISBlockSignature)
#include "tst_isblocksignature.moc"
