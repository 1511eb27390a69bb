#include "core/etresourcepicture.h"

#include "lumotest.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

// Resource pictures are read by the reader their suffix names; what the suffix misnames is
// read by its content, what is missing or broken is null.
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
    QTest::addColumn<QByteArray>("format"); // what the file holds; empty: no file
    QTest::addColumn<QSize>("size"); // 0 x 0: null
    QTest::newRow("png") << QStringLiteral("logo.png") << QByteArray("PNG") << QSize(7, 5);
    QTest::newRow("upper-case suffix") << QStringLiteral("LOGO.PNG") << QByteArray("PNG") << QSize(7, 5);
    QTest::newRow("png named jpg") << QStringLiteral("logo.jpg") << QByteArray("PNG") << QSize(7, 5);
    QTest::newRow("bmp named png") << QStringLiteral("logo2.png") << QByteArray("BMP") << QSize(7, 5);
    QTest::newRow("no suffix") << QStringLiteral("logo") << QByteArray("PNG") << QSize(7, 5);
    QTest::newRow("broken") << QStringLiteral("broken.png") << QByteArray("junk") << QSize(0, 0);
    QTest::newRow("missing") << QStringLiteral("missing.png") << QByteArray() << QSize(0, 0);
}

void TestResourcePicture::reads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!format.isEmpty()) {
        QByteArray bytes("not a picture");
        if (format != "junk") {
            QImage image(7, 5, QImage::Format_RGB32);
            image.fill(QColor(10, 200, 30));
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(image.save(&buffer, format.constData()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QImage image = ETResourcePicture::read(path);
    QCOMPARE(image.size(), size);
    if (!size.isEmpty())
        QCOMPARE(image.pixelColor(3, 2), QColor(10, 200, 30));
    QCOMPARE(ETResourcePicture::readPixmap(path).size(), size);
}

LUMO_TEST(TestResourcePicture)
#include "tst_resourcepicture.moc"
