/*
 * Builds small JPEG, PNG and TIFF files, some of them cut short or deliberately odd, and checks
 * which facts ETExifReader reports for each. In a typical row a fixture helper makes the bytes,
 * write() stores them in a temporary directory belonging to that row, and a reader made on the
 * path is compared with the expected values. Where a row compares the two, validity goes with
 * having found a capture time, so the size is checked apart from it. Expected log lines are
 * announced before the reader is made, because Qt Test matches only messages that arrive
 * afterwards. The orientation setting is shared by the whole process and is put back after each
 * row.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "hostilepictures.h"
#include "jpegfixtures.h"
#include "picturefixtures.h"

#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "items/etexifreader.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

using namespace JpegFixture;

namespace {

// A PNG of the picture as Qt writes it, its texts included.
QByteArray exifReaderTestPng(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The PNG with one more chunk right after its header chunk.
QByteArray exifReaderTestWithChunk(const QByteArray &png, const QByteArray &type, const QByteArray &data)
{
    // The cut at 33 is 8 + (4 + 4 + 13 + 4) and fits only a PNG whose first chunk is its header,
    // as in those Qt writes. The bytes on either side stay as they were, so the other chunks keep
    // valid check sums.
    const QByteArray chunk = PictureFixture::pngChunk(type, data);
    // Signature (8 bytes), then the header chunk: length, type, 13 bytes, check sum.
    return png.left(33) + chunk + png.mid(33);
}

// A zlib stream of the text, as zTXt and compressed iTXt chunks hold it.
QByteArray exifReaderTestDeflated(const QByteArray &text)
{
    // qCompress() puts the uncompressed length in four bytes before the zlib stream. PNG has no
    // such prefix, so it is dropped.
    return qCompress(text).mid(4);
}

// An uncompressed RGB TIFF picture in one strip; a capture time in an EXIF directory, a
// "DateTime" and a description in the main directory when given. Its orientation says 6.
QByteArray exifReaderTestTiff(bool bigEndian, const QSize &size, const QByteArray &originalTime,
                              const QByteArray &dateTime, const QByteArray &description)
{
    TiffBuilder t(bigEndian);
    QByteArray pixels;
    // Three bytes for each pixel, with the length given explicitly: 40 by 25 pixels make 3000
    // bytes, the number that tag 279 states below.
    for (int i = 0; i < size.width() * size.height(); ++i)
        pixels += QByteArray("\xC8\x28\x5A", 3);
    // Directory 0 is the main directory. Its entries are added in ascending tag order, the order
    // TIFF requires within a directory.
    t.addLong(0, 256, quint32(size.width()));
    t.addShort(0, 257, quint16(size.height()));
    // Bits per sample, one value each for red, green and blue, matching the 3 samples per pixel of
    // tag 277.
    t.addRaw(0, 258, TiffBuilder::Short, 3, t.u16(8) + t.u16(8) + t.u16(8));
    t.addShort(0, 259, 1);
    t.addShort(0, 262, 2);
    if (!description.isEmpty())
        t.addAscii(0, 270, description);
    t.addBlobOffset(0, 273, pixels);
    // The turn is written so that picturesOtherThanJpeg() can show it being ignored: the reader
    // must answer 0 for these files.
    t.addShort(0, 274, 6);
    t.addShort(0, 277, 3);
    // As many rows per strip as the picture is high makes a single strip, so one offset (273) and
    // one byte count (279) are enough.
    t.addShort(0, 278, quint16(size.height()));
    t.addLong(0, 279, quint32(pixels.size()));
    if (!dateTime.isEmpty())
        t.addAscii(0, 306, dateTime);
    // The capture time lives in a directory of its own, which the main directory reaches through
    // tag 34665. Without a time neither the link nor the directory is made, leaving "DateTime"
    // (306) as the only time the file can have.
    if (!originalTime.isEmpty()) {
        const int exif = t.addDirectory();
        t.addLink(0, 34665, exif);
        t.addAscii(exif, 36867, originalTime);
    }
    return t.build();
}

} // namespace

class TestExifReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending, and
    // runs that one once per row. Renaming one of a pair without the other leaves the test without
    // its rows.
    void standardFacts_data();
    void standardFacts();
    void orientations_data();
    void orientations();
    void orientationSettingOff();
    void isoBelowFiftyIsScaled();
    void captureTimes_data();
    void captureTimes();
    void otherEncodings_data();
    void otherEncodings();
    void unreadableFilesLogAndAreInvalid();
    void boundLogsOneLine();
    void picturesOtherThanJpeg_data();
    void picturesOtherThanJpeg();
    void rawFilesAreNotReadAsTiff();
    void cutAndOversizedPngChunks();
    void pngHeaderChunkComesFirst_data();
    void pngHeaderChunkComesFirst();

private:
    // Gives the full path of the new file, or an empty string when writing failed; the checks on
    // the reader then fail in place of an error here.
    QString write(const QString &name, const QByteArray &bytes);

    // Replaced in init(). Destroying the old object removes its directory with the files in it, so
    // no path may be kept from one row to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExifReader::initTestCase()
{
    // The settings read by the reader come with the shipped resources.
    ETPlatformIndependent::setResourceDirectory(QFileInfo(LumoTest::shippedResource(QStringLiteral("default.xml"))).path());
}

// Runs before every row, not just once per test function, so rows that use the same file name,
// such as "o.jpg", do not see each other's files.
void TestExifReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Qt Test calls this even after a failed check has left the test function early. Restoring the
// setting at the end of orientationSettingOff() would be skipped in that case, and later tests
// would read orientation 0.
void TestExifReader::cleanup()
{
    ETConfigGeneral::instance()->useExifOrientation = true;
}

QString TestExifReader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    return LumoTest::writeFile(path, bytes) ? path : QString();
}

void TestExifReader::standardFacts_data()
{
    QTest::addColumn<bool>("bigEndian");
    // The row names are the byte order marks of a TIFF header: II for little endian, MM for big
    // endian.
    QTest::newRow("II") << false;
    QTest::newRow("MM") << true;
}

void TestExifReader::standardFacts()
{
    QFETCH(bool, bigEndian);
    ExifOptions options;
    options.bigEndian = bigEndian;
    // The embedded thumbnail is a JPEG with a frame header of its own, 16 by 8. The expected 60 by
    // 40 below shows that the reader does not take the thumbnail's size for the picture's.
    options.thumbnail = encodeJpeg(colourPicture(16, 8));
    const ETExifReader reader(QFileInfo(write(QStringLiteral("Bild ä.jpg"), standardJpeg(options, 60, 40))));
    QVERIFY(reader.isValid());
    QCOMPARE(reader.make(), QStringLiteral("Lumo Test Camera"));
    QCOMPARE(reader.model(), QStringLiteral("LT-1 Mark II"));
    QCOMPARE(reader.dateTime(), QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5)));
    QCOMPARE(reader.width(), 60);
    QCOMPARE(reader.height(), 40);
    QCOMPARE(reader.orientation(), 6);
    QCOMPARE(reader.flash(), 1);
    QCOMPARE(reader.isoSpeed(), 100);
    // The expected values carry the f suffix because QCOMPARE wants both sides of one type. It
    // compares floats with a small relative tolerance, so a fraction need not come out bit for bit
    // the same.
    QCOMPARE(reader.exposureTime(), 0.004f);
    QCOMPARE(reader.aperture(), 2.8f);
    // A negative value: the EXIF exposure bias is a signed fraction, and reading it as unsigned
    // would give a huge positive number.
    QCOMPARE(reader.exposureBias(), -0.7f);
    QCOMPARE(reader.brightness(), 5.3f);
    QCOMPARE(reader.focalLength(), 50.0f);
    QCOMPARE(reader.subjectDistance(), 3.5f);
    QCOMPARE(reader.lightSource(), 1);
    QCOMPARE(reader.meteringMode(), 5);
    QCOMPARE(reader.exposureProgram(), 2);
    QCOMPARE(reader.compressionLevel(), 4);
    QCOMPARE(reader.focalPlaneXResolution(), 2500.0f);
    QCOMPARE(reader.focalPlaneYResolution(), 2500.0f);
    QCOMPARE(reader.focalPlaneUnit(), 0.3937007f);
    QCOMPARE(reader.xResolution(), 300.0f);
    QCOMPARE(reader.yResolution(), 300.0f);
    QCOMPARE(reader.resolutionUnit(), 1.0f);
}

void TestExifReader::orientations_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("read");
    // EXIF defines the values 1 to 8, and they are passed on unchanged. The neighbours on both
    // sides, 0 and 9, must both come back as 0.
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("%d", o) << o << o;
    QTest::newRow("0 is undefined") << 0 << 0;
    QTest::newRow("9 is undefined") << 9 << 0;
}

void TestExifReader::orientations()
{
    QFETCH(int, written);
    QFETCH(int, read);
    ExifOptions options;
    options.orientation = written;
    const ETExifReader reader(QFileInfo(write(QStringLiteral("o.jpg"), standardJpeg(options))));
    QCOMPARE(reader.orientation(), read);
    // An undefined orientation spoils nothing else.
    QVERIFY(reader.isValid());
}

void TestExifReader::orientationSettingOff()
{
    // standardFacts() gets orientation 6 from a fixture whose orientation is left at its default.
    // With the setting off the answer is 0, while the make is still read, so the setting must not
    // stop the whole read.
    ETConfigGeneral::instance()->useExifOrientation = false;
    const ETExifReader reader(QFileInfo(write(QStringLiteral("o.jpg"), standardJpeg())));
    QCOMPARE(reader.orientation(), 0);
    QCOMPARE(reader.make(), QStringLiteral("Lumo Test Camera"));
}

void TestExifReader::isoBelowFiftyIsScaled()
{
    ExifOptions options;
    // 1 is expected back as 200, but 50 as 50: the limit itself is not scaled, so the reader's
    // comparison has to be a strict "below 50".
    options.iso = 1;
    QCOMPARE(ETExifReader(QFileInfo(write(QStringLiteral("iso.jpg"), standardJpeg(options)))).isoSpeed(), 200);
    options.iso = 50;
    QCOMPARE(ETExifReader(QFileInfo(write(QStringLiteral("iso.jpg"), standardJpeg(options)))).isoSpeed(), 50);
}

void TestExifReader::captureTimes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("ordinary") << QByteArray("2006:07:14 18:30:05") << QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5));
    QTest::newRow("short numbers") << QByteArray("2006:7:4 8:3:5") << QDateTime(QDate(2006, 7, 4), QTime(8, 3, 5));
    QTest::newRow("all zeros") << QByteArray("0000:00:00 00:00:00") << QDateTime();
    // The form is right but there is no hour 25, so matching the pattern alone is not enough; the
    // time must also exist.
    QTest::newRow("no time of day") << QByteArray("2006:07:14 25:30:05") << QDateTime();
    QTest::newRow("dashes") << QByteArray("2006-07-14 18:30:05") << QDateTime();
    QTest::newRow("trailing text") << QByteArray("2006:07:14 18:30:0x") << QDateTime();
    // QByteArray("") is empty but not null, while QByteArray() in the next row is null. The two
    // rows rely on that difference to stand for an empty time and for none at all.
    QTest::newRow("empty") << QByteArray("") << QDateTime();
    QTest::newRow("missing") << QByteArray() << QDateTime();
}

void TestExifReader::captureTimes()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    ExifOptions options;
    options.dateTime = text;
    const ETExifReader reader(QFileInfo(write(QStringLiteral("time.jpg"), standardJpeg(options))));
    QCOMPARE(reader.dateTime(), expected);
    // Without a usable capture time the reader is invalid, yet the width below must still be
    // known. Callers can therefore not take an invalid reader to mean that the size is missing.
    QCOMPARE(reader.isValid(), expected.isValid());
    QCOMPARE(reader.width(), 48);
}

void TestExifReader::otherEncodings_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QSize>("size");
    // One colour component here and four in the CMYK row; the progressive row has a different
    // frame marker from a baseline JPEG. The reader must find the size in each of these frame
    // headers.
    QImage grey(30, 20, QImage::Format_Grayscale8);
    grey.fill(90);
    QTest::newRow("progressive") << encodeJpeg(colourPicture(50, 30), Encoding::Progressive) << QSize(50, 30);
    QTest::newRow("grey") << encodeJpeg(grey) << QSize(30, 20);
    QTest::newRow("CMYK") << cmykJpeg(24, 16) << QSize(24, 16);
}

void TestExifReader::otherEncodings()
{
    QFETCH(QByteArray, picture);
    QFETCH(QSize, size);
    // 0xE1 is the APP1 marker, under which JPEG files carry EXIF data. The same EXIF data goes
    // into every row, so the three different sizes expected below can come only from the pictures
    // themselves.
    const QByteArray exif = segment(0xE1, exifPayload(standardTiff()));
    const ETExifReader reader(QFileInfo(write(QStringLiteral("other.jpg"), insertAfterSoi(picture, exif))));
    QVERIFY(reader.isValid());
    QCOMPARE(QSize(reader.width(), reader.height()), size);
    QCOMPARE(reader.orientation(), 6);
}

void TestExifReader::unreadableFilesLogAndAreInvalid()
{
    // The loaders tell about a file they cannot use; the EXIF reader's lines are debug lines.
    const LumoTest::DebugLinesOn debugLines;
    const QString missing = m_dir->filePath(QStringLiteral("missing.jpg"));
    // An announced message that never arrives fails the test, so this line checks the log as well
    // as keeping it quiet.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Konnte Datei nicht öffnen: ") + missing));
    QVERIFY(!ETExifReader(QFileInfo(missing)).isValid());

    const QString fifo = m_dir->filePath(QStringLiteral("fifo.jpg"));
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // does here. A reader that simply opened the path would hang the test instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Konnte Datei nicht öffnen: ") + fifo));
    QVERIFY(!ETExifReader(QFileInfo(fifo)).isValid());

    // Cut inside the EXIF segment: the read fails and says why.
    const QByteArray jpeg = standardJpeg();
    const QString cut = write(QStringLiteral("cut.jpg"), jpeg.left(100));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Konnt kein Exif aus der Datei lesen: ") + cut));
    QTest::ignoreMessage(QtDebugMsg, "Premature end of file?");
    // The braces are needed: with round brackets, reader(QFileInfo(cut)) would declare a function
    // taking a parameter named cut. Readers made directly from a call to write() do not have this
    // ambiguity.
    const ETExifReader reader{QFileInfo(cut)};
    QVERIFY(!reader.isValid());
    QVERIFY(reader.make().isEmpty());

    // Cut after the frame header: what was read stands.
    const QString late = write(QStringLiteral("late.jpg"), jpeg.left(endOfFrameHeader(jpeg) + 2));
    // The same two lines are logged as for the unusable file above, but this reader is valid. The
    // log tells that reading stopped early, not that nothing was found.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Konnt kein Exif aus der Datei lesen: ") + late));
    QTest::ignoreMessage(QtDebugMsg, "Premature end of file?");
    QVERIFY(ETExifReader(QFileInfo(late)).isValid());
}

void TestExifReader::boundLogsOneLine()
{
    TiffBuilder t(false);
    t.addAscii(0, 271, "Loop");
    // Directory 0 names itself as the next one, so following the links without a bound would never
    // end. The make entered before it must survive the stop.
    t.setNext(0, 0);
    const QString path =
        write(QStringLiteral("loop.jpg"), insertAfterSoi(encodeJpeg(colourPicture(8, 8)), segment(0xE1, exifPayload(t.build()))));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(path + QStringLiteral(": EXIF read stopped at a bound: EXIF directories link in a loop")));
    QCOMPARE(ETExifReader(QFileInfo(path)).make(), QStringLiteral("Loop"));
}

void TestExifReader::picturesOtherThanJpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("make");

    // The possible sources of a time get different values (2006 for EXIF, 2001 for the PNG text or
    // the TIFF's own time, 2009 for a "DateTime" that must lose), so a wrong choice shows in the
    // comparison.
    const QDateTime exifTime(QDate(2006, 7, 14), QTime(18, 30, 5));
    const QDateTime pngTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    const QByteArray description = "A holiday picture at the sea, described at more length than forty characters";
    QImage picture = colourPicture(30, 20);
    // Encoded before the texts are set on the picture. Taken later, it would hold a creation time
    // of its own and spoil the rows that add one as a chunk, as well as the row without metadata.
    const QByteArray plainPng = exifReaderTestPng(picture);
    picture.setText(QStringLiteral("Creation Time"), QStringLiteral("2001:02:03 04:05:06"));
    picture.setText(QStringLiteral("Description"), QString::fromLatin1(description));
    QTest::newRow("PNG, time and description as Qt writes them")
        << "texts.png" << exifReaderTestPng(picture) << QSize(30, 20) << pngTime << QString();
    // The lengths are explicit because the data contains null bytes, at which a plain literal
    // would end. Here 15 is the 13 letters of the keyword, its null and the compression method.
    QTest::newRow("PNG, compressed ISO time")
        << "ztxt.png"
        << exifReaderTestWithChunk(plainPng, "zTXt",
                                   QByteArray("Creation Time\0\0", 15) + exifReaderTestDeflated("2001-02-03T04:05:06"))
        << QSize(30, 20) << pngTime << QString();
    // The 20 bytes are the keyword with its null (14), the compression flag and method (2), "en"
    // with its null (3) and an empty translated keyword (1). The text gives its time in GMT, so
    // the expected value is converted to local time and holds in any time zone.
    QTest::newRow("PNG, international text in the mail form")
        << "itxt.png"
        << exifReaderTestWithChunk(plainPng, "iTXt",
                                   QByteArray("Creation Time\0\0\0en\0\0", 20) + "Sat, 03 Feb 2001 04:05:06 GMT")
        << QSize(30, 20) << QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC).toLocalTime() << QString();
    // The EXIF chunk's time comes before the text's, wherever the text stands.
    QTest::newRow("PNG, EXIF chunk")
        << "exif.png" << exifReaderTestWithChunk(exifReaderTestPng(picture), "eXIf", standardTiff()) << QSize(30, 20)
        << exifTime << QStringLiteral("Lumo Test Camera");
    QTest::newRow("PNG without metadata") << "plain.png" << plainPng << QSize(30, 20) << QDateTime() << QString();

    QByteArray qtTiff;
    QBuffer buffer(&qtTiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // Qt writes TIFF only where its image format plugin is installed; without it the write returns
    // false and the test fails here.
    QVERIFY(writer.write(colourPicture(70, 50)));
    QTest::newRow("TIFF as Qt writes it") << "qt.tif" << qtTiff << QSize(70, 50) << QDateTime() << QString();
    // Three things at once: a suffix in capitals, big endian data, and two times of which the EXIF
    // one must win over the 2009 one.
    QTest::newRow("TIFF with an EXIF capture time")
        << "camera.TIFF" << exifReaderTestTiff(true, QSize(40, 25), "2006:07:14 18:30:05", "2009:01:01 10:00:00", description)
        << QSize(40, 25) << exifTime << QString();
    QTest::newRow("TIFF with its own time only")
        << "scan.tif" << exifReaderTestTiff(false, QSize(25, 40), QByteArray(), "2001:02:03 04:05:06", description)
        << QSize(25, 40) << pngTime << QString();
}

void TestExifReader::picturesOtherThanJpeg()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QDateTime, time);
    QFETCH(QString, make);
    // The fixture is a picture Qt reads as such.
    QCOMPARE(QImage::fromData(bytes).size(), size);
    const ETExifReader reader(QFileInfo(write(name, bytes)));
    QCOMPARE(QSize(reader.width(), reader.height()), size);
    QCOMPARE(reader.dateTime(), time);
    // The rows without a time, plain PNG and TIFF as Qt writes it, must be invalid and still have
    // passed the size check above.
    QCOMPARE(reader.isValid(), time.isValid());
    QCOMPARE(reader.make(), make);
    // Only JPEG pictures are turned.
    QCOMPARE(reader.orientation(), 0);
}

void TestExifReader::rawFilesAreNotReadAsTiff()
{
    const LumoTest::DebugLinesOn debugLines;
    // A raw file's first directory may describe a small preview, not the picture.
    const QString path = write(QStringLiteral("camera.nef"),
                               exifReaderTestTiff(false, QSize(16, 12), "2006:07:14 18:30:05", QByteArray(), QByteArray()));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Konnt kein Exif aus der Datei lesen: ") + path));
    QTest::ignoreMessage(QtDebugMsg, "");
    const ETExifReader reader{QFileInfo(path)};
    QVERIFY(!reader.isValid());
    QCOMPARE(reader.width(), 0);
    QVERIFY(!reader.dateTime().isValid());
}

void TestExifReader::cutAndOversizedPngChunks()
{
    const LumoTest::DebugLinesOn debugLines;
    QImage picture = colourPicture(30, 20);
    picture.setText(QStringLiteral("Creation Time"), QStringLiteral("2001:02:03 04:05:06"));
    const QByteArray png = exifReaderTestPng(picture);

    // Cut inside the image data: the header and the time read before it stand.
    const QString cut = write(QStringLiteral("cut.png"), png.left(png.indexOf("IDAT") + 10));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Konnt kein Exif aus der Datei lesen: ") + cut));
    QTest::ignoreMessage(QtDebugMsg, "Premature end of file?");
    const ETExifReader reader{QFileInfo(cut)};
    QVERIFY(reader.isValid());
    QCOMPARE(reader.dateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));

    // A text chunk above the bound is skipped, and says so.
    const QByteArray huge = QByteArray("Creation Time\0", 14) + QByteArray(70000, ' ') + "2001:02:03 04:05:06";
    const QString oversized = write(QStringLiteral("huge.png"), exifReaderTestWithChunk(exifReaderTestPng(colourPicture(30, 20)), "tEXt", huge));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(oversized + QStringLiteral(": EXIF read stopped at a bound: a PNG chunk of more than 64 KB")));
    const ETExifReader skipped{QFileInfo(oversized)};
    QCOMPARE(skipped.width(), 30);
    QVERIFY(!skipped.dateTime().isValid());
}

void TestExifReader::pngHeaderChunkComesFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::newRow("a second header chunk claiming 2^31 - 1") << HostilePicture::secondHeaderPng() << QSize(1, 1);
    const QByteArray dated = HostilePicture::datedPng(3, 2);
    // The text chunk moved before the header chunk.
    const qsizetype text = dated.indexOf("tEXt") - 4;
    // Signature, everything from the text chunk up to the image data, what stood before the text,
    // then the rest. Whole chunks move, so their check sums stay right and only the order is
    // wrong.
    const QByteArray textFirst = dated.left(8) + dated.mid(text, dated.indexOf("IDAT") - 4 - text)
                                 + dated.mid(8, text - 8) + dated.mid(dated.indexOf("IDAT") - 4);
    QTest::newRow("the header chunk after the text") << textFirst << QSize(0, 0);
}

// A PNG's header chunk is its first; one anywhere else describes no picture of this file.
void TestExifReader::pngHeaderChunkComesFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const ETExifReader reader{QFileInfo(write(QStringLiteral("header.png"), bytes))};
    QCOMPARE(QSize(reader.width(), reader.height()), size);
    // Both rows expect the time, even the one whose size is 0 by 0: a misplaced header chunk costs
    // the size but does not stop the reading of the text.
    QCOMPARE(reader.dateTime(), QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5)));
}

LUMO_TEST(TestExifReader)
#include "tst_exifreader.moc"
