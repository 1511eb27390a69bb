#include "hostilepictures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofixture.h"

#include "browse/etimagelistmodel.h"
#include "items/etimage.h"
#include "items/etimageloader.h"
#include "items/etitemregistry.h"
#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QMutex>
#include <QThread>

namespace {

// The files the image loaders read, on whatever thread.
class ImageSizeLoads
{
public:
    ImageSizeLoads()
    {
        ETImageLoader::setLoadHookForTests([this](const QString &path) {
            QMutexLocker lock(&m_mutex);
            m_paths.append(path);
        });
    }
    ~ImageSizeLoads() { ETImageLoader::setLoadHookForTests({}); }
    ImageSizeLoads(const ImageSizeLoads &) = delete;
    ImageSizeLoads &operator=(const ImageSizeLoads &) = delete;

    // How often the file was read.
    qsizetype of(const QString &path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_paths.count(path);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_paths;
};

// The photo's size asked where the print preparation and the batch book ask it: on a
// thread of their own.
QSize imageSizeAwayFromTheWindow(const ETImage *photo)
{
    QSize size;
    const std::unique_ptr<QThread> thread(QThread::create([&] { size = photo->imageSize(); }));
    thread->start();
    thread->wait();
    return size;
}

bool imageSizeSetModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

QDateTime imageSizeCaptureTime()
{
    return QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5));
}

} // namespace

// How large a photo is: one answer, the picture header's within the pixel bound. The
// window's thread never waits for a decode to learn it; away from it only a picture whose
// size shows once it is read is read, once; and nothing that told no size is asked again
// until its file changes.
class TestImageSize : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void toolTipReadsNoPicture_data();
    void toolTipReadsNoPicture();
    void awayFromTheWindowOnlyAReadTellsSize_data();
    void awayFromTheWindowOnlyAReadTellsSize();
    void unreadPictureIsReadAgainOnceItChanged();
    void refusedHeaderIsRememberedUntilTheFileChanges();
    void hoverOpensThePictureOnce_data();
    void hoverOpensThePictureOnce();

private:
    ETImage *photoOf(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImageSize::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

ETImage *TestImageSize::photoOf(const QString &name, const QByteArray &bytes)
{
    const QString path = PhotoFixture::writeBytes(*m_dir, name, bytes);
    return path.isEmpty() ? nullptr : ETItemRegistry::imageForFile(QFileInfo(path));
}

void TestImageSize::toolTipReadsNoPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dated"); // the capture time of the file's own texts

    QTest::newRow("JPEG frame after 60 000 comments, no data")
        << QStringLiteral("comments.jpg") << HostilePicture::commentsWithoutScan(60000) << QSize(0, 0) << false;
    QTest::newRow("WMF, drawn only when read") << QStringLiteral("drawing.wmf") << PictureFixture::wmf(Qt::red)
                                               << QSize(0, 0) << false;
    QTest::newRow("XPM whose values line ends past the prefix")
        << QStringLiteral("long.xpm") << HostilePicture::paddedXpm(int(ETPictureHeader::kTextHeaderBytes))
        << QSize(0, 0) << false;
    // The EXIF reader gives the capture time; the size is the header's alone.
    QTest::newRow("dated PNG, second header claiming 2^31 - 1")
        << QStringLiteral("second.png") << HostilePicture::secondHeaderPng() << QSize(1, 1) << true;
    QTest::newRow("dated PNG claiming 2^31") << QStringLiteral("huge.png")
                                             << HostilePicture::datedPng(0x80000000u, 0x80000000u) << QSize(0, 0)
                                             << true;
    QTest::newRow("dated TIFF claiming 0xFFFFFFFF a side")
        << QStringLiteral("huge.tif") << HostilePicture::datedTiff(0xFFFFFFFFu) << QSize(0, 0) << true;
}

// The list asks its tooltip on the window's thread at every hover: the facts a look read
// away from it, which decodes nothing.
void TestImageSize::toolTipReadsNoPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, dated);
    ETImage *photo = photoOf(name, bytes);
    QVERIFY(photo);
    const ImageSizeLoads loads;
    const QString dimensions = QStringLiteral("Abmessungen: %1 x %2\n").arg(size.width()).arg(size.height());
    // Read away from the window's thread first.
    QVERIFY(LumoTest::factsKnown({photo}));
    for (int hover = 0; hover < 2; ++hover) {
        const QString tip = ETImageListModel::informationText(photo);
        QVERIFY2(tip.startsWith(dimensions), qPrintable(tip));
    }
    QCOMPARE(photo->imageSize(), size);
    QCOMPARE(loads.of(photo->pictureFile()), 0);
    if (dated)
        QCOMPARE(photo->dateTime(), imageSizeCaptureTime());
}

void TestImageSize::awayFromTheWindowOnlyAReadTellsSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("loads");

    QTest::newRow("WMF, drawn only when read") << QStringLiteral("drawing.wmf") << PictureFixture::wmf(Qt::red)
                                               << true << 1;
    QTest::newRow("no format known, named JPEG") << QStringLiteral("note.jpg") << QByteArray("not a picture")
                                                 << false << 1;
    // What the header reader refused no other reader is asked.
    QTest::newRow("JPEG frame after comments, no data")
        << QStringLiteral("comments.jpg") << HostilePicture::commentsWithoutScan(3) << false << 0;
    QTest::newRow("PNG claiming 2^31") << QStringLiteral("huge.png")
                                       << HostilePicture::datedPng(0x80000000u, 0x80000000u) << false << 0;
    QTest::newRow("XPM whose values line ends past the prefix")
        << QStringLiteral("long.xpm") << HostilePicture::paddedXpm(int(ETPictureHeader::kTextHeaderBytes)) << false
        << 0;
}

// The print preparation and the batch book ask on threads of their own.
void TestImageSize::awayFromTheWindowOnlyAReadTellsSize()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(int, loads);
    ETImage *photo = photoOf(name, bytes);
    QVERIFY(photo);
    const QSize drawn = readable ? ETImaging::read(photo->pictureFile()).size() : QSize(0, 0);
    QVERIFY(!readable || !drawn.isEmpty());
    const ImageSizeLoads read;
    QCOMPARE(imageSizeAwayFromTheWindow(photo), drawn);
    QCOMPARE(imageSizeAwayFromTheWindow(photo), drawn);
    QCOMPARE(photo->imageSize(), drawn);
    QCOMPARE(read.of(photo->pictureFile()), loads);
}

void TestImageSize::unreadPictureIsReadAgainOnceItChanged()
{
    ETImage *photo = photoOf(QStringLiteral("note.jpg"), QByteArray("not a picture"));
    QVERIFY(photo);
    const QString path = photo->pictureFile();
    const ImageSizeLoads loads;
    QCOMPARE(imageSizeAwayFromTheWindow(photo), QSize(0, 0));
    QCOMPARE(imageSizeAwayFromTheWindow(photo), QSize(0, 0));
    QCOMPARE(loads.of(path), 1);
    // Written anew: another time of change is another file.
    QVERIFY(imageSizeSetModified(path, QFileInfo(path).lastModified().addSecs(10)));
    QCOMPARE(imageSizeAwayFromTheWindow(photo), QSize(0, 0));
    QCOMPARE(loads.of(path), 2);
}

// A refusal is kept for the file as it stood: the same size and time of change read nothing
// again, even when other bytes stand there now; another time of change is read.
void TestImageSize::refusedHeaderIsRememberedUntilTheFileChanges()
{
    const int blanks = int(ETPictureHeader::kTextHeaderBytes);
    ETImage *photo = photoOf(QStringLiteral("long.xpm"), HostilePicture::paddedXpm(blanks));
    QVERIFY(photo);
    const QString path = photo->pictureFile();
    const QDateTime modified = QFileInfo(path).lastModified();
    QCOMPARE(photo->imageSize(), QSize(0, 0));
    const QByteArray whole = HostilePicture::paddedXpm(blanks, true);
    QCOMPARE(whole.size(), HostilePicture::paddedXpm(blanks).size());
    QVERIFY(LumoTest::writeFile(path, whole));
    QVERIFY(imageSizeSetModified(path, modified));
    QCOMPARE(photo->imageSize(), QSize(0, 0));
    QCOMPARE(imageSizeAwayFromTheWindow(photo), QSize(0, 0));
    QVERIFY(imageSizeSetModified(path, modified.addSecs(10)));
    QCOMPARE(photo->imageSize(), QSize(1, 1));
}

void TestImageSize::hoverOpensThePictureOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dated");

    JpegFixture::ExifOptions turned;
    turned.orientation = 6;
    // Of the aspect its EXIF states (4000 x 3000), so that the turn counts.
    QTest::newRow("JPEG turned by its EXIF") << QStringLiteral("turned.jpg") << JpegFixture::standardJpeg(turned, 40, 30)
                                             << QSize(30, 40) << true;
    QTest::newRow("JPEG without EXIF") << QStringLiteral("plain.jpg")
                                       << JpegFixture::encodeJpeg(JpegFixture::colourPicture(48, 32)) << QSize(48, 32)
                                       << false;
    QTest::newRow("dated PNG") << QStringLiteral("dated.png") << HostilePicture::datedPng(30, 20) << QSize(30, 20)
                               << true;
    QTest::newRow("dated TIFF") << QStringLiteral("dated.tif") << HostilePicture::datedTiff(30) << QSize(30, 30)
                                << true;
}

// The tooltip asks the size, the turn and the capture time: the picture's headers tell all
// three from one open of the file, and a second hover opens nothing.
void TestImageSize::hoverOpensThePictureOnce()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, dated);
    ETImage *photo = photoOf(name, bytes);
    QVERIFY(photo);
    const QString path = photo->pictureFile();
    std::atomic<int> opens{0};
    setPictureFileOpenHookForTests([&opens, path](const QString &opened) {
        if (opened == path)
            ++opens;
    });
    const QString dimensions = QStringLiteral("Abmessungen: %1 x %2\n").arg(size.width()).arg(size.height());
    // The look away from the window's thread opens it.
    QVERIFY(LumoTest::factsKnown({photo}));
    const QString first = ETImageListModel::informationText(photo);
    const int firstOpens = opens;
    const QString second = ETImageListModel::informationText(photo);
    setPictureFileOpenHookForTests({});
    QVERIFY2(first.startsWith(dimensions), qPrintable(first));
    QCOMPARE(second, first);
    QCOMPARE(firstOpens, 1);
    QCOMPARE(opens.load(), 1);
    if (dated)
        QCOMPARE(photo->dateTime(), imageSizeCaptureTime());
}

LUMO_TEST(TestImageSize)
#include "tst_imagesize.moc"
