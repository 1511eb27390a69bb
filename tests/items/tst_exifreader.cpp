#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"

#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "items/etexifreader.h"

#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

using namespace JpegFixture;

class TestExifReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void standardFacts_data();
    void standardFacts();
    void orientations_data();
    void orientations();
    void orientationSettingOff();
    void isoBelowFiftyIsScaled();
    void captureTimes_data();
    void captureTimes();
    void otherEncodings_data();
    void otherEncodings();
    void unreadableFilesLogAndAreInvalid();
    void boundLogsOneLine();

private:
    QString write(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExifReader::initTestCase()
{
    // The settings read by the reader come with the shipped resources.
    ETPlatformIndependent::setResourceDirectory(QFileInfo(LumoTest::shippedResource(QStringLiteral("default.xml"))).path());
}

void TestExifReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestExifReader::cleanup()
{
    ETConfigGeneral::instance()->useExifOrientation = true;
}

QString TestExifReader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    return LumoTest::writeFile(path, bytes) ? path : QString();
}

void TestExifReader::standardFacts_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("II") << false;
    QTest::newRow("MM") << true;
}

void TestExifReader::standardFacts()
{
    QFETCH(bool, bigEndian);
    ExifOptions options;
    options.bigEndian = bigEndian;
    options.thumbnail = encodeJpeg(colourPicture(16, 8));
    const ETExifReader reader(QFileInfo(write(QStringLiteral("Bild ä.jpg"), standardJpeg(options, 60, 40))));
    QVERIFY(reader.isValid());
    QCOMPARE(reader.make(), QStringLiteral("Lumo Test Camera"));
    QCOMPARE(reader.model(), QStringLiteral("LT-1 Mark II"));
    QCOMPARE(reader.dateTime(), QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5)));
    QCOMPARE(reader.width(), 60);
    QCOMPARE(reader.height(), 40);
    QCOMPARE(reader.orientation(), 6);
    QCOMPARE(reader.flash(), 1);
    QCOMPARE(reader.isoSpeed(), 100);
    QCOMPARE(reader.exposureTime(), 0.004f);
    QCOMPARE(reader.aperture(), 2.8f);
    QCOMPARE(reader.exposureBias(), -0.7f);
    QCOMPARE(reader.brightness(), 5.3f);
    QCOMPARE(reader.focalLength(), 50.0f);
    QCOMPARE(reader.subjectDistance(), 3.5f);
    QCOMPARE(reader.lightSource(), 1);
    QCOMPARE(reader.meteringMode(), 5);
    QCOMPARE(reader.exposureProgram(), 2);
    QCOMPARE(reader.compressionLevel(), 4);
    QCOMPARE(reader.focalPlaneXResolution(), 2500.0f);
    QCOMPARE(reader.focalPlaneYResolution(), 2500.0f);
    QCOMPARE(reader.focalPlaneUnit(), 0.3937007f);
    QCOMPARE(reader.xResolution(), 300.0f);
    QCOMPARE(reader.yResolution(), 300.0f);
    QCOMPARE(reader.resolutionUnit(), 1.0f);
}

void TestExifReader::orientations_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("read");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("%d", o) << o << o;
    QTest::newRow("0 is undefined") << 0 << 0;
    QTest::newRow("9 is undefined") << 9 << 0;
}

void TestExifReader::orientations()
{
    QFETCH(int, written);
    QFETCH(int, read);
    ExifOptions options;
    options.orientation = written;
    const ETExifReader reader(QFileInfo(write(QStringLiteral("o.jpg"), standardJpeg(options))));
    QCOMPARE(reader.orientation(), read);
    // An undefined orientation spoils nothing else.
    QVERIFY(reader.isValid());
}

void TestExifReader::orientationSettingOff()
{
    ETConfigGeneral::instance()->useExifOrientation = false;
    const ETExifReader reader(QFileInfo(write(QStringLiteral("o.jpg"), standardJpeg())));
    QCOMPARE(reader.orientation(), 0);
    QCOMPARE(reader.make(), QStringLiteral("Lumo Test Camera"));
}

void TestExifReader::isoBelowFiftyIsScaled()
{
    ExifOptions options;
    options.iso = 1;
    QCOMPARE(ETExifReader(QFileInfo(write(QStringLiteral("iso.jpg"), standardJpeg(options)))).isoSpeed(), 200);
    options.iso = 50;
    QCOMPARE(ETExifReader(QFileInfo(write(QStringLiteral("iso.jpg"), standardJpeg(options)))).isoSpeed(), 50);
}

void TestExifReader::captureTimes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("ordinary") << QByteArray("2006:07:14 18:30:05") << QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5));
    QTest::newRow("short numbers") << QByteArray("2006:7:4 8:3:5") << QDateTime(QDate(2006, 7, 4), QTime(8, 3, 5));
    QTest::newRow("all zeros") << QByteArray("0000:00:00 00:00:00") << QDateTime();
    QTest::newRow("no time of day") << QByteArray("2006:07:14 25:30:05") << QDateTime();
    QTest::newRow("dashes") << QByteArray("2006-07-14 18:30:05") << QDateTime();
    QTest::newRow("trailing text") << QByteArray("2006:07:14 18:30:0x") << QDateTime();
    QTest::newRow("empty") << QByteArray("") << QDateTime();
    QTest::newRow("missing") << QByteArray() << QDateTime();
}

void TestExifReader::captureTimes()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    ExifOptions options;
    options.dateTime = text;
    const ETExifReader reader(QFileInfo(write(QStringLiteral("time.jpg"), standardJpeg(options))));
    QCOMPARE(reader.dateTime(), expected);
    QCOMPARE(reader.isValid(), expected.isValid());
    QCOMPARE(reader.width(), 48);
}

void TestExifReader::otherEncodings_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QSize>("size");
    QImage grey(30, 20, QImage::Format_Grayscale8);
    grey.fill(90);
    QTest::newRow("progressive") << encodeJpeg(colourPicture(50, 30), Encoding::Progressive) << QSize(50, 30);
    QTest::newRow("grey") << encodeJpeg(grey) << QSize(30, 20);
    QTest::newRow("CMYK") << cmykJpeg(24, 16) << QSize(24, 16);
}

void TestExifReader::otherEncodings()
{
    QFETCH(QByteArray, picture);
    QFETCH(QSize, size);
    const QByteArray exif = segment(0xE1, exifPayload(standardTiff()));
    const ETExifReader reader(QFileInfo(write(QStringLiteral("other.jpg"), insertAfterSoi(picture, exif))));
    QVERIFY(reader.isValid());
    QCOMPARE(QSize(reader.width(), reader.height()), size);
    QCOMPARE(reader.orientation(), 6);
}

void TestExifReader::unreadableFilesLogAndAreInvalid()
{
    const QString missing = m_dir->filePath(QStringLiteral("missing.jpg"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Konnte Datei nicht öffnen: ") + missing));
    QVERIFY(!ETExifReader(QFileInfo(missing)).isValid());

    const QString fifo = m_dir->filePath(QStringLiteral("fifo.jpg"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Konnte Datei nicht öffnen: ") + fifo));
    QVERIFY(!ETExifReader(QFileInfo(fifo)).isValid());

    // Cut inside the EXIF segment: the read fails and says why.
    const QByteArray jpeg = standardJpeg();
    const QString cut = write(QStringLiteral("cut.jpg"), jpeg.left(100));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Konnt kein Exif aus der Datei lesen: ") + cut));
    QTest::ignoreMessage(QtWarningMsg, "Premature end of file?");
    const ETExifReader reader{QFileInfo(cut)};
    QVERIFY(!reader.isValid());
    QVERIFY(reader.make().isEmpty());

    // Cut after the frame header: what was read stands.
    const QString late = write(QStringLiteral("late.jpg"), jpeg.left(endOfFrameHeader(jpeg) + 2));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Konnt kein Exif aus der Datei lesen: ") + late));
    QTest::ignoreMessage(QtWarningMsg, "Premature end of file?");
    QVERIFY(ETExifReader(QFileInfo(late)).isValid());
}

void TestExifReader::boundLogsOneLine()
{
    TiffBuilder t(false);
    t.addAscii(0, 271, "Loop");
    t.setNext(0, 0);
    const QString path =
        write(QStringLiteral("loop.jpg"), insertAfterSoi(encodeJpeg(colourPicture(8, 8)), segment(0xE1, exifPayload(t.build()))));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(path + QStringLiteral(": EXIF read stopped at a bound: EXIF directories link in a loop")));
    QCOMPARE(ETExifReader(QFileInfo(path)).make(), QStringLiteral("Loop"));
}

LUMO_TEST(TestExifReader)
#include "tst_exifreader.moc"
