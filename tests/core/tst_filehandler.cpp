/*
 * Checks on real files how the file handler copies, links, writes, converts and removes them, and
 * at the end some geometry and random string helpers. Each test of TestFileHandler works in a
 * fresh temporary folder and then compares the content, names, modes or times found on disk,
 * including that no temporary file is left over. Failures are provoked with a full file system or
 * with a fault set through ETSafeFile. Such a fault must be in place before the call and taken off
 * again, as it would otherwise reach later steps.
 */
#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "filetreeutil.h"
#include "jpegfixtures.h"

#include "core/etfilehandler.h"
#include "core/etsafefile.h"
#include "core/etmath.h"
#include "platform/jpegcodec/etexifparser.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QImageReader>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a test finds when it reads a written JPEG back: the parsed facts, and the image width that
// the parser hands out through its own accessor.
struct WrittenExif
{
    // Stays false when the file cannot be opened or the parser reports failure. Tests check it
    // first, since the other members then hold nothing of value.
    bool read = false;
    ETExifInfo info;
    int exifImageWidth = 0;
};

WrittenExif readWrittenExif(const QString &path)
{
    WrittenExif result;
    FILE *file = openPictureFileForReading(path);
    if (!file)
        return result;
    // The parser fills result.info through the pointer, so the facts are in place once readJpeg()
    // has returned.
    ETExifParser parser(&result.info);
    result.read = parser.readJpeg(file);
    // Taken while the parser still exists; the file, opened by openPictureFileForReading(), goes
    // back through its counterpart on this path.
    result.exifImageWidth = parser.exifImageWidth();
    closePictureFile(file);
    return result;
}

// An uncompressed 4 by 2 RGB TIFF with camera facts, the left half red, the right blue.
QByteArray cameraTiff()
{
    // Directory 0 describes the picture, and a second directory holds the EXIF date. The numbers
    // are the tags of the TIFF and EXIF standards, entered in ascending order as TIFF wants them
    // within a directory.
    JpegFixture::TiffBuilder t(true);
    const int exif = t.addDirectory();
    QByteArray pixels;
    for (int y = 0; y < 2; ++y) {
        // Two rows of four pixels with three bytes each make 24 bytes. The explicit length 3 is
        // needed because the literals contain zero bytes: without it the red pixel would shrink to
        // one byte and the blue one to none.
        for (int x = 0; x < 4; ++x)
            pixels += x < 2 ? QByteArray("\xFF\x00\x00", 3) : QByteArray("\x00\x00\xFF", 3);
    }
    t.addShort(0, 256, 4);
    t.addShort(0, 257, 2);
    t.addRaw(0, 258, JpegFixture::TiffBuilder::Short, 3, t.u16(8) + t.u16(8) + t.u16(8));
    t.addShort(0, 259, 1);
    t.addShort(0, 262, 2);
    t.addAscii(0, 271, "Scanner Maker");
    t.addAscii(0, 272, "Flatbed 9");
    t.addBlobOffset(0, 273, pixels);
    // Orientation 6 asks a viewer to turn the picture by a quarter. convertKeepsTheSourcesExif()
    // checks that the conversion carries this value over and leaves the pixels unturned.
    t.addShort(0, 274, 6);
    t.addShort(0, 277, 3);
    // Both rows lie in one strip, so the strip's length two lines below is that of all pixels, 24
    // bytes.
    t.addShort(0, 278, 2);
    t.addLong(0, 279, quint32(pixels.size()));
    // The date is found through this link alone: it stands in the linked directory, not in the
    // main one.
    t.addLink(0, 34665, exif);
    t.addAscii(exif, 36867, "2012:12:12 12:12:12");
    return t.build();
}

// Sets mode 0440 exactly: the owner and the group may read, nobody may write, and others get
// nothing.
void makeReadOnly(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup);
}

} // namespace

// Qt Test uses one object for all slots, so m_handler lives through the whole run while init()
// renews m_dir. A slot ending in _data supplies the rows for the slot named before the suffix.
class TestFileHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void copyFileCreatesFolderAndReplaces();
    void copyFileOntoItself();
    void copyFileLongNames_data();
    void copyFileLongNames();
    void failedCopyKeepsTarget();
    void copyOnAFullDiskIsNamed();
    void copyFailureTellsTheSystemsError_data();
    void copyFailureTellsTheSystemsError();
    void ownerOnlyFolder();
    void filesThatBelongTogether_data();
    void filesThatBelongTogether();
    void lastingFailureKeepsOnlyWhatTheFolderLacks_data();
    void lastingFailureKeepsOnlyWhatTheFolderLacks();
    void uniqueFileName_data();
    void uniqueFileName();
    void readOnlyBits();
    void readTextFile();
    void htmlReferencesBecomeAbsolute();
    void treeCopy();
    void treeCopyCancelled();
    void removeRecursively();
    void removeRecursivelyKeepsProtectedText();
    void removeRecursivelyLeavesOtherNamesAlone();
    void jpegSaveAndConvert();
    void jpegSaveWritesExif();
    void convertKeepsTheSourcesExif();

private:
    // Joins the text without normalizing it, so "./same.jpg" keeps its spelling, which
    // copyFileOntoItself() needs.
    QString path(const QString &rel) const { return m_dir->path() + QLatin1Char('/') + rel; }
    std::unique_ptr<QTemporaryDir> m_dir;
    ETFileHandler m_handler;
};

void TestFileHandler::init()
{
    // Replacing the pointer removes the previous test's folder. A test that takes write permission
    // from a folder has to give it back, or the removal could fail.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFileHandler::copyFileCreatesFolderAndReplaces()
{
    // The copy carries the source's permissions and modification time: a picture without
    // EXIF date is dated by its file.
    const auto writeDated = [this](const QByteArray &bytes, const QDateTime &modified) {
        // flush() has to come before setFileTime(): bytes still buffered would be written on
        // closing and move the modification time to the present.
        QFile file(path("src.jpg"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
               && file.flush() && file.setFileTime(modified, QFileDevice::FileModificationTime);
    };
    // Times in whole seconds far in the past: they survive file systems with coarse stamps and
    // cannot be mistaken for the time of copying.
    const QDateTime first(QDate(2001, 2, 3), QTime(4, 5, 6));
    QVERIFY(writeDated("picture", first));
    // Mode 0604 is not what a usual umask gives a new file, so equal permissions show that they
    // were taken over from the source.
    QFile::setPermissions(path("src.jpg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QVERIFY(m_handler.copyFile(QFileInfo(path("src.jpg")), QFileInfo(path("new/deep/dst.jpg"))));
    QCOMPARE(FileTree::read(path("new/deep/dst.jpg")), QByteArray("picture"));
    QCOMPARE(QFile::permissions(path("new/deep/dst.jpg")), QFile::permissions(path("src.jpg")));
    QCOMPARE(QFileInfo(path("new/deep/dst.jpg")).lastModified(), first);

    const QDateTime second(QDate(2002, 3, 4), QTime(5, 6, 7));
    QVERIFY(writeDated("second", second));
    // The target now exists, with the first copy's content and time; both have to give way to
    // those of the second version.
    QVERIFY(m_handler.copyFile(QFileInfo(path("src.jpg")), QFileInfo(path("new/deep/dst.jpg"))));
    QCOMPARE(FileTree::read(path("new/deep/dst.jpg")), QByteArray("second"));
    QCOMPARE(QFileInfo(path("new/deep/dst.jpg")).lastModified(), second);
    // The folder holds the one name, so no temporary file of either copy was left behind.
    QCOMPARE(FileTree::entries(path("new/deep")), QStringList({"dst.jpg"}));
}

void TestFileHandler::copyFileOntoItself()
{
    QVERIFY(LumoTest::writeFile(path("same.jpg"), "me"));
    // The second path spells the same file differently, so comparing the two texts would not
    // reveal it. Truncating the target before reading would destroy the source, hence the check of
    // its content.
    QVERIFY(m_handler.copyFile(QFileInfo(path("same.jpg")), QFileInfo(path("./same.jpg"))));
    QCOMPARE(FileTree::read(path("same.jpg")), QByteArray("me"));
}

void TestFileHandler::copyFileLongNames_data()
{
    // Names up to the file system's limit of 255 bytes; the copy must not need a longer one.
    QTest::addColumn<QString>("name");
    // 246 letters and the 4 bytes of ".jpg" make 250. A temporary name that appends a few
    // characters to the target's name would pass the limit in each of these rows.
    QTest::newRow("250 bytes") << QString(246, QLatin1Char('n')) + ".jpg";
    QTest::newRow("255 bytes") << QString(251, QLatin1Char('n')) + ".jpg";
    // An umlaut takes two bytes in UTF-8: 125 of them are 250 bytes, and "n.jpg" makes 255, though
    // the name has just 130 characters.
    QTest::newRow("255 bytes of umlauts") << QString(125, QChar(0xe4)) + "n.jpg";
}

void TestFileHandler::copyFileLongNames()
{
    QFETCH(QString, name);
    // The limit counts encoded bytes. If the umlauts were encoded with one byte each, their row
    // would fall to 130 bytes and test nothing, and this check would say so.
    QVERIFY(QFile::encodeName(name).size() >= 250);
    QVERIFY(LumoTest::writeFile(path("src.jpg"), "picture"));
    QVERIFY(m_handler.copyFile(QFileInfo(path("src.jpg")), QFileInfo(path("out/" + name))));
    QCOMPARE(FileTree::read(path("out/" + name)), QByteArray("picture"));

    // Replacing an existing file of that name goes the same way.
    QVERIFY(LumoTest::writeFile(path("src.jpg"), "second"));
    QVERIFY(m_handler.copyFile(QFileInfo(path("src.jpg")), QFileInfo(path("out/" + name))));
    QCOMPARE(FileTree::read(path("out/" + name)), QByteArray("second"));
    QCOMPARE(FileTree::entries(path("out")), QStringList({name}));
}

void TestFileHandler::failedCopyKeepsTarget()
{
    QVERIFY(LumoTest::writeFile(path("target.jpg"), "precious"));
    // A folder opens but cannot be read, so the copy fails half-way.
    QVERIFY(QDir().mkpath(path("notafile")));
    // One object serves both calls below, so it must still be unset after a source that fails
    // while being read and after one that is missing.
    ETWriteFailure failure;
    QVERIFY(!m_handler.copyFile(QFileInfo(path("notafile")), QFileInfo(path("target.jpg")), &failure));
    QVERIFY(!m_handler.copyFile(QFileInfo(path("missing.jpg")), QFileInfo(path("target.jpg")), &failure));
    // A source that cannot be read is no failure to write.
    QVERIFY(!failure.failed());
    QCOMPARE(FileTree::read(path("target.jpg")), QByteArray("precious"));
    // A copy given up half-way must not leave its temporary file beside the target.
    QCOMPARE(FileTree::entries(m_dir->path()), QStringList({"notafile", "target.jpg"}));
}

void TestFileHandler::copyOnAFullDiskIsNamed()
{
    // The copies of a project's pictures failed on a full disk without saying why. Only a
    // file system fills the copy's own file: the injected fault is the safe file's.
    LumoTest::FullDisk disk(LumoTest::FullDisk::Mounted, path("platte"));
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    QVERIFY(LumoTest::writeFile(path("bild.jpg"), QByteArray(200000, 'b')));
    // Written before the disk is filled, since afterwards there would be no room for it. It is the
    // content that must survive the failed copy.
    QVERIFY(LumoTest::writeFile(path("platte/bild.jpg"), "alt"));
    QVERIFY(disk.makeFull());
    ETWriteFailure failure;
    QVERIFY(!m_handler.copyFile(QFileInfo(path("bild.jpg")), QFileInfo(path("platte/bild.jpg")), &failure));
    // The failure names the target the caller asked for, not a temporary file.
    QCOMPARE(failure.path, path("platte/bild.jpg"));
    QVERIFY(failure.diskFull);
    QCOMPARE(FileTree::read(path("platte/bild.jpg")), QByteArray("alt"));
    // Hidden files are listed too, because a leftover might begin with a dot; the filler is the
    // one hidden name expected.
    QCOMPARE(QDir(path("platte")).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "bild.jpg"}));
}

void TestFileHandler::copyFailureTellsTheSystemsError_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("diskFull");
    // A file system with little room can refuse a write while it still shows a few KiB free:
    // the write's own error tells, not the room shown afterwards.
    QTest::newRow("no space") << ENOSPC << true;
    // An exhausted quota counts as a full disk even if the disk itself has room for others: in
    // both cases the user has to make space.
    QTest::newRow("quota") << EDQUOT << true;
    QTest::newRow("input/output") << EIO << false;
}

void TestFileHandler::copyFailureTellsTheSystemsError()
{
    QFETCH(int, error);
    QFETCH(bool, diskFull);
    QVERIFY(LumoTest::writeFile(path("bild.jpg"), QByteArray(27000, 'b')));
    QVERIFY(LumoTest::writeFile(path("ziel/bild.jpg"), "alt"));
    ETSafeFile::Fault fault{path("ziel/"), 8192, error};
    fault.copiesToo = true;
    ETSafeFile::setFaultForTests(fault);
    ETWriteFailure failure;
    // The results are kept and checked after the fault has been taken off. A failing QVERIFY
    // returns from the function at once and would leave the fault in place.
    const bool copied = m_handler.copyFile(QFileInfo(path("bild.jpg")), QFileInfo(path("ziel/bild.jpg")), &failure);
    // A link where a name is taken fails: the copy's failure is what tells.
    ETWriteFailure linkedFailure;
    const bool linked = m_handler.linkOrCopy(path("bild.jpg"), path("ziel/bild.jpg"), &linkedFailure);
    ETSafeFile::setFaultForTests(std::nullopt);
    QVERIFY(!copied);
    QVERIFY(!linked);
    for (const ETWriteFailure &told : {failure, linkedFailure}) {
        QCOMPARE(told.path, path("ziel/bild.jpg"));
        QCOMPARE(told.diskFull, diskFull);
        // The text has to belong to the error that stopped the write. A later system call, such as
        // one made while clearing up, could have replaced errno.
        QCOMPARE(told.reason, QString::fromLocal8Bit(std::strerror(error)));
    }
    QCOMPARE(FileTree::read(path("ziel/bild.jpg")), QByteArray("alt"));
    QCOMPARE(FileTree::entries(path("ziel")), QStringList{QStringLiteral("bild.jpg")});
    // A source that cannot be read is named as such.
    QVERIFY(!m_handler.linkOrCopy(path("fehlt.jpg"), path("ziel/fehlt.jpg"), &linkedFailure));
    QCOMPARE(linkedFailure.path, path("ziel/fehlt.jpg"));
    QCOMPARE(linkedFailure.reason, QStringLiteral("%1 could not be read").arg(path("fehlt.jpg")));
}

// The program's records of orders name the customer's address: their folder is the owner's
// alone whatever the umask, and so is one an earlier version made open to others.
void TestFileHandler::ownerOnlyFolder()
{
    // umask() can be read just by setting it, so the old value is kept for the guard. With a mask
    // of 0 a plain mkdir gives 0777, which makes 0700 below proof that the handler sets the mode
    // itself. The variable hides the function, hence the :: in the guard.
    const mode_t umask = ::umask(0);
    // Restores the process-wide mask on each way out, including the early return of a failing
    // check.
    const auto umaskBack = qScopeGuard([umask] { ::umask(umask); });
    const auto modeOf = [](const QString &folder) {
        struct stat found {};
        // The mask 07777 drops the file type bits and keeps the permission bits. A folder that
        // cannot be examined gives -1, which equals no mode.
        return ::stat(QFile::encodeName(folder).constData(), &found) == 0 ? int(found.st_mode & 07777) : -1;
    };
    QVERIFY(m_handler.makeOwnerOnlyPath(path("oben/bestellungen")));
    QCOMPARE(modeOf(path("oben/bestellungen")), 0700);
    QVERIFY(QDir().mkdir(path("alt")));
    // Confirms the open starting point; without it the next check could pass on a folder that had
    // been closed from the beginning.
    QCOMPARE(modeOf(path("alt")), 0777);
    QVERIFY(m_handler.makeOwnerOnlyPath(path("alt")));
    QCOMPARE(modeOf(path("alt")), 0700);
}

void TestFileHandler::filesThatBelongTogether_data()
{
    // The three order files of a batch book, in a folder that holds an earlier order or none.
    QTest::addColumn<QStringList>("earlier");
    // Whether the new contents are first written under temporary names in the folder. It is set
    // apart from the lack of hard links, since the two change the steps by which files get into
    // place.
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("withoutHardLinks");
    const QStringList order{QStringLiteral("Offline2.clt"), QStringLiteral("00000000.txt"),
                            QStringLiteral("order.txt")};
    QTest::newRow("earlier order") << order << false << false;
    QTest::newRow("earlier order, named temporary files") << order << true << false;
    // A FAT stick: the earlier files move aside and back.
    QTest::newRow("earlier order, without hard links") << order << true << true;
    // Two files are replaced and the third is new, so undoing has to restore the former and remove
    // the latter.
    QTest::newRow("earlier order without order.txt") << order.mid(0, 2) << false << false;
    QTest::newRow("fresh folder") << QStringList() << false << false;
    QTest::newRow("fresh folder, named temporary files") << QStringList() << true << false;
}

// A link or rename fails at each step in turn: the folder then holds the earlier files byte
// for byte and nothing else, whichever file had been put in place before; once no step
// fails, all three new ones are there.
void TestFileHandler::filesThatBelongTogether()
{
    QFETCH(QStringList, earlier);
    QFETCH(bool, named);
    QFETCH(bool, withoutHardLinks);
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    // Resets both process-wide settings even when a check in the loop returns early.
    const auto restoreRoad = qScopeGuard([] {
        ETSafeFile::setFaultForTests(std::nullopt);
        ETSafeFile::setNamedTemporaryFilesForTests(false);
    });
    const QString folder = path("stapel");
    QVERIFY(QDir().mkpath(folder));
    QMap<QString, QByteArray> before;
    for (const QString &name : earlier) {
        // The earlier Offline2.clt is as empty as the new one. Going back must restore the empty
        // file too, not treat it as absent.
        const QByteArray bytes =
            name == QLatin1String("Offline2.clt") ? QByteArray() : "frühere Bestellung " + name.toUtf8();
        QVERIFY(LumoTest::writeFile(folder + QLatin1Char('/') + name, bytes));
        before.insert(name, bytes);
    }
    // A file that is not part of the order: it must come through both the failures and the success
    // unchanged.
    QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/bild.jpg"), "ein Bild"));
    before.insert(QStringLiteral("bild.jpg"), "ein Bild");
    // The map is sorted by name and holds names and bytes together, so one comparison finds
    // missing, extra and altered files, whatever order the listing has.
    const auto contents = [&folder] {
        QMap<QString, QByteArray> found;
        for (const QString &name : FileTree::entries(folder))
            found.insert(name, FileTree::read(folder + QLatin1Char('/') + name));
        return found;
    };
    const QList<ETFileHandler::FileContent> files{
        {QFileInfo(folder + QStringLiteral("/Offline2.clt")), QByteArray()},
        {QFileInfo(folder + QStringLiteral("/00000000.txt")), QByteArray("neu FC")},
        {QFileInfo(folder + QStringLiteral("/order.txt")), QByteArray("neu FT")}};

    int failures = 0;
    // The counter is also the number of name changes that succeed before the fault strikes: 0
    // fails the first, 1 the second, and so on until writeFiles() needs no more than are allowed.
    // The folder is not set up again between rounds, since each failure has to leave the starting
    // state behind.
    for (;; ++failures) {
        // Ends the loop if writeFiles() keeps failing for another reason, which would otherwise
        // run on for good.
        QVERIFY2(failures < 40, "a step still fails");
        ETSafeFile::Fault fault{folder + QLatin1Char('/'), -1, EIO};
        fault.nameChangesBeforeFailure = failures;
        fault.withoutHardLinks = withoutHardLinks;
        ETSafeFile::setFaultForTests(fault);
        QStringList made;
        QString failedFile;
        QString errorText;
        if (m_handler.writeFiles(files, &made, &failedFile, &errorText)) {
            // On success, made lists the files that were not there before, not the replaced ones.
            // With an earlier order lacking order.txt it is that one path; with a complete earlier
            // order it is empty.
            QStringList fresh{QStringLiteral("Offline2.clt"), QStringLiteral("00000000.txt"),
                              QStringLiteral("order.txt")};
            fresh.removeIf([&](const QString &name) { return earlier.contains(name); });
            for (QString &name : fresh)
                name.prepend(folder + QLatin1Char('/'));
            // The comparison includes the order, which has to be that of the files handed in.
            QCOMPARE(made, fresh);
            break;
        }
        QVERIFY2(contents() == before, qPrintable(QStringLiteral("step %1: %2").arg(failures).arg(
                                           FileTree::entries(folder).join(QStringLiteral(", ")))));
        QVERIFY(!failedFile.isEmpty());
        QCOMPARE(errorText, QString::fromLocal8Bit(std::strerror(EIO)));
        // After a failure nothing new remains, so the caller must not be told of files it might
        // want to remove.
        QVERIFY(made.isEmpty());
    }
    // One failing step per file at least.
    QVERIFY2(failures >= files.size(), qPrintable(QString::number(failures)));
    // Starting from the earlier content keeps bild.jpg in the expectation; insert() overwrites the
    // entries of the order files that existed.
    QMap<QString, QByteArray> after = before;
    for (const ETFileHandler::FileContent &file : files)
        after.insert(file.file.fileName(), file.bytes);
    QCOMPARE(contents(), after);
}

void TestFileHandler::lastingFailureKeepsOnlyWhatTheFolderLacks_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("withoutHardLinks");
    // Offline2.clt is empty, the earlier one as the new one: a spare of it holds nothing.
    QTest::addColumn<bool>("emptyMarker");
    QTest::newRow("nameless temporary files") << false << false << false;
    QTest::newRow("named temporary files") << true << false << false;
    QTest::newRow("without hard links") << true << true << false;
    QTest::newRow("an empty Offline2.clt") << false << false << true;
}

// From some link or rename on, every one fails (a share gone half way): an earlier file stays
// under its name, or, where a new one had taken the name and could not give it back, under a
// spare that the log names truthfully. No other name is left.
void TestFileHandler::lastingFailureKeepsOnlyWhatTheFolderLacks()
{
    // named and withoutHardLinks select the way files are put in place, emptyMarker the content of
    // one of them.
    QFETCH(bool, named);
    QFETCH(bool, withoutHardLinks);
    QFETCH(bool, emptyMarker);
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    const auto restoreRoad = qScopeGuard([] {
        ETSafeFile::setFaultForTests(std::nullopt);
        ETSafeFile::setNamedTemporaryFilesForTests(false);
    });
    const QString folder = path("stapel");
    const QStringList order{QStringLiteral("Offline2.clt"), QStringLiteral("00000000.txt"), QStringLiteral("order.txt")};
    // Earlier and new content differ by the word in front, as in "neu order.txt", so the bytes
    // tell which version holds a name. With emptyMarker both versions of Offline2.clt are empty
    // and cannot be told apart.
    const auto bytes = [emptyMarker](const QString &name, const QByteArray &age) {
        return emptyMarker && name == QLatin1String("Offline2.clt") ? QByteArray() : age + ' ' + name.toUtf8();
    };
    QList<ETFileHandler::FileContent> files;
    for (const QString &name : order)
        files.append({QFileInfo(folder + QLatin1Char('/') + name), bytes(name, "neu")});
    const auto earlier = [&bytes](const QString &name) { return bytes(name, "früher"); };
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    // As in filesThatBelongTogether(), the counter says how many name changes succeed first. Here
    // the ones after it fail as well, including those needed to undo the earlier steps.
    int failures = 0;
    for (;; ++failures) {
        QVERIFY2(failures < 40, "a step still fails");
        // A lasting failure may leave spares and new files behind, so each round has to start from
        // a folder built anew.
        QDir(folder).removeRecursively();
        for (const QString &name : order)
            QVERIFY(LumoTest::writeFile(folder + QLatin1Char('/') + name, earlier(name)));
        ETSafeFile::Fault fault{folder + QLatin1Char('/'), -1, EIO};
        fault.nameChangesBeforeFailure = failures;
        fault.failureLasts = true;
        fault.withoutHardLinks = withoutHardLinks;
        ETSafeFile::setFaultForTests(fault);
        // Created for each round, so that it holds the messages of this one call and the count of
        // spares can be compared with them.
        LumoTest::MessageRecorder log;
        const bool written = m_handler.writeFiles(files);
        // The fault goes off before the checks and before the next round clears the folder, for
        // which it is no longer wanted.
        ETSafeFile::setFaultForTests(std::nullopt);
        if (written)
            break;
        const QString step = QStringLiteral("step %1: %2").arg(failures).arg(FileTree::entries(folder).join(u", "));
        const QStringList told = log.texts(QtWarningMsg);
        // A tally of names: what is explained below gets removed, and whatever remains at the end
        // is a leftover.
        QStringList left = FileTree::entries(folder);
        qsizetype kept = 0;
        for (const QString &name : order) {
            const QString target = folder + QLatin1Char('/') + name;
            left.removeOne(name);
            // The earlier file is still, or again, under its own name, so no spare is due. An
            // empty Offline2.clt meets this with the new file as well, as its content is the same.
            if (QFileInfo::exists(target) && FileTree::read(target) == earlier(name))
                continue;
            // The new file or nothing holds the name; the earlier file is kept aside, and said so.
            QVERIFY2(!QFileInfo::exists(target) || FileTree::read(target) == bytes(name, "neu"), qPrintable(step));
            // A spare is the full name, a dot and six letters or digits, as in order.txt.a1B2c3.
            // The name is escaped because its own dot would match any character in the pattern.
            const QStringList spares = left.filter(QRegularExpression(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                                                          .arg(QRegularExpression::escape(name))));
            QVERIFY2(spares.size() == 1, qPrintable(step));
            QCOMPARE(FileTree::read(folder + QLatin1Char('/') + spares.first()), earlier(name));
            // The log is how somebody finds the earlier file again, so the message has to give the
            // target, the system's reason and the spare's real path.
            QVERIFY2(told.contains(QStringLiteral("The earlier file %1 could not be put back (%2); it is kept as %3")
                                       .arg(target, reason, folder + QLatin1Char('/') + spares.first())),
                     qPrintable(step + QLatin1Char('\n') + told.join(QLatin1Char('\n'))));
            left.removeOne(spares.first());
            ++kept;
        }
        QVERIFY2(left.isEmpty(), qPrintable(step));
        // As many messages as spares: the log must not announce a file as kept aside when it is
        // back in its place.
        QCOMPARE(told.filter(QStringLiteral("could not be put back")).size(), kept);
    }
    // More failing rounds than files means that at least one file takes more than one name change,
    // so failures in the middle of a replacement were covered.
    QVERIFY2(failures > order.size(), qPrintable(QString::number(failures)));
}

void TestFileHandler::uniqueFileName_data()
{
    // 60 characters, longer than the 50 that the row "long name cut" expects to be kept of it. The
    // row with the free long name shows that cutting starts when a counter is needed.
    const QString longBase(60, QLatin1Char('x'));
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free name unchanged") << QStringList() << "photo.jpg" << "photo.jpg";
    QTest::newRow("free long name unchanged") << QStringList() << longBase + ".jpg" << longBase + ".jpg";
    QTest::newRow("first counter") << QStringList{"photo.jpg"} << "photo.jpg" << "photo_1.jpg";
    QTest::newRow("taken counters skipped") << QStringList{"photo.jpg", "photo_1.jpg", "photo_2.jpg"}
                                            << "photo.jpg" << "photo_3.jpg";
    // A number after an underscore is taken as the counter and continued: card_3 leads to card_4,
    // not to card_3_1.
    QTest::newRow("counts on from the name") << QStringList{"card_3.jpg"} << "card_3.jpg" << "card_4.jpg";
    // A name without suffix gets its counter followed by a dot, which is left at the end.
    QTest::newRow("no suffix") << QStringList{"readme"} << "readme" << "readme_1.";
    QTest::newRow("long name cut") << QStringList{longBase + ".jpg"} << longBase + ".jpg"
                                   << QString(50, QLatin1Char('x')) + "_1.jpg";
    QTest::newRow("last dot splits") << QStringList{"a.b.png"} << "a.b.png" << "a.b_1.png";
    // Building the name with chained QString::arg() calls would take the %2 and %3 in it for
    // placeholders and replace them.
    QTest::newRow("percent signs stay text") << QStringList{"50%2%3.jpg"} << "50%2%3.jpg" << "50%2%3_1.jpg";
}

void TestFileHandler::uniqueFileName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    for (const QString &name : existing)
        QVERIFY(LumoTest::writeFile(path(name), "x"));
    // The wanted file need not exist. The answer is a full path in the same folder, not a bare
    // name.
    QCOMPARE(m_handler.uniqueFileName(QFileInfo(path(wanted))).absoluteFilePath(), path(expected));
}

void TestFileHandler::readOnlyBits()
{
    // Qt reports WriteUser for whoever runs the test (root may write anything); the mode bits
    // are owner, group and others.
    const QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QVERIFY(LumoTest::writeFile(path("folder/a.txt"), "a"));
    QVERIFY(LumoTest::writeFile(path("folder/b.txt"), "b"));
    // Gives group and others write permission whatever the umask left, so that the check after
    // setDirectoryReadOnly() sees all three bits disappear.
    QFile::setPermissions(path("folder/a.txt"), QFile::permissions(path("folder/a.txt")) | writeBits);
    QVERIFY(QFile::permissions(path("folder/a.txt")) & QFileDevice::WriteOther);
    const QFileDevice::Permissions folderBefore = QFile::permissions(path("folder"));
    const QFileDevice::Permissions parentBefore = QFile::permissions(m_dir->path());

    m_handler.setDirectoryReadOnly(QDir(path("folder")), true);
    QCOMPARE(QFile::permissions(path("folder/a.txt")) & writeBits, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(path("folder/b.txt")) & writeBits, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(path("folder/a.txt")) & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
    // Neither the folder itself nor its parent change.
    QCOMPARE(QFile::permissions(path("folder")), folderBefore);
    QCOMPARE(QFile::permissions(m_dir->path()), parentBefore);

    // Lifting the protection gives write permission back to the owner alone; the bits of group and
    // others set earlier do not return.
    m_handler.setReadOnly(QFileInfo(path("folder/a.txt")), false);
    QCOMPARE(QFile::permissions(path("folder/a.txt")) & writeBits, QFileDevice::WriteOwner);
    // A link is left alone: its permissions are those of what it points to.
    QVERIFY(QFile::link(path("folder/a.txt"), path("folder/link.txt")));
    m_handler.setReadOnly(QFileInfo(path("folder/link.txt")), true);
    // The target of the link still has its owner's write bit, so the call did not reach through
    // the link.
    QCOMPARE(QFile::permissions(path("folder/a.txt")) & writeBits, QFileDevice::WriteOwner);
    m_handler.setReadOnly(QFileInfo(path("folder/missing.txt")), true);
    QVERIFY(!QFileInfo::exists(path("folder/missing.txt")));
}

void TestFileHandler::readTextFile()
{
    // Line ends of both kinds become a single \n, the empty line in the middle stays, and the line
    // end after the last line is dropped.
    QVERIFY(LumoTest::writeFile(path("t.txt"), "first\r\nsecond\n\nlast\r\n"));
    QCOMPARE(m_handler.readTextFile(QFileInfo(path("t.txt"))), QStringLiteral("first\nsecond\n\nlast"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Could not open file " + path("none.txt")));
    // A file that cannot be opened reads as an empty text, so the warning is what distinguishes it
    // from an empty file.
    QCOMPARE(m_handler.readTextFile(QFileInfo(path("none.txt"))), QString());
}

void TestFileHandler::htmlReferencesBecomeAbsolute()
{
    // Absolute paths and URLs already name their picture: they are never put into the folder.
    QVERIFY(LumoTest::writeFile(path("page/p.html"),
                                "<img src=\"a.png\"><img src= \"b.png\"><img src='c.png'>"
                                "<img src=\"/bilder/d.png\"><img src=\"file:///e.png\"><img src=\"https://x/f.png\">"));
    const QString folder = path("page");
    // A blank between "src=" and the quotation mark is accepted and not written back. A reference
    // in single quotes stays relative.
    QCOMPARE(m_handler.readHtmlWithAbsolutePaths(QFileInfo(path("page/p.html"))),
             QStringLiteral("<img src=\"%1/a.png\"><img src=\"%1/b.png\"><img src='c.png'>"
                            "<img src=\"/bilder/d.png\"><img src=\"file:///e.png\"><img src=\"https://x/f.png\">")
                 .arg(folder));
}

void TestFileHandler::treeCopy()
{
    QVERIFY(LumoTest::writeFile(path("s/a.jpg"), "a"));
    QVERIFY(LumoTest::writeFile(path("s/skip.txt"), "t"));
    QVERIFY(LumoTest::writeFile(path("s/sub/b.jpg"), "b"));
    // c.jpg matches the name filter, so its absence from the copy shows that the folder CVS is
    // skipped as a whole.
    QVERIFY(LumoTest::writeFile(path("s/CVS/c.jpg"), "cvs"));
    QVERIFY(LumoTest::writeFile(path("elsewhere/d.jpg"), "linked"));
    // Folders are created even if no file in them matches, as the expected listing shows for
    // empty/inner.
    QVERIFY(QDir().mkpath(path("s/empty/inner")));
    // A link to a folder is not followed: neither "link" nor the d.jpg behind it may appear in the
    // copy.
    QVERIFY(QFile::link(path("elsewhere"), path("s/link")));

    QProgressDialog dialog;
    QVERIFY(m_handler.copyTreeWithProgress(path("s"), path("t"), {QStringLiteral("*.jpg")}, &dialog));
    // The progress range counts the files to copy, here a.jpg and sub/b.jpg; folders and filtered
    // files do not add to it.
    QCOMPARE(dialog.maximum(), 2);
    QCOMPARE(FileTree::entries(path("t")), QStringList({"a.jpg", "empty", "empty/inner", "sub", "sub/b.jpg"}));
    QCOMPARE(FileTree::read(path("t/sub/b.jpg")), QByteArray("b"));

    // A missing source is nothing to copy, not an error: the count is 0, the target is not
    // created, and the whole copy below succeeds, even without a dialog.
    QCOMPARE(m_handler.prepareTreeCopy(path("missing"), path("t2"), {}), 0);
    QVERIFY(!QFileInfo::exists(path("t2")));
    QVERIFY(m_handler.copyTreeWithProgress(path("missing"), path("t2"), {}, nullptr));
}

void TestFileHandler::treeCopyCancelled()
{
    QVERIFY(LumoTest::writeFile(path("s/a.jpg"), "a"));
    QVERIFY(LumoTest::writeFile(path("s/b.jpg"), "b"));
    QVERIFY(LumoTest::writeFile(path("s/sub/c.jpg"), "c"));
    QProgressDialog dialog;
    // Cancelled before the start, so the outcome does not depend on how fast the files are copied.
    dialog.cancel();
    QVERIFY(!m_handler.copyTreeWithProgress(path("s"), path("t"), {}, &dialog));
    // One file copied, then the walk stopped; the folders were all made beforehand.
    QCOMPARE(FileTree::entries(path("t")).filter(QStringLiteral(".jpg")).size(), 1);
    QVERIFY(QFileInfo(path("t/sub")).isDir());
}

void TestFileHandler::removeRecursively()
{
    QVERIFY(LumoTest::writeFile(path("pool/00000001.JPG"), "p"));
    // Read-only pictures are removed all the same; removeRecursivelyKeepsProtectedText() covers
    // the one kind of file that protection saves.
    makeReadOnly(path("pool/00000001.JPG"));
    QVERIFY(LumoTest::writeFile(path("pool/notes.txt"), "n"));
    QVERIFY(LumoTest::writeFile(path("pool/sub/deeper/x.png"), "x"));
    QVERIFY(LumoTest::writeFile(path("outside/keep.jpg"), "k"));
    // Links to a folder and to a file: removing must take the links away and leave what they point
    // to.
    QVERIFY(QFile::link(path("outside"), path("pool/linked")));
    QVERIFY(QFile::link(path("outside/keep.jpg"), path("pool/linked.jpg")));

    m_handler.removeDirectoryRecursively(path("pool"));
    QVERIFY(!QFileInfo::exists(path("pool")));
    QCOMPARE(FileTree::entries(path("outside")), QStringList({"keep.jpg"}));
    // Setting permissions through a link would act on its target, so the mode of the file outside
    // is checked as well as its existence.
    QVERIFY(QFile::permissions(path("outside/keep.jpg")) & QFileDevice::WriteOwner);
}

void TestFileHandler::removeRecursivelyKeepsProtectedText()
{
    QVERIFY(LumoTest::writeFile(path("pool/a.jpg"), "p"));
    makeReadOnly(path("pool/a.jpg"));
    QVERIFY(LumoTest::writeFile(path("pool/protected.txt"), "t"));
    makeReadOnly(path("pool/protected.txt"));
    QVERIFY(LumoTest::writeFile(path("pool/free.txt"), "f"));
    // Both conditions are needed to survive: the read-only a.jpg and the writable free.txt are
    // removed, while the read-only protected.txt stays and keeps its folder.
    m_handler.removeDirectoryRecursively(path("pool"));
    QCOMPARE(FileTree::entries(path("pool")), QStringList({"protected.txt"}));
}

void TestFileHandler::removeRecursivelyLeavesOtherNamesAlone()
{
    // Prepared files with modes of their own, and a folder of hard links to them, as an
    // order CD's content or a kept upload holds: the links go, the files stay as they were.
    const QMap<QString, uint> prepared{{QStringLiteral("I.jpg"), 0644u},
                                       {QStringLiteral("I_1.JPG"), 0444u},
                                       {QStringLiteral("scan.tif"), 0600u},
                                       {QStringLiteral("page.pdf"), 0640u}};
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it) {
        const QString file = path(QStringLiteral("pool/") + it.key());
        QVERIFY(LumoTest::writeFile(file, it.key().toUtf8()));
        // Sets the mode exactly, independent of the umask. It follows the writing, since the file
        // with 0444 could otherwise not be filled by an ordinary user.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), it.value()) == 0);
        for (const QString &link : {QStringLiteral("cd/"), QStringLiteral("cd/order/")}) {
            QVERIFY(QDir().mkpath(path(link)));
            // A hard link shares its mode with the file it was made of. Making a link writable
            // before deleting it would therefore change the prepared file, which the comparison of
            // modes below would reveal.
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(path(link + it.key())).constData()) == 0);
        }
    }
    m_handler.removeDirectoryRecursively(path("cd"));
    QVERIFY(!QFileInfo::exists(path("cd")));
    // Names and modes are compared in one map, so a file missing from the pool shows here as well.
    QCOMPARE(FileTree::fileModes(path("pool")), prepared);
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it)
        QCOMPARE(FileTree::read(path(QStringLiteral("pool/") + it.key())), it.key().toUtf8());

    // A folder without write permission: removing its entries needs it, not their files.
    QVERIFY(QDir().mkpath(path("locked")));
    QVERIFY(::link(QFile::encodeName(path("pool/I_1.JPG")).constData(),
                   QFile::encodeName(path("locked/I_1.JPG")).constData()) == 0);
    // Deleting an entry takes write permission on the folder, which 0500 denies to its owner
    // unless that is root. The handler has to open the folder for this without touching the modes
    // of the files.
    QVERIFY(::chmod(QFile::encodeName(path("locked")).constData(), 0500) == 0);
    m_handler.removeDirectoryRecursively(path("locked"));
    QVERIFY(!QFileInfo::exists(path("locked")));
    QCOMPARE(FileTree::fileModes(path("pool")), prepared);

    // A folder that stays (it keeps a protected text) keeps its mode as well.
    QVERIFY(LumoTest::writeFile(path("kept/protected.txt"), "t"));
    makeReadOnly(path("kept/protected.txt"));
    QVERIFY(::link(QFile::encodeName(path("pool/I.jpg")).constData(),
                   QFile::encodeName(path("kept/I.jpg")).constData()) == 0);
    QVERIFY(::chmod(QFile::encodeName(path("kept")).constData(), 0500) == 0);
    m_handler.removeDirectoryRecursively(path("kept"));
    // The link is gone although the folder was closed, so the mode must have been opened in
    // between for an ordinary user; the check below demands that it is 0500 again.
    QCOMPARE(FileTree::entries(path("kept")), QStringList({"protected.txt"}));
    QCOMPARE(FileTree::fileModes(path("pool")), prepared);
    struct stat kept;
    QVERIFY(::lstat(QFile::encodeName(path("kept")).constData(), &kept) == 0);
    QCOMPARE(uint(kept.st_mode & 07777), 0500u);
    // Opens the folder again so that the temporary folder can delete its content at the end.
    QVERIFY(::chmod(QFile::encodeName(path("kept")).constData(), 0700) == 0);
}

void TestFileHandler::jpegSaveAndConvert()
{
    // An image without pixels is refused, and the next check shows that no empty file is left
    // under the name.
    QVERIFY(!m_handler.saveQImageAsJPEG(QImage(), QFileInfo(path("null.jpg"))));
    QVERIFY(!QFileInfo::exists(path("null.jpg")));

    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(m_handler.saveQImageAsJPEG(image, QFileInfo(path("out.jpg"))));
    QImageReader reader(path("out.jpg"));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(40, 20));

    QVERIFY(image.save(path("in.png")));
    QVERIFY(m_handler.makePath(path("conv")));
    QVERIFY(m_handler.convertToJpeg(QFileInfo(path("in.png")), QFileInfo(path("conv/in.jpg"))));
    QCOMPARE(QImageReader(path("conv/in.jpg")).format(), QByteArray("jpeg"));
    // A JPEG source is copied as it is.
    QVERIFY(m_handler.convertToJpeg(QFileInfo(path("out.jpg")), QFileInfo(path("conv/copy.jpg"))));
    // Equal bytes prove a plain copy, since decoding and encoding again would give a different
    // file.
    QCOMPARE(FileTree::read(path("conv/copy.jpg")), FileTree::read(path("out.jpg")));
    QVERIFY(!m_handler.convertToJpeg(QFileInfo(path("in.txt")), QFileInfo(path("conv/bad.jpg"))));
}

void TestFileHandler::jpegSaveWritesExif()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ETExifInfo exif;
    exif.make = "Camera";
    exif.dateTime = "2015:05:05 05:05:05";
    // Written as a fact about the picture; the size check at the end shows that the 40 by 20
    // pixels are not turned for it.
    exif.orientation = 6;
    // The size written is the saved picture's, whatever the record said.
    exif.width = 4000;
    exif.height = 3000;
    QVERIFY(m_handler.saveQImageAsJPEG(image, QFileInfo(path("exif.jpg")), exif));
    const WrittenExif written = readWrittenExif(path("exif.jpg"));
    QVERIFY(written.read);
    QCOMPARE(written.info.make, QByteArray("Camera"));
    QCOMPARE(written.info.dateTime, QByteArray("2015:05:05 05:05:05"));
    QCOMPARE(written.info.orientation, 6);
    QCOMPARE(written.exifImageWidth, 40);
    QCOMPARE(QImageReader(path("exif.jpg")).size(), QSize(40, 20));

    QVERIFY(m_handler.saveQImageAsJPEG(image, QFileInfo(path("plain.jpg"))));
    // A JPEG's EXIF block begins with "Exif" and two zero bytes. The length 6 keeps the zeros,
    // which would otherwise end the search text. Without EXIF facts handed in, no such block may
    // be written.
    QVERIFY(!FileTree::read(path("plain.jpg")).contains(QByteArray("Exif\0\0", 6)));
}

void TestFileHandler::convertKeepsTheSourcesExif()
{
    QVERIFY(LumoTest::writeFile(path("scan.tif"), cameraTiff()));
    // Makes sure that the hand-built TIFF can be decoded here, so that a failure below points to
    // the conversion and not to the fixture.
    QCOMPARE(QImageReader(path("scan.tif")).size(), QSize(4, 2));
    QVERIFY(m_handler.convertToJpeg(QFileInfo(path("scan.tif")), QFileInfo(path("scan.jpg"))));
    const WrittenExif written = readWrittenExif(path("scan.jpg"));
    QVERIFY(written.read);
    QCOMPARE(written.info.make, QByteArray("Scanner Maker"));
    QCOMPARE(written.info.model, QByteArray("Flatbed 9"));
    QCOMPARE(written.info.dateTime, QByteArray("2012:12:12 12:12:12"));
    // The pixels stay as stored; the orientation kept with them turns them when shown.
    QCOMPARE(written.info.orientation, 6);
    QCOMPARE(QSize(written.info.width, written.info.height), QSize(4, 2));
    QImageReader reader(path("scan.jpg"));
    // With orientation 6 applied the picture would be 2 by 4, and pixel (3, 1) would lie outside
    // it.
    reader.setAutoTransform(false);
    const QImage converted = reader.read();
    // One pixel from the red left half and one from the blue right half. JPEG is lossy, so the
    // colours are checked against 200 and not for the full 255.
    QVERIFY(qRed(converted.pixel(0, 0)) > 200 && qBlue(converted.pixel(3, 1)) > 200);

    // A JPEG source under another suffix is re-encoded with its EXIF facts.
    QVERIFY(LumoTest::writeFile(path("camera.jpe"), JpegFixture::standardJpeg()));
    QVERIFY(m_handler.convertToJpeg(QFileInfo(path("camera.jpe")), QFileInfo(path("camera.jpg"))));
    QCOMPARE(readWrittenExif(path("camera.jpg")).info.make, JpegFixture::StandardFacts::make());

    QImage png(6, 4, QImage::Format_RGB32);
    png.fill(Qt::yellow);
    QVERIFY(png.save(path("plain.png")));
    QVERIFY(m_handler.convertToJpeg(QFileInfo(path("plain.png")), QFileInfo(path("plain.jpg"))));
    // A source without EXIF facts must not gain an empty or invented block by being converted.
    QVERIFY(!FileTree::read(path("plain.jpg")).contains(QByteArray("Exif\0\0", 6)));

    // A FIFO is no picture: it must not block the conversion.
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    QVERIFY(!m_handler.convertToJpeg(QFileInfo(path("pipe.png")), QFileInfo(path("pipe.jpg"))));
    QVERIFY(!QFileInfo::exists(path("pipe.jpg")));
}

// Compares pure calculations with worked results. The slots share no state and need no folder, so
// they can run in any order.
class TestMath : public QObject
{
    Q_OBJECT
private slots:
    void centerInRect();
    void rotatePoint_data();
    void rotatePoint();
    void rotateRect_data();
    void rotateRect();
    void rotateRectRefusesOddAngles();
    void scales();
    void randomStringStaysInTable();
};

void TestMath::centerInRect()
{
    // Half of the free space goes before the rectangle, in whole numbers: 10 + (100 - 41) / 2 = 10
    // + 29 = 39 and 20 + (50 - 20) / 2 = 35.
    QCOMPARE(ETMath::centerInRect(QRect(10, 20, 100, 50), QSize(41, 20)), QPoint(39, 35));
    // A size larger than the rectangle sticks out on both sides: (10 - 13) / 2 is -1.5, cut toward
    // zero to -1.
    QCOMPARE(ETMath::centerInRect(QRect(0, 0, 10, 10), QSize(13, 13)), QPoint(-1, -1));
}

void TestMath::rotatePoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QPoint>("expected");
    // With y pointing down as on the screen, a positive angle turns clockwise: a point to the
    // right of the centre moves below it.
    QTest::newRow("quarter turn") << QPoint(10, 0) << 90.0 << QPoint(0, 0) << QPoint(0, 10);
    QTest::newRow("back a quarter") << QPoint(10, 0) << -90.0 << QPoint(0, 0) << QPoint(0, -10);
    QTest::newRow("cut toward zero") << QPoint(10, 0) << 45.0 << QPoint(0, 0) << QPoint(7, 7);
    // 10 * cos 45° is about 7.07. Rounding down would give -8 on this side, so the pair of rows
    // tells cutting from rounding down.
    QTest::newRow("negative cut toward zero") << QPoint(-10, 0) << 45.0 << QPoint(0, 0) << QPoint(-7, -7);
    // The offset from the centre, (5, 0), turns into (-5, 0), and adding the centre (10, 5) gives
    // (5, 5).
    QTest::newRow("about a centre") << QPoint(15, 5) << 180.0 << QPoint(10, 5) << QPoint(5, 5);
}

void TestMath::rotatePoint()
{
    QFETCH(QPoint, point);
    QFETCH(double, degrees);
    QFETCH(QPoint, centre);
    QFETCH(QPoint, expected);
    QCOMPARE(ETMath::rotatePoint(point, degrees, centre), expected);
    // The polygon has to agree with the single point and keep its number of points, even when two
    // of them coincide.
    QCOMPARE(ETMath::rotatePolygon(QPolygon({point, point}), degrees, centre), QPolygon({expected, expected}));
}

void TestMath::rotateRect_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<QRect>("expected");
    // The turned rectangle has its sides exchanged and lies around the old centre (49, 24): left
    // 49 - 25 = 24, top 24 - 50 = -26.
    QTest::newRow("-90") << -90 << QRect(24, -26, 50, 100);
    QTest::newRow("90") << 90 << QRect(24, -26, 50, 100);
    QTest::newRow("-270") << -270 << QRect(24, -26, 50, 100);
    // Qt's integer centre of the rectangle is (49, 24), so even a half turn moves it.
    QTest::newRow("180") << 180 << QRect(-1, -1, 100, 50);
    // The same calculation without a turn: 49 - 50 = -1 and 24 - 25 = -1. Angle 0 is thus no
    // exception and shifts the rectangle too.
    QTest::newRow("0") << 0 << QRect(-1, -1, 100, 50);
}

void TestMath::rotateRect()
{
    QFETCH(int, degrees);
    QFETCH(QRect, expected);
    QCOMPARE(ETMath::rotateRect(QRect(0, 0, 100, 50), degrees), expected);
}

void TestMath::rotateRectRefusesOddAngles()
{
    QTest::ignoreMessage(QtWarningMsg, "Fehler ETMath::rotateRect( 45 ): Winkel ist ungültig");
    // An angle that is no multiple of 90 degrees logs the warning and gives the rectangle back as
    // it was, without the shift by one seen for 0 and 180.
    QCOMPARE(ETMath::rotateRect(QRect(0, 0, 100, 50), 45), QRect(0, 0, 100, 50));
}

void TestMath::scales()
{
    // The smaller of the two ratios counts, so that both sides fit: 100 / 200 = 0.5 against 100 /
    // 100 = 1. In the next check the height decides, with 200 / 400 against 300 / 100.
    QCOMPARE(ETMath::fitScale(QSize(200, 100), QSize(100, 100)), 0.5);
    QCOMPARE(ETMath::fitScale(QSize(100, 400), QSize(300, 200)), 0.5);
    QCOMPARE(ETMath::metersToInches(0.0254), 1.0);
}

void TestMath::randomStringStaysInTable()
{
    // 24 capital letters: L and W are missing and must not turn up in a result.
    const QString table = QStringLiteral("ABCDEFGHIJKMNOPQRSTUVXYZ");
    QCOMPARE(ETMath::randomString(0), QString());
    ETMath::randomize();
    QSet<QChar> seen;
    // 2000 strings of 5 letters are 10000 draws, about 417 for each of the 24 letters if they are
    // drawn evenly. A letter absent by chance is so unlikely that its absence means it cannot be
    // reached.
    for (int i = 0; i < 2000; ++i) {
        const QString s = ETMath::randomString(5);
        QCOMPARE(s.size(), 5);
        for (QChar c : s) {
            QVERIFY2(table.contains(c), qPrintable(s));
            seen.insert(c);
        }
    }
    // Every letter of the table is reachable.
    QCOMPARE(seen.size(), table.size());
}

LUMO_TEST(TestFileHandler)
LUMO_TEST(TestMath)
#include "tst_filehandler.moc"
