/*
 * Checks how the disk pool names and numbers files, where it puts its folders and what it deletes,
 * and that pools of two processes stay apart. Most slots of TestPool work on the pool within their
 * own process. The last one starts this same test program twice for TestPoolChild: an environment
 * variable hands over the temporary folder, a tagged line on the child's output names its pool
 * file, and a line on its input lets it finish. Both sides rely on that order, because the files
 * are compared while the two children still wait.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etrundirectory.h"
#include "items/etimagediskhandlingpool.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Set for a child process of TestPool: the temporary folder the children share.
const char *const sharedTempVariable = "LUMO_POOL_CHILD_TMP";
// Marks the one output line the parent needs, since a child's other output arrives on the same
// channel; child and parent must use the same tag.
const QByteArray poolFileTag = "POOLFILE:";

// Compares path text without resolving links. The added slash keeps a sibling out: /tmp/ab is not
// inside /tmp/a, and a folder is not inside itself.
bool isInside(const QString &path, const QString &folder)
{
    return QFileInfo(path).absoluteFilePath().startsWith(QFileInfo(folder).absoluteFilePath() + QLatin1Char('/'));
}

} // namespace

class TestPool : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void names_data();
    void names();
    void idsCountFromOne();
    void foldersLiveInTheRunDirectory();
    void workFolderOverride();
    void uniqueFileInfoAvoidsTakenNames();
    void freeNumberedFileSkipsTakenNumbers();
    void removeFoldersKeepsOverride();
    void twoProcessesNeverShareAPoolFile();
};

// Qt Test calls this before each test function, so every slot fetches instance() after the reset
// and counts ids from 1 again.
void TestPool::init()
{
    ETImageDiskHandlingPool::resetForTests();
}

// Ids are padded with zeros to eight digits, and a longer one keeps all its digits: 17 gives
// 00000017, while 123456789 stays as it is. The JPEG name depends on the id alone, so the suffix
// tif still yields 00000017.jpg.
void TestPool::names_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("poolName");
    QTest::addColumn<QString>("jpgName");
    QTest::newRow("photo 17") << 17 << "tif" << "00000017.tif" << "00000017.jpg";
    QTest::newRow("first") << 1 << "jpg" << "00000001.jpg" << "00000001.jpg";
    QTest::newRow("eight digits") << 12345678 << "png" << "12345678.png" << "12345678.jpg";
    QTest::newRow("wider than eight") << 123456789 << "bmp" << "123456789.bmp" << "123456789.jpg";
}

void TestPool::names()
{
    QFETCH(int, id);
    QFETCH(QString, suffix);
    QFETCH(QString, poolName);
    QFETCH(QString, jpgName);
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    const QFileInfo file = pool->poolFileInfo(id, suffix);
    QCOMPARE(file.fileName(), poolName);
    QCOMPARE(file.absolutePath(), pool->imageDir().absolutePath());
    QCOMPARE(pool->jpgName(id), jpgName);
    // The numbered name is the unpadded form: 17 with tif gives 17.tif, against 00000017.tif in
    // the pool.
    QCOMPARE(pool->numberedName(id, suffix), QString::number(id) + QLatin1Char('.') + suffix);
}

void TestPool::idsCountFromOne()
{
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    QCOMPARE(pool->nextId(), 1);
    QCOMPARE(pool->nextId(), 2);
    QCOMPARE(pool->idName(2), QStringLiteral("00000002"));
}

void TestPool::foldersLiveInTheRunDirectory()
{
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    const QString runDirectory = ETRunDirectory::path();
    QVERIFY(!runDirectory.isEmpty());
    const QFileDevice::Permissions permissions = QFile::permissions(runDirectory);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Compared with the whole mask, so all three owner rights must be present, not just one of
    // them.
    QCOMPARE(permissions & owner, owner);
    QCOMPARE(int(permissions & 0x00ff), 0); // nothing for group and others
    const QList<QPair<QDir, QString>> folders = {
        {pool->imageDir(), "image"}, {pool->basketDir(), "shopcart"}, {pool->workDir(), "tvl"}};
    for (const auto &[folder, name] : folders) {
        QVERIFY(folder.exists());
        QCOMPARE(folder.dirName(), name);
        // The parent of each folder must be the run directory itself; a folder nested deeper would
        // fail.
        QCOMPARE(QFileInfo(folder.absolutePath()).absolutePath(), QFileInfo(runDirectory).absoluteFilePath());
        QCOMPARE(int(QFile::permissions(folder.absolutePath()) & 0x00ff), 0);
    }
}

void TestPool::workFolderOverride()
{
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    QTemporaryDir outside;
    // Neither cd nor content exists yet, so the check below for a directory shows that the pool
    // creates the whole path.
    const QString override = outside.path() + QStringLiteral("/cd/content");
    pool->setWorkDir(QDir(override));
    QVERIFY(pool->hasWorkDir());
    QCOMPARE(pool->workDir().absolutePath(), override);
    QVERIFY(QFileInfo(override).isDir());
    QVERIFY(isInside(pool->uniqueFileInfo(QStringLiteral("a.jpg")).absoluteFilePath(), override));

    pool->clearWorkDir();
    QVERIFY(!pool->hasWorkDir());
    QVERIFY(isInside(pool->workDir().absolutePath(), ETRunDirectory::path()));
}

void TestPool::uniqueFileInfoAvoidsTakenNames()
{
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    const QFileInfo free = pool->uniqueFileInfo(QStringLiteral("fotobookitem.qpb"));
    QCOMPARE(free.fileName(), QStringLiteral("fotobookitem.qpb"));
    // The name counts as taken only once a file lies there, so the test writes one before asking
    // again.
    QVERIFY(LumoTest::writeFile(free.absoluteFilePath(), "taken"));
    // Only the file name of the argument matters: /elsewhere is dropped and the answer lies in the
    // work folder.
    const QFileInfo next = pool->uniqueFileInfo(QFileInfo(QStringLiteral("/elsewhere/fotobookitem.qpb")));
    QVERIFY(next.fileName() != free.fileName());
    QCOMPARE(next.absolutePath(), pool->workDir().absolutePath());
    QVERIFY(!next.exists());
}

void TestPool::freeNumberedFileSkipsTakenNumbers()
{
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    const QDir folder(ETRunDirectory::subDirectory(QStringLiteral("numbered")));
    QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("1.jpg")), "x"));
    // A link whose target is missing. QFileInfo::exists() reports false for it, yet the number 2
    // must count as taken, or a later write would go through the link.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("missing")), folder.filePath(QStringLiteral("2.jpg"))));
    QCOMPARE(pool->freeNumberedFile(folder, QStringLiteral("jpg")).fileName(), QStringLiteral("3.jpg"));
    // This test never writes 3.jpg, and still the next call moves on to 4. The count also runs on
    // across suffixes, so the first png gets 5 rather than 1.
    QCOMPARE(pool->freeNumberedFile(folder, QStringLiteral("jpg")).fileName(), QStringLiteral("4.jpg"));
    QCOMPARE(pool->freeNumberedFile(folder, QStringLiteral("png")).fileName(), QStringLiteral("5.png"));
}

void TestPool::removeFoldersKeepsOverride()
{
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    // One file goes into each folder, so the removal has to cope with folders that are not empty.
    QVERIFY(LumoTest::writeFile(pool->poolFileInfo(1, QStringLiteral("jpg")).absoluteFilePath(), "photo"));
    QVERIFY(LumoTest::writeFile(pool->basketDir().filePath(QStringLiteral("fotobookitem.qpb")), "project"));
    QVERIFY(LumoTest::writeFile(pool->workDir().filePath(QStringLiteral("order.txt")), "order"));
    const QString imageDir = pool->imageDir().absolutePath();
    const QString basketDir = pool->basketDir().absolutePath();
    // Read before setWorkDir(), because workDir() names the override from then on.
    const QString runWorkDir = pool->workDir().absolutePath();

    // A link inside the pool is removed, never followed.
    QTemporaryDir outside;
    const QString precious = outside.path() + QStringLiteral("/precious.jpg");
    QVERIFY(LumoTest::writeFile(precious, "keep"));
    QVERIFY(QFile::link(outside.path(), imageDir + QStringLiteral("/link")));

    // The override lies in the folder the link points to, so following the link would cost
    // book.pdf as well as precious.jpg.
    const QString override = outside.path() + QStringLiteral("/batch");
    pool->setWorkDir(QDir(override));
    QVERIFY(LumoTest::writeFile(pool->workDir().filePath(QStringLiteral("book.pdf")), "result"));

    pool->removeFolders();

    QVERIFY(!QFileInfo::exists(imageDir));
    QVERIFY(!QFileInfo::exists(basketDir));
    QVERIFY(!QFileInfo::exists(runWorkDir));
    QVERIFY(QFileInfo::exists(precious));
    QVERIFY(QFileInfo::exists(override + QStringLiteral("/book.pdf")));
    // Ends the override before its parent folder is deleted along with the QTemporaryDir at the
    // end of the function.
    pool->clearWorkDir();
}

// Both children count from 1 and so arrive at the same file name; only separate run directories
// under the shared folder keep the files apart.
void TestPool::twoProcessesNeverShareAPoolFile()
{
    QTemporaryDir sharedTemp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changes a copy of the environment that only the children receive, so TestPoolChild still
    // skips itself in an ordinary run.
    environment.insert(QString::fromLatin1(sharedTempVariable), sharedTemp.path());

    struct Child {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QString poolFile;
    };
    Child children[2];
    for (Child &child : children) {
        child.process->setProcessEnvironment(environment);
        child.process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("-class"),
                                                                         QStringLiteral("TestPoolChild")});
        QVERIFY(child.process->waitForStarted());
        // The child keeps its pool file until told to go on, so both files exist at once.
        while (child.poolFile.isEmpty()) {
            // Waits for a complete line, as readLine() could otherwise return half a path. The 30
            // seconds apply to each wait, and a child that ends early also makes the wait fail.
            if (!child.process->canReadLine())
                QVERIFY2(child.process->waitForReadyRead(30000), "the child never named its pool file");
            const QByteArray line = child.process->readLine().trimmed();
            if (line.startsWith(poolFileTag))
                child.poolFile = QString::fromLocal8Bit(line.mid(poolFileTag.size()));
        }
    }

    const QFileInfo first(children[0].poolFile);
    const QFileInfo second(children[1].poolFile);
    QCOMPARE(first.fileName(), QStringLiteral("00000001.jpg"));
    QCOMPARE(second.fileName(), QStringLiteral("00000001.jpg"));
    QVERIFY(first.absoluteFilePath() != second.absoluteFilePath());
    QVERIFY(isInside(first.absoluteFilePath(), sharedTemp.path()));
    QVERIFY(isInside(second.absoluteFilePath(), sharedTemp.path()));
    for (const Child &child : children) {
        QFile file(child.poolFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each file holds the process id of its writer, so a child that had overwritten the
        // other's file would show up here.
        QCOMPARE(file.readAll(), QByteArray::number(child.process->processId()));
    }

    for (Child &child : children) {
        child.process->write("go on\n");
        // Closing the channel ends the child's input, so its readLine() cannot go on waiting.
        child.process->closeWriteChannel();
        QVERIFY(child.process->waitForFinished(30000));
        QCOMPARE(child.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process->exitCode(), 0);
        // Its run directory went with it.
        QVERIFY(!QFileInfo::exists(child.poolFile));
    }
}

LUMO_TEST(TestPool)

// Runs only as a child of TestPool: puts item 1 into the pool inside the shared temporary
// folder, names the file and keeps it until its input says to go on.
class TestPoolChild : public QObject
{
    Q_OBJECT

private slots:
    void keepPoolFileUntilToldToGoOn();
};

void TestPoolChild::keepPoolFileUntilToldToGoOn()
{
    const QByteArray sharedTemp = qgetenv(sharedTempVariable);
    // Without the variable there is no parent to answer, and the read from the input below could
    // block.
    if (sharedTemp.isEmpty())
        QSKIP("runs as a child process of TestPool only");
    // Set before both resets and before the pool is first asked for a file, so that the run
    // directory is made in the shared folder, where the parent expects it.
    qputenv("TMPDIR", sharedTemp);
    ETRunDirectory::resetForTests();
    ETImageDiskHandlingPool::resetForTests();

    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    const QFileInfo poolFile = pool->poolFileInfo(pool->nextId(), QStringLiteral("jpg"));
    QVERIFY(LumoTest::writeFile(poolFile.absoluteFilePath(), QByteArray::number(qint64(getpid()))));
    QTextStream out(stdout);
    // Qt::endl also flushes. With a plain newline the path could stay in the buffer while this
    // process waits for its input and the parent waits for the path.
    out << poolFileTag << poolFile.absoluteFilePath() << Qt::endl;

    QFile input;
    QVERIFY(input.open(stdin, QIODevice::ReadOnly));
    // Returns on a line or at the end of the input, so the child also goes on if the parent dies.
    input.readLine();

    // The pool's folders lie in the run directory, so they go first and the directory after them;
    // the parent then checks that the pool file is gone.
    pool->removeFolders();
    ETRunDirectory::remove();
}

LUMO_TEST(TestPoolChild)
#include "tst_pool.moc"
