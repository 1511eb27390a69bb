#include "lumotest.h"
#include "lumotestutil.h"

#include "filetreeutil.h"

#include "core/cunzipper.h"

#include <QTemporaryDir>

#include <minizip/zip.h>
#include <zlib.h>

namespace {

struct ZipEntry {
    QByteArray name;
    QByteArray data;
    enum Kind { File, Folder, Symlink, BadCrc } kind = File;
    bool utf8Name = false;
};

const QDateTime kStoredTime(QDate(2021, 3, 14), QTime(15, 9, 26));

// Writes an archive the way a Unix zip tool does (host 3, Unix mode in the high half of the
// external attributes, DOS directory bit on folders).
bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const ZipEntry &e : entries) {
        zip_fileinfo zi{};
        zi.tmz_date.tm_year = uInt(kStoredTime.date().year());
        zi.tmz_date.tm_mon = uInt(kStoredTime.date().month() - 1);
        zi.tmz_date.tm_mday = uInt(kStoredTime.date().day());
        zi.tmz_date.tm_hour = uInt(kStoredTime.time().hour());
        zi.tmz_date.tm_min = uInt(kStoredTime.time().minute());
        zi.tmz_date.tm_sec = uInt(kStoredTime.time().second());
        switch (e.kind) {
        case ZipEntry::Folder: zi.external_fa = (0040755u << 16) | 0x10; break;
        case ZipEntry::Symlink: zi.external_fa = 0120777u << 16; break;
        default: zi.external_fa = 0100644u << 16; break;
        }
        const bool raw = e.kind == ZipEntry::BadCrc;
        ok = ok
             && zipOpenNewFileInZip4_64(zf, e.name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                        raw ? 0 : Z_DEFLATED, raw ? 0 : Z_DEFAULT_COMPRESSION, raw ? 1 : 0,
                                        -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20,
                                        e.utf8Name ? (1 << 11) : 0, 0)
                    == ZIP_OK;
        if (!e.data.isEmpty())
            ok = ok && zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size())) == ZIP_OK;
        if (raw) {
            const uLong wrongCrc = crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()),
                                         uInt(e.data.size()))
                                   ^ 0x1;
            ok = ok && zipCloseFileInZipRaw64(zf, ZPOS64_T(e.data.size()), wrongCrc) == ZIP_OK;
        } else {
            ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
        }
    }
    if (zipClose(zf, nullptr) != ZIP_OK || !ok)
        return false;
    // Byte 0x01 in a name stands for a NUL.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    for (const ZipEntry &e : entries) {
        if (e.name.contains('\x01'))
            bytes.replace(e.name, QByteArray(e.name).replace('\x01', '\0'));
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// Extracts every entry as the program update does; returns the single results.
QList<bool> extractAll(CUnzipper &unzipper, bool ignorePath = false)
{
    QList<bool> results;
    if (!unzipper.gotoFirstFileWithExt())
        return results;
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
    void init();
    void extractsTreeWithNamesAndTimes();
    void ignorePathFlattens();
    void extensionFilter();
    void outputFolderRules();
    void noArchive();
    void refusedEntriesLeaveNothing_data();
    void refusedEntriesLeaveNothing();
    void linkInTargetIsNotFollowed();
    void failedCommitRestoresReplacedFiles();

private:
    QString path(const QString &rel) const { return m_dir->path() + QLatin1Char('/') + rel; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUnzipper::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUnzipper::extractsTreeWithNamesAndTimes()
{
    const QByteArray utf8Name = QStringLiteral("Bücher/€uro.txt").toUtf8();
    QVERIFY(writeZip(path("update.zip"),
                     {{"a/", {}, ZipEntry::Folder},
                      {"a/b/c.txt", "deep"},
                      {"gr\x81\xE1" "e.txt", "cp437"}, // "grüße.txt" in code page 437
                      {utf8Name, "utf8", ZipEntry::File, true},
                      {"empty/", {}, ZipEntry::Folder}}));
    CUnzipper unzipper(path("update.zip"));
    QCOMPARE(unzipper.fileCount(), 5);
    QCOMPARE(unzipper.outputFolder(), path("update"));

    CUnzipper::FileInfo info;
    QVERIFY(unzipper.gotoFirstFileWithExt());
    QVERIFY(unzipper.getFileInfo(info));
    QCOMPARE(info.name, QStringLiteral("a/"));
    QVERIFY(info.isFolder);

    QCOMPARE(extractAll(unzipper), QList<bool>(5, true));
    // Nothing reaches the target before the commit.
    QVERIFY(!QFileInfo::exists(path("update")));
    QVERIFY(unzipper.commit());

    const QString out = path("update");
    QCOMPARE(FileTree::read(out + "/a/b/c.txt"), QByteArray("deep"));
    QCOMPARE(FileTree::read(out + QStringLiteral("/grüße.txt")), QByteArray("cp437"));
    QCOMPARE(FileTree::read(out + QStringLiteral("/Bücher/€uro.txt")), QByteArray("utf8"));
    QVERIFY(QFileInfo(out + "/empty").isDir());
    QCOMPARE(QFileInfo(out + "/a/b/c.txt").lastModified(), kStoredTime);
    // The staging folder is gone.
    QCOMPARE(FileTree::entries(m_dir->path()).filter(QStringLiteral("unzip")), QStringList());
}

void TestUnzipper::ignorePathFlattens()
{
    QVERIFY(writeZip(path("u.zip"), {{"a/", {}, ZipEntry::Folder}, {"a/b/c.txt", "deep"}}));
    CUnzipper unzipper(path("u.zip"));
    QVERIFY(unzipper.setOutputFolder(path("flat")));
    QCOMPARE(extractAll(unzipper, true), QList<bool>({true, true}));
    QVERIFY(unzipper.commit());
    QCOMPARE(FileTree::entries(path("flat")), QStringList({"a", "c.txt"}));
}

void TestUnzipper::extensionFilter()
{
    QVERIFY(writeZip(path("e.zip"),
                     {{"one.jpg", "1"}, {"dir.txt/two.png", "2"}, {"three.Txt", "3"}, {"four.txt", "4"}}));
    CUnzipper unzipper(path("e.zip"));
    CUnzipper::FileInfo info;
    QVERIFY(unzipper.gotoFirstFileWithExt(QStringLiteral("TXT")));
    QVERIFY(unzipper.getFileInfo(info));
    QCOMPARE(info.name, QStringLiteral("three.Txt"));
    QVERIFY(unzipper.gotoNextFileWithExt(QStringLiteral("txt")));
    QVERIFY(unzipper.getFileInfo(info));
    QCOMPARE(info.name, QStringLiteral("four.txt"));
    QVERIFY(!unzipper.gotoNextFileWithExt(QStringLiteral("txt")));
    QVERIFY(!unzipper.gotoFirstFileWithExt(QStringLiteral("gif")));
}

void TestUnzipper::outputFolderRules()
{
    QVERIFY(writeZip(path("o.zip"), {{"x.txt", "x"}}));
    QVERIFY(LumoTest::writeFile(path("plainfile"), "x"));
    CUnzipper unzipper(path("o.zip"));
    QVERIFY(!unzipper.setOutputFolder(path("plainfile")));
    QCOMPARE(unzipper.outputFolder(), path("o"));
    QVERIFY(unzipper.setOutputFolder(path("new/deeper")));
    QVERIFY(QFileInfo(path("new/deeper")).isDir());
    QVERIFY(!unzipper.openZip(path("missing.zip")));
    QCOMPARE(unzipper.outputFolder(), QString());
}

void TestUnzipper::noArchive()
{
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
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("parent folder") << QByteArray("../evil.txt") << int(ZipEntry::File);
    QTest::newRow("parent inside the path") << QByteArray("a/../../evil.txt") << int(ZipEntry::File);
    QTest::newRow("backslash parent") << QByteArray("a\\..\\..\\evil.txt") << int(ZipEntry::File);
    QTest::newRow("absolute") << QByteArray("/lumo-unzip-test/evil.txt") << int(ZipEntry::File);
    QTest::newRow("drive letter") << QByteArray("C:/evil.txt") << int(ZipEntry::File);
    // The writer stops names at a NUL, so the byte is put into the archive afterwards.
    QTest::newRow("NUL hiding a parent") << QByteArray("a/..\x01/evil.txt") << int(ZipEntry::File);
    QTest::newRow("symbolic link") << QByteArray("evil-link") << int(ZipEntry::Symlink);
    QTest::newRow("wrong crc") << QByteArray("evil.txt") << int(ZipEntry::BadCrc);
}

void TestUnzipper::refusedEntriesLeaveNothing()
{
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    // The bad entry sits between two good ones; the target already holds a file of the same
    // name as the first good one.
    QVERIFY(writeZip(path("bad.zip"), {{"ok.txt", "new"},
                                       {name, "/etc/passwd", ZipEntry::Kind(kind)},
                                       {"sub/later.txt", "later"}}));
    QVERIFY(LumoTest::writeFile(path("bad/ok.txt"), "old"));
    const QStringList before = FileTree::entries(m_dir->path());

    CUnzipper unzipper(path("bad.zip"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CUnzipper: ")));
    QCOMPARE(extractAll(unzipper), QList<bool>({true, false, true}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nothing was installed")));
    QVERIFY(!unzipper.commit());

    QCOMPARE(FileTree::entries(m_dir->path()), before);
    QCOMPARE(FileTree::read(path("bad/ok.txt")), QByteArray("old"));
    if (name.startsWith('/'))
        QVERIFY(!QFileInfo::exists(QString::fromLatin1(name)));
}

void TestUnzipper::linkInTargetIsNotFollowed()
{
    QVERIFY(QDir().mkpath(path("outside")));
    QVERIFY(QDir().mkpath(path("t")));
    QVERIFY(QFile::link(path("outside"), path("t/link")));
    QVERIFY(writeZip(path("l.zip"), {{"first.txt", "1"}, {"link/planted.txt", "x"}}));
    CUnzipper unzipper(path("l.zip"));
    QVERIFY(unzipper.setOutputFolder(path("t")));
    QCOMPARE(extractAll(unzipper), QList<bool>({true, true}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("would leave the target")));
    QVERIFY(!unzipper.commit());
    QCOMPARE(FileTree::entries(path("outside")), QStringList());
    QCOMPARE(FileTree::entries(path("t")), QStringList({"link"}));
}

void TestUnzipper::failedCommitRestoresReplacedFiles()
{
    // "x" is a file in the target, so the folder "x" of the archive cannot be made while
    // committing: the file replaced before that must come back.
    QVERIFY(LumoTest::writeFile(path("t/aaa.txt"), "old"));
    QVERIFY(LumoTest::writeFile(path("t/x"), "a file"));
    QVERIFY(writeZip(path("c.zip"), {{"aaa.txt", "new"}, {"n/fresh.txt", "f"}, {"x/y.txt", "y"}}));
    const QStringList before = FileTree::entries(m_dir->path());
    CUnzipper unzipper(path("c.zip"));
    QVERIFY(unzipper.setOutputFolder(path("t")));
    QCOMPARE(extractAll(unzipper), QList<bool>({true, true, true}));
    QVERIFY(!unzipper.commit());
    QCOMPARE(FileTree::read(path("t/aaa.txt")), QByteArray("old"));
    QCOMPARE(FileTree::entries(m_dir->path()), before);
}

LUMO_TEST(TestUnzipper)
#include "tst_unzipper.moc"
