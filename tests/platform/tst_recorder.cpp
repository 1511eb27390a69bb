/*
 * Builds disc images through the recorder interface, saves them to files and reads those back with
 * a separate reader, comparing names, sizes, contents and volume name with what went in. An image
 * takes its entries first, then finish, and only then gives its bytes, in one pass from front to
 * back. The last test covers the scan for drives on a machine that has none, and checks that no
 * scan outlives its call. Each test works in a temporary folder and on images of its own.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"
#include "isoimagereader.h"

#include "platform/recorder/etrecorder.h"
#include "platform/recorder/etrecorderlibraries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Writes the whole image of the recorder interface into a file.
bool writeRecorderImage(ETRecorderImage &image, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer(32768, Qt::Uninitialized);
    for (qint64 left = image.size(); left > 0;) {
        // The last piece may be shorter: an image of 100352 bytes is read as three times 32768 and
        // then 2048. read takes no position, so one image can be written out only once.
        const qint64 n = qMin<qint64>(left, buffer.size());
        if (!image.read(buffer.data(), n) || file.write(buffer.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// Builds the image of one file and reads it back with xorriso.
Q_NEVER_INLINE bool recorderImageOfFile(const QString &file, const QString &iso, QMap<QString, qint64> *listing)
{
    std::unique_ptr<ETRecorderImage> image = ETRecorderBackend::instance()->createImage();
    // The order matters, and || keeps it: entries, finish, then the bytes. On a failure listing
    // stays as the caller passed it.
    if (!image->addEntry(file) || !image->finish(QStringLiteral("SCAN"), QString(), QString())
        || !writeRecorderImage(*image, iso))
        return false;
    *listing = IsoImageReader::listing(iso, false);
    return true;
}

// The same while a guard pattern fills the stack frame of this call (nothing else lives in
// it): false when the image fails or something overwrote the guard meanwhile.
Q_NEVER_INLINE bool recorderImageWithStackGuard(const QString &file, const QString &iso, QMap<QString, qint64> *listing)
{
    constexpr int guardSize = 8192;
    // volatile makes the compiler really store and reload each byte; otherwise it could take the
    // pattern for unchanged and drop the check below.
    volatile unsigned char guard[guardSize];
    for (int i = 0; i < guardSize; ++i)
        guard[i] = 0x5A;
    if (!recorderImageOfFile(file, iso, listing))
        return false;
    for (int i = 0; i < guardSize; ++i) {
        if (guard[i] != 0x5A)
            return false;
    }
    return true;
}

} // namespace

class TestRecorder : public QObject
{
    Q_OBJECT

private slots:
    void imageHoldsTheFolderUnderBothNameSets();
    void emptyImageIsReadable();
    void missingEntryFails();
    void driveScanWithoutDrive();
};

void TestRecorder::imageHoldsTheFolderUnderBothNameSets()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("content"));
    // 124 characters: more than the 64 that the Joliet standard allows a name.
    const QString longName = QString(120, QLatin1Char('L')) + QStringLiteral(".txt");
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/a.txt"), "hello\n"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/empty.bin"), QByteArray()));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/") + longName, "long"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/Bestellung ä/grüße.txt"), "umlaut"));
    // Longer than two read buffers of 32768 bytes and no multiple of the sector size, so a lost or
    // repeated piece shows when the contents are compared.
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/Bestellung ä/deeper/d.jpg"), QByteArray(70000, 'j')));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/Bestellung ä/deeper/.secret"), "x"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/.hidden"), "x"));
    // Opening a pipe that has no writer would block, so the image must pass it over without
    // reading it.
    QVERIFY(::mkfifo(QFile::encodeName(source + QStringLiteral("/pipe")).constData(), 0600) == 0);

    std::unique_ptr<ETRecorderImage> image = ETRecorderBackend::instance()->createImage();
    // Without QDir::Hidden this list omits .hidden, while .secret lies deeper and has to be left
    // out by addEntry itself. QDir::System brings in the pipe, for which addEntry must still
    // succeed.
    const QStringList entries = QDir(source).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries)
        QVERIFY2(image->addEntry(source + QLatin1Char('/') + name), qPrintable(image->errorText()));
    QVERIFY(image->finish(QStringLiteral("Order CD"), QStringLiteral("Lumo Digital"), QStringLiteral("Lumo")));
    // ISO 9660 images consist of sectors of 2048 bytes.
    QCOMPARE(image->size() % 2048, 0);
    const QString iso = dir.filePath(QStringLiteral("out.iso"));
    QVERIFY(writeRecorderImage(*image, iso));

    // Path to size in bytes, with -1 for a folder. The maps must be equal, so an additional entry,
    // such as the pipe or a hidden file, fails as well.
    const QMap<QString, qint64> expected{
        {QStringLiteral("/a.txt"), 6},
        {QStringLiteral("/empty.bin"), 0},
        {QStringLiteral("/") + longName, 4},
        {QStringLiteral("/Bestellung ä"), -1},
        {QStringLiteral("/Bestellung ä/grüße.txt"), 6},
        {QStringLiteral("/Bestellung ä/deeper"), -1},
        {QStringLiteral("/Bestellung ä/deeper/d.jpg"), 70000},
    };
    QCOMPARE(IsoImageReader::listing(iso, false), expected);

    // Joliet shortens the long name (about a hundred characters) but keeps its suffix.
    QMap<QString, qint64> joliet = IsoImageReader::listing(iso, true);
    QString shortened;
    for (const QString &name : joliet.keys()) {
        if (name.startsWith(QStringLiteral("/LLLL")))
            shortened = name;
    }
    QVERIFY(shortened.endsWith(QStringLiteral("L.txt")) && shortened.size() > 64 && shortened.size() < longName.size());
    // take also removes the shortened name, so that what remains can be compared with the expected
    // map less its long name.
    QCOMPARE(joliet.take(shortened), 4);
    QMap<QString, qint64> rest = expected;
    rest.remove(QStringLiteral("/") + longName);
    QCOMPARE(joliet, rest);
    QCOMPARE(IsoImageReader::volumeId(iso), QStringLiteral("Order CD"));

    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(IsoImageReader::extract(iso, out));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The listings prove only names and sizes; here the bytes are compared. Folders, at -1,
        // have none.
        if (it.value() >= 0)
            QCOMPARE(FileTree::read(out + it.key()), FileTree::read(source + it.key()));
    }
}

void TestRecorder::emptyImageIsReadable()
{
    QTemporaryDir dir;
    std::unique_ptr<ETRecorderImage> image = ETRecorderBackend::instance()->createImage();
    QVERIFY(image->finish(QStringLiteral("EMPTY"), QString(), QString()));
    // Even without entries the image holds its volume descriptors.
    QVERIFY(image->size() > 0);
    const QString iso = dir.filePath(QStringLiteral("empty.iso"));
    QVERIFY(writeRecorderImage(*image, iso));
    QVERIFY(IsoImageReader::listing(iso, false).isEmpty());
    QCOMPARE(IsoImageReader::volumeId(iso), QStringLiteral("EMPTY"));
}

void TestRecorder::missingEntryFails()
{
    QTemporaryDir dir;
    std::unique_ptr<ETRecorderImage> image = ETRecorderBackend::instance()->createImage();
    QVERIFY(!image->addEntry(dir.filePath(QStringLiteral("gone"))));
    QVERIFY(!image->errorText().isEmpty());
    // An image that is not finished gives no bytes; one dropped half-read stops its writer.
    char byte = 0;
    QVERIFY(!image->read(&byte, 1));
    // Nothing is asserted after the single byte: the test lies in halfRead going out of scope with
    // most of its image unread, which must not hang.
    std::unique_ptr<ETRecorderImage> halfRead = ETRecorderBackend::instance()->createImage();
    QVERIFY(halfRead->finish(QStringLiteral("X"), QString(), QString()));
    QVERIFY(halfRead->read(&byte, 1));
}

void TestRecorder::driveScanWithoutDrive()
{
    // Device nodes are neither regular files nor folders, so QDir lists them only with
    // QDir::System. The empty lists expected below hold only where there are no such devices.
    const QStringList devices =
        QDir(QStringLiteral("/dev")).entryList({QStringLiteral("sr*"), QStringLiteral("sg*"), QStringLiteral("scd*")},
                                              QDir::System | QDir::Files | QDir::Dirs);
    if (!devices.isEmpty())
        QSKIP("this machine has optical or SCSI devices");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(LumoTest::writeFile(source, "after the scan"));
    // The library scans in a thread of its own. Each scan must be over when the call returns:
    // a scan still running would write where the call's frame was, which the guarded image
    // build right after it occupies.
    for (int i = 0; i < 4; ++i) {
        // The guarded build has to follow directly, from this same function, so that its frame
        // covers the stack the scan just used. Several rounds give a late write more chances to
        // show.
        QCOMPARE(etRecorderLibburnDriveAddresses(), QStringList());
        // New in each round, so that a listing from the round before can't satisfy the comparison.
        QMap<QString, qint64> listing;
        QVERIFY(recorderImageWithStackGuard(source, dir.filePath(QStringLiteral("scan.iso")), &listing));
        QCOMPARE(listing, (QMap<QString, qint64>{{QStringLiteral("/a.txt"), 14}}));
    }
    QCOMPARE(ETRecorderBackend::instance()->driveAddresses(), QStringList());
}

LUMO_TEST(TestRecorder)
#include "tst_recorder.moc"
