/*
 * Checks ETFileSystemReads first in its parts and then as a whole. Tables of rows feed the
 * functions that work out the bound, parse the limit, read the mount table and decide whether
 * another reader may enter. theShareRoadReadsTheControlFiles() joins the steps: ShareKernelFiles
 * supplies a mount table and control files, and share() has to get from a device number to the
 * bound, the mount point and the count of waiting reads. One test asks the machine's real mount
 * table instead and is skipped where its folder lies on a FUSE share.
 */
#include "lumotest.h"

#include "sharekernelfiles.h"

#include "platform/picturebasics/etfilesystemreads.h"

#include <QHash>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// How many readers may be in one file system's files at once: fewer than a FUSE share's
// congestion threshold, from its background limit as the kernel's control files write it, and
// which file systems the mount table names FUSE ones.
class TestFileSystemReads : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs its namesake once for each row,
    // so the column names and types there must match the QFETCH lines here.
    void mostOfFuse_data();
    void mostOfFuse();
    void parseMaxBackground_data();
    void parseMaxBackground();
    void fuseConnectionName();
    void mountTable_data();
    void mountTable();
    void aFileSystemThatIsNoShareHasTheOthersBound();
    void theShareRoadReadsTheControlFiles_data();
    void theShareRoadReadsTheControlFiles();
    void othersWaiting_data();
    void othersWaiting();
    void roomFor_data();
    void roomFor();
};


void TestFileSystemReads::mostOfFuse_data()
{
    QTest::addColumn<int>("maxBackground");
    QTest::addColumn<int>("most");
    // The kernel's threshold is three quarters of the limit, rounded down; the bound stays
    // below it.
    QTest::newRow("the default 12: threshold 9") << 12 << 8;
    // 13 * 3 / 4 is 39 / 4 = 9 in whole numbers, so 13 allows no more readers than 12.
    QTest::newRow("13: threshold 9") << 13 << 8;
    QTest::newRow("16: threshold 12") << 16 << 11;
    QTest::newRow("4: threshold 3") << 4 << 2;
    // 2 * 3 / 4 is 1, and one less would be 0: the bound is raised to 1, or nothing could be read
    // there at all.
    QTest::newRow("2: threshold 1, one reader still") << 2 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("0") << 0 << 1;
    // 65535 * 3 / 4 = 49151, less one.
    QTest::newRow("the largest the kernel keeps") << 65535 << 49150;
}

void TestFileSystemReads::mostOfFuse()
{
    QFETCH(int, maxBackground);
    QFETCH(int, most);
    QCOMPARE(ETFileSystemReads::mostOfFuse(maxBackground), most);
    // Never at the kernel's threshold, where a read goes synchronous.
    if (maxBackground >= 4)
        QVERIFY(most < maxBackground * 3 / 4);
}

// Whatever is not a plain number from 0 to 65535 gives -1. Zero is a valid limit, so a caller has
// to test for a negative value to find a failure.
void TestFileSystemReads::parseMaxBackground_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("as the kernel writes it") << QByteArray("12\n") << 12;
    QTest::newRow("without its line's end") << QByteArray("48") << 48;
    QTest::newRow("zero") << QByteArray("0\n") << 0;
    QTest::newRow("the largest") << QByteArray("65535\n") << 65535;
    // One more than 16 bits hold; it must be refused, not wrapped round to 0.
    QTest::newRow("past the field") << QByteArray("65536\n") << -1;
    QTest::newRow("negative") << QByteArray("-3\n") << -1;
    // Common conversions from text to number accept a plus sign, so this form needs refusing on
    // its own.
    QTest::newRow("signed") << QByteArray("+12\n") << -1;
    QTest::newRow("empty (not readable)") << QByteArray() << -1;
    QTest::newRow("words") << QByteArray("twelve\n") << -1;
    QTest::newRow("two numbers") << QByteArray("12 13\n") << -1;
}

void TestFileSystemReads::parseMaxBackground()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(ETFileSystemReads::parseMaxBackground(text), value);
}

// The kernel names a connection by the device number it keeps: the minor alone for the
// anonymous devices of FUSE shares, major << 20 | minor for one on a disk (fuseblk).
void TestFileSystemReads::fuseConnectionName()
{
    QCOMPARE(ETFileSystemReads::fuseConnectionName(makedev(0, 52)), QStringLiteral("52"));
    // A minor above 255 is stored in two separate pieces of a dev_t, so the name has to come from
    // the extracted minor and not from the raw value.
    QCOMPARE(ETFileSystemReads::fuseConnectionName(makedev(0, 300)), QStringLiteral("300"));
    // 8 << 20 is 8388608, so the name is "8388625".
    QCOMPARE(ETFileSystemReads::fuseConnectionName(makedev(8, 17)), QString::number((8 << 20) | 17));
}

void TestFileSystemReads::mountTable_data()
{
    // Lines in the form of /proc/self/mountinfo: the third field is major:minor, the fifth the
    // mount point, and the type follows the lone dash. The number of optional fields before the
    // dash varies (shared:1, master:3 or none), so the type cannot be found by counting fields.
    // Special characters of a path are written as a backslash and three octal digits.
    const QByteArray table = "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                             "36 22 0:52 / /mnt/share rw,nosuid,nodev shared:20 - fuse.sshfs host:/ rw,user_id=0\n"
                             "37 22 0:53 / /mnt/plain rw - fuse plain rw\n"
                             "38 22 8:17 / /media/usb rw - fuseblk /dev/sdb1 rw\n"
                             "39 22 0:54 / /mnt/with\\040space rw - fusectl fusectl rw\n"
                             "40 22 0:55 / /tmp rw master:3 - tmpfs tmpfs rw\n"
                             "41 22 0:56 / /mnt/nfs rw - nfs4 server:/ rw\n"
                             "42 22 0:57 / /mnt/a\\040b\\134c\\011d rw - fuse.x x rw\n"
                             "43 22 0:58 /sub /media/b\\303\\244r rw - fuse.x x rw\n"
                             "44 22 0:59 / /mnt/cut\\04 rw - fuse.x x rw\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("fuse");
    QTest::addColumn<QString>("point");
    QTest::newRow("sshfs") << table << 0 << 52 << true << QStringLiteral("/mnt/share");
    QTest::newRow("plain fuse") << table << 0 << 53 << true << QStringLiteral("/mnt/plain");
    QTest::newRow("fuseblk on a disk") << table << 8 << 17 << true << QStringLiteral("/media/usb");
    // "fusectl" begins like a FUSE type but holds the control files and is no share, so comparing
    // the first four letters would not do.
    QTest::newRow("its control file system") << table << 0 << 54 << false << QStringLiteral("/mnt/with space");
    QTest::newRow("tmpfs") << table << 0 << 55 << false << QStringLiteral("/tmp");
    QTest::newRow("nfs") << table << 0 << 56 << false << QStringLiteral("/mnt/nfs");
    QTest::newRow("a disk") << table << 254 << 0 << false << QStringLiteral("/");
    QTest::newRow("escaped space, backslash and tab") << table << 0 << 57 << true << QStringLiteral("/mnt/a b\\c\td");
    // \303\244 are the two UTF-8 bytes of one letter: the escapes have to become bytes before the
    // path is decoded as text.
    QTest::newRow("escaped bytes of a name") << table << 0 << 58 << true << QStringLiteral("/media/b\u00e4r");
    // With only two digits after the backslash this is no escape, and the characters are kept as
    // they stand.
    QTest::newRow("a cut escape stays") << table << 0 << 59 << true << QStringLiteral("/mnt/cut\\04");
    // Device 0:2 must not be found in the line of 0:52; the numbers have to agree as a whole.
    QTest::newRow("a minor that ends another's") << table << 0 << 2 << false << QString();
    QTest::newRow("not mounted") << table << 0 << 99 << false << QString();
    QTest::newRow("no table") << QByteArray() << 0 << 52 << false << QString();
    // Device and mount point are there but the type is missing, and such a line counts as not
    // there for both functions.
    QTest::newRow("a cut line") << QByteArray("36 22 0:52 / /mnt/share rw -") << 0 << 52 << false << QString();
}

// Which file systems the mount table names FUSE shares, and where it mounts them.
void TestFileSystemReads::mountTable()
{
    QFETCH(QByteArray, table);
    // sys/sysmacros.h may define major and minor as macros with an argument; as plain names they
    // are left alone, but followed by a bracket they would be expanded.
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, fuse);
    QFETCH(QString, point);
    QCOMPARE(ETFileSystemReads::isFuse(table, makedev(major, minor)), fuse);
    // A mount point is found for every mounted file system of the table, whether or not it is a
    // FUSE one.
    QCOMPARE(ETFileSystemReads::mountPoint(table, makedev(major, minor)), point);
}

// The test's own folder is no FUSE share here (the test would say where it is one).
void TestFileSystemReads::aFileSystemThatIsNoShareHasTheOthersBound()
{
    struct stat status;
    // The device number of the folder is the key for both the mount table and most(), so nothing
    // can be checked without it.
    QCOMPARE(::stat(QDir::tempPath().toLocal8Bit().constData(), &status), 0);
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(mounts.open(QIODevice::ReadOnly));
    if (ETFileSystemReads::isFuse(mounts.readAll(), status.st_dev))
        QSKIP("the temporary folder is on a FUSE share");
    QCOMPARE(ETFileSystemReads::most(status.st_dev), ETFileSystemReads::kMostOfOthers);
}

void TestFileSystemReads::theShareRoadReadsTheControlFiles_data()
{
    QTest::addColumn<QByteArray>("type");
    // An absent file is one that cannot be read: no control file system, another user's share.
    QTest::addColumn<QByteArray>("maxBackground");
    QTest::addColumn<QByteArray>("threshold");
    QTest::addColumn<int>("most");
    QTest::addColumn<bool>("counted");
    QTest::newRow("FUSE, the default 12") << QByteArray("fuse.sshfs") << QByteArray("12\n") << QByteArray("9\n") << 8 << true;
    QTest::newRow("FUSE, 16") << QByteArray("fuse") << QByteArray("16\n") << QByteArray("12\n") << 11 << true;
    QTest::newRow("FUSE, 4") << QByteArray("fuse.sshfs") << QByteArray("4\n") << QByteArray("3\n") << 2 << true;
    // Without a readable limit the bound is that of the default 12, and the waiting reads are not
    // counted even though their file is there.
    QTest::newRow("FUSE, limit unreadable") << QByteArray("fuse.sshfs") << QByteArray() << QByteArray("9\n") << 8 << false;
    QTest::newRow("FUSE, limit not a number") << QByteArray("fuseblk") << QByteArray("many\n") << QByteArray() << 8 << false;
    // A threshold set lower than three quarters of the limit decides: 12 alone would allow 8, the
    // threshold 5 allows 4.
    QTest::newRow("FUSE, threshold below three quarters")
        << QByteArray("fuse.sshfs") << QByteArray("12\n") << QByteArray("5\n") << 4 << true;
    // One below the threshold would be 0, so here too one reader is let in.
    QTest::newRow("FUSE, threshold 1") << QByteArray("fuse.sshfs") << QByteArray("12\n") << QByteArray("1\n") << 1 << true;
    // The threshold is then worked out from the limit: 12 * 3 / 4 = 9, and the bound is 8.
    QTest::newRow("FUSE, threshold unreadable") << QByteArray("fuse.sshfs") << QByteArray("12\n") << QByteArray() << 8 << true;
    // The type decides before any control file does: the same numbers as in the first row change
    // nothing for nfs4.
    QTest::newRow("not FUSE, control files beside it")
        << QByteArray("nfs4") << QByteArray("12\n") << QByteArray("9\n") << ETFileSystemReads::kMostOfOthers << false;
}

// The share road from the mount table and the control files as the kernel would show them: the
// bound, the count of waiting reads where the limit can be read, and where the share lies.
void TestFileSystemReads::theShareRoadReadsTheControlFiles()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, maxBackground);
    QFETCH(QByteArray, threshold);
    QFETCH(int, most);
    QFETCH(bool, counted);
    const dev_t device = makedev(0, 4242);
    // The waiting file is there in every row, so a count of -1 below comes from the choice not to
    // count and not from a missing file.
    QHash<QString, QByteArray> controlFiles{{QStringLiteral("waiting"), QByteArray("3\n")}};
    // Null, not merely empty, stands for the absent file; the rows write it as QByteArray().
    if (!maxBackground.isNull())
        controlFiles.insert(QStringLiteral("max_background"), maxBackground);
    if (!threshold.isNull())
        controlFiles.insert(QStringLiteral("congestion_threshold"), threshold);
    // Has to be set up before the calls below, which are given nothing but the device number.
    const ShareKernelFiles kernel(device, type, controlFiles);
    const ETFileSystemReads::Share share = ETFileSystemReads::share(device);
    QCOMPARE(share.most, most);
    QCOMPARE(ETFileSystemReads::most(device), most);
    QCOMPARE(share.mountPoint, ShareKernelFiles::mountPoint());
    // With no count to be had, waitingFile must lead waitingIn() to -1, which othersWaiting()
    // takes as nobody waiting.
    QCOMPARE(ETFileSystemReads::waitingIn(share.waitingFile), counted ? 3 : -1);
    // Another device of the table is a disk's.
    QCOMPARE(ETFileSystemReads::most(ShareKernelFiles::otherDisk()), ETFileSystemReads::kMostOfOthers);
}

// The result is the waiting reads less our own readers, never below zero: 8 and 3 leave 5.
void TestFileSystemReads::othersWaiting_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("ownReaders");
    QTest::addColumn<int>("others");
    QTest::newRow("nothing waits") << 0 << 0 << 0;
    QTest::newRow("a killed run's eight") << 8 << 0 << 8;
    QTest::newRow("our own three") << 3 << 3 << 0;
    QTest::newRow("ours and others'") << 8 << 3 << 5;
    // The two numbers are not taken at the same moment, so ours can be the larger: 2 - 5 must give
    // 0, as a negative count would make room that is not there.
    QTest::newRow("ours between two looks") << 2 << 5 << 0;
    // An unknown count of -1 is taken as no others, so a share whose count cannot be read stays
    // open.
    QTest::newRow("not known") << -1 << 2 << 0;
}

void TestFileSystemReads::othersWaiting()
{
    QFETCH(int, waiting);
    QFETCH(int, ownReaders);
    QFETCH(int, others);
    QCOMPARE(ETFileSystemReads::othersWaiting(waiting, ownReaders), others);
}

// The counts are of readers already in. An act has room while looks + acts + others is below the
// bound. A look needs that too, and looks + others below the bound less one, or below 1 where the
// bound is 1.
void TestFileSystemReads::roomFor_data()
{
    QTest::addColumn<int>("looks");
    QTest::addColumn<int>("acts");
    QTest::addColumn<int>("others");
    QTest::addColumn<int>("most");
    QTest::addColumn<bool>("lookRoom");
    QTest::addColumn<bool>("actRoom");
    QTest::newRow("an empty share") << 0 << 0 << 0 << 8 << true << true;
    QTest::newRow("looks take one fewer") << 6 << 0 << 0 << 8 << true << true;
    QTest::newRow("the kept place") << 7 << 0 << 0 << 8 << false << true;
    QTest::newRow("an act in the kept place") << 7 << 1 << 0 << 8 << false << false;
    // The act sits in the kept place and does not count against the looks: 6 is below 7, and the
    // sum of 7 is below 8. Seven looks without an act, as two rows above, leave no room for
    // another look.
    QTest::newRow("an act in, the looks' last place") << 6 << 1 << 0 << 8 << true << true;
    QTest::newRow("others fill the looks' places") << 0 << 0 << 7 << 8 << false << true;
    QTest::newRow("others' as many as the bound") << 0 << 0 << 8 << 8 << false << false;
    // Others are not held to our bound, so their number can exceed it; that has to mean no room.
    QTest::newRow("others' past the bound") << 0 << 0 << 30 << 8 << false << false;
    QTest::newRow("ours and others'") << 3 << 0 << 3 << 8 << true << true;
    QTest::newRow("ours and others' at the kept place") << 4 << 0 << 3 << 8 << false << true;
    QTest::newRow("limit 4: a look and an act") << 0 << 0 << 0 << 2 << true << true;
    QTest::newRow("limit 4: one look in") << 1 << 0 << 0 << 2 << false << true;
    // Keeping the last place of a bound of 1 would shut looks out for good, so whichever comes
    // first takes it.
    QTest::newRow("one place is shared") << 0 << 0 << 0 << 1 << true << true;
    QTest::newRow("one place taken") << 0 << 1 << 0 << 1 << false << false;
    QTest::newRow("a disk's sixteen") << 15 << 0 << 0 << 16 << false << true;
}

// How many readers a file system takes: its own, those of its acts and the reads others left
// there, against its bound, the last place kept for the customer's acts.
void TestFileSystemReads::roomFor()
{
    QFETCH(int, looks);
    QFETCH(int, acts);
    QFETCH(int, others);
    QFETCH(int, most);
    QFETCH(bool, lookRoom);
    QFETCH(bool, actRoom);
    // The first argument says whether an act is asking; both questions are put with the same
    // counts, so a row shows where the two answers part.
    QCOMPARE(ETFileSystemReads::roomFor(false, looks, acts, others, most), lookRoom);
    QCOMPARE(ETFileSystemReads::roomFor(true, looks, acts, others, most), actRoom);
}

LUMO_TEST(TestFileSystemReads)
#include "tst_filesystemreads.moc"
