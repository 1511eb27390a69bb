#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"
#include "webpfixtures.h"

#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/imaging/etwebpreader.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

namespace {

bool webpNearColour(QRgb pixel, QColor colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

QImage webpPicture(QSize size, QColor colour)
{
    QImage picture(size, colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// A picture of so many colours (0: any), with alpha or without, whose parts repeat: what a
// lossless encoder codes with every means it has.
QImage webpPattern(QSize size, int colours, bool alpha)
{
    QRandomGenerator random(size.width() * 31 + size.height());
    QList<QRgb> palette;
    for (int i = 0; i < colours; ++i)
        palette.append(random.generate() | (alpha ? 0 : 0xFF000000u));
    QImage picture(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (colours > 0)
                row[x] = palette.at(((x / 3) * 7 + (y / 2) * 5 + int(random.bounded(2))) % colours);
            else if ((x / 64 + y / 64) % 3 == 0)
                row[x] = qRgba(x * 3, y * 5, (x ^ y) & 0xFF, alpha ? (x + y) & 0xFF : 255) ^ random.bounded(8);
            else
                row[x] = qRgba((x % 97) * 2, (y % 61) * 4, 90, alpha ? 255 - (x % 61) : 255);
        }
    }
    return picture;
}

QImage webpArgb(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_ARGB32);
}

// A prefix code of the lossless bitstream stated by the lengths of its symbols (none: 0).
void webpLosslessCode(WebPFixture::LosslessBits &bits, int alphabet, const QMap<int, int> &lengths)
{
    std::vector<int> all(size_t(alphabet), 0);
    for (auto length = lengths.begin(); length != lengths.end(); ++length)
        all[size_t(length.key())] = length.value();
    WebPFixture::LosslessCode(std::move(all)).state(bits, false);
}

// A simple prefix code of one symbol of eight bits.
void webpLosslessSymbol(WebPFixture::LosslessBits &bits, int symbol)
{
    bits.put(1, 1);
    bits.put(0, 1);
    bits.put(1, 1);
    bits.put(quint32(symbol), 8);
}

// A lossless bitstream of 16 x 16 pixels without transform, colour cache or choice of codes
// whose five codes the function writes, then the data given.
QByteArray webpLosslessStream(const std::function<void(WebPFixture::LosslessBits &)> &codes,
                              QSize size = QSize(16, 16))
{
    WebPFixture::LosslessBits bits;
    WebPFixture::losslessHeader(bits, size, false);
    codes(bits);
    return WebPFixture::file({{"VP8L", bits.take()}});
}

} // namespace

// WebP files are read by the program's reader whatever they are called: Qt's reader, which
// decodes a picture whole however small it is wanted, is never asked. A thumbnail is scaled
// while it is decoded.
class TestWebPReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readWhateverItIsCalled_data();
    void readWhateverItIsCalled();
    void alphaIsKeptOrDropped_data();
    void alphaIsKeptOrDropped();
    void animationShowsItsFirstFrame();
    void damageIsRefusedWhateverItIsCalled_data();
    void damageIsRefusedWhateverItIsCalled();
    void losslessComesAsLibwebpDecodesIt_data();
    void losslessComesAsLibwebpDecodesIt();
    void everyMeansOfTheBitstreamComesAsLibwebpDecodesIt_data();
    void everyMeansOfTheBitstreamComesAsLibwebpDecodesIt();
    void damagedLosslessDataIsRefused_data();
    void damagedLosslessDataIsRefused();

private:
    QString write(const QString &name, const QByteArray &bytes);
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestWebPReader::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QString TestWebPReader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder->filePath(name);
    return LumoTest::writeFile(path, bytes) ? path : QString();
}

void TestWebPReader::readWhateverItIsCalled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("tolerance");

    const QColor colour(200, 40, 90);
    const QImage picture = webpPicture(QSize(400, 300), colour);
    QTest::newRow("lossy, named JPG") << QStringLiteral("a.jpg") << WebPFixture::encoded(picture, 75) << QSize(400, 300)
                                      << colour << 12;
    QTest::newRow("lossless, named PNG") << QStringLiteral("b.png") << WebPFixture::encoded(picture, 100)
                                         << QSize(400, 300) << colour << 0;
    QTest::newRow("one colour in no bit a pixel, named BMP")
        << QStringLiteral("c.bmp") << WebPFixture::oneColour(QSize(2000, 1500), QColor(10, 200, 30))
        << QSize(2000, 1500) << QColor(10, 200, 30) << 0;
    QTest::newRow("tall, named TIF") << QStringLiteral("d.tif")
                                     << WebPFixture::encoded(webpPicture(QSize(30, 500), colour), 75) << QSize(30, 500)
                                     << colour << 12;
}

void TestWebPReader::readWhateverItIsCalled()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);
    QVERIFY(!bytes.isEmpty());
    const QString file = write(name, bytes);
    QCOMPARE(ETImaging::guessFileType(file), ETImaging::WebP);
    QCOMPARE(ETPictureHeader::storedSize(file), size);

    const QImage whole = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(whole.size(), size);
    QCOMPARE(whole.format(), QImage::Format_RGB32);
    QVERIFY(webpNearColour(whole.pixel(size.width() / 2, size.height() / 2), colour, tolerance));
    QCOMPARE(ETImaging::read(file).size(), size);

    // Scaled to the picture fitted into the size asked for, on both roads of a thumbnail.
    const QSize fitted = size.scaled(QSize(60, 60), Qt::KeepAspectRatio);
    QSize full;
    const QImage thumbnail = ETImaging::read(file, ETImaging::Thumbnail, QSize(60, 60), &full);
    QCOMPARE(thumbnail.size(), fitted);
    QCOMPARE(full, size);
    QVERIFY(webpNearColour(thumbnail.pixel(fitted.width() / 2, fitted.height() / 2), colour, tolerance));
    full = QSize();
    QCOMPARE(ETPictureFileReader::readWithinPixelBound(file, nullptr, QSize(60, 60), &full).size(), fitted);
    QCOMPARE(full, size);
}

void TestWebPReader::alphaIsKeptOrDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tolerance");
    const QImage half = webpPicture(QSize(80, 60), QColor(200, 40, 90, 128));
    QTest::newRow("lossy, alpha in a chunk of its own") << WebPFixture::encoded(half, 75) << 12;
    QTest::newRow("lossless") << WebPFixture::encoded(half, 100) << 0;
}

// The whole picture keeps its alpha; a thumbnail, which the program shows without it, comes
// in the colours as stored.
void TestWebPReader::alphaIsKeptOrDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, tolerance);
    const QString file = write(QStringLiteral("halb.png"), bytes);
    const QImage kept = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(kept.format(), QImage::Format_ARGB32);
    QVERIFY(qAbs(qAlpha(kept.pixel(40, 30)) - 128) <= tolerance);
    QVERIFY(webpNearColour(kept.pixel(40, 30), QColor(200, 40, 90), tolerance));
    for (const QImage &dropped :
         {ETImaging::read(file), ETImaging::read(file, ETImaging::Thumbnail, QSize(20, 20)),
          ETPictureFileReader::readWithinPixelBound(file, nullptr, QSize(), nullptr, PictureFileAlpha::Dropped)}) {
        QCOMPARE(dropped.format(), QImage::Format_RGB32);
        const QRgb middle = dropped.pixel(dropped.width() / 2, dropped.height() / 2);
        QCOMPARE(qAlpha(middle), 255);
        // Scaled with alpha weighed in and taken out again: a step off at the most.
        QVERIFY2(webpNearColour(middle, QColor(200, 40, 90), qMax(tolerance, 1)), qPrintable(QString::number(middle, 16)));
    }
}

// As the first frame shows on its canvas: in its place, the canvas around it transparent
// (black without alpha).
void TestWebPReader::animationShowsItsFirstFrame()
{
    const QString file = write(QStringLiteral("bewegt.jpg"), WebPFixture::animation(QSize(100, 80), QPoint(20, 10),
                                                                                     QSize(30, 20), Qt::red));
    QCOMPARE(ETPictureHeader::storedSize(file), QSize(100, 80));
    const QImage whole = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(whole.size(), QSize(100, 80));
    QCOMPARE(whole.pixel(25, 15), qRgb(255, 0, 0));
    QCOMPARE(whole.pixel(49, 29), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(whole.pixel(50, 30)), 0);
    QCOMPARE(qAlpha(whole.pixel(5, 5)), 0);
    const QImage thumbnail = ETImaging::read(file, ETImaging::Thumbnail, QSize(50, 40));
    QCOMPARE(thumbnail.size(), QSize(50, 40));
    QCOMPARE(thumbnail.pixel(12, 7), qRgb(255, 0, 0));
    QCOMPARE(thumbnail.pixel(2, 2), qRgb(0, 0, 0));
}

void TestWebPReader::damageIsRefusedWhateverItIsCalled_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    const QByteArray red = WebPFixture::oneColourLossless(QSize(16, 16), Qt::red);
    QList<std::pair<const char *, QByteArray>> crowded(65, {"XTRA", QByteArray("x")});
    crowded.append({"VP8L", red});
    // libwebp, and so Qt's reader, reads this one: only a reader that walks a bounded number
    // of chunks refuses it.
    QTest::newRow("picture after 65 chunks") << WebPFixture::file(crowded) << QStringLiteral("more than 64 chunks");
    QTest::newRow("extended header of 16 x 16 over a picture of 16383 x 16383")
        << WebPFixture::file({{"VP8X", WebPFixture::extendedHeader(0, QSize(16, 16))},
                              {"VP8L", WebPFixture::oneColourLossless(QSize(16383, 16383), Qt::red)}})
        << QStringLiteral("a canvas unlike its picture");
    QTest::newRow("first frame beyond its canvas")
        << WebPFixture::animation(QSize(16, 16), QPoint(10, 10), QSize(16, 16), Qt::red)
        << QStringLiteral("a first frame beyond its canvas");
    QTest::newRow("cut short") << WebPFixture::oneColour(QSize(16, 16), Qt::red).chopped(4)
                               << QStringLiteral("cut short");
    QByteArray claiming = WebPFixture::oneColour(QSize(16383, 16383), Qt::red);
    claiming.append(QByteArray(300 - claiming.size(), '\0'));
    QTest::newRow("300 bytes claiming 16383 x 16383") << claiming << QStringLiteral("claimed by a file of 300 bytes");
}

// Every road a picture is asked something on refuses it from its header; the damage is named.
void TestWebPReader::damageIsRefusedWhateverItIsCalled()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.jpg")}) {
        const QString file = write(name, bytes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(file) + QStringLiteral(".*")
                                                              + QRegularExpression::escape(why)));
        bool refused = false;
        QCOMPARE(ETPictureHeader::storedSize(file, &refused), QSize());
        QVERIFY(refused);
        QVERIFY(ETPictureFileReader::readWithinPixelBound(file).isNull());
        QVERIFY(ETPictureFileReader::readWithinPixelBound(file, "png", QSize(60, 60)).isNull());
        QVERIFY(ETImaging::read(file).isNull());
        QVERIFY(ETImaging::read(file, ETImaging::Thumbnail, QSize(60, 60)).isNull());
    }
}

void TestWebPReader::losslessComesAsLibwebpDecodesIt_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::newRow("any colours, 257 x 131") << webpPattern(QSize(257, 131), 0, false);
    QTest::newRow("any colours with alpha, 130 x 70") << webpPattern(QSize(130, 70), 0, true);
    // A palette, its indices packed eight, four or two to a pixel, or one each.
    QTest::newRow("2 colours, 33 x 9") << webpPattern(QSize(33, 9), 2, false);
    QTest::newRow("4 colours, 31 x 17") << webpPattern(QSize(31, 17), 4, false);
    QTest::newRow("16 colours with alpha, 45 x 23") << webpPattern(QSize(45, 23), 16, true);
    QTest::newRow("200 colours, 70 x 50") << webpPattern(QSize(70, 50), 200, false);
    QTest::newRow("one pixel") << webpPattern(QSize(1, 1), 0, false);
    QTest::newRow("one column") << webpPattern(QSize(1, 300), 0, false);
    QTest::newRow("one row") << webpPattern(QSize(300, 1), 0, true);
    // More pixels than the decoder keeps for the back references, which reach 61 rows up.
    QImage tiles(1600, 1400, QImage::Format_RGB32);
    const QImage tile = webpPattern(QSize(97, 61), 0, false);
    for (int y = 0; y < tiles.height(); ++y) {
        for (int x = 0; x < tiles.width(); ++x)
            tiles.setPixel(x, y, tile.pixel(x % tile.width(), y % tile.height()));
    }
    QTest::newRow("tiles, 1600 x 1400") << tiles;
}

// The program decodes lossless pictures itself: to the pixel as libwebp decodes them (through
// Qt's reader), alpha and the colours under it included.
void TestWebPReader::losslessComesAsLibwebpDecodesIt()
{
    QFETCH(QImage, picture);
    const QByteArray bytes = WebPFixture::encoded(picture, 100);
    QVERIFY(!bytes.isEmpty());
    const QImage expected = webpArgb(QImage::fromData(bytes, "webp"));
    QCOMPARE(expected.size(), picture.size());
    const QString file = write(QStringLiteral("verlustfrei.png"), bytes);
    const QImage whole = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(whole.format(), picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QCOMPARE(webpArgb(whole), expected);
    const QSize fitted = picture.size().scaled(QSize(40, 40), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QCOMPARE(ETImaging::read(file, ETImaging::Thumbnail, QSize(40, 40)).size(),
             picture.width() > 40 || picture.height() > 40 ? fitted : picture.size());
}

void TestWebPReader::everyMeansOfTheBitstreamComesAsLibwebpDecodesIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // Widths about the four pixels the transforms take at once, blocks cut at the right and at
    // the bottom, one pixel and rows of one pixel.
    for (const QSize size : {QSize(1, 1), QSize(1, 9), QSize(2, 5), QSize(3, 17), QSize(4, 4), QSize(5, 33),
                             QSize(7, 2), QSize(16, 16), QSize(17, 40), QSize(31, 31), QSize(64, 9), QSize(67, 45),
                             QSize(130, 70)}) {
        for (quint32 seed = 0; seed < 12; ++seed) {
            QTest::addRow("%dx%d, seed %u", size.width(), size.height(), seed)
                << WebPFixture::randomLossless(size, seed) << size;
        }
    }
    QTest::newRow("a colour from the cache after 2^21 pixels")
        << WebPFixture::cachedPastTheWindow(QSize(2048, 1025)) << QSize(2048, 1025);
}

// Streams of random pixels through every transform, the colour cache, references and groups of
// codes (WebPFixture::RandomLossless) come to the pixel as libwebp decodes them.
void TestWebPReader::everyMeansOfTheBitstreamComesAsLibwebpDecodesIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const QImage expected = webpArgb(QImage::fromData(bytes, "webp"));
    QCOMPARE(expected.size(), size);
    const QString file = write(QStringLiteral("zufall.png"), bytes);
    QCOMPARE(webpArgb(ETPictureFileReader::readWithinPixelBound(file)), expected);
}

void TestWebPReader::damagedLosslessDataIsRefused_data()
{
    using WebPFixture::LosslessBits;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const auto oneColour = [](LosslessBits &bits) {
        for (int i = 0; i < 5; ++i)
            webpLosslessSymbol(bits, 0);
    };
    QTest::newRow("a transform twice") << webpLosslessStream([&](LosslessBits &bits) {
        for (int i = 0; i < 2; ++i) {
            bits.put(1, 1);
            bits.put(2, 2);
        }
        bits.put(0, 2);
        oneColour(bits);
    }) << QStringLiteral("a transform twice");
    QTest::newRow("a colour cache of 12 bits") << webpLosslessStream([&](LosslessBits &bits) {
        bits.put(0, 1);
        bits.put(1, 1);
        bits.put(12, 4);
        bits.put(0, 1);
        oneColour(bits);
    }) << QStringLiteral("a colour cache out of range");
    QTest::newRow("a distance code of a symbol past its alphabet") << webpLosslessStream([](LosslessBits &bits) {
        bits.put(0, 3);
        for (int symbol : {0, 0, 0, 0, 200})
            webpLosslessSymbol(bits, symbol);
    }) << QStringLiteral("a prefix code without symbols");
    QTest::newRow("an incomplete prefix code") << webpLosslessStream([](LosslessBits &bits) {
        bits.put(0, 3);
        webpLosslessCode(bits, 280, {{0, 1}, {1, 2}});
    }) << QStringLiteral("an incomplete prefix code");
    // Each pixel a copy of length 1 from 16 pixels back, the row above.
    QTest::newRow("a reference before the first pixel") << webpLosslessStream([](LosslessBits &bits) {
        bits.put(0, 3);
        webpLosslessCode(bits, 280, {{256, 1}});
        for (int i = 0; i < 4; ++i)
            webpLosslessSymbol(bits, 0);
    }) << QStringLiteral("a reference before the first pixel");
    // Green takes a bit a pixel; the data for 64 x 64 pixels is missing.
    QTest::newRow("data cut short") << webpLosslessStream(
        [](LosslessBits &bits) {
            bits.put(0, 3);
            bits.put(1, 1);
            bits.put(1, 1);
            bits.put(1, 1);
            bits.put(10, 8);
            bits.put(20, 8);
            for (int i = 0; i < 4; ++i)
                webpLosslessSymbol(bits, 0);
        },
        QSize(64, 64)) << QStringLiteral("cut short");
}

// A lossless picture whose data is damaged is refused on every road that decodes it, named once;
// its header tells its size.
void TestWebPReader::damagedLosslessDataIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString file = write(QStringLiteral("kaputt.jpg"), bytes);
    QVERIFY(ETPictureHeader::storedSize(file).isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(file)
                                                          + QStringLiteral(": damaged WebP file \\(")
                                                          + QRegularExpression::escape(why)));
    QVERIFY(ETPictureFileReader::readWithinPixelBound(file).isNull());
    QVERIFY(ETImaging::read(file, ETImaging::Thumbnail, QSize(60, 60)).isNull());
    QVERIFY(ETImaging::read(file).isNull());
}

LUMO_TEST(TestWebPReader)
#include "tst_webpreader.moc"
