/*
 * Checks that the EXIF reader finds the right facts in good pictures and stops in an orderly way
 * on damaged ones. Pictures are built in memory and go either as whole files through
 * parseJpegBytes() or as a bare EXIF payload through parseSegment(); both copy the parser's
 * findings into a ParsedJpeg. Three results are kept apart: whether the parse succeeded, an error
 * text, and a refusal that names a limit the parser applied. Faults are placed one at a time into
 * a valid block, so an expected result tells how far reading got. The last test uses real
 * directory entries to check which kinds of file are opened.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"

#include "platform/jpegcodec/etexifparser.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

using namespace JpegFixture;

namespace {

// Outlives the parser, so tests can compare at leisure. Section count, EXIF width and byte order
// are filled for whole files only; parseSegment() leaves them at their defaults.
struct ParsedJpeg
{
    bool ok = false;
    ETExifInfo info;
    // May be set although the parse succeeded, as with an undefined orientation.
    QByteArray error;
    // Set when the parser cut its work short at a limit or a loop, which need not make the parse
    // fail.
    QByteArray refusal;
    int sections = 0;
    int exifImageWidth = 0;
    bool bigEndian = false;
};

// The parser over the bytes, read through a stream in memory as it reads a file.
ParsedJpeg parseJpegBytes(QByteArray bytes, bool anyPicture = false)
{
    ParsedJpeg result;
    // A memory stream of size zero may be refused by fmemopen(), so empty input becomes one zero
    // byte, which is no JPEG either.
    if (bytes.isEmpty())
        bytes = QByteArray(1, '\0');
    // The stream works directly on this buffer, so the parameter, taken by value, has to live
    // until fclose().
    FILE *file = fmemopen(bytes.data(), size_t(bytes.size()), "rb");
    if (!file)
        return result;
    // The parser writes its facts through this pointer while it reads, so those found before a
    // failure are still in the result.
    ETExifParser parser(&result.info);
    result.ok = anyPicture ? parser.readPicture(file) : parser.readJpeg(file);
    std::fclose(file);
    result.error = parser.errorText();
    result.refusal = parser.refusal();
    result.sections = parser.sectionCount();
    result.exifImageWidth = parser.exifImageWidth();
    result.bigEndian = parser.isBigEndian();
    return result;
}

// Skips the walk over the JPEG markers. The payload begins with the six-byte Exif header, and its
// length is the only bound the parser gets.
ParsedJpeg parseSegment(const QByteArray &payload)
{
    ParsedJpeg result;
    ETExifParser parser(&result.info);
    result.ok = parser.parseExifSegment(reinterpret_cast<const uchar *>(payload.constData()), payload.size());
    result.error = parser.errorText();
    result.refusal = parser.refusal();
    return result;
}

// The encoded picture brings no EXIF of its own, so a make found in the result can only come from
// the inserted segments.
QByteArray jpegWithSegments(const QByteArray &segments)
{
    return insertAfterSoi(encodeJpeg(colourPicture(48, 32)), segments);
}

enum class Hostile {
    BadHeader,
    BadAlignment,
    BadMagic,
    FirstOffsetTooLarge,
    HugeEntryCount,
    BadFormat,
    ValueOffsetPastEnd,
    ValueOffsetWraps,
    HugeComponentCount,
    ExifLinkPastEnd,
    OrientationNine,
    NextLinkPastEnd,
};

// The standard EXIF segment with one fault.
QByteArray hostileSegment(Hostile fault)
{
    // The options must be complete before the block is built: the orientation fault is the one
    // that is not patched in afterwards.
    ExifOptions options;
    options.thumbnail = encodeJpeg(colourPicture(16, 8));
    if (fault == Hostile::OrientationNine)
        options.orientation = 9;
    // Used only for its put16() and put32(), which write little-endian here; the block they patch
    // has to have the same byte order.
    TiffBuilder t(false);
    // The same layout standardTiff builds, to know where its entries lie.
    QByteArray tiff = standardTiff(options);
    auto put32 = [&](quint32 at, quint32 v) { t.put32(tiff, at, v); };
    auto put16 = [&](quint32 at, quint16 v) { t.put16(tiff, at, v); };
    // IFD0 starts at 8; its entries: make, model, orientation, x and y resolution, unit, EXIF link.
    const quint32 ifd0 = 8;
    // A directory starts with a two-byte count, followed by entries of 12 bytes: tag at +0, format
    // at +2, component count at +4, value or offset at +8. The model, entry 1, thus lies at 8 + 2
    // + 12 = 22.
    auto entry = [&](int i) { return ifd0 + 2 + 12 * quint32(i); };
    switch (fault) {
    // The fault sits in the header before the TIFF block, which exifPayload() would write
    // correctly, so this case puts the payload together itself.
    case Hostile::BadHeader:
        return QByteArray("Exif\1\0", 6) + tiff;
    case Hostile::BadAlignment:
        // Overwrites the two letters that give the byte order, without which no later number can
        // be read.
        tiff[0] = 'X';
        tiff[1] = 'X';
        break;
    case Hostile::BadMagic:
        // TIFF requires 42 at this place.
        put16(2, 43);
        break;
    case Hostile::FirstOffsetTooLarge:
        // The offset of the first directory, which is 8 in the valid block.
        put32(4, 20);
        break;
    case Hostile::HugeEntryCount:
        // 65535 entries of 12 bytes would need 786420 bytes, more than a JPEG segment can hold.
        put16(ifd0, 0xFFFF);
        break;
    case Hostile::BadFormat:
        // TIFF defines the format codes 1 to 12, so 13 is the first one outside.
        put16(entry(1) + 2, 13);
        break;
    case Hostile::ValueOffsetPastEnd:
        // The value starts inside the block but ends behind it, so a check of the start alone
        // would let it through.
        put32(entry(1) + 8, quint32(tiff.size()) - 4);
        break;
    case Hostile::ValueOffsetWraps:
        // Added to a length in 32 bits this wraps: 0xFFFFFFF0 + 20 gives 4, which looks like a
        // valid end.
        put32(entry(1) + 8, 0xFFFFFFF0u);
        break;
    case Hostile::HugeComponentCount:
        // Read as a signed 32-bit number this count is -1, which would pass a check against an
        // upper limit only.
        put32(entry(1) + 4, 0xFFFFFFFFu);
        break;
    case Hostile::ExifLinkPastEnd:
        put32(entry(6) + 8, 0xFFFFFF00u);
        break;
    case Hostile::NextLinkPastEnd:
        // The link to the next directory follows the seven entries, at 8 + 2 + 84 = 94, so the
        // whole first directory is read before it matters.
        put32(ifd0 + 2 + 12 * 7, quint32(tiff.size()) + 100);
        break;
    case Hostile::OrientationNine:
        break;
    }
    return exifPayload(tiff);
}

} // namespace

// Lets Qt Test carry the enum in a data column. It specialises a global template and so cannot
// stand in the unnamed namespace.
Q_DECLARE_METATYPE(Hostile)

class TestExifParser : public QObject
{
    Q_OBJECT

private slots:
    void standardFacts_data();
    void standardFacts();
    void hostileSegments_data();
    void hostileSegments();
    void firstDirectoryWhereTheHeaderSays();
    void directoryLoopsEnd_data();
    void directoryLoopsEnd();
    void atMostHundredDirectories();
    void sectionCount();
    void droppedSectionsDoNotCount();
    void padding_data();
    void padding();
    void markerErrors_data();
    void markerErrors();
    void everyPrefixOfAFile();
    void everyPrefixOfASegment();
    void everyByteChanged();
    void tiffFiles();
    void tiffWithHugeDirectoryIsBounded();
    void onlyRegularFilesOpen();
};

void TestExifParser::standardFacts_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("II") << false;
    QTest::newRow("MM") << true;
}

void TestExifParser::standardFacts()
{
    QFETCH(bool, bigEndian);
    ExifOptions options;
    options.bigEndian = bigEndian;
    // The thumbnail is a JPEG with a frame header of its own, whose 16 x 8 must not be taken for
    // the picture's size.
    options.thumbnail = encodeJpeg(colourPicture(16, 8));
    const ParsedJpeg parsed = parseJpegBytes(standardJpeg(options));
    QVERIFY(parsed.ok);
    QCOMPARE(parsed.bigEndian, bigEndian);
    QCOMPARE(parsed.error, QByteArray());
    const ETExifInfo &info = parsed.info;
    QCOMPARE(info.make, StandardFacts::make());
    QCOMPARE(info.model, StandardFacts::model());
    QCOMPARE(info.dateTime, StandardFacts::dateTime());
    // The frame header's size, not the thumbnail's nor the EXIF pixel dimensions.
    QCOMPARE(info.width, 48);
    QCOMPARE(info.height, 32);
    QCOMPARE(parsed.exifImageWidth, StandardFacts::pixelWidth);
    QCOMPARE(info.orientation, StandardFacts::orientation);
    QCOMPARE(info.flash, StandardFacts::flash);
    // QCOMPARE needs the same type on both sides, and for floats it allows the tiny differences
    // that rounding leaves.
    QCOMPARE(info.exposureTime, float(StandardFacts::exposureTime));
    QCOMPARE(info.aperture, float(StandardFacts::aperture));
    QCOMPARE(info.exposureProgram, StandardFacts::exposureProgram);
    QCOMPARE(info.isoSpeed, StandardFacts::isoSpeed);
    QCOMPARE(info.compressionLevel, StandardFacts::compressionLevel);
    QCOMPARE(info.brightness, float(StandardFacts::brightness));
    QCOMPARE(info.exposureBias, float(StandardFacts::exposureBias));
    QCOMPARE(info.subjectDistance, float(StandardFacts::subjectDistance));
    QCOMPARE(info.meteringMode, StandardFacts::meteringMode);
    QCOMPARE(info.lightSource, StandardFacts::lightSource);
    QCOMPARE(info.focalLength, float(StandardFacts::focalLength));
    QCOMPARE(info.focalPlaneXResolution, float(StandardFacts::focalPlaneResolution));
    QCOMPARE(info.focalPlaneYResolution, float(StandardFacts::focalPlaneResolution));
    QCOMPARE(info.focalPlaneUnit, float(StandardFacts::focalPlaneUnit));
    QCOMPARE(info.xResolution, float(StandardFacts::resolution));
    QCOMPARE(info.yResolution, float(StandardFacts::resolution));
    QCOMPARE(info.resolutionUnit, float(StandardFacts::resolutionUnit));
}

// The last three columns show how far reading got. The make is the first entry, so it survives
// every fault from the second entry on; the orientation follows later, and the date lies in the
// EXIF directory behind the link.
void TestExifParser::hostileSegments_data()
{
    QTest::addColumn<Hostile>("fault");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<QByteArray>("make");
    QTest::addColumn<QByteArray>("dateTime");
    QTest::addColumn<int>("orientation");
    const QByteArray make = StandardFacts::make();
    const QByteArray date = StandardFacts::dateTime();
    QTest::newRow("header") << Hostile::BadHeader << false << QByteArray("Incorrect Exif header") << QByteArray()
                            << QByteArray() << 0;
    QTest::newRow("alignment") << Hostile::BadAlignment << false << QByteArray("Invalid Exif alignment marker.")
                               << QByteArray() << QByteArray() << 0;
    QTest::newRow("magic") << Hostile::BadMagic << false << QByteArray("Invalid Exif start (1)") << QByteArray()
                           << QByteArray() << 0;
    QTest::newRow("first offset") << Hostile::FirstOffsetTooLarge << false
                                  << QByteArray("Suspicious offset of first IFD value") << QByteArray() << QByteArray() << 0;
    QTest::newRow("entry count") << Hostile::HugeEntryCount << false << QByteArray("Illegally sized directory")
                                 << QByteArray() << QByteArray() << 0;
    // A fault ends its directory: the entries before it stand.
    QTest::newRow("format") << Hostile::BadFormat << false << QByteArray("Illegal format code in EXIF dir") << make
                            << QByteArray() << 0;
    QTest::newRow("value past end") << Hostile::ValueOffsetPastEnd << false
                                    << QByteArray("Illegal pointer offset value in EXIF.") << make << QByteArray() << 0;
    QTest::newRow("value offset wraps") << Hostile::ValueOffsetWraps << false
                                        << QByteArray("Illegal pointer offset value in EXIF.") << make << QByteArray() << 0;
    QTest::newRow("component count") << Hostile::HugeComponentCount << false
                                     << QByteArray("Illegal pointer offset value in EXIF.") << make << QByteArray() << 0;
    // The link is the last entry: make and orientation are already read, and only the date behind
    // it is lost.
    QTest::newRow("EXIF link") << Hostile::ExifLinkPastEnd << false << QByteArray("Illegal subdirectory link") << make
                               << QByteArray() << 6;
    // Here the EXIF directory was read before the bad link was met, so the date is there too.
    QTest::newRow("next link") << Hostile::NextLinkPastEnd << false << QByteArray("Illegal subdirectory link") << make
                               << date << 6;
    // An undefined orientation is noted, and the rest is still read.
    QTest::newRow("orientation 9") << Hostile::OrientationNine << true << QByteArray("Undefined rotation value")
                                   << make << date << 0;
}

void TestExifParser::hostileSegments()
{
    QFETCH(Hostile, fault);
    QFETCH(bool, parsed);
    QFETCH(QByteArray, error);
    QFETCH(QByteArray, make);
    QFETCH(QByteArray, dateTime);
    QFETCH(int, orientation);
    const ParsedJpeg result = parseSegment(hostileSegment(fault));
    QCOMPARE(result.ok, parsed);
    QCOMPARE(result.error, error);
    QCOMPARE(result.info.make, make);
    QCOMPARE(result.info.dateTime, dateTime);
    QCOMPARE(result.info.orientation, orientation);

    // In a file, a failed EXIF parse does not stop the walk to the picture data.
    const ParsedJpeg file = parseJpegBytes(jpegWithSegments(segment(0xE1, hostileSegment(fault))));
    QVERIFY(file.ok);
    QCOMPARE(file.info.width, 48);
    QCOMPARE(file.info.make, make);
}

// Four bytes of padding after the eight-byte header move the directory to 12. It has to be found
// through the header's offset, not assumed at 8.
void TestExifParser::firstDirectoryWhereTheHeaderSays()
{
    TiffBuilder t(false);
    t.setPadding(0, 4);
    t.addAscii(0, 271, "Moved");
    const QByteArray tiff = t.build();
    QCOMPARE(t.directoryOffset(0), 12u);
    const ParsedJpeg result = parseSegment(exifPayload(tiff));
    QVERIFY(result.ok);
    QCOMPARE(result.info.make, QByteArray("Moved"));
}

void TestExifParser::directoryLoopsEnd_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("next link to itself") << 0;
    QTest::newRow("EXIF link to the main directory") << 1;
    QTest::newRow("two directories linking each other") << 2;
    QTest::newRow("many links to one directory") << 3;
}

// In all four kinds the parse succeeds and keeps the make; the loop is only reported as a refusal.
// The second directory is always built but is linked in kinds 2 and 3 alone.
void TestExifParser::directoryLoopsEnd()
{
    QFETCH(int, kind);
    TiffBuilder t(true);
    t.addAscii(0, 271, "Looping");
    const int second = t.addDirectory();
    t.addAscii(second, 272, "Second");
    switch (kind) {
    case 0:
        t.setNext(0, 0);
        break;
    case 1:
        t.addLink(0, 34665, 0);
        break;
    case 2:
        t.setNext(0, second);
        t.setNext(second, 0);
        break;
    case 3:
        // Each of the 2000 links leads to the same directory, which links back: without
        // parsing each directory once this would fan out beyond any time limit.
        for (int i = 0; i < 2000; ++i)
            t.addLink(0, 34665, second);
        t.addLink(second, 40965, 0);
        t.addLink(second, 34665, second);
        break;
    }
    const ParsedJpeg result = parseSegment(exifPayload(t.build()));
    QVERIFY(result.ok);
    QCOMPARE(result.info.make, QByteArray("Looping"));
    QCOMPARE(result.refusal, QByteArray("EXIF directories link in a loop"));
}

// Each directory in the chain sets the make again, so the last value tells how many were read:
// dir0 to dir99 are one hundred, and the remaining 50 are not visited.
void TestExifParser::atMostHundredDirectories()
{
    TiffBuilder t(false);
    t.addAscii(0, 271, "dir0");
    int previous = 0;
    for (int i = 1; i < 150; ++i) {
        const int dir = t.addDirectory();
        t.addAscii(dir, 271, QByteArray("dir") + QByteArray::number(i));
        t.setNext(previous, dir);
        previous = dir;
    }
    const ParsedJpeg result = parseSegment(exifPayload(t.build()));
    QVERIFY(result.ok);
    QCOMPARE(result.info.make, QByteArray("dir99"));
    QCOMPARE(result.refusal, QByteArray("more than 100 EXIF directories"));
}

// Fills the section table exactly to its limit and then one beyond it. The filler count is derived
// from a normal file, so the test follows if the limit or the standard picture changes.
void TestExifParser::sectionCount()
{
    const QByteArray plain = standardJpeg();
    const ParsedJpeg normal = parseJpegBytes(plain);
    QVERIFY(normal.ok);
    // Sections held before the start of scan, which is held as well.
    const int before = normal.sections - 1;
    // One place is kept for the start of scan, so that before + room + 1 equals the limit.
    const int room = ETExifParser::kMaxSections - 1 - before;
    QVERIFY(room > 0);

    QByteArray fits;
    for (int i = 0; i < room; ++i)
        fits += segment(0xE2, "ICC_PROFILE");
    const ParsedJpeg full = parseJpegBytes(insertAfterSoi(plain, fits));
    QVERIFY(full.ok);
    QCOMPARE(full.sections, ETExifParser::kMaxSections);
    QCOMPARE(full.info.width, 48);

    // With one more filler the start of scan finds no place and the read fails. The EXIF segment
    // came earlier, so its facts remain.
    const ParsedJpeg tooMany = parseJpegBytes(insertAfterSoi(plain, fits + segment(0xE2, "ICC_PROFILE")));
    QVERIFY(!tooMany.ok);
    QCOMPARE(tooMany.error, QByteArray("Too many sections in jpg file"));
    QCOMPARE(tooMany.info.make, StandardFacts::make());
}

// JFIF headers, XMP data and repeated comments are passed over without taking a place in the
// table. XMP shares the marker 0xE1 with EXIF, so it has to be told apart by how its payload
// begins.
void TestExifParser::droppedSectionsDoNotCount()
{
    QByteArray dropped;
    for (int i = 0; i < 30; ++i) {
        dropped += segment(0xE0, "JFIF");
        dropped += segment(0xE1, "http://ns.adobe.com/xap/1.0/");
        dropped += segment(0xFE, "a comment");
    }
    const ParsedJpeg plain = parseJpegBytes(standardJpeg());
    const ParsedJpeg result = parseJpegBytes(insertAfterSoi(standardJpeg(), dropped));
    QVERIFY(result.ok);
    // Only the first comment counts.
    QCOMPARE(result.sections, plain.sections + 1);
}

void TestExifParser::padding_data()
{
    QTest::addColumn<int>("fillBytes");
    QTest::addColumn<bool>("ok");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("five") << 5 << true;
    QTest::newRow("six") << 6 << false;
}

void TestExifParser::padding()
{
    QFETCH(int, fillBytes);
    QFETCH(bool, ok);
    // Fill bytes before a marker's own 0xFF: six 0xFF in all are allowed, a seventh is not.
    const QByteArray jpeg = standardJpeg();
    // A marker must follow directly after the frame header, so bytes inserted here are read as
    // fill and not as segment data.
    const int frame = endOfFrameHeader(jpeg);
    const QByteArray padded = jpeg.left(frame) + QByteArray(fillBytes, char(0xFF)) + jpeg.mid(frame);
    QCOMPARE(parseJpegBytes(padded).ok, ok);
}

// An empty error text means that the read failed without a message.
void TestExifParser::markerErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("error");
    const QByteArray jpeg = standardJpeg();
    QTest::newRow("no JPEG") << QByteArray("GIF89a and more") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The length field counts its own two bytes, so 1 is impossible. The sizes are given because
    // the literals contain zero bytes.
    QTest::newRow("length below 2") << insertAfterSoi(jpeg, QByteArray("\xFF\xE3\x00\x01", 4))
                                    << QByteArray("invalid marker");
    // The image ends before any scan has begun, so there is no picture to report on.
    QTest::newRow("end of image first") << insertAfterSoi(jpeg, QByteArray("\xFF\xD9\x00\x02", 4)) << QByteArray();
    // Five bytes remain of the segment: marker, length and one byte of payload, fewer than the
    // length promises.
    QTest::newRow("segment longer than the file") << jpeg.left(2) + segment(0xE1, "Exif").left(5)
                                                  << QByteArray("Premature end of file?");
}

void TestExifParser::markerErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, error);
    const ParsedJpeg result = parseJpegBytes(bytes);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
}

// Cuts the file at every length up to a little past the scan header. The read succeeds only once
// that header is complete, while the size is known from the end of the frame header on, and so is
// the date, as the EXIF segment comes before it.
void TestExifParser::everyPrefixOfAFile()
{
    ExifOptions options;
    options.thumbnail = encodeJpeg(colourPicture(16, 8));
    const QByteArray jpeg = standardJpeg(options);
    const int frameEnd = endOfFrameHeader(jpeg);
    const int scanEnd = endOfScanHeader(jpeg);
    // Makes sure both positions were found; otherwise the loop could pass while testing next to
    // nothing.
    QVERIFY(frameEnd > 0 && scanEnd > frameEnd);
    for (int length = 0; length <= scanEnd + 16; ++length) {
        const ParsedJpeg result = parseJpegBytes(jpeg.left(length));
        QCOMPARE(result.ok, length >= scanEnd);
        // Facts found before the file ended are kept.
        QCOMPARE(result.info.width, length >= frameEnd ? 48 : 0);
        if (length >= frameEnd)
            QCOMPARE(result.info.dateTime, StandardFacts::dateTime());
    }
}

void TestExifParser::everyPrefixOfASegment()
{
    ExifOptions options;
    options.bigEndian = true;
    options.thumbnail = encodeJpeg(colourPicture(16, 8));
    const QByteArray payload = exifPayload(standardTiff(options));
    for (int length = 0; length <= payload.size(); ++length) {
        // A copy of exactly this length, so that a read past its end is a read past the heap block.
        const QByteArray prefix(payload.constData(), length);
        // The outcome may differ from length to length and is not compared; the point is that each
        // call returns without reading outside its block.
        parseSegment(prefix);
    }
    // The uncut payload still has to parse, which shows that the loop started from a valid block.
    QVERIFY(parseSegment(payload).ok);
}

// Puts four values in turn at each position: zero, all bits set, the sign bit alone and one. They
// push counts, offsets and format codes to their extremes, and the parser has to return from each
// call.
void TestExifParser::everyByteChanged()
{
    ExifOptions options;
    options.thumbnail = encodeJpeg(colourPicture(16, 8));
    const QByteArray payload = exifPayload(standardTiff(options));
    for (int at = 0; at < payload.size(); ++at) {
        for (char value : {char(0x00), char(0xFF), char(0x80), char(0x01)}) {
            // Each round starts from a new copy, so only one byte differs from the valid payload
            // at a time.
            QByteArray changed = payload;
            changed[at] = value;
            parseSegment(changed);
        }
    }
    QVERIFY(parseSegment(payload).ok);
}

void TestExifParser::tiffFiles()
{
    // The directory at the end of a large file, as TIFF writers often put it.
    for (bool bigEndian : {false, true}) {
        TiffBuilder t(bigEndian);
        // Two MiB of padding puts the directory far beyond what a JPEG segment can hold, so the
        // reader has to follow the offset in the file itself.
        t.setPadding(0, 2 * 1024 * 1024);
        const int exif = t.addDirectory();
        t.addAscii(0, 271, "Scanner");
        t.addShort(0, 274, 8);
        t.addLink(0, 34665, exif);
        t.addAscii(exif, 36867, "2011:03:04 05:06:07");
        const ParsedJpeg result = parseJpegBytes(t.build(), true);
        QVERIFY(result.ok);
        QCOMPARE(result.info.make, QByteArray("Scanner"));
        QCOMPARE(result.info.orientation, 8);
        QCOMPARE(result.info.dateTime, QByteArray("2011:03:04 05:06:07"));
    }
    // The same entry point takes a JPEG as well, but refuses other formats such as PNG.
    QVERIFY(parseJpegBytes(standardJpeg(), true).ok);
    QVERIFY(!parseJpegBytes("\x89PNG\r\n\x1a\n", true).ok);
}

// 65535 is the largest count the two-byte field can hold. The parser stops at its limit of reads
// instead of working through all entries, and keeps what it had found by then.
void TestExifParser::tiffWithHugeDirectoryIsBounded()
{
    TiffBuilder t(false);
    for (int i = 0; i < 65535; ++i)
        t.addAscii(0, 271, "many");
    const ParsedJpeg result = parseJpegBytes(t.build(), true);
    QCOMPARE(result.refusal, QByteArray("more than 4096 reads in a TIFF file"));
    QCOMPARE(result.info.make, QByteArray("many"));
}

void TestExifParser::onlyRegularFilesOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The umlaut checks that the name is encoded properly on its way to the system call.
    const QString file = dir.filePath(QStringLiteral("bild ä.jpg"));
    QVERIFY(LumoTest::writeFile(file, standardJpeg()));
    const QString fifo = dir.filePath(QStringLiteral("fifo.jpg"));
    // Opening a FIFO for reading normally waits for a writer, so a reader that did not refuse it
    // could hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link.jpg"))));
    // This device never reaches an end, so it must be refused when it is opened and not while it
    // is read.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("device.jpg"))));
    QVERIFY(QFile::link(fifo, dir.filePath(QStringLiteral("fifolink.jpg"))));

    // A link to a regular file is accepted: what counts is the target, not the link.
    for (const QString &name : {file, dir.filePath(QStringLiteral("link.jpg"))}) {
        FILE *handle = openPictureFileForReading(name);
        QVERIFY2(handle, qPrintable(name));
        // Without a pointer to fill, the parser offers its facts through info().
        ETExifParser parser;
        QVERIFY(parser.readJpeg(handle));
        QCOMPARE(parser.info().make, StandardFacts::make());
        closePictureFile(handle);
    }
    // Links do not hide what they lead to: the device and the FIFO are refused through them as
    // well, like a directory, a missing file and an empty name.
    for (const QString &name : {fifo, dir.filePath(QStringLiteral("device.jpg")),
                                dir.filePath(QStringLiteral("fifolink.jpg")), dir.path(),
                                dir.filePath(QStringLiteral("missing.jpg")), QString()})
        QVERIFY2(!openPictureFileForReading(name), qPrintable(name));
}

LUMO_TEST(TestExifParser)
#include "tst_exifparser.moc"
