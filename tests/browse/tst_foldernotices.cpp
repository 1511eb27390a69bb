#include "leftsidestart.h"
#include "lumotest.h"
#include "rawnames.h"
#include "../items/photofixture.h"

#include "browse/etfoldermodel.h"
#include "browse/etfolderview.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "core/etconfiggeneral.h"
#include "core/etfolderentries.h"
#include "core/etnamealias.h"
#include "items/etimage.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactory.h"
#include "ui/etrequestercontroller.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

// What the picture list of the left side says when the folder chosen in the tree cannot be
// shown, or not all of it.
// The folder of the aliases, put aside while a test puts something else in its place. It comes
// back afterwards also where a reader of the test's folders made a new one in its place
// meanwhile: the test's readers may still run when the test ends.
class AliasFolderAside
{
public:
    AliasFolderAside()
        : m_names(QFile::encodeName(ETNameAlias::folder()))
        , m_aside(m_names + ".aside")
    {
        QDir().mkpath(ETNameAlias::folder());
        RawNames::removeTree(QFile::decodeName(m_aside));
        m_isAside = ::rename(m_names.constData(), m_aside.constData()) == 0;
    }
    ~AliasFolderAside()
    {
        if (!m_isAside)
            return;
        for (int attempt = 0; attempt < 10; ++attempt) {
            RawNames::removeTree(QFile::decodeName(m_names));
            if (::rename(m_aside.constData(), m_names.constData()) == 0)
                return;
        }
    }
    AliasFolderAside(const AliasFolderAside &) = delete;
    AliasFolderAside &operator=(const AliasFolderAside &) = delete;

    bool isAside() const { return m_isAside; }
    const QByteArray &names() const { return m_names; }
    // Gives the folder back before the test ends.
    bool bringBack()
    {
        RawNames::removeTree(QFile::decodeName(m_names));
        m_isAside = ::rename(m_aside.constData(), m_names.constData()) != 0;
        return !m_isAside;
    }

private:
    const QByteArray m_names;
    const QByteArray m_aside;
    bool m_isAside = false;
};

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
    void foldersNamedInNoUtf8();
    void theWindowNeverReadsAFolder();
    void aBigFolderIsBeingRead();
    void theFolderOfAliasesIsAnotherUsers();
    void aFolderOpensOnceItsAliasCanBeMade();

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
    ETFolderEntries::setDiskHook({});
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
    // A folder that holds more entries than the tree takes from it (five here), among them a
    // picture whose name another system wrote in Latin-1, and one whose name, decoded, is too
    // long for the alias it is opened by (each byte that is no character becomes three).
    const QString big = pictures(QStringLiteral("start/big"), {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "k.jpg", "l.jpg"});
    const QByteArray native = QFile::encodeName(big);
    QVERIFY(RawNames::moveTo(big + QStringLiteral("/k.jpg"), native + "/K\xe4se.jpg"));
    QVERIFY(RawNames::moveTo(big + QStringLiteral("/l.jpg"), native + '/' + QByteArray(100, '\xe4') + ".jpg"));
    const auto removeNames = qScopeGuard([big] { RawNames::removeTree(big); });
    const QString unopened = QStringLiteral("Das Bild „%1.jpg“ wird nicht angezeigt, weil sein Name ungültige Zeichen "
                                            "enthält. Bitte benennen Sie es um.")
                                 .arg(QString(100, QChar(0xfffd)));
    QVERIFY(buildPanel());
    ETFolderModel::setEntryLimitForTests(big, 5);
    QVERIFY(choose(big));
    // Which five entries the folder gives first is its own affair.
    const QString cut = QStringLiteral("Der Ordner %1 hat mehr als 5 Einträge: Es werden nur die Ordner und Bilder unter "
                                       "den ersten 5 gezeigt.")
                            .arg(big);
    QTRY_VERIFY(shownNotice().startsWith(cut));
    QVERIFY(shownPictures().size() <= 5);

    // Read whole, the picture with the Latin-1 name is shown with the others, and only the one
    // without an alias is named.
    ETFolderModel::setEntryLimitForTests({}, 0);
    QVERIFY(choose(m_start));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("s.jpg")}));
    QVERIFY(shownNotice().isEmpty());
    QVERIFY(choose(big));
    QTRY_COMPARE(shownPictures(), QStringList({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "K\ufffdse.jpg"}));
    QCOMPARE(shownNotice(), unopened);
    // Said once: sorting the list keeps it, no box repeats it.
    ETLeftSideController::instance()->currentDirectoryList()->sortByName();
    QCOMPARE(shownNotice(), unopened);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestFolderNotices::foldersNamedInNoUtf8()
{
    // One opens through its alias; the name of the other, decoded, is too long for an alias.
    const QString start = pictures(QStringLiteral("start"), {QStringLiteral("s.jpg"), QStringLiteral("p.jpg")});
    const QByteArray native = QFile::encodeName(start);
    const QByteArray tooLong = native + '/' + QByteArray(100, '\xff');
    const auto removeNames = qScopeGuard([native, tooLong] {
        ::unlink((native + "/bad\xff\xfe/p.jpg").constData());
        ::rmdir((native + "/bad\xff\xfe").constData());
        ::rmdir(tooLong.constData());
    });
    QCOMPARE(::mkdir((native + "/bad\xff\xfe").constData(), 0755), 0);
    QVERIFY(RawNames::moveTo(start + QStringLiteral("/p.jpg"), native + "/bad\xff\xfe/p.jpg"));
    QCOMPARE(::mkdir(tooLong.constData(), 0755), 0);
    QVERIFY(buildPanel());

    QVERIFY(choose(ETNameAlias::pathOf(start, "bad\xff\xfe")));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("p.jpg")}));
    QVERIFY(shownNotice().isEmpty());

    const QString unnamed = start + QLatin1Char('/') + QString(100, QChar(0xfffd));
    QVERIFY(choose(unnamed));
    QTRY_COMPARE(shownNotice(), QStringLiteral("Der Ordner %1 kann nicht geöffnet werden, weil sein Name ungültige "
                                               "Zeichen enthält. Bitte benennen Sie ihn um.")
                                    .arg(unnamed));
    QVERIFY(shownPictures().isEmpty());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestFolderNotices::theWindowNeverReadsAFolder()
{
    const QString share = pictures(QStringLiteral("start/share"), {QStringLiteral("n.jpg"), QStringLiteral("m.jpg")});
    const QString other = pictures(QStringLiteral("start/other"), {QStringLiteral("o.jpg")});
    QVERIFY(buildPanel());
    auto readOnWindow = std::make_shared<std::atomic_bool>(false);
    auto shareAway = std::make_shared<std::atomic_bool>(false);
    auto waiting = std::make_shared<std::atomic_bool>(false);
    ETFolderEntries::setDiskHook([gate = m_gate, readOnWindow, shareAway, waiting, share](const QString &path) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            *readOnWindow = true;
        if (path == share && *shareAway) {
            *waiting = true;
            gate->tryAcquire(1, 30000);
        }
        return 0;
    });

    // The pictures come with the tree's read of the folder.
    QVERIFY(choose(share));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("m.jpg"), QStringLiteral("n.jpg")}));

    // Read again on request, the share no longer answers: the window goes on, and another
    // folder is shown at the next click.
    shareAway->store(true);
    ETLeftSideController::instance()->currentDirectoryList()->reloadLastLoadedDirectory();
    QTRY_VERIFY(*waiting);
    QVERIFY(choose(other));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("o.jpg")}));
    QVERIFY(!*readOnWindow);
}

void TestFolderNotices::aBigFolderIsBeingRead()
{
    // A folder the disk reads slowly but steadily: its reader has looked at its entries and
    // holds at its pictures.
    const QString big = pictures(QStringLiteral("start/big"), {QStringLiteral("b1.jpg"), QStringLiteral("b2.jpg")});
    QVERIFY(buildPanel());
    ETFolderModel::setPatienceForTests(50);
    auto holding = std::make_shared<std::atomic_bool>(false);
    ETFolderEntries::setDiskHook([gate = m_gate, holding, big](const QString &path) {
        if (path.startsWith(big + QLatin1Char('/'))) {
            *holding = true;
            gate->tryAcquire(1, 30000);
        }
        return 0;
    });
    QVERIFY(choose(big));
    QTRY_VERIFY(*holding);
    // Not the line of a share that does not answer.
    QTRY_COMPARE(shownNotice(), QStringLiteral("Der Ordner %1 wird gelesen...").arg(big));
    QVERIFY(shownPictures().isEmpty());
    m_gate->release(2);
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("b1.jpg"), QStringLiteral("b2.jpg")}));
    QVERIFY(shownNotice().isEmpty());
}

void TestFolderNotices::theFolderOfAliasesIsAnotherUsers()
{
    if (::geteuid() != 0)
        QSKIP("only root gives a folder to another user");
    const QString start = pictures(QStringLiteral("start"), {QStringLiteral("s.jpg"), QStringLiteral("k.jpg")});
    const QByteArray native = QFile::encodeName(start);
    QVERIFY(RawNames::moveTo(start + QStringLiteral("/k.jpg"), native + "/K\xe4se.jpg"));
    QCOMPARE(::mkdir(native + "/Urlaub\xe4", 0755), 0);
    AliasFolderAside aside;
    QVERIFY(aside.isAside());
    const QByteArray names = aside.names();
    QCOMPARE(::mkdir(names.constData(), 0700), 0);
    QCOMPARE(::chown(names.constData(), 65534, 65534), 0);
    const auto restore = qScopeGuard([native] {
        ::unlink((native + "/K\xe4se.jpg").constData());
        ::rmdir((native + "/Urlaub\xe4").constData());
    });
    QVERIFY(buildPanel());

    // The names are not what to change: the folder through which the program opens them is.
    const QString cause = QStringLiteral("der Ordner %1, über den das Programm solche %2 öffnet, kann nicht benutzt werden "
                                         "(er gehört einem anderen Benutzer).");
    QCOMPARE(shownNotice(), QStringLiteral("Das Bild „K\ufffdse.jpg“ wird nicht angezeigt: Sein Name enthält ungültige "
                                           "Zeichen, und ")
                                + cause.arg(ETNameAlias::folder(), QStringLiteral("Bilder")));
    const QString folder = start + QStringLiteral("/Urlaub\ufffd");
    QVERIFY(choose(folder));
    QTRY_COMPARE(shownNotice(), QStringLiteral("Der Ordner %1 kann nicht geöffnet werden: Sein Name enthält ungültige "
                                               "Zeichen, und ")
                                        .arg(folder)
                                    + cause.arg(ETNameAlias::folder(), QStringLiteral("Ordner")));
}

// The folder of the aliases could not be used (here: a file stands in its place) and then
// can: choosing the folder again opens it in the row it had, with no word of a folder gone.
void TestFolderNotices::aFolderOpensOnceItsAliasCanBeMade()
{
    const QString start = pictures(QStringLiteral("start"), {QStringLiteral("s.jpg"), QStringLiteral("u.jpg")});
    const QString other = pictures(QStringLiteral("start/andere"), {QStringLiteral("a.jpg")});
    const QByteArray native = QFile::encodeName(start);
    QCOMPARE(::mkdir(native + "/Urlaub\xe4", 0755), 0);
    QVERIFY(RawNames::moveTo(start + QStringLiteral("/u.jpg"), native + "/Urlaub\xe4/u.jpg"));
    AliasFolderAside aside;
    QVERIFY(aside.isAside());
    const QByteArray names = aside.names();
    QVERIFY(RawNames::writeFile(names, "kein Ordner"));
    const auto restore = qScopeGuard([native] { RawNames::removeTree(native + "/Urlaub\xe4"); });
    QVERIFY(buildPanel());
    ETFolderView *view = ETLeftSideController::instance()->folderView();
    QSignalSpy unavailable(view, &ETFolderView::nodeUnavailable);
    const QString folder = start + QStringLiteral("/Urlaub\ufffd");
    QVERIFY(choose(folder));
    QTRY_VERIFY2(shownNotice().endsWith(QStringLiteral("(er ist kein Ordner).")), qPrintable(shownNotice()));

    const QPersistentModelIndex row = view->treeView()->currentIndex();

    // Another folder beside it, whose reading leaves the folder that holds both alone.
    QVERIFY(aside.bringBack());
    QVERIFY(choose(other));
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("a.jpg")}));
    view->treeView()->setCurrentIndex(row);
    QTRY_COMPARE(shownPictures(), QStringList({QStringLiteral("u.jpg")}));
    QVERIFY(ETNameAlias::originOf(view->selectedPath()).isValid());
    QCOMPARE(view->treeView()->currentIndex().data().toString(), QStringLiteral("Urlaub\ufffd"));
    for (const QList<QVariant> &told : std::as_const(unavailable))
        QVERIFY2(!told.last().toString().contains(QStringLiteral("entfernt")), qPrintable(told.last().toString()));
}

LUMO_TEST(TestFolderNotices)
#include "tst_foldernotices.moc"
