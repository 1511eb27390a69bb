#include "lumotest.h"
#include "../items/photofixture.h"

#include "browse/etfolderview.h"
#include "core/etconfiggeneral.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"

#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTreeView>

class TestFolderView : public QObject
{
    Q_OBJECT

private slots:
    void init();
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
    void startFolder_data();
    void startFolder();

private:
    QString folder(const QString &relative);
    ETImage *picture(const QString &relative);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFolderView::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFolderView::cleanupTestCase()
{
    PhotoFixture::restart();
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
    view.resize(300, 400);
    view.show();
    QSignalSpy selected(&view, &ETFolderView::nodeSelected);
    QVERIFY(view.selectPath(deep, true));
    QCOMPARE(view.selectedPath(), deep);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().toString(), deep);
    // Every folder above it is open, so the selection can be seen.
    const QModelIndex current = view.treeView()->currentIndex();
    for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent())
        QVERIFY(view.treeView()->isExpanded(parent));

    // Native separators and a trailing separator name the same folder; no second signal.
    QVERIFY(view.selectPath(QDir::toNativeSeparators(deep) + QLatin1Char('/'), false));
    QCOMPARE(selected.size(), 1);

    // The user's choice is reported with its path.
    const QModelIndex parent = current.parent();
    view.treeView()->setCurrentIndex(parent);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.last().first().toString(), QDir::cleanPath(m_dir->filePath(QStringLiteral("a/b"))));
}

void TestFolderView::longNamesKeepTheirEnds()
{
    // A project's side folder in a narrow tree, as in the book assistant.
    const QString side = folder(QStringLiteral("Meine Lumo Meravel_qpb-Dateien"));
    ETFolderView view;
    view.resize(600, 300);
    view.show();
    QVERIFY(view.selectPath(side, false));
    QTreeView *tree = view.treeView();
    const QModelIndex current = tree->currentIndex();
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
    QVERIFY(!view.selectPath(relative.isEmpty() ? QString() : m_dir->filePath(relative), true));
    QVERIFY(view.selectedPath().isEmpty());
    QCOMPARE(selected.size(), 0);
}

void TestFolderView::listsVisibleFoldersOnly()
{
    folder(QStringLiteral("top/visible"));
    folder(QStringLiteral("top/.hidden"));
    picture(QStringLiteral("top/p.jpg"));
    ETFolderView view;
    const QString top = QDir::cleanPath(m_dir->filePath(QStringLiteral("top")));
    QVERIFY(view.selectPath(top, true));
    QAbstractItemModel *model = view.treeView()->model();
    // Held across the event loop: the folders are read in the background.
    const QPersistentModelIndex index = view.treeView()->currentIndex();
    QTRY_COMPARE(model->rowCount(index), 1);
    QCOMPARE(model->index(0, 0, index).data().toString(), QStringLiteral("visible"));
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
    QAbstractItemModel *model = view.treeView()->model();
    const QPersistentModelIndex root = model->index(0, 0);
    QCOMPARE(root.data(QFileSystemModel::FilePathRole).toString(), QDir::rootPath());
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
    QCOMPARE(parent.data(QFileSystemModel::FilePathRole).toString(), QFileInfo(home).absolutePath());
    QTRY_COMPARE(model->rowCount(parent), 1);
    QCOMPARE(model->index(0, 0, parent).data().toString(), QFileInfo(home).fileName());
    QVERIFY(QFileInfo(QDir::tempPath()).absolutePath() == QFileInfo(home).absolutePath());

    // A folder chosen elsewhere is shown with the way to it.
    QVERIFY(view.selectPath(folder(QStringLiteral("extern")), true));
    QCOMPARE(view.selectedPath(), QDir::cleanPath(m_dir->filePath(QStringLiteral("extern"))));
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

void TestFolderView::mountedDisksArePlaces()
{
    QFETCH(QString, mountPoint);
    QFETCH(QByteArray, type);
    QFETCH(bool, place);
    QCOMPARE(ETFolderView::isPicturePlace(mountPoint, type), place);
}

void TestFolderView::rowsHoldStillWhenFoldersAppear()
{
    for (int i = 10; i < 60; ++i)
        folder(QStringLiteral("base/f%1").arg(i));
    const QString base = QDir::cleanPath(m_dir->filePath(QStringLiteral("base")));
    ETFolderView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.selectPath(base, true));
    QAbstractItemModel *model = view.treeView()->model();
    const QPersistentModelIndex parent = view.treeView()->currentIndex();
    QTRY_COMPARE(model->rowCount(parent), 50);
    // The tree sorts the folders once they are read.
    QTRY_COMPARE(model->index(20, 0, parent).data().toString(), QStringLiteral("f30"));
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
    const QString start = ETConfigGeneral::instance()->pictureStartFolder();
    QCOMPARE(start, expected == QLatin1String("last") ? last : expected == QLatin1String("pictures") ? pictures : QDir::homePath());
    PhotoFixture::resetSettings();
}

LUMO_TEST(TestFolderView)
#include "tst_folderview.moc"
