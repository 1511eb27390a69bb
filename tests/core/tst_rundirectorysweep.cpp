#include "deadfoldermarker.h"
#include "filetreeutil.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etfolderlock.h"
#include "core/etrundirectory.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// What killed processes leave in the temporary folder is removed when the next run
// directory is made; what belongs to running processes stays.
class TestRunDirectorySweep : public QObject
{
    Q_OBJECT
private slots:
    void staleRunDirectoriesRemoved();
    void everyStartSweeps();
};

void TestRunDirectorySweep::staleRunDirectoriesRemoved()
{
    const QString temp = QDir::tempPath();
    const QString stale = temp + QStringLiteral("/lumo-Stale1");
    QVERIFY(LumoTest::writeFile(stale + QStringLiteral("/image/00000001.jpg"), "a customer's photo"));
    QVERIFY(LumoTest::writeDeadFolderMarker(stale));
    const QString live = temp + QStringLiteral("/lumo-Live01");
    QVERIFY(QDir().mkpath(live));
    ETFolderLock running;
    QVERIFY(running.lock(live));
    const QString unmarked = temp + QStringLiteral("/lumo-NoMrk1");
    QVERIFY(QDir().mkpath(unmarked));

    ETRunDirectory::resetForTests();
    const QString runDirectory = ETRunDirectory::path();
    QVERIFY(!runDirectory.isEmpty());
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo(live).isDir());
    QVERIFY(QFileInfo(unmarked).isDir());

    // The new run directory names this process.
    qint64 pid = 0;
    QLockFile marker(runDirectory + QLatin1Char('/') + ETFolderLock::markerName());
    QVERIFY(marker.getLockInfo(&pid, nullptr, nullptr));
    QCOMPARE(pid, QCoreApplication::applicationPid());

    ETRunDirectory::resetForTests();
    QVERIFY(!QFileInfo::exists(runDirectory));
    running.unlock();
    QVERIFY(QDir(live).removeRecursively());
    QVERIFY(QDir(unmarked).removeRecursively());
}

// A start that makes no run directory of its own (a resumed upload reads the files its
// record kept) still removes what a crashed run left; the kept files stay as they were.
void TestRunDirectorySweep::everyStartSweeps()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString temp = base.filePath(QStringLiteral("tmp"));
    const QString stale = temp + QStringLiteral("/lumo-Crash1");
    const QString prepared = stale + QStringLiteral("/image/I.jpg");
    QVERIFY(LumoTest::writeFile(prepared, "a prepared print"));
    QVERIFY(LumoTest::writeDeadFolderMarker(stale));
    // The upload's record kept a link to the prepared file.
    const QString kept = base.filePath(QStringLiteral("resume/1/files/I.jpg"));
    QVERIFY(QDir().mkpath(QFileInfo(kept).absolutePath()));
    QVERIFY(::link(QFile::encodeName(prepared).constData(), QFile::encodeName(kept).constData()) == 0);
    QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0640) == 0);
    const QString live = temp + QStringLiteral("/lumo-Live02");
    QVERIFY(QDir().mkpath(live));
    ETFolderLock running;
    QVERIFY(running.lock(live));
    const QString unmarked = temp + QStringLiteral("/lumo-NoMrk2");
    QVERIFY(QDir().mkpath(unmarked));
    const QString checked = base.filePath(QStringLiteral("checked"));
    QVERIFY(QDir().mkpath(checked));

    // A start that checks a folder and ends makes no run directory.
    QProcess lumo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    lumo.start(LumoTest::lumoBinary(), {QStringLiteral("-c"), checked});
    QVERIFY(lumo.waitForFinished(60000));
    QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumo.exitCode(), 0);

    QVERIFY(!QFileInfo::exists(stale));
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("lumo-Live02"), QStringLiteral("lumo-NoMrk2")}));
    QCOMPARE(FileTree::read(kept), QByteArray("a prepared print"));
    struct stat status;
    QVERIFY(::lstat(QFile::encodeName(kept).constData(), &status) == 0);
    QCOMPARE(uint(status.st_mode & 07777), 0640u);
    QCOMPARE(uint(status.st_nlink), 1u);
}

LUMO_TEST(TestRunDirectorySweep)
#include "tst_rundirectorysweep.moc"
