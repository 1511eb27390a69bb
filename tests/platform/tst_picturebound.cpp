#include "lumotest.h"
#include "lumotestutil.h"

#include "hostilepictures.h"
#include "layeredpictures.h"
#include "picturefixtures.h"

#include "platform/imaging/etimaging.h"
#include "platform/imaging/etmagickreader.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Bytes that describe no pixel, for a file to reach the size its claimed pixels ask.
QByteArray boundFiller(int bytes)
{
    return QByteArray(bytes, ' ');
}

QByteArray boundTga(int type, QSize size, const QByteArray &data)
{
    QByteArray tga(18, '\0');
    tga[2] = char(type);
    qToLittleEndian<quint16>(quint16(size.width()), tga.data() + 12);
    qToLittleEndian<quint16>(quint16(size.height()), tga.data() + 14);
    tga[16] = 8;
    return tga + data;
}

QByteArray boundPcx(QSize size, const QByteArray &data)
{
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    qToLittleEndian<quint16>(quint16(size.width() - 1), pcx.data() + 8);
    qToLittleEndian<quint16>(quint16(size.height() - 1), pcx.data() + 10);
    pcx[65] = 1;
    qToLittleEndian<quint16>(quint16(size.width()), pcx.data() + 66);
    return pcx + data;
}

QByteArray boundPsd(QSize size, const QByteArray &data)
{
    QByteArray psd("8BPS");
    psd += QByteArray("\x00\x01", 2) + QByteArray(6, '\0') + QByteArray("\x00\x03", 2);
    QByteArray numbers(8, '\0');
    qToBigEndian<quint32>(quint32(size.height()), numbers.data());
    qToBigEndian<quint32>(quint32(size.width()), numbers.data() + 4);
    psd += numbers + QByteArray("\x00\x08\x00\x03", 4);
    // No colour mode data, resources or layers; run-length coded data.
    return psd + QByteArray(12, '\0') + QByteArray("\x00\x01", 2) + data;
}

} // namespace

// A picture may make the program spend only what its bytes can describe. A picture that
// claims more pixels than its file can hold is refused from its header, on every road; a
// picture decoded whole is refused when its data cannot hold the picture by the densest
// coding its format has.
class TestPictureBound : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void boundGrowsWithTheBytes_data();
    void boundGrowsWithTheBytes();
    void claimsPastTheBytesAreRefused_data();
    void claimsPastTheBytesAreRefused();
    void codingsThatHoldThePictureAreRead_data();
    void codingsThatHoldThePictureAreRead();
    void metafileIsDrawnToFit();
    void readersReadTheFormatTheBoundsKnow();

private:
    QString write(const QString &name, const QByteArray &bytes);
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestPictureBound::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QString TestPictureBound::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder->filePath(name);
    return LumoTest::writeFile(path, bytes) ? path : QString();
}

void TestPictureBound::boundGrowsWithTheBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("pixels");
    QTest::newRow("no file") << qint64(-1) << qint64(0);
    QTest::newRow("empty") << qint64(0) << kPictureFileFreePixels;
    QTest::newRow("426 bytes") << qint64(426) << kPictureFileFreePixels + 426 * kPictureFilePixelsPerByte;
    QTest::newRow("just below 16384 x 16384") << qint64(13221) << qint64(268420000);
    QTest::newRow("16384 x 16384") << qint64(13222) << kPictureFileMaxPixels;
    QTest::newRow("a gigabyte") << (qint64(1) << 30) << kPictureFileMaxPixels;
}

void TestPictureBound::boundGrowsWithTheBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, pixels);
    QCOMPARE(pictureFileMostPixels(bytes), pixels);
}

void TestPictureBound::claimsPastTheBytesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    const QString claimed = QStringLiteral("claimed by a file of");
    const QString cannotHold = QStringLiteral("cannot hold");
    QTest::newRow("progressive JPEG cut short, claiming 16383 x 16384")
        << QStringLiteral("a.jpg") << HostilePicture::claimingProgressiveJpeg() << claimed;
    const QByteArray arithmetic = HostilePicture::arithmeticJpeg(QSize(4096, 4096));
    if (!arithmetic.isEmpty())
        QTest::newRow("arithmetic JPEG of one grey, 4096 x 4096") << QStringLiteral("b.jpg") << arithmetic << claimed;
    QTest::newRow("run-length BMP of 1 KB claiming 16000 x 16000")
        << QStringLiteral("c.bmp") << HostilePicture::bitmap(16000, 16000, QByteArray("\x00\x01", 2), true) << claimed;
    QTest::newRow("TIFF of old-style JPEG claiming 16383 x 16384 in one strip")
        << QStringLiteral("d.tif") << HostilePicture::oldJpegTiff(16383, 16384, 16384) << claimed;
    QTest::newRow("PNG claiming 16384 x 16384") << QStringLiteral("e.png") << HostilePicture::datedPng(16384, 16384)
                                                << claimed;
    // Enough bytes for the pixels claimed, but not in the coding of the format.
    QTest::newRow("run-length BMP of 15 KB claiming 16384 x 16384, lines ended at once")
        << QStringLiteral("f.bmp") << HostilePicture::bitmap(16384, 16384, HostilePicture::emptyRunLengthLines(7000), true)
        << cannotHold;
    QTest::newRow("uncompressed BMP, its rows missing")
        << QStringLiteral("g.bmp") << HostilePicture::bitmap(4000, 4000, QByteArray(100000, '\x5A'), false)
        << cannotHold;
    QTest::newRow("run-length TGA") << QStringLiteral("h.tga")
                                    << boundTga(11, QSize(8000, 8000), QByteArray("\xFF\x5A", 2).repeated(10000))
                                    << cannotHold;
    QTest::newRow("uncompressed TGA") << QStringLiteral("i.tga")
                                      << boundTga(3, QSize(8000, 8000), QByteArray(20000, '\x5A')) << cannotHold;
    QTest::newRow("PCX") << QStringLiteral("j.pcx") << boundPcx(QSize(8000, 8000), QByteArray("\xFF\x5A", 2).repeated(10000))
                         << cannotHold;
    QTest::newRow("PSD") << QStringLiteral("k.psd") << boundPsd(QSize(8000, 8000), QByteArray(20000, '\0'))
                         << cannotHold;
    QTest::newRow("PPM") << QStringLiteral("l.ppm") << QByteArray("P6\n5000 5000\n255\n") + QByteArray(20000, '\x5A')
                         << cannotHold;
    QTest::newRow("plain PBM") << QStringLiteral("m.pbm")
                               << QByteArray("P1\n5000 5000\n0 1 0 1\n") + boundFiller(2000) << cannotHold;
    QTest::newRow("XPM") << QStringLiteral("n.xpm")
                         << QByteArray("/* XPM */\n/*") + boundFiller(2000)
                                + "*/\nstatic char *p[] = {\n\"3000 3000 1 1\",\n\"a c #C8285A\",\n\"a\"};\n"
                         << cannotHold;
    QTest::newRow("XBM") << QStringLiteral("o.xbm")
                         << QByteArray("#define p_width 8000\n#define p_height 8000\nstatic char p_bits[] = {\n0x00,\n};\n")
                                + boundFiller(4000)
                         << cannotHold;
    // The pictures in an MNG's frames and the layers of a PSD are decoded on the way to the
    // picture the header tells, each at the size its own header claims: a file whose parts
    // pass what its canvas and its bytes allow is refused from their headers.
    {
        using namespace LayeredPicture;
        const QByteArray someData(10, '\0');
        QTest::newRow("MNG frame of 16 x 16 holding a picture of 16384 x 16384")
            << QStringLiteral("a.mng") << mng(QSize(16, 16), pngPicture(QSize(16384, 16384), Qt::black, someData))
            << QStringLiteral("a picture of 16384 x 16384 in a frame of 16 x 16");
        QTest::newRow("the same named PNG") << QStringLiteral("b.png")
                                            << mng(QSize(16, 16), pngPicture(QSize(16384, 16384), Qt::black, someData))
                                            << QStringLiteral("a picture of 16384 x 16384 in a frame of 16 x 16");
        QTest::newRow("MNG frame of 4294967295 x 4294967295")
            << QStringLiteral("i.mng") << mng(QSize(), QByteArray()).replace(16, 8, QByteArray(8, '\xFF'))
            << QStringLiteral("a frame of 4294967295 x 4294967295");
        QTest::newRow("MNG picture magnified past its frame")
            << QStringLiteral("c.mng") << mng(QSize(16, 16), mngMagnified(1000) + pngPicture(QSize(16, 16), Qt::red))
            << QStringLiteral("magnified 1000 x 1000 in a frame of 16 x 16");
        // libmng never ends such a magnification, whatever it magnifies by.
        QTest::newRow("MNG magnification up to picture 65535")
            << QStringLiteral("h.mng")
            << mng(QSize(16, 16), mngMagnified(1, 65535) + pngPicture(QSize(16, 16), Qt::red))
            << QStringLiteral("up to the last, 65535");
        QTest::newRow("MNG of 20 pictures of 2000 x 2000 in a kilobyte")
            << QStringLiteral("d.mng")
            << mng(QSize(2000, 2000), pngPicture(QSize(2000, 2000), Qt::black, someData).repeated(20))
            << QStringLiteral("its pictures pass the");
        QTest::newRow("PSD layer of 8192 x 8192 on a canvas of 16 x 16 without a merged picture")
            << QStringLiteral("e.psd") << psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 8192, 8192), 2, someData}}, false)
            << QStringLiteral("layer 1 of 8192 x 8192 on a canvas of 16 x 16 without a merged picture");
        QTest::newRow("PSD layer whose data cannot hold it")
            << QStringLiteral("f.psd") << psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 4000, 4000), 1, someData}})
            << QStringLiteral("10 bytes of data of layer 1 of 4000 x 4000");
        QTest::newRow("the same named JPG") << QStringLiteral("g.jpg")
                                            << psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 4000, 4000), 1, someData}})
                                            << QStringLiteral("10 bytes of data of layer 1 of 4000 x 4000");
        // Qt decodes a PNG icon at the size its own header states, whatever the icon's
        // directory says: 4 KB of PNG describe 5700 x 5700 pixels.
        const QByteArray huge = pngFile(QSize(5700, 5700), Qt::black, blackRows(QSize(5700, 5700)));
        QTest::newRow("ICO of 16 x 16 holding a PNG of 5700 x 5700")
            << QStringLiteral("j.png") << ico(huge, QSize(16, 16))
            << QStringLiteral("an icon of 5700 x 5700, past the 256 x 256");
        QTest::newRow("the same as a cursor") << QStringLiteral("k.jpg") << ico(huge, QSize(16, 16), true)
                                              << QStringLiteral("an icon of 5700 x 5700, past the 256 x 256");
        QTest::newRow("ICNS holding a PNG of 5700 x 5700")
            << QStringLiteral("l.bmp") << icns(huge) << QStringLiteral("an icon of 5700 x 5700, past the 1024 x 1024");
        QTest::newRow("the same after 1000 empty parts")
            << QStringLiteral("m.png") << icns(huge, "ic07", 1000) << QStringLiteral("more than 1000 parts");
    }
}

// Every road a picture is asked something on: its size, the whole picture, a thumbnail,
// the general reader.
void TestPictureBound::claimsPastTheBytesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString file = write(name, bytes);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(": damaged.*")
                                                          + QRegularExpression::escape(why)));
    bool refused = false;
    QCOMPARE(ETPictureHeader::storedSize(file, &refused), QSize());
    QVERIFY(refused);
    QVERIFY(ETImaging::read(file).isNull());
    QVERIFY(ETImaging::read(file, ETImaging::Thumbnail, QSize(160, 160)).isNull());
    QVERIFY(ETPictureFileReader::readWithinPixelBound(file).isNull());
    QVERIFY(ETPictureFileReader::readWithinPixelBound(file, nullptr, QSize(160, 160)).isNull());
}

void TestPictureBound::codingsThatHoldThePictureAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    // Each line one run of 64 pixels, then the end of the line; at last the end of the picture.
    const QByteArray runs = QByteArray("\x40\x5A\x00\x00", 4).repeated(48) + QByteArray("\x00\x01", 2);
    QTest::newRow("run-length BMP") << QStringLiteral("a.bmp") << HostilePicture::bitmap(64, 48, runs, true)
                                    << QSize(64, 48);
    QTest::newRow("uncompressed BMP") << QStringLiteral("b.bmp")
                                      << HostilePicture::bitmap(64, 48, QByteArray(64 * 48, '\x5A'), false)
                                      << QSize(64, 48);
    QTest::newRow("uncompressed BMP, last row unpadded")
        << QStringLiteral("c.bmp") << HostilePicture::bitmap(63, 48, QByteArray(64 * 47 + 63, '\x5A'), false)
        << QSize(63, 48);
    // Packets of 128 pixels, each its count byte and the grey.
    QTest::newRow("run-length TGA") << QStringLiteral("d.tga")
                                    << boundTga(11, QSize(64, 48), QByteArray("\xFF\x5A", 2).repeated(24))
                                    << QSize(64, 48);
    QTest::newRow("PPM") << QStringLiteral("e.ppm") << PictureFixture::encoded(JpegFixture::colourPicture(64, 48), "PPM")
                         << QSize(64, 48);
    QTest::newRow("XPM") << QStringLiteral("f.xpm") << PictureFixture::encoded(JpegFixture::colourPicture(64, 48), "XPM")
                         << QSize(64, 48);
    const QImage mono = JpegFixture::colourPicture(64, 48).convertToFormat(QImage::Format_Mono);
    QTest::newRow("XBM") << QStringLiteral("g.xbm") << PictureFixture::encoded(mono, "XBM") << QSize(64, 48);
    QTest::newRow("PBM") << QStringLiteral("h.pbm") << PictureFixture::encoded(mono, "PBM") << QSize(64, 48);
    // Pictures within pictures whose parts lie within their bounds.
    {
        using namespace LayeredPicture;
        const QSize size(40, 30);
        QTest::newRow("MNG of one picture") << QStringLiteral("a.mng") << mng(size, pngPicture(size, Qt::red)) << size;
        // All the rounds of the loop would be one frame: a reader that went round them all
        // would take hours.
        QTest::newRow("MNG whose first frame is a loop that does not end")
            << QStringLiteral("b.mng") << mng(size, mngOneFrame() + mngLoop(0x7FFFFFFF, pngPicture(size, Qt::red)))
            << size;
        QTest::newRow("MNG picture magnified to its frame")
            << QStringLiteral("c.mng") << mng(QSize(64, 48), mngMagnified(4) + pngPicture(QSize(16, 12), Qt::red))
            << QSize(64, 48);
        // Layers may reach past the canvas; of a file with a merged picture none is decoded.
        QTest::newRow("PSD with a layer larger than its canvas")
            << QStringLiteral("d.psd")
            << psd(size, Qt::red, {{QRect(-10, -10, 100, 100), 0, QByteArray(100 * 100, '\x40')}}) << size;
        QTest::newRow("ICO of a PNG icon") << QStringLiteral("f.png") << ico(pngFile(QSize(48, 32), Qt::red), QSize(48, 32))
                                           << QSize(48, 32);
        QTest::newRow("ICO of a bitmap icon") << QStringLiteral("g.jpg")
                                              << PictureFixture::encoded(JpegFixture::colourPicture(40, 30), "ICO")
                                              << QSize(40, 30);
        QTest::newRow("PSD whose layers make its picture")
            << QStringLiteral("e.psd")
            << psd(size, Qt::red,
                   {{QRect(0, 0, 40, 30), 1, QByteArray("\x00\x02", 2).repeated(30) + QByteArray("\xD9\xFF", 2).repeated(30)}},
                   false)
            << size;
    }
}

void TestPictureBound::codingsThatHoldThePictureAreRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const QString file = write(name, bytes);
    QCOMPARE(ETPictureHeader::storedSize(file), size);
    // As the image loaders read them: the formats only Qt knows through its readers.
    const QImage picture = ETImaging::guessFileType(file) == ETImaging::Unknown
                               ? ETPictureFileReader::readWithinPixelBound(file)
                               : ETImaging::read(file);
    QCOMPARE(picture.size(), size);
}

// Qt's readers and ImageMagick tell a file's format by its content whatever they are asked
// for: each reads a picture only in the format whose header the bounds were held to.
void TestPictureBound::readersReadTheFormatTheBoundsKnow()
{
    // A PPM of 20 x 11 whose comment makes a header of a run-length TGA of 20 x 11, and the
    // footer of a TGA: the general library reads it as the TGA.
    const QByteArray ppm = QByteArray("P6\n#########\x14\x00\x0B\x00\x08\n20 11\n255\n", 28)
                           + QByteArray("\x40\x80\xC0", 3).repeated(220) + QByteArray(50008, '\0')
                           + QByteArray("TRUEVISION-XFILE.\0", 18);
    const QString file = write(QStringLiteral("p.tga"), ppm);
    QCOMPARE(ETImaging::guessFileType(file), ETImaging::Tga);
    QCOMPARE(ETPictureHeader::storedSize(file), QSize(20, 11));
    const QImage read = ETImaging::read(file);
    QVERIFY(read.isNull() || read.pixel(0, 0) != qRgb(0x40, 0x80, 0xC0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("p.tga: not read, Qt's readers take it for ppm")));
    QVERIFY(ETPictureFileReader::readWithinPixelBound(file).isNull());

    // An icon file of Apple's, whose icons Qt tells no size of, within its bound.
    const QString icon = write(QStringLiteral("q.png"), LayeredPicture::icns(LayeredPicture::pngFile(QSize(128, 128), Qt::red)));
    QCOMPARE(ETPictureFileReader::readWithinPixelBound(icon).size(), QSize(128, 128));
}

// A metafile of a hundred bytes may state 100 inches a side: drawn at that size it would fill
// gigabytes, so it is drawn at the size it is wanted at.
void TestPictureBound::metafileIsDrawnToFit()
{
    const QString drawing = write(QStringLiteral("gross.wmf"), PictureFixture::wmf(Qt::red, QSize(30000, 30000), 300));
    QCOMPARE(ETMagickReader::read(drawing, "WMF", QSize(640, 480)).size(), QSize(480, 480));
    QCOMPARE(ETImaging::read(drawing).size(), QSize(480, 480));
    // One that fits is drawn at its own size.
    const QString small = write(QStringLiteral("klein.wmf"), PictureFixture::wmf(Qt::red));
    QCOMPARE(ETMagickReader::read(small, "WMF", QSize(640, 480)).size(), QSize(72, 36));
}

LUMO_TEST(TestPictureBound)
#include "tst_picturebound.moc"
