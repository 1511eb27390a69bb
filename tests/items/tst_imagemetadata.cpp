/*
 * Tests how the EXIF facts of a picture are read, converted, turned by orientation and shared per
 * file. The first tests work on ETImageMetaData as a plain value, the later ones go through the
 * process-wide ETMetaDataRegistry, which hands out one ETMetaDataEntry per file and keeps a
 * distance for pairs of files. The last one checks that ETImage applies the orientation to its
 * pixels. Pictures come from the JPEG fixtures and are written to a temporary folder that is
 * replaced before each test, while registry and settings are shared by the whole run.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"

#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "items/etexifreader.h"
#include "items/etimage.h"
#include "items/etimagemetadata.h"
#include "items/etmetadataentry.h"
#include "items/etmetadataregistry.h"

#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace JpegFixture;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init() and cleanup() run around each row. A new test
// has to be a private slot, or it is not run.
class TestImageMetaData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newRecordIsInvalid();
    void fromReader();
    void displaySize_data();
    void displaySize();
    void decodedSize_data();
    void decodedSize();
    void dateText_data();
    void dateText();
    void exifRecordRoundTrip();
    void invalidMetadataWritesNothing();

    void entriesPerFile();
    void distancesAcrossFolders();
    void distancesInEitherOrder();
    void refreshForgetsTheFilesDistances();
    void factsSetBeforeFirstUseStay();
    void exifDataAndOrientation();
    void originalPhotoIsForgottenWithThePhoto();
    void registryFromManyThreads();

    void photoIsTurnedByItsOrientation();

private:
    // Returns the full path of the new file, or an empty string if writing failed.
    QString write(const QString &name, const QByteArray &bytes);

    // Owns the folder of the current test. Assigning a new one in init() deletes the old folder
    // with its files, but only after the new one exists, so the two cannot share a name.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImageMetaData::initTestCase()
{
    // The settings read by the reader come with the shipped resources.
    ETPlatformIndependent::setResourceDirectory(QFileInfo(LumoTest::shippedResource(QStringLiteral("default.xml"))).path());
}

void TestImageMetaData::init()
{
    // The registry lives for the whole run: every test uses files of its own folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageMetaData::cleanup()
{
    // Done here rather than at the end of the test that switches it off, because a failed check
    // leaves a test function early and later tests would inherit the setting.
    ETConfigGeneral::instance()->useExifOrientation = true;
}

QString TestImageMetaData::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    return LumoTest::writeFile(path, bytes) ? path : QString();
}

void TestImageMetaData::newRecordIsInvalid()
{
    const ETImageMetaData data;
    QVERIFY(!data.isValid());
    QVERIFY(data.make().isEmpty());
    QVERIFY(data.dateTime().isNull());
    QCOMPARE(data.size(), QSize(0, 0));
    // 0 stands for no orientation stated, as distinct from 1, which is upright.
    QCOMPARE(data.orientation(), 0);
    QCOMPARE(data.isoSpeed(), 0);
    QCOMPARE(data.exposureTime(), 0.0f);
}

void TestImageMetaData::fromReader()
{
    const ETImageMetaData data{ETExifReader(QFileInfo(write(QStringLiteral("a.jpg"), standardJpeg())))};
    QVERIFY(data.isValid());
    QCOMPARE(data.make(), QStringLiteral("Lumo Test Camera"));
    QCOMPARE(data.model(), QStringLiteral("LT-1 Mark II"));
    QCOMPARE(data.dateTime(), QDateTime(QDate(2006, 7, 14), QTime(18, 30, 5)));
    QCOMPARE(data.size(), QSize(48, 32));
    QCOMPARE(data.orientation(), 6);
    QCOMPARE(data.flash(), 1);
    // QCOMPARE allows floats a small relative error, so 2.8f needs no exact bits. Against 0, as in
    // the test before, only zero itself passes.
    QCOMPARE(data.aperture(), 2.8f);
    QCOMPARE(data.brightness(), 5.3f);
    QCOMPARE(data.resolutionUnit(), 1.0f);

    ExifOptions noDate;
    // Only the date is taken out, yet the whole result is invalid: validity hangs on the date, and
    // without it the maker and size are not taken over either.
    noDate.dateTime = QByteArray();
    const ETImageMetaData invalid{ETExifReader(QFileInfo(write(QStringLiteral("b.jpg"), standardJpeg(noDate))))};
    QVERIFY(!invalid.isValid());
    QVERIFY(invalid.make().isEmpty());
    QCOMPARE(invalid.size(), QSize(0, 0));
}

void TestImageMetaData::displaySize_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("display");
    // Orientations 1 to 4 mirror the picture or turn it by 180 degrees at most, so width and
    // height stay; an unknown 0 is treated the same. 5 to 8 include a quarter turn, so 4000 by
    // 3000 is shown as 3000 by 4000.
    for (int o : {0, 1, 2, 3, 4})
        QTest::addRow("%d", o) << o << QSize(4000, 3000);
    for (int o : {5, 6, 7, 8})
        QTest::addRow("%d", o) << o << QSize(3000, 4000);
}

void TestImageMetaData::displaySize()
{
    QFETCH(int, orientation);
    QFETCH(QSize, display);
    ETImageMetaData data;
    data.setSize(QSize(4000, 3000));
    data.setOrientation(orientation);
    // The swap belongs to displaySize() alone; size() keeps the stored order.
    QCOMPARE(data.size(), QSize(4000, 3000));
    QCOMPARE(data.displaySize(), display);
}

void TestImageMetaData::decodedSize_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("decoded");
    // This is the orientation expected afterwards. Each row starts from 6, a quarter turn.
    QTest::addColumn<int>("orientation");
    // A decoder may have turned the pixels itself. 3000 by 2000 arriving as 2000 by 3000 shows
    // that, so the orientation drops to 1 and the picture is not turned twice. 150 by 100 still
    // has the stored 3:2 and keeps 6. Without a usable stored size there is nothing to compare,
    // and 6 stays too.
    QTest::newRow("turned already") << QSize(3000, 2000) << QSize(2000, 3000) << 1;
    QTest::newRow("as stored") << QSize(3000, 2000) << QSize(3000, 2000) << 6;
    QTest::newRow("scaled") << QSize(3000, 2000) << QSize(150, 100) << 6;
    QTest::newRow("nothing stored") << QSize(0, 0) << QSize(2000, 3000) << 6;
    QTest::newRow("unknown size") << QSize(-1, -1) << QSize(2000, 3000) << 6;
}

void TestImageMetaData::decodedSize()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, decoded);
    QFETCH(int, orientation);
    ETImageMetaData data;
    data.setSize(stored);
    data.setOrientation(6);
    // Comes after both setters, since the decoded size is judged against the stored size and
    // orientation before it replaces the size.
    data.takeDecodedSize(decoded);
    QCOMPARE(data.orientation(), orientation);
    QCOMPARE(data.size(), decoded);
}

void TestImageMetaData::dateText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::newRow("christmas") << QByteArray("2007:12:24 18:00:00") << QDateTime(QDate(2007, 12, 24), QTime(18, 0));
    // Has the length and separators of a real date but no digits, so it must give a null date.
    QTest::newRow("no numbers") << QByteArray("yyyy:MM:dd HH:mm:ss") << QDateTime();
    QTest::newRow("empty") << QByteArray() << QDateTime();
}

void TestImageMetaData::dateText()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(ETImageMetaData::dateTimeFromExifText(text), dateTime);
    // The way back holds for valid dates only; a null date must become empty text, not some
    // placeholder.
    QCOMPARE(ETImageMetaData::exifTextFromDateTime(dateTime), dateTime.isValid() ? text : QByteArray());
}

void TestImageMetaData::exifRecordRoundTrip()
{
    ETExifInfo record;
    record.make = "Maker";
    record.model = "Model 7";
    record.dateTime = "2010:01:02 03:04:05";
    record.width = 640;
    record.height = 480;
    record.orientation = 8;
    // 0x19 is binary 11001. Its lowest bit, which in EXIF says that the flash fired, is set, so 1
    // is expected below.
    record.flash = 0x19;
    record.isoSpeed = 400;
    record.exposureTime = 0.5f;
    // Brightness may be negative and must keep its sign. Like 0.5, -1.25 is exact in binary.
    record.brightness = -1.25f;
    const ETImageMetaData data = ETImageMetaData::fromExifRecord(record);
    QVERIFY(data.isValid());
    QCOMPARE(data.size(), QSize(640, 480));
    QCOMPARE(data.dateTime(), QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)));
    // Only whether the flash fired is kept.
    QCOMPARE(data.flash(), 1);
    const ETExifInfo back = data.toExifRecord();
    QCOMPARE(back.make, record.make);
    QCOMPARE(back.model, record.model);
    QCOMPARE(back.dateTime, record.dateTime);
    QCOMPARE(back.width, 640);
    QCOMPARE(back.height, 480);
    QCOMPARE(back.orientation, 8);
    QCOMPARE(back.flash, 1);
    QCOMPARE(back.isoSpeed, 400);
    QCOMPARE(back.exposureTime, 0.5f);
    QCOMPARE(back.brightness, -1.25f);
}

void TestImageMetaData::invalidMetadataWritesNothing()
{
    ETImageMetaData data;
    // Size and orientation do not make a record valid. With no date set, the export must be empty.
    data.setOrientation(1);
    data.setSize(QSize(10, 10));
    QVERIFY(data.toExifRecord().isEmpty());
}

void TestImageMetaData::entriesPerFile()
{
    ETMetaDataRegistry *registry = ETMetaDataRegistry::instance();
    // Nothing is written to disk here: an entry can be had for a path whose file does not exist.
    const QFileInfo a(m_dir->filePath(QStringLiteral("a.jpg")));
    ETMetaDataEntry *entry = registry->entry(a);
    QVERIFY(entry);
    // Another spelling of the same path must lead to the same object, hence the comparison of
    // pointers.
    QCOMPARE(registry->entry(QFileInfo(m_dir->path() + QStringLiteral("/./a.jpg"))), entry);
    QVERIFY(registry->entry(QFileInfo(m_dir->filePath(QStringLiteral("b.jpg")))) != entry);
    QCOMPARE(entry->fileInfo().absoluteFilePath(), a.absoluteFilePath());
}

void TestImageMetaData::distancesAcrossFolders()
{
    QTemporaryDir other;
    const QFileInfo a(m_dir->filePath(QStringLiteral("a.jpg")));
    const QFileInfo b(other.filePath(QStringLiteral("b.jpg")));
    // Distances are kept only for files of one folder. This one is dropped, and 0 is what an
    // unknown pair gives.
    ETMetaDataRegistry::instance()->updateEntry(a, b, 0.5);
    QCOMPARE(ETMetaDataRegistry::instance()->compareEntries(a, b), 0.0);
    QCOMPARE(ETMetaDataRegistry::instance()->compareEntries(b, a), 0.0);
}

void TestImageMetaData::distancesInEitherOrder()
{
    const QFileInfo a(m_dir->filePath(QStringLiteral("a.jpg")));
    const QFileInfo b(m_dir->filePath(QStringLiteral("b.jpg")));
    ETMetaDataRegistry *registry = ETMetaDataRegistry::instance();
    QCOMPARE(registry->compareEntries(a, b), 0.0);
    // A pair has one distance whatever the order: stored as b, a it is read as a, b, and the later
    // update as a, b replaces it instead of adding a second value.
    registry->updateEntry(b, a, 0.25);
    QCOMPARE(registry->compareEntries(a, b), 0.25);
    QCOMPARE(registry->compareEntries(b, a), 0.25);
    registry->updateEntry(a, b, 0.75);
    QCOMPARE(registry->compareEntries(b, a), 0.75);
}

void TestImageMetaData::refreshForgetsTheFilesDistances()
{
    const QFileInfo a(write(QStringLiteral("a.jpg"), "a"));
    const QFileInfo b(write(QStringLiteral("b.jpg"), "b"));
    const QFileInfo c(write(QStringLiteral("c.jpg"), "c"));
    ETMetaDataRegistry *registry = ETMetaDataRegistry::instance();
    // The file a comes first in one pair, second in another and is absent from the third.
    // Refreshing it must drop 1 and 2 and leave 3.
    registry->updateEntry(a, b, 1);
    registry->updateEntry(c, a, 2);
    registry->updateEntry(b, c, 3);
    // The first use of an entry in a run finds the file changed since nothing was stored.
    registry->entry(a)->ensureLoaded();
    QCOMPARE(registry->compareEntries(a, b), 0.0);
    QCOMPARE(registry->compareEntries(a, c), 0.0);
    QCOMPARE(registry->compareEntries(b, c), 3.0);
    // Once examined, the entry is not compared again.
    registry->updateEntry(a, b, 4);
    registry->entry(a)->ensureLoaded();
    QCOMPARE(registry->compareEntries(a, b), 4.0);
}

void TestImageMetaData::factsSetBeforeFirstUseStay()
{
    ETMetaDataEntry *entry = ETMetaDataRegistry::instance()->entry(QFileInfo(write(QStringLiteral("a.jpg"), "a")));
    // These setters run before anything was read from the entry. The first examination, which
    // finds the file changed, must not wipe what they stored.
    entry->setSize(QSize(30, 20));
    entry->setSharpnessScore(0.5);
    entry->setAverageColor(Qt::red);
    const QDateTime when(QDate(2020, 2, 2), QTime(2, 2));
    entry->setDateTime(when);
    QCOMPARE(entry->size(), QSize(30, 20));
    QCOMPARE(entry->sharpnessScore(), 0.5);
    QCOMPARE(entry->averageColor(), QColor(Qt::red));
    QCOMPARE(entry->dateTime(), when);
    // Facts that were not set read as 0.
    QCOMPARE(entry->exposureScore(), 0.0);
    QCOMPARE(entry->evaluationScore(), 0.0);
}

void TestImageMetaData::exifDataAndOrientation()
{
    const QString path = write(QStringLiteral("photo.jpg"), standardJpeg());
    ETMetaDataEntry *entry = ETMetaDataRegistry::instance()->entry(QFileInfo(path));
    // Asking for the orientation is enough to bring in the EXIF facts; exifData() need not be
    // called first.
    QCOMPARE(entry->orientation(), 6);
    QVERIFY(entry->exifData().isValid());
    // Valid facts are kept: a later change of the file is not read again in this run.
    QVERIFY(LumoTest::writeFile(path, encodeJpeg(colourPicture(8, 8))));
    QCOMPARE(entry->exifData().make(), QStringLiteral("Lumo Test Camera"));
    QCOMPARE(entry->orientation(), 6);

    // A file without EXIF is asked again each time, and has no orientation.
    const QString plain = write(QStringLiteral("plain.jpg"), encodeJpeg(colourPicture(8, 8)));
    ETMetaDataEntry *plainEntry = ETMetaDataRegistry::instance()->entry(QFileInfo(plain));
    QCOMPARE(plainEntry->orientation(), 0);
    QVERIFY(LumoTest::writeFile(plain, standardJpeg()));
    QVERIFY(plainEntry->exifData().isValid());
    QCOMPARE(plainEntry->orientation(), 6);
}

void TestImageMetaData::originalPhotoIsForgottenWithThePhoto()
{
    const QString path = write(QStringLiteral("orig.jpg"), standardJpeg());
    ETMetaDataEntry *entry = ETMetaDataRegistry::instance()->entry(QFileInfo(m_dir->filePath(QStringLiteral("d.jpg"))));
    QVERIFY(!entry->originalPhoto());
    auto photo = std::make_unique<ETImage>(QFileInfo(path));
    // The entry does not own the photo. Once the photo is destroyed the entry must answer null
    // instead of keeping a dangling pointer.
    entry->setOriginalPhoto(photo.get());
    QCOMPARE(entry->originalPhoto(), photo.get());
    photo.reset();
    QVERIFY(!entry->originalPhoto());
}

void TestImageMetaData::registryFromManyThreads()
{
    ETMetaDataRegistry *registry = ETMetaDataRegistry::instance();
    const QString folder = m_dir->path();
    constexpr int kThreads = 4;
    constexpr int kFiles = 50;
    // Sized before the threads start and not resized later, so each thread can append to its own
    // inner list without a lock.
    QList<QList<ETMetaDataEntry *>> seen(kThreads);
    QList<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by copy, because the threads start only after this loop has ended.
        threads.append(QThread::create([=, &seen] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < kFiles; ++i) {
                    const QFileInfo file(folder + QStringLiteral("/f%1.jpg").arg(i));
                    ETMetaDataEntry *entry = registry->entry(file);
                    // One round is enough: each list then holds 50 pointers in file order and can
                    // be compared with the others.
                    if (round == 0)
                        seen[t].append(entry);
                    // All threads write to the same entries, so which size remains is open and not
                    // checked.
                    entry->setSize(QSize(i, t));
                    entry->size();
                    // Each thread uses its own g file, which makes the result predictable: f3 and
                    // g2 end at 5 in every round.
                    registry->updateEntry(file, QFileInfo(folder + QStringLiteral("/g%1.jpg").arg(t)), i + t);
                    registry->compareEntries(file, QFileInfo(folder + QStringLiteral("/g0.jpg")));
                    // The h files appear nowhere else, so forgetting them cannot remove an entry
                    // or distance checked below.
                    registry->forgetFile(QFileInfo(folder + QStringLiteral("/h%1.jpg").arg(i)));
                }
            }
        }));
    }
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // The lists may be read and the thread deleted only once it has finished; a running
        // QThread must not be destroyed.
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    // One entry per file whoever asked first, and every distance stored.
    for (int t = 1; t < kThreads; ++t)
        QCOMPARE(seen[t], seen[0]);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kFiles; ++i) {
            QCOMPARE(registry->compareEntries(QFileInfo(folder + QStringLiteral("/f%1.jpg").arg(i)),
                                              QFileInfo(folder + QStringLiteral("/g%1.jpg").arg(t))),
                     double(i + t));
        }
    }
}

void TestImageMetaData::photoIsTurnedByItsOrientation()
{
    ExifOptions options;
    options.orientation = 6;
    // The pixels have the 4:3 of the 4000 by 3000 the EXIF data states: pixels of another
    // aspect ratio count as turned already.
    const QString path = write(QStringLiteral("turned.jpg"), standardJpeg(options, 40, 30));
    // The braces matter: with parentheses this line would declare a function.
    ETImage photo{QFileInfo(path)};
    QCOMPARE(photo.fullImage().size(), QSize(30, 40));
    // 30 by 40 fitted into 16 by 16 gives 12 by 16, so scaling too must start from the turned
    // picture.
    QCOMPARE(photo.scaledImage(QSize(16, 16)).size(), QSize(30, 40).scaled(QSize(16, 16), Qt::KeepAspectRatio));

    // The batch photo book reads pictures as stored.
    ETConfigGeneral::instance()->useExifOrientation = false;
    // A new file, so nothing remembered about turned.jpg can play a part.
    const QString other = write(QStringLiteral("stored.jpg"), standardJpeg(options, 40, 30));
    ETImage stored{QFileInfo(other)};
    QCOMPARE(stored.fullImage().size(), QSize(40, 30));
}

LUMO_TEST(TestImageMetaData)
#include "tst_imagemetadata.moc"
