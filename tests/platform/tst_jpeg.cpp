#include "lumotest.h"
#include "lumotestutil.h"

#include "hostilepictures.h"
#include "jpegfixtures.h"
#include "picturefixtures.h"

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
    void eighthComesFromTheDcScans_data();
    void eighthComesFromTheDcScans();
    void eighthOfALargePictureComesFromTheDcScans();
    void eighthOfDamagedScansIsRefused_data();
    void eighthOfDamagedScansIsRefused();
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
    QTest::addColumn<QString>("dcDamage"); // the same, at 1/8 from the DC scans alone

    using HostilePicture::ProgressiveShape;
    ProgressiveShape passes;
    passes.acScans = 15;
    const QString visits = QStringLiteral("its scans visit the picture more than 16 times");
    QTest::newRow("sixteen passes over the picture") << HostilePicture::progressiveJpeg(passes) << QString()
                                                     << QString();
    passes.acScans = 16;
    QTest::newRow("seventeen passes over the picture") << HostilePicture::progressiveJpeg(passes) << visits << visits;
    // Scans of a component of a sixteenth of the blocks visit little each.
    ProgressiveShape many;
    many.width = 32;
    many.height = 32;
    many.sampling = {4, 1, 1};
    many.interleavedDc = false;
    many.acComponent = 1;
    many.acScans = 253;
    QTest::newRow("256 scans") << HostilePicture::progressiveJpeg(many) << QString() << QString();
    many.acScans = 254;
    const QString scans = QStringLiteral("more than 256 scans");
    QTest::newRow("257 scans") << HostilePicture::progressiveJpeg(many) << scans << scans;
    // The first scan already ends where the second begins: the library fills the rest of the
    // picture in with grey and goes on with the next scan. The scans passed over are counted
    // before the library reads on.
    ProgressiveShape empty;
    empty.acScans = 300;
    empty.withData = false;
    QTest::newRow("300 scans without data")
        << HostilePicture::progressiveJpeg(empty) << QStringLiteral("Corrupt JPEG data: premature end of data segment")
        << visits;
    QTest::newRow("written by an encoder")
        << encodeJpeg(colourPicture(300, 200), Encoding::Progressive) << QString() << QString();
}

// A picture of several scans keeps every coefficient until the last scan is read, before a
// row comes out: the scans stop at their bounds and at the first damage.
void TestJpeg::scansAreBoundedByWhatTheyDo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, damage);
    QFETCH(QString, dcDamage);
    for (bool everyScan : {true, false}) {
        // A file of its own each time: what the reader refused once it refuses at once.
        ETJpeg jpeg(writeJpeg(everyScan ? QStringLiteral("scans.jpg") : QStringLiteral("dc.jpg"), bytes));
        QVERIFY(jpeg.readHeader());
        const QString expected = everyScan ? damage : dcDamage;
        if (!expected.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\.jpg: damaged JPEG data")));
        jpeg.setScaleDenominator(8);
        jpeg.setEveryScan(everyScan);
        const QImage decoded = jpeg.decode();
        QCOMPARE(decoded.isNull(), !expected.isEmpty());
        QCOMPARE(jpeg.damage(), expected);
    }
}

void TestJpeg::eighthComesFromTheDcScans_data()
{
    QTest::addColumn<QStringList>("options"); // of cjpeg
    QTest::newRow("grey") << QStringList{QStringLiteral("-grayscale")};
    QTest::newRow("colour, 4:4:4") << QStringList{QStringLiteral("-sample"), QStringLiteral("1x1")};
    QTest::newRow("colour, 4:4:4, restarts")
        << QStringList{QStringLiteral("-sample"), QStringLiteral("1x1"), QStringLiteral("-restart"), QStringLiteral("2")};
    // Its colours come from more than the DC: read from every scan.
    QTest::newRow("colour, 4:2:0") << QStringList{QStringLiteral("-sample"), QStringLiteral("2x2")};
}

// Decoded at 1/8 a picture needs each block's DC coefficient alone: a progressive picture
// then keeps only those, its scans of AC coefficients passed over, and comes as it comes
// from all its scans.
void TestJpeg::eighthComesFromTheDcScans()
{
    QFETCH(QStringList, options);
    if (!PictureFixture::haveTool(QStringLiteral("cjpeg")))
        QSKIP("cjpeg is missing");
    // Colours that change from block to block and within them.
    QImage picture(400, 240, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 5 + y) % 256, (y * 7) % 256, ((x ^ y) * 3) % 256));
    }
    const QString source = m_dir->filePath(QStringLiteral("quelle.ppm"));
    QVERIFY(picture.save(source, "PPM"));
    const QByteArray progressive =
        PictureFixture::runTool(QStringLiteral("cjpeg"), QStringList{QStringLiteral("-progressive")} + options << source);
    QVERIFY(!progressive.isEmpty());
    const QString file = writeJpeg(QStringLiteral("progressiv.jpg"), progressive);
    QImage decoded[2];
    for (bool everyScan : {true, false}) {
        ETJpeg jpeg(file);
        QVERIFY(jpeg.readHeader());
        jpeg.setScaleDenominator(8);
        jpeg.setAccurate(true);
        jpeg.setEveryScan(everyScan);
        decoded[everyScan] = jpeg.decode();
        QCOMPARE(decoded[everyScan].size(), QSize(50, 30));
    }
    QCOMPARE(decoded[false], decoded[true]);
}

// Of a large picture of subsampled colours the DC alone is kept too.
void TestJpeg::eighthOfALargePictureComesFromTheDcScans()
{
    HostilePicture::ProgressiveShape large;
    large.width = 8192;
    large.height = 6144;
    large.sampling = {2, 1, 1};
    large.acScans = 4;
    ETJpeg jpeg(writeJpeg(QStringLiteral("gross.jpg"), HostilePicture::progressiveJpeg(large)));
    QVERIFY(jpeg.readHeader());
    jpeg.setScaleDenominator(8);
    const QImage decoded = jpeg.decode();
    QCOMPARE(decoded.size(), QSize(1024, 768));
    QCOMPARE(decoded.pixel(512, 384), qRgb(128, 128, 128));
}

void TestJpeg::eighthOfDamagedScansIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("damage");
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(90);
    const QByteArray whole = encodeJpeg(grey, Encoding::Progressive);
    // Cut within its last scans, which bring AC coefficients only.
    const int lastScan = int(whole.lastIndexOf(QByteArray("\xFF\xDA", 2)));
    QTest::newRow("cut short before its last scan") << whole.left(lastScan) << QStringLiteral("Premature end of JPEG file");
    // The first AC scan made a refinement of one that never came.
    QByteArray refined = whole;
    int acScan = 0;
    do {
        acScan = int(refined.indexOf(QByteArray("\xFF\xDA", 2), acScan + 1));
    } while (acScan > 0 && refined.at(acScan + 7) == 0);
    QVERIFY(acScan > 0);
    refined[acScan + 9] = char(0x21);
    QTest::newRow("an AC scan out of its progression") << refined << QStringLiteral("scans out of their progression");
}

// What the scans passed over claim is held as the library holds the scans it reads.
void TestJpeg::eighthOfDamagedScansIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, damage);
    ETJpeg jpeg(writeJpeg(QStringLiteral("teil.jpg"), bytes));
    QVERIFY(jpeg.readHeader());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("teil.jpg: damaged JPEG data")));
    jpeg.setScaleDenominator(8);
    QVERIFY(jpeg.decode().isNull());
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
