/*
 * Draws small synthetic pictures and checks the PNGs that ETPngWriter makes of them. The
 * data-driven test writes each picture into a memory buffer and reads it back with Qt; pixels must
 * match those of a PNG saved by Qt, and the density that of the picture. It then joins the IDAT
 * data and lets zlib inflate it. The other test writes to paths: a failed write must leave the old
 * file as it was, a good one must replace it. Random pixels come from fixed seeds, so a failing
 * picture can be reproduced.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "platform/imaging/etpngwriter.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Every premultiplied value: the row is the alpha, the column the red channel; green and
// blue run through the other values the alpha allows.
QImage pngEveryAlpha()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int alpha = 0; alpha < 256; ++alpha) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(alpha));
        for (int x = 0; x < 256; ++x) {
            // A premultiplied channel may not exceed its alpha, hence the minimum here and the
            // modulus alpha + 1 below. At alpha 99 and x 150, red is 99, green 1050 % 100 = 50 and
            // blue 1950 % 100 = 50; at alpha 0 the modulus is 1 and gives 0.
            const int red = qMin(x, alpha);
            line[x] = qRgba(red, (x * 7) % (alpha + 1), (x * 13) % (alpha + 1), alpha);
        }
    }
    return image;
}

QImage pngText(QImage::Format format)
{
    QImage image(181, 47, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(QColor(200, 30, 60));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("März 2024"));
    painter.setBrush(QColor(0, 90, 200, 120));
    painter.drawEllipse(QRect(5, 5, 60, 36));
    return image;
}

// Flat colour: repeated rows, runs longer than a back-reference reaches.
QImage pngStripes()
{
    QImage image(701, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 120, 200));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 40, 701, 10), QColor(255, 255, 255));
    painter.fillRect(QRect(350, 0, 1, 120), QColor(0, 0, 0, 128));
    painter.fillRect(QRect(0, 100, 701, 20), Qt::transparent);
    return image;
}

// Runs of every length from 1 to 90 pixels in turn, so that zero runs of 4 to 360 bytes
// come, each length of back-reference and its split past 258.
QImage pngRunLengths()
{
    QImage image(4095, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        int x = 0;
        for (int run = 1; x < image.width(); ++run) {
            const quint32 colour = (run % 2) ? qRgba(run, 255 - run, y * 40, 255) : 0;
            // Run 1 is 2 pixels long and run 89 is 90, together 4094; the width check cuts run 90
            // to the one pixel left, which supplies the length 1.
            for (int i = 0; i < run % 91 + 1 && x < image.width(); ++i)
                line[x++] = colour;
        }
    }
    return image;
}

// Noise: nothing but literals, far past the point where the checksum's sums are reduced.
QImage pngNoise()
{
    // Not premultiplied, because random colours would often exceed their random alpha, which a
    // premultiplied format does not allow.
    QImage image(300, 90, QImage::Format_ARGB32);
    QRandomGenerator random(54);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate();
    }
    return image;
}

// Tall enough to be compressed in bands: rows repeat in sevens across the bands' borders,
// with rows of half-transparent noise between.
QImage pngTall()
{
    QImage image(61, 2100, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(2100);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (y % 100 == 99) {
                // Drawn in a statement of its own: two draws among the arguments of one call would
                // have no fixed order, and the picture could differ between compilers.
                const int alpha = int(random.bounded(256));
                line[x] = qPremultiply(qRgba(int(random.bounded(256)), x, y % 256, alpha));
            } else {
                line[x] = qRgba(y / 7 % 256, x < 30 ? 40 : 200, 90, 255);
            }
        }
    }
    return image;
}

QImage pngFilled(const QSize &size, QImage::Format format, const QColor &colour)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

quint32 pngBigEndian(const QByteArray &bytes, qsizetype at)
{
    // Each byte goes through uchar first, since a signed char of 0x89 would widen to 0xFFFFFF89
    // and spoil the higher bytes. The caller ensures that four bytes are there.
    return (quint32(uchar(bytes.at(at))) << 24) | (quint32(uchar(bytes.at(at + 1))) << 16)
        | (quint32(uchar(bytes.at(at + 2))) << 8) | quint32(uchar(bytes.at(at + 3)));
}

// The data of the IDAT chunks, in order.
QByteArray pngImageData(const QByteArray &file)
{
    QByteArray data;
    // Starts behind the 8 bytes of signature. A chunk is 4 bytes of length, 4 of type, the data
    // and 4 of CRC, so the 13 data bytes of IHDR lead from 8 to 33. An empty chunk at the end
    // still fills its 12 bytes, hence <=.
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const quint32 length = pngBigEndian(file, at);
        if (file.mid(at + 4, 4) == "IDAT")
            data += file.mid(at + 8, length);
        at += 12 + length;
    }
    return data;
}

} // namespace

class TestPngWriter : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsQt_data();
    void samePixelsAsQt();
    void wholeFileOrNothing();
};

void TestPngWriter::samePixelsAsQt_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("transparent") << pngFilled(QSize(70, 40), QImage::Format_ARGB32_Premultiplied, Qt::transparent);
    QTest::newRow("one pixel") << pngFilled(QSize(1, 1), QImage::Format_ARGB32_Premultiplied, QColor(1, 2, 3, 4));
    // Premultiplied, blue 7 is stored as 3, and 3 * 255 / 99 is 7.7, not 7: the way back needs
    // rounding, and it must agree with Qt's.
    QTest::newRow("three wide, half transparent")
        << pngFilled(QSize(3, 5), QImage::Format_ARGB32_Premultiplied, QColor(250, 100, 7, 99));
    QTest::newRow("every premultiplied value") << pngEveryAlpha();
    QTest::newRow("text on transparent") << pngText(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("text, not premultiplied") << pngText(QImage::Format_ARGB32);
    QTest::newRow("stripes") << pngStripes();
    QTest::newRow("runs of every length") << pngRunLengths();
    QTest::newRow("noise") << pngNoise();
    QTest::newRow("tall, in bands") << pngTall();
    QTest::newRow("without alpha") << pngFilled(QSize(33, 9), QImage::Format_RGB32, QColor(9, 8, 7));
    QImage dense = pngText(QImage::Format_ARGB32_Premultiplied);
    // Different values across and down, so that swapped axes show.
    dense.setDotsPerMeterX(7874);
    dense.setDotsPerMeterY(3937);
    QTest::newRow("with its density") << dense;
}

void TestPngWriter::samePixelsAsQt()
{
    QFETCH(QImage, image);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(ETPngWriter::write(image, &buffer));
    const QByteArray file = buffer.data();

    // What Qt's own writer stores, as Qt reads it back.
    QBuffer qtBuffer;
    QVERIFY(qtBuffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&qtBuffer, "PNG"));
    // The source picture can't be the standard itself, as premultiplied colours lose precision on
    // the way to PNG. Both sides get the same format because QImage's comparison also compares
    // formats.
    const QImage expected = QImage::fromData(qtBuffer.data(), "PNG").convertToFormat(QImage::Format_ARGB32);

    const QImage read = QImage::fromData(file, "PNG");
    QVERIFY(!read.isNull());
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), expected);
    // Compared separately, as equality of two QImages says nothing about their density.
    QCOMPARE(read.dotsPerMeterX(), image.dotsPerMeterX());
    QCOMPARE(read.dotsPerMeterY(), image.dotsPerMeterY());

    // zlib itself checks the stream and its checksum: one filter byte and four bytes a
    // pixel for every row.
    const qsizetype rawSize = qsizetype(image.height()) * (4 * image.width() + 1);
    // qUncompress wants the expected size in four bytes, highest first, ahead of the zlib stream.
    // For the single pixel rawSize is 1 * (4 * 1 + 1) = 5, giving 0, 0, 0, 5.
    QByteArray sized(4, '\0');
    for (int i = 0; i < 4; ++i)
        sized[i] = char(rawSize >> (24 - 8 * i));
    // A damaged stream gives an empty array and so the size 0. Pictures without alpha must have
    // four bytes a pixel too.
    QCOMPARE(qUncompress(sized + pngImageData(file)).size(), rawSize);
}

void TestPngWriter::wholeFileOrNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalender.png"));
    QVERIFY(LumoTest::writeFile(path, "vorher"));
    QVERIFY(!ETPngWriter::write(QImage(), path));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("vorher"));
    kept.close();

    QVERIFY(!ETPngWriter::write(pngStripes(), dir.filePath(QStringLiteral("fehlt/kalender.png"))));
    QVERIFY(ETPngWriter::write(pngStripes(), path));
    // The source can be the standard here: it has no half-transparent pixels, as the dark column
    // lies over opaque colour, so nothing is lost to premultiplication.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_ARGB32), pngStripes().convertToFormat(QImage::Format_ARGB32));
    // Neither the failed writes nor the good one may leave a second file beside the picture.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kalender.png")});
}

LUMO_TEST(TestPngWriter)
#include "tst_pngwriter.moc"
