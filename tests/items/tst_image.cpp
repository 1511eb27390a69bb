#include "configtesthelpers.h"
#include "heldpicturefiles.h"
#include "jpegfixtures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofixture.h"
#include "picturefixtures.h"
#include "windowfilelooks.h"

#include "catalog/etproduct.h"
#include "core/etconfiggeneral.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "core/etthreadcount.h"
#include "items/etimage.h"
#include "items/etimagedata.h"
#include "items/etitemregistry.h"
#include "items/etmetadataentry.h"
#include "items/etphotolooks.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QThread>

#include <thread>

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void poolNamesAndOrderLines();
    void orderXmlNamesTheCurrentFile();
    void orientation_data();
    void orientation();
    void sizeIsThatOfTheDeliveredPixels_data();
    void sizeIsThatOfTheDeliveredPixels();
    void sizeFromTheHeader_data();
    void sizeFromTheHeader();
    void resolutionForAProduct_data();
    void resolutionForAProduct();
    void theWindowWaitsForNoSize_data();
    void theWindowWaitsForNoSize();
    void aFileBeingReadIsOpenedOnce();
    void aLinkToAFileBeingReadIsNotOpened();
    void noThreadForALookTellsAtOnce();
    void captureTime();
    void exifIsLoadedOncePerPhoto_data();
    void exifIsLoadedOncePerPhoto();
    void captureTimeAfterThePoolCopy_data();
    void captureTimeAfterThePoolCopy();
    void usageCountsFollowTheOriginals();
    void linksToItselfEndTheWalk();
    void createFromQImageKeepsNothingButThePoolCopy();
    void loadForPrint();
    void smallImageShowsTheWholePicture_data();
    void smallImageShowsTheWholePicture();

private:
    QString png(const QString &name, QSize size = QSize(8, 6));

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImage::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImage::cleanupTestCase()
{
    PhotoFixture::restart();
}

QString TestImage::png(const QString &name, QSize size)
{
    return PhotoFixture::writePicture(*m_dir, name, PhotoFixture::markedPicture(size, Qt::darkGreen));
}

void TestImage::poolNamesAndOrderLines()
{
    // A name with a line feed must not start a line of its own in the order text.
    ETImage photo{QFileInfo(png(QStringLiteral("Ur\nlaub.PNG")))};
    QCOMPARE(photo.id(), 1);
    QCOMPARE(photo.suffix(), QStringLiteral("png"));
    QCOMPARE(QFileInfo(photo.imageData()->poolFileName()).fileName(), QStringLiteral("00000001.png"));
    QCOMPARE(photo.orderTextLines(),
             QStringList({QStringLiteral("FILE=00000001.jpg"), QStringLiteral("ORGFILE=Urlaub.PNG")}));
    QCOMPARE(photo.fileLine(1), QStringLiteral("FILE=00000001.jpg"));
    QCOMPARE(photo.fileLine(3), QStringLiteral("FILE3=00000001.jpg"));
    // The overview links the file the picture went out as, its name kept from becoming markup.
    QCOMPARE(photo.orderHtmlLines(QStringLiteral("I_1.jpg")),
             QStringList({QStringLiteral("<a href=\"I_1.jpg\">"), QStringLiteral("<img src=\"I_1.jpg\" width=\"80\">"),
                          QStringLiteral("</a>")}));
    QCOMPARE(photo.orderHtmlLines(QStringLiteral("a\"b&c.jpg")).first(), QStringLiteral("<a href=\"a&quot;b&amp;c.jpg\">"));
    QCOMPARE(photo.orderHtmlLines(QString()), QStringList());
    ETImage second{QFileInfo(png(QStringLiteral("b.png")))};
    QCOMPARE(second.fileLine(0), QStringLiteral("FILE=00000002.jpg"));
}

void TestImage::orderXmlNamesTheCurrentFile()
{
    ETImage photo{QFileInfo(png(QStringLiteral("order.png")))};
    QVERIFY(photo.copyToPool(false));
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("order"));
    document.appendChild(root);
    photo.writeOrderXml(document, root, 3, nullptr, 7);
    const QDomElement position = root.firstChildElement(QStringLiteral("orderposition"));
    QCOMPARE(position.attribute(QStringLiteral("quantity")), QStringLiteral("3"));
    QCOMPARE(position.attribute(QStringLiteral("pos")), QStringLiteral("7"));
    const QDomElement part =
        position.firstChildElement(QStringLiteral("parts")).firstChildElement(QStringLiteral("part"));
    QCOMPARE(part.attribute(QStringLiteral("order_part_id")), QStringLiteral("0"));
    QCOMPARE(part.attribute(QStringLiteral("filename")), photo.imageData()->poolFileName());
    QCOMPARE(part.attribute(QStringLiteral("filesize")),
             QString::number(QFileInfo(photo.imageData()->poolFileName()).size()));
    QCOMPARE(part.attribute(QStringLiteral("text")), QStringLiteral("order.png"));
    QCOMPARE(part.attribute(QStringLiteral("type")), QStringLiteral("file"));
}

void TestImage::orientation_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("aspectRatio");
    QTest::newRow("square") << QSize(30, 30) << 4 << 1.0;
    QTest::newRow("landscape") << QSize(40, 30) << 2 << 4.0 / 3;
    QTest::newRow("portrait") << QSize(30, 40) << 1 << 0.75;
}

void TestImage::orientation()
{
    QFETCH(QSize, size);
    QFETCH(int, orientation);
    QFETCH(double, aspectRatio);
    // The size of a picture without EXIF data is read from its pixels.
    ETImage photo{QFileInfo(png(QStringLiteral("o.png"), size))};
    QCOMPARE(photo.imageSize(), size);
    QCOMPARE(photo.orientation(), orientation);
    QCOMPARE(photo.aspectRatio(), aspectRatio);
}

void TestImage::sizeIsThatOfTheDeliveredPixels_data()
{
    QTest::addColumn<int>("exifOrientation");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QSize>("exifSize");
    QTest::addColumn<bool>("useExifOrientation");
    QTest::addColumn<QSize>("shown");
    // 400 by 300 pixels as stored; the quarter turns 5 to 8 show them 300 by 400. The
    // baseline files go through the codec, the progressive ones through the general library.
    for (const auto &[encoding, name] : {std::pair{JpegFixture::Encoding::Baseline, "baseline"},
                                         std::pair{JpegFixture::Encoding::Progressive, "progressive"}}) {
        for (int turn = 1; turn <= 8; ++turn) {
            QTest::addRow("%s, orientation %d", name, turn)
                << turn << int(encoding) << QSize() << true << (turn >= 5 ? QSize(300, 400) : QSize(400, 300));
        }
        // Pixels of another shape than the EXIF size were turned upright already.
        QTest::addRow("%s, EXIF size of the turned picture", name)
            << 6 << int(encoding) << QSize(300, 400) << true << QSize(400, 300);
    }
    QTest::newRow("orientations not used") << 6 << int(JpegFixture::Encoding::Baseline) << QSize() << false
                                           << QSize(400, 300);
}

void TestImage::sizeIsThatOfTheDeliveredPixels()
{
    QFETCH(int, exifOrientation);
    QFETCH(int, encoding);
    QFETCH(QSize, exifSize);
    QFETCH(bool, useExifOrientation);
    QFETCH(QSize, shown);
    ETConfigGeneral::instance()->useExifOrientation = useExifOrientation;
    const QString file = PhotoFixture::writeBytes(
        *m_dir, QStringLiteral("phone.jpg"),
        PhotoFixture::orientedJpeg(PhotoFixture::markedPicture(QSize(400, 300), Qt::white), exifOrientation,
                                   JpegFixture::Encoding(encoding), exifSize));
    ETImage photo{QFileInfo(file)};
    // Known from the headers before any pixels are decoded, and then the pixels' own.
    QCOMPARE(photo.imageSize(), shown);
    QCOMPARE(photo.fullImage().size(), shown);
    QCOMPARE(photo.orientation(), shown.height() > shown.width() ? 1 : 2);
    // Every size class and the print load have that shape.
    QCOMPARE(photo.thumbnail(4).size(), shown.scaled(120, 120, Qt::KeepAspectRatio));
    QCOMPARE(photo.image(ETImageCacheMidRes, 4, 0, nullptr).size(), shown.scaled(500, 500, Qt::KeepAspectRatio));
    int reduction = 0;
    QCOMPARE(photo.loadForPrint(&reduction).size(), shown);
    // The pool copy is the same picture.
    QVERIFY(photo.copyToPool(false));
    QCOMPARE(photo.imageSize(), shown);
}

void TestImage::sizeFromTheHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    const QImage picture = PhotoFixture::markedPicture(QSize(40, 30), Qt::darkGreen);
    const auto encoded = [&picture](const char *format) { return PictureFixture::encoded(picture, format); };
    QTest::newRow("PNG with 1 GB of compressed text")
        << QStringLiteral("text.png") << PictureFixture::textChunkPng() << QSize(1, 1);
    QTest::newRow("the same named as a JPEG")
        << QStringLiteral("text.jpg") << PictureFixture::textChunkPng() << QSize(1, 1);
    QTest::newRow("PNG") << QStringLiteral("a.png") << encoded("PNG") << QSize(40, 30);
    QTest::newRow("TIFF") << QStringLiteral("a.tif") << encoded("TIFF") << QSize(40, 30);
    QTest::newRow("BMP") << QStringLiteral("a.bmp") << encoded("BMP") << QSize(40, 30);
    QTest::newRow("PPM") << QStringLiteral("a.ppm") << encoded("PPM") << QSize(40, 30);
    // Without a capture time the EXIF data gives no size; the frame header's is turned.
    QTest::newRow("JPEG turned, without capture time")
        << QStringLiteral("a.jpg")
        << PhotoFixture::cameraJpeg(picture, 6, JpegFixture::Encoding::Baseline, false) << QSize(30, 40);
}

// A picture without a capture time has its size asked of the readers' header reader: at
// once, whatever else the file holds, and the size of the pixels it delivers.
void TestImage::sizeFromTheHeader()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    ETImage photo{QFileInfo(PhotoFixture::writeBytes(*m_dir, name, bytes))};
    QCOMPARE(photo.imageSize(), shown);
    QCOMPARE(photo.fullImage().size(), shown);
}

void TestImage::resolutionForAProduct_data()
{
    QTest::addColumn<QSize>("printSize");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("quality");
    QTest::newRow("enough pixels") << QSize(1500, 1500) << 4.0 / 3 << 4;
    QTest::newRow("half") << QSize(6000, 4000) << 0.5 << 2;
    QTest::newRow("a little more than half") << QSize(5000, 3000) << 0.6 << 3;
    QTest::newRow("an eighth") << QSize(24000, 16000) << 0.125 << 0;
    QTest::newRow("no print size") << QSize(0, 0) << 0.0 << 0;
}

void TestImage::resolutionForAProduct()
{
    QFETCH(QSize, printSize);
    QFETCH(double, ratio);
    QFETCH(int, quality);
    ETImage photo{QFileInfo(png(QStringLiteral("r.png")))};
    photo.imageData()->metaDataEntry()->setSize(QSize(3000, 2000));
    QCOMPARE(photo.scaleRatio(QSize(1500, 1500)), 4.0 / 3);
    const QDomElement element = LumoTest::parseElement(
        QStringLiteral("<product format_id=\"11\" visible_name=\"Abzug\"><size left=\"0\" top=\"0\" width=\"%1\" "
                       "height=\"%2\"/></product>")
            .arg(printSize.width())
            .arg(printSize.height()));
    ETProduct print(1, element);
    QVERIFY(photo.acceptsProduct(&print));
    QCOMPARE(photo.resolutionRatio(&print), ratio);
    QCOMPARE(photo.quality(&print), quality);
    QVERIFY(!photo.acceptsProduct(nullptr));
    QCOMPARE(photo.resolutionRatio(nullptr), 0.0);
}

void TestImage::theWindowWaitsForNoSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("told");
    QTest::addColumn<QSize>("shown");
    const QImage picture = PhotoFixture::markedPicture(QSize(40, 30), Qt::white);
    const auto jpeg = [&picture](int turn) {
        return PhotoFixture::orientedJpeg(picture, turn, JpegFixture::Encoding::Baseline, QSize());
    };
    QTest::newRow("nothing known") << QStringLiteral("a.jpg") << jpeg(1) << QSize() << QSize(40, 30);
    // The turn of a JPEG is its headers': the stored size alone is not the one shown.
    QTest::newRow("turned JPEG, its stored size known") << QStringLiteral("b.jpg") << jpeg(6) << QSize(40, 30)
                                                        << QSize(30, 40);
    // A PNG has no turn of its own: the stored size tells it.
    QTest::newRow("PNG, its size known") << QStringLiteral("c.png") << PictureFixture::encoded(picture, "PNG")
                                         << QSize(40, 30) << QSize(40, 30);
}

// The window's thread asks a listed photo's size (the quality of a print) without looking at
// its file: what is known answers at once, anything else is read away from it, and the photo
// tells its views once, however often it was asked meanwhile.
void TestImage::theWindowWaitsForNoSize()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, told);
    QFETCH(QSize, shown);
    ETImage *photo = ETItemRegistry::imageForListedFile(PhotoFixture::writeBytes(*m_dir, name, bytes));
    QVERIFY(photo);
    if (told.isValid())
        photo->imageData()->metaDataEntry()->setSize(told);
    const bool atOnce = told == shown;
    const QDomElement element = LumoTest::parseElement(QStringLiteral(
        "<product format_id=\"11\" visible_name=\"Abzug\"><size left=\"0\" top=\"0\" width=\"20\" height=\"20\"/></product>"));
    ETProduct print(1, element);
    QSignalSpy views(photo, &ETImage::imageDataChanged);
    WindowFileLooks looks(m_dir->path());

    QSize size;
    QCOMPARE(photo->knownImageSize(&size), atOnce);
    if (!atOnce) {
        QVERIFY(size.isEmpty());
        QCOMPARE(photo->quality(&print), ETOrderableItem::UnknownQuality);
        QTRY_COMPARE(views.count(), 1);
        QVERIFY(photo->knownImageSize(&size));
    }
    QCOMPARE(size, shown);
    QCOMPARE(photo->quality(&print), 4);
    QCOMPARE(photo->imageSize(), shown);
    QCoreApplication::processEvents();
    QCOMPARE(views.count(), atOnce ? 0 : 1);
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
}

// A picture whose read does not answer is not opened again by anything else that asks of it
// meanwhile: the facts a list's paint, a drop or a sort ask wait without a thread, the
// assistant's measures and a copy into the pool wait at its door away from the window's
// thread, a read on the window's thread is answered as one of a file that does not answer
// (the picture is not taken for damaged). The program's end returns at once, also with the
// copy waiting on the thread it joins. Once the file answers, its facts come.
void TestImage::aFileBeingReadIsOpenedOnce()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    const QString path = PhotoFixture::writeBytes(*m_dir, QStringLiteral("share/h01.jpg"), JpegFixture::standardJpeg());
    const QString other = PhotoFixture::writeBytes(*m_dir, QStringLiteral("share/h02.jpg"), JpegFixture::standardJpeg());
    ETImage *photo = ETItemRegistry::imageForListedFile(path);
    ETImage *answering = ETItemRegistry::imageForListedFile(other);
    QVERIFY(photo && answering);
    HeldPictureFiles held(QFileInfo(path).path(), {QStringLiteral("h01.jpg")});
    const HeldPictureFiles::Watch giveUp(held, [] {});
    photo->thumbnail(2);
    QTRY_VERIFY(held.isHolding(path));

    QSize size;
    QVERIFY(!photo->knownImageSize(&size));
    bool listed = false;
    ETPhotoLooks::instance()->whenFactsKnown({photo, answering}, this, [&listed] { listed = true; });
    int measured = 0;
    ETPhotoLooks::instance()->measure({{photo, {}}}, this, [&measured](qsizetype, const ETPictureMeasures &) {
        ++measured;
    });
    QVERIFY(photo->copyToPool(true));
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 2);
    QTRY_VERIFY(ETPhotoLooks::factsKnown(answering));
    QVERIFY(photo->thumbnail(4).isNull());
    QVERIFY(!photo->isMarkedBroken());
    QVERIFY(held.openedOnWindow().contains(path));
    QCOMPARE(held.opens(path), 1);
    QVERIFY(!listed);
    // As on a busy machine, the loader has found the read not answering before the end: what
    // the ended loader knew does not hold up the facts after the new start.
    QTRY_VERIFY(ETImageCache::instance()->doesNotAnswer(photo));

    ETShutdown::runSteps();
    ETShutdown::resetForTests();
    QCOMPARE(held.opens(path), 1);
    QTRY_COMPARE(measured, 1);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 0);

    held.release();
    QTRY_VERIFY(listed);
    QVERIFY(photo->knownImageSize(&size));
    QCOMPARE(size, QSize(48, 32));
    QVERIFY(!photo->isMarkedBroken());
}

// A link to a picture whose read does not answer leads to the same file: nothing opens it
// by the link meanwhile (the window's thread is refused, the measures and the copy into the
// pool wait at its door), and the program's end does not wait for them.
void TestImage::aLinkToAFileBeingReadIsNotOpened()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    const QString path = PhotoFixture::writeBytes(*m_dir, QStringLiteral("share/h01.jpg"), JpegFixture::standardJpeg());
    const QString link = m_dir->filePath(QStringLiteral("share/s06.jpg"));
    QVERIFY(QFile::link(QStringLiteral("h01.jpg"), link));
    ETImage *photo = ETItemRegistry::imageForListedFile(path);
    ETImage *linked = ETItemRegistry::imageForListedFile(link);
    QVERIFY(photo && linked && linked != photo);
    HeldPictureFiles held(QFileInfo(path).path(), {QStringLiteral("h01.jpg")});
    const HeldPictureFiles::Watch giveUp(held, [] {});
    photo->thumbnail(2);
    QTRY_VERIFY(held.isHolding(path));

    int measured = 0;
    ETPhotoLooks::instance()->measure({{linked, {}}}, this, [&measured](qsizetype, const ETPictureMeasures &) {
        ++measured;
    });
    QVERIFY(linked->copyToPool(true));
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 2);
    QVERIFY(linked->thumbnail(4).isNull());
    QVERIFY(!linked->isMarkedBroken());
    QVERIFY(held.openedOnWindow().contains(link));
    QCOMPARE(held.opens(link), 0);
    QCOMPARE(held.opens(path), 1);

    ETShutdown::runSteps();
    ETShutdown::resetForTests();
    QTRY_COMPARE(measured, 1);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 0);
    QCOMPARE(held.opens(link), 0);
    held.release();
    QVERIFY(!linked->isMarkedBroken());
}

// Where the system gives no further thread, a look at a photo's file starts none: those
// waiting for its facts or its measures are told at once, with nothing read, and no look is
// left under way. The next look, once a thread can be had, reads the file.
void TestImage::noThreadForALookTellsAtOnce()
{
    const QString path = PhotoFixture::writeBytes(*m_dir, QStringLiteral("h01.jpg"), JpegFixture::standardJpeg());
    ETImage *photo = ETItemRegistry::imageForListedFile(path);
    QVERIFY(photo);
    QVERIFY(!ETPhotoLooks::factsKnown(photo));
    ETPhotoLooks *looks = ETPhotoLooks::instance();
    ETThreadCount::setNoThreadsForTests(true);
    auto threads = qScopeGuard([] { ETThreadCount::setNoThreadsForTests(false); });

    bool listed = false;
    looks->whenFactsKnown({photo}, this, [&listed] { listed = true; });
    QVERIFY(listed);
    QVERIFY(!ETPhotoLooks::factsKnown(photo));
    QList<ETPictureMeasures> measured;
    ETPictureMeasures::Asked sharpness;
    sharpness.sharpness = true;
    looks->measure({{photo, sharpness}}, this,
                   [&measured](qsizetype, const ETPictureMeasures &measures) { measured.append(measures); });
    QCOMPARE(measured.size(), 1);
    QVERIFY(!measured.first().read);
    QCOMPARE(looks->looksUnderWay(), 0);
    QVERIFY(!photo->isMarkedBroken());

    ETThreadCount::setNoThreadsForTests(false);
    threads.dismiss();
    listed = false;
    looks->whenFactsKnown({photo}, this, [&listed] { listed = true; });
    QTRY_VERIFY(listed);
    QVERIFY(ETPhotoLooks::factsKnown(photo));
}

void TestImage::captureTime()
{
    // The EXIF time and the frame's size, read from the header without decoding.
    const QString jpeg = PhotoFixture::writeBytes(*m_dir, QStringLiteral("camera.jpg"), JpegFixture::standardJpeg());
    ETImage camera{QFileInfo(jpeg)};
    QCOMPARE(camera.dateTime(), QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5)));
    QCOMPARE(camera.imageSize(), QSize(48, 32));

    // Without EXIF: the earlier of creation and modification.
    const QString plain = png(QStringLiteral("plain.png"));
    const QDateTime modified(QDate(2001, 2, 3), QTime(4, 5, 6));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    ETImage photo{QFileInfo(plain)};
    QCOMPARE(photo.dateTime(), modified);
    const QDateTime chosen(QDate(2020, 1, 1), QTime(12, 0));
    photo.setCaptureTime(chosen);
    QCOMPARE(photo.dateTime(), chosen);
    // The facts belong to the file: another photo of it knows them.
    ETImage again{QFileInfo(plain)};
    QCOMPARE(again.dateTime(), chosen);

    // A PNG's own capture time comes before its file's.
    QImage picture = PhotoFixture::markedPicture(QSize(8, 6), Qt::darkGreen);
    picture.setText(QStringLiteral("Creation Time"), QStringLiteral("1999:12:31 23:59:58"));
    const QString texted = PhotoFixture::writePicture(*m_dir, QStringLiteral("texted.png"), picture);
    QFile textedFile(texted);
    QVERIFY(textedFile.open(QIODevice::ReadWrite));
    QVERIFY(textedFile.setFileTime(modified, QFileDevice::FileModificationTime));
    textedFile.close();
    ETImage dated{QFileInfo(texted)};
    QCOMPARE(dated.dateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
    QCOMPARE(dated.imageSize(), QSize(8, 6));
}

void TestImage::exifIsLoadedOncePerPhoto_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("size") << QStringLiteral("size");
    QTest::newRow("capture time") << QStringLiteral("time");
    QTest::newRow("size, asked on another thread") << QStringLiteral("thread");
    // The window's thread reads nothing: a look away from it reads the EXIF data.
    QTest::newRow("size known to the window") << QStringLiteral("window");
}

// Each photo tells once that its EXIF data has been read, on its own thread and with the
// capture time known by then, however often and by whichever road its facts are asked.
void TestImage::exifIsLoadedOncePerPhoto()
{
    QFETCH(QString, road);
    QList<ETImage *> photos;
    for (const QString &name : {QStringLiteral("e1.jpg"), QStringLiteral("e2.jpg")}) {
        photos.append(ETItemRegistry::imageForListedFile(
            PhotoFixture::writeBytes(*m_dir, name, JpegFixture::standardJpeg())));
        QVERIFY(photos.last());
    }
    struct Heard
    {
        ETImage *photo;
        bool onItsThread;
        QDateTime captured;
    };
    QList<Heard> heard;
    for (ETImage *photo : std::as_const(photos)) {
        connect(photo, &ETImage::exifIsLoaded, this, [&heard](ETImage *told) {
            heard.append({told, QThread::currentThread() == told->thread(), told->dateTime()});
        });
    }
    const auto ask = [&road](ETImage *photo) {
        QSize size;
        if (road == QLatin1String("size"))
            photo->imageSize();
        else if (road == QLatin1String("time"))
            photo->dateTime();
        else if (road == QLatin1String("thread"))
            std::thread([photo] { photo->imageSize(); }).join();
        else
            photo->knownImageSize(&size);
    };
    for (int round = 0; round < 2; ++round) {
        for (ETImage *photo : std::as_const(photos))
            ask(photo);
    }
    QTRY_COMPARE(heard.size(), photos.size());
    for (ETImage *photo : std::as_const(photos)) {
        ask(photo);
        photo->imageSize();
        photo->dateTime();
    }
    QCoreApplication::processEvents();
    QCOMPARE(heard.size(), photos.size());
    QSet<ETImage *> told;
    for (const Heard &one : std::as_const(heard)) {
        told.insert(one.photo);
        QVERIFY(one.onItsThread);
        QCOMPARE(one.captured, QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5)));
    }
    QCOMPARE(told, QSet<ETImage *>(photos.cbegin(), photos.cend()));
}

void TestImage::captureTimeAfterThePoolCopy_data()
{
    QTest::addColumn<QString>("afterCopy");
    QTest::newRow("copy as made") << QString();
    // A copy that did not keep the time (made by an earlier run or another program).
    QTest::newRow("copy dated now, original there") << QStringLiteral("redate copy");
    QTest::newRow("original gone") << QStringLiteral("remove original");
}

void TestImage::captureTimeAfterThePoolCopy()
{
    QFETCH(QString, afterCopy);
    const QString plain = png(QStringLiteral("holiday.png"));
    const QDateTime modified(QDate(2001, 6, 7), QTime(8, 9, 10));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    ETImage photo{QFileInfo(plain)};
    QVERIFY(photo.copyToPool(false));
    const QString copy = photo.fileInfo().absoluteFilePath();
    QCOMPARE(copy, photo.imageData()->poolFileName());
    QCOMPARE(QFileInfo(copy).lastModified(), modified);
    if (afterCopy == QLatin1String("redate copy")) {
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadWrite));
        QVERIFY(copied.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    } else if (afterCopy == QLatin1String("remove original")) {
        QVERIFY(QFile::remove(plain));
    }
    QCOMPARE(photo.dateTime(), modified);
}

void TestImage::usageCountsFollowTheOriginals()
{
    ETImage original{QFileInfo(png(QStringLiteral("original.png")))};
    ETImage derived{QFileInfo(png(QStringLiteral("derived.png")))};
    ETImage twice{QFileInfo(png(QStringLiteral("twice.png")))};
    derived.setOriginalImage(&original);
    twice.setOriginalImage(&derived);
    QCOMPARE(twice.originalImage(), &original);
    QCOMPARE(original.originalImage(), &original);
    QSignalSpy changed(&original, &ETOrderableItem::changed);
    twice.addUsage(1);
    derived.addUsage(2);
    QCOMPARE(twice.usageCount(), 1);
    QCOMPARE(derived.usageCount(), 3);
    QCOMPARE(original.usageCount(), 3);
    QCOMPARE(changed.count(), 2);
    derived.addUsage(-2);
    QCOMPARE(original.usageCount(), 1);
    twice.resetUsage();
    QCOMPARE(twice.usageCount(), 0);
    QCOMPARE(derived.usageCount(), 0);
    QCOMPARE(original.usageCount(), 0);
}

void TestImage::linksToItselfEndTheWalk()
{
    ETImage a{QFileInfo(png(QStringLiteral("a.png")))};
    a.setOriginalImage(&a);
    QCOMPARE(a.originalImage(), &a);
    a.addUsage(1);
    QCOMPARE(a.usageCount(), 1);

    // A circle of links, as a project file naming each picture the other's master gives.
    ETImage b{QFileInfo(png(QStringLiteral("b.png")))};
    ETImage c{QFileInfo(png(QStringLiteral("c.png")))};
    b.setOriginalImage(&c);
    c.setOriginalImage(&b);
    QVERIFY(b.originalImage() == &c || b.originalImage() == &b);
    b.addUsage(2);
    QCOMPARE(b.usageCount(), 2);
    QCOMPARE(c.usageCount(), 2);
    c.resetUsage();
    QCOMPARE(b.usageCount(), 0);
    QCOMPARE(c.usageCount(), 0);
}

void TestImage::createFromQImageKeepsNothingButThePoolCopy()
{
    ETImage original{QFileInfo(png(QStringLiteral("source.png")))};
    const QImage picture = PhotoFixture::markedPicture({64, 48}, QColor(200, 120, 40));
    std::unique_ptr<ETImage> photo(ETImage::createFromQImage(picture, &original));
    QVERIFY(photo);
    QCOMPARE(photo->originalImage(), &original);
    QVERIFY(photo->isCopied());
    QCOMPARE(photo->fileInfo().absoluteFilePath(), photo->imageData()->poolFileName());
    QVERIFY(photo->fileInfo().absoluteFilePath().startsWith(ETRunDirectory::path() + QLatin1Char('/')));
    QVERIFY(!ETItemRegistry::instance()->itemWithId(photo->id()));
    // The file it was saved to first is gone.
    QCOMPARE(QDir(ETRunDirectory::path()).entryList({QStringLiteral("picture-*")}, QDir::AllEntries | QDir::System),
             QStringList());
    const QImage read = photo->fullImage();
    QCOMPARE(read.size(), picture.size());
    QVERIFY(qAbs(qRed(read.pixel(40, 30)) - 200) < 8);
    QVERIFY(!ETImage::createFromQImage(QImage(), &original));
}

void TestImage::loadForPrint()
{
    ETImage photo{QFileInfo(png(QStringLiteral("print.png"), QSize(40, 30)))};
    int reduction = 0;
    QCOMPARE(photo.loadForPrint(&reduction).size(), QSize(40, 30));
    QCOMPARE(reduction, 1);
    // Nothing of the print load is kept.
    QVERIFY(!ETImageCache::instance()->contains(&photo, ETImageCacheFullRes));

    ETImage broken{QFileInfo(PhotoFixture::writeBytes(*m_dir, QStringLiteral("broken.png"), "no picture"))};
    CapturedWarnings warnings;
    QVERIFY(broken.loadForPrint(&reduction).isNull());
    QCOMPARE(reduction, 32);
}

void TestImage::smallImageShowsTheWholePicture_data()
{
    // Bands of a fifth of the picture at its two ends, across its longer side.
    QTest::addColumn<QSize>("size");
    QTest::newRow("landscape 3:2") << QSize(300, 200);
    QTest::newRow("portrait 2:3") << QSize(200, 300);
    QTest::newRow("square") << QSize(240, 240);
    QTest::newRow("wide 3:1") << QSize(360, 120);
}

void TestImage::smallImageShowsTheWholePicture()
{
    QFETCH(QSize, size);
    const bool across = size.width() >= size.height();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const int length = across ? size.height() : size.width();
    const int band = length / 5;
    for (int i = 0; i < band; ++i) {
        for (int j = 0; j < (across ? size.width() : size.height()); ++j) {
            picture.setPixel(across ? QPoint(j, i) : QPoint(i, j), qRgb(255, 0, 0));
            picture.setPixel(across ? QPoint(j, length - 1 - i) : QPoint(length - 1 - i, j), qRgb(0, 0, 255));
        }
    }
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("bands.png"), picture))};

    const int n = 10;
    const QImage small = photo.smallImage(n);
    QCOMPARE(small.size(), QSize(n, n));
    const auto at = [&](int along, int k) { return small.pixel(across ? QPoint(along, k) : QPoint(k, along)); };
    for (int along = 0; along < n; ++along) {
        const QRgb first = at(along, 0);
        const QRgb middle = at(along, n / 2);
        const QRgb last = at(along, n - 1);
        QVERIFY2(qRed(first) > 200 && qGreen(first) < 60, "the first band is missing");
        QVERIFY2(qGreen(middle) > 200 && qRed(middle) < 60 && qBlue(middle) < 60, "the middle is missing");
        QVERIFY2(qBlue(last) > 200 && qGreen(last) < 60, "the last band is missing");
    }

    // Kept while the same size is asked for.
    QCOMPARE(photo.smallImage(n).cacheKey(), small.cacheKey());
    QCOMPARE(photo.smallImage(4).size(), QSize(4, 4));
}

LUMO_TEST(TestImage)
#include "tst_image.moc"
