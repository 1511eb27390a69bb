/*
 * Checks how pictures are decoded through ETPictureFileReader and ETImaging, with PNG, TIFF, JPEG,
 * JPEG 2000 and PSD files made for each case. A method ending in _data fills a table, and Qt Test
 * runs the method of the same name once for each row, in a fresh folder. A run writes its file
 * there, decodes it by one or more roads, whole or to fit a small size, and compares sizes,
 * pixels, refusals or what was printed. Tests that need ImageMagick's convert are skipped where it
 * is missing. The error descriptor, Qt's message handler and the environment belong to the whole
 * process, so they are redirected only around the decoding.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "hostilepictures.h"
#include "picturefixtures.h"
#include "tifffixtures.h"

#include "core/etrundirectory.h"
#include "platform/imaging/etimaging.h"
#include "platform/imaging/etmagickreader.h"
#include "platform/imaging/etpicturebands.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/imaging/etpngreader.h"
#include "platform/jpegcodec/etjpeg.h"
#include "platform/jpegcodec/etjpeg2000.h"
#include "platform/picturebasics/etcmyk.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Three channels far apart, so that swapped channels or a picture left black or white miss it even
// at the widest tolerance used here, 12.
const QColor kReaderColour(200, 40, 90);

// The tolerance holds for each channel on its own, bounds included: against a red of 200, a
// tolerance of 12 accepts 188 to 212. Alpha is not looked at, so callers that need an opaque pixel
// check qAlpha() besides.
bool readerNearColour(QRgb pixel, QColor colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// A PNG of 2 by 2 pixels of the colour with the chunks given placed before its data.
QByteArray readerPng(const QByteArray &chunks)
{
    using PictureFixture::pngChunk;
    // IHDR has 13 bytes: width and height as big endian numbers of 32 bits, then five single
    // bytes. The last three stay zero, which chooses deflate, the standard filters and no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(2, header.data());
    qToBigEndian<quint32>(2, header.data() + 4);
    header[8] = 8;
    header[9] = 2; // RGB
    // Each row starts with a filter byte, zero for unfiltered, so two rows of two pixels make 2 *
    // (1 + 6) = 14 bytes before compression.
    QByteArray rows;
    for (int y = 0; y < 2; ++y) {
        rows.append('\0');
        for (int x = 0; x < 2; ++x)
            rows.append(char(kReaderColour.red()))
                .append(char(kReaderColour.green()))
                .append(char(kReaderColour.blue()));
    }
    // The chunks under test stand between IHDR and IDAT, so a reader meets them before any pixel
    // data. qCompress() puts four bytes of length in front of the zlib stream, and a PNG wants the
    // bare stream, hence mid(4).
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + chunks
           + pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", {});
}

// Megabytes of text that deflate to a few kilobytes.
QByteArray readerDeflated(qsizetype bytes)
{
    // One letter repeated comes close to the best ratio deflate can reach, about 1000 to 1, so 7
    // MiB shrink to some 7 KB. The four bytes of length go, so that the stream can stand in a
    // chunk.
    return qCompress(QByteArray(bytes, 'A'), 9).mid(4);
}

// What the code below writes to the terminal's error output, on the descriptor itself (libtiff
// writes there, not through Qt).
class ReaderStderrCapture
{
public:
    // Whatever stdio still holds is flushed first, or it would land in the file and count as
    // output of the code under test. The descriptor is duplicated before dup2() replaces it, as
    // the copy is the way back to the terminal.
    ReaderStderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = ::open(QFile::encodeName(m_folder.filePath(QStringLiteral("stderr"))).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(m_file, STDERR_FILENO);
    }
    // A failed QVERIFY returns from the test at once; the destructor then gives the descriptor
    // back even where text() was not reached. It runs before m_folder is removed with the file in
    // it.
    ~ReaderStderrCapture() { restore(); }
    // Ends the capture, then reads the file: what is written afterwards goes to the terminal
    // again. A file that cannot be opened gives a text that is not empty, so a comparison with an
    // empty QByteArray fails instead of passing for silence.
    QByteArray text()
    {
        restore();
        QFile file(m_folder.filePath(QStringLiteral("stderr")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not captured)");
    }

private:
    // Does its work once. m_saved at -1 marks it as done, so the destructor after text() does not
    // close the descriptors a second time, when their numbers may already belong to other files.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Output still in stdio's buffer belongs to the capture and must reach the file before the
        // descriptor changes back.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_file);
        m_saved = -1;
    }
    QTemporaryDir m_folder;
    // The copy of the original error descriptor, owned by this object; -1 when there is nothing to
    // restore.
    int m_saved = -1;
    int m_file = -1;
};

} // namespace

// Qt Test finds the private slots by name through the meta object, so a slot and its _data partner
// must keep matching names. The names and types in addColumn() and QFETCH() have to match as well;
// a mismatch shows only when the test runs.
class TestPictureReaders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void textChunksCostNothing_data();
    void textChunksCostNothing();
    void sixteenBitsAreReadAtEight_data();
    void sixteenBitsAreReadAtEight();
    void cmykTiffIsColouredAsCmykJpeg_data();
    void cmykTiffIsColouredAsCmykJpeg();
    void otherTiffKindsAreRead_data();
    void otherTiffKindsAreRead();
    void unreadableTiffIsQuiet();
    void extraSamplesStayWithinThePixel_data();
    void extraSamplesStayWithinThePixel();
    void damagedTiffIsRefused_data();
    void damagedTiffIsRefused();
    void reducedWhileRead_data();
    void reducedWhileRead();
    void interlacedReadsAsPlain_data();
    void interlacedReadsAsPlain();
    void reducedShowsWhatTheWholeShows_data();
    void reducedShowsWhatTheWholeShows();
    void jpegIsNeverQts_data();
    void jpegIsNeverQts();
    void jpeg2000ReducedWhileRead();
    void bandsAverageSquares();
    void pixelCacheStaysInTheRunDirectory();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }
    // Replaced by init(), which deletes the folder of the run before with its files; the last one
    // goes with this object. Rows can therefore use the same file name again.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Called before each row too, not just once a method. When the check fails, Qt Test leaves the
// test function out, so the tests can use path() without a check of their own.
void TestPictureReaders::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// The second column is the key whose text must be gone afterwards. It is empty for the colour
// profile, which has no text to ask for, and the test then leaves that check out.
void TestPictureReaders::textChunksCostNothing_data()
{
    using PictureFixture::pngChunk;
    QTest::addColumn<QByteArray>("chunks");
    QTest::addColumn<QString>("droppedKey");
    // 7 << 20 is 7340032 bytes. A larger text could be dropped by libpng's cap and would then tell
    // nothing about the reader's own bound.
    const QByteArray bomb = readerDeflated(qsizetype(7) << 20);
    // Each inflates to 7 MiB, under libpng's own cap of 8 MB a chunk.
    QByteArray zText;
    // Three chunks under one key come to 21 MiB together, while each alone stays below that cap.
    for (int i = 0; i < 3; ++i)
        zText += pngChunk("zTXt", QByteArray("Comment") + '\0' + '\0' + bomb);
    QTest::newRow("compressed text") << zText << QStringLiteral("Comment");
    // An iTXt chunk holds the key, a NUL, the compression flag (1 here), the method 0, the
    // language, a NUL, the translated key (empty here), a NUL and the text. The NULs are added as
    // single chars, since a string literal would end at the first of them.
    QTest::newRow("compressed international text")
        << pngChunk("iTXt", QByteArray("Title") + '\0' + '\1' + '\0' + "de" + '\0' + '\0' + bomb)
        << QStringLiteral("Title");
    QTest::newRow("compressed colour profile")
        << pngChunk("iCCP", QByteArray("profile") + '\0' + '\0' + bomb) << QString();
    // The text alone is one byte over kMaxChunkBytes, and the key with its NUL adds 12 more, so
    // the chunk is past the bound whether or not the key is counted.
    QTest::newRow("plain text past the bound")
        << pngChunk("tEXt", QByteArray("Description") + '\0' + QByteArray(ETPngReader::kMaxChunkBytes + 1, 'x'))
        << QStringLiteral("Description");
}

// The small text and the large chunks stand in one file. The reader has to keep the one and drop
// the others, so a reader that ignored text altogether would fail here as well.
void TestPictureReaders::textChunksCostNothing()
{
    QFETCH(QByteArray, chunks);
    QFETCH(QString, droppedKey);
    using PictureFixture::pngChunk;
    // The thumbnail cache's small text stays, for its check of the file's time.
    const QByteArray kept = pngChunk("tEXt", QByteArray("Thumb::MTime") + '\0' + "1700000000");
    const QString file = path(QStringLiteral("text.png"));
    QVERIFY(LumoTest::writeFile(file, readerPng(kept + chunks)));

    const QImage picture = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(picture.size(), QSize(2, 2));
    QVERIFY(readerNearColour(picture.pixel(1, 1), kReaderColour, 0));
    QCOMPARE(picture.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));
    if (!droppedKey.isEmpty())
        QVERIFY(picture.text(droppedKey).isEmpty());
    // text() without a key joins all texts of the picture, so this also finds a large text that
    // was kept under some other key.
    QVERIFY(picture.text().size() < 1024);
    QCOMPARE(ETImaging::read(file).size(), QSize(2, 2));
}

void TestPictureReaders::sixteenBitsAreReadAtEight_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("PNG RGB") << QStringLiteral("a.png") << QStringList{QStringLiteral("-depth"), QStringLiteral("16")};
    QTest::newRow("PNG RGBA") << QStringLiteral("b.png")
                              << QStringList{QStringLiteral("-alpha"), QStringLiteral("on"), QStringLiteral("-depth"),
                                             QStringLiteral("16")};
    QTest::newRow("PNG grey") << QStringLiteral("c.png")
                              << QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray"),
                                             QStringLiteral("-depth"), QStringLiteral("16")};
    QTest::newRow("TIFF RGB, deflated")
        << QStringLiteral("d.tif")
        << QStringList{QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-compress"),
                       QStringLiteral("zip")};
    QTest::newRow("TIFF RGBA") << QStringLiteral("e.tif")
                               << QStringList{QStringLiteral("-alpha"), QStringLiteral("on"), QStringLiteral("-depth"),
                                              QStringLiteral("16")};
    QTest::newRow("TIFF grey") << QStringLiteral("f.tif")
                               << QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray"),
                                              QStringLiteral("-depth"), QStringLiteral("16")};
}

void TestPictureReaders::sixteenBitsAreReadAtEight()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    if (!PictureFixture::haveTool(QStringLiteral("convert")))
        QSKIP("ImageMagick's convert is not installed");
    const QString file = path(name);
    // The grey rows start from equal channels: turning 200, 40, 90 to grey would give a value that
    // depends on the weights of the conversion, while 130 stays 130.
    const QColor colour = options.contains(QStringLiteral("Gray")) ? QColor(130, 130, 130) : kReaderColour;
    QVERIFY(PictureFixture::magickPicture(file, QSize(40, 30), colour, options));
    // Each decode holds 8 bits a channel, never the file's 16.
    const QImage picture = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(picture.size(), QSize(40, 30));
    // Both formats hold four bytes a pixel, so a result in RGBA64 or Grayscale16 fails here. The
    // tolerance of 1 below leaves room for rounding on the way from 16 bits to 8.
    QVERIFY2(picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32,
             qPrintable(QString::number(picture.format())));
    QVERIFY2(readerNearColour(picture.pixel(20, 15), colour, 1),
             qPrintable(QString::number(picture.pixel(20, 15), 16)));
    QCOMPARE(qAlpha(picture.pixel(20, 15)), 255);
}

void TestPictureReaders::cmykTiffIsColouredAsCmykJpeg_data()
{
    QTest::addColumn<QStringList>("options");
    // The row's own options come ahead of the shared ones, so convert applies -depth or -alpha
    // before it changes the picture to CMYK.
    const auto options = [](const char *compression, QStringList more = {}) {
        return more + QStringList{QStringLiteral("-colorspace"), QStringLiteral("CMYK"), QStringLiteral("-compress"),
                                  QString::fromLatin1(compression)};
    };
    QTest::newRow("uncompressed") << options("None");
    QTest::newRow("LZW") << options("LZW");
    QTest::newRow("deflated") << options("Zip");
    QTest::newRow("16 bits, LZW") << options("LZW", {QStringLiteral("-depth"), QStringLiteral("16")});
    QTest::newRow("with alpha, LZW") << options("LZW", {QStringLiteral("-alpha"), QStringLiteral("on")});
}

void TestPictureReaders::cmykTiffIsColouredAsCmykJpeg()
{
    QFETCH(QStringList, options);
    if (!PictureFixture::haveTool(QStringLiteral("convert")))
        QSKIP("ImageMagick's convert is not installed");
    // As a scanner writes it.
    const QString tiff = path(QStringLiteral("scan.tif"));
    QVERIFY(PictureFixture::magickPicture(tiff, QSize(40, 30), kReaderColour, options));
    // The inks as the file holds them, at 8 bits.
    const QString ink8 = QStringLiteral("%[fx:int(255*u.%1+.5)]");
    const QString format = QStringList{ink8.arg(QLatin1Char('r')), ink8.arg(QLatin1Char('g')),
                                       ink8.arg(QLatin1Char('b')), ink8.arg(QLatin1Char('k'))}
                               .join(QLatin1Char(','));
    const QByteArray inks = PictureFixture::runTool(QStringLiteral("convert"),
                                                    {tiff, QStringLiteral("-format"), format, QStringLiteral("info:")});
    // The answer has the form 10,20,30,40. Any other count stops the test before the list is
    // indexed.
    const QList<QByteArray> ink = inks.split(',');
    QCOMPARE(ink.size(), 4);
    // The expected colour comes from the inks in the file and etRgbFromCmyk(), so the reader is
    // held to that conversion and not to ImageMagick's own way back to RGB.
    const QColor expected = QColor(etRgbFromCmyk(ink[0].toInt(), ink[1].toInt(), ink[2].toInt(), ink[3].toInt()));

    // Both readings have to be done before text() is called, as that ends the capture.
    ReaderStderrCapture errors;
    QSize full;
    const QImage picture = ETImaging::read(tiff, ETImaging::FullPicture, QSize(), &full);
    const QImage thumbnail = ETImaging::read(tiff, ETImaging::Thumbnail, QSize(8, 8));
    QCOMPARE(errors.text(), QByteArray());
    QCOMPARE(picture.size(), QSize(40, 30));
    QCOMPARE(full, QSize(40, 30));
    QVERIFY2(readerNearColour(picture.pixel(20, 15), expected, 1),
             qPrintable(QString::number(picture.pixel(20, 15), 16)));
    // The narrow check above compares with a computed value; this wide one compares with the
    // colour that went in. A mistake shared by the reader and the expectation, such as inverted
    // inks, would pass the first and fail here.
    QVERIFY(readerNearColour(picture.pixel(20, 15), kReaderColour, 12));
    QVERIFY(!thumbnail.isNull());
    QVERIFY(readerNearColour(thumbnail.pixel(0, 0), expected, 1));
}

// The tolerance is 0 where no rounding or loss is expected, 6 for the lossy JPEG compression and 1
// for the way from 16 bits to 8.
void TestPictureReaders::otherTiffKindsAreRead_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("tolerance");
    // Splits at each space, so no single option in these texts may contain one.
    const auto list = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("palette") << list("-type Palette") << kReaderColour << 0;
    QTest::newRow("bilevel, fax compression") << list("-monochrome -compress Group4") << QColor(Qt::white) << 0;
    QTest::newRow("tiles") << list("-define tiff:tile-geometry=16x16") << kReaderColour << 0;
    QTest::newRow("planes") << list("-interlace plane") << kReaderColour << 0;
    QTest::newRow("YCbCr, JPEG compression") << list("-compress JPEG") << kReaderColour << 6;
    QTest::newRow("16 bits, tiles") << list("-depth 16 -define tiff:tile-geometry=16x16") << kReaderColour << 1;
}

void TestPictureReaders::otherTiffKindsAreRead()
{
    QFETCH(QStringList, options);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);
    if (!PictureFixture::haveTool(QStringLiteral("convert")))
        QSKIP("ImageMagick's convert is not installed");
    const QString file = path(QStringLiteral("kind.tif"));
    // White, with a block of the colour from the middle to the lower right corner.
    const QColor fill = colour == QColor(Qt::white) ? QColor(Qt::black) : colour;
    QVERIFY(PictureFixture::magickPicture(file, QSize(40, 30), QColor(Qt::white),
                                          QStringList{QStringLiteral("-fill"), fill.name(),
                                                      QStringLiteral("-draw"), QStringLiteral("rectangle 20,15 39,29")}
                                              + options));
    const QImage picture = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(picture.size(), QSize(40, 30));
    // Rows as stored: the block stays at the lower right.
    QVERIFY2(readerNearColour(picture.pixel(2, 2), Qt::white, tolerance),
             qPrintable(QString::number(picture.pixel(2, 2), 16)));
    // The block covers columns 20 to 39 and rows 15 to 29. A picture flipped from left to right or
    // from top to bottom would show white at (35, 25).
    QVERIFY2(readerNearColour(picture.pixel(35, 25), fill, tolerance),
             qPrintable(QString::number(picture.pixel(35, 25), 16)));
    QCOMPARE(qAlpha(picture.pixel(35, 25)), 255);
}

void TestPictureReaders::unreadableTiffIsQuiet()
{
    // A TIFF header whose directory lies past the end, and one with a damaged strip.
    const QString cut = path(QStringLiteral("cut.tif"));
    // The header is little endian: II, the number 42, then the directory's offset, FF FF 00 00,
    // which is 65535 in a file of 8 + 100 = 108 bytes. The length 8 is given because the literal
    // contains NULs.
    QVERIFY(LumoTest::writeFile(cut, QByteArray("II*\0\xFF\xFF\0\0", 8) + QByteArray(100, 'x')));
    QImage whole(64, 64, QImage::Format_RGB32);
    whole.fill(kReaderColour);
    const QString damaged = path(QStringLiteral("damaged.tif"));
    QImageWriter writer(damaged, "tiff");
    writer.setCompression(1); // LZW
    QVERIFY(writer.write(whole));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The 8 bytes of the header stay, so the file still begins as a TIFF. Everything from there to
    // the middle becomes FF, and the second half keeps what was written.
    for (qsizetype i = 8; i < bytes.size() / 2; ++i)
        bytes[i] = char(0xFF);
    // The bytes go back at the same length from the start, so the offsets stored in the file still
    // point where they did. Closing writes out what is buffered before the readers open the file
    // by its name.
    QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();

    // Both watches start after the files are made, so a message from the writing cannot count
    // against the readers.
    const LumoTest::WarningWatch warnings;
    ReaderStderrCapture errors;
    QVERIFY(ETPictureFileReader::readWithinPixelBound(cut).isNull());
    QVERIFY(ETImaging::read(cut).isNull());
    QVERIFY(ETImaging::read(damaged).isNull());
    QCOMPARE(errors.text(), QByteArray());
    // Naming the file is the loaders' part, once; the reader adds no warning of its own.
    QCOMPARE(warnings.lines(), QStringList());
}

void TestPictureReaders::extraSamplesStayWithinThePixel_data()
{
    using namespace TiffFixture;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("colour"); // invalid: refused, as libtiff refuses it
    const auto file = [](const Shape &shape) { return tiff(shape, flatSamples(shape)); };
    const QColor rgb(10, 20, 30);
    const QColor grey(90, 90, 90);
    // What the fuzzer found: read, these made the reader take the next pixel's first
    // sample for alpha, and the last pixel's from past the row.
    QTest::newRow("RGB, alpha past the samples") << file(alphaPastTheSamples(Rgb, 8)) << QColor();
    // libtiff turns none of these into colours; Qt's reader, which is asked after it for what
    // it cannot, reads three samples of 16 bits without a word about the others.
    QTest::newRow("RGB of 16 bits, alpha past the samples") << file(alphaPastTheSamples(Rgb, 16)) << rgb;
    QTest::newRow("RGB, associated alpha past the samples")
        << file(alphaPastTheSamples(Rgb, 8, AssociatedAlpha)) << QColor();
    QTest::newRow("grey, alpha past the samples") << file(alphaPastTheSamples(MinIsBlack, 8)) << grey;
    QTest::newRow("grey of 16 bits, alpha past the samples") << file(alphaPastTheSamples(MinIsBlack, 16)) << grey;
    // libtiff's own formula for the inks, not the one of CMYK JPEGs.
    QTest::newRow("CMYK, alpha past the samples") << file(alphaPastTheSamples(Separated, 8)) << QColor(206, 198, 189);
    // Two samples a pixel leave room for one alpha after the grey, yet two are declared: the first
    // has its place, the second lies past the pixel.
    Shape twice = alphaPastTheSamples(MinIsBlack, 8);
    twice.samples = 2;
    twice.extraSamples = {UnassociatedAlpha, UnassociatedAlpha};
    QTest::newRow("grey, two alphas for one extra sample") << file(twice) << grey;
    // Sound files of the same kinds.
    Shape alpha = alphaPastTheSamples(Rgb, 8);
    // The fourth sample gives the declared alpha its place. file() builds the bytes at once, so
    // the change to 16 bits below does not reach the row already added.
    alpha.samples = 4;
    QTest::newRow("RGB with alpha") << file(alpha) << rgb;
    alpha.bits = 16;
    QTest::newRow("RGB of 16 bits with alpha") << file(alpha) << rgb;
    Shape other = alphaPastTheSamples(Rgb, 8, Unspecified);
    other.samples = 4;
    QTest::newRow("RGB with a sample of no meaning") << file(other) << rgb;
}

void TestPictureReaders::extraSamplesStayWithinThePixel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, colour);
    const QString file = path(QStringLiteral("extra.tif"));
    QVERIFY(LumoTest::writeFile(file, bytes));
    const QList<QImage> readings = {ETPictureFileReader::readWithinPixelBound(file),
                                    ETPictureFileReader::readWithinPixelBound(file, nullptr, QSize(8, 8)),
                                    ETImaging::read(file), ETImaging::read(file, ETImaging::Thumbnail, QSize(8, 8))};
    for (const QImage &picture : readings) {
        // An invalid colour asks for a null picture from all four readings, a valid one for a
        // picture from all four. One road that is more lenient than the others fails here.
        QCOMPARE(picture.isNull(), !colour.isValid());
        if (picture.isNull())
            continue;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                // Every pixel is looked at, since a mistake at the end of a row could show in the
                // last column alone. In the RGB files, the next pixel's first sample taken for
                // alpha would be 10 and not 255.
                QVERIFY2(readerNearColour(pixel, colour, 1) && qAlpha(pixel) == 255,
                         qPrintable(QStringLiteral("%1 at %2, %3").arg(pixel, 8, 16).arg(x).arg(y)));
            }
        }
    }
}

void TestPictureReaders::damagedTiffIsRefused_data()
{
    using namespace TiffFixture;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("damaged");
    // Takes the shape by value, so the changes stay out of the base shapes that several rows
    // share. The list names strips or tiles by index, counted from 0 and running on from one plane
    // to the next.
    const auto file = [](Shape shape, QList<int> pastTheEnd) {
        shape.size = QSize(64, 48);
        shape.deflated = true;
        shape.pastTheEnd = pastTheEnd;
        return tiff(shape, flatSamples(shape));
    };
    Shape strips;
    Shape tiles;
    tiles.tile = QSize(16, 16); // 4 by 3 tiles
    Shape planes;
    planes.planes = true; // 6 strips a plane
    Shape tiledPlanes = tiles;
    tiledPlanes.planes = true;
    QTest::newRow("strips, half past the end") << file(strips, {3, 4, 5}) << true;
    QTest::newRow("tiles, half past the end") << file(tiles, {6, 7, 8, 9, 10, 11}) << true;
    QTest::newRow("tiles, the last past the end") << file(tiles, {11}) << true;
    // With 6 strips a plane, the first plane has the indices 0 to 5, the second 6 to 11 and the
    // third 12 to 17. Red and green are whole here and only blue is lost.
    QTest::newRow("planes, the third past the end") << file(planes, {12, 13, 14, 15, 16, 17}) << true;
    // 4 by 3 tiles make 12 a plane, so the third plane has the indices 24 to 35, and 30 lies in
    // its second row of tiles.
    QTest::newRow("tiled planes, a tile of the third past the end") << file(tiledPlanes, {30}) << true;
    QTest::newRow("grey tiles, one past the end") << file([] {
        Shape grey;
        grey.photometric = MinIsBlack;
        grey.samples = 1;
        grey.tile = QSize(16, 16);
        return grey;
    }(), {5}) << true;
    // The same layouts without damage: a reader that refused tiles or planes altogether would pass
    // the rows above and fail these.
    QTest::newRow("tiles, whole") << file(tiles, {}) << false;
    QTest::newRow("planes, whole") << file(planes, {}) << false;
    QTest::newRow("tiled planes, whole") << file(tiledPlanes, {}) << false;
}

void TestPictureReaders::damagedTiffIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, damaged);
    const QString file = path(QStringLiteral("damaged.tif"));
    QVERIFY(LumoTest::writeFile(file, bytes));
    // Every road: the whole picture, the reduced one, and the general picture library's
    // reading for the loaders and the thumbnails.
    ReaderStderrCapture errors;
    const QList<QImage> readings = {ETPictureFileReader::readWithinPixelBound(file),
                                    ETPictureFileReader::readWithinPixelBound(file, nullptr, QSize(8, 8)),
                                    ETImaging::read(file), ETImaging::read(file, ETImaging::Thumbnail, QSize(8, 8))};
    QCOMPARE(errors.text(), QByteArray());
    for (const QImage &picture : readings) {
        // One missing part is enough for a refusal: a picture with a blank area in place of the
        // lost tile would not be null and so fails.
        QCOMPARE(picture.isNull(), damaged);
        if (!damaged)
            QVERIFY(readerNearColour(picture.pixel(picture.width() - 1, picture.height() - 1), QColor(10, 20, 30), 0));
    }
}

// In these rows the factor is the longer side over the wanted one, rounded down, and the reduced
// sides are rounded up. For 1000 x 750 into 120 x 120, 1000 / 120 gives 8, then 1000 / 8 = 125 and
// 750 / 8 = 93.75, which becomes 94. The result may thus be a little larger than the size asked
// for.
void TestPictureReaders::reducedWhileRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options"); // empty: written by Qt
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("fitInto");
    QTest::addColumn<QSize>("reduced");
    const auto list = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    const QSize size(1000, 750);
    const QSize thumbnail(120, 120);
    const QSize reduced(125, 94); // by 8, so that the longer side fits
    QTest::newRow("PNG for a thumbnail") << QStringLiteral("a.png") << QStringList() << size << thumbnail << reduced;
    QTest::newRow("PNG for half its size") << QStringLiteral("b.png") << QStringList() << size << QSize(400, 300)
                                           << QSize(500, 375);
    // A wanted size above the picture's own gives a factor of 1: nothing is enlarged.
    QTest::newRow("PNG smaller than wanted") << QStringLiteral("c.png") << QStringList() << size << QSize(2000, 2000)
                                             << size;
    // 1000 / 2 asks for a factor of 500. Held to 256, it gives 1000 / 256 = 3.9 and 750 / 256 =
    // 2.9, rounded up to 4 and 3.
    QTest::newRow("PNG for a few pixels") << QStringLiteral("c.png") << QStringList() << size << QSize(2, 2)
                                          << QSize(4, 3); // by the largest factor, 256
    QTest::newRow("TIFF for a thumbnail") << QStringLiteral("d.tif") << QStringList() << size << thumbnail << reduced;
    QTest::newRow("CMYK TIFF for a thumbnail") << QStringLiteral("e.tif") << list("-colorspace CMYK") << size
                                               << thumbnail << reduced;
    // Far wider than high: reduced by the factor of the width.
    QTest::newRow("very wide PNG for a thumbnail") << QStringLiteral("f.png") << QStringList() << QSize(6000, 40)
                                                   << thumbnail << QSize(120, 1);
    QTest::newRow("very wide TIFF for a thumbnail") << QStringLiteral("g.tif") << QStringList() << QSize(6000, 40)
                                                    << thumbnail << QSize(120, 1);
    // 4000 / 120 gives 33, and 4000 / 33 = 121.2 becomes 122. The 30 columns are fewer than one
    // square of 33 and still make one pixel, as the 40 rows of the wide pictures do at a factor of
    // 50.
    QTest::newRow("very high PNG for a thumbnail") << QStringLiteral("h.png") << QStringList() << QSize(30, 4000)
                                                   << thumbnail << QSize(1, 122);
    // The kinds that were read whole before they were reduced.
    QTest::newRow("interlaced PNG for a thumbnail") << QStringLiteral("i.png") << list("-interlace PNG") << size
                                                    << thumbnail << reduced;
    QTest::newRow("interlaced PNG of 16 bits with alpha")
        << QStringLiteral("j.png") << list("-alpha on -depth 16 -interlace PNG") << size << thumbnail << reduced;
    QTest::newRow("tiled TIFF for a thumbnail") << QStringLiteral("k.tif")
                                                << list("-define tiff:tile-geometry=64x64 -compress Zip") << size
                                                << thumbnail << reduced;
    QTest::newRow("TIFF in planes for a thumbnail") << QStringLiteral("l.tif") << list("-interlace plane") << size
                                                    << thumbnail << reduced;
    QTest::newRow("YCbCr TIFF for a thumbnail") << QStringLiteral("m.tif") << list("-compress JPEG") << size
                                                << thumbnail << reduced;
    // Decoded reduced by the library, by 8 at most.
    QTest::newRow("JPEG for a thumbnail") << QStringLiteral("n.jpg") << QStringList() << size << thumbnail << reduced;
    QTest::newRow("JPEG for half its size") << QStringLiteral("o.jpg") << QStringList() << size << QSize(400, 300)
                                            << QSize(500, 375);
    // The factor asked for would be 500; at the library's limit of 8 the result has the same size
    // as for the thumbnail.
    QTest::newRow("JPEG for a few pixels") << QStringLiteral("p.jpg") << QStringList() << size << QSize(2, 2)
                                           << reduced;
    QTest::newRow("CMYK JPEG for a thumbnail") << QStringLiteral("q.jpg") << list("-colorspace CMYK") << size
                                               << thumbnail << reduced;
}

void TestPictureReaders::reducedWhileRead()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    QFETCH(QSize, fitInto);
    QFETCH(QSize, reduced);
    const QString file = path(name);
    // Without options the suffix of the name chooses Qt's writer, so these rows also run where
    // convert is missing.
    if (options.isEmpty()) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(kReaderColour);
        QVERIFY(picture.save(file));
    } else {
        if (!PictureFixture::haveTool(QStringLiteral("convert")))
            QSKIP("ImageMagick's convert is not installed");
        QVERIFY(PictureFixture::magickPicture(file, size, kReaderColour, options));
    }
    QSize full;
    const QImage picture = ETPictureFileReader::readWithinPixelBound(file, nullptr, fitInto, &full);
    QCOMPARE(full, size);
    // The reader's own memory is the reduced picture: the whole one never is made.
    QCOMPARE(picture.size(), reduced);
    // The last pixel can stand for an incomplete square: at a factor of 8, row 93 of the result
    // covers the rows 744 to 749, six and not eight. Dividing by a full square there would darken
    // it.
    QVERIFY(readerNearColour(picture.pixel(reduced.width() - 1, reduced.height() - 1), kReaderColour, 12));
    QCOMPARE(ETImaging::read(file, ETImaging::Thumbnail, fitInto).size(), reduced);
    // The reduction belongs to the one call: without a size to fit into, the same file comes back
    // whole.
    QCOMPARE(ETPictureFileReader::readWithinPixelBound(file).size(), size);
}

void TestPictureReaders::interlacedReadsAsPlain_data()
{
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("RGB") << false << QStringList();
    QTest::newRow("RGB of 16 bits") << false << QStringList{QStringLiteral("-depth"), QStringLiteral("16")};
    QTest::newRow("RGBA") << true << QStringList();
    QTest::newRow("RGBA of 16 bits") << true << QStringList{QStringLiteral("-depth"), QStringLiteral("16")};
}

void TestPictureReaders::interlacedReadsAsPlain()
{
    QFETCH(bool, alpha);
    QFETCH(QStringList, options);
    if (!PictureFixture::haveTool(QStringLiteral("convert")))
        QSKIP("ImageMagick's convert is not installed");
    // No side a multiple of a pass's step, every pixel its own.
    QImage detail(61, 47, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y) {
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, qRgba((x * 37 + y * 11) & 0xFF, (x * y * 7) & 0xFF, (x * 5 + y * 29) & 0xFF,
                                        alpha ? (x * 13 + y * 3) & 0xFF : 255));
    }
    const QString plain = path(QStringLiteral("plain.png"));
    const QString interlaced = path(QStringLiteral("interlaced.png"));
    QVERIFY(detail.save(plain));
    // The interlaced file is made from the plain one, so both hold the same pixels. convert prints
    // nothing when it writes a file, so an empty answer is fine and only a null one counts as
    // failure.
    QVERIFY(!PictureFixture::runTool(QStringLiteral("convert"),
                                     QStringList{plain, QStringLiteral("-interlace"), QStringLiteral("PNG")} + options
                                         + QStringList{interlaced})
                 .isNull());
    // Whole, and reduced by 2, 3, 6 and 61: the passes' pixels land where the plain rows
    // have them.
    for (const QSize &fitInto : {QSize(), QSize(30, 30), QSize(20, 20), QSize(9, 9), QSize(1, 1)}) {
        // The factors are 61 / 30, 61 / 20, 61 / 9 and 61 / 1, rounded down, and the empty QSize
        // reads the whole. Squares of 3 or 6 do not line up with blocks of 8, so they mix pixels
        // of several passes. The comparison is exact, as interlacing changes the order of the
        // pixels and not their values.
        const QImage expected = ETPictureFileReader::readWithinPixelBound(plain, nullptr, fitInto);
        QVERIFY(!expected.isNull());
        QCOMPARE(ETPictureFileReader::readWithinPixelBound(interlaced, nullptr, fitInto), expected);
    }
}

// Four kinds, two sizes and two stored colours make 16 rows. For a thumbnail of 120, 960 gives a
// factor of 8, while 200 / 120 rounds down to 1 and takes the road without reduction. White and
// black, the two extremes, show whether the colour under a transparent pixel changes the result.
void TestPictureReaders::reducedShowsWhatTheWholeShows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("stored"); // the colour the transparent part is stored in
    for (const char *kind : {"PNG", "PNG of a palette", "TIFF", "tiled TIFF"}) {
        for (const QSize &size : {QSize(960, 720), QSize(200, 150)}) {
            for (const QColor &stored : {QColor(Qt::white), QColor(Qt::black)}) {
                const QString row = QStringLiteral("%1 of %2 x %3, stored %4")
                                        .arg(QLatin1String(kind))
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(stored.name());
                QTest::newRow(qPrintable(row)) << QString::fromLatin1(kind) << size << stored;
            }
        }
    }
}

void TestPictureReaders::reducedShowsWhatTheWholeShows()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QColor, stored);
    // The left half opaque, the upper right quarter transparent, the lower right half so.
    const QRgb half = qRgba(0, 0, 255, 128);
    const auto colourAt = [&](int x, int y) {
        if (x < size.width() / 2)
            return kReaderColour.rgb();
        // The mask clears the alpha byte and keeps the colour: stored white becomes 00ffffff,
        // stored black 00000000.
        return y < size.height() / 2 ? (stored.rgb() & 0x00FFFFFFu) : half;
    };
    const QString file = path(kind.contains(QLatin1String("TIFF")) ? QStringLiteral("alpha.tif")
                                                                   : QStringLiteral("alpha.png"));
    if (kind.contains(QLatin1String("TIFF"))) {
        TiffFixture::Shape shape;
        shape.size = size;
        shape.samples = 4;
        shape.extraSamples = {TiffFixture::UnassociatedAlpha};
        if (kind.startsWith(QLatin1String("tiled")))
            shape.tile = QSize(64, 64);
        // Asked for one sample at a time: 0 to 2 are red, green and blue, and 3 is the extra
        // sample, the alpha.
        const auto samples = [&](int x, int y, int sample) {
            const QRgb pixel = colourAt(x, y);
            const int channels[] = {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
            return quint32(channels[sample]);
        };
        QVERIFY(LumoTest::writeFile(file, TiffFixture::tiff(shape, samples)));
    } else if (kind.contains(QLatin1String("palette"))) {
        // Three entries, the transparent one with its colour as given.
        const QList<QRgb> entries = {kReaderColour.rgb(), stored.rgb() & 0x00FFFFFFu, half};
        // In an indexed picture setPixel() takes the number of an entry, not a colour. The three
        // entries differ in alpha, 255, 0 and 128, so indexOf() cannot mix them up whatever the
        // stored colour is.
        QImage picture(size, QImage::Format_Indexed8);
        picture.setColorTable(entries);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, uint(entries.indexOf(colourAt(x, y))));
        }
        QVERIFY(picture.save(file));
    } else {
        // This format keeps colour and alpha apart. A premultiplied one would turn each
        // transparent pixel into zeros and lose the stored colour that the row is about.
        QImage picture(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, colourAt(x, y));
        }
        QVERIFY(picture.save(file));
    }

    const QImage whole = ETImaging::read(file);
    const QImage thumbnail = ETImaging::read(file, ETImaging::Thumbnail, QSize(120, 120));
    QCOMPARE(whole.size(), size);
    QVERIFY(!thumbnail.isNull());
    // At 200 pixels the width is less than twice 120, so no reduction is demanded there.
    if (size.width() > 300)
        QVERIFY(thumbnail.width() < size.width());
    // The middle of each part, in both.
    for (const QPointF &at : {QPointF(0.25, 0.5), QPointF(0.75, 0.25), QPointF(0.75, 0.75)}) {
        // The same fraction is looked up in both: (0.75, 0.25) is (720, 180) in 960 x 720 and (90,
        // 22) in 120 x 90. The points lie well inside their parts, so squares that mix two parts
        // at a border do not matter.
        const QRgb expected = whole.pixel(int(at.x() * size.width()), int(at.y() * size.height()));
        const QRgb reduced = thumbnail.pixel(int(at.x() * thumbnail.width()), int(at.y() * thumbnail.height()));
        // The expected colour is taken from the whole reading, so the test fixes no ground colour
        // for the transparent parts, only that both readings agree on it. The thumbnail itself has
        // to be opaque.
        QVERIFY2(readerNearColour(reduced, QColor(expected), 2) && qAlpha(reduced) == 255,
                 qPrintable(QStringLiteral("%1 where the whole picture shows %2").arg(reduced, 8, 16).arg(expected, 8, 16)));
    }
}

void TestPictureReaders::jpegIsNeverQts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::newRow("frame after comments, no data") << QStringLiteral("a.jpg")
                                                   << HostilePicture::commentsWithoutScan(2000) << false;
    QTest::newRow("the same named PNG") << QStringLiteral("b.png") << HostilePicture::commentsWithoutScan(2000)
                                        << false;
    // The claimed size is 268419072 pixels, just under 1 GiB at four bytes each, with a file that
    // ends early.
    QTest::newRow("cut short, claiming 16383 x 16384") << QStringLiteral("c.jpg") << HostilePicture::claimingJpeg()
                                                       << false;
    QTest::newRow("JPEG named PNG") << QStringLiteral("d.png")
                                    << JpegFixture::encodeJpeg(JpegFixture::colourPicture(40, 30)) << true;
    QTest::newRow("CMYK JPEG named BMP") << QStringLiteral("e.bmp") << JpegFixture::cmykJpeg(24, 16) << true;
}

// Whatever a JPEG is named, the program's JPEG reader reads it, and what that reader
// refuses is refused: Qt's JPEG reader, which names every file it cannot read on its
// category, is never asked.
void TestPictureReaders::jpegIsNeverQts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    const QString file = path(name);
    QVERIFY(LumoTest::writeFile(file, bytes));
    // Static because a message handler is a plain function pointer, so the lambda below can
    // capture nothing. The list outlives the row, hence the clear().
    static QStringList qtJpegLines;
    qtJpegLines.clear();
    // The category is switched on so that a line from Qt's reader would reach the handler; with it
    // off, an empty list would prove nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg*=true"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context,
                                                                const QString &text) {
        if (qstrcmp(context.category, "qt.gui.imageio.jpeg") == 0)
            qtJpegLines.append(text);
    });
    // No check stands between here and the handler's return: a failing one would leave the method
    // and keep this handler in place for the tests after it.
    const QImage read = ETPictureFileReader::readWithinPixelBound(file);
    const QByteArray format = QFileInfo(file).suffix().toLatin1();
    // For the renamed files the suffix is a wrong hint, and the reading must come out the same in
    // spite of it.
    const QImage named = ETPictureFileReader::readWithinPixelBound(file, format.constData());
    const QImage general = ETImaging::read(file);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(qtJpegLines, QStringList());
    QCOMPARE(!read.isNull(), readable);
    // Null pictures compare equal, so for the refused rows these two lines also demand that the
    // reading with a format and the general one refuse the file.
    QCOMPARE(read, named);
    QCOMPARE(read, general);
    if (readable)
        QCOMPARE(read, ETJpeg::readColours(file));
}

// The general library skips the resolution levels a thumbnail does not need.
void TestPictureReaders::jpeg2000ReducedWhileRead()
{
    QImage picture(1000, 750, QImage::Format_RGB32);
    picture.fill(kReaderColour);
    const QString file = path(QStringLiteral("a.j2k"));
    QVERIFY(LumoTest::writeFile(file, ETJpeg2000::write(picture, ETJpeg2000::Codestream, 8)));
    QSize full;
    // Each level left out halves both sides: three of them give 1000 / 8 = 125 and 750 / 8 =
    // 93.75, rounded up to 94. The last argument still receives the size of the whole picture.
    const QImage reduced = ETImaging::read(file, ETImaging::Thumbnail, QSize(120, 120), &full);
    QCOMPARE(reduced.size(), QSize(125, 94));
    QCOMPARE(full, QSize(1000, 750));
    QVERIFY(readerNearColour(reduced.pixel(60, 45), kReaderColour, 12));
    QCOMPARE(ETImaging::read(file).size(), QSize(1000, 750));
}

void TestPictureReaders::bandsAverageSquares()
{
    // 5 by 3 pixels to fit 2 by 2: squares of 2 by 2, those at the edges smaller; the colours
    // weighed by alpha, so that the transparent first column gives none.
    ETPictureBands bands(QSize(5, 3), true, QSize(2, 2));
    // 5 / 2 rounds down to the factor 2; the sides are then rounded up, 5 / 2 to 3 and 3 / 2 to 2.
    QVERIFY(bands.isValid());
    QCOMPARE(bands.factor(), 2);
    // nextRow() and rowDone() take turns, once for each row of the source. After the third row
    // nextRow() gives null, and the result is taken then.
    for (int y = 0; y < 3; ++y) {
        QRgb *row = bands.nextRow();
        QVERIFY(row);
        for (int x = 0; x < 5; ++x)
            row[x] = qRgba(10 * x + 100 * y, 20, 8 * y, 50 * x);
        bands.rowDone();
    }
    QVERIFY(!bands.nextRow());
    const QImage picture = bands.take();
    QCOMPARE(picture.size(), QSize(3, 2));
    QCOMPARE(picture.format(), QImage::Format_ARGB32);
    // Columns 0 and 1 of rows 0 and 1: the alphas 0, 50, 0 and 50 average 25. Only column 1 has
    // weight, so red is (10 + 110) / 2 = 60 and blue (0 + 8) / 2 = 4. Without the weights red
    // would be 55.
    QCOMPARE(picture.pixel(0, 0), qRgba(60, 20, 4, 25));
    // Column 4 stands alone at the edge: red is (40 + 140) / 2 = 90 and alpha 200, an average over
    // the two pixels present and not over four.
    QCOMPARE(picture.pixel(2, 0), qRgba(90, 20, 4, 200));
    // Row 2 stands alone at the bottom: red is 210 from column 1, and alpha (0 + 50) / 2 = 25.
    QCOMPARE(picture.pixel(0, 1), qRgba(210, 20, 16, 25));
    QCOMPARE(picture.pixel(2, 1), qRgba(240, 20, 16, 200));
}

void TestPictureReaders::pixelCacheStaysInTheRunDirectory()
{
    if (!PictureFixture::haveTool(QStringLiteral("convert")))
        QSKIP("ImageMagick's convert is not installed");
    const QString file = path(QStringLiteral("large.psd"));
    QVERIFY(PictureFixture::magickPicture(file, QSize(400, 300), kReaderColour,
                                          {QStringLiteral("-compress"), QStringLiteral("RLE")}));
    const QString cacheFolder = ETRunDirectory::subDirectory(QStringLiteral("magick"));
    QVERIFY(!cacheFolder.isEmpty());
    // The folder has to exist when the watcher is given it, and the watching has to begin before
    // the reading. The signals arrive through the event loop, so changes made during the read are
    // counted once QTRY_VERIFY below runs that loop.
    QFileSystemWatcher watcher({cacheFolder});
    QSignalSpy changes(&watcher, &QFileSystemWatcher::directoryChanged);
    // As a picture past the memory of the pixel cache: its pixels go to files. The system's
    // temporary folder is not to be used: it is made unusable.
    ETMagickReader::setCacheMemoryForTests(0);
    const QByteArray temporary = qgetenv("TMPDIR");
    // The path lies in the run's own folder and is not created, so a temporary file asked for
    // there cannot be made.
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("missing"))));
    const QImage picture = ETMagickReader::read(file, "PSD");
    qputenv("TMPDIR", temporary);
    ETMagickReader::setCacheMemoryForTests(-1);
    QCOMPARE(picture.size(), QSize(400, 300));
    QVERIFY(readerNearColour(picture.pixel(200, 150), kReaderColour, 0));
    // The files came and went in the run directory; those of a killed run go with it.
    QTRY_VERIFY(!changes.isEmpty());
    // Hidden files are listed too, so one left behind under a name with a leading dot would also
    // be found.
    QCOMPARE(QDir(cacheFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A class with Q_OBJECT declared in a .cpp file needs the moc include below, and it has to stand
// after the class.
LUMO_TEST(TestPictureReaders)
#include "tst_picturereaders.moc"
