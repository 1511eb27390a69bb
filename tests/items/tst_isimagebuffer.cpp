/*
 * Checks the pixel buffer's life from creation to release, with memory it owns and memory it
 * borrows, and the arrays and matrix used beside it. A buffer has to be created before regions,
 * pixel splits or mean colours are accepted, and released before it can be created again. Refused
 * calls are tested against a state recorded beforehand, since they must change nothing. Expected
 * addresses and means are worked out from the size of a pixel, which includes its leading and
 * trailing bytes, and from the current region.
 */
#include "lumotest.h"

#include "items/isarray.h"
#include "items/isfeature.h"
#include "items/isimagebuffer.h"
#include "items/ismatrix.h"

#include <vector>

// Lets a rectangle be stored in a QVariant, as the columns of the test tables and QFETCH need.
Q_DECLARE_METATYPE(ISRect)

namespace {

// Bytes no test reads: a buffer may borrow them for any size.
uchar s_isBufferTestDummy[16];

// The fields a failed call must leave alone.
struct ISBufferTestState
{
    bool valid;
    quint32 width, height, channels, leading, trailing, bytesPerPixel;
    int model;
    ISRect region;
    uchar *regionStart;
    // Compares member by member. For regionStart that means the address, not the bytes behind it.
    bool operator==(const ISBufferTestState &) const = default;
};

// The values must follow the order of the struct's fields. Six of them share one type, so two
// swapped by mistake would still compile.
ISBufferTestState isBufferTestState(const ISImageBuffer &buffer)
{
    return {buffer.isValid(),      buffer.width(),    buffer.height(),
            buffer.channels(),     buffer.leadingBytes(), buffer.trailingBytes(),
            buffer.bytesPerPixel(), buffer.colorModel(), buffer.region(),
            buffer.regionStart()};
}

// Settled when compiling. The two tests that ask for an enormous block consult it and skip
// themselves.
bool isBufferTestSanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

} // namespace

// The colour sorter's raw pixel buffer and its containers.
class TestISImageBuffer : public QObject
{
    Q_OBJECT

private slots:
    void create_data();
    void create();
    void secondCreateIsRefused();
    void failedAllocationLeavesTheBufferEmpty();
    void releaseForgetsBorrowedBytes();
    void region_data();
    void region();
    void regionStack();
    void splitOfAPixel();
    void meanColor_data();
    void meanColor();
    void meanColorNeedsOneByteAChannel();
    void pixelAddressesFollowTheRegion();
    void arraysAndMatrices();
    void arrayTooLargeForTheMachineIsEmpty();
};

void TestISImageBuffer::create_data()
{
    // One channel is expected to give model 1 and three to give model 2; two or four give 0. In
    // refused rows the model is a filler that the test does not read.
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<quint32>("channels");
    QTest::addColumn<bool>("borrowed");
    QTest::addColumn<bool>("withBytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("model");
    // Such a picture would take about 805 MB, yet only 16 bytes exist behind the pointer. Creating
    // a borrowed buffer must therefore not touch the pixels.
    QTest::newRow("16384 square, borrowed") << 16384u << 16384u << 3u << true << true << true << 2;
    QTest::newRow("16385 x 1") << 16385u << 1u << 3u << true << true << false << 0;
    QTest::newRow("1 x 16385") << 1u << 16385u << 1u << false << false << false << 0;
    QTest::newRow("zero width") << 0u << 10u << 3u << false << false << false << 0;
    QTest::newRow("zero height") << 10u << 0u << 3u << false << false << false << 0;
    QTest::newRow("no channel") << 10u << 10u << 0u << false << false << false << 0;
    QTest::newRow("five channels") << 10u << 10u << 5u << false << false << false << 0;
    QTest::newRow("borrowed without bytes") << 10u << 10u << 3u << true << false << false << 0;
    QTest::newRow("grey, owned") << 7u << 3u << 1u << false << false << true << 1;
    QTest::newRow("RGB, owned") << 7u << 3u << 3u << false << false << true << 2;
    QTest::newRow("four channels, owned") << 7u << 3u << 4u << false << false << true << 0;
    QTest::newRow("two channels, owned") << 7u << 3u << 2u << false << false << true << 0;
}

void TestISImageBuffer::create()
{
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    QFETCH(quint32, channels);
    QFETCH(bool, borrowed);
    QFETCH(bool, withBytes);
    QFETCH(bool, accepted);
    QFETCH(int, model);
    ISImageBuffer buffer;
    // A buffer never created is the reference: after a refusal every recorded field must still
    // look like this.
    const ISBufferTestState empty = isBufferTestState(buffer);
    QCOMPARE(buffer.create(width, height, channels, 0, 0, borrowed, withBytes ? s_isBufferTestDummy : nullptr),
             accepted);
    if (!accepted) {
        QVERIFY(isBufferTestState(buffer) == empty);
        return;
    }
    QVERIFY(buffer.isValid());
    QCOMPARE(buffer.isBorrowed(), borrowed);
    QCOMPARE(buffer.colorModel(), model);
    // A new buffer's region is the whole picture, and that counts as having no region: nothing to
    // skip, and the region starts at the first byte.
    QCOMPARE(buffer.region(), (ISRect{0, 0, width, height}));
    QVERIFY(!buffer.hasRegion());
    QCOMPARE(buffer.regionStart(), buffer.pixels());
    QCOMPARE(buffer.rowSkip(), quint64(0));
    if (borrowed)
        QCOMPARE(buffer.pixels(), s_isBufferTestDummy);
    QCOMPARE(ISImageBuffer::maximumWidth(), 16384u);
    QCOMPARE(ISImageBuffer::bitsPerChannel(), 8);
}

void TestISImageBuffer::secondCreateIsRefused()
{
    ISImageBuffer buffer;
    QVERIFY(buffer.create(4, 4, 3, 0, 0, false, nullptr));
    // A region smaller than the picture makes the recorded state distinctive, so a refused create
    // that reset the region would be noticed.
    QVERIFY(buffer.setRegion(1, 1, 2, 2));
    const ISBufferTestState before = isBufferTestState(buffer);
    QVERIFY(!buffer.create(8, 8, 1, 0, 0, false, nullptr));
    QVERIFY(isBufferTestState(buffer) == before);
    // Only after the release does the same object accept a new size.
    buffer.release();
    QVERIFY(buffer.create(8, 8, 1, 0, 0, false, nullptr));
    QCOMPARE(buffer.width(), 8u);
}

void TestISImageBuffer::failedAllocationLeavesTheBufferEmpty()
{
    if (isBufferTestSanitized())
        QSKIP("the sanitizers' allocators stop the process on a request this large");
    ISImageBuffer buffer;
    const ISBufferTestState empty = isBufferTestState(buffer);
    // 2^28 pixels of about 4 GB each: no machine gives that.
    QVERIFY(!buffer.create(16384, 16384, 3, 0xFFFFFFF0u, 0, false, nullptr));
    QVERIFY(isBufferTestState(buffer) == empty);
    // The failure needs no release: the buffer is as good as new and takes an ordinary size.
    QVERIFY(buffer.create(2, 2, 3, 0, 0, false, nullptr));
}

void TestISImageBuffer::releaseForgetsBorrowedBytes()
{
    std::vector<uchar> bytes(12, 9);
    ISImageBuffer buffer;
    QVERIFY(buffer.create(2, 2, 3, 0, 0, true, bytes.data()));
    QVERIFY(buffer.setRegion(1, 0, 1, 2));
    // Leaves something on the region stack, so the release has to empty that as well as drop the
    // pointer.
    QVERIFY(buffer.pushRegion());
    buffer.release();
    QVERIFY(!buffer.isValid());
    QCOMPARE(buffer.pixels(), nullptr);
    QCOMPARE(buffer.savedRegionCount(), 0);
    QVERIFY(!buffer.popRegion());
    // The caller's bytes are untouched and still its own.
    QCOMPARE(bytes, std::vector<uchar>(12, 9));
}

void TestISImageBuffer::region_data()
{
    QTest::addColumn<ISRect>("region");
    QTest::addColumn<bool>("accepted");
    // The buffer is 10 by 6.
    QTest::newRow("whole") << ISRect{0, 0, 10, 6} << true;
    QTest::newRow("ends on the right edge") << ISRect{7, 1, 3, 2} << true;
    QTest::newRow("ends on the bottom edge") << ISRect{0, 5, 10, 1} << true;
    QTest::newRow("one pixel in the corner") << ISRect{9, 5, 1, 1} << true;
    QTest::newRow("zero width") << ISRect{2, 2, 0, 2} << false;
    QTest::newRow("zero height") << ISRect{2, 2, 2, 0} << false;
    QTest::newRow("one past the right edge") << ISRect{7, 1, 4, 2} << false;
    QTest::newRow("one past the bottom edge") << ISRect{0, 4, 2, 3} << false;
    QTest::newRow("starts at the width") << ISRect{10, 0, 1, 1} << false;
    QTest::newRow("starts at the height") << ISRect{0, 6, 1, 1} << false;
    // In 32 bits 1 + 0xFFFFFFFF is 0, so a plain test of x + width against 10 would let this
    // through.
    QTest::newRow("width that wraps past 2^32") << ISRect{1, 0, 0xFFFFFFFFu, 1} << false;
}

void TestISImageBuffer::region()
{
    QFETCH(ISRect, region);
    QFETCH(bool, accepted);
    ISImageBuffer buffer;
    // Before a create there is no picture for a region to lie in, so every row is refused here,
    // the valid ones too.
    QVERIFY(!buffer.setRegion(region));
    QVERIFY(buffer.create(10, 6, 3, 1, 0, false, nullptr));
    const ISRect old{1, 1, 2, 2};
    // A known region is set first, so that a refusal can be seen to keep it.
    QVERIFY(buffer.setRegion(old));
    QCOMPARE(buffer.setRegion(region), accepted);
    if (!accepted) {
        QCOMPARE(buffer.region(), old);
        return;
    }
    QCOMPARE(buffer.region(), region);
    // A region covering the whole picture is the same as none.
    QCOMPARE(buffer.hasRegion(), !(region == buffer.fullRect()));
    // Three channels and one leading byte make 4 bytes per pixel. For the region at (7, 1), 3
    // wide, the start is (10 + 7) * 4 = 68 bytes in, and from the end of one region row to the
    // next are 4 * (10 - 3) = 28 bytes.
    QCOMPARE(buffer.regionStart(), buffer.pixels() + (10 * region.y + region.x) * 4);
    QCOMPARE(buffer.rowSkip(), quint64(4 * (10 - region.width)));
    buffer.resetRegion();
    QCOMPARE(buffer.region(), buffer.fullRect());
}

void TestISImageBuffer::regionStack()
{
    ISImageBuffer buffer;
    QVERIFY(buffer.create(8, 8, 1, 0, 0, false, nullptr));
    const ISRect first{1, 1, 2, 2};
    QVERIFY(buffer.setRegion(first));
    // Nothing was saved yet: the call fails and the current region stays.
    QVERIFY(!buffer.popRegion());
    QCOMPARE(buffer.region(), first);

    QVERIFY(buffer.pushRegion());
    QVERIFY(buffer.setRegion(4, 4, 4, 4));
    // The stack now holds first and, above it, the 4 by 4 region. The reset changes the current
    // region only, so the two pops return them in reverse order.
    QVERIFY(buffer.pushRegion());
    buffer.resetRegion();
    QVERIFY(buffer.popRegion());
    QCOMPARE(buffer.region(), (ISRect{4, 4, 4, 4}));
    QVERIFY(buffer.popRegion());
    QCOMPARE(buffer.region(), first);
    QVERIFY(!buffer.popRegion());
    QCOMPARE(buffer.region(), first);
}

void TestISImageBuffer::splitOfAPixel()
{
    // A 32-bit picture: blue, green, red and an unused byte.
    quint32 pixels[4] = {};
    ISImageBuffer buffer;
    // A split needs an existing picture, so this is refused.
    QVERIFY(!buffer.setTrailingBytes(1));
    QVERIFY(buffer.create(2, 2, 4, 0, 0, true, reinterpret_cast<uchar *>(pixels)));
    QCOMPARE(buffer.colorModel(), 0);
    // This model needs three channels, and the buffer still has four.
    QVERIFY(!buffer.setColorModel(ISImageBuffer::BgrModel));
    // Turns the fourth channel into a trailing byte. The pixel keeps its 4 bytes, so addresses do
    // not change; only the number of channels drops to 3.
    QVERIFY(buffer.setTrailingBytes(1));
    QCOMPARE(buffer.channels(), 3u);
    QCOMPARE(buffer.bytesPerPixel(), 4u);
    QVERIFY(buffer.setColorModel(ISImageBuffer::BgrModel));
    QCOMPARE(buffer.colorModel(), 3);
    QVERIFY(!buffer.setColorModel(ISImageBuffer::GreyModel));
    QVERIFY(!buffer.setColorModel(7));
    QCOMPARE(buffer.colorModel(), 3);

    // No channel may be left over: the split stays as it was.
    QVERIFY(!buffer.setLeadingBytes(3));
    QVERIFY(!buffer.setTrailingBytes(4));
    QCOMPARE(buffer.leadingBytes(), 0u);
    QCOMPARE(buffer.trailingBytes(), 1u);
    // Two leading and one trailing byte leave a single channel, the smallest split allowed.
    QVERIFY(buffer.setLeadingBytes(2));
    QCOMPARE(buffer.channels(), 1u);
    QCOMPARE(buffer.bytesPerPixel(), 4u);
}

void TestISImageBuffer::meanColor_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("channels");
    QTest::addColumn<quint32>("leading");
    QTest::addColumn<quint32>("trailing");
    QTest::addColumn<ISRect>("region");
    QTest::addColumn<QByteArray>("mean");
    // Four times 255 over 8 pixels is 127.5, and the fraction is dropped: 127, or 7f.
    QTest::newRow("alternating 0 and 255") << QByteArray::fromHex("00ff00ff00ff00ff") << 4u << 1u << 0u << 0u
                                           << ISRect{0, 0, 4, 2} << QByteArray::fromHex("7f");
    QTest::newRow("truncated toward zero") << QByteArray::fromHex("010203") << 3u << 1u << 0u << 0u
                                           << ISRect{0, 0, 3, 1} << QByteArray::fromHex("02");
    // The mean is 1.5, so rounding to nearest would give 2.
    QTest::newRow("1 and 2 give 1") << QByteArray::fromHex("0102") << 2u << 1u << 0u << 0u << ISRect{0, 0, 2, 1}
                                    << QByteArray::fromHex("01");
    // Three channels and an unused byte per pixel; the region skips the first column.
    QTest::newRow("region with a row skip")
        << QByteArray::fromHex("ffffffff" "102030ff" "304050ff"
                               "ffffffff" "506070ff" "708090ff")
        << 3u << 3u << 0u << 1u << ISRect{1, 0, 2, 2} << QByteArray::fromHex("405060");
    // The ff bytes must not enter the sum: 10 and 30 give 20 (14 in hex), 20 and 40 give 30 (1e).
    QTest::newRow("leading byte skipped") << QByteArray::fromHex("ff0a14" "ff1e28") << 2u << 2u << 1u << 0u
                                          << ISRect{0, 0, 2, 1} << QByteArray::fromHex("141e");
}

void TestISImageBuffer::meanColor()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, width);
    QFETCH(quint32, channels);
    QFETCH(quint32, leading);
    QFETCH(quint32, trailing);
    QFETCH(ISRect, region);
    QFETCH(QByteArray, mean);
    // The height follows from the number of bytes: 24 bytes at 3 pixels a row and 4 bytes a pixel
    // make 2 rows.
    const quint32 height = quint32(bytes.size()) / (width * (leading + channels + trailing));
    ISImageBuffer buffer;
    QVERIFY(buffer.create(width, height, channels, leading, trailing, true, reinterpret_cast<uchar *>(bytes.data())));
    QVERIFY(buffer.setRegion(region));
    // The result must have exactly one entry per channel; leading and trailing bytes get none.
    ISArray<uchar> result(channels);
    QVERIFY(buffer.meanColor(result));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(result.data()), int(result.count())), mean);
}

void TestISImageBuffer::meanColorNeedsOneByteAChannel()
{
    ISImageBuffer buffer;
    ISArray<uchar> three(3);
    QVERIFY(!buffer.meanColor(three));
    QVERIFY(buffer.create(2, 2, 3, 0, 0, false, nullptr));
    // One entry too many is refused as well, and the filler 42 shows that nothing was written
    // before the refusal.
    ISArray<uchar> four(4, 42);
    QVERIFY(!buffer.meanColor(four));
    QCOMPARE(four[0], uchar(42));
    ISArray<uchar> none;
    QVERIFY(!buffer.meanColor(none));
}

void TestISImageBuffer::pixelAddressesFollowTheRegion()
{
    QByteArray bytes(5 * 4 * 3, 0);
    ISImageBuffer buffer;
    QVERIFY(buffer.create(5, 4, 2, 1, 0, true, reinterpret_cast<uchar *>(bytes.data())));
    QVERIFY(buffer.setRegion(2, 1, 3, 3));
    QCOMPARE(buffer.rowStride(), quint64(15));
    // Coordinates count from the region's corner, so (0, 0) is the picture's pixel (2, 1). With 5
    // pixels a row and 3 bytes a pixel that is 7 * 3 = 21 bytes in.
    QCOMPARE(buffer.pixel(0, 0) - buffer.pixels(), qptrdiff((5 * 1 + 2) * 3));
    // Column 1 and row 2 of the region are column 3 and row 3 of the picture: 18 * 3 = 54 bytes
    // in.
    QCOMPARE(buffer.pixel(1, 2) - buffer.pixels(), qptrdiff((5 * 3 + 3) * 3));
    // Channel 1 lies behind the leading byte and channel 0, hence 2.
    QCOMPARE(buffer.channel(1, 2, 1) - buffer.pixel(1, 2), qptrdiff(2));
}

void TestISImageBuffer::arraysAndMatrices()
{
    const ISArray<double> none(0);
    QVERIFY(none.isNull());
    QCOMPARE(none.count(), 0u);
    ISArray<int> filled(5, 7);
    QCOMPARE(filled.count(), 5u);
    QCOMPARE(filled[4], 7);
    ISArray<ISFeature> features(3);
    QCOMPARE(features[2].gridX, 0);
    QCOMPARE(features[2].values[15], 0.0);
    ISArray<int> moved = std::move(filled);
    QCOMPARE(moved.count(), 5u);
    // Reading the source after the move is intended: it must be left null, so the elements have a
    // single owner.
    QVERIFY(filled.isNull());

    // One dimension of 0 is enough to make a matrix null, whatever the other is.
    const ISMatrix empty(0, 7);
    QVERIFY(empty.isNull());
    QCOMPARE(empty.count(), quint64(0));
    ISMatrix matrix(2, 3, -1);
    QCOMPARE(matrix.count(), quint64(6));
    matrix(1, 2) = 12;
    QCOMPARE(matrix.at(1, 2), 12);
    QCOMPARE(matrix.at(0, 2), -1);
    // Without a fill value the cells start at 0.
    const ISMatrix zeros(2, 2);
    QCOMPARE(zeros.at(1, 1), 0);
}

void TestISImageBuffer::arrayTooLargeForTheMachineIsEmpty()
{
    if (isBufferTestSanitized())
        QSKIP("the sanitizers' allocators stop the process on a request this large");
    // Each element holds at least sixteen doubles, so this asks for roughly 550 GB. The count must
    // drop to 0 together with the pointer, or a loop up to count() would run over memory that does
    // not exist.
    const ISArray<ISFeature> huge(0xFFFFFFFFu);
    QVERIFY(huge.isNull());
    QCOMPARE(huge.count(), 0u);
}

LUMO_TEST(TestISImageBuffer)
#include "tst_isimagebuffer.moc"
