#include "core/etfiledigest.h"

#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etfilehandler.h"
#include "core/etsafefile.h"
#include "platform/digest/etsha256.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

std::optional<ETFileDigest::Bytes> bytesOf(const QByteArray &content)
{
    return ETFileDigest::Bytes{content.size(), QCryptographicHash::hash(content, QCryptographicHash::Sha256)};
}

constexpr qint64 second = 1000000000;

// A file no process has: the device number no file system gets.
ETFileDigest::Stamp madeUpStamp(quint64 inode)
{
    return {~quint64(0), inode, 1700000000123456789, 1700000000123456789, 4711};
}

} // namespace

// The bytes the program wrote, as its writers noted them: known while the file shows the times
// and size it had then, where the note was taken once the file system's clock had moved past
// them, never read for them, and forgotten oldest first past the bound.
class TestFileDigest : public QObject
{
    Q_OBJECT

private slots:
    void writtenBytesAreKnownWithoutARead();
    void aLookWithinATickHoldsNotLater_data();
    void aLookWithinATickHoldsNotLater();
    void theOldestNoteGivesWay();
    void digestOfBytesInPieces_data();
    void digestOfBytesInPieces();
};

void TestFileDigest::writtenBytesAreKnownWithoutARead()
{
    QTemporaryDir dir;
    const QByteArray content(200000, 'p');
    // Put in place before the clock had passed its time, a file's note holds no longer: a
    // write right after could have kept its stamp.
    const QString early = dir.filePath(QStringLiteral("early.jpg"));
    ETFileDigest::setClockForTests(0);
    QVERIFY(ETSafeFile::writeFile(early, content, nullptr, std::nullopt, true));
    const LumoTest::LaterLooks later;
    QVERIFY(!ETFileDigest::known(early));
    const QString written = dir.filePath(QStringLiteral("I.jpg"));
    const int read = ETFileDigest::filesReadForTests();
    QVERIFY(ETSafeFile::writeFile(written, content, nullptr, std::nullopt, true));
    QCOMPARE(ETFileDigest::known(written), bytesOf(content));
    // A second name is the same file; a copy, where no second name can be made, holds the
    // bytes it was made of.
    const QString linked = dir.filePath(QStringLiteral("link/I.jpg"));
    QVERIFY(QDir().mkpath(QFileInfo(linked).absolutePath()));
    QVERIFY(ETFileHandler().linkOrCopy(written, linked));
    QCOMPARE(ETFileDigest::known(linked), bytesOf(content));
    ETSafeFile::Fault withoutLinks{dir.filePath(QStringLiteral("copy/")), -1};
    withoutLinks.withoutHardLinks = true;
    ETSafeFile::setFaultForTests(withoutLinks);
    const QString copied = dir.filePath(QStringLiteral("copy/I.jpg"));
    QVERIFY(ETFileHandler().linkOrCopy(written, copied));
    // A file of an earlier process, copied: hashed as it is copied.
    const QString earlier = dir.filePath(QStringLiteral("earlier.jpg"));
    QVERIFY(LumoTest::writeFile(earlier, "von vorher"));
    QVERIFY(!ETFileDigest::known(earlier));
    const QString copiedEarlier = dir.filePath(QStringLiteral("copy/earlier.jpg"));
    QVERIFY(ETFileHandler().linkOrCopy(earlier, copiedEarlier));
    ETSafeFile::setFaultForTests(std::nullopt);
    QCOMPARE(ETFileDigest::known(copied), bytesOf(content));
    QCOMPARE(ETFileDigest::known(copiedEarlier), bytesOf("von vorher"));
    QCOMPARE(ETFileDigest::filesReadForTests(), read);

    // Written into since, or replaced, a file is not known; nor is one whose writer did not
    // ask for it.
    QFile appended(copied);
    QVERIFY(appended.open(QIODevice::Append) && appended.write("x") == 1);
    appended.close();
    QVERIFY(!ETFileDigest::known(copied));
    QVERIFY(LumoTest::writeFile(linked, "anders"));
    QVERIFY(!ETFileDigest::known(written));
    const QString unasked = dir.filePath(QStringLiteral("cd.iso"));
    QVERIFY(ETSafeFile::writeFile(unasked, content));
    QVERIFY(!ETFileDigest::known(unasked));
    QVERIFY(!ETFileDigest::known(dir.filePath(QStringLiteral("fehlt.jpg"))));
    // Read, it is read.
    QCOMPARE(ETFileDigest::ofFile(copied), bytesOf(content + "x"));
    QCOMPARE(ETFileDigest::filesReadForTests(), read + 1);
    // Read for a proof, a file whose note does not hold is noted as it was read: the next
    // proof takes its bytes from there.
    QCOMPARE(ETFileDigest::bytesAt(early), bytesOf(content));
    QCOMPARE(ETFileDigest::bytesAt(early), bytesOf(content));
    QCOMPARE(ETFileDigest::filesReadForTests(), read + 2);
}

void TestFileDigest::theOldestNoteGivesWay()
{
    const QByteArray sha256 = bytesOf("Bild")->sha256;
    const qsizetype most = ETFileDigest::mostKnownFiles;
    ETFileDigest::noteBytes(madeUpStamp(0), sha256);
    ETFileDigest::noteBytes(madeUpStamp(1), sha256);
    // Noted again, a file counts from its last note.
    ETFileDigest::noteBytes(madeUpStamp(0), sha256);
    for (quint64 inode = 2; inode < quint64(most) + 1; ++inode)
        ETFileDigest::noteBytes(madeUpStamp(inode), sha256);
    QVERIFY(!ETFileDigest::known(madeUpStamp(1)));
    QCOMPARE(ETFileDigest::known(madeUpStamp(0)), std::optional(ETFileDigest::Bytes{4711, sha256}));
    QCOMPARE(ETFileDigest::known(madeUpStamp(most)), std::optional(ETFileDigest::Bytes{4711, sha256}));
    ETFileDigest::noteBytes(madeUpStamp(most + 1), sha256);
    QVERIFY(!ETFileDigest::known(madeUpStamp(0)));
    QVERIFY(ETFileDigest::known(madeUpStamp(2)));
    // Another time or size is another file.
    ETFileDigest::Stamp touched = madeUpStamp(2);
    ++touched.modified;
    QVERIFY(!ETFileDigest::known(touched));
    ETFileDigest::Stamp grown = madeUpStamp(2);
    ++grown.size;
    QVERIFY(!ETFileDigest::known(grown));
    ETFileDigest::Stamp changed = madeUpStamp(2);
    ++changed.changed;
    QVERIFY(!ETFileDigest::known(changed));
}

void TestFileDigest::aLookWithinATickHoldsNotLater_data()
{
    // A file's times and the clock as it is looked at, in nanoseconds since 1970, and whether
    // any change from then on shows in the file's stamp.
    QTest::addColumn<qint64>("modified");
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<bool>("settled");
    // Of a file system that keeps nanoseconds, of one that keeps whole (even) seconds only,
    // and of one that keeps hundredths.
    const qint64 fine = 1700000000 * second + 123456789;
    const qint64 whole = 1700000000 * second;
    const qint64 hundredths = whole + 120000000;
    QTest::newRow("a tick after") << fine << fine << fine + 4000000 << true;
    QTest::newRow("written within the tick") << fine << fine << fine << false;
    QTest::newRow("its time set back within the tick") << fine - 3600 * second << fine << fine << false;
    QTest::newRow("written after the clock") << fine + 3600 * second << fine << fine + 4000000 << false;
    QTest::newRow("whole seconds, within the two") << whole << whole << whole + 3 * second / 2 << false;
    QTest::newRow("whole seconds, two on") << whole << whole << whole + 2 * second << true;
    QTest::newRow("hundredths, within the hundredth") << hundredths << hundredths << hundredths + 9999999 << false;
    QTest::newRow("hundredths, the next") << hundredths << hundredths << hundredths + 10000000 << true;
}

// A look at a file whose times the file system's clock has not passed yet may be followed,
// within the same tick, by a change that keeps every time and the size: the bytes noted then
// are not known later, also once the clock has moved on.
void TestFileDigest::aLookWithinATickHoldsNotLater()
{
    QFETCH(qint64, modified);
    QFETCH(qint64, changed);
    QFETCH(qint64, clock);
    QFETCH(bool, settled);
    const auto kernelClock = qScopeGuard([] { ETFileDigest::setClockForTests(std::nullopt); });
    const ETFileDigest::Stamp stamp{~quint64(0), 815, modified, changed, 4711};
    const QByteArray sha256 = bytesOf("Bild")->sha256;
    ETFileDigest::setClockForTests(clock);
    QCOMPARE(ETFileDigest::settled(stamp), settled);
    ETFileDigest::noteBytes(stamp, sha256);
    ETFileDigest::setClockForTests(clock + 3600 * second);
    QCOMPARE(ETFileDigest::known(stamp), settled ? std::optional(ETFileDigest::Bytes{4711, sha256}) : std::nullopt);
}

// The published test vectors, and bytes given in pieces of every size against the same bytes
// at once (the last piece ending past a block of the hash, the next one starting anew).
void TestFileDigest::digestOfBytesInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray()
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    QTest::newRow("a million a") << QByteArray(1000000, 'a')
                                 << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

void TestFileDigest::digestOfBytesInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(ETSha256::hash(bytes).toHex(), expected);
    ETSha256 pieces;
    for (qsizetype at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
        pieces.addData(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    QCOMPARE(pieces.result().toHex(), expected);
    pieces.addData("abc");
    QCOMPARE(pieces.result().toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

LUMO_TEST(TestFileDigest)
#include "tst_filedigest.moc"
