#include "lumotest.h"
#include "rawnames.h"
#include "../items/photofixture.h"

#include "browse/etfoldermodel.h"
#include "browse/etfolderview.h"
#include "core/etconfiggeneral.h"
#include "core/etnamealias.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "ui/etrequestercontroller.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeView>
#include <QVBoxLayout>

#include <atomic>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A share that does not answer: the disk hook holds every reading thread that asks for the
// path until the test opens the gate. Held by the hook as well, since a reader may outlive
// the test that started it.
struct BlockedPath
{
    explicit BlockedPath(const QString &blocked)
        : path(blocked)
    {
    }
    const QString path;
    QSemaphore gate;
    std::atomic_bool waiting{false};
    // How often the path was asked.
    std::atomic_int asked{0};
    // Whether the disk was asked on the window's thread, for any path.
    std::atomic_bool onWindowThread{false};
};


// Clicks the row on its folder's icon. The rows lie as deep in the tree as the fixture lies in
// the machine's temporary folder: where the row would begin past the view's edge, its window
// is widened first. False when the row does not come into view.
bool clickRow(QTreeView *tree, const QModelIndex &index)
{
    tree->scrollTo(index);
    QWidget *window = tree->window();
    const int missing = tree->visualRect(index).left() + 100 - tree->viewport()->width();
    if (missing > 0)
        window->resize(window->width() + missing, window->height());
    if (!QTest::qWaitFor([&] { return tree->visualRect(index).right() < tree->viewport()->width(); }))
        return false;
    const QRect row = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 4, row.center().y()));
    return true;
}

} // namespace

class TestFolderView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void selectPathInNestedTree();
    void longNamesKeepTheirEnds();
    void refusesWhatIsNoFolder_data();
    void refusesWhatIsNoFolder();
    void listsVisibleFoldersOnly();
    void foldersOfPicturesInUseAreBold();
    void showsThePlacesOfPicturesOnly();
    void mountedDisksArePlaces_data();
    void mountedDisksArePlaces();
    void placesOfAMountTable();
    void escapesOfAMountTable_data();
    void escapesOfAMountTable();
    void manyEscapedMountPoints();
    void rowsHoldStillWhenFoldersAppear();
    void linksToFolders();
    void aShareThatDoesNotAnswerHoldsUpNothing();
    void aChosenFolderThatWentAwayIsTold();
    void aLookUpThatDoesNotAnswerGivesWay();
    void aLinkThatHangsHoldsUpOnlyItself();
    void anOverflowIsReadAFewAtATime();
    void anUnmountedDiskIsFollowed_data();
    void anUnmountedDiskIsFollowed();
    void anAutomountThatExpiresStays();
    void namesThatAreNoUtf8();
    void theFolderOfAliasesIsNeverShown();
    void foldersOfMediaArePlacesWhileTheyAreThere();
    void startFolder_data();
    void startFolder();

private:
    QString folder(const QString &relative);
    ETImage *picture(const QString &relative);
    // Waits until a read or look-up of the folder asked for since the last return to the event
    // loop has answered; false after five seconds.
    static bool waitForAnswer(ETFolderView &view, const QString &path);
    static ETFolderModel *model(ETFolderView &view);
    static QModelIndex indexOf(ETFolderView &view, const QString &path);
    // Blocks the reads of the path until the returned gate is opened (or the test ends).
    std::shared_ptr<BlockedPath> block(const QString &path);
    // Opens the rows of the tree down to the folder, each once it is there; false when one
    // does not come within five seconds.
    static bool openDownTo(ETFolderView &view, const QString &path);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<BlockedPath> m_blocked;
    // A gate the overflow test holds its readers at, released at the end of every test.
    std::shared_ptr<QSemaphore> m_crowdGate;
    // What a test mounted, unmounted at its end.
    QStringList m_mounted;
};

void TestFolderView::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFolderView::cleanup()
{
    ETFolderModel::setDiskHook({});
    ETFolderModel::setPatienceForTests(0);
    ETFolderModel::setEntryLimitForTests({}, 0);
    // A reader still held lets go.
    if (m_blocked)
        m_blocked->gate.release(1000);
    m_blocked.reset();
    if (m_crowdGate)
        m_crowdGate->release(100000);
    m_crowdGate.reset();
    for (const QString &point : std::as_const(m_mounted))
        ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    m_mounted.clear();
    ETFolderView::setMachineHook([] { return ETFolderView::Machine(); });
}

std::shared_ptr<BlockedPath> TestFolderView::block(const QString &path)
{
    m_blocked = std::make_shared<BlockedPath>(path);
    ETFolderModel::setDiskHook([blocked = m_blocked](const QString &asked) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            blocked->onWindowThread = true;
        if (asked != blocked->path)
            return 0;
        ++blocked->asked;
        blocked->waiting = true;
        blocked->gate.tryAcquire(1, 30000);
        return 0;
    });
    return m_blocked;
}

void TestFolderView::cleanupTestCase()
{
    PhotoFixture::restart();
}

ETFolderModel *TestFolderView::model(ETFolderView &view)
{
    return qobject_cast<ETFolderModel *>(view.treeView()->model());
}

QModelIndex TestFolderView::indexOf(ETFolderView &view, const QString &path)
{
    return model(view)->indexOf(path);
}

bool TestFolderView::waitForAnswer(ETFolderView &view, const QString &path)
{
    QSignalSpy answers(model(view), &ETFolderModel::folderRead);
    const auto answered = [&answers, &path] {
        return std::any_of(answers.cbegin(), answers.cend(),
                           [&path](const QList<QVariant> &answer) { return answer.first().toString() == path; });
    };
    for (int round = 0; round < 50 && !answered(); ++round)
        answers.wait(100);
    return answered();
}

bool TestFolderView::openDownTo(ETFolderView &view, const QString &path)
{
    QString way;
    for (const QString &name : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        way += QLatin1Char('/') + name;
        const QString parent = QFileInfo(way).path();
        if (!QTest::qWaitFor([&view, &parent] { return indexOf(view, parent).isValid(); }))
            return false;
        view.treeView()->expand(indexOf(view, parent));
    }
    return QTest::qWaitFor([&view, &way] { return indexOf(view, way).isValid(); });
}

QString TestFolderView::folder(const QString &relative)
{
    const QString path = QDir::cleanPath(m_dir->filePath(relative));
    QDir().mkpath(path);
    return path;
}

ETImage *TestFolderView::picture(const QString &relative)
{
    const QString path =
        PhotoFixture::writePicture(*m_dir, relative, PhotoFixture::markedPicture({8, 8}, Qt::magenta));
    return ETItemRegistry::imageForFile(QFileInfo(path));
}

void TestFolderView::selectPathInNestedTree()
{
    const QString deep = folder(QStringLiteral("a/b/c"));
    folder(QStringLiteral("a/other"));
    ETFolderView view;
    QAbstractItemModelTester tester(view.treeView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.resize(300, 400);
    view.show();
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    QVERIFY(view.selectPath(deep, true));
    QTRY_COMPARE(view.selectedPath(), deep);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().toString(), deep);
    // Every folder above it is open, so the selection can be seen.
    const QPersistentModelIndex current = view.treeView()->currentIndex();
    for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent())
        QVERIFY(view.treeView()->isExpanded(parent));
    QTRY_COMPARE(view.treeView()->model()->rowCount(current.parent()), 1);

    // Native separators and a trailing separator name the same folder; no second signal.
    QVERIFY(view.selectPath(QDir::toNativeSeparators(deep) + QLatin1Char('/'), false));
    QVERIFY(waitForAnswer(view, deep));
    QCOMPARE(view.selectedPath(), deep);
    QCOMPARE(selected.size(), 1);

    // The user's choice is reported with its path once it has answered.
    const QModelIndex parent = current.parent();
    view.treeView()->setCurrentIndex(parent);
    QTRY_COMPARE(selected.size(), 2);
    QCOMPARE(selected.last().first().toString(), QDir::cleanPath(m_dir->filePath(QStringLiteral("a/b"))));

    // Dragged out of the tree (into the book assistant's list), a folder is its file address.
    const std::unique_ptr<QMimeData> dragged(view.treeView()->model()->mimeData({parent}));
    QCOMPARE(dragged->urls(), QList<QUrl>({QUrl::fromLocalFile(QDir::cleanPath(m_dir->filePath(QStringLiteral("a/b"))))}));
}

void TestFolderView::longNamesKeepTheirEnds()
{
    // A project's side folder in a narrow tree, as in the book assistant.
    const QString side = folder(QStringLiteral("Meine Lumo Meravel_qpb-Dateien"));
    ETFolderView view;
    view.resize(600, 300);
    view.show();
    QVERIFY(view.selectPath(side, false));
    QTRY_COMPARE(view.selectedPath(), side);
    QTreeView *tree = view.treeView();
    const QPersistentModelIndex current = tree->currentIndex();
    const QString name = current.data().toString();
    QCOMPARE(name, QStringLiteral("Meine Lumo Meravel_qpb-Dateien"));
    QCOMPARE(current.data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(side));
    // Too long for its row: shortened in the middle, so that the end that tells it apart stays.
    tree->scrollTo(current);
    view.resize(tree->visualRect(current).left() + 150, 300);
    QTRY_VERIFY(tree->visualRect(current).right() < tree->viewport()->width());
    const QRect row = tree->visualRect(current);
    QVERIFY(tree->fontMetrics().horizontalAdvance(name) > row.width());
    const QString shown = tree->fontMetrics().elidedText(name, tree->textElideMode(), row.width());
    QVERIFY2(shown.startsWith(QStringLiteral("Mei")) && shown.endsWith(QStringLiteral("Dateien")), qPrintable(shown));
}

void TestFolderView::refusesWhatIsNoFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing") << "no/such/folder";
    QTest::newRow("file") << "a/p.jpg";
    QTest::newRow("empty") << "";
}

void TestFolderView::refusesWhatIsNoFolder()
{
    QFETCH(QString, relative);
    picture(QStringLiteral("a/p.jpg"));
    ETFolderView view;
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    const QString path = relative.isEmpty() ? QString() : m_dir->filePath(relative);
    QCOMPARE(view.selectPath(path, true), !relative.isEmpty());
    if (!relative.isEmpty())
        QVERIFY(waitForAnswer(view, path));
    QVERIFY(view.selectedPath().isEmpty());
    QCOMPARE(selected.size(), 0);
    // A request of the program is no choice of the customer's: no box.
    QCoreApplication::processEvents();
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    ETRequesterController::clearAnswers();
    // Neither it nor the way to it is shown.
    QVERIFY(!indexOf(view, path).isValid());
    QVERIFY(!indexOf(view, m_dir->filePath(QStringLiteral("a"))).isValid());
}

void TestFolderView::listsVisibleFoldersOnly()
{
    folder(QStringLiteral("top/visible"));
    const QString hidden = folder(QStringLiteral("top/.hidden"));
    picture(QStringLiteral("top/p.jpg"));
    ETFolderView view;
    const QString top = QDir::cleanPath(m_dir->filePath(QStringLiteral("top")));
    QVERIFY(view.selectPath(top, true));
    QTRY_COMPARE(view.selectedPath(), top);
    QAbstractItemModel *model = view.treeView()->model();
    // Held across the event loop: the folders are read in the background.
    const QPersistentModelIndex index = view.treeView()->currentIndex();
    QTRY_COMPARE(model->rowCount(index), 1);
    QCOMPARE(model->index(0, 0, index).data().toString(), QStringLiteral("visible"));

    // A hidden folder asked for by name is shown with the way to it.
    QVERIFY(view.selectPath(hidden, true));
    QTRY_COMPARE(view.selectedPath(), hidden);
    QCOMPARE(model->rowCount(index), 2);
}

void TestFolderView::foldersOfPicturesInUseAreBold()
{
    ETImage *first = picture(QStringLiteral("a/b/c/one.jpg"));
    ETFolderView view;
    ETImage *second = picture(QStringLiteral("a/d/two.jpg"));
    folder(QStringLiteral("a/e"));
    const QString a = QDir::cleanPath(m_dir->filePath(QStringLiteral("a")));
    const QString c = a + QStringLiteral("/b/c");
    const QString d = a + QStringLiteral("/d");
    QVERIFY(view.selectPath(c, true));
    QTRY_COMPARE(view.selectedPath(), c);

    first->addUsage(1);
    QTRY_VERIFY(view.isBold(c));
    for (const QString &path : {a + QStringLiteral("/b"), a, m_dir->path(), QDir::rootPath()})
        QVERIFY2(view.isBold(path), qPrintable(path));
    QVERIFY(!view.isBold(d));
    QVERIFY(!view.isBold(a + QStringLiteral("/e")));
    const QFont font = view.treeView()->currentIndex().data(Qt::FontRole).value<QFont>();
    QVERIFY(font.bold());

    // A picture registered after the tree was made is watched as well.
    second->addUsage(2);
    QTRY_VERIFY(view.isBold(d));
    first->addUsage(-1);
    QTRY_VERIFY(!view.isBold(c));
    QVERIFY(!view.isBold(a + QStringLiteral("/b")));
    QVERIFY(view.isBold(a));
    QVERIFY(!view.treeView()->currentIndex().data(Qt::FontRole).value<QFont>().bold());

    // The editors reset the counts when they load a document: nothing stays bold.
    second->resetUsage();
    QTRY_VERIFY(!view.isBold(a));
}

void TestFolderView::showsThePlacesOfPicturesOnly()
{
    ETFolderView view;
    view.resize(300, 400);
    view.show();
    const QString home = QDir::homePath();
    QVERIFY(view.selectPath(home, true));
    QTRY_COMPARE(view.selectedPath(), home);
    QAbstractItemModel *model = view.treeView()->model();
    const QPersistentModelIndex root = model->index(0, 0);
    QCOMPARE(root.data(ETFolderModel::PathRole).toString(), QDir::rootPath());
    // Below the root only the way home (and the mount points of removable media).
    QTRY_VERIFY(model->rowCount(root) > 0);
    QStringList shown;
    for (int row = 0; row < model->rowCount(root); ++row)
        shown << model->index(row, 0, root).data().toString();
    const QString firstStep = home.section(QLatin1Char('/'), 1, 1);
    QVERIFY2(shown.contains(firstStep), qPrintable(shown.join(QLatin1Char(','))));
    for (const QString &system : {QStringLiteral("usr"), QStringLiteral("etc"), QStringLiteral("proc")})
        QVERIFY2(!shown.contains(system), qPrintable(shown.join(QLatin1Char(','))));

    // Beside the way home, the temporary folder (where other programs make and remove their
    // folders while the customer looks) stays out of the tree.
    const QPersistentModelIndex parent = view.treeView()->currentIndex().parent();
    QCOMPARE(parent.data(ETFolderModel::PathRole).toString(), QFileInfo(home).absolutePath());
    TestFolderView::model(view)->read(QFileInfo(home).absolutePath());
    QVERIFY(waitForAnswer(view, QFileInfo(home).absolutePath()));
    QCOMPARE(model->rowCount(parent), 1);
    QCOMPARE(model->index(0, 0, parent).data().toString(), QFileInfo(home).fileName());
    QVERIFY(QFileInfo(QDir::tempPath()).absolutePath() == QFileInfo(home).absolutePath());

    // A folder chosen elsewhere is shown with the way to it.
    QVERIFY(view.selectPath(folder(QStringLiteral("extern")), true));
    QTRY_COMPARE(view.selectedPath(), QDir::cleanPath(m_dir->filePath(QStringLiteral("extern"))));
}

void TestFolderView::mountedDisksArePlaces_data()
{
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("place");
    QTest::newRow("second disk") << QStringLiteral("/data") << QByteArray("ext4") << true;
    QTest::newRow("network share") << QStringLiteral("/srvshare/photos") << QByteArray("cifs") << true;
    QTest::newRow("NFS below home") << QStringLiteral("/home/anna/nas") << QByteArray("nfs4") << true;
    QTest::newRow("removable medium") << QStringLiteral("/run/media/anna/CARD") << QByteArray("vfat") << true;
    QTest::newRow("trailing slash") << QStringLiteral("/data/") << QByteArray("xfs") << true;
    QTest::newRow("root") << QStringLiteral("/") << QByteArray("ext4") << false;
    QTest::newRow("boot") << QStringLiteral("/boot") << QByteArray("ext2") << false;
    QTest::newRow("EFI") << QStringLiteral("/boot/efi") << QByteArray("vfat") << false;
    QTest::newRow("proc") << QStringLiteral("/proc") << QByteArray("proc") << false;
    QTest::newRow("sys") << QStringLiteral("/sys/fs/cgroup") << QByteArray("cgroup2") << false;
    QTest::newRow("dev") << QStringLiteral("/dev/shm") << QByteArray("tmpfs") << false;
    QTest::newRow("run") << QStringLiteral("/run/user/1000") << QByteArray("tmpfs") << false;
    QTest::newRow("run lock on a disk") << QStringLiteral("/run/lock") << QByteArray("ext4") << false;
    QTest::newRow("var on its own disk") << QStringLiteral("/var") << QByteArray("ext4") << false;
    QTest::newRow("memory file system") << QStringLiteral("/scratch") << QByteArray("tmpfs") << false;
    QTest::newRow("snap package") << QStringLiteral("/media/snap") << QByteArray("squashfs") << false;
    QTest::newRow("relative") << QStringLiteral("data") << QByteArray("ext4") << false;
    QTest::newRow("phones and cameras of the desktop") << QStringLiteral("/run/user/1000/gvfs")
                                                       << QByteArray("fuse.gvfsd-fuse") << true;
    QTest::newRow("document portal") << QStringLiteral("/run/user/1000/doc") << QByteArray("fuse.portal") << false;
    QTest::newRow("disk below opt") << QStringLiteral("/opt/fotos") << QByteArray("ext4") << true;
    QTest::newRow("opt itself") << QStringLiteral("/opt") << QByteArray("ext4") << false;
    QTest::newRow("share below tmp") << QStringLiteral("/tmp/nas") << QByteArray("cifs") << true;
    QTest::newRow("tmp on a disk") << QStringLiteral("/tmp") << QByteArray("ext4") << false;
    QTest::newRow("running program below tmp") << QStringLiteral("/tmp/.mount_Viewer") << QByteArray("fuse.Viewer")
                                               << false;
    QTest::newRow("nix store") << QStringLiteral("/nix/store") << QByteArray("ext4") << false;
    QTest::newRow("guix store") << QStringLiteral("/gnu/store") << QByteArray("ext4") << false;
}

void TestFolderView::placesOfAMountTable()
{
    // As the kernel writes it, the blank of a mount point escaped.
    const QByteArray table = "/dev/sda2 / ext4 rw,relatime 0 0\n"
                             "proc /proc proc rw,nosuid 0 0\n"
                             "tmpfs /run/user/1000 tmpfs rw,nosuid 0 0\n"
                             "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw,nosuid,nodev 0 0\n"
                             "/dev/sdb1 /media/anna/Meine\\040Karte vfat rw 0 0\n"
                             "/dev/sdc1 /opt/fotos ext4 rw 0 0\n"
                             "//nas/bilder /tmp/nas cifs rw 0 0\n"
                             "/dev/sda3 /nix/store ext4 ro,relatime 0 0\n"
                             "/dev/sda3 /nix/store ext4 ro,relatime 0 0\n"
                             "/dev/sdc1 /opt/fotos ext4 rw 0 0\n"
                             "broken line\n";
    QCOMPARE(ETFolderView::picturePlaces(table),
             QStringList({QStringLiteral("/run/user/1000/gvfs"), QStringLiteral("/media/anna/Meine Karte"),
                          QStringLiteral("/opt/fotos"), QStringLiteral("/tmp/nas")}));
}

void TestFolderView::mountedDisksArePlaces()
{
    QFETCH(QString, mountPoint);
    QFETCH(QByteArray, type);
    QFETCH(bool, place);
    QCOMPARE(ETFolderView::isPicturePlace(mountPoint, type), place);
}

void TestFolderView::escapesOfAMountTable_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("mountPoint");
    QTest::newRow("blank") << QByteArray("/data/Meine\\040Bilder") << QStringLiteral("/data/Meine Bilder");
    QTest::newRow("tab") << QByteArray("/data/a\\011b") << QStringLiteral("/data/a\tb");
    QTest::newRow("newline") << QByteArray("/data/a\\012b") << QStringLiteral("/data/a\nb");
    QTest::newRow("backslash") << QByteArray("/data/a\\134040") << QStringLiteral("/data/a\\040");
    QTest::newRow("bytes of a name") << QByteArray("/data/K\\303\\244se") << QStringLiteral("/data/K\u00e4se");
    QTest::newRow("cut at the end") << QByteArray("/data/a\\04") << QStringLiteral("/data/a\\04");
    QTest::newRow("backslash at the end") << QByteArray("/data/a\\") << QStringLiteral("/data/a\\");
    QTest::newRow("no octal digit") << QByteArray("/data/a\\08x") << QStringLiteral("/data/a\\08x");
    QTest::newRow("nines") << QByteArray("/data/a\\999") << QStringLiteral("/data/a\\999");
    QTest::newRow("past a byte") << QByteArray("/data/a\\777") << QStringLiteral("/data/a\\777");
    QTest::newRow("many") << "/data/" + QByteArray("\\040").repeated(64 * 1024) + "x"
                          << "/data/" + QString(64 * 1024, QLatin1Char(' ')) + "x";
}

void TestFolderView::escapesOfAMountTable()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, mountPoint);
    QCOMPARE(ETFolderView::picturePlaces("/dev/sdb1 " + field + " ext4 rw 0 0\n"), QStringList({mountPoint}));
}

void TestFolderView::manyEscapedMountPoints()
{
    // 64 mount points of 4096 escaped blanks each: every one of them decoded whole.
    QByteArray table;
    QStringList expected;
    for (int line = 0; line < 64; ++line) {
        const QByteArray number = QByteArray::number(line);
        table += "/dev/sdb" + number + " /data/" + number + '/' + QByteArray("\\040").repeated(4096) + " ext4 rw 0 0\n";
        expected.append(QStringLiteral("/data/") + QString::fromLatin1(number) + QLatin1Char('/') + QString(4096, QLatin1Char(' ')));
    }
    QCOMPARE(ETFolderView::picturePlaces(table), expected);
}

void TestFolderView::rowsHoldStillWhenFoldersAppear()
{
    for (int i = 10; i < 60; ++i)
        folder(QStringLiteral("base/f%1").arg(i));
    const QString base = QDir::cleanPath(m_dir->filePath(QStringLiteral("base")));
    ETFolderView view;
    QAbstractItemModelTester tester(view.treeView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.selectPath(base, true));
    QTRY_COMPARE(view.selectedPath(), base);
    QAbstractItemModel *model = view.treeView()->model();
    const QPersistentModelIndex parent = view.treeView()->currentIndex();
    QTRY_COMPARE(model->rowCount(parent), 50);
    // The tree sorts the folders as they are read.
    QCOMPARE(model->index(20, 0, parent).data().toString(), QStringLiteral("f30"));
    const QPersistentModelIndex f30 = model->index(20, 0, parent);
    view.treeView()->scrollTo(f30, QAbstractItemView::PositionAtTop);
    const QPoint top(5, view.treeView()->visualRect(f30).center().y());
    QCOMPARE(view.treeView()->indexAt(top).data().toString(), QStringLiteral("f30"));

    // New folders sorted above and one removed above: the row shown stays where it was.
    folder(QStringLiteral("base/f05"));
    folder(QStringLiteral("base/f06"));
    QTRY_COMPARE(model->rowCount(parent), 52);
    QTRY_COMPARE(model->index(0, 0, parent).data().toString(), QStringLiteral("f05"));
    QCOMPARE(view.treeView()->indexAt(top).data().toString(), QStringLiteral("f30"));
    QVERIFY(QDir(base + QStringLiteral("/f12")).removeRecursively());
    QTRY_COMPARE(model->rowCount(parent), 51);
    QCOMPARE(view.treeView()->indexAt(top).data().toString(), QStringLiteral("f30"));
    // A file that comes is no folder of the tree.
    PhotoFixture::writePicture(*m_dir, QStringLiteral("base/p.jpg"), PhotoFixture::markedPicture({8, 8}, Qt::blue));
    folder(QStringLiteral("base/f99"));
    QTRY_COMPARE(model->rowCount(parent), 52);
    QCOMPARE(model->index(51, 0, parent).data().toString(), QStringLiteral("f99"));
}

void TestFolderView::linksToFolders()
{
    const QString base = folder(QStringLiteral("base"));
    folder(QStringLiteral("base/plain"));
    const QString target = folder(QStringLiteral("elsewhere/target"));
    const QString link = base + QStringLiteral("/link");
    QVERIFY(QFile::link(target, link));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere")), base + QStringLiteral("/broken")));
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("elsewhere/p.jpg"),
                                                    PhotoFixture::markedPicture({8, 8}, Qt::red));
    QVERIFY(QFile::link(file, base + QStringLiteral("/tofile")));
    // Following the link to the folder does not answer until the test says so.
    const std::shared_ptr<BlockedPath> following = block(link);
    ETFolderView view;
    QVERIFY(view.selectPath(base, true));
    QTRY_COMPARE(view.selectedPath(), base);
    QAbstractItemModel *model = view.treeView()->model();
    const QPersistentModelIndex index = view.treeView()->currentIndex();
    // The folders are shown while the link is followed.
    QTRY_VERIFY(following->waiting);
    QTRY_COMPARE(model->rowCount(index), 1);
    QCOMPARE(model->index(0, 0, index).data().toString(), QStringLiteral("plain"));
    following->gate.release();
    // A link that leads to a folder is one; a broken link and a link to a file are not.
    QTRY_COMPARE(model->rowCount(index), 2);
    QCOMPARE(model->index(0, 0, index).data().toString(), QStringLiteral("link"));
    QCOMPARE(model->index(0, 0, index).data(ETFolderModel::PathRole).toString(), link);
}

void TestFolderView::aShareThatDoesNotAnswerHoldsUpNothing()
{
    const QString local = folder(QStringLiteral("local"));
    folder(QStringLiteral("local/sub"));
    const QString share = folder(QStringLiteral("share"));
    folder(QStringLiteral("share/Sommer"));
    // The share does not answer until the test says so; the disk is asked on no other thread
    // than a reader's.
    const std::shared_ptr<BlockedPath> blocked = block(share);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new ETFolderView(&window);
    auto *button = new QPushButton(QStringLiteral("Projekt öffnen"), &window);
    layout->addWidget(view);
    layout->addWidget(button);
    window.resize(300, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy selected(view, &ETFolderView::nodeSelected);
    QVERIFY(view->selectPath(m_dir->path(), true));
    QTRY_COMPARE(view->selectedPath(), m_dir->path());
    QTreeView *tree = view->treeView();
    QTRY_VERIFY(indexOf(*view, share).isValid());
    const QPersistentModelIndex shareRow = indexOf(*view, share);
    selected.clear();

    // The customer clicks the share: it is looked at away from the window, which goes on.
    QVERIFY(clickRow(tree, shareRow));
    QCOMPARE(tree->currentIndex(), QModelIndex(shareRow));
    QTRY_VERIFY(blocked->waiting);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTimer::singleShot(0, button, [button] { button->click(); });
    QTRY_COMPARE(clicked.size(), 1);
    QTRY_VERIFY(shareRow.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Noch nicht verfügbar")));
    QVERIFY(shareRow.data(Qt::ForegroundRole).isValid());
    // Other folders are read meanwhile; the share's pictures are not asked for yet.
    const QPersistentModelIndex localRow = indexOf(*view, local);
    tree->expand(localRow);
    QTRY_COMPARE(tree->model()->rowCount(localRow), 1);
    QCOMPARE(selected.size(), 0);

    // Once it answers it is reported and shown as any folder, with its own folders.
    blocked->gate.release();
    QTRY_COMPARE(selected.size(), 1);
    QCOMPARE(selected.last().first().toString(), share);
    QCOMPARE(shareRow.data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(share));
    QVERIFY(!shareRow.data(Qt::ForegroundRole).isValid());
    QCOMPARE(tree->model()->rowCount(shareRow), 1);
    QCOMPARE(tree->model()->index(0, 0, shareRow).data().toString(), QStringLiteral("Sommer"));
    QVERIFY(!blocked->onWindowThread);
}

void TestFolderView::aChosenFolderThatWentAwayIsTold()
{
    // A share behind a link: the link stays in its folder when the share goes away.
    const QString target = folder(QStringLiteral("elsewhere/nas"));
    const QString share = m_dir->filePath(QStringLiteral("share"));
    QVERIFY(QFile::link(target, share));
    ETFolderView view;
    view.resize(300, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    QSignalSpy unavailable(&view, &ETFolderView::nodeUnavailable);
    QVERIFY(view.selectPath(m_dir->path(), true));
    QTRY_COMPARE(view.selectedPath(), m_dir->path());
    QTRY_VERIFY(indexOf(view, share).isValid());
    const QPersistentModelIndex shareRow = indexOf(view, share);
    selected.clear();
    ETRequesterController::clearRecordedBoxes();

    // The customer clicks it while it does not answer; it is gone when it answers at last.
    ETFolderModel::setPatienceForTests(60000);
    const std::shared_ptr<BlockedPath> blocked = block(share);
    QTreeView *tree = view.treeView();
    QVERIFY(clickRow(tree, shareRow));
    QTRY_VERIFY(blocked->waiting);
    QVERIFY(QDir(target).removeRecursively());
    blocked->gate.release();
    // Said once, where its pictures would be; no box waits for the customer.
    QTRY_COMPARE(unavailable.size(), 1);
    QCOMPARE(unavailable.first().first().toString(), share);
    const QString notice = unavailable.first().last().toString();
    QVERIFY2(notice.contains(QDir::toNativeSeparators(share)), qPrintable(notice));
    QVERIFY(notice.contains(QStringLiteral("konnte nicht geöffnet werden")));
    QCOMPARE(selected.size(), 0);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestFolderView::aLookUpThatDoesNotAnswerGivesWay()
{
    const QString slow = folder(QStringLiteral("nas/fotos"));
    const QString local = folder(QStringLiteral("local"));
    const std::shared_ptr<BlockedPath> blocked = block(slow);
    ETFolderView view;
    view.show();
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    // The start asks for the last folder, on a share that does not answer.
    QVERIFY(view.selectFirstFolder({slow, local}, true));
    QTRY_VERIFY(blocked->waiting);
    QVERIFY(!indexOf(view, slow).isValid());
    QCOMPARE(selected.size(), 0);
    // A later request is served meanwhile, and stays when the share answers at last.
    QVERIFY(view.selectPath(local, true));
    QTRY_COMPARE(view.selectedPath(), local);
    blocked->gate.release();
    QVERIFY(waitForAnswer(view, slow));
    QCOMPARE(view.selectedPath(), local);
    QCOMPARE(selected.size(), 1);
}

void TestFolderView::aLinkThatHangsHoldsUpOnlyItself()
{
    // A customer's folder with a link into a share that does not answer.
    const QString place = folder(QStringLiteral("place"));
    folder(QStringLiteral("place/a"));
    const QString link = place + QStringLiteral("/toShare");
    QVERIFY(QFile::link(folder(QStringLiteral("share")), link));
    const std::shared_ptr<BlockedPath> following = block(link);
    ETFolderView view;
    view.show();
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    QVERIFY(view.selectPath(place, true));
    QTRY_COMPARE(view.selectedPath(), place);
    QTRY_VERIFY(following->waiting);
    QAbstractItemModel *model = view.treeView()->model();
    const QPersistentModelIndex row = view.treeView()->currentIndex();
    QTRY_COMPARE(model->rowCount(row), 1);

    // Folders come and go meanwhile, and the later reads say so.
    folder(QStringLiteral("place/b"));
    QTRY_COMPARE(model->rowCount(row), 2);
    TestFolderView::model(view)->read(place);
    QVERIFY(waitForAnswer(view, place));
    // The customer goes away and comes back: the folder is shown again.
    view.treeView()->setCurrentIndex(model->index(0, 0, row));
    QTRY_COMPARE(selected.size(), 2);
    view.treeView()->setCurrentIndex(row);
    QTRY_COMPARE(selected.size(), 3);
    QCOMPARE(selected.last().first().toString(), place);
    // The link was asked once, whatever was read since.
    QCOMPARE(following->asked.load(), 1);

    following->gate.release();
    QTRY_COMPARE(model->rowCount(row), 3);
    QCOMPARE(model->index(2, 0, row).data().toString(), QStringLiteral("toShare"));
}

void TestFolderView::anOverflowIsReadAFewAtATime()
{
    // Forty folders read and watched.
    const QString many = folder(QStringLiteral("many"));
    for (int i = 0; i < 40; ++i)
        folder(QStringLiteral("many/f%1").arg(i, 2, 10, QLatin1Char('0')));
    ETFolderView view;
    QVERIFY(view.selectPath(many, true));
    QTRY_COMPARE(view.selectedPath(), many);
    QTRY_COMPARE(view.treeView()->model()->rowCount(view.treeView()->currentIndex()), 40);
    QSignalSpy answers(model(view), &ETFolderModel::folderRead);
    QSet<QString> watched;
    for (int i = 0; i < 40; ++i) {
        watched.insert(many + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0')));
        model(view)->read(many + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    const auto allAnswered = [&answers, &watched] {
        QSet<QString> answered;
        for (const QList<QVariant> &answer : std::as_const(answers))
            answered.insert(answer.first().toString());
        return answered.contains(watched);
    };
    QTRY_VERIFY(allAnswered());

    // From now on the readers of those folders wait at a gate, and their number is counted.
    // No reader is taken for one that does not answer within the test.
    ETFolderModel::setPatienceForTests(600000);
    struct Crowd
    {
        std::atomic_int inside{0};
        std::atomic_int most{0};
        std::atomic_int entered{0};
    };
    auto crowd = std::make_shared<Crowd>();
    m_crowdGate = std::make_shared<QSemaphore>();
    const QString prefix = many + QLatin1Char('/');
    ETFolderModel::setDiskHook([crowd, gate = m_crowdGate, prefix](const QString &path) {
        if (!path.startsWith(prefix))
            return 0;
        ++crowd->entered;
        const int now = ++crowd->inside;
        for (int most = crowd->most; now > most && !crowd->most.compare_exchange_weak(most, now);) {
        }
        gate->tryAcquire(1, 30000);
        --crowd->inside;
        return 0;
    });

    // More changes than the watch can queue, before the window's thread reads any of them.
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    QVERIFY(limit.open(QIODevice::ReadOnly));
    const int queued = limit.readAll().trimmed().toInt();
    QVERIFY(queued > 0);
    const QByteArray here = QFile::encodeName(many + QStringLiteral("/.here"));
    const QByteArray there = QFile::encodeName(many + QStringLiteral("/.there"));
    const int fd = ::open(here.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // Each move is two changes.
    for (int i = 0; i <= queued / 4 + 1; ++i) {
        QCOMPARE(::rename(here.constData(), there.constData()), 0);
        QCOMPARE(::rename(there.constData(), here.constData()), 0);
    }
    QTRY_COMPARE(crowd->inside.load(), ETFolderModel::kMaxReaders);
    m_crowdGate->release(100000);
    // Every watched folder is read again, never more than a few at once.
    QTRY_COMPARE(crowd->entered.load(), 40);
    QCOMPARE(crowd->most.load(), ETFolderModel::kMaxReaders);
}

void TestFolderView::anUnmountedDiskIsFollowed_data()
{
    // A memory disk tells the watches of its folders that it goes; a folder mounted on
    // another one with `mount --bind` tells nobody, only the mount table changes.
    QTest::addColumn<bool>("bind");
    QTest::newRow("disk") << false;
    QTest::newRow("bind mount") << true;
}

void TestFolderView::anUnmountedDiskIsFollowed()
{
    QFETCH(bool, bind);
    const QString card = folder(QStringLiteral("media/KAMERA"));
    const QString source = folder(QStringLiteral("karte"));
    const QByteArray cardName = QFile::encodeName(card);
    const int mounted = bind ? ::mount(QFile::encodeName(source).constData(), cardName.constData(), nullptr, MS_BIND, nullptr)
                             : ::mount("lumo-test", cardName.constData(), "tmpfs", 0, "size=1m");
    if (mounted != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(errno))));
    m_mounted << card;
    QVERIFY(QDir().mkpath(card + QStringLiteral("/DCIM/100CANON")));
    const QString open = card + QStringLiteral("/DCIM/100CANON");
    // The tree's own mount table, which the kernel would change at the unmount; the memory
    // disk is left out of it, so that only the watches can tell.
    auto table = std::make_shared<QByteArray>(bind ? "lumo-test " + cardName + " ext4 rw 0 0\n" : QByteArray());
    ETFolderView::setMachineHook([table] { return ETFolderView::Machine{*table, {}}; });
    ETFolderView view;
    view.show();
    QSignalSpy unavailable(&view, &ETFolderView::nodeUnavailable);
    QVERIFY(view.selectPath(open, true));
    QTRY_COMPARE(view.selectedPath(), open);
    // The folders on the way are read and watched before the disk goes.
    QTRY_COMPARE(view.treeView()->model()->rowCount(indexOf(view, card)), 1);
    QTRY_COMPARE(view.treeView()->model()->rowCount(indexOf(view, card + QStringLiteral("/DCIM"))), 1);

    // Detached: a reader of the tree may have one of its folders open at this moment, which
    // would make a plain unmount fail as busy; the disk still goes once that reader is done.
    QCOMPARE(::umount2(cardName.constData(), MNT_DETACH), 0);
    m_mounted.clear();
    table->clear();
    view.readMountTable();
    // What is at the mount point now is shown; the folder shown before is no more, and the
    // list of its pictures says so.
    QTRY_VERIFY(!indexOf(view, card + QStringLiteral("/DCIM")).isValid());
    QVERIFY(indexOf(view, card).isValid());
    QTRY_COMPARE(unavailable.size(), 1);
    QCOMPARE(unavailable.first().first().toString(), open);
    // The mount table tells at once that the disk went. The watches of a memory disk may be
    // overtaken by a read of the tree that was under way and finds the folder gone: then the
    // customer is told that the folder went.
    const QString told = unavailable.first().last().toString();
    QVERIFY2(bind ? told.contains(QStringLiteral("Datenträger")) : told.contains(QStringLiteral("entfernt")),
             qPrintable(told));
    QVERIFY(view.selectedPath().isEmpty());
    QCOMPARE(unavailable.size(), 1);
}

void TestFolderView::anAutomountThatExpiresStays()
{
    // A share an automounter mounted below its own mount ("/net" with the hosts' shares), a
    // memory disk here; it expires unused, and the automounter's mount stays in the table.
    const QString automount = folder(QStringLiteral("net"));
    const QString share = folder(QStringLiteral("net/host"));
    const QByteArray shareName = QFile::encodeName(share);
    if (::mount("lumo-test", shareName.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(errno))));
    m_mounted << share;
    const QString open = share + QStringLiteral("/fotos");
    QVERIFY(QDir().mkpath(open));
    const QByteArray automounter = "-hosts " + QFile::encodeName(automount) + " autofs rw,fd=7,indirect 0 0\n";
    auto table = std::make_shared<QByteArray>(automounter + "host:/ " + shareName + " nfs rw 0 0\n");
    ETFolderView::setMachineHook([table] { return ETFolderView::Machine{*table, {}}; });
    ETFolderView view;
    view.show();
    QSignalSpy unavailable(&view, &ETFolderView::nodeUnavailable);
    QSignalSpy unmounted(model(view), &ETFolderModel::folderUnmounted);
    QVERIFY(view.selectPath(open, true));
    QTRY_COMPARE(view.selectedPath(), open);
    QTRY_COMPARE(view.treeView()->model()->rowCount(indexOf(view, share)), 1);
    // The tree shows the share's folder before the share itself has been read; a read still
    // under way when the share expires would find the automounter's empty folder, which a real
    // automounter never shows: it mounts the share again for that read.
    QTRY_VERIFY(!model(view)->isReading(share) && !model(view)->isReading(open));

    QCOMPARE(::umount2(shareName.constData(), MNT_DETACH), 0);
    m_mounted.clear();
    *table = automounter;
    // The watches tell of the unmount, the mount table of the share gone: neither is a disk
    // the customer removed, and the share comes back when it is read.
    QTRY_VERIFY(!unmounted.isEmpty());
    view.readMountTable();
    QVERIFY(unavailable.isEmpty());
    QCOMPARE(view.selectedPath(), open);
    QVERIFY(indexOf(view, open).isValid());
}

void TestFolderView::namesThatAreNoUtf8()
{
    // Written by another system: a Latin-1 "ä", bytes that are no characters at all.
    const QString base = folder(QStringLiteral("names"));
    folder(QStringLiteral("names/gut"));
    const QByteArray native = QFile::encodeName(base);
    const auto removeNames = qScopeGuard([base] { RawNames::removeTree(base); });
    for (const char *name : {"/bad\xff\xfe", "/bad\xff\xfe/drin", "/bad\xff\xfe/\xe4", "/\xc3\x28", "/\xc3\x28/inside"})
        QCOMPARE(::mkdir(native + name, 0755), 0);
    QVERIFY(RawNames::writeFile(native + "/notiz\xe4.txt", "text"));
    auto asked = std::make_shared<QStringList>();
    auto mutex = std::make_shared<QMutex>();
    ETFolderModel::setDiskHook([asked, mutex](const QString &path) {
        const QMutexLocker lock(mutex.get());
        asked->append(path);
        return 0;
    });
    ETFolderView view;
    view.show();
    QAbstractItemModelTester tester(view.treeView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    QSignalSpy unavailable(&view, &ETFolderView::nodeUnavailable);
    QVERIFY(view.selectPath(base, true));
    QTRY_COMPARE(view.selectedPath(), base);

    // Every folder is shown, under the name Qt decodes it to, and opened through its alias.
    QAbstractItemModel *model = view.treeView()->model();
    const QPersistentModelIndex row = view.treeView()->currentIndex();
    QTRY_COMPARE(model->rowCount(row), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << model->index(i, 0, row).data().toString();
    QCOMPARE(names, QStringList({QStringLiteral("bad\ufffd\ufffd"), QStringLiteral("gut"), QStringLiteral("\ufffd(")}));
    const QPersistentModelIndex bad = model->index(0, 0, row);
    const QString badAlias = bad.data(ETFolderModel::PathRole).toString();
    QCOMPARE(badAlias, ETNameAlias::pathOf(base, "bad\xff\xfe"));
    QVERIFY(badAlias.startsWith(ETNameAlias::folder() + QLatin1Char('/')));
    // The customer is told where it is, not where its alias is.
    QCOMPARE(bad.data(Qt::ToolTipRole).toString(), base + QStringLiteral("/bad\ufffd\ufffd"));

    // Chosen, it is reported as any folder, and the folders in it are shown: those whose names
    // open below the alias, the others through aliases of their own.
    view.treeView()->setCurrentIndex(bad);
    QTRY_COMPARE(selected.size(), 2);
    QCOMPARE(selected.last().first().toString(), badAlias);
    view.treeView()->expand(bad);
    QTRY_COMPARE(model->rowCount(bad), 2);
    QCOMPARE(model->index(0, 0, bad).data().toString(), QStringLiteral("drin"));
    QCOMPARE(model->index(0, 0, bad).data(ETFolderModel::PathRole).toString(), badAlias + QStringLiteral("/drin"));
    const QString inner = model->index(1, 0, bad).data(ETFolderModel::PathRole).toString();
    QCOMPARE(model->index(1, 0, bad).data().toString(), QStringLiteral("\ufffd"));
    QCOMPARE(inner, ETNameAlias::pathOf(badAlias, "\xe4"));
    QVERIFY(QFileInfo(inner).isDir());
    // It is watched through its alias.
    QCOMPARE(::mkdir(native + "/bad\xff\xfe/neu", 0755), 0);
    QTRY_COMPARE(model->rowCount(bad), 3);

    const QPersistentModelIndex cut = model->index(2, 0, row);
    view.treeView()->setCurrentIndex(cut);
    QTRY_COMPARE(selected.size(), 3);
    view.treeView()->expand(cut);
    QTRY_COMPARE(model->rowCount(cut), 1);
    QCOMPARE(model->index(0, 0, cut).data().toString(), QStringLiteral("inside"));
    QVERIFY(unavailable.isEmpty());
    {
        const QMutexLocker lock(mutex.get());
        QVERIFY(asked->contains(badAlias));
        QVERIFY(!asked->contains(base + QStringLiteral("/\ufffd(")));
    }

    // A picture in it in use makes the folders it is in as the customer sees them bold.
    ETImage *photo = picture(QStringLiteral("names/gut/p.jpg"));
    QVERIFY(RawNames::moveTo(photo->fileInfo().absoluteFilePath(), native + "/bad\xff\xfe/\xe4/p.jpg"));
    ETImage *aliased = ETItemRegistry::imageForFile(QFileInfo(inner + QStringLiteral("/p.jpg")));
    QVERIFY(aliased);
    aliased->addUsage(1);
    QTRY_VERIFY(view.isBold(inner));
    QVERIFY(view.isBold(badAlias));
    QVERIFY(view.isBold(base));
    QVERIFY(!view.isBold(ETNameAlias::folder()));
    aliased->resetUsage();

    // Another tree, as after a restart, has the same aliases, and a folder looked up by one is
    // shown where the folder it leads to is.
    ETFolderView second;
    QVERIFY(second.selectPath(inner, true));
    QTRY_COMPARE(second.selectedPath(), inner);
    const QModelIndex current = second.treeView()->currentIndex();
    QCOMPARE(current.parent().data(ETFolderModel::PathRole).toString(), badAlias);
    QCOMPARE(current.parent().parent().data(ETFolderModel::PathRole).toString(), base);
    QCOMPARE(current.data(Qt::ToolTipRole).toString(), base + QStringLiteral("/bad\ufffd\ufffd/\ufffd"));
}

void TestFolderView::theFolderOfAliasesIsNeverShown()
{
    // A picture whose name another system wrote in Latin-1 has an alias in a folder of its
    // own: an earlier version remembered that folder as the last one of the customer's.
    const QString start = folder(QStringLiteral("start"));
    const QByteArray kaese = QFile::encodeName(start) + "/K\xe4se.jpg";
    QVERIFY(RawNames::writeFile(kaese, "jpeg"));
    const auto removeName = qScopeGuard([kaese] { ::unlink(kaese.constData()); });
    const QString alias = ETNameAlias::pathOf(start, "K\xe4se.jpg");
    const QString holder = QFileInfo(alias).path();
    QVERIFY(QFileInfo(holder).isDir());

    ETFolderView view;
    QVERIFY(view.selectFirstFolder({holder, ETNameAlias::folder(), start}, true));
    QTRY_COMPARE(view.selectedPath(), start);
    QVERIFY(!view.selectPath(holder, true));
    QVERIFY(!indexOf(view, ETNameAlias::folder()).isValid());
}

void TestFolderView::foldersOfMediaArePlacesWhileTheyAreThere()
{
    // "media" is there, "run/media" not yet: the folder on the way to it is no place.
    const QString media = folder(QStringLiteral("media"));
    const QString run = folder(QStringLiteral("run"));
    const QString runMedia = run + QStringLiteral("/media");
    ETFolderView::setMachineHook([media, runMedia] { return ETFolderView::Machine{{}, {media, runMedia}}; });
    ETFolderView view;
    view.show();
    QAbstractItemModelTester tester(view.treeView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(openDownTo(view, media));
    QCOMPARE(view.treeView()->model()->rowCount(indexOf(view, m_dir->path())), 1);
    QVERIFY(!indexOf(view, run).isValid());

    // The desktop makes it when the first stick comes: it is followed.
    folder(QStringLiteral("run/media/anna/STICK"));
    QVERIFY(openDownTo(view, runMedia + QStringLiteral("/anna/STICK")));
    // And when it goes, the way to it goes as well.
    QVERIFY(QDir(runMedia).removeRecursively());
    QTRY_VERIFY(!indexOf(view, run).isValid());
    QVERIFY(indexOf(view, media).isValid());
}

void TestFolderView::startFolder_data()
{
    QTest::addColumn<bool>("lastExists");
    QTest::addColumn<bool>("picturesExist");
    QTest::addColumn<QString>("expected"); // "last", "pictures" or "home"
    QTest::newRow("the folder shown last") << true << true << "last";
    QTest::newRow("last one gone: the pictures folder") << false << true << "pictures";
    QTest::newRow("neither: home") << false << false << "home";
}

void TestFolderView::startFolder()
{
    QFETCH(bool, lastExists);
    QFETCH(bool, picturesExist);
    QFETCH(QString, expected);
    const QString last = m_dir->filePath(QStringLiteral("zuletzt"));
    const QString pictures = m_dir->filePath(QStringLiteral("Bilder"));
    if (lastExists)
        folder(QStringLiteral("zuletzt"));
    if (picturesExist)
        folder(QStringLiteral("Bilder"));
    PhotoFixture::resetSettings();
    ETConfigGeneral::instance()->picturesHomeDirectory = pictures;
    ETConfigGeneral::instance()->setLastPictureFolder(last);
    // Kept across a restart.
    PhotoFixture::resetSettings();
    ETConfigGeneral::instance()->picturesHomeDirectory = pictures;
    QCOMPARE(ETConfigGeneral::instance()->lastPictureFolder, last);
    ETFolderView view;
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    QList<bool> starts;
    connect(&view, &ETFolderView::nodeSelected, &view, [&view, &starts] { starts.append(view.isReportingStart()); });
    QVERIFY(view.selectFirstFolder(ETConfigGeneral::instance()->pictureStartFolders(), true));
    const QString start = expected == QLatin1String("last") ? last : expected == QLatin1String("pictures") ? pictures : QDir::homePath();
    QTRY_COMPARE(view.selectedPath(), start);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().toString(), start);
    // The start is told apart from a later request.
    const QString other = folder(QStringLiteral("anderswo"));
    QVERIFY(view.selectPath(other, true));
    QTRY_COMPARE(selected.size(), 2);
    QCOMPARE(starts, QList<bool>({true, false}));
    QVERIFY(!view.isReportingStart());
    PhotoFixture::resetSettings();
}

LUMO_TEST(TestFolderView)
#include "tst_folderview.moc"
