/*
 * Writes EXIF segments from ETExifInfo values and checks what readers make of them.
 * ETExifWriter::exifSegment() turns the facts into bytes, parse() hands these to ETExifParser for
 * comparison, and withExifSegment() puts them into an encoded picture whose segments markers() can
 * list. fullExifInfo() supplies the filled set of facts for the round trip, the bad input and the
 * exiv2 test. That last test has the exiv2 program read the written file, which gives a reading
 * independent of ETExifParser.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"

#include "platform/jpegcodec/etexifparser.h"
#include "platform/jpegcodec/etexifwriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace JpegFixture;

namespace {

// Every fact is set to a non-zero value, so one lost on the way shows up in roundTrip(). The
// expected lines of exiv2ReadsTheFacts() repeat many of these values as text (orientation 6 as
// "right, top", -0.7 as -7/10), so a change here needs one there.
ETExifInfo fullExifInfo()
{
    ETExifInfo info;
    info.make = StandardFacts::make();
    info.model = StandardFacts::model();
    info.dateTime = StandardFacts::dateTime();
    info.width = 48;
    info.height = 32;
    info.orientation = 6;
    info.flash = 1;
    info.focalLength = 50;
    info.exposureTime = 1.0f / 250;
    info.aperture = 2.8f;
    info.subjectDistance = 3.5f;
    info.exposureBias = -0.7f;
    info.lightSource = 1;
    info.meteringMode = 5;
    info.exposureProgram = 2;
    info.isoSpeed = 100;
    info.compressionLevel = 4;
    info.focalPlaneXResolution = 2500;
    info.focalPlaneYResolution = 2400;
    // Units are lengths in inches: 1 cm is 1 / 2.54 = 0.3937 inch, which exiv2 has to show as cm,
    // and the 1.0 of resolutionUnit as inch.
    info.focalPlaneUnit = 0.3937007f;
    info.xResolution = 300;
    info.yResolution = 72;
    info.resolutionUnit = 1.0f;
    info.brightness = 5.3f;
    return info;
}

// The parser belongs to the caller, who reads info() and errorText() from it after the call.
bool parse(const QByteArray &segment, ETExifParser &parser)
{
    return parser.parseExifSegment(reinterpret_cast<const uchar *>(segment.constData()), segment.size());
}

// Lists the segment markers from behind the two bytes of the start marker up to and including
// 0xDA. What follows that one is compressed picture data without lengths to step by, so the walk
// has to end there.
QList<int> markers(const QByteArray &jpeg)
{
    QList<int> found;
    int at = 2;
    // Four bytes must be left, the marker's two and the length's two; a byte other than 0xFF means
    // the walk is no longer at a marker.
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        found.append(marker);
        if (marker == 0xDA)
            break;
        // The big-endian length counts its own two bytes but not the marker's: a segment at 2 with
        // length 0x0010 is followed by the next one at 2 + 2 + 16 = 20.
        at += 2 + ((uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3)));
    }
    return found;
}

} // namespace

class TestExifWriter : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void unknownFactsAreLeftOut();
    void textsKeepTheirLimits();
    void segmentGoesAfterJfifAndReplacesOldExif();
    void badInputStaysUnchanged();
    void exiv2ReadsTheFacts();
};

void TestExifWriter::roundTrip()
{
    const ETExifInfo written = fullExifInfo();
    ETExifParser parser;
    QVERIFY(parse(ETExifWriter::exifSegment(written), parser));
    // A successful return is not enough here, the parser must have nothing to complain of either.
    QCOMPARE(parser.errorText(), QByteArray());
    const ETExifInfo &read = parser.info();
    // Texts and whole numbers have to come back exactly; QCOMPARE allows floats the small relative
    // difference that a fraction such as 7/10 brings.
    QCOMPARE(read.make, written.make);
    QCOMPARE(read.model, written.model);
    QCOMPARE(read.dateTime, written.dateTime);
    QCOMPARE(read.orientation, written.orientation);
    QCOMPARE(read.flash, written.flash);
    QCOMPARE(read.focalLength, written.focalLength);
    QCOMPARE(read.exposureTime, written.exposureTime);
    QCOMPARE(read.aperture, written.aperture);
    QCOMPARE(read.subjectDistance, written.subjectDistance);
    QCOMPARE(read.exposureBias, written.exposureBias);
    QCOMPARE(read.lightSource, written.lightSource);
    QCOMPARE(read.meteringMode, written.meteringMode);
    QCOMPARE(read.exposureProgram, written.exposureProgram);
    QCOMPARE(read.isoSpeed, written.isoSpeed);
    QCOMPARE(read.compressionLevel, written.compressionLevel);
    QCOMPARE(read.focalPlaneXResolution, written.focalPlaneXResolution);
    QCOMPARE(read.focalPlaneYResolution, written.focalPlaneYResolution);
    QCOMPARE(read.focalPlaneUnit, written.focalPlaneUnit);
    QCOMPARE(read.xResolution, written.xResolution);
    QCOMPARE(read.yResolution, written.yResolution);
    QCOMPARE(read.resolutionUnit, written.resolutionUnit);
    QCOMPARE(read.brightness, written.brightness);
    // The size is written as the EXIF pixel dimensions; readers take it from the frame.
    QCOMPARE(parser.exifImageWidth(), 48);
}

void TestExifWriter::unknownFactsAreLeftOut()
{
    // No known fact gives no segment at all rather than an empty directory, and withExifSegment()
    // leaves a picture as it is when given that.
    QVERIFY(ETExifWriter::exifSegment(ETExifInfo()).isEmpty());
    ETExifInfo orientationOnly;
    orientationOnly.orientation = 1;
    const QByteArray segment = ETExifWriter::exifSegment(orientationOnly);
    ETExifParser parser;
    QVERIFY(parse(segment, parser));
    QCOMPARE(parser.info().orientation, 1);
    QVERIFY(parser.info().make.isEmpty());
    QCOMPARE(parser.info().exposureTime, 0.0f);
    // Searches the raw bytes, since text in a tag the parser does not report would go unnoticed
    // above.
    QVERIFY(!segment.contains("Lumo"));
}

// Checks the limits as they come out of writer and parser together: 31 bytes of make, 39 of model
// and the 19 characters of a date and time. It does not tell which of the two did the cutting.
void TestExifWriter::textsKeepTheirLimits()
{
    ETExifInfo info;
    info.make = QByteArray(50, 'm');
    info.model = QByteArray(50, 'o');
    info.dateTime = "2001:02:03 04:05:06 and more";
    ETExifParser parser;
    QVERIFY(parse(ETExifWriter::exifSegment(info), parser));
    QCOMPARE(parser.info().make, QByteArray(31, 'm'));
    QCOMPARE(parser.info().model, QByteArray(39, 'o'));
    QCOMPARE(parser.info().dateTime, QByteArray("2001:02:03 04:05:06"));
}

void TestExifWriter::segmentGoesAfterJfifAndReplacesOldExif()
{
    const QByteArray plain = encodeJpeg(colourPicture(20, 10));
    const QByteArray old = segment(0xE1, exifPayload(standardTiff()));
    // XMP shares marker 0xE1 with EXIF, so the writer can tell the two apart only by how their
    // payload begins.
    const QByteArray xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/");
    // Qt writes the JFIF segment first; put an old EXIF and an XMP segment behind it.
    const QByteArray jfif = plain.mid(2, 2 + ((uchar(plain.at(4)) << 8) | uchar(plain.at(5))));
    // Makes sure that the piece cut out above really is the JFIF segment; the source put together
    // below relies on it.
    QCOMPARE(uchar(jfif.at(1)), uchar(0xE0));
    const QByteArray source = plain.left(2) + jfif + old + xmp + plain.mid(2 + jfif.size());
    ETExifInfo info;
    info.make = "New";
    const QByteArray result = ETExifWriter::withExifSegment(source, ETExifWriter::exifSegment(info));
    const QList<int> found = markers(result);
    QVERIFY(found.size() > 4);
    // The two 0xE1 are the new EXIF and the kept XMP segment. An old EXIF segment left in place
    // would give the same first three markers, so the texts are searched as well.
    QCOMPARE(found.mid(0, 3), QList<int>({0xE0, 0xE1, 0xE1}));
    QVERIFY(result.contains("New"));
    QVERIFY(!result.contains(StandardFacts::make()));
    QVERIFY(result.contains("http://ns.adobe.com/xap/1.0/"));
    QCOMPARE(QImage::fromData(result, "jpeg").size(), QSize(20, 10));
}

void TestExifWriter::badInputStaysUnchanged()
{
    const QByteArray segment = ETExifWriter::exifSegment(fullExifInfo());
    const QByteArray jpeg = encodeJpeg(colourPicture(8, 8));
    QCOMPARE(ETExifWriter::withExifSegment("no jpeg", segment), QByteArray("no jpeg"));
    QCOMPARE(ETExifWriter::withExifSegment(jpeg, QByteArray()), jpeg);
    // A segment's length field has two bytes and ends at 65535, so 70000 bytes cannot be one
    // segment.
    QCOMPARE(ETExifWriter::withExifSegment(jpeg, QByteArray(70000, 'x')), jpeg);
    // A segment length pointing past the end.
    const QByteArray cut = jpeg.left(2) + QByteArray("\xFF\xE1\x10\x00", 4);
    // The length 0x1000 promises 4096 bytes where the input ends after six in all.
    QCOMPARE(ETExifWriter::withExifSegment(cut, segment), cut);
}

void TestExifWriter::exiv2ReadsTheFacts()
{
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (exiv2.isEmpty())
        QSKIP("exiv2 is not installed (scripts/setup installs it)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.jpg"));
    // The picture is 48 by 32 like the width and height in the facts, so the file does not
    // contradict itself.
    QVERIFY(LumoTest::writeFile(path, ETExifWriter::withExifSegment(encodeJpeg(colourPicture(48, 32)),
                                                                    ETExifWriter::exifSegment(fullExifInfo()))));
    QProcess process;
    process.start(exiv2, {QStringLiteral("-pa"), path});
    QVERIFY(process.waitForFinished(30000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 0);
    // Warnings go to the error output without changing the exit code, so it has to be empty too.
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    // These are regular expressions for key, type, count and value, with " +" for the spaces
    // between the columns. The count of a text includes its closing zero byte: "Lumo Test Camera"
    // has 16 characters and counts 17.
    const QStringList expected = {
        QStringLiteral("Exif.Image.Make +Ascii +17 +Lumo Test Camera"),
        QStringLiteral("Exif.Image.Model +Ascii +13 +LT-1 Mark II"),
        QStringLiteral("Exif.Image.Orientation +Short +1 +right, top"),
        QStringLiteral("Exif.Image.ResolutionUnit +Short +1 +inch"),
        QStringLiteral("Exif.Image.DateTime +Ascii +20 +2006:07:14 18:30:05"),
        QStringLiteral("Exif.Photo.DateTimeOriginal +Ascii +20 +2006:07:14 18:30:05"),
        QStringLiteral("Exif.Photo.ExposureTime +Rational +1 +1/250 s"),
        QStringLiteral("Exif.Photo.FNumber +Rational +1 +F2.8"),
        QStringLiteral("Exif.Photo.ISOSpeedRatings +Short +1 +100"),
        QStringLiteral("Exif.Photo.ExposureBiasValue +SRational +1 +-7/10 EV"),
        QStringLiteral("Exif.Photo.FocalLength +Rational +1 +50.0 mm"),
        QStringLiteral("Exif.Photo.PixelXDimension +Long +1 +48"),
        QStringLiteral("Exif.Photo.PixelYDimension +Long +1 +32"),
        QStringLiteral("Exif.Photo.FocalPlaneResolutionUnit +Short +1 +cm"),
    };
    for (const QString &line : expected) {
        // The multiline option lets ^ and $ match at each line of the output, so a value with
        // anything behind it fails.
        const QRegularExpression pattern(QLatin1Char('^') + line + QLatin1Char('$'),
                                         QRegularExpression::MultilineOption);
        QVERIFY2(pattern.match(out).hasMatch(), qPrintable(line + QStringLiteral("\n") + out));
    }
}

LUMO_TEST(TestExifWriter)
#include "tst_exifwriter.moc"
