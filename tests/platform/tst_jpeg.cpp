#include "lumotest.h"
#include "lumotestutil.h"

#include "hostilepictures.h"
#include "jpegfixtures.h"

#include "platform/jpegcodec/etjpeg.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>

using namespace JpegFixture;

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

bool near(int a, int b)
{
    return qAbs(a - b) <= 4;
}

} // namespace

class TestJpeg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void scaledDecode_data();
    void scaledDecode();
    void decodedPixels_data();
    void decodedPixels();
    void cmykHasAHeaderButNoPicture();
    void notAJpegLeavesNoFileOpen();
    void onlyRegularFilesOpen();
    void unknownMarkerIsPassedOver();
    void everyPrefixOfAFile();
    void tooLargeIsRefused();
    void scansAreBoundedByWhatTheyDo_data();
    void scansAreBoundedByWhatTheyDo();
    void dataMustHoldWhatItDecodes_data();
    void dataMustHoldWhatItDecodes();
    void pictureInMemoryIsBoundToo();
    void decodeNeedsAHeader();
    void nameWithUmlauts();

private:
    QString writeJpeg(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJpeg::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestJpeg::writeJpeg(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    return LumoTest::writeFile(path, bytes) ? path : QString();
}

void TestJpeg::scaledDecode_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("1600x1200 by 4") << QSize(1600, 1200) << 4 << QSize(400, 300);
    QTest::newRow("whole") << QSize(160, 120) << 1 << QSize(160, 120);
    QTest::newRow("half") << QSize(160, 120) << 2 << QSize(80, 60);
    QTest::newRow("eighth") << QSize(160, 120) << 8 << QSize(20, 15);
    QTest::newRow("eighth rounds up") << QSize(161, 121) << 8 << QSize(21, 16);
    QTest::newRow("below 1 counts as 1") << QSize(40, 30) << 0 << QSize(40, 30);
}

void TestJpeg::scaledDecode()
{
    QFETCH(QSize, full);
    QFETCH(int, denominator);
    QFETCH(QSize, decoded);
    for (Encoding encoding : {Encoding::Baseline, Encoding::Progressive}) {
        ETJpeg jpeg(writeJpeg(QStringLiteral("scaled.jpg"),
                              encodeJpeg(colourPicture(full.width(), full.height()), encoding)));
        QVERIFY(jpeg.readHeader());
        QCOMPARE(QSize(jpeg.width(), jpeg.height()), full);
        jpeg.setScaleDenominator(denominator);
        const QImage image = jpeg.decode();
        QCOMPARE(image.size(), decoded);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // The full size is still what the header says.
        QCOMPARE(QSize(jpeg.width(), jpeg.height()), full);
    }
}

void TestJpeg::decodedPixels_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("components");
    QTest::addColumn<QColor>("expected");
    QImage grey(24, 16, QImage::Format_Grayscale8);
    grey.fill(137);
    QTest::newRow("baseline") << colourPicture(24, 16) << int(Encoding::Baseline) << 3 << QColor(200, 40, 90);
    QTest::newRow("progressive") << colourPicture(24, 16, QColor(20, 180, 60)) << int(Encoding::Progressive) << 3
                                 << QColor(20, 180, 60);
    QTest::newRow("grey") << grey << int(Encoding::Baseline) << 1 << QColor(137, 137, 137);
}

void TestJpeg::decodedPixels()
{
    QFETCH(QImage, picture);
    QFETCH(int, encoding);
    QFETCH(int, components);
    QFETCH(QColor, expected);
    const QByteArray bytes = encodeJpeg(picture, Encoding(encoding), 100);
    int frame = 0;
    QCOMPARE(frameComponents(bytes, &frame), components);
    QCOMPARE(frame, encoding == int(Encoding::Progressive) ? 0xC2 : 0xC0);
    ETJpeg jpeg(writeJpeg(QStringLiteral("pixels.jpg"), bytes));
    QVERIFY(jpeg.readHeader());
    const QImage image = jpeg.decode();
    QCOMPARE(image.size(), picture.size());
    for (const QPoint p : {QPoint(0, 0), QPoint(23, 15), QPoint(11, 7)}) {
        const QRgb pixel = image.pixel(p);
        QCOMPARE(qAlpha(pixel), 255);
        QVERIFY2(near(qRed(pixel), expected.red()) && near(qGreen(pixel), expected.green())
                     && near(qBlue(pixel), expected.blue()),
                 qPrintable(QColor(pixel).name()));
        if (components == 1)
            QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
    }
}

void TestJpeg::cmykHasAHeaderButNoPicture()
{
    const QByteArray bytes = cmykJpeg(24, 16);
    QCOMPARE(frameComponents(bytes), 4);
    ETJpeg jpeg(writeJpeg(QStringLiteral("cmyk.jpg"), bytes));
    QVERIFY(jpeg.readHeader());
    QCOMPARE(QSize(jpeg.width(), jpeg.height()), QSize(24, 16));
    // The library converts no CMYK to RGB; the picture is left to other decoders.
    QVERIFY(jpeg.decode().isNull());
}

void TestJpeg::notAJpegLeavesNoFileOpen()
{
    const int before = openDescriptors();
    for (const QByteArray &bytes : {QByteArray("not a picture at all"), QByteArray(), QByteArray("\xFF\xD8\xFF", 3)}) {
        ETJpeg jpeg(writeJpeg(QStringLiteral("text.jpg"), bytes));
        QVERIFY(!jpeg.readHeader());
        QCOMPARE(openDescriptors(), before);
        QVERIFY(jpeg.decode().isNull());
    }
    ETJpeg missing(m_dir->filePath(QStringLiteral("missing.jpg")));
    QVERIFY(!missing.readHeader());
    QCOMPARE(openDescriptors(), before);
}

void TestJpeg::onlyRegularFilesOpen()
{
    const QString fifo = m_dir->filePath(QStringLiteral("fifo.jpg"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir->filePath(QStringLiteral("zero.jpg"))));
    for (const QString &path : {fifo, m_dir->filePath(QStringLiteral("zero.jpg")), m_dir->path()}) {
        ETJpeg jpeg(path);
        QVERIFY2(!jpeg.readHeader(), qPrintable(path));
    }
}

void TestJpeg::unknownMarkerIsPassedOver()
{
    // 0xF0 (JPG0) is reserved: libjpeg's own error handling gives up on it, as Qt's reader shows.
    const QByteArray bytes =
        insertAfterSoi(encodeJpeg(colourPicture(32, 16)), QByteArray("\xFF\xF0\x00\x04xx", 6));
    QTest::ignoreMessage(QtWarningMsg, "Unsupported marker type 0xf0");
    QVERIFY(QImage::fromData(bytes, "jpeg").isNull());
    ETJpeg jpeg(writeJpeg(QStringLiteral("marker.jpg"), bytes));
    QVERIFY(jpeg.readHeader());
    const QImage image = jpeg.decode();
    QCOMPARE(image.size(), QSize(32, 16));
    QVERIFY(near(qRed(image.pixel(5, 5)), 200));
}

void TestJpeg::everyPrefixOfAFile()
{
    const QByteArray bytes = encodeJpeg(colourPicture(40, 24), Encoding::Progressive);
    const int before = openDescriptors();
    for (int length = 0; length <= bytes.size(); ++length) {
        ETJpeg jpeg(writeJpeg(QStringLiteral("prefix.jpg"), bytes.left(length)));
        if (jpeg.readHeader()) {
            // libjpeg pads a picture cut short with grey: a picture or none, but no crash.
            const QImage image = jpeg.decode();
            QVERIFY(image.isNull() || image.size() == QSize(40, 24));
        }
    }
    QCOMPARE(openDescriptors(), before);
}

void TestJpeg::tooLargeIsRefused()
{
    QByteArray bytes = encodeJpeg(colourPicture(16, 16));
    // The frame header claims 20000 by 20000 pixels.
    const int frame = endOfFrameHeader(bytes);
    const int sof = bytes.lastIndexOf(QByteArray("\xFF\xC0", 2), frame);
    QVERIFY(sof > 0);
    bytes[sof + 5] = char(20000 >> 8);
    bytes[sof + 6] = char(20000 & 0xFF);
    bytes[sof + 7] = char(20000 >> 8);
    bytes[sof + 8] = char(20000 & 0xFF);
    ETJpeg jpeg(writeJpeg(QStringLiteral("huge.jpg"), bytes));
    QVERIFY(jpeg.readHeader());
    QCOMPARE(jpeg.width(), 20000);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("huge.jpg: 20000 x 20000 pixels is past the bound")));
    QVERIFY(jpeg.decode().isNull());
}

void TestJpeg::scansAreBoundedByWhatTheyDo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("damage"); // empty: decodes

    using HostilePicture::ProgressiveShape;
    ProgressiveShape passes;
    passes.acScans = 15;
    QTest::newRow("sixteen passes over the picture") << HostilePicture::progressiveJpeg(passes) << QString();
    passes.acScans = 16;
    QTest::newRow("seventeen passes over the picture")
        << HostilePicture::progressiveJpeg(passes) << QStringLiteral("its scans visit the picture more than 16 times");
    // Scans of a component of a sixteenth of the blocks visit little each.
    ProgressiveShape many;
    many.width = 32;
    many.height = 32;
    many.sampling = {4, 1, 1};
    many.interleavedDc = false;
    many.acComponent = 1;
    many.acScans = 253;
    QTest::newRow("256 scans") << HostilePicture::progressiveJpeg(many) << QString();
    many.acScans = 254;
    QTest::newRow("257 scans") << HostilePicture::progressiveJpeg(many) << QStringLiteral("more than 256 scans");
    // The first scan already ends where the second begins: the library fills the rest of the
    // picture in with grey and goes on with the next scan.
    ProgressiveShape empty;
    empty.acScans = 300;
    empty.withData = false;
    QTest::newRow("300 scans without data")
        << HostilePicture::progressiveJpeg(empty) << QStringLiteral("Corrupt JPEG data: premature end of data segment");
    QTest::newRow("written by an encoder")
        << encodeJpeg(colourPicture(300, 200), Encoding::Progressive) << QString();
}

// A picture of several scans keeps every coefficient until the last scan is read, before a
// row comes out: the scans stop at their bounds and at the first damage.
void TestJpeg::scansAreBoundedByWhatTheyDo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, damage);
    ETJpeg jpeg(writeJpeg(QStringLiteral("scans.jpg"), bytes));
    QVERIFY(jpeg.readHeader());
    if (!damage.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("scans.jpg: damaged JPEG data")));
    jpeg.setScaleDenominator(8);
    const QImage decoded = jpeg.decode();
    QCOMPARE(decoded.isNull(), !damage.isEmpty());
    QCOMPARE(jpeg.damage(), damage);
}

void TestJpeg::dataMustHoldWhatItDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("damage"); // empty: decodes

    const QSize big(4096, 4096);
    const QByteArray grey = HostilePicture::arithmeticJpeg(big);
    const QByteArray progressive = HostilePicture::arithmeticJpeg(big, true);
    if (grey.isEmpty() || progressive.isEmpty())
        QSKIP("cjpeg is missing");
    // Arithmetic coding tells one grey in a few bytes, whatever the size; a comment makes
    // the file as large as the bound for its claimed pixels asks.
    const int padding = int((qint64(big.width()) * big.height() - kPictureFileFreePixels) / kPictureFilePixelsPerByte);
    const QString cannotHold = QStringLiteral("bytes of data cannot hold");
    QTest::newRow("arithmetic coding, one grey, padded")
        << HostilePicture::paddedJpeg(grey, padding) << cannotHold;
    QTest::newRow("progressive arithmetic coding, one grey, padded")
        << HostilePicture::paddedJpeg(progressive, padding) << cannotHold;
    QTest::newRow("arithmetic coding, a picture") << HostilePicture::arithmeticJpeg(QSize(300, 200)) << QString();
}

// Data that ends long before the picture does is damage, also where the library fills it in
// without a word: arithmetic coding may stop at a marker before the picture's end.
void TestJpeg::dataMustHoldWhatItDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, damage);
    const QString path = writeJpeg(QStringLiteral("data.jpg"), bytes);
    for (int denominator : {1, 8}) {
        ETJpeg jpeg(path);
        QVERIFY(jpeg.readHeader());
        if (!damage.isEmpty() && denominator == 1)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("data.jpg: damaged JPEG data")));
        jpeg.setScaleDenominator(denominator);
        const QImage decoded = jpeg.decode();
        QCOMPARE(decoded.isNull(), !damage.isEmpty());
        QVERIFY2(jpeg.damage().contains(damage), qPrintable(jpeg.damage()));
    }
}

void TestJpeg::decodeNeedsAHeader()
{
    ETJpeg jpeg(writeJpeg(QStringLiteral("plain.jpg"), encodeJpeg(colourPicture(8, 8))));
    QVERIFY(jpeg.decode().isNull());
    QVERIFY(jpeg.readHeader());
    QCOMPARE(jpeg.decode().size(), QSize(8, 8));
    jpeg.close();
    QVERIFY(jpeg.decode().isNull());
}

void TestJpeg::nameWithUmlauts()
{
    ETJpeg jpeg(writeJpeg(QStringLiteral("Urlaub Köln €.jpg"), encodeJpeg(colourPicture(12, 10))));
    QVERIFY(jpeg.readHeader());
    QCOMPARE(jpeg.decode().size(), QSize(12, 10));
}

// A camera RAW file's preview is read from memory, within what its bytes can describe as a
// file's picture is.
void TestJpeg::pictureInMemoryIsBoundToo()
{
    QCOMPARE(ETJpeg::readColours(encodeJpeg(colourPicture(40, 24)), QStringLiteral("preview")).size(), QSize(40, 24));
    QCOMPARE(ETJpeg::readColours(encodeJpeg(colourPicture(40, 24)), QStringLiteral("preview"), 2).size(), QSize(20, 12));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("claiming: damaged, 16383 x 16384 pixels")));
    QVERIFY(ETJpeg::readColours(HostilePicture::claimingProgressiveJpeg(), QStringLiteral("claiming")).isNull());
    QVERIFY(ETJpeg::readColours(QByteArray(), QStringLiteral("empty")).isNull());
}

LUMO_TEST(TestJpeg)
#include "tst_jpeg.moc"
