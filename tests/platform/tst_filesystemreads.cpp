#include "lumotest.h"

#include "platform/picturebasics/etfilesystemreads.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

// How many readers may be in one file system's files at once: fewer than a FUSE share's
// congestion threshold, from its background limit as the kernel's control files write it, and
// which file systems the mount table names FUSE ones.
class TestFileSystemReads : public QObject
{
    Q_OBJECT

private slots:
    void mostOfFuse_data();
    void mostOfFuse();
    void parseMaxBackground_data();
    void parseMaxBackground();
    void fuseConnectionName();
    void isFuse_data();
    void isFuse();
    void aFileSystemThatIsNoShareHasTheOthersBound();
};

void TestFileSystemReads::mostOfFuse_data()
{
    QTest::addColumn<int>("maxBackground");
    QTest::addColumn<int>("most");
    // The kernel's threshold is three quarters of the limit, rounded down; the bound stays
    // below it.
    QTest::newRow("the default 12: threshold 9") << 12 << 8;
    QTest::newRow("13: threshold 9") << 13 << 8;
    QTest::newRow("16: threshold 12") << 16 << 11;
    QTest::newRow("4: threshold 3") << 4 << 2;
    QTest::newRow("2: threshold 1, one reader still") << 2 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("0") << 0 << 1;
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

void TestFileSystemReads::parseMaxBackground_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("as the kernel writes it") << QByteArray("12\n") << 12;
    QTest::newRow("without its line's end") << QByteArray("48") << 48;
    QTest::newRow("zero") << QByteArray("0\n") << 0;
    QTest::newRow("the largest") << QByteArray("65535\n") << 65535;
    QTest::newRow("past the field") << QByteArray("65536\n") << -1;
    QTest::newRow("negative") << QByteArray("-3\n") << -1;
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
    QCOMPARE(ETFileSystemReads::fuseConnectionName(makedev(0, 300)), QStringLiteral("300"));
    QCOMPARE(ETFileSystemReads::fuseConnectionName(makedev(8, 17)), QString::number((8 << 20) | 17));
}

void TestFileSystemReads::isFuse_data()
{
    const QByteArray table = "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                             "36 22 0:52 / /mnt/share rw,nosuid,nodev shared:20 - fuse.sshfs host:/ rw,user_id=0\n"
                             "37 22 0:53 / /mnt/plain rw - fuse plain rw\n"
                             "38 22 8:17 / /media/usb rw - fuseblk /dev/sdb1 rw\n"
                             "39 22 0:54 / /mnt/with\\040space rw - fusectl fusectl rw\n"
                             "40 22 0:55 / /tmp rw master:3 - tmpfs tmpfs rw\n"
                             "41 22 0:56 / /mnt/nfs rw - nfs4 server:/ rw\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("fuse");
    QTest::newRow("sshfs") << table << 0 << 52 << true;
    QTest::newRow("plain fuse") << table << 0 << 53 << true;
    QTest::newRow("fuseblk on a disk") << table << 8 << 17 << true;
    QTest::newRow("its control file system") << table << 0 << 54 << false;
    QTest::newRow("tmpfs") << table << 0 << 55 << false;
    QTest::newRow("nfs") << table << 0 << 56 << false;
    QTest::newRow("a disk") << table << 254 << 0 << false;
    QTest::newRow("a minor that ends another's") << table << 0 << 2 << false;
    QTest::newRow("not mounted") << table << 0 << 99 << false;
    QTest::newRow("no table") << QByteArray() << 0 << 52 << false;
    QTest::newRow("a cut line") << QByteArray("36 22 0:52 / /mnt/share rw -") << 0 << 52 << false;
}

void TestFileSystemReads::isFuse()
{
    QFETCH(QByteArray, table);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, fuse);
    QCOMPARE(ETFileSystemReads::isFuse(table, makedev(major, minor)), fuse);
}

// The test's own folder is no FUSE share here (the test would say where it is one).
void TestFileSystemReads::aFileSystemThatIsNoShareHasTheOthersBound()
{
    struct stat status;
    QCOMPARE(::stat(QDir::tempPath().toLocal8Bit().constData(), &status), 0);
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(mounts.open(QIODevice::ReadOnly));
    if (ETFileSystemReads::isFuse(mounts.readAll(), status.st_dev))
        QSKIP("the temporary folder is on a FUSE share");
    QCOMPARE(ETFileSystemReads::most(status.st_dev), ETFileSystemReads::kMostOfOthers);
}

LUMO_TEST(TestFileSystemReads)
#include "tst_filesystemreads.moc"
