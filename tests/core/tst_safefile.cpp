/*
 * Drives the file writer through success, refusal, cancelling and a full disk, and checks after
 * each that the target holds either the whole new content or the untouched old one. Most tests put
 * an old file in place first, write over it, then read it back and list the folder, so a temporary
 * file left behind fails them too. Many rows run twice, with nameless and with named temporary
 * files. That choice and the injected fault are static state of the writer, so a test that sets
 * them must see them reset before the next one runs.
 */
#include "core/etsafefile.h"

#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "unprivilegedcase.h"

#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives a null array, which compares equal to an empty one. Where
// empty content is expected, the caller has to prove by other means that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names in the folder besides the one a full tmpfs holds as its filling.
QStringList namesIn(const QString &folder)
{
    // Hidden takes in names that begin with a dot, and System takes in links that lead nowhere, so
    // such leftovers are seen as well. Folders are not listed. The order by name lets callers
    // compare with a fixed list.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// How many pages of the file's first bytes the page cache holds; -1 where that cannot be
// told (tmpfs keeps every page in memory).
int cachedPages(const QString &path, qint64 bytes)
{
    struct statfs disk {};
    QFile file(path);
    if (::statfs(QFile::encodeName(path).constData(), &disk) != 0 || disk.f_type == TMPFS_MAGIC
        || !file.open(QIODevice::ReadOnly))
        return -1;
    // Mapping alone reads no page in, so the question does not change the answer. Reading the
    // content first would fill the cache.
    void *map = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, file.handle(), 0);
    if (map == MAP_FAILED)
        return -1;
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    // One byte for each page, rounded up: 65536 bytes in pages of 4096 need 16 entries, and a
    // single byte more would need 17.
    std::vector<unsigned char> resident(size_t((bytes + page - 1) / page));
    const bool told = ::mincore(map, size_t(bytes), resident.data()) == 0;
    ::munmap(map, size_t(bytes));
    // Only the lowest bit of each entry says whether the page is in memory; the other bits carry
    // no promise and are masked off.
    return told ? int(std::count_if(resident.cbegin(), resident.cend(), [](unsigned char c) { return c & 1; })) : -1;
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesTheWholeFile();
    void keepsWhatTheTargetWas_data();
    void keepsWhatTheTargetWas();
    void aFolderIsNoTarget();
    void whatTheUserMayNotWriteStays_data();
    void whatTheUserMayNotWriteStays();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void otherErrorsAreNoFullDisk();
    void formatChecks_data();
    void formatChecks();
    void pdfWriterThroughTheFile_data();
    void pdfWriterThroughTheFile();
    void cancelKeepsTheOldFile_data();
    void cancelKeepsTheOldFile();
    void writeBehindKeepsEveryByte_data();
    void writeBehindKeepsEveryByte();
    void writeBehindUntilTheDiskIsFull_data();
    void writeBehindUntilTheDiskIsFull();
    void namesBesideFitTheLimit_data();
    void namesBesideFitTheLimit();
    void anEmptyFileIsToldBeforeItHasItsName_data();
    void anEmptyFileIsToldBeforeItHasItsName();

private:
    // Not among the slots, so Qt Test does not take it for a test of its own; a _data slot calls
    // it to fill its table.
    static void addKinds();
};

void TestSafeFile::addKinds()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("named");
    // A write that fits the writer's buffer fails only at its last flush, which QSaveFile's
    // commit() passes over; a larger one fails while it is written.
    for (const auto &[name, kind] : {std::pair{"tmpfs", LumoTest::FullDisk::Mounted},
                                     std::pair{"injected", LumoTest::FullDisk::Injected}}) {
        QTest::addRow("%s, fits the buffer", name) << kind << 3000 << false;
        QTest::addRow("%s, larger than the buffer", name) << kind << 40000 << false;
        QTest::addRow("%s, fits the buffer, named temporary file", name) << kind << 3000 << true;
    }
}

// Runs before each row, so one that asks for named temporary files does not decide how the next
// one writes.
void TestSafeFile::init()
{
    ETSafeFile::setNamedTemporaryFilesForTests(false);
}

// Also runs when a check has failed and returned from the middle of a test. It does not clear an
// injected fault; tests that set one do so themselves.
void TestSafeFile::cleanup()
{
    ETSafeFile::setNamedTemporaryFilesForTests(false);
}

void TestSafeFile::writesTheWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    QVERIFY(LumoTest::writeFile(path, "old"));
    // Far longer than the old content of three bytes, so a write that stopped early or left the
    // old file in place shows in the comparison.
    const QByteArray bytes(100000, 'x');
    ETWriteFailure failure;
    QVERIFY(ETSafeFile::writeFile(path, bytes, &failure));
    QVERIFY(!failure.failed());
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("out.bin")});
}

void TestSafeFile::keepsWhatTheTargetWas_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no file yet
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("newFileMode"); // -1: none asked
    // The umask is set to 022 by the test: a new file is 0666 without it.
    for (const bool named : {false, true}) {
        const char *road = named ? ", named temporary file" : "";
        // With the umask of 022, 0666 becomes 0644.
        QTest::addRow("new file%s", road) << -1 << false << 0644 << named << -1;
        QTest::addRow("owner and group read%s", road) << 0640 << false << 0640 << named << -1;
        QTest::addRow("owner alone%s", road) << 0600 << false << 0600 << named << -1;
        QTest::addRow("executable%s", road) << 0755 << false << 0755 << named << -1;
        // The set-user-ID bit would let the new content run with the owner's rights, so 04755
        // comes back as 0755.
        QTest::addRow("set-user-ID is not copied%s", road) << 04755 << false << 0755 << named << -1;
        QTest::addRow("through a link%s", road) << 0640 << true << 0640 << named << -1;
        QTest::addRow("through a link to no file yet%s", road) << -1 << true << 0644 << named << -1;
        // The settings: the owner's alone from the first byte on, wherever the file lies.
        QTest::addRow("new file, 0600 asked%s", road) << -1 << false << 0600 << named << 0600;
        QTest::addRow("through a link to no file yet, 0600 asked%s", road) << -1 << true << 0600 << named << 0600;
        // The umask would turn 0660 into 0640, so finding 0660 shows that the asked mode was set
        // in full.
        QTest::addRow("new file, 0660 asked, not narrowed by the umask%s", road) << -1 << false << 0660 << named
                                                                                 << 0660;
        // The asked mode counts for a new file alone: an existing file with 0640 keeps it although
        // 0600 is asked.
        QTest::addRow("owner and group read, 0600 asked for a new file%s", road) << 0640 << false << 0640 << named
                                                                                  << 0600;
    }
}

// The new content takes the old file's place and permissions; a link stays a link and the
// file it leads to gets the content.
void TestSafeFile::keepsWhatTheTargetWas()
{
    QFETCH(int, oldMode);
    QFETCH(bool, throughLink);
    QFETCH(int, expectedMode);
    QFETCH(bool, named);
    QFETCH(int, newFileMode);
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.qpb"));
    const QString path = throughLink ? dir.filePath(QStringLiteral("link.qpb")) : real;
    // With -1 no file is made, and in the rows through a link the link made below then leads
    // nowhere until the write creates its target.
    if (oldMode >= 0) {
        QVERIFY(LumoTest::writeFile(real, "old"));
        // The mode is set in a second step because chmod() ignores the umask, while the mode given
        // at creation is cut by it.
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(oldMode)), 0);
    }
    if (throughLink)
        QVERIFY(QFile::link(real, path));
    // The umask belongs to the whole process. It is put back right after the write and before the
    // first check, since a failing check returns at once and would leave it changed for later
    // tests.
    const mode_t umaskBefore = ::umask(022);
    ETWriteFailure failure;
    const bool written = ETSafeFile::writeFile(path, "new", &failure,
                                               newFileMode < 0 ? std::nullopt : std::optional<mode_t>(newFileMode));
    ::umask(umaskBefore);
    QVERIFY(written);
    QCOMPARE(readAll(real), QByteArray("new"));
    struct stat target {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &target), 0);
    // The mask 07777 includes the set-user-ID bit, so a copied 04755 would not pass as 0755.
    QCOMPARE(int(target.st_mode & 07777), expectedMode);
    QVERIFY(S_ISREG(target.st_mode));
    if (throughLink) {
        // Renaming the new file onto the link itself would turn the link into a plain file and
        // leave the real one old; this check and the reading through the real name rule that out.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(namesIn(dir.path()), (QStringList{QStringLiteral("link.qpb"), QStringLiteral("real.qpb")}));
    } else {
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("real.qpb")});
    }
}

void TestSafeFile::aFolderIsNoTarget()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Reise.qpb"));
    // The folder has something in it, so the check further down can tell that it was neither
    // emptied nor replaced.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    ETWriteFailure failure;
    QVERIFY(!ETSafeFile::writeFile(path, "new", &failure));
    QVERIFY(failure.failed());
    QVERIFY(!failure.diskFull);
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    // Lists folders too, which namesIn() leaves out; the target here is a folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Reise.qpb")});
}

void TestSafeFile::whatTheUserMayNotWriteStays_data()
{
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("named");
    QTest::newRow("read-only file") << true << false;
    QTest::newRow("read-only folder") << false << false;
    QTest::newRow("read-only folder, named temporary file") << false << true;
}

void TestSafeFile::whatTheUserMayNotWriteStays()
{
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, named);
    // Root may write whatever the permission bits say, so the refusals expected below would not
    // happen for it.
    LUMO_RUN_UNPRIVILEGED();
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Reise.qpb"));
    QVERIFY(LumoTest::writeFile(path, "old"));
    // The two cases are refused for different reasons. In a folder with 0555 no new name can be
    // made. A file with 0444 in a writable folder could still be replaced by a rename, which asks
    // only for rights on the folder, so there the writer has to respect the file's own
    // permissions.
    const QString locked = readOnlyFile ? path : dir.path();
    // The lock is lifted again before any check can return, because the temporary folder could not
    // be cleared while it is read-only.
    const mode_t before = readOnlyFile ? 0644 : 0755;
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), readOnlyFile ? 0444 : 0555), 0);
    ETWriteFailure failure;
    const bool written = ETSafeFile::writeFile(path, "new", &failure);
    ::chmod(QFile::encodeName(locked).constData(), before);
    QVERIFY(!written);
    QVERIFY(!failure.diskFull);
    QCOMPARE(failure.path, path);
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("Reise.qpb")});
}

void TestSafeFile::fullDiskKeepsTheOldFile_data()
{
    addKinds();
}

void TestSafeFile::fullDiskKeepsTheOldFile()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(int, bytes);
    QFETCH(bool, named);
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const QString path = folder + QStringLiteral("/project.qpb");
    // The old file has to be written while there is still room; afterwards the disk is filled and
    // only the new write fails.
    QVERIFY(LumoTest::writeFile(path, "<old/>"));
    QVERIFY(disk.makeFull());

    ETWriteFailure failure;
    QVERIFY(!ETSafeFile::writeFile(path, QByteArray(bytes, 'n'), &failure));
    QVERIFY(failure.diskFull);
    QCOMPARE(failure.path, path);
    // The reason must be the plain sentence about the disk, since the failure is told to callers
    // both as a flag and as text.
    QCOMPARE(failure.describe(), QStringLiteral("the disk is full"));
    QCOMPARE(readAll(path), QByteArray("<old/>"));
    QCOMPARE(namesIn(folder), QStringList{QStringLiteral("project.qpb")});
}

void TestSafeFile::otherErrorsAreNoFullDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    // EIO stands for an error that has nothing to do with space: the write must fail with a reason
    // but without the flag for a full disk.
    ETSafeFile::setFaultForTests(ETSafeFile::Fault{path, 10, EIO});
    ETWriteFailure failure;
    const bool written = ETSafeFile::writeFile(path, QByteArray(100, 'x'), &failure);
    // Cleared before the checks, because one that fails returns at once and cleanup() leaves the
    // fault as it is.
    ETSafeFile::setFaultForTests(std::nullopt);
    QVERIFY(!written);
    QVERIFY(!failure.diskFull);
    QVERIFY(!failure.reason.isEmpty());
    // There was no file before, so none may be there after the failure, not even a part of one.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(namesIn(dir.path()).isEmpty());
}

void TestSafeFile::formatChecks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<bool>("written");
    QTest::newRow("whole PDF") << QByteArray("%PDF-1.4\n...\n%%EOF\n") << true << true;
    // Has the header but no %%EOF at the end, so a check of the beginning alone would let it pass.
    QTest::newRow("cut PDF") << QByteArray("%PDF-1.4\n...\nxref") << true << false;
    QTest::newRow("empty PDF") << QByteArray() << true << false;
    QTest::newRow("empty file of content") << QByteArray() << false << false;
    QTest::newRow("file of content") << QByteArray("x") << false << true;
}

void TestSafeFile::formatChecks()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, pdf);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    QVERIFY(LumoTest::writeFile(path, "old"));
    // The kind of check is chosen before the file is opened. Writing accepts any content, and only
    // commit() judges it, when the end of the file is known.
    ETSafeFile file(path);
    if (pdf)
        file.expectPdf();
    else
        file.setRequireContent(true);
    QVERIFY(file.open());
    QCOMPARE(file.write(content), content.size());
    QCOMPARE(file.commit(), written);
    QCOMPARE(readAll(path), written ? content : QByteArray("old"));
    // Refused content is a failure of its own kind and must not be reported as lack of space.
    QCOMPARE(file.failure().diskFull, false);
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("out")});
}

void TestSafeFile::pdfWriterThroughTheFile_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestSafeFile::pdfWriterThroughTheFile()
{
    // The painter of a PDF writer answers true for an empty or cut file; the file does not.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const QString path = folder + QStringLiteral("/page.pdf");
    // Each call makes a new file object for the same path, so the first run, with room, leaves the
    // good page that the second run, on the full disk, must not harm.
    const auto paint = [&path] {
        ETSafeFile file(path);
        file.expectPdf();
        if (!file.open())
            return file.failure();
        {
            // The block ends the painter and then the writer while the file they write to is still
            // alive, and before commit(), so nothing of the page is added after the file was
            // judged.
            QPdfWriter pdf(&file);
            QPainter painter(&pdf);
            painter.drawText(QPointF(100, 100), QStringLiteral("Seite"));
            if (!painter.end())
                return ETWriteFailure{path, QStringLiteral("painter")};
        }
        file.commit();
        // Returned whether or not commit() succeeded; an empty failure is how success is told
        // here.
        return file.failure();
    };
    QVERIFY(!paint().failed());
    const QByteArray whole = readAll(path);
    QVERIFY(whole.startsWith("%PDF"));
    QVERIFY(whole.trimmed().endsWith("%%EOF"));

    QVERIFY(disk.makeFull());
    const ETWriteFailure failure = paint();
    QVERIFY(failure.failed());
    QVERIFY(failure.diskFull);
    QCOMPARE(readAll(path), whole);
}

void TestSafeFile::cancelKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("nameless temporary file") << false;
    QTest::newRow("named temporary file") << true;
}

void TestSafeFile::cancelKeepsTheOldFile()
{
    QFETCH(bool, named);
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    QVERIFY(LumoTest::writeFile(path, "old"));
    {
        ETSafeFile file(path);
        QVERIFY(file.open());
        QCOMPARE(file.write("new"), qint64(3));
        // Everything was written without error up to here, so it is the cancelling alone that
        // makes commit() fail, and the reason given must survive that call.
        file.cancel(QStringLiteral("the transfer failed"));
        QVERIFY(!file.commit());
        QCOMPARE(file.failure().reason, QStringLiteral("the transfer failed"));
    }
    {
        // Not committed at all.
        ETSafeFile file(path);
        QVERIFY(file.open());
        // Leaving the block destroys the file object without a commit, which must drop the content
        // and the temporary file.
        file.write("newer");
    }
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("out")});
}

void TestSafeFile::writeBehindKeepsEveryByte_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("total");
    // Whether the start of the file was written out and left the cache before the commit.
    QTest::addColumn<bool>("leftTheCache");
    // 10007 does not divide the stride of 65536, so pieces straddle the borders. The total is 16
    // strides, written as 104 whole pieces and a last one of 7848 bytes.
    QTest::newRow("pieces across the strides") << 10007 << (1 << 20) << true;
    QTest::newRow("pieces of a stride") << 65536 << (1 << 20) << true;
    // False means that the cache is not checked, not that the pages must still be there.
    QTest::newRow("one piece of many strides") << (1 << 20) << (1 << 20) << false;
    QTest::newRow("less than a stride") << 1000 << 50000 << false;
}

void TestSafeFile::writeBehindKeepsEveryByte()
{
    QFETCH(int, piece);
    QFETCH(int, total);
    QFETCH(bool, leftTheCache);
    constexpr int stride = 65536;
    QByteArray bytes(total, Qt::Uninitialized);
    // The pattern repeats after 251 bytes, which does not divide the stride: byte 0 is 0 and byte
    // 65536 is 175. Strides that were swapped, repeated or lost therefore change the content.
    for (int i = 0; i < total; ++i)
        bytes[i] = char(i * 7 % 251);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cd.iso"));
    QVERIFY(LumoTest::writeFile(path, "old"));
    ETSafeFile file(path);
    file.setWriteBehind(stride);
    QVERIFY(file.open());
    for (int at = 0; at < total; at += piece) {
        // mid() stops at the end of the array, so the last piece may be shorter, and the result of
        // write() is compared with its real size.
        const QByteArray part = bytes.mid(at, piece);
        QCOMPARE(file.write(part), part.size());
    }
    QVERIFY(file.commit());
    // Read before the content is, which brings it back.
    const int cached = cachedPages(path, stride);
    // A count of -1 means the cache could not be asked, as on tmpfs, and says nothing about the
    // writer.
    if (leftTheCache && cached >= 0)
        QCOMPARE(cached, 0);
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("cd.iso")});
}

void TestSafeFile::writeBehindUntilTheDiskIsFull_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestSafeFile::writeBehindUntilTheDiskIsFull()
{
    // The disk fills after parts of the file went out: told as full, the old file stays.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const QString path = folder + QStringLiteral("/cd.iso");
    QVERIFY(LumoTest::writeFile(path, "earlier"));
    QVERIFY(disk.makeFull(48 * 1024));

    ETSafeFile file(path);
    file.setWriteBehind(16 * 1024);
    QVERIFY(file.open());
    const QByteArray piece(10000, 'i');
    int pieces = 0;
    // Counts only pieces taken in full. The limit of 20 ends the loop should no write ever fail,
    // and reaching it fails the test below.
    while (pieces < 20 && file.write(piece) == piece.size())
        ++pieces;
    // Three pieces are 30000 bytes, more than one stride of 16384, so the failure comes after at
    // least one stride was complete.
    QVERIFY2(pieces >= 3 && pieces < 20, qPrintable(QString::number(pieces)));
    // A write has already failed, and commit() must not put the part that did fit in the old
    // file's place.
    QVERIFY(!file.commit());
    QVERIFY(file.failure().diskFull);
    QCOMPARE(file.failure().path, path);
    QCOMPARE(readAll(path), QByteArray("earlier"));
    QCOMPARE(namesIn(folder), QStringList{QStringLiteral("cd.iso")});
}

void TestSafeFile::namesBesideFitTheLimit_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("stem");
    const QByteArray ascii(255, 'k');
    // A name may have 255 bytes and a spare adds seven, a dot and six more, so at most 248 bytes
    // of the target's name can be kept. A name of 248 bytes stays whole; one of 249 loses its last
    // byte.
    QTest::newRow("248 bytes") << ascii.left(248) << ascii.left(248);
    QTest::newRow("249 bytes") << ascii.left(249) << ascii.left(248);
    QTest::newRow("255 bytes") << ascii << ascii.left(248);
    // The last whole character before the cut: "ä" is two bytes, the second one would be cut.
    const QByteArray umlaut = ascii.left(247) + "\xc3\xa4" + "nd.qpb";
    QTest::newRow("254 bytes, umlaut at the cut") << umlaut << ascii.left(247);
}

// Temporary files and spares beside a target whose name takes (nearly) all of the limit
// fit it: the target is written again, and its earlier file kept aside and put back.
void TestSafeFile::namesBesideFitTheLimit()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, stem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QFile::decodeName(name));
    QVERIFY(LumoTest::writeFile(path, "earlier"));
    for (const bool named : {false, true}) {
        ETSafeFile::setNamedTemporaryFilesForTests(named);
        ETWriteFailure failure;
        QVERIFY2(ETSafeFile::writeFile(path, named ? "named" : "nameless", &failure), qPrintable(failure.describe()));
        QCOMPARE(readAll(path), named ? QByteArray("named") : QByteArray("nameless"));
        QCOMPARE(namesIn(dir.path()), QStringList{QFile::decodeName(name)});
    }
    int error = 0;
    const QString spare = ETSafeFile::keepAside(path, &error);
    QCOMPARE(error, 0);
    const QByteArray spareName = QFile::encodeName(QFileInfo(spare).fileName());
    QCOMPARE(spareName.size(), stem.size() + 7);
    QVERIFY(spareName.startsWith(stem + '.'));
    // Half a character would be decoded to a replacement character and come back as other bytes,
    // so an unchanged round trip shows that the cut fell between characters.
    QCOMPARE(QString::fromUtf8(spareName).toUtf8(), spareName);
    QStringList both{QFile::decodeName(name), QFileInfo(spare).fileName()};
    // Which name comes first depends on the row: a target of 248 bytes is the beginning of its
    // spare and precedes it, while for 255 bytes the dot of the spare sorts before the target's
    // next k.
    both.sort();
    QCOMPARE(namesIn(dir.path()), both);
    QVERIFY(ETSafeFile::isNameBeside(spare, path));
    // The spare's name must be gone afterwards, which the list below shows by holding the target
    // alone.
    QVERIFY(ETSafeFile::putBack(spare, path));
    QCOMPARE(namesIn(dir.path()), QStringList{QFile::decodeName(name)});
}

void TestSafeFile::anEmptyFileIsToldBeforeItHasItsName_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("withoutHardLinks");
    QTest::newRow("without a name first") << false << false;
    // The file systems that make no file without a name (FAT): the name first, the file
    // right after.
    QTest::newRow("by its name") << true << false;
    QTest::newRow("without second names") << false << true;
}

// The note hears of the new file before the file has its name where the file system can; a
// name someone took meanwhile keeps his file.
void TestSafeFile::anEmptyFileIsToldBeforeItHasItsName()
{
    QFETCH(bool, named);
    QFETCH(bool, withoutHardLinks);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.qpb"));
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    // Runs on every way out, a failed check included. The fault matters most here, as cleanup()
    // resets only the temporary file switch.
    const auto cleanUp = qScopeGuard([] {
        ETSafeFile::setNamedTemporaryFilesForTests(false);
        ETSafeFile::setFaultForTests(std::nullopt);
    });
    if (withoutHardLinks) {
        ETSafeFile::Fault fault{dir.path() + QLatin1Char('/'), -1};
        fault.withoutHardLinks = true;
        ETSafeFile::setFaultForTests(fault);
    }
    // What the note found: the handle it was given and whether the name was there yet.
    QList<QPair<bool, bool>> told;
    const auto note = [&](int handle) {
        told.append({handle >= 0, QFileInfo::exists(path)});
        return true;
    };
    QCOMPARE(ETSafeFile::makeEmptyFile(path, note), 0);
    const bool byName = named || withoutHardLinks;
    // By name, the note is called twice: first without a handle and before the name exists, then
    // with both. Otherwise one call is enough, with a handle to a file that has no name yet.
    const QList<QPair<bool, bool>> expected = byName ? QList<QPair<bool, bool>>{{false, false}, {true, true}}
                                                     : QList<QPair<bool, bool>>{{true, false}};
    if (withoutHardLinks) {
        // The file without a name was told, then could not take the name.
        QCOMPARE(told.size(), 3);
        // The first call came from the attempt without a name. With it removed, the remaining two
        // must match the way by name.
        told.removeFirst();
    }
    QCOMPARE(told, expected);
    QCOMPARE(readAll(path), QByteArray());
    // Also proves that the file exists, which the empty content above does not.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::WriteOwner | QFileDevice::ReadOwner),
             QFileDevice::WriteOwner | QFileDevice::ReadOwner);

    // Taken meanwhile: his file stays as it was.
    QVERIFY(LumoTest::writeFile(path, "seins"));
    told.clear();
    // The error number is the return value, and 0 means that the file was made.
    QCOMPARE(ETSafeFile::makeEmptyFile(path, note), EEXIST);
    QCOMPARE(readAll(path), QByteArray("seins"));
    // A note that cannot be taken makes no file.
    const QString other = dir.filePath(QStringLiteral("data_1.qpb"));
    // The note reports its own error through errno, and makeEmptyFile() must hand that number on.
    QCOMPARE(ETSafeFile::makeEmptyFile(other, [](int) {
                 errno = ENOSPC;
                 return false;
             }),
             ENOSPC);
    QVERIFY(!QFileInfo::exists(other));
    // Neither the refused name nor a temporary file may remain from the last two calls.
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("data.qpb")});
}

LUMO_TEST(TestSafeFile)
#include "tst_safefile.moc"
