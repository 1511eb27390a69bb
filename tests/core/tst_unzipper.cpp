/*
 * Builds zip archives in a temporary folder, damages some of them, and checks what CUnzipper
 * leaves on disk. Extraction runs in two steps: the entries are unpacked one by one into a hidden
 * staging folder inside the target, and commit() then brings them into place. One refused entry
 * makes commit() refuse the whole archive, so the failure tests compare the file tree with what
 * was there before, or look for leftovers. Warnings a test expects are announced ahead of the call
 * that logs them. The paths hang below m_dir, which init() renews before a test runs.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "deadfoldermarker.h"
#include "filetreeutil.h"
#include "zipwriter.h"

#include "core/cunzipper.h"
#include "core/etfolderlock.h"

#include <QTemporaryDir>

namespace {

using ZipWriter::Entry;

// The names directly in a folder, hidden ones too.
QStringList topLevel(const QString &folder)
{
    // Hidden is needed for the staging folders, whose names begin with a dot. The sorting by name
    // lets callers compare against a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Byte offset of the end record of a central directory.
qsizetype endRecord(const QByteArray &archive)
{
    // The search runs from the end, because the same four bytes could also turn up earlier, inside
    // an entry's data. Without such a record the result is -1.
    return archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
}

// Extracts every entry as the program update does; returns the single results.
QList<bool> extractAll(CUnzipper &unzipper, bool ignorePath = false)
{
    QList<bool> results;
    // An empty list tells "no entry to go to" apart from a list of false, which stands for refused
    // entries.
    if (!unzipper.gotoFirstFileWithExt())
        return results;
    // The first entry is already current here, so the step to the next one comes after the
    // extraction. A refused entry only adds a false; the loop still visits the entries behind it.
    do {
        results.append(unzipper.unzipCurrentFile(QString(), ignorePath));
    } while (unzipper.gotoNextFileWithExt());
    return results;
}

} // namespace

class TestUnzipper : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so no test sees files of
    // another one.
    void init();
    void extractsTreeWithNamesAndTimes();
    void ignorePathFlattens();
    void extensionFilter();
    void outputFolderRules();
    void noArchive();
    // Qt Test pairs this with the function of the same name without "_data" and runs that once per
    // row.
    void refusedEntriesLeaveNothing_data();
    void refusedEntriesLeaveNothing();
    void unreadableArchivesRefusedAtOpen_data();
    void unreadableArchivesRefusedAtOpen();
    void countBeyondTheClassicField();
    void createdTargetRemovedOnFailure();
    void laterDuplicateWins();
    void staleStagingSwept();
    void linkInTargetIsNotFollowed();
    void failedCommitRestoresReplacedFiles();

private:
    // Usable only after init(), since m_dir is null until then.
    QString path(const QString &rel) const { return m_dir->path() + QLatin1Char('/') + rel; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUnzipper::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which removes its files from
    // disk.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUnzipper::extractsTreeWithNamesAndTimes()
{
    const QByteArray utf8Name = QStringLiteral("Bücher/€uro.txt").toUtf8();
    // "a/b/" has no entry of its own, so extracting "a/b/c.txt" has to make that folder. The name
    // literal is split after \xE1 because the "e" that follows would otherwise be read as another
    // hex digit. The last field of the €uro entry marks its name as UTF-8; the one above it has no
    // such mark and is decoded as code page 437.
    QVERIFY(ZipWriter::write(path("update.zip"),
                     {{"a/", {}, Entry::Folder},
                      {"a/b/c.txt", "deep"},
                      {"gr\x81\xE1" "e.txt", "cp437"}, // "grüße.txt" in code page 437
                      {utf8Name, "utf8", Entry::File, true},
                      {"empty/", {}, Entry::Folder}}));
    CUnzipper unzipper(path("update.zip"));
    // Folder entries count too: three files and two folders.
    QCOMPARE(unzipper.fileCount(), 5);
    // With no folder set, the target is the archive's path without its extension.
    QCOMPARE(unzipper.outputFolder(), path("update"));

    CUnzipper::FileInfo info;
    QVERIFY(unzipper.gotoFirstFileWithExt());
    QVERIFY(unzipper.getFileInfo(info));
    QCOMPARE(info.name, QStringLiteral("a/"));
    QVERIFY(info.isFolder);

    // extractAll() goes back to the first entry, so the stepping above does not shorten the
    // result.
    QCOMPARE(extractAll(unzipper), QList<bool>(5, true));
    // Before the commit the target holds only the hidden staging folder, and nothing but the
    // target has come beside the archive.
    const QStringList staged = topLevel(path("update"));
    QCOMPARE(staged.size(), 1);
    QVERIFY2(staged.first().startsWith(QLatin1String(".lumo-unzip-")), qPrintable(staged.first()));
    QCOMPARE(topLevel(m_dir->path()), QStringList({"update", "update.zip"}));
    QVERIFY(unzipper.commit());

    const QString out = path("update");
    QCOMPARE(FileTree::read(out + "/a/b/c.txt"), QByteArray("deep"));
    QCOMPARE(FileTree::read(out + QStringLiteral("/grüße.txt")), QByteArray("cp437"));
    QCOMPARE(FileTree::read(out + QStringLiteral("/Bücher/€uro.txt")), QByteArray("utf8"));
    QVERIFY(QFileInfo(out + "/empty").isDir());
    // The file carries the time stored in the archive, not the time of extraction.
    QCOMPARE(QFileInfo(out + "/a/b/c.txt").lastModified(), ZipWriter::storedTime());
    // The staging folder is gone.
    QCOMPARE(FileTree::entries(m_dir->path()).filter(QStringLiteral("unzip")), QStringList());
}

void TestUnzipper::ignorePathFlattens()
{
    QVERIFY(ZipWriter::write(path("u.zip"), {{"a/", {}, Entry::Folder}, {"a/b/c.txt", "deep"}}));
    CUnzipper unzipper(path("u.zip"));
    QVERIFY(unzipper.setOutputFolder(path("flat")));
    // With the path ignored only the last part of a name is kept: "a/b/c.txt" becomes "c.txt" and
    // no "b" is made, while the folder entry "a/" still gives "a".
    QCOMPARE(extractAll(unzipper, true), QList<bool>({true, true}));
    QVERIFY(unzipper.commit());
    QCOMPARE(FileTree::entries(path("flat")), QStringList({"a", "c.txt"}));
}

void TestUnzipper::extensionFilter()
{
    // "dir.txt/two.png" has the wanted extension only in its folder's name and must not match.
    // "three.Txt" checks that case is ignored, in the entry as well as in the filter.
    QVERIFY(ZipWriter::write(path("e.zip"),
                     {{"one.jpg", "1"}, {"dir.txt/two.png", "2"}, {"three.Txt", "3"}, {"four.txt", "4"}}));
    CUnzipper unzipper(path("e.zip"));
    CUnzipper::FileInfo info;
    QVERIFY(unzipper.gotoFirstFileWithExt(QStringLiteral("TXT")));
    QVERIFY(unzipper.getFileInfo(info));
    QCOMPARE(info.name, QStringLiteral("three.Txt"));
    QVERIFY(unzipper.gotoNextFileWithExt(QStringLiteral("txt")));
    QVERIFY(unzipper.getFileInfo(info));
    QCOMPARE(info.name, QStringLiteral("four.txt"));
    // "four.txt" is the last match, so a further step fails instead of starting over.
    QVERIFY(!unzipper.gotoNextFileWithExt(QStringLiteral("txt")));
    QVERIFY(!unzipper.gotoFirstFileWithExt(QStringLiteral("gif")));
}

void TestUnzipper::outputFolderRules()
{
    QVERIFY(ZipWriter::write(path("o.zip"), {{"x.txt", "x"}}));
    QVERIFY(LumoTest::writeFile(path("plainfile"), "x"));
    CUnzipper unzipper(path("o.zip"));
    // A plain file cannot be the target. The refused call leaves the earlier folder in force, here
    // the default one.
    QVERIFY(!unzipper.setOutputFolder(path("plainfile")));
    QCOMPARE(unzipper.outputFolder(), path("o"));
    QVERIFY(unzipper.setOutputFolder(path("new/deeper")));
    // Missing levels are made as soon as the folder is set, before anything is extracted.
    QVERIFY(QFileInfo(path("new/deeper")).isDir());
    QVERIFY(!unzipper.openZip(path("missing.zip")));
    // A failed open also drops the folder that was set for the previous archive.
    QCOMPARE(unzipper.outputFolder(), QString());
}

void TestUnzipper::noArchive()
{
    // Without an archive the calls have to fail quietly rather than work on a handle that was
    // never opened.
    CUnzipper unzipper;
    CUnzipper::FileInfo info;
    QCOMPARE(unzipper.fileCount(), 0);
    QVERIFY(!unzipper.gotoFirstFileWithExt());
    QVERIFY(!unzipper.gotoNextFileWithExt());
    QVERIFY(!unzipper.getFileInfo(info));
    QVERIFY(!unzipper.unzipCurrentFile(path("out")));
    QVERIFY(!unzipper.openZip(QString()));
}

void TestUnzipper::refusedEntriesLeaveNothing_data()
{
    // A row describes one bad entry. The value -1 stands in the rows that do not try out the
    // method or the declared size.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("method");
    QTest::addColumn<qint64>("declaredSize");
    QTest::addColumn<bool>("encrypted");
    const QByteArray passwd("/etc/passwd");
    const int file = Entry::File;
    QTest::newRow("parent folder") << QByteArray("../evil.txt") << passwd << file << -1 << qint64(-1) << false;
    // "a" goes one level down, the first ".." comes back to the target and the second one leaves
    // it. Looking only at the start of the name would miss this.
    QTest::newRow("parent inside the path") << QByteArray("a/../../evil.txt") << passwd << file << -1 << qint64(-1) << false;
    // The same path with backslashes, which must count as separators even where the platform does
    // not use them.
    QTest::newRow("backslash parent") << QByteArray("a\\..\\..\\evil.txt") << passwd << file << -1 << qint64(-1) << false;
    QTest::newRow("absolute") << QByteArray("/lumo-unzip-test/evil.txt") << passwd << file << -1 << qint64(-1) << false;
    QTest::newRow("drive letter") << QByteArray("C:/evil.txt") << passwd << file << -1 << qint64(-1) << false;
    // The writer stops names at a NUL, so the byte is put into the archive afterwards.
    QTest::newRow("NUL hiding a parent") << QByteArray("a/..\x01/evil.txt") << passwd << file << -1 << qint64(-1) << false;
    QTest::newRow("symbolic link") << QByteArray("evil-link") << passwd << int(Entry::Symlink) << -1 << qint64(-1) << false;
    QTest::newRow("wrong crc") << QByteArray("evil.txt") << passwd << int(Entry::BadCrc) << -1 << qint64(-1) << false;
    // An entry must not be able to write under a name of the kind the unzipper uses for its own
    // staging folders.
    QTest::newRow("staging folder's name") << QByteArray(".lumo-unzip-Ab12Cd/evil.txt") << passwd << file << -1
                                           << qint64(-1) << false;
    // minizip on Debian lacks bzip2 and would hand out the compressed bytes unchecked.
    QTest::newRow("bzip2") << QByteArray("bz.txt") << QByteArray("BZh91AY&SY compressed") << file << 12 << qint64(-1)
                           << false;
    QTest::newRow("unknown method") << QByteArray("m.txt") << passwd << file << 99 << qint64(-1) << false;
    QTest::newRow("encrypted") << QByteArray("e.txt") << passwd << file << -1 << qint64(-1) << true;
    QTest::newRow("folder bit with data") << QByteArray("data-folder") << passwd << int(Entry::FolderWithData) << -1
                                          << qint64(-1) << false;
    // The data is 11 bytes long: more than the 3 declared here, fewer than the 5000 of the next
    // row.
    QTest::newRow("longer than declared") << QByteArray("long.txt") << passwd << file << -1 << qint64(3) << false;
    QTest::newRow("shorter than declared") << QByteArray("short.txt") << passwd << file << -1 << qint64(5000) << false;
    // The declared size lies one byte above the bound while the real data stays at 11 bytes, so
    // the archive itself remains tiny.
    QTest::newRow("beyond the archive's total") << QByteArray("huge.bin") << passwd << file << -1
                                                << (CUnzipper::maxUnpackedBytes + 1) << false;
    // 32 MB of zeros deflate to some 32 KB: a ratio of about 1000.
    QTest::newRow("beyond the ratio") << QByteArray("bomb.bin") << QByteArray(32 << 20, '\0') << file << -1
                                      << qint64(-1) << false;
}

void TestUnzipper::refusedEntriesLeaveNothing()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, data);
    QFETCH(int, kind);
    QFETCH(int, method);
    QFETCH(qint64, declaredSize);
    QFETCH(bool, encrypted);
    // The bad entry sits between two good ones; the target already holds a file of the same
    // name as the first good one.
    Entry bad{name, data, Entry::Kind(kind)};
    bad.method = method;
    bad.declaredSize = declaredSize;
    bad.encrypted = encrypted;
    // The archive's name makes "bad" the default target, which is where the old "ok.txt" is put
    // next.
    QVERIFY(ZipWriter::write(path("bad.zip"), {{"ok.txt", "new"}, bad, {"sub/later.txt", "later"}}));
    QVERIFY(LumoTest::writeFile(path("bad/ok.txt"), "old"));
    // Taken before the unzipper exists, so a staging folder or a "sub" folder left behind would
    // show up as a difference.
    const QStringList before = FileTree::entries(m_dir->path());

    CUnzipper unzipper(path("bad.zip"));
    // Qt Test fails the test if an announced message does not arrive, so this also checks that the
    // refusal is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CUnzipper: ")));
    // The refusal does not stop the loop: the good entry behind the bad one is still unpacked into
    // staging.
    QCOMPARE(extractAll(unzipper), QList<bool>({true, false, true}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nothing was installed")));
    // The two good entries are held back as well; the archive is installed whole or not at all.
    QVERIFY(!unzipper.commit());

    QCOMPARE(FileTree::entries(m_dir->path()), before);
    QCOMPARE(FileTree::read(path("bad/ok.txt")), QByteArray("old"));
    // Only the row with the absolute name gets here. Its file would lie outside the temporary
    // folder, where the comparison of the trees cannot see it.
    if (name.startsWith('/'))
        QVERIFY(!QFileInfo::exists(QString::fromLatin1(name)));
}

void TestUnzipper::unreadableArchivesRefusedAtOpen_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("end cut off") << "truncate";
    QTest::newRow("middle cut out") << "cut";
    QTest::newRow("directory record broken") << "signature";
    QTest::newRow("more entries claimed than listed") << "count";
    QTest::newRow("more entries than the bound") << "zip64";
}

void TestUnzipper::unreadableArchivesRefusedAtOpen()
{
    QFETCH(QString, damage);
    QVERIFY(ZipWriter::write(path("d.zip"), {{"one.txt", "1111111111"}, {"two.txt", "2222222222"}}));
    QByteArray bytes = FileTree::read(path("d.zip"));
    // Start of the last record in the central directory, the one for "two.txt".
    const qsizetype second = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
    // "cut" takes 20 bytes out near the front, so the directory no longer lies at the offset its
    // end record gives. "signature" spoils the third byte of the record found above. "count"
    // writes 3 into both 16-bit entry counts, at offsets 8 and 10 of the end record, though only
    // two entries are listed. The last case claims one entry more than maxEntries.
    if (damage == QLatin1String("truncate"))
        bytes.truncate(bytes.size() - 30);
    else if (damage == QLatin1String("cut"))
        bytes.remove(40, 20);
    else if (damage == QLatin1String("signature"))
        bytes[second + 2] = 'X';
    else if (damage == QLatin1String("count"))
        bytes.replace(endRecord(bytes) + 8, 4, QByteArray("\x03\x00\x03\x00", 4));
    else
        bytes = ZipWriter::emptyArchiveClaiming(quint64(CUnzipper::maxEntries) + 1);
    QVERIFY(LumoTest::writeFile(path("d.zip"), bytes));
    const QStringList before = FileTree::entries(m_dir->path());

    CUnzipper unzipper;
    // Only the three other kinds of damage are announced as a "refused" warning; for these two the
    // test expects none.
    if (damage != QLatin1String("truncate") && damage != QLatin1String("cut"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^CUnzipper: .*d.zip refused: ")));
    QVERIFY(!unzipper.openZip(path("d.zip")));
    // After a refused open the object behaves as if no archive had been given.
    QCOMPARE(unzipper.fileCount(), 0);
    QVERIFY(!unzipper.unzipCurrentFile(path("out")));
    QTest::ignoreMessage(QtWarningMsg, "CUnzipper: no archive is open, nothing was installed");
    QVERIFY(!unzipper.commit());
    QCOMPARE(FileTree::entries(m_dir->path()), before);
}

void TestUnzipper::countBeyondTheClassicField()
{
    // Without a zip64 record the directory's end record can count only to 65535.
    QList<Entry> entries;
    // A 16-bit count would wrap to 70000 - 65536 = 4464, so a reader relying on that field alone
    // could not report the right number.
    for (int i = 0; i < 70000; ++i)
        entries.append({"f/" + QByteArray::number(i), {}});
    QVERIFY(ZipWriter::write(path("many.zip"), entries));
    CUnzipper unzipper;
    QVERIFY(unzipper.openZip(path("many.zip")));
    QCOMPARE(unzipper.fileCount(), 70000);
}

void TestUnzipper::createdTargetRemovedOnFailure()
{
    QVERIFY(ZipWriter::write(path("f.zip"), {{"ok.txt", "ok"}, {"bad.txt", "x", Entry::BadCrc}}));
    CUnzipper unzipper(path("f.zip"));
    const QString target = path("made/for/it");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CUnzipper: ")));
    QVERIFY(unzipper.gotoFirstFileWithExt());
    // The target is handed over with the entry here, not by setOutputFolder(), and none of its
    // three levels exists yet.
    QVERIFY(unzipper.unzipCurrentFile(target));
    QVERIFY(unzipper.gotoNextFileWithExt());
    QVERIFY(!unzipper.unzipCurrentFile(target));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nothing was installed")));
    QVERIFY(!unzipper.commit());
    // Not only "it" but also "made" and "for" are gone, since they were created for this
    // extraction alone.
    QCOMPARE(topLevel(m_dir->path()), QStringList({"f.zip"}));
}

void TestUnzipper::laterDuplicateWins()
{
    QVERIFY(ZipWriter::write(path("dup.zip"), {{"a.txt", "first"}, {"b/", {}, Entry::Folder}, {"a.txt", "second"},
                                       {"b/", {}, Entry::Folder}}));
    CUnzipper unzipper(path("dup.zip"));
    // Duplicates are no error: all four entries succeed, the second "a.txt" replaces the first
    // within staging, and the repeated folder changes nothing.
    QCOMPARE(extractAll(unzipper), QList<bool>(4, true));
    QVERIFY(unzipper.commit());
    QCOMPARE(FileTree::entries(path("dup")), QStringList({"a.txt", "b"}));
    QCOMPARE(FileTree::read(path("dup/a.txt")), QByteArray("second"));
}

void TestUnzipper::staleStagingSwept()
{
    // What a killed extraction leaves in the target, beside staging folders that must stay:
    // one of a running process, one without marker (just being made) and a link.
    const QString target = path("t");
    const QString stale = target + QStringLiteral("/.lumo-unzip-Stale1");
    QVERIFY(LumoTest::writeFile(stale + QStringLiteral("/content/big.bin"), "half an update"));
    // The marker names a process that is no longer running, which is what allows the folder to be
    // swept.
    QVERIFY(LumoTest::writeDeadFolderMarker(stale));
    // Holds its lock until the end of the test, so "Live01" belongs to a running process during
    // the whole extraction.
    ETFolderLock running;
    QVERIFY(QDir().mkpath(target + QStringLiteral("/.lumo-unzip-Live01")));
    QVERIFY(running.lock(target + QStringLiteral("/.lumo-unzip-Live01")));
    QVERIFY(QDir().mkpath(target + QStringLiteral("/.lumo-unzip-NoMark")));
    QVERIFY(LumoTest::writeFile(path("elsewhere/keep.txt"), "keep"));
    // With a dead marker in the link's destination, a sweep that followed the link would take the
    // folder for stale and delete "keep.txt".
    QVERIFY(LumoTest::writeDeadFolderMarker(path("elsewhere")));
    QVERIFY(QFile::link(path("elsewhere"), target + QStringLiteral("/.lumo-unzip-Link01")));

    QVERIFY(ZipWriter::write(path("s.zip"), {{"new.txt", "new"}}));
    CUnzipper unzipper(path("s.zip"));
    QVERIFY(unzipper.setOutputFolder(target));
    QCOMPARE(extractAll(unzipper), QList<bool>({true}));
    QVERIFY(unzipper.commit());
    // Of the four prepared names only "Stale1" is missing, and the extraction's own staging folder
    // is gone too.
    QCOMPARE(topLevel(target), QStringList({".lumo-unzip-Link01", ".lumo-unzip-Live01", ".lumo-unzip-NoMark",
                                            "new.txt"}));
    QCOMPARE(FileTree::read(path("elsewhere/keep.txt")), QByteArray("keep"));
}

void TestUnzipper::linkInTargetIsNotFollowed()
{
    QVERIFY(QDir().mkpath(path("outside")));
    QVERIFY(QDir().mkpath(path("t")));
    QVERIFY(QFile::link(path("outside"), path("t/link")));
    QVERIFY(ZipWriter::write(path("l.zip"), {{"first.txt", "1"}, {"link/planted.txt", "x"}}));
    CUnzipper unzipper(path("l.zip"));
    QVERIFY(unzipper.setOutputFolder(path("t")));
    // Both entries unpack well, because the link exists in the target and not in the staging
    // folder. Only commit() meets it.
    QCOMPARE(extractAll(unzipper), QList<bool>({true, true}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("would leave the target")));
    QVERIFY(!unzipper.commit());
    QCOMPARE(FileTree::entries(path("outside")), QStringList());
    // "first.txt" is harmless and comes earlier in the archive, yet it must not stay behind
    // either.
    QCOMPARE(FileTree::entries(path("t")), QStringList({"link"}));
}

void TestUnzipper::failedCommitRestoresReplacedFiles()
{
    // "x" is a file in the target, so the folder "x" of the archive cannot be made while
    // committing: the file replaced before that must come back.
    QVERIFY(LumoTest::writeFile(path("t/aaa.txt"), "old"));
    QVERIFY(LumoTest::writeFile(path("t/x"), "a file"));
    QVERIFY(ZipWriter::write(path("c.zip"), {{"aaa.txt", "new"}, {"n/fresh.txt", "f"}, {"x/y.txt", "y"}}));
    // The tree includes the folder "t" without "n", so the comparison at the end also proves that
    // the newly made "n/fresh.txt" is taken back.
    const QStringList before = FileTree::entries(m_dir->path());
    CUnzipper unzipper(path("c.zip"));
    QVERIFY(unzipper.setOutputFolder(path("t")));
    QCOMPARE(extractAll(unzipper), QList<bool>({true, true, true}));
    QVERIFY(!unzipper.commit());
    QCOMPARE(FileTree::read(path("t/aaa.txt")), QByteArray("old"));
    QCOMPARE(FileTree::entries(m_dir->path()), before);
}

// The test class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included below
// it.
LUMO_TEST(TestUnzipper)
#include "tst_unzipper.moc"
