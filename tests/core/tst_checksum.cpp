/*
 * Checks a 16-bit folder checksum and the checksum.txt that stores it, with Qt's own CRC as the
 * reference. The tests climb from the bare register update over single files and the text form to
 * the folder value, then to writing, reading and verifying checksum.txt. Qt Test runs init()
 * before each test function and each data row, so m_dir is a fresh folder and m_mask the value of
 * an empty one. Where a warning is expected, QTest::ignoreMessage has to come before the call that
 * logs it, and a message announced but not logged fails the test.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etdirectorychecksum.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <numeric>

namespace {

// The same size and seed give the same bytes again. folderValueCoversOnlyPlainFiles() relies on
// this: it generates the contents a second time for its expected value instead of reading the
// files back.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator rng(seed);
    // Leaving the array uninitialized is fine because the loop sets each byte; for size 0 the loop
    // does not run and the result is empty.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(rng.bounded(256));
    return bytes;
}

// The folder value as the format defines it, computed with Qt's own CRC over whole files.
quint16 expectedValue(const QList<QByteArray> &contents, quint16 mask)
{
    // XOR makes the order of the contents irrelevant, and two files of equal content cancel each
    // other out.
    quint16 value = 0;
    for (const QByteArray &c : contents)
        value ^= qChecksum(c, Qt::ChecksumIso3309);
    // The mask goes in once, after all files, so an empty list yields the mask itself, in step
    // with how init() obtains it.
    return value ^ mask;
}

// mkfifo() fails if the name is taken or the parent folder is missing, so makeFolder() has to run
// before a FIFO is put into the order folder.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace

class TestDirectoryChecksum : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void crcCheckValue();
    void fileCrcMatchesQt_data();
    void fileCrcMatchesQt();
    void chainedUpdatesMatchQt_data();
    void chainedUpdatesMatchQt();
    void checksumText_data();
    void checksumText();
    void folderValueCoversOnlyPlainFiles();
    void writtenFileVerifies();
    void changesDetected_data();
    void changesDetected();
    void checksumFileContentMustMatchExactly_data();
    void checksumFileContentMustMatchExactly();
    void checksumFileOfOtherKinds_data();
    void checksumFileOfOtherKinds();
    void dataFilesOfOtherKinds_data();
    void dataFilesOfOtherKinds();
    void missingFolderFails();
    void unwritableFolderReportsFailure();

private:
    // Returns the path of the new folder inside m_dir; it disappears together with m_dir.
    QString makeFolder();
    std::unique_ptr<QTemporaryDir> m_dir;
    // Value of an empty folder, read anew by init() and used to form expected folder values.
    quint16 m_mask = 0;
};

void TestDirectoryChecksum::init()
{
    // The new folder is created before the assignment destroys the previous object, which removes
    // that test's folder with all it holds.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // An empty folder carries the mask alone.
    QTemporaryDir empty;
    // The mask comes from the function under test. The tests therefore check how it is combined
    // with the file CRCs, while its value itself is not pinned here.
    m_mask = directoryChecksum(empty.path());
}

// A folder of three files, a hidden file and a subfolder with a file.
QString TestDirectoryChecksum::makeFolder()
{
    // The files lie one level below m_dir, so a test can put a FIFO or a link target beside the
    // folder without adding it to the folder's value.
    const QString f = m_dir->path() + QStringLiteral("/order");
    LumoTest::writeFile(f + QStringLiteral("/00000001.jpg"), randomBytes(3000, 1));
    // 1048576 bytes, long enough for changesDetected() to alter a byte at offset 700000.
    LumoTest::writeFile(f + QStringLiteral("/00000002.jpg"), randomBytes(1 << 20, 2));
    LumoTest::writeFile(f + QStringLiteral("/order.txt"), "FILE=00000001.jpg\r\n");
    LumoTest::writeFile(f + QStringLiteral("/.hidden"), "not covered");
    LumoTest::writeFile(f + QStringLiteral("/sub/inner.jpg"), "not covered either");
    return f;
}

void TestDirectoryChecksum::crcCheckValue()
{
    // The usual check input for CRC variants. The update function returns the running register, so
    // the caller starts it at 0xFFFF and inverts it at the end. The operator ~ works on int:
    // register 0x6F91 becomes 0xFFFF906E, and the cast back to quint16 leaves 0x906E.
    const QByteArray digits("123456789");
    QCOMPARE(quint16(~crc16Iso3309Update(0xFFFF, digits.constData(), digits.size())), quint16(0x906E));
}

void TestDirectoryChecksum::fileCrcMatchesQt_data()
{
    // Size 0 leaves the register at 0xFFFF, which inverts to 0, the CRC of no bytes. The last
    // size, 3145733, is three full 1 MB blocks and 5 bytes more.
    QTest::addColumn<int>("size");
    // Around the 8-byte stride of the table loop, the 16- and 64-byte strides of the folding
    // loop and the 1 MB read block.
    for (int size : {0, 1, 7, 8, 9, 15, 16, 63, 64, 65, 79, 80, 127, 128, 143, 4095, (1 << 20) - 1, 1 << 20,
                     (1 << 20) + 13, 3 * (1 << 20) + 5})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestDirectoryChecksum::fileCrcMatchesQt()
{
    QFETCH(int, size);
    // The seed depends on the size, so the rows do not merely test longer and shorter pieces of
    // one byte sequence.
    const QByteArray content = randomBytes(size, quint32(size) + 7);
    QVERIFY(LumoTest::writeFile(m_dir->path() + QStringLiteral("/f.bin"), content));
    QCOMPARE(fileChecksum(m_dir->path(), QStringLiteral("f.bin")), qChecksum(content, Qt::ChecksumIso3309));
}

// A running register carried from one piece into the next, the pieces starting at any byte
// (unaligned for the block loads).
void TestDirectoryChecksum::chainedUpdatesMatchQt_data()
{
    // Number of bytes skipped before the first piece. In the third row the pieces start at 1, 81,
    // 82, 162 and 163, so the alignment changes from call to call.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<int>>("pieces");
    QTest::newRow("small then large") << 0 << QList<int>{3, 1000};
    QTest::newRow("unaligned large pieces") << 5 << QList<int>{64, 129, 4099, 17};
    QTest::newRow("one byte between blocks") << 1 << QList<int>{80, 1, 80, 1, 200};
    QTest::newRow("shorter than a fold") << 3 << QList<int>{63, 15, 2};
}

void TestDirectoryChecksum::chainedUpdatesMatchQt()
{
    QFETCH(int, offset);
    QFETCH(QList<int>, pieces);
    // The start value sets the type of the sum. For the second row it is 64 + 129 + 4099 + 17 =
    // 4309, and the buffer holds 4314 bytes with the offset.
    const qsizetype total = std::accumulate(pieces.cbegin(), pieces.cend(), qsizetype(0));
    const QByteArray buffer = randomBytes(offset + total, quint32(total));
    const char *at = buffer.constData() + offset;
    // The register goes from call to call as it is. It is inverted once after the last piece;
    // inverting between pieces would give another CRC.
    quint16 crc = 0xFFFF;
    for (int piece : pieces) {
        crc = crc16Iso3309Update(crc, at, piece);
        at += piece;
    }
    QCOMPARE(quint16(~crc), qChecksum(QByteArrayView(buffer).sliced(offset), Qt::ChecksumIso3309));
}

// The 16 bits are written as a signed number: 0xFFFE is 65534 - 65536 = -2. Its minus sign follows
// the hyphen of the prefix, hence the two in a row.
void TestDirectoryChecksum::checksumText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "V1.0-0";
    QTest::newRow("largest positive") << 0x7FFF << "V1.0-32767";
    QTest::newRow("high bit set") << 0xFFFE << "V1.0--2";
    QTest::newRow("smallest") << 0x8000 << "V1.0--32768";
}

void TestDirectoryChecksum::checksumText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    // The slot has the same name as the free function and hides it inside the class; without the
    // leading :: the call would not compile.
    QCOMPARE(::checksumText(quint16(value)), text);
}

void TestDirectoryChecksum::folderValueCoversOnlyPlainFiles()
{
    const QString f = makeFolder();
    // A checksum file in other letter case is left out like the real one.
    LumoTest::writeFile(f + QStringLiteral("/Checksum.TXT"), "V1.0-1");
    // Three contents count. The hidden file, the file in the subfolder and the checksum file are
    // left out, and so any of them entering the sum would show here.
    const quint16 expected = expectedValue({randomBytes(3000, 1), randomBytes(1 << 20, 2),
                                            QByteArray("FILE=00000001.jpg\r\n")},
                                           m_mask);
    QCOMPARE(directoryChecksum(f), expected);
}

void TestDirectoryChecksum::writtenFileVerifies()
{
    const QString f = makeFolder();
    QVERIFY(verifyDirectoryChecksum(f)); // no checksum file yet: passes
    QVERIFY(writeDirectoryChecksum(f));
    // The raw bytes are compared as well as readChecksumFile(), so a line end added on writing
    // would be noticed even if the reader dropped it.
    QFile file(f + QStringLiteral("/checksum.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(file.readAll()), ::checksumText(directoryChecksum(f)));
    QCOMPARE(readChecksumFile(f), ::checksumText(directoryChecksum(f)));
    QVERIFY(verifyDirectoryChecksum(f));
    // Writing again replaces the file and still verifies (the file does not cover itself).
    QVERIFY(writeDirectoryChecksum(f));
    QVERIFY(verifyDirectoryChecksum(f));
}

// The value covers contents, not names, so a rename keeps it valid. What the folder value leaves
// out may change freely too.
void TestDirectoryChecksum::changesDetected_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stillValid");
    QTest::newRow("one byte changed") << "tamper" << false;
    QTest::newRow("file added") << "add" << false;
    QTest::newRow("file removed") << "remove" << false;
    QTest::newRow("file renamed") << "rename" << true;
    QTest::newRow("file in subfolder changed") << "subfolder" << true;
    QTest::newRow("hidden file changed") << "hidden" << true;
}

void TestDirectoryChecksum::changesDetected()
{
    QFETCH(QString, change);
    QFETCH(bool, stillValid);
    const QString f = makeFolder();
    QVERIFY(writeDirectoryChecksum(f));
    if (change == QLatin1String("tamper")) {
        QFile file(f + QStringLiteral("/00000002.jpg"));
        // ReadWrite keeps the content, whereas WriteOnly alone would truncate the file to nothing.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(700000);
        char c = 0;
        file.getChar(&c);
        // getChar() moved the position on by one, so it has to go back before the same byte is
        // overwritten. Flipping one bit guarantees a different byte, and the file is closed at the
        // end of this block, before the check reads it.
        file.seek(700000);
        file.putChar(char(c ^ 0x01));
    } else if (change == QLatin1String("add")) {
        // An empty file has CRC 0 and would leave the XOR as it was, so the added file needs
        // content.
        LumoTest::writeFile(f + QStringLiteral("/extra.jpg"), "x");
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(f + QStringLiteral("/order.txt")));
    } else if (change == QLatin1String("rename")) {
        QVERIFY(QFile::rename(f + QStringLiteral("/order.txt"), f + QStringLiteral("/renamed.txt")));
    } else if (change == QLatin1String("subfolder")) {
        LumoTest::writeFile(f + QStringLiteral("/sub/inner.jpg"), "changed");
    } else if (change == QLatin1String("hidden")) {
        LumoTest::writeFile(f + QStringLiteral("/.hidden"), "changed");
    }
    QCOMPARE(verifyDirectoryChecksum(f), stillValid);
}

void TestDirectoryChecksum::checksumFileContentMustMatchExactly_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exact") << "" << true;
    QTest::newRow("line end") << "\r\n" << false;
    QTest::newRow("blank") << " " << false;
}

void TestDirectoryChecksum::checksumFileContentMustMatchExactly()
{
    QFETCH(QString, suffix);
    QFETCH(bool, valid);
    const QString f = makeFolder();
    // The text can be computed before checksum.txt exists, because that file is not part of its
    // own value.
    const QString text = ::checksumText(directoryChecksum(f)) + suffix;
    QVERIFY(LumoTest::writeFile(f + QStringLiteral("/checksum.txt"), text.toLatin1()));
    QCOMPARE(verifyDirectoryChecksum(f), valid);
}

void TestDirectoryChecksum::checksumFileOfOtherKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("warning");
    const QString unreadable = QStringLiteral("konnte checksum.txt nicht lesen");
    // What cannot be read passes, as a missing checksum file does; nothing blocks or fills memory.
    QTest::newRow("link to /dev/zero") << "zero" << true << unreadable;
    QTest::newRow("FIFO") << "fifo" << true << unreadable;
    QTest::newRow("link to a FIFO outside") << "fifo-link" << true << unreadable;
    QTest::newRow("folder") << "folder" << true << unreadable;
    // A larger file cannot hold a checksum text and is not read.
    QTest::newRow("larger than 1 KB") << "big" << false << "checksum.txt refused: larger than 1024 bytes";
}

void TestDirectoryChecksum::checksumFileOfOtherKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, valid);
    QFETCH(QString, warning);
    const QString f = makeFolder();
    const QString checksumFile = f + QStringLiteral("/checksum.txt");
    if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), checksumFile));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(makeFifo(checksumFile));
    } else if (kind == QLatin1String("fifo-link")) {
        QVERIFY(makeFifo(m_dir->path() + QStringLiteral("/outside")));
        QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/outside"), checksumFile));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(checksumFile));
    } else {
        // The right text, followed by more than the bound allows.
        const QByteArray text = ::checksumText(directoryChecksum(f)).toLatin1();
        // The shortest text has 6 characters, so the file has at least 1030 bytes and exceeds the
        // bound of 1024 in any case. It begins with the right text, so cutting it at a shorter
        // length must not make it pass.
        QVERIFY(LumoTest::writeFile(checksumFile, text + QByteArray(1024, ' ')));
    }
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(verifyDirectoryChecksum(f), valid);
    // One announcement covers one message, so the second call needs its own.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // An unreadable file and one that is too large both read as an empty text. Verification still
    // has to tell them apart: the first passes, the second does not.
    QCOMPARE(readChecksumFile(f), QString());
}

void TestDirectoryChecksum::dataFilesOfOtherKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("counted");
    // Links to what is not a regular file are listed as files but never opened.
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("link to a FIFO outside") << "fifo-link" << false;
    // A FIFO itself is no plain file of the listing.
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to a regular file") << "file-link" << true;
}

void TestDirectoryChecksum::dataFilesOfOtherKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, counted);
    const QString f = makeFolder();
    // Taken before the entry is added, so that the comparison below shows the effect of this one
    // entry.
    const quint16 before = directoryChecksum(f);
    const QString entry = f + QStringLiteral("/00000003.jpg");
    const QString outside = m_dir->path() + QStringLiteral("/outside");
    if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), entry));
    } else if (kind == QLatin1String("fifo-link")) {
        QVERIFY(makeFifo(outside));
        QVERIFY(QFile::link(outside, entry));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(makeFifo(entry));
    } else {
        QVERIFY(LumoTest::writeFile(outside, "linked"));
        QVERIFY(QFile::link(outside, entry));
    }
    // These two links are listed but cannot be read, which logs a warning. The plain FIFO is not
    // listed, so it neither warns nor keeps checksum.txt from being written.
    const bool unread = kind == QLatin1String("zero") || kind == QLatin1String("fifo-link");
    if (unread)
        QTest::ignoreMessage(QtWarningMsg, "konnte 00000003.jpg nicht öffnen");
    // Adding a file XORs its CRC onto the earlier value. The mask is already contained in it and
    // must not be applied again.
    const quint16 expected = counted ? quint16(before ^ qChecksum(QByteArrayView("linked"), Qt::ChecksumIso3309)) : before;
    QCOMPARE(directoryChecksum(f), expected);

    // A value that left a listed file out would describe another folder: none is written.
    if (unread) {
        QTest::ignoreMessage(QtWarningMsg, "konnte 00000003.jpg nicht öffnen");
        QTest::ignoreMessage(QtWarningMsg, "konnte checksum.txt nicht schreiben");
    }
    QCOMPARE(writeDirectoryChecksum(f), !unread);
    QCOMPARE(QFileInfo::exists(f + QStringLiteral("/checksum.txt")), !unread);
}

void TestDirectoryChecksum::missingFolderFails()
{
    QTest::ignoreMessage(QtWarningMsg, "Verzeichnis existiert nicht");
    // A missing folder fails, unlike a folder that merely has no checksum.txt, which passes in
    // writtenFileVerifies().
    QVERIFY(!verifyDirectoryChecksum(m_dir->path() + QStringLiteral("/nothing")));
}

void TestDirectoryChecksum::unwritableFolderReportsFailure()
{
    // A folder below a regular file cannot exist, even for root.
    QVERIFY(LumoTest::writeFile(m_dir->path() + QStringLiteral("/plain"), "x"));
    QTest::ignoreMessage(QtWarningMsg, "konnte checksum.txt nicht schreiben");
    QVERIFY(!writeDirectoryChecksum(m_dir->path() + QStringLiteral("/plain/folder")));
}

LUMO_TEST(TestDirectoryChecksum)
#include "tst_checksum.moc"
