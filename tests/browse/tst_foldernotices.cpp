#include "leftsidestart.h"
#include "lumotest.h"
#include "../items/photofixture.h"

#include "browse/etfoldermodel.h"
#include "browse/etfolderview.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "core/etconfiggeneral.h"
#include "items/etimage.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactory.h"
#include "ui/etrequestercontroller.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTabWidget>
#include <QTreeView>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

// What the picture list of the left side says when the folder chosen in the tree cannot be
// shown, or not all of it.
class TestFolderNotices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aShareThatDoesNotAnswer();
    void aFolderThatMayNotBeRead();
    void theOpenFolderGoes();
    void whatIsLeftOutIsSaid();

private:
    // The panel, started in the folder "start" with one picture.
    bool buildPanel();
    QString pictures(const QString &folder, const QStringList &names);
    // Chooses the folder in the tree as the customer does.
    bool choose(const QString &path);
    static QStringList shownPictures();
    QString shownNotice() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTabWidget> m_panel;
    QString m_start;
    // The gate the disk hook holds a share at; opened at the end of every test.
    std::shared_ptr<QSemaphore> m_gate;
};

void TestFolderNotices::init()
{
    LumoTest::resetLeftSide();
    ETRequesterController::clearRecordedBoxes();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_gate = std::make_shared<QSemaphore>();
}

void TestFolderNotices::cleanup()
{
    ETFolderModel::setDiskHook({});
    ETFolderModel::setPatienceForTests(0);
    ETFolderModel::setEntryLimitForTests({}, 0);
    m_gate->release(1000);
    m_panel.reset();
    LumoTest::clearLeftSide();
}

QString TestFolderNotices::pictures(const QString &folder, const QStringList &names)
{
    QDir().mkpath(m_dir->filePath(folder));
    for (const QString &name : names)
        PhotoFixture::writePicture(*m_dir, folder + QLatin1Char('/') + name, PhotoFixture::markedPicture({20, 15}, Qt::darkCyan));
    return QDir::cleanPath(m_dir->filePath(folder));
}

bool TestFolderNotices::buildPanel()
{
    m_start = pictures(QStringLiteral("start"), {QStringLiteral("s.jpg")});
    ETConfigGeneral::instance()->picturesHomeDirectory = m_start;
    ETLeftSideFactory factory;
    m_panel.reset(factory.createImageTabs(nullptr));
    m_panel->resize(300, 700);
    m_panel->show();
    return LumoTest::waitForLeftSideStartFolder() && shownPictures() == QStringList({QStringLiteral("s.jpg")});
}

bool TestFolderNotices::choose(const QString &path)
{
    ETFolderView *view = ETLeftSideController::instance()->folderView();
    auto *model = qobject_cast<ETFolderModel *>(view->treeView()->model());
    if (!QTest::qWaitFor([model, &path] { return model->indexOf(path).isValid(); }))
        return false;
    view->treeView()->setCurrentIndex(model->indexOf(path));
    return true;
}

QStringList TestFolderNotices::shownPictures()
{
    ETLeftSideController *controller = ETLeftSideController::instance();
    QStringList names;
    if (controller->shownList() != controller->currentDirectoryList())
        return {QStringLiteral("(another list)")};
    for (ETImage *photo : controller->currentDirectoryList()->images())
        names << photo->visibleDescription();
    return names;
}

QString TestFolderNotices::shownNotice() const
{
    return m_panel->findChild<ETImageListView *>(QStringLiteral("thumbnailView"))->shownNotice();
}

void TestFolderNotices::aShareThatDoesNotAnswer()
{
    const QString share = pictures(QStringLiteral("start/share"), {QStringLiteral("n.jpg")});
    QVERIFY(buildPanel());
    auto waiting = std::make_shared<std::atomic_bool>(false);
    ETFolderModel::setDiskHook([gate = m_gate, waiting, share](const QString &path) {
        if (path == share) {
            *waiting = true;
            gate->tryAcquire(1, 30000);
        }
        return 0;
    });

    // The customer clicks the share: the pictures of the folder before do not stay as if they
    // were the share's, and the list says why it is empty.
    QVERIFY(choose(share));
    QTRY_VERIFY(*waiting);
    QTRY_COMPARE(shownNotice(), QStringLiteral("Der Ordner %1 ist noch nicht verfügbar.").arg(share));
    QVERIFY(shownPictures().isEmpty());

    // Once it answers, its pictures are shown and nothing more is said.
    m_gate->release();
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("n.jpg")}));
    QVERIFY(shownNotice().isEmpty());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestFolderNotices::aFolderThatMayNotBeRead()
{
    // A folder of mode 000: the user may not list it (the tests run as root, who may; the
    // disk hook answers as the system does to anyone else).
    const QString locked = pictures(QStringLiteral("start/locked"), {QStringLiteral("l.jpg")});
    QVERIFY(QFile::setPermissions(locked, {}));
    QVERIFY(buildPanel());
    ETFolderModel::setDiskHook([locked](const QString &path) { return path == locked ? EACCES : 0; });
    QVERIFY(choose(locked));
    QTRY_COMPARE(shownNotice(), QStringLiteral("Der Ordner %1 kann nicht gelesen werden.").arg(locked));
    QVERIFY(shownPictures().isEmpty());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestFolderNotices::theOpenFolderGoes()
{
    const QString gone = pictures(QStringLiteral("start/gone"), {QStringLiteral("g.jpg")});
    pictures(QStringLiteral("start/stays"), {QStringLiteral("t.jpg")});
    QVERIFY(buildPanel());
    QVERIFY(choose(gone));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("g.jpg")}));

    // Another program removes it: its pictures go, and no other folder takes its place unasked.
    QVERIFY(QDir(gone).removeRecursively());
    QTRY_COMPARE(shownNotice(), QStringLiteral("Der Ordner %1 wurde entfernt.").arg(gone));
    QVERIFY(shownPictures().isEmpty());
    QVERIFY(ETLeftSideController::instance()->folderView()->selectedPath().isEmpty());

    // The customer chooses again.
    QVERIFY(choose(m_start));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("s.jpg")}));
    QVERIFY(shownNotice().isEmpty());
}

void TestFolderNotices::whatIsLeftOutIsSaid()
{
    // A folder that holds more entries than the tree takes from it (five here), one of them a
    // picture whose name another system wrote in Latin-1.
    const QString big = pictures(QStringLiteral("start/big"), {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    const QByteArray latin1 = QFile::encodeName(big) + "/K\xe4se.jpg";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const auto removeIt = qScopeGuard([latin1] { ::unlink(latin1.constData()); });
    QVERIFY(buildPanel());
    ETFolderModel::setEntryLimitForTests(big, 5);
    QVERIFY(choose(big));
    QTRY_COMPARE(shownPictures().size(), 5);
    QTRY_VERIFY(!shownNotice().isEmpty());
    QVERIFY2(shownNotice().startsWith(QStringLiteral("Der Ordner %1 hat mehr als 5 Einträge").arg(big)),
             qPrintable(shownNotice()));

    // Read whole, the picture with the Latin-1 name is named where it is missing.
    ETFolderModel::setEntryLimitForTests({}, 0);
    QVERIFY(choose(m_start));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("s.jpg")}));
    QVERIFY(shownNotice().isEmpty());
    QVERIFY(choose(big));
    QTRY_COMPARE(shownPictures().size(), 5);
    QTRY_COMPARE(shownNotice(), QStringLiteral("Das Bild „K\ufffdse.jpg“ wird nicht angezeigt, weil sein Name "
                                               "ungültige Zeichen enthält. Bitte benennen Sie es um."));
    // Said once: sorting the list keeps it, no box repeats it.
    ETLeftSideController::instance()->currentDirectoryList()->sortByName();
    QVERIFY(!shownNotice().isEmpty());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

LUMO_TEST(TestFolderNotices)
#include "tst_foldernotices.moc"
