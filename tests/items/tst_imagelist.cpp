#include "fulldisk.h"
#include "heldfolder.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofixture.h"

#include "items/etdroppedpictures.h"
#include "items/etfolderpicturesreader.h"
#include "items/etimage.h"
#include "items/etimagedata.h"
#include "items/etimagecachethread.h"
#include "items/etimagelist.h"
#include "items/etimagesavecontroller.h"
#include "items/etitemregistry.h"
#include "items/etnullitem.h"
#include "ui/etrequestercontroller.h"

#include <QImageReader>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <optional>

#include <sys/stat.h>

class TestImageList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void sortedByNameIgnoresCase();
    void sortedByCaptureTime();
    void conversionsKeepPhotosInOrder();
    void dragDataRoundTrip();
    void namesAloneWhileDragging_data();
    void namesAloneWhileDragging();
    void droppedPicturesSkipWhatIsNoPicture();
    void aDroppedFolderIsReadOffTheWindowsThread();
    void anAnswerForAContextThatWentIsDropped();
    void loadableFiles();
    void savedAsJpegUnderTheChosenName();
    void saveOnAFullDiskIsToldOnce_data();
    void saveOnAFullDiskIsToldOnce();

private:
    QString picture(const QString &name);
    QMimeData *urls(const QStringList &paths);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMimeData> m_data;
};

void TestImageList::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageList::cleanupTestCase()
{
    m_data.reset();
    PhotoFixture::restart();
}

QString TestImageList::picture(const QString &name)
{
    return PhotoFixture::writePicture(*m_dir, name, PhotoFixture::markedPicture({12, 8}, Qt::darkCyan));
}

// Drag data naming the paths (relative ones inside the test folder) as local files.
QMimeData *TestImageList::urls(const QStringList &paths)
{
    QList<QUrl> list;
    for (const QString &path : paths)
        list.append(QUrl::fromLocalFile(QFileInfo(path).isAbsolute() ? path : m_dir->filePath(path)));
    m_data = std::make_unique<QMimeData>();
    m_data->setUrls(list);
    return m_data.get();
}

void TestImageList::sortedByNameIgnoresCase()
{
    const ETImageList photos{ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("carl.jpg")))),
                             ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("Bert.jpg")))),
                             ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("anna.jpg"))))};
    // Copied into the pool, a photo is still sorted by its own name.
    QVERIFY(photos.at(0)->copyToPool(false));
    const ETImageList sorted = photos.sorted(false);
    QStringList names;
    for (ETImage *photo : sorted)
        names.append(photo->visibleDescription());
    QCOMPARE(names, QStringList({"anna.jpg", "Bert.jpg", "carl.jpg"}));
    // A sorted copy: the list itself keeps its order.
    QCOMPARE(photos.first()->visibleDescription(), QStringLiteral("carl.jpg"));
}

void TestImageList::sortedByCaptureTime()
{
    ETImageList photos;
    const QList<std::pair<QString, int>> years = {{QStringLiteral("x.png"), 2010}, {QStringLiteral("y.png"), 1999},
                                                  {QStringLiteral("z.png"), 2005}};
    for (const auto &[name, year] : years) {
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(picture(name)));
        photo->setCaptureTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
        photos.append(photo);
    }
    const ETImageList sorted = photos.sorted(true);
    QCOMPARE(sorted, ETImageList({photos.at(1), photos.at(2), photos.at(0)}));
}

void TestImageList::conversionsKeepPhotosInOrder()
{
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("a.png"))));
    ETImage *b = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("b.png"))));
    ETNullItem placeholder;
    const ETItemList items{a, &placeholder, b};
    QCOMPARE(toImageList(items), ETImageList({a, b}));
    QCOMPARE(toOrderableItems(items), ETOrderableItemList({a, &placeholder, b}));
    QCOMPARE(ETImageList::copyItems({&placeholder, b, a}), ETImageList({b, a}));
    QCOMPARE(ETImageList({b, a}).toOrderableItemList(), ETOrderableItemList({b, a}));
}

void TestImageList::dragDataRoundTrip()
{
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("ä ö.png"))));
    ETImage *b = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("b#1.jpg"))));
    // A copied photo is dragged as its current file, and found again under it.
    QVERIFY(b->copyToPool(false));
    const ETImageList list{a, b};
    std::unique_ptr<QMimeData> data(list.toMimeData());
    QCOMPARE(data->formats(), QStringList({QStringLiteral("text/uri-list")}));
    QCOMPARE(data->urls(), QList<QUrl>({QUrl::fromLocalFile(a->fileInfo().absoluteFilePath()),
                                        QUrl::fromLocalFile(b->imageData()->poolFileName())}));
    // The photos of the program's own lists are found without the disk.
    QCOMPARE(ETDroppedPictures::registered(data.get()), std::optional<ETImageList>(list));
}

// While dragging, the names alone tell pictures from what may be a folder of pictures; no
// name is looked at on the disk (none of these exists).
void TestImageList::namesAloneWhileDragging_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("folders");
    QTest::newRow("a picture") << QStringList{"one.png"} << 1 << 0;
    QTest::newRow("upper-case suffix") << QStringList{"LOUD.JPG"} << 1 << 0;
    QTest::newRow("a folder") << QStringList{"Urlaub"} << 0 << 1;
    QTest::newRow("a text, which may be a folder") << QStringList{"notes.txt"} << 0 << 1;
    QTest::newRow("text, then picture") << QStringList{"notes.txt", "one.png"} << 1 << 1;
    QTest::newRow("no urls") << QStringList{} << 0 << 0;
}

void TestImageList::namesAloneWhileDragging()
{
    QFETCH(QStringList, paths);
    QFETCH(int, pictures);
    QFETCH(int, folders);
    const ETDroppedPictures::Names names = ETDroppedPictures::names(urls(paths));
    QCOMPARE(names.pictures, pictures);
    QCOMPARE(names.folders, folders);
    QCOMPARE(names.isEmpty(), paths.isEmpty());
    // Names the registry knows are its photos, whatever they are called.
    QVERIFY(!ETDroppedPictures::registered(urls(paths)));
    QVERIFY(ETDroppedPictures::names(nullptr).isEmpty());
}

void TestImageList::droppedPicturesSkipWhatIsNoPicture()
{
    const QString one = picture(QStringLiteral("one.png"));
    const QString inner = picture(QStringLiteral("folder/inner.jpg"));
    const QString upper = picture(QStringLiteral("folder/UPPER.PNG"));
    picture(QStringLiteral("folder/deeper/not-entered.png"));
    QVERIFY(!PhotoFixture::writeBytes(*m_dir, QStringLiteral("folder/readme.txt"), "text").isEmpty());
    QCOMPARE(mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("folder/pipe.jpg"))).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir->filePath(QStringLiteral("folder/zero.png"))));
    QVERIFY(QFile::link(inner, m_dir->filePath(QStringLiteral("link.jpg"))));
    const QString link = m_dir->filePath(QStringLiteral("link.jpg"));

    QMimeData *data = urls({QStringLiteral("notes.txt"), QStringLiteral("missing.jpg"), QStringLiteral("folder"),
                            QStringLiteral("one.png"), QStringLiteral("link.jpg")});
    QList<QUrl> withRemote = data->urls();
    withRemote.prepend(QUrl(QStringLiteral("https://example.org/remote.jpg")));
    data->setUrls(withRemote);
    const auto paths = [](const ETImageList &photos) {
        QStringList files;
        for (ETImage *photo : photos)
            files.append(photo->fileInfo().absoluteFilePath());
        return files;
    };
    // By their names: three pictures, and two names that may be folders.
    const ETDroppedPictures::Names names = ETDroppedPictures::names(data);
    QCOMPARE(names.pictures, 3);
    QCOMPARE(names.folders, 2);

    // The folder's pictures in name order (UPPER before inner), then the files; a link to a
    // picture is a picture of its own path.
    QObject context;
    std::optional<ETImageList> photos;
    ETDroppedPictures::read(data, &context, [&photos](const ETImageList &found) { photos = found; });
    QTRY_VERIFY(photos.has_value());
    QCOMPARE(paths(*photos), QStringList({upper, inner, one, link}));
    QVERIFY(!photos->contains(nullptr));
    // Each photo's thumbnail is on its way.
    for (ETImage *photo : *photos)
        QTRY_VERIFY(ETImageCache::instance()->contains(photo, ETImageCacheThumbnail));
}

void TestImageList::aDroppedFolderIsReadOffTheWindowsThread()
{
    const QString one = picture(QStringLiteral("one.png"));
    const QString inner = picture(QStringLiteral("share/inner.jpg"));
    QObject context;
    int answers = 0;
    ETImageList photos;
    const auto take = [&answers, &photos](const ETImageList &found) {
        ++answers;
        photos = found;
    };

    // A file the program does not know yet is looked at away from the window too.
    ETDroppedPictures::read(urls({QStringLiteral("one.png")}), &context, take);
    QCOMPARE(answers, 0);
    QTRY_COMPARE(answers, 1);
    QCOMPARE(photos.size(), 1);
    // Once a photo, it is answered at once.
    ETDroppedPictures::read(urls({QStringLiteral("one.png")}), &context, take);
    QCOMPARE(answers, 2);
    QCOMPARE(photos.size(), 1);

    // A folder on a share that does not answer holds up its read, not the window.
    HeldFolder share(m_dir->filePath(QStringLiteral("share")));
    ETDroppedPictures::read(urls({QStringLiteral("share"), QStringLiteral("one.png")}), &context, take);
    QTRY_VERIFY(share.isWaiting());
    QCoreApplication::processEvents();
    QCOMPARE(answers, 2);
    share.release();
    QTRY_COMPARE(answers, 3);
    QCOMPARE(photos.size(), 2);
    QCOMPARE(photos.at(0)->fileInfo().absoluteFilePath(), inner);
    QCOMPARE(photos.at(1)->fileInfo().absoluteFilePath(), one);
    QVERIFY(!share.readOnWindow());
    // The reader of the drop goes with its answer.
    QTRY_VERIFY(context.findChildren<ETFolderPicturesReader *>().isEmpty());
}

void TestImageList::anAnswerForAContextThatWentIsDropped()
{
    picture(QStringLiteral("share/inner.jpg"));
    picture(QStringLiteral("other/other.jpg"));
    bool answeredTheGone = false;
    HeldFolder share(m_dir->filePath(QStringLiteral("share")));
    auto context = std::make_unique<QObject>();
    ETDroppedPictures::read(urls({QStringLiteral("share")}), context.get(),
                            [&answeredTheGone](const ETImageList &) { answeredTheGone = true; });
    QTRY_VERIFY(share.isWaiting());
    context.reset();
    share.release();
    // A later drop is answered; the one of the context that went never is.
    QObject later;
    bool answered = false;
    ETDroppedPictures::read(urls({QStringLiteral("other")}), &later, [&answered](const ETImageList &) { answered = true; });
    QTRY_VERIFY(answered);
    QTRY_VERIFY(!share.isWaiting());
    QCoreApplication::processEvents();
    QVERIFY(!answeredTheGone);
}

void TestImageList::loadableFiles()
{
    const QString loud = picture(QStringLiteral("PHOTO.JPG"));
    const QString inFolder = picture(QStringLiteral("folder/a.bmp"));
    QVERIFY(!PhotoFixture::writeBytes(*m_dir, QStringLiteral("notes.txt"), "text").isEmpty());
    QVERIFY(!PhotoFixture::writeBytes(*m_dir, QStringLiteral("raw.psd"), "8BPS").isEmpty());
    const ETImageList photos = ETImageList::loadableFiles(
        {loud, m_dir->filePath(QStringLiteral("notes.txt")), m_dir->filePath(QStringLiteral("raw.psd")),
         m_dir->filePath(QStringLiteral("vanished.png")), m_dir->filePath(QStringLiteral("folder")), loud});
    QCOMPARE(photos.size(), 3);
    QCOMPARE(photos.at(0)->fileInfo().absoluteFilePath(), loud);
    QCOMPARE(photos.at(1)->fileInfo().absoluteFilePath(), inFolder);
    // The same file twice is the same photo twice.
    QCOMPARE(photos.at(2), photos.at(0));
}

void TestImageList::savedAsJpegUnderTheChosenName()
{
    ETImage *beach = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("strand.png"))));
    ETImage *mountain = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("berg.jpg"))));
    QTemporaryDir target;
    QStringList suggested;
    QString answer;
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        suggested << QFileInfo(request.start).fileName();
        return answer;
    });

    // Cancelled, nothing is written.
    QVERIFY(!ETImageSaveController::save(beach));
    QCOMPARE(suggested, QStringList{QStringLiteral("strand.jpg")});
    QVERIFY(QDir(target.path()).isEmpty());

    // Any picture becomes a JPEG file; a name typed without suffix gets one.
    answer = target.filePath(QStringLiteral("Urlaub"));
    QVERIFY(ETImageSaveController::save(beach));
    QImageReader written(target.filePath(QStringLiteral("Urlaub.jpg")));
    QCOMPARE(written.format(), QByteArray("jpeg"));
    QCOMPARE(written.size(), QSize(12, 8));

    // A JPEG is copied as it is.
    answer = target.filePath(QStringLiteral("Kopie.jpg"));
    QVERIFY(ETImageSaveController::save(mountain));
    QFile copy(answer);
    QFile source(mountain->fileInfo().absoluteFilePath());
    QVERIFY(copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), source.readAll());

    // A picture the program made of the customer's (a correction) is offered under the
    // customer's name, not its temporary file's.
    answer.clear();
    suggested.clear();
    QImage turned(8, 12, QImage::Format_RGB32);
    turned.fill(Qt::darkGreen);
    ETImage *corrected = ETImage::createFromFile(ETImage::writeTemporaryPicture(turned), mountain);
    QVERIFY(corrected);
    corrected->setParent(ETItemRegistry::instance());
    QVERIFY(!ETImageSaveController::save(corrected));
    QCOMPARE(suggested, QStringList{QStringLiteral("berg.jpg")});

    // A place that cannot take the file is no success, and the customer hears which file it
    // was; so does a picture whose file went away.
    ETRequesterController::setBatchMode(true);
    const auto quiet = qScopeGuard([] {
        ETRequesterController::setBatchMode(false);
        ETRequesterController::clearRecordedBoxes();
        ETRequesterController::setFileDialogHookForTests({});
    });
    answer = target.filePath(QStringLiteral("Kopie.jpg/darin.jpg"));
    for (ETImage *photo : {beach, mountain}) {
        ETRequesterController::clearRecordedBoxes();
        QVERIFY(!ETImageSaveController::save(photo));
        const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("Schreibfehler"));
        QVERIFY2(boxes.first().text.contains(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(answer)),
                 qPrintable(boxes.first().text));
    }
    ETRequesterController::clearRecordedBoxes();
    answer = target.filePath(QStringLiteral("weg.jpg"));
    QVERIFY(QFile::remove(mountain->fileInfo().absoluteFilePath()));
    QVERIFY(!ETImageSaveController::save(mountain));
    const QList<ETRequesterController::Box> unread = ETRequesterController::recordedBoxes();
    QCOMPARE(unread.size(), 1);
    QVERIFY2(unread.first().text.startsWith(
                 QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(mountain->fileInfo().absoluteFilePath())),
             qPrintable(unread.first().text));
    QVERIFY(!QFileInfo::exists(answer));
    QVERIFY(!ETImageSaveController::save(nullptr));
}

void TestImageList::saveOnAFullDiskIsToldOnce_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    QTest::addColumn<QString>("name");
    // The injected fault is the safe writer's; a JPEG is copied as it is, past it.
    QTest::newRow("tmpfs, JPEG copied") << LumoTest::FullDisk::Mounted << "berg.jpg";
    QTest::newRow("tmpfs, PNG converted") << LumoTest::FullDisk::Mounted << "strand.png";
    QTest::newRow("injected, PNG converted") << LumoTest::FullDisk::Injected << "strand.png";
}

void TestImageList::saveOnAFullDiskIsToldOnce()
{
    // "Save picture as" on a full disk kept the old file but told the customer nothing.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(QString, name);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(picture(name)));
    QVERIFY(photo);
    const QString full = m_dir->filePath(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, full);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const QString target = full + QStringLiteral("/Kopie.jpg");
    QVERIFY(LumoTest::writeFile(target, "alt"));
    QVERIFY(disk.makeFull());
    ETRequesterController::setFileDialogHookForTests(
        [&](const ETRequesterController::FileDialogRequest &) { return target; });
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    const auto quiet = qScopeGuard([] {
        ETRequesterController::setBatchMode(false);
        ETRequesterController::clearRecordedBoxes();
        ETRequesterController::setFileDialogHookForTests({});
    });

    // The customer replaces the old file.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QVERIFY(!ETImageSaveController::save(photo));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 2);
    const ETRequesterController::Box &told = boxes.last();
    QCOMPARE(told.title, QStringLiteral("Schreibfehler"));
    QVERIFY2(told.text.startsWith(
                 QStringLiteral("<qt>Die Datei %1 konnte nicht geschrieben werden, weil der Datenträger voll ist.").arg(target)),
             qPrintable(told.text));
    QCOMPARE(QFile(target).size(), 3);
    QStringList left = QDir(full).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral(".filler"));
    QCOMPARE(left, QStringList{QStringLiteral("Kopie.jpg")});

    // With room again the picture is saved, without a word.
    disk.makeRoom();
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QVERIFY(ETImageSaveController::save(photo));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(QImageReader(target).format(), QByteArray("jpeg"));
}

LUMO_TEST(TestImageList)
#include "tst_imagelist.moc"
