#include "deadfoldermarker.h"
#include "filetreeutil.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etfolderlock.h"
#include "core/etrundirectory.h"

#include <QCoreApplication>
#include <QLockFile>

// What killed processes leave in the temporary folder is removed when the next run
// directory is made; what belongs to running processes stays.
class TestRunDirectorySweep : public QObject
{
    Q_OBJECT
private slots:
    void staleRunDirectoriesRemoved();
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

LUMO_TEST(TestRunDirectorySweep)
#include "tst_rundirectorysweep.moc"
