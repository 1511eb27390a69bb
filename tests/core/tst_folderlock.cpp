/*
 * Checks the lock that marks a folder as in use, and the sweep that deletes folders whose owner
 * has gone. One test takes, contests and releases the lock on a real folder. The other runs once
 * per data row: it builds a folder of the row's kind beside an outside folder, sweeps the parent,
 * then compares the count, the folder and the outside files with what the row expects.
 */
#include "deadfoldermarker.h"
#include "filetreeutil.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etfolderlock.h"

#include <QTemporaryDir>

class TestFolderLock : public QObject
{
    Q_OBJECT
private slots:
    void lockHoldsTheFolder();
    void removeStale_data();
    void removeStale();
};

void TestFolderLock::lockHoldsTheFolder()
{
    QTemporaryDir dir;
    ETFolderLock first;
    QVERIFY(first.lock(dir.path()));
    QVERIFY(QFileInfo::exists(dir.filePath(ETFolderLock::markerName())));
    // This process still runs: the folder is neither free nor stale.
    ETFolderLock second;
    QVERIFY(!second.lock(dir.path()));
    // Swapping the six random characters for X's gives a template this folder fits, so the 0 comes
    // from the held lock and not from a name mismatch.
    QCOMPARE(ETFolderLock::removeStale(QFileInfo(dir.path()).absolutePath(),
                                       QFileInfo(dir.path()).fileName().chopped(6) + QStringLiteral("XXXXXX")),
             0);
    QVERIFY(QFileInfo::exists(dir.path()));
    first.unlock();
    QVERIFY(!QFileInfo::exists(dir.filePath(ETFolderLock::markerName())));
    QVERIFY(second.lock(dir.path()));
}

void TestFolderLock::removeStale_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by a killed process") << "dead" << "lumo-Ab12Cd" << true;
    QTest::newRow("of a running process") << "live" << "lumo-Ab12Cd" << false;
    QTest::newRow("without marker") << "none" << "lumo-Ab12Cd" << false;
    // Five characters where the template has six X's, so even a dead marker does not get it
    // removed.
    QTest::newRow("name off the template") << "dead" << "lumo-Ab12C" << false;
    QTest::newRow("name with more after it") << "dead" << "lumo-Ab12Cd-x" << false;
    QTest::newRow("link to a stale folder") << "link" << "lumo-Ab12Cd" << false;
    QTest::newRow("marker is a link") << "marker-link" << "lumo-Ab12Cd" << false;
    QTest::newRow("stale, holding a link out") << "dead-with-link" << "lumo-Ab12Cd" << true;
}

void TestFolderLock::removeStale()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString parent = dir.filePath(QStringLiteral("tmp"));
    const QString folder = parent + QLatin1Char('/') + name;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(LumoTest::writeFile(outside + QStringLiteral("/photo.jpg"), "keep"));
    // The outside folder looks stale too, so a sweep that followed a link into it would be caught
    // by the last check.
    QVERIFY(LumoTest::writeDeadFolderMarker(outside));

    // Declared at function level so that the live row's lock object outlives the sweep.
    ETFolderLock running;
    if (kind == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(parent));
        QVERIFY(QFile::link(outside, folder));
    } else {
        QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/image/00000001.jpg"), "a photo"));
    }
    // The prefix covers both "dead" and "dead-with-link".
    if (kind.startsWith(QLatin1String("dead")))
        QVERIFY(LumoTest::writeDeadFolderMarker(folder));
    if (kind == QLatin1String("live"))
        QVERIFY(running.lock(folder));
    if (kind == QLatin1String("marker-link"))
        QVERIFY(QFile::link(outside + QLatin1Char('/') + ETFolderLock::markerName(),
                            folder + QLatin1Char('/') + ETFolderLock::markerName()));
    if (kind == QLatin1String("dead-with-link"))
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/link")));

    QCOMPARE(ETFolderLock::removeStale(parent, QStringLiteral("lumo-XXXXXX")), removed ? 1 : 0);
    // exists() follows links and is false for a dangling one, so isSymLink() still finds a link
    // whose target has gone.
    QCOMPARE(QFileInfo::exists(folder) || QFileInfo(folder).isSymLink(), !removed);
    QCOMPARE(FileTree::entries(outside), QStringList({ETFolderLock::markerName(), "photo.jpg"}));
}

LUMO_TEST(TestFolderLock)
#include "tst_folderlock.moc"
