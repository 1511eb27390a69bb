/*
 * Writes picture files of many formats, some whole, some damaged and some with false sizes, into a
 * temporary folder and checks what the image loaders, the thumbnail chain and photos made of those
 * files do with them. Most checks come in pairs: a slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name once for each row, which fetches its columns. Every run starts
 * with an empty folder of its own. The Exif setting and the save format belong to the whole
 * program, so they are put back after each run; the resource folder is put back by the one test
 * that changes it.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "filetreeutil.h"
#include "jpegfixtures.h"
#include "picturefixtures.h"

#include "core/etconfiggeneral.h"
#include "core/etpicturenamefilters.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etthumbloader.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/jpegcodec/etjpeg2000.h"

#include <QImageWriter>
#include <QRegularExpression>
#include <QtEndian>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace JpegFixture;

namespace {

// The three channels lie far apart, so a reader that swaps two of them is noticed: with red and
// blue exchanged, both would be off by 110, far beyond any tolerance used here.
const QColor kFixtureColour(200, 40, 90);

// Compares channel by channel, bounds included, and leaves alpha out. With a tolerance of 8, a red
// of 192 to 208 passes for the fixture's 200; a tolerance of 0 asks for the exact colour.
bool nearColour(QRgb pixel, QColor colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// A PNG file whose header claims the size; its one row of data is all the file has.
QByteArray pngClaiming(QSize size)
{
    // The 13 bytes of an IHDR chunk: width at 0 and height at 4, both big-endian, then depth and
    // colour type. The last three stay 0, which means the standard compression and filtering and
    // no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits a channel
    header[9] = 2; // RGB
    using PictureFixture::pngChunk;
    // qCompress() puts four bytes of length before the zlib stream, which PNG does not know, so
    // mid(4) takes them off. The row is 1 + 3 * 16 = 49 bytes: the filter byte and 16 RGB pixels,
    // however wide the header says the picture is.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", qCompress(QByteArray(1 + 3 * 16, '\0')).mid(4)) + pngChunk("IEND", {});
}

// Keeps the order of the list, so a comparison with the result checks the order of the loaders as
// well as which ones there are.
QList<int> prioritiesOf(const QList<ETImageLoader *> &loaders)
{
    QList<int> priorities;
    for (const ETImageLoader *loader : loaders)
        priorities.append(loader->priority());
    return priorities;
}

} // namespace

namespace ETJpeg2000Fixture {

// A bare code stream, not one wrapped in a JP2 file: its size fields then lie at fixed places from
// the first byte, which the row with the false size relies on.
inline QByteArray codestream()
{
    return ETJpeg2000::write(colourPicture(64, 64), ETJpeg2000::Codestream, 1);
}

} // namespace ETJpeg2000Fixture

// Qt Test runs the private slots as tests in the order of their declaration; init(), cleanup() and
// the _data() slots are recognised by their names and are no tests themselves.
class TestImageLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadersPerSuffix_data();
    void loadersPerSuffix();
    void lookupsBySuffix();
    void nameFiltersAreTheGroundsList();
    void readsEveryFormat_data();
    void readsEveryFormat();
    void unreadableFilesFailCleanly_data();
    void unreadableFilesFailCleanly();
    void damagedJpegIsBroken_data();
    void damagedJpegIsBroken();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void largePicturesLoadUpToTheBound_data();
    void largePicturesLoadUpToTheBound();
    void progressiveJpegFallsToTheNextLoader();
    void loadReconcilesTheOrientation();
    void codecLoaderFillsTheMetadata();
    void savesThroughTheRegisteredLoader();
    void saveFormatFollowsTheSuffix();
    void iconsAreLookedUpJpgThenXpm();

private:
    // Only puts the name together; whether the file exists is up to the caller.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Hands back the full path, so that a test can write a file and keep its name in one
    // expression.
    QString write(const QString &name, const QByteArray &bytes)
    {
        LumoTest::writeFile(path(name), bytes);
        return path(name);
    }

    // Replacing the folder removes the old one with all its files, so rows may use the same file
    // name again.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function and before every row of a table, so no row sees the files of
// another.
void TestImageLoader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ETConfigGeneral::instance()->useExifOrientation = true;
}

// Runs after a failed check too, where the test function has returned early. A setting changed by
// codecLoaderFillsTheMetadata() or saveFormatFollowsTheSuffix() therefore cannot reach the next
// test.
void TestImageLoader::cleanup()
{
    ETConfigGeneral::instance()->useExifOrientation = true;
    ETImageLoader::setSaveFormatForSuffix(QStringLiteral("jpg"));
}

void TestImageLoader::loadersPerSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QList<int>>("priorities"); // codec 500, general library 103, Qt 0
    QTest::newRow("jpg") << QStringLiteral("jpg") << QList<int>{500, 103, 0};
    QTest::newRow("JPEG upper case") << QStringLiteral("JPEG") << QList<int>{500, 103, 0};
    // The JPEG 2000 suffixes have the codec alone: when it refuses such a file, no other image
    // loader follows.
    QTest::newRow("jp2") << QStringLiteral("jp2") << QList<int>{500};
    QTest::newRow("j2k") << QStringLiteral("j2k") << QList<int>{500};
    QTest::newRow("jpc") << QStringLiteral("jpc") << QList<int>{500};
    QTest::newRow("bmp") << QStringLiteral("bmp") << QList<int>{103, 0};
    for (const char *suffix : {"pcx", "wmf", "emf", "tga", "tif", "tiff", "pcd"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix) << QList<int>{103};
    for (const char *suffix : {"xpm", "png", "xbm", "mng", "pbm", "pgm", "ppm"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix) << QList<int>{0};
    // An empty list stands for a suffix without a loader. PSD has none under its own name, though
    // its content is read under a TIFF name in readsEveryFormat().
    QTest::newRow("xyz") << QStringLiteral("xyz") << QList<int>();
    QTest::newRow("psd") << QStringLiteral("psd") << QList<int>();
}

void TestImageLoader::loadersPerSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(QList<int>, priorities);
    QCOMPARE(prioritiesOf(ETImageLoader::loadersForSuffix(suffix)), priorities);
    ETImageLoader *best = ETImageLoader::loaderForSuffix(suffix);
    // -1 stands for "no loader" on both sides and keeps the null pointer from being followed. 0
    // would not do, as it is the priority of Qt's loader.
    QCOMPARE(best ? best->priority() : -1, priorities.isEmpty() ? -1 : priorities.first());
    QCOMPARE(ETImageLoader::canLoad(suffix), !priorities.isEmpty());
}

void TestImageLoader::lookupsBySuffix()
{
    // A longer suffix finds the entry of its first three or four characters.
    ETImageLoader *jpeg = ETImageLoader::loaderForSuffix(QStringLiteral("jpg"));
    // The two lookups differ on purpose of this check: "jpeg2" is cut to "jpeg" when a loader is
    // asked for, while canLoad() takes the suffix whole and says no.
    QCOMPARE(ETImageLoader::loaderForSuffix(QStringLiteral("jpeg2")), jpeg);
    QVERIFY(!ETImageLoader::canLoad(QStringLiteral("jpeg2")));
    ETImageLoader *tif = ETImageLoader::loaderForSuffix(QStringLiteral("tif"));
    // "tif1" is no entry with its four characters, so the first three decide; "tiffany" already
    // matches with four, as "tiff". Both have to end at the same loader object.
    QCOMPARE(ETImageLoader::loaderForSuffix(QStringLiteral("tif1")), tif);
    QCOMPARE(ETImageLoader::loaderForSuffix(QStringLiteral("tiffany")), tif);
    QVERIFY(!ETImageLoader::loaderForSuffix(QStringLiteral("gif")));

    // The thumbnail chain: codec, the desktop's cache when there is one, libjpeg, general
    // library, whole picture.
    QList<int> chain;
    for (const ETThumbLoader *loader : ETThumbLoader::loaders())
        chain.append(loader->priority());
    // 400 is the desktop's cache, which is not there on every machine. Without it the chain is the
    // same everywhere, and removing a value that is missing changes nothing.
    chain.removeAll(400);
    QCOMPARE(chain, (QList<int>{500, 200, 103, 0}));
}

void TestImageLoader::nameFiltersAreTheGroundsList()
{
    const QStringList filters = ETImageLoader::nameFilters();
    // The 20 are the suffixes that have a loader in loadersPerSuffix_data(): jpg, jpeg, three of
    // JPEG 2000 and bmp, then seven and seven from the two loops. A new suffix changes this number
    // and that table together.
    QCOMPARE(filters.size(), 20);
    // The same list is kept in the core as well, and the two must agree in content and in order.
    QCOMPARE(filters, pictureNameFilters());
    // These places fit an alphabetical order: "jpeg" comes before "jpg" because e comes before g,
    // and "tif" before "tiff" because the shorter of two equal beginnings comes first.
    QVERIFY(filters.indexOf(QStringLiteral("*.jpeg")) < filters.indexOf(QStringLiteral("*.jpg")));
    QVERIFY(filters.indexOf(QStringLiteral("*.tif")) < filters.indexOf(QStringLiteral("*.tiff")));
    QCOMPARE(filters.first(), QStringLiteral("*.bmp"));
    QCOMPARE(filters.last(), QStringLiteral("*.xpm"));
}

void TestImageLoader::readsEveryFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("maker"); // "qt", "magick" or "bytes"
    // Its meaning depends on the maker: the whole file for "bytes", options or a format prefix for
    // "magick", and nothing for "qt".
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    // The largest difference a channel may have. It is 0 where the format gives the colour back
    // exactly, and more where compression or a change of colour space moves it.
    QTest::addColumn<int>("tolerance");
    const QSize size(40, 30);
    const QColor grey(128, 128, 128);
    const QColor black(Qt::black);
    const auto row = [](const char *tag, const char *name, const char *maker, const QByteArray &bytes, QSize size,
                        QColor colour, int tolerance) {
        QTest::newRow(tag) << QString::fromLatin1(name) << QString::fromLatin1(maker) << bytes << size << colour
                           << tolerance;
    };
    row("JPEG baseline", "a.jpg", "bytes", encodeJpeg(colourPicture(40, 30)), size, kFixtureColour, 8);
    row("JPEG progressive", "b.jpeg", "bytes", encodeJpeg(colourPicture(40, 30), Encoding::Progressive), size,
        kFixtureColour, 8);
    // Turned into one channel before it is encoded, so the file is a true grey JPEG and not a
    // coloured one that happens to look grey.
    const QImage greyPicture = colourPicture(40, 30, grey).convertToFormat(QImage::Format_Grayscale8);
    row("JPEG grey", "c.jpg", "bytes", encodeJpeg(greyPicture), size, grey, 3);
    row("JPEG CMYK", "d.jpg", "magick", QByteArray("-colorspace CMYK"), size, kFixtureColour, 10);
    row("PNG with alpha", "e.png", "qt", {}, size, kFixtureColour, 0);
    row("BMP", "f.bmp", "qt", {}, size, kFixtureColour, 0);
    row("TIFF", "g.tif", "qt", {}, size, kFixtureColour, 0);
    row("TIFF long suffix", "h.tiff", "qt", {}, size, kFixtureColour, 0);
    // As scanners write it.
    row("TIFF CMYK of 16 bits", "w.tif", "magick", QByteArray("-depth 16 -colorspace CMYK -compress lzw"), size,
        kFixtureColour, 10);
    row("TGA", "i.tga", "magick", {}, size, kFixtureColour, 0);
    row("PPM", "j.ppm", "qt", {}, size, kFixtureColour, 0);
    // PGM stores grey values only and PBM a single bit, so these rows are painted in a colour the
    // format can hold; the fixture's red could not come back.
    row("PGM", "k.pgm", "qt", {}, size, grey, 0);
    row("PBM", "l.pbm", "qt", {}, size, black, 0);
    row("XPM", "m.xpm", "qt", {}, size, kFixtureColour, 0);
    row("XBM", "n.xbm", "qt", {}, size, black, 0);
    row("MNG", "o.mng", "magick", {}, size, kFixtureColour, 0);
    row("JPEG 2000 code stream", "p.j2k", "magick", {}, size, kFixtureColour, 2);
    // Without a dash this is a prefix: the file is written as j2k and merely named .jpc.
    row("JPEG 2000 jpc", "q.jpc", "magick", QByteArray("j2k"), size, kFixtureColour, 2);
    row("JP2", "r.jp2", "magick", {}, size, kFixtureColour, 2);
    row("PCX", "s.pcx", "magick", {}, size, kFixtureColour, 0);
    row("PSD under a TIFF name", "t.tif", "magick", QByteArray("psd"), size, kFixtureColour, 0);
    // Photo CD stores YCC with its own gamma; a grey comes back close, a saturated colour not.
    row("PCD", "u.pcd", "magick", {}, QSize(768, 512), grey, 14);
    // 1000 by 500 units at 1000 an inch, drawn at 72 dots an inch, fitted into 640 by 480.
    row("WMF", "v.wmf", "bytes", PictureFixture::wmf(kFixtureColour), QSize(640, 320), kFixtureColour, 2);
}

// Makes the file in the way its row asks for, then reads it twice: whole through the image
// loaders, and small through the thumbnail chain. Only the result is judged, not which loader gave
// it.
void TestImageLoader::readsEveryFormat()
{
    QFETCH(QString, name);
    QFETCH(QString, maker);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);
    const QString file = path(name);
    if (maker == QLatin1String("bytes")) {
        QVERIFY(LumoTest::writeFile(file, bytes));
    } else if (maker == QLatin1String("qt")) {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(colour);
        // A transparent corner: the alpha channel is kept by the reader that knows it.
        picture.setPixelColor(0, 0, QColor(0, 0, 0, 0));
        // Qt picks the format by the suffix of the file name.
        QVERIFY(picture.save(file));
    } else {
        if (!PictureFixture::haveTool(QStringLiteral("convert")))
            QSKIP("ImageMagick's convert is not installed");
        // "fmt" or options: a format prefix writes one format under another name.
        const QString text = QString::fromLatin1(bytes);
        // Three cases: "psd" gives "psd:" before the path and no options; "-depth 16 -colorspace
        // CMYK -compress lzw" is split at its blanks into six arguments; an empty text leaves the
        // format to the suffix.
        const bool prefixed = !text.isEmpty() && !text.startsWith(QLatin1Char('-'));
        const QStringList options = prefixed || text.isEmpty() ? QStringList() : text.split(QLatin1Char(' '));
        // The picture handed over is 40 by 30 in each case, while the size column says what has to
        // come back: for the PCD row that is 768 by 512.
        QVERIFY(PictureFixture::magickPicture(prefixed ? text + QLatin1Char(':') + file : file, QSize(40, 30), colour,
                                              options));
    }
    const QImage image = ETImageLoader::load(QFileInfo(file));
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), size);
    // The middle, 20 and 15 for a picture of 40 by 30, is well away from the transparent corner.
    const QRgb middle = image.pixel(size.width() / 2, size.height() / 2);
    QVERIFY2(nearColour(middle, colour, tolerance), qPrintable(QString::number(middle, 16)));
    // Only the PNG row has to bring its transparency back; the other formats written by Qt are not
    // judged by that corner.
    if (name.endsWith(QLatin1String(".png")))
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);

    // The thumbnail chain reads it as well, fitted into the box.
    QSize full;
    const QImage thumbnail = ETImageLoader::loadThumbnail(QFileInfo(file), QSize(20, 20), &full);
    QVERIFY(!thumbnail.isNull());
    QCOMPARE(full, name.endsWith(QLatin1String(".wmf")) ? QSize(640, 320) : size);
    // The box is filled in one direction and the ratio kept: 40 by 30 becomes 20 by 15, 640 by 320
    // becomes 20 by 10, and 768 by 512 becomes 20 by 13, with the fraction cut off.
    QCOMPARE(thumbnail.size(), size.scaled(20, 20, Qt::KeepAspectRatio));
}

void TestImageLoader::unreadableFilesFailCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    // Whether the photo is expected to fail as well. It differs from the result of the image
    // loaders in the row with the unknown suffix.
    QTest::addColumn<bool>("photoBroken");
    const QString broken = QStringLiteral("Image %1 is definitely broken.");
    QTest::newRow("EMF") << QStringLiteral("a.emf") << PictureFixture::emf() << broken << true;
    QTest::newRow("garbage as JPEG") << QStringLiteral("b.jpg") << QByteArray(3000, 'x') << broken << true;
    QTest::newRow("cut JPEG") << QStringLiteral("c.jpg") << encodeJpeg(colourPicture(40, 30)).left(200) << broken << true;
    // Garbled from its tables on: Qt's own reader, which the print takes, has its say as well.
    QByteArray garbled = encodeJpeg(colourPicture(1800, 1200));
    // The first 600 bytes stay, so the file still begins as a JPEG. The rest follows from the
    // position alone, such as 4200 & 0xFF = 0x68 at byte 600, so every run meets the same damage.
    for (qsizetype i = 600; i < garbled.size(); ++i)
        garbled[i] = char((i * 7) & 0xFF);
    QTest::newRow("garbled JPEG") << QStringLiteral("g.jpg") << garbled << broken << true;
    QTest::newRow("garbage as PNG") << QStringLiteral("d.png") << QByteArray("\x89PNG\r\n\x1A\n-----", 13) << broken
                                    << true;
    // The length is given because the text contains zero bytes, at which it would otherwise end.
    // The header sends the reader to a directory at byte 8, where only five dashes follow.
    QTest::newRow("garbage as TIFF") << QStringLiteral("f.tif") << QByteArray("II*\0\x08\0\0\0-----", 13) << broken
                                     << true;
    // No image loader has the suffix, but the codec reads the thumbnail by the content.
    QTest::newRow("unknown suffix") << QStringLiteral("e.xyz") << encodeJpeg(colourPicture(8, 8)) << broken << false;
    // The empty name tells the test to write nothing and to ask for a file that is not there,
    // which has a warning of its own.
    QTest::newRow("missing") << QString() << QByteArray() << QStringLiteral("File %1 does not exist.") << true;
}

void TestImageLoader::unreadableFilesFailCleanly()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    QFETCH(bool, photoBroken);
    const QString file = name.isEmpty() ? path(QStringLiteral("missing.jpg")) : write(name, bytes);
    // One warning names the file, however many loaders, readings and caches try it; the
    // loaders that pass it on to the next one write debug lines.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning.arg(file)));
    // The expected message above is let through once and has to come; any further warning, even
    // the same line again, fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QVERIFY(!ETImageLoader::loadImage(QFileInfo(file)));
    QVERIFY(ETImageLoader::load(QFileInfo(file)).isNull());

    // A photo of the file is marked broken when its thumbnail is read.
    ETImage photo{QFileInfo(file)};
    QCOMPARE(photo.thumbnail(4).isNull(), photoBroken);
    QCOMPARE(photo.isBroken(), photoBroken);
    // Printing has to agree with the thumbnail: the file with the unknown suffix still gives a
    // picture here, although load() returned none for it.
    QCOMPARE(photo.loadForPrint(nullptr).isNull(), photoBroken);
}

void TestImageLoader::damagedJpegIsBroken_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty: the picture is whole
    // A picture with detail, so that its data is long enough to cut in the middle.
    QImage detail(320, 240, QImage::Format_RGB32);
    // Neighbouring pixels differ strongly, which keeps the compressed data long. A plain area
    // would shrink to so little that a cut might miss it.
    for (int y = 0; y < detail.height(); ++y) {
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, qRgb((x * 7) ^ (y * 3), (x * y) & 0xFF, (x + 3 * y) & 0xFF));
    }
    const QByteArray baseline = encodeJpeg(detail);
    const QByteArray progressive = encodeJpeg(detail, Encoding::Progressive);
    const QString endedEarly = QStringLiteral("Premature end of JPEG file");

    QTest::newRow("cut in its data") << baseline.left(baseline.size() * 6 / 10) << endedEarly;
    QByteArray corrupt = baseline;
    const int data = endOfScanHeader(corrupt);
    const int middle = data + (corrupt.size() - data) / 2;
    // FF D9 is the marker that ends a JPEG. Halfway through the data it makes the picture stop
    // with its lower part missing, while the file keeps its length.
    corrupt[middle] = char(0xFF);
    corrupt[middle + 1] = char(0xD9);
    QTest::newRow("a marker in its data") << corrupt << QStringLiteral("Corrupt JPEG data");
    QTest::newRow("progressive, cut") << progressive.left(progressive.size() * 6 / 10) << endedEarly;
    // A progressive file holds the whole picture coarsely in its first scans. Cut after them, it
    // still decodes to something that looks complete, and must be refused all the same.
    QTest::newRow("progressive, cut after its first scans") << progressive.left(progressive.size() / 4) << endedEarly;
    // Only the closing marker missing: every byte of the picture is there.
    QTest::newRow("without its closing marker") << baseline.chopped(2) << QString();
    QTest::newRow("progressive, without its closing marker") << progressive.chopped(2) << QString();
}

// Each comparison has the expected state on its right side, so the same lines check that a damaged
// file is refused and that a whole one is read.
void TestImageLoader::damagedJpegIsBroken()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = write(QStringLiteral("damaged.jpg"), bytes);
    const bool damaged = !reason.isEmpty();
    if (damaged) {
        // Logged once, however many readers try the file.
        const QString line = QRegularExpression::escape(file + QStringLiteral(": damaged JPEG data (")) + QStringLiteral(".*")
            + QRegularExpression::escape(reason) + QStringLiteral(".*");
        // The path and the bracket are escaped because they are meant literally. The gaps allow
        // for whatever else the line says around the reason.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(line));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("damaged JPEG data")));
    }

    QCOMPARE(ETImageLoader::loadImage(QFileInfo(file)) == nullptr, damaged);
    QCOMPARE(ETPictureFileReader::readWithinPixelBound(file).isNull(), damaged);
    // Asks the thumbnail chain directly. A small picture needs little of the data, but the damage
    // has to be noticed here as well.
    QCOMPARE(ETThumbLoader::loadFirst(QFileInfo(file), QSize(40, 40), nullptr, nullptr) == nullptr, damaged);

    // The photo shows the broken mark and is refused for orders.
    ETImage photo{QFileInfo(file)};
    QCOMPARE(photo.thumbnail(4).isNull(), damaged);
    QCOMPARE(photo.isBroken(), damaged);
    QCOMPARE(photo.isValid(), !damaged);
    if (damaged)
        QCOMPARE(photo.icon(), ETAbstractItem::brokenImageIcon());
    else
        QCOMPARE(ETImageLoader::load(QFileInfo(file)).size(), QSize(320, 240));
}

void TestImageLoader::hostileFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // "fifo", "device" or "bytes"
    QTest::addColumn<QByteArray>("bytes");
    // Opening a pipe for reading waits until somebody writes, and nobody does here. The suffixes
    // lead to different loaders, each of which has to look at the file type before it opens the
    // file.
    for (const char *name : {"pipe.jpg", "pipe.png", "pipe.pcx", "pipe.j2k", "pipe.tif", "pipe.emf"})
        QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("fifo") << QByteArray();
    // Reading this device never comes to an end, so a reader that takes the file whole would not
    // return.
    QTest::newRow("link to a device") << QStringLiteral("zero.tga") << QStringLiteral("device") << QByteArray();

    // A JPEG whose frame claims 60000 by 60000 pixels.
    QByteArray huge = encodeJpeg(colourPicture(16, 16));
    // In a picture of three components, 15 bytes follow the frame's length field: one of
    // precision, two of height, two of width, one for the count and three for each component.
    // Going back 15 from the end therefore lands on the precision.
    const int frame = endOfFrameHeader(huge) - 15; // precision, then height and width
    // Big-endian: EA 60 is 0xEA60, 60000. Together that is 3.6 thousand million pixels, against a
    // bound of 2^28, about 268 million.
    huge[frame + 1] = char(0xEA);
    huge[frame + 2] = char(0x60);
    huge[frame + 3] = char(0xEA);
    huge[frame + 4] = char(0x60);
    QTest::newRow("JPEG of 60000 x 60000") << QStringLiteral("huge.jpg") << QStringLiteral("bytes") << huge;

    // A PCX header claiming 65000 by 65000 pixels, then nothing.
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    // PCX stores its numbers with the low byte first, so E8 FD is 0xFDE8, 65000.
    pcx[8] = char(0xE8);
    pcx[9] = char(0xFD);
    pcx[10] = char(0xE8);
    pcx[11] = char(0xFD);
    pcx[65] = 3;
    pcx[66] = char(0xE8);
    pcx[67] = char(0xFD);
    QTest::newRow("PCX of 65000 x 65000") << QStringLiteral("huge.pcx") << QStringLiteral("bytes") << pcx;

    // A JPEG 2000 code stream whose size marker claims 100000 by 100000 pixels.
    QByteArray j2k = ETJpeg2000Fixture::codestream();
    for (int i = 0; i < 2; ++i) {
        // Two markers and two fields of two bytes each make 8, so the width begins at byte 8 and
        // the height, after four bytes, at 12.
        const int at = 8 + 4 * i; // Xsiz, Ysiz after FF4F FF51 Lsiz Rsiz
        // The four bytes 00 01 86 A0 are 0x000186A0, 100000, big-endian. The product of the two
        // sides, 10^10, does not fit into 32 bits.
        j2k[at] = 0;
        j2k[at + 1] = char(0x01);
        j2k[at + 2] = char(0x86);
        j2k[at + 3] = char(0xA0);
    }
    QTest::newRow("code stream of 100000 x 100000") << QStringLiteral("huge.j2k") << QStringLiteral("bytes") << j2k;
}

void TestImageLoader::hostileFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    const QString file = path(name);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    else
        QVERIFY(LumoTest::writeFile(file, bytes));
    // Nothing blocks, no whole picture is decoded: every reader refuses at its bound or at
    // the file type. A thumbnail decoded at 1/8 stays within the bound of decoded pixels.
    const LumoTest::WarningWatch warnings;
    QVERIFY(!ETImageLoader::loadImage(QFileInfo(file)));
    QSize full;
    const QImage thumbnail = ETImageLoader::loadThumbnail(QFileInfo(file), QSize(120, 120), &full);
    // Either outcome will do: no thumbnail, or one that fits its box. At 1/8 the JPEG of 60000 by
    // 60000 is 7500 by 7500, about 56 million pixels and so below the bound.
    QVERIFY(thumbnail.isNull() || (thumbnail.width() <= 120 && thumbnail.height() <= 120));
    // One line names the file, whichever reader refused it first.
    QCOMPARE(warnings.lines().size(), 1);
    // The check of the count before this returns on failure, so there is a first line to look at
    // here.
    QVERIFY2(warnings.lines().constFirst().contains(file), qPrintable(warnings.lines().constFirst()));
}

// At four bytes a pixel, 6000 by 5700 takes 136,800,000 bytes, just over the 134,217,728 of Qt's
// limit. The rows that load fail as soon as a reader keeps that default.
void TestImageLoader::largePicturesLoadUpToTheBound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("maker"); // "qt", "qt16", "magick" or "bytes"
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("loads");
    // Each of these decodes to more than Qt's default limit of 128 MiB.
    QTest::newRow("PNG 6000 x 5700") << QStringLiteral("a.png") << QStringLiteral("qt") << QSize(6000, 5700) << true;
    QTest::newRow("PNG 8000 x 6000") << QStringLiteral("b.png") << QStringLiteral("qt") << QSize(8000, 6000) << true;
    // Eight bytes a pixel here: 20 million pixels take 160 million bytes, over the limit with far
    // fewer pixels than the other rows.
    QTest::newRow("PNG of 16 bits 5000 x 4000")
        << QStringLiteral("c.png") << QStringLiteral("qt16") << QSize(5000, 4000) << true;
    QTest::newRow("TIFF 8000 x 6000") << QStringLiteral("d.tif") << QStringLiteral("qt") << QSize(8000, 6000) << true;
    QTest::newRow("PSD 8000 x 6000 under a TIFF name")
        << QStringLiteral("e.tif") << QStringLiteral("magick") << QSize(8000, 6000) << true;
    // Past the bound of 2^28 pixels: refused from the header, nothing decoded.
    QTest::newRow("PNG claiming 20000 x 20000")
        << QStringLiteral("f.png") << QStringLiteral("bytes") << QSize(20000, 20000) << false;
    // The smallest square past the bound: 16384 by 16384 is exactly 2^28 pixels, and 16385 by
    // 16385 is 32,769 more.
    QTest::newRow("PNG claiming 16385 x 16385")
        << QStringLiteral("g.png") << QStringLiteral("bytes") << QSize(16385, 16385) << false;
}

void TestImageLoader::largePicturesLoadUpToTheBound()
{
    QFETCH(QString, name);
    QFETCH(QString, maker);
    QFETCH(QSize, size);
    QFETCH(bool, loads);
    const QString file = path(name);
    if (maker == QLatin1String("bytes")) {
        // The file itself is tiny; only its header is large.
        QVERIFY(LumoTest::writeFile(file, pngClaiming(size)));
    } else if (maker == QLatin1String("magick")) {
        if (!PictureFixture::haveTool(QStringLiteral("convert")))
            QSKIP("ImageMagick's convert is not installed");
        // The prefix decides the content, so a Photoshop file is stored under the .tif name and
        // the reader has to go by what is inside.
        QVERIFY(PictureFixture::magickPicture(QStringLiteral("psd:") + file, size, kFixtureColour,
                                              {QStringLiteral("-compress"), QStringLiteral("RLE")}));
    } else {
        QImage picture(size, maker == QLatin1String("qt16") ? QImage::Format_RGBA64 : QImage::Format_RGB32);
        picture.fill(kFixtureColour);
        QImageWriter writer(file);
        writer.setCompression(1);
        QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    }
    const QImage image = ETImageLoader::load(QFileInfo(file));
    QCOMPARE(image.isNull(), !loads);
    // A refused picture has no pixels to look at.
    if (!loads)
        return;
    QCOMPARE(image.size(), size);
    QVERIFY(nearColour(image.pixel(size.width() / 2, size.height() / 2), kFixtureColour, 1));

    // The photo of the file is not marked broken on the way to its thumbnail.
    ETImage photo{QFileInfo(file)};
    QVERIFY(!photo.thumbnail(4).isNull());
    QVERIFY(!photo.isBroken());
}

void TestImageLoader::progressiveJpegFallsToTheNextLoader()
{
    const QString file = write(QStringLiteral("progressive.jpg"),
                               encodeJpeg(colourPicture(40, 30), Encoding::Progressive));
    ETImageLoader *codec = ETImageLoader::loaderForSuffix(QStringLiteral("jpg"));
    QCOMPARE(codec->priority(), 500);
    // Asked directly, the codec gives nothing for a progressive file, which proves that the
    // picture read below comes from a later loader. The ban on warnings is set only after this
    // call and judges the chain alone.
    QVERIFY(!codec->loadFile(file, nullptr));
    // A sound picture that the first loader leaves to the next is no fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const std::unique_ptr<QImage> image = ETImageLoader::loadImage(QFileInfo(file));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(40, 30));
}

void TestImageLoader::loadReconcilesTheOrientation()
{
    // Written empty just to get the path; the picture saved next takes the place of the empty
    // file.
    const QString file = write(QStringLiteral("plain.png"), QByteArray());
    QVERIFY(colourPicture(20, 30).save(file));
    ETImageMetaData stored = ETImageMetaData::fromExifRecord(ETExifInfo());
    // Orientation 6 asks for a quarter turn. The stored 30 by 20 against the decoded 20 by 30
    // shows that the pixels have been turned already, so the orientation has to become 1 and the
    // size the decoded one; otherwise the picture would be turned twice.
    stored.setOrientation(6);
    stored.setSize(QSize(30, 20));
    // load() changes the metadata it is given, so each case works on a copy and the stored values
    // stay as they were.
    ETImageMetaData metadata = stored;
    QCOMPARE(ETImageLoader::load(QFileInfo(file), QString(), &metadata).size(), QSize(20, 30));
    QCOMPARE(metadata.orientation(), 1);
    QCOMPARE(metadata.size(), QSize(20, 30));

    // The same aspect: the orientation stays; an unknown size says nothing.
    metadata = stored;
    // 40 by 60 has the ratio of the decoded 20 by 30, so nothing says that the pixels were turned
    // and the 6 has to stay.
    metadata.setSize(QSize(40, 60));
    ETImageLoader::load(QFileInfo(file), QString(), &metadata);
    QCOMPARE(metadata.orientation(), 6);
    metadata = stored;
    metadata.setSize(QSize(-1, -1));
    ETImageLoader::load(QFileInfo(file), QString(), &metadata);
    QCOMPARE(metadata.orientation(), 6);
}

void TestImageLoader::codecLoaderFillsTheMetadata()
{
    ExifOptions options;
    options.orientation = 6;
    const QString file = write(QStringLiteral("camera.jpg"), standardJpeg(options, 48, 32));
    ETImageMetaData metadata;
    const QImage image = ETImageLoader::load(QFileInfo(file), QString(), &metadata);
    QCOMPARE(image.size(), QSize(48, 32));
    QVERIFY(metadata.isValid());
    QCOMPARE(metadata.make(), QString::fromLatin1(StandardFacts::make()));
    // Stored as 4000 by 3000, decoded 48 by 32: not the same ratio, so taken as upright.
    QCOMPARE(metadata.orientation(), 1);
    QCOMPARE(metadata.size(), QSize(48, 32));

    // Without stored dimensions the orientation is kept; without the setting it is -1.
    TiffBuilder tiff(false);
    // 274 is the orientation tag of TIFF and Exif, here with the value 6. No tag for the
    // dimensions is added, so there is nothing to compare the decoded size with.
    tiff.addShort(0, 274, 6);
    // Exif data travels in an APP1 segment, marker E1, which belongs right behind the start marker
    // of the JPEG.
    const QByteArray exif = segment(0xE1, exifPayload(tiff.build()));
    const QString turned = write(QStringLiteral("turned.jpg"), insertAfterSoi(encodeJpeg(colourPicture(48, 32)), exif));
    metadata = ETImageMetaData();
    ETImageLoader::load(QFileInfo(turned), QString(), &metadata);
    QCOMPARE(metadata.orientation(), 6);
    ETConfigGeneral::instance()->useExifOrientation = false;
    // Emptied again, so that the 6 of the reading before cannot be mistaken for a result of this
    // one.
    metadata = ETImageMetaData();
    ETImageLoader::load(QFileInfo(turned), QString(), &metadata);
    QCOMPARE(metadata.orientation(), -1);
}

void TestImageLoader::savesThroughTheRegisteredLoader()
{
    ETImageMetaData metadata = ETImageMetaData::fromExifRecord(ETExifInfo());
    // Orientation 3 is a half turn, which leaves width and height as they are. That it is read
    // back shows that the metadata was written into the file with the picture.
    metadata.setOrientation(3);
    const QImage picture = colourPicture(30, 20);
    const QString jpeg = path(QStringLiteral("saved.jpg"));
    ETImageLoader *codec = ETImageLoader::loaderForSuffix(QStringLiteral("jpg"));
    QVERIFY(codec->saveFileInfo(picture, QFileInfo(jpeg), 75, &metadata));
    ETImageMetaData readBack;
    QCOMPARE(ETImageLoader::load(QFileInfo(jpeg), QString(), &readBack).size(), QSize(30, 20));
    QCOMPARE(readBack.orientation(), 3);

    const QString j2k = path(QStringLiteral("saved.j2k"));
    QVERIFY(ETImageLoader::loaderForSuffix(QStringLiteral("j2k"))->saveFileInfo(picture, QFileInfo(j2k), 75, nullptr));
    const QImage decoded = ETImageLoader::load(QFileInfo(j2k));
    QCOMPARE(decoded.size(), QSize(30, 20));
    QVERIFY(nearColour(decoded.pixel(15, 10), kFixtureColour, 8));
}

void TestImageLoader::saveFormatFollowsTheSuffix()
{
    const QImage picture = colourPicture(30, 20);
    // tga has the general library's loader alone, so the saving below goes through that one.
    ETImageLoader *general = ETImageLoader::loaderForSuffix(QStringLiteral("tga"));
    // A suffix that names no picture format, so the format written can only come from the setting.
    const QString file = path(QStringLiteral("general.out"));
    ETImageLoader::setSaveFormatForSuffix(QStringLiteral("J2K"));
    QCOMPARE(ETImageLoader::saveFormat(), ETImageLoader::SaveJpeg2000);
    // png is not among the formats that can be set here, so the setting made before has to stay.
    ETImageLoader::setSaveFormatForSuffix(QStringLiteral("png"));
    QCOMPARE(ETImageLoader::saveFormat(), ETImageLoader::SaveJpeg2000);
    QVERIFY(general->save(picture, file, 75, nullptr));
    // The first bytes tell the format: FF 4F FF 51 begins a JPEG 2000 code stream, and FF D8 below
    // begins a JPEG.
    QCOMPARE(FileTree::read(file).left(4), QByteArray("\xFF\x4F\xFF\x51", 4));
    ETImageLoader::setSaveFormatForSuffix(QStringLiteral("JPEG"));
    QVERIFY(general->save(picture, file, 75, nullptr));
    QCOMPARE(FileTree::read(file).left(2), QByteArray("\xFF\xD8", 2));
}

void TestImageLoader::iconsAreLookedUpJpgThenXpm()
{
    const QString resources = path(QStringLiteral("Resources"));
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/icons")));
    ETPlatformIndependent::setResourceDirectory(resources);
    // Each icon has its own size, and so the size tells which file was used: 6 by 4 for "both"
    // means the .jpg, 3 by 3 would mean the .xpm.
    QVERIFY(colourPicture(6, 4).save(resources + QStringLiteral("/icons/both.jpg")));
    QVERIFY(colourPicture(3, 3, Qt::green).save(resources + QStringLiteral("/icons/both.xpm")));
    QVERIFY(colourPicture(5, 5, Qt::green).save(resources + QStringLiteral("/icons/onlyxpm.xpm")));
    QVERIFY(colourPicture(7, 2).save(resources + QStringLiteral("/icons/named.png")));
    // All results are collected before the first comparison. A failed QCOMPARE leaves the function
    // at once, and the resource folder would then stay set for the tests that follow.
    const QSize both = ETImageLoader::pixmap(QStringLiteral("both")).size();
    const QSize onlyXpm = ETImageLoader::pixmap(QStringLiteral("onlyxpm")).size();
    // A name that brings its suffix along is looked up as it is, even with one that the search for
    // bare names does not try.
    const QSize named = ETImageLoader::pixmap(QStringLiteral("named.png")).size();
    const bool missing = ETImageLoader::createPixmap(QStringLiteral("missing")) == nullptr;
    ETPlatformIndependent::resetForTests();
    QCOMPARE(both, QSize(6, 4));
    QCOMPARE(onlyXpm, QSize(5, 5));
    QCOMPARE(named, QSize(7, 2));
    QVERIFY(missing);
}

// The class is declared in a source file, so the code that moc makes for it has to be included
// here, after the declaration.
LUMO_TEST(TestImageLoader)
#include "tst_imageloader.moc"
