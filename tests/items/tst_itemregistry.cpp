/*
 * Checks that the item registry hands out one ETImage for a file on disk and keeps that mapping
 * right while photos are copied to the pool, copied into folders, withdrawn or deleted. Each test
 * starts from a restarted fixture and an empty temporary directory made by init(), writes its
 * pictures there through picture(), and compares what the registry answers by path and by id.
 * Since the registry is one shared instance, expectations such as id 1 or the pool name
 * 00000001.png hold because of that restart. Inside a test the order of steps matters, as the name
 * of a later copy depends on the files and photos left by earlier ones.
 */
#include "lumotest.h"
#include "photofixture.h"

#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagedata.h"
#include "items/etitemregistry.h"
#include "items/etnullitem.h"

#include <QSignalSpy>

#include <sys/stat.h>

class TestItemRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void onePhotoPerPath();
    void onlyRegularFilesBecomePhotos_data();
    void onlyRegularFilesBecomePhotos();
    void poolCopyIsFoundUnderBothPaths();
    void backgroundPoolCopyIsRemapped();
    void folderCopyIsAPhotoOfItsOwn();
    void withdrawnCopyLeavesNoName();
    void itemsById();
    void usageCountsAreClearedWithTheirOriginals();

private:
    QString picture(const QString &name, QSize size, const QColor &colour);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestItemRegistry::init()
{
    // The restart runs while the previous test's directory still exists. The assignment below
    // creates the new directory first and only then deletes the old one.
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestItemRegistry::cleanupTestCase()
{
    PhotoFixture::restart();
}

QString TestItemRegistry::picture(const QString &name, QSize size, const QColor &colour)
{
    return PhotoFixture::writePicture(*m_dir, name, PhotoFixture::markedPicture(size, colour));
}

void TestItemRegistry::onePhotoPerPath()
{
    const QString file = picture(QStringLiteral("a.png"), {8, 6}, Qt::red);
    ETItemRegistry *registry = ETItemRegistry::instance();
    // The spy has to be attached before the first imageForFile() call, because that call emits the
    // signal counted below.
    QSignalSpy mapped(registry, &ETItemRegistry::newImageMapped);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    QCOMPARE(photo->id(), 1);
    QCOMPARE(mapped.count(), 1);
    // The same path however it is written.
    QCOMPARE(ETItemRegistry::imageForFile(QFileInfo(m_dir->path() + QStringLiteral("/./sub/../a.png"))), photo);
    // The folder "sub" in the spelling above is never created, so that lookup can match only by
    // cleaning the path as text, not by walking it on disk.
    QCOMPARE(ETItemRegistry::imageForFile(QFileInfo(file)), photo);
    QCOMPARE(registry->imageAt(QFileInfo(file)), photo);
    QCOMPARE(ETItemRegistry::itemForId(1), photo);
    // Still the one signal from the first call: asking for a known path must not announce a new
    // mapping.
    QCOMPARE(mapped.count(), 1);
    QCOMPARE(registry->allItems(), ETItemList({photo}));
}

void TestItemRegistry::onlyRegularFilesBecomePhotos_data()
{
    QTest::addColumn<QString>("kind");
    // This kind has no branch in the test body, so nothing is created and the path stays absent.
    QTest::newRow("missing file") << QStringLiteral("missing");
    QTest::newRow("folder") << QStringLiteral("folder");
    // Opening a fifo for reading blocks until a writer appears, so code that opened the file to
    // inspect it would hang here instead of failing.
    QTest::newRow("fifo") << QStringLiteral("fifo");
    // The name ends in .jpg, but the target is a character device whose reads never reach an end.
    // The type of the link's target has to decide, not the suffix.
    QTest::newRow("link to a device") << QStringLiteral("device");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
}

void TestItemRegistry::onlyRegularFilesBecomePhotos()
{
    QFETCH(QString, kind);
    const QString path = m_dir->filePath(QStringLiteral("x.jpg"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone.jpg")), path));
    ETItemRegistry *registry = ETItemRegistry::instance();
    QSignalSpy mapped(registry, &ETItemRegistry::newImageMapped);
    // A refused path must leave no trace: no photo is returned, none is found by path afterwards,
    // the item list stays empty and no signal is sent.
    QVERIFY(!ETItemRegistry::imageForFile(QFileInfo(path)));
    QVERIFY(!registry->imageAt(QFileInfo(path)));
    QVERIFY(registry->allItems().isEmpty());
    QCOMPARE(mapped.count(), 0);
}

void TestItemRegistry::poolCopyIsFoundUnderBothPaths()
{
    const QString file = picture(QStringLiteral("b.png"), {8, 6}, Qt::blue);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    // Attached only after the photo was created, so the single signal expected below belongs to
    // the pool copy and not to the first mapping.
    QSignalSpy mapped(ETItemRegistry::instance(), &ETItemRegistry::newImageMapped);
    QVERIFY(photo->copyToPool(false));
    const QString pool = photo->imageData()->poolFileName();
    QCOMPARE(photo->fileInfo().absoluteFilePath(), pool);
    // The number fits the first photo after the restart: 1 padded to eight digits, followed by the
    // suffix of b.png.
    QCOMPARE(QFileInfo(pool).fileName(), QStringLiteral("00000001.png"));
    QCOMPARE(ETItemRegistry::instance()->imageAt(QFileInfo(file)), photo);
    QCOMPARE(ETItemRegistry::instance()->imageAt(QFileInfo(pool)), photo);
    QCOMPARE(ETItemRegistry::imageForFile(QFileInfo(pool)), photo);
    QCOMPARE(mapped.count(), 1);
    QCOMPARE(mapped.at(0).at(1).value<ETImage *>(), photo);
    // Once copied, asking again copies nothing and maps nothing.
    QVERIFY(photo->copyToPool(false));
    QCOMPARE(mapped.count(), 1);
}

void TestItemRegistry::backgroundPoolCopyIsRemapped()
{
    const QString file = picture(QStringLiteral("c.png"), {8, 6}, Qt::green);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    // The pool path is already known before any copy exists, which gives the polling below
    // something to look for.
    const QString pool = photo->imageData()->poolFileName();
    QVERIFY(photo->copyToPool(true));
    // The copy may finish after copyToPool(true) has returned, so this keeps processing events
    // until the mapping appears or the wait times out. The two checks below rely on it having
    // arrived.
    QTRY_COMPARE(ETItemRegistry::instance()->imageAt(QFileInfo(pool)), photo);
    QCOMPARE(photo->fileInfo().absoluteFilePath(), pool);
    QCOMPARE(ETItemRegistry::instance()->imageAt(QFileInfo(file)), photo);
}

void TestItemRegistry::folderCopyIsAPhotoOfItsOwn()
{
    const QString file = picture(QStringLiteral("d.png"), {8, 6}, Qt::cyan);
    QTemporaryDir side;
    const QDir folder(side.path());
    // A file of that name is there already: the copy takes a free name.
    QVERIFY(PhotoFixture::writeBytes(side, QStringLiteral("d.png"), "not mine").size());
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    ETImage *copy = photo->copyToDirectory(folder);
    QVERIFY(copy);
    QVERIFY(copy != photo);
    // The photo keeps its file, for everyone else who shows it; the copy is the registry's
    // photo of the copied file, derived from the photo.
    QCOMPARE(photo->fileInfo().absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    const QFileInfo copied = copy->fileInfo();
    QCOMPARE(copied.absolutePath(), QFileInfo(side.path()).absoluteFilePath());
    QCOMPARE(copied.fileName(), QStringLiteral("d_1.png"));
    // The mode bits: the user's own bit says nothing when the tests run as root.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QVERIFY(!(copied.permissions() & anyWrite));
    QCOMPARE(ETItemRegistry::instance()->imageAt(copied), copy);
    QCOMPARE(ETItemRegistry::instance()->imageAt(QFileInfo(file)), photo);
    // This link to the photo is what lets copyToDirectory() make the copy again further down,
    // after the copy's own file has been removed.
    QCOMPARE(copy->originalImage(), photo);
    QCOMPARE(photo->copyIn(folder), copy);
    QVERIFY(!photo->fullImage().isNull());
    QVERIFY(!copy->fullImage().isNull());
    QFile foreign(side.filePath(QStringLiteral("d.png")));
    QVERIFY(foreign.open(QIODevice::ReadOnly));
    QCOMPARE(foreign.readAll(), QByteArray("not mine"));
    foreign.close();

    // Asked again, the copy serves; the copy into its own folder is only write-protected.
    QCOMPARE(photo->copyToDirectory(folder), copy);
    QCOMPARE(copy->copyToDirectory(folder), copy);
    // The two files are the foreign d.png and the copy d_1.png, so neither of the repeated calls
    // wrote a third.
    QCOMPARE(folder.entryList(QDir::Files).size(), 2);

    // A copy whose file went away is made again from the photo, under a name that no photo
    // stands for yet.
    QFile::setPermissions(copied.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(QFile::remove(copied.absoluteFilePath()));
    // The copy object still exists, but copyIn() must not offer it once its file is missing.
    QVERIFY(!photo->copyIn(folder));
    ETImage *again = copy->copyToDirectory(folder);
    QVERIFY(again);
    QVERIFY(again != copy && again != photo);
    // d.png is taken on disk, and d_1.png, though free on disk, still belongs to the registered
    // first copy. The next free name is therefore d_2.png.
    QCOMPARE(again->fileInfo().fileName(), QStringLiteral("d_2.png"));
    QCOMPARE(photo->copyIn(folder), again);
    QVERIFY(!again->fullImage().isNull());

    // A vanished file with nothing to copy it from counts as copied: the photo stays itself.
    QVERIFY(QFile::remove(file));
    QTemporaryDir other;
    const QString missing =
        QStringLiteral("Achtung: Datei %1 ist nicht vorhanden...").arg(QFileInfo(file).absoluteFilePath());
    // The expected warning must be announced before the call that prints it, and its text must
    // match exactly. The test also fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(missing));
    // The photo has no original to fall back on. The result is the photo itself and not null, so a
    // non-null result alone does not prove that a file was written.
    QCOMPARE(photo->copyToDirectory(QDir(other.path())), photo);
    QVERIFY(QDir(other.path()).entryList(QDir::Files).isEmpty());
    // The copies are write-protected. Owner write access is given back before the temporary
    // directory is deleted at the end of the scope, since some platforms refuse to delete
    // read-only files.
    for (const QString &name : folder.entryList(QDir::Files))
        QFile::setPermissions(folder.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A copy whose file was taken back (a save that failed) is forgotten by the registry, its
// photo and the image cache: the next copy takes the same name and shows its own pixels.
void TestItemRegistry::withdrawnCopyLeavesNoName()
{
    const QString file = picture(QStringLiteral("f.png"), {8, 6}, Qt::magenta);
    QTemporaryDir side;
    const QDir folder(side.path());
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    ETImage *copy = photo->copyToDirectory(folder);
    QVERIFY(copy && copy != photo);
    const QString copied = copy->fileInfo().absoluteFilePath();
    // Loading the picture fills the cache. Without this step the later check that the entry is
    // gone would pass without showing anything.
    QVERIFY(!copy->fullImage().isNull());
    QVERIFY(ETImageCache::instance()->contains(copy, ETImageCacheFullRes));

    QVERIFY(QFile::remove(copied));
    copy->withdrawCopy();
    QVERIFY(!ETItemRegistry::instance()->imageAt(QFileInfo(copied)));
    QVERIFY(!photo->copyIn(folder));
    QVERIFY(!ETImageCache::instance()->contains(copy, ETImageCacheFullRes));

    ETImage *again = photo->copyToDirectory(folder);
    QVERIFY(again && again != copy);
    // Here the name is free again, unlike in folderCopyIsAPhotoOfItsOwn(), where a copy that
    // merely lost its file keeps d_1.png reserved.
    QCOMPARE(again->fileInfo().absoluteFilePath(), copied);
    QCOMPARE(ETItemRegistry::instance()->imageAt(QFileInfo(copied)), again);
    QCOMPARE(photo->copyIn(folder), again);
    // Nothing has loaded the new copy yet, so an entry here could only be a leftover of the
    // withdrawn copy at the same path.
    QVERIFY(!ETImageCache::instance()->contains(again, ETImageCacheFullRes));
    QFile::setPermissions(copied, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestItemRegistry::itemsById()
{
    ETItemRegistry *registry = ETItemRegistry::instance();
    auto order = std::make_unique<ETNullItem>();
    const QString file = picture(QStringLiteral("e.png"), {4, 4}, Qt::red);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    registry->add(order.get());
    registry->add(nullptr);
    // The placeholder's fixed id 1 is the photo's too: the later entry holds.
    QCOMPARE(photo->id(), 1);
    QCOMPARE(registry->itemWithId(1), order.get());
    // Built directly and not through imageForFile(), so it is a second object for the same file
    // and the test owns it.
    auto *second = new ETImage(QFileInfo(file));
    registry->add(second);
    // The photo is absent because the placeholder took over its entry for id 1. The null pointer
    // added above left no entry either.
    QCOMPARE(registry->allItems(), ETItemList({order.get(), second}));
    // A deleted item is forgotten, not handed out.
    delete second;
    order.reset();
    // Deleting the placeholder does not bring the photo back under id 1; only the lookup by path
    // still finds it.
    QVERIFY(!registry->itemWithId(1));
    QVERIFY(registry->allItems().isEmpty());
    // The photos it created it keeps.
    QCOMPARE(ETItemRegistry::imageForFile(QFileInfo(file)), photo);
}

void TestItemRegistry::usageCountsAreClearedWithTheirOriginals()
{
    const QString originalFile = picture(QStringLiteral("o.png"), {4, 4}, Qt::red);
    // The original is not registered itself; only the chain leads to it.
    ETImage original{QFileInfo(originalFile)};
    ETImage *registered = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("r.png"), {4, 4}, Qt::red)));
    registered->setOriginalImage(&original);
    registered->addUsage(3);
    // Uses the same file as the original but is neither registered nor linked to a registered
    // photo, so its count of 1 must survive the clearing.
    ETImage unrelated{QFileInfo(originalFile)};
    unrelated.addUsage(1);
    // The three uses were added to the registered photo only; the link set above carries them on
    // to the original.
    QCOMPARE(original.usageCount(), 3);
    QSignalSpy changed(&original, &ETOrderableItem::changed);
    ETItemRegistry::instance()->clearImageRefCountInFotoBook();
    QCOMPARE(registered->usageCount(), 0);
    QCOMPARE(original.usageCount(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(unrelated.usageCount(), 1);
}

LUMO_TEST(TestItemRegistry)
#include "tst_itemregistry.moc"
