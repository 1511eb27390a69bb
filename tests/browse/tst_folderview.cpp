#include "lumotest.h"
#include "../items/photofixture.h"

#include "browse/etfolderview.h"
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
    void refusesWhatIsNoFolder_data();
    void refusesWhatIsNoFolder();
    void listsVisibleFoldersOnly();
    void foldersOfPicturesInUseAreBold();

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
    const QModelIndex index = view.treeView()->currentIndex();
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

LUMO_TEST(TestFolderView)
#include "tst_folderview.moc"
