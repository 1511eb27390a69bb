/*
 * Writes given bytes under a given name into a temporary folder, reads them back as a resource
 * picture and compares the size and the colour at the centre. The rows of reads_data() supply
 * name, bytes and expectation, and reads() runs once for each row. Some rows pair a suffix with
 * content of another format, so a reader chosen by name alone would fail them. The pixmap reader
 * must agree with the image reader on the size.
 */
#include "core/etresourcepicture.h"

#include "lumotest.h"
#include "lumotestutil.h"
#include "picturefixtures.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray resourceEncoded(const char *format)
{
    // The sides differ, so swapped width and height would show in the size check.
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return PictureFixture::encoded(image, format);
}

} // namespace

// Resource pictures are read by their content: JPEG, PNG and TIFF by the program's own
// readers within their bounds, the rest by the reader their suffix names; what is missing
// or broken is null.
class TestResourcePicture : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
};

void TestResourcePicture::reads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file
    QTest::addColumn<QSize>("size"); // 0 x 0: null
    QTest::addColumn<QColor>("colour");
    const QColor green(10, 200, 30);
    const QByteArray png = resourceEncoded("PNG");
    QTest::newRow("png") << QStringLiteral("logo.png") << png << QSize(7, 5) << green;
    QTest::newRow("upper-case suffix") << QStringLiteral("LOGO.PNG") << png << QSize(7, 5) << green;
    QTest::newRow("png named jpg") << QStringLiteral("logo.jpg") << png << QSize(7, 5) << green;
    QTest::newRow("bmp named png") << QStringLiteral("logo2.png") << resourceEncoded("BMP") << QSize(7, 5) << green;
    QTest::newRow("no suffix") << QStringLiteral("logo") << png << QSize(7, 5) << green;
    QTest::newRow("jpg") << QStringLiteral("start.jpg") << resourceEncoded("JPEG") << QSize(7, 5) << green;
    QTest::newRow("tiff") << QStringLiteral("start.tif") << resourceEncoded("TIFF") << QSize(7, 5) << green;
    QTest::newRow("png with 1 GB of compressed text")
        << QStringLiteral("splash.png") << PictureFixture::textChunkPng() << QSize(1, 1) << QColor(200, 40, 90);
    QTest::newRow("broken") << QStringLiteral("broken.png") << QByteArray("not a picture") << QSize(0, 0) << QColor();
    // A default QByteArray is null, not merely empty, and reads() tells the two apart with
    // isNull().
    QTest::newRow("missing") << QStringLiteral("missing.png") << QByteArray() << QSize(0, 0) << QColor();
}

void TestResourcePicture::reads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!bytes.isNull())
        QVERIFY(LumoTest::writeFile(path, bytes));
    const QImage image = ETResourcePicture::read(path);
    QCOMPARE(image.size(), size);
    // A null picture has no pixel to look at. For 7 x 5 the halves round down to pixel (3, 2), for
    // 1 x 1 to (0, 0).
    if (!size.isEmpty()) {
        const QColor read = image.pixelColor(size.width() / 2, size.height() / 2);
        // JPEG is lossy.
        QVERIFY2(qAbs(read.red() - colour.red()) <= 3 && qAbs(read.green() - colour.green()) <= 3
                     && qAbs(read.blue() - colour.blue()) <= 3,
                 qPrintable(read.name()));
    }
    QCOMPARE(ETResourcePicture::readPixmap(path).size(), size);
}

LUMO_TEST(TestResourcePicture)
#include "tst_resourcepicture.moc"
