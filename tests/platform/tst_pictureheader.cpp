#include "hostilepictures.h"
#include "jpegfixtures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "picturefixtures.h"

#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/jpegcodec/etjpeg2000.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

namespace {

// What ImageMagick writes of a picture of the size in the format of the suffix; empty
// without the tool.
QByteArray headerFromMagick(const QString &suffix, QSize size, const QStringList &options = {})
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.") + suffix);
    if (!PictureFixture::haveTool(QStringLiteral("convert"))
        || !PictureFixture::magickPicture(path, size, QColor(200, 40, 90), options))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An uncompressed true-colour TGA of version 1: no footer, the kind Qt leaves to ImageMagick.
QByteArray headerTga(QSize size)
{
    QByteArray tga(18, '\0');
    tga[2] = 2;
    qToLittleEndian<quint16>(quint16(size.width()), tga.data() + 12);
    qToLittleEndian<quint16>(quint16(size.height()), tga.data() + 14);
    tga[16] = 24;
    return tga + QByteArray(qsizetype(size.width()) * size.height() * 3, '\x40');
}

} // namespace

// The size of a picture from its header alone: what the readers deliver, for every format
// that tells it, at once whatever else the file holds; nothing for a damaged header.
class TestPictureHeader : public QObject
{
    Q_OBJECT

private slots:
    void sizeOfTheHeader_data();
    void sizeOfTheHeader();
    void refusedOrNotInAHeader_data();
    void refusedOrNotInAHeader();
    void nothingOfAFifo();
};

void TestPictureHeader::sizeOfTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // invalid: the header tells none
    QTest::addColumn<bool>("readable");

    // The suffix says nothing of the formats the general library knows: the content tells.
    const QString any = QStringLiteral("picture.dat");
    const QImage picture = JpegFixture::colourPicture(30, 20);
    QTest::newRow("JPEG") << JpegFixture::encodeJpeg(picture) << any << QSize(30, 20) << true;
    QTest::newRow("progressive JPEG") << JpegFixture::encodeJpeg(picture, JpegFixture::Encoding::Progressive) << any
                                      << QSize(30, 20) << true;
    // Stored size: the turn is the caller's.
    JpegFixture::ExifOptions turned;
    turned.orientation = 6;
    QTest::newRow("JPEG with an EXIF turn")
        << JpegFixture::insertAfterSoi(JpegFixture::encodeJpeg(picture),
                                       JpegFixture::segment(0xE1, JpegFixture::exifPayload(JpegFixture::standardTiff(turned))))
        << any << QSize(30, 20) << true;
    const QByteArray png = PictureFixture::encoded(picture, "PNG");
    QTest::newRow("PNG") << png << any << QSize(30, 20) << true;
    QTest::newRow("PNG with 1 GB of compressed text") << PictureFixture::textChunkPng() << any << QSize(1, 1) << true;
    QByteArray wrongSum = png;
    wrongSum[29] = char(wrongSum.at(29) ^ 0x5A);
    QTest::newRow("PNG header with a wrong check sum") << wrongSum << any << QSize() << false;
    QTest::newRow("PNG cut in its header") << png.left(27) << any << QSize() << false;
    QByteArray huge = png.left(8) + PictureFixture::pngChunk("IHDR", QByteArray::fromHex("00004e2000004e200802000000"));
    QTest::newRow("PNG past the pixel bound") << huge + png.mid(33) << any << QSize() << false;
    QTest::newRow("TIFF") << PictureFixture::encoded(picture, "TIFF") << any << QSize(30, 20) << true;
    QTest::newRow("TIFF whose directory lies past the end")
        << QByteArray("II*\0\xFF\xFF\xFF\x0F", 8) + QByteArray(64, '\0') << any << QSize() << false;
    const QByteArray bmp = PictureFixture::encoded(picture, "BMP");
    QTest::newRow("BMP") << bmp << any << QSize(30, 20) << true;
    QByteArray topDown = bmp;
    qToLittleEndian<qint32>(-20, topDown.data() + 22);
    QTest::newRow("BMP stored from the top") << topDown << any << QSize(30, 20) << true;
    QTest::newRow("TGA") << headerTga(QSize(30, 20)) << any << QSize(30, 20) << true;
    QTest::newRow("JPEG 2000") << ETJpeg2000::write(picture, ETJpeg2000::Jp2, 20) << any << QSize(30, 20) << true;
    // GIF has no reader here, whatever its header says.
    QTest::newRow("GIF") << QByteArray("GIF89a\x1E\x00\x14\x00\x00\x00\x00;", 14) << any << QSize() << false;
    QTest::newRow("WMF, drawn") << PictureFixture::wmf(Qt::red) << any << QSize() << true;
    QTest::newRow("nothing") << QByteArray() << any << QSize() << false;
    // A frame header after many markers: the header reader passes them in one walk; one
    // without data is no picture.
    QTest::newRow("JPEG after 60 000 comments") << HostilePicture::commentedJpeg(60000) << any << QSize(100, 100)
                                                << true;
    QTest::newRow("JPEG frame after 60 000 comments, no data")
        << HostilePicture::commentsWithoutScan(60000) << any << QSize() << false;
    // Only the header chunk, which comes first, tells a PNG's size; libpng refuses the rest.
    QTest::newRow("PNG with a second header claiming 2^31 - 1")
        << HostilePicture::secondHeaderPng() << any << QSize(1, 1) << false;
    QTest::newRow("PNG claiming 2^31") << HostilePicture::datedPng(0x80000000u, 0x80000000u) << any << QSize()
                                       << false;
    QTest::newRow("TIFF claiming 0xFFFFFFFF") << HostilePicture::datedTiff(0xFFFFFFFFu) << any << QSize() << false;
    // The formats only Qt reads go by the format their content shows, as the image loaders
    // read them, else by the one their suffix names; their header lies in the file's first
    // bytes or nowhere.
    const QByteArray ppm = PictureFixture::encoded(picture, "PPM");
    QTest::newRow("PPM") << ppm << QStringLiteral("picture.ppm") << QSize(30, 20) << true;
    QTest::newRow("PGM") << PictureFixture::encoded(picture.convertToFormat(QImage::Format_Grayscale8), "PGM")
                         << QStringLiteral("picture.pgm") << QSize(30, 20) << true;
    QTest::newRow("PBM") << PictureFixture::encoded(picture.convertToFormat(QImage::Format_Mono), "PBM")
                         << QStringLiteral("picture.pbm") << QSize(30, 20) << true;
    // Its third byte a line end, its seventeenth a blank: a TGA header's type and depth.
    QTest::newRow("plain PBM, its first bytes like a TGA header")
        << QByteArray("P1\n30 20\n") + QByteArray("0 ").repeated(600) << QStringLiteral("picture.pbm") << QSize(30, 20)
        << true;
    QTest::newRow("XBM") << PictureFixture::encoded(picture.convertToFormat(QImage::Format_Mono), "XBM")
                         << QStringLiteral("picture.xbm") << QSize(30, 20) << true;
    QTest::newRow("XPM") << PictureFixture::encoded(picture, "XPM") << QStringLiteral("picture.xpm") << QSize(30, 20)
                         << true;
    QTest::newRow("PPM named as XPM") << ppm << QStringLiteral("picture.xpm") << QSize(30, 20) << true;
    QTest::newRow("XPM named as PPM") << HostilePicture::paddedXpm(0) << QStringLiteral("picture.ppm") << QSize(1, 1)
                                      << true;
    const int pastThePrefix = int(ETPictureHeader::kTextHeaderBytes);
    QTest::newRow("XPM, blanks after its values line")
        << HostilePicture::paddedXpm(pastThePrefix, true) << QStringLiteral("picture.xpm") << QSize(1, 1) << true;
    QTest::newRow("XPM whose values line ends past the prefix")
        << HostilePicture::paddedXpm(pastThePrefix) << QStringLiteral("picture.xpm") << QSize() << false;
    for (const auto &[suffix, name] : {std::pair{"pcx", "PCX"}, std::pair{"psd", "PSD"}}) {
        const QByteArray made = headerFromMagick(QLatin1String(suffix), QSize(30, 20));
        if (!made.isEmpty())
            QTest::newRow(name) << made << any << QSize(30, 20) << true;
    }
    const QByteArray bigEndian = headerFromMagick(QStringLiteral("tif"), QSize(30, 20),
                                                  {QStringLiteral("-endian"), QStringLiteral("MSB")});
    if (!bigEndian.isEmpty())
        QTest::newRow("TIFF, big-endian") << bigEndian << any << QSize(30, 20) << true;
}

void TestPictureHeader::sizeOfTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, readable);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(LumoTest::writeFile(path, bytes));
    QCOMPARE(ETPictureHeader::storedSize(path), size);
    // The readers deliver a picture of that size: the general library's, else Qt's, as the
    // image loaders try them.
    QImage read = ETImaging::read(path);
    if (read.isNull())
        read = ETPictureFileReader::readWithinPixelBound(path);
    QCOMPARE(!read.isNull(), readable);
    // A file damaged past its header may still tell its size there.
    if (size.isValid() && readable)
        QCOMPARE(read.size(), size);
}

void TestPictureHeader::refusedOrNotInAHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");

    const QString any = QStringLiteral("picture.dat");
    QByteArray wrongSum = PictureFixture::encoded(JpegFixture::colourPicture(30, 20), "PNG");
    wrongSum[29] = char(wrongSum.at(29) ^ 0x5A);
    QTest::newRow("PNG header with a wrong check sum") << wrongSum << any << true;
    QTest::newRow("PNG claiming 2^31") << HostilePicture::datedPng(0x80000000u, 0x80000000u) << any << true;
    QTest::newRow("JPEG frame, no data") << HostilePicture::commentsWithoutScan(3) << any << true;
    QTest::newRow("XPM whose values line ends past the prefix")
        << HostilePicture::paddedXpm(int(ETPictureHeader::kTextHeaderBytes)) << QStringLiteral("picture.xpm") << true;
    // Only reading tells these their size, or nothing does.
    QTest::newRow("WMF") << PictureFixture::wmf(Qt::red) << any << false;
    QTest::newRow("GIF") << QByteArray("GIF89a\x1E\x00\x14\x00\x00\x00\x00;", 14) << any << false;
    QTest::newRow("no known format, named JPEG") << QByteArray("not a picture") << QStringLiteral("picture.jpg")
                                                 << false;
}

// A header that cannot be read is a refusal no other reader may overrule; a format whose
// size only a read shows is none.
void TestPictureHeader::refusedOrNotInAHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(LumoTest::writeFile(path, bytes));
    bool told = !refused;
    QCOMPARE(ETPictureHeader::storedSize(path, &told), QSize());
    QCOMPARE(told, refused);
}

void TestPictureHeader::nothingOfAFifo()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("waits.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opening it for reading would wait for a writer that never comes.
    QCOMPARE(ETPictureHeader::storedSize(path), QSize());
}

LUMO_TEST(TestPictureHeader)
#include "tst_pictureheader.moc"
