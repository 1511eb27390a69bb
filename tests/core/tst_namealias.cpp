#include "lumotest.h"
#include "rawnames.h"

#include "core/etnamealias.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Names that are no valid UTF-8 get a link the program opens them by, in the per-user data
// folder; nothing that stands in its place there is followed.
class TestNameAlias : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aliasLeadsToTheBytes_data();
    void aliasLeadsToTheBytes();
    void namesThatOpenHaveNoAlias();
    void anAliasInsideAnAlias();
    void wholePathsInBytes();
    void whatStandsInItsPlaceIsReplaced_data();
    void whatStandsInItsPlaceIsReplaced();
    void noAliasIsMadeWhereItCannotBe_data();
    void noAliasIsMadeWhereItCannotBe();
    void onlyItsOwnLinksHaveAnOrigin();
    void aliasesOfNamesThatAreGoneAreRemoved();

private:
    // The real folder's bytes with the name.
    QByteArray bytesOf(const QByteArray &name) const;
    // Where the alias of the name in the test's folder stands: the same in every run.
    QString expectedAlias(const QByteArray &name) const;
    static QByteArray linkTarget(const QString &path);
    static mode_t modeOf(const QString &path);
    // A folder outside the aliases with one file, which nothing may touch.
    QString elsewhere() const;
    void verifyElsewhereUntouched() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder of the aliases while a test has put something else in its place.
    QString m_namesAside;
};

void TestNameAlias::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(elsewhere()));
    QFile victim(elsewhere() + QStringLiteral("/victim"));
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
}

void TestNameAlias::cleanup()
{
    RawNames::removeTree(m_dir->path());
    m_dir.reset();
    if (m_namesAside.isEmpty())
        return;
    const QByteArray names = QFile::encodeName(ETNameAlias::folder());
    if (::unlink(names.constData()) != 0)
        ::rmdir(names.constData());
    QCOMPARE(::rename(QFile::encodeName(m_namesAside).constData(), names.constData()), 0);
    m_namesAside.clear();
}

QByteArray TestNameAlias::bytesOf(const QByteArray &name) const
{
    return QFile::encodeName(m_dir->path()) + '/' + name;
}

QString TestNameAlias::expectedAlias(const QByteArray &name) const
{
    const QByteArray key = QCryptographicHash::hash(bytesOf(name), QCryptographicHash::Sha256).toHex();
    return ETNameAlias::folder() + QLatin1Char('/') + QLatin1String(key) + QLatin1Char('/') + QFile::decodeName(name);
}

QByteArray TestNameAlias::linkTarget(const QString &path)
{
    char target[PATH_MAX];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return size < 0 ? QByteArray() : QByteArray(target, size);
}

mode_t TestNameAlias::modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

QString TestNameAlias::elsewhere() const
{
    return m_dir->filePath(QStringLiteral("elsewhere"));
}

void TestNameAlias::verifyElsewhereUntouched() const
{
    QCOMPARE(QDir(elsewhere()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"victim"});
    QFile victim(elsewhere() + QStringLiteral("/victim"));
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("keep"));
}

void TestNameAlias::aliasLeadsToTheBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a Latin-1 picture") << QByteArray("K\xe4se.jpg") << false << QStringLiteral("K\ufffdse.jpg");
    QTest::newRow("bytes that are no characters") << QByteArray("bad\xff\xfe") << true << QStringLiteral("bad\ufffd\ufffd");
    QTest::newRow("a sequence cut short") << QByteArray("\xc3\x28") << true << QStringLiteral("\ufffd(");
}

void TestNameAlias::aliasLeadsToTheBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, isFolder);
    QFETCH(QString, shown);
    const QByteArray real = bytesOf(name);
    if (isFolder) {
        QCOMPARE(::mkdir(real.constData(), 0755), 0);
        QVERIFY(RawNames::writeFile(real + "/inside.jpg", "jpeg"));
    } else {
        QVERIFY(RawNames::writeFile(real, "jpeg"));
    }
    QVERIFY(!ETNameAlias::opens(name));
    // A folder of aliases left open to others is closed again.
    if (QFileInfo(ETNameAlias::folder()).isDir())
        QCOMPARE(::chmod(QFile::encodeName(ETNameAlias::folder()).constData(), 0755), 0);

    // Its path is fixed by the bytes alone, is valid UTF-8 and bears the decoded name.
    const QString alias = ETNameAlias::pathOf(m_dir->path(), name);
    QCOMPARE(alias, expectedAlias(name));
    QCOMPARE(QFileInfo(alias).fileName(), shown);
    QCOMPARE(QFile::decodeName(QFile::encodeName(alias)), alias);
    QVERIFY(S_ISLNK(modeOf(alias)));
    QCOMPARE(linkTarget(alias), real);
    QCOMPARE(modeOf(ETNameAlias::folder()) & 07777, mode_t(0700));
    QCOMPARE(modeOf(QFileInfo(alias).path()) & 07777, mode_t(0700));

    // Qt's own file functions reach the entry through it.
    if (isFolder) {
        QCOMPARE(QDir(alias).entryList(QDir::Files), QStringList{"inside.jpg"});
    } else {
        QFile file(alias);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("jpeg"));
    }

    // Asked again, the alias is the same link.
    struct stat first {};
    QCOMPARE(::lstat(QFile::encodeName(alias).constData(), &first), 0);
    QCOMPARE(ETNameAlias::pathOf(m_dir->path(), name), alias);
    struct stat again {};
    QCOMPARE(::lstat(QFile::encodeName(alias).constData(), &again), 0);
    QCOMPARE(again.st_ino, first.st_ino);

    // It leads back to where the entry is.
    const ETNameAlias::Origin origin = ETNameAlias::originOf(alias + QStringLiteral("/below"));
    QCOMPARE(origin.alias, alias);
    QCOMPARE(origin.folder, m_dir->path());
    QCOMPARE(origin.name, shown);
    QCOMPARE(ETNameAlias::parentOf(alias), m_dir->path());
}

void TestNameAlias::namesThatOpenHaveNoAlias()
{
    QVERIFY(ETNameAlias::opens("K\xc3\xa4se.jpg"));
    QCOMPARE(ETNameAlias::pathOf(m_dir->path(), "K\xc3\xa4se.jpg"), m_dir->path() + QStringLiteral("/Käse.jpg"));
    QCOMPARE(ETNameAlias::pathOf(QStringLiteral("/"), "home"), QStringLiteral("/home"));
    QVERIFY(!QFileInfo::exists(QFileInfo(expectedAlias("K\xc3\xa4se.jpg")).path()));
    // What names no entry of the folder.
    for (const QByteArray &name : {QByteArray(), QByteArray("."), QByteArray(".."), QByteArray("a/\xff")})
        QVERIFY2(ETNameAlias::pathOf(m_dir->path(), name).isEmpty(), name.constData());
}

void TestNameAlias::anAliasInsideAnAlias()
{
    QCOMPARE(::mkdir(bytesOf("bad\xff").constData(), 0755), 0);
    QCOMPARE(::mkdir(bytesOf("bad\xff/\xfe").constData(), 0755), 0);
    const QString outer = ETNameAlias::pathOf(m_dir->path(), "bad\xff");
    QVERIFY(!outer.isEmpty());
    const QString inner = ETNameAlias::pathOf(outer, "\xfe");
    QVERIFY(!inner.isEmpty());
    QVERIFY(QFileInfo(inner).isDir());
    QCOMPARE(linkTarget(inner), QFile::encodeName(outer) + "/\xfe");
    QCOMPARE(ETNameAlias::parentOf(inner), outer);
    QCOMPARE(ETNameAlias::parentOf(outer), m_dir->path());
}

// A whole path given in bytes (an argument of the command line) is opened through an alias for
// each name on the way that does not lead back to its bytes; its real path keeps those
// aliases, and messages name it as the decoded path.
void TestNameAlias::wholePathsInBytes()
{
    QCOMPARE(::mkdir(bytesOf("auftrag_\xe4\xff").constData(), 0755), 0);
    QCOMPARE(::mkdir(bytesOf("auftrag_\xe4\xff/fotos").constData(), 0755), 0);
    QVERIFY(RawNames::writeFile(bytesOf("auftrag_\xe4\xff/fotos/\xfc.jpg"), "jpeg"));
    const QByteArray file = bytesOf("auftrag_\xe4\xff/fotos/\xfc.jpg");

    // A path whose bytes decode and back is the decoded text, relative or not.
    QCOMPARE(ETNameAlias::pathOf(QByteArray("bilder/K\xc3\xa4se.jpg")), QStringLiteral("bilder/Käse.jpg"));
    QCOMPARE(ETNameAlias::pathOf(bytesOf("elsewhere")), elsewhere());

    const QString path = ETNameAlias::pathOf(file);
    const QString folder = expectedAlias("auftrag_\xe4\xff");
    // Each name in other bytes has its alias, the second in the first.
    QCOMPARE(linkTarget(path), QFile::encodeName(folder) + "/fotos/\xfc.jpg");
    QFile opened(path);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), QByteArray("jpeg"));
    QCOMPARE(linkTarget(folder), bytesOf("auftrag_\xe4\xff"));
    // Relative, it starts from the working folder.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const QString relative = ETNameAlias::pathOf(QByteArray("auftrag_\xe4\xff/fotos/\xfc.jpg"));
    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(relative, path);

    // Resolving the links keeps a path that opens: the aliases of the real path.
    QCOMPARE(ETNameAlias::canonicalPath(path), path);
    QVERIFY(QFile::link(path, m_dir->filePath(QStringLiteral("link.jpg"))));
    QCOMPARE(ETNameAlias::canonicalPath(m_dir->filePath(QStringLiteral("link.jpg"))), path);
    QVERIFY(ETNameAlias::canonicalPath(folder + QStringLiteral("/fehlt")).isEmpty());
    // Messages name the real path, decoded.
    QCOMPARE(ETNameAlias::shownPath(path), QFile::decodeName(file));
    QCOMPARE(ETNameAlias::shownPath(elsewhere()), elsewhere());
}

void TestNameAlias::whatStandsInItsPlaceIsReplaced_data()
{
    QTest::addColumn<QString>("standing");
    QTest::newRow("a link elsewhere") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("an empty folder") << "folder";
    QTest::newRow("its folder is a link elsewhere") << "folder link";
    QTest::newRow("its folder is a file") << "folder file";
}

void TestNameAlias::whatStandsInItsPlaceIsReplaced()
{
    QFETCH(QString, standing);
    const QByteArray name("Urlaub\xe4.jpg");
    QVERIFY(RawNames::writeFile(bytesOf(name), "jpeg"));
    const QString alias = expectedAlias(name);
    const QByteArray aliasBytes = QFile::encodeName(alias);
    const QByteArray holder = QFile::encodeName(QFileInfo(alias).path());
    QVERIFY(QDir().mkpath(ETNameAlias::folder()));
    const QByteArray victim = QFile::encodeName(elsewhere()) + "/victim";
    if (standing == QLatin1String("folder link")) {
        QCOMPARE(::symlink(QFile::encodeName(elsewhere()).constData(), holder.constData()), 0);
    } else if (standing == QLatin1String("folder file")) {
        QVERIFY(RawNames::writeFile(holder, "old"));
    } else {
        QCOMPARE(::mkdir(holder.constData(), 0700), 0);
        if (standing == QLatin1String("link"))
            QCOMPARE(::symlink(victim.constData(), aliasBytes.constData()), 0);
        else if (standing == QLatin1String("file"))
            QVERIFY(RawNames::writeFile(aliasBytes, "old"));
        else
            QCOMPARE(::mkdir(aliasBytes.constData(), 0700), 0);
    }

    QCOMPARE(ETNameAlias::pathOf(m_dir->path(), name), alias);
    QVERIFY(S_ISLNK(modeOf(alias)));
    QCOMPARE(linkTarget(alias), bytesOf(name));
    QVERIFY(S_ISDIR(modeOf(QFileInfo(alias).path())));
    // No spare link is left beside it.
    QCOMPARE(QDir(QFileInfo(alias).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{QFileInfo(alias).fileName()});
    verifyElsewhereUntouched();
}

void TestNameAlias::noAliasIsMadeWhereItCannotBe_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QByteArray>("name");
    // What the customer is told the cause is: the name (0), or the folder of the aliases.
    QTest::addColumn<int>("folderError");
    // Each invalid byte decodes to three: 100 of them make a name longer than a file system's
    // names may be.
    QTest::newRow("a name too long once decoded") << "" << QByteArray(100, '\xe4').append(".jpg") << 0;
    QTest::newRow("the folder of the aliases is a file") << "file" << QByteArray("K\xe4se.jpg") << ENOTDIR;
    QTest::newRow("the folder of the aliases is a link elsewhere") << "link" << QByteArray("K\xe4se.jpg") << ENOTDIR;
    QTest::newRow("the folder of the aliases is another user's") << "other" << QByteArray("K\xe4se.jpg") << EPERM;
}

void TestNameAlias::noAliasIsMadeWhereItCannotBe()
{
    QFETCH(QString, names);
    QFETCH(QByteArray, name);
    QFETCH(int, folderError);
    QVERIFY(RawNames::writeFile(bytesOf(name), "jpeg"));
    const QByteArray namesBytes = QFile::encodeName(ETNameAlias::folder());
    if (names == QLatin1String("other")) {
        if (::geteuid() != 0)
            QSKIP("only root gives a folder to another user");
        QVERIFY(QDir().mkpath(ETNameAlias::folder()));
        m_namesAside = ETNameAlias::folder() + QStringLiteral(".aside");
        QCOMPARE(::rename(namesBytes.constData(), QFile::encodeName(m_namesAside).constData()), 0);
        QCOMPARE(::mkdir(namesBytes.constData(), 0700), 0);
        QCOMPARE(::chown(namesBytes.constData(), 65534, 65534), 0);
    } else if (!names.isEmpty()) {
        QVERIFY(QDir().mkpath(ETNameAlias::folder()));
        m_namesAside = ETNameAlias::folder() + QStringLiteral(".aside");
        QCOMPARE(::rename(namesBytes.constData(), QFile::encodeName(m_namesAside).constData()), 0);
        if (names == QLatin1String("file"))
            QVERIFY(RawNames::writeFile(namesBytes, "old"));
        else
            QCOMPARE(::symlink(QFile::encodeName(elsewhere()).constData(), namesBytes.constData()), 0);
    }
    int told = -1;
    QVERIFY(ETNameAlias::pathOf(m_dir->path(), name, &told).isEmpty());
    QCOMPARE(told, folderError);
    if (names == QLatin1String("file"))
        QVERIFY(S_ISREG(modeOf(ETNameAlias::folder())));
    if (names == QLatin1String("link"))
        QVERIFY(S_ISLNK(modeOf(ETNameAlias::folder())));
    QVERIFY(!QFileInfo::exists(QFileInfo(expectedAlias(name)).path()));
    verifyElsewhereUntouched();
}

void TestNameAlias::onlyItsOwnLinksHaveAnOrigin()
{
    // A link in the folder of the aliases that no hash of where it leads names.
    const QString key(64, QLatin1Char('0'));
    const QString forged = ETNameAlias::folder() + QLatin1Char('/') + key + QStringLiteral("/x\ufffd");
    QVERIFY(QDir().mkpath(QFileInfo(forged).path()));
    QCOMPARE(::symlink(bytesOf("x\xff").constData(), QFile::encodeName(forged).constData()), 0);
    QVERIFY(!ETNameAlias::originOf(forged).isValid());
    QCOMPARE(ETNameAlias::parentOf(forged), QFileInfo(forged).path());
    QVERIFY(QFile::remove(forged));

    for (const QString &path : {m_dir->path(), ETNameAlias::folder(), ETNameAlias::folder() + QStringLiteral("/../x/y"),
                                ETNameAlias::folder() + QLatin1Char('/') + key})
        QVERIFY2(!ETNameAlias::originOf(path).isValid(), qPrintable(path));
    QCOMPARE(ETNameAlias::parentOf(m_dir->path() + QStringLiteral("/a")), m_dir->path());
}

void TestNameAlias::aliasesOfNamesThatAreGoneAreRemoved()
{
    // Aliases as an earlier run left them: links made by hand where the program makes them.
    const auto leftBefore = [this](const QByteArray &name, qint64 ageDays) {
        const QByteArray target = bytesOf(name);
        const QByteArray key = QCryptographicHash::hash(target, QCryptographicHash::Sha256).toHex();
        const QString alias = ETNameAlias::folder() + QLatin1Char('/') + QLatin1String(key) + QLatin1Char('/')
                              + QFile::decodeName(target.mid(target.lastIndexOf('/') + 1));
        if (!QDir().mkpath(QFileInfo(alias).path()))
            return QString();
        const QByteArray link = QFile::encodeName(alias);
        if (::symlink(target.constData(), link.constData()) != 0)
            return QString();
        const timespec made{::time(nullptr) - ageDays * 24 * 60 * 60, 0};
        const timespec times[2] = {made, made};
        return ::utimensat(AT_FDCWD, link.constData(), times, AT_SYMLINK_NOFOLLOW) == 0 ? alias : QString();
    };
    QCOMPARE(::mkdir(bytesOf("weg").constData(), 0755), 0);
    QVERIFY(RawNames::writeFile(bytesOf("da\xe4.jpg"), "jpeg"));
    QVERIFY(RawNames::writeFile(bytesOf("weg/lange\xe4.jpg"), "jpeg"));
    QVERIFY(RawNames::writeFile(bytesOf("weg/kurz\xe4.jpg"), "jpeg"));
    QVERIFY(RawNames::writeFile(bytesOf("gebraucht\xe4.jpg"), "jpeg"));
    const QString stays = leftBefore("da\xe4.jpg", 400);
    const QString deleted = leftBefore("geloescht\xe4.jpg", 0);
    const QString folderGoneLongAgo = leftBefore("weg/lange\xe4.jpg", ETNameAlias::kKeepDays + 1);
    const QString folderGoneLately = leftBefore("weg/kurz\xe4.jpg", ETNameAlias::kKeepDays - 1);
    for (const QString &alias : {stays, deleted, folderGoneLongAgo, folderGoneLately})
        QVERIFY(!alias.isEmpty());
    RawNames::removeTree(QFile::decodeName(bytesOf("weg")));
    // One this run made and uses, whose picture is deleted meanwhile.
    const QString inUse = ETNameAlias::pathOf(m_dir->path(), "gebraucht\xe4.jpg");
    QVERIFY(!inUse.isEmpty());
    QVERIFY(::unlink(bytesOf("gebraucht\xe4.jpg").constData()) == 0);
    // Something in the folder of the aliases the program did not make.
    const QString key(64, QLatin1Char('0'));
    const QString forged = ETNameAlias::folder() + QLatin1Char('/') + key + QStringLiteral("/x\ufffd");
    QVERIFY(QDir().mkpath(QFileInfo(forged).path()));
    QCOMPARE(::symlink(bytesOf("x\xff").constData(), QFile::encodeName(forged).constData()), 0);

    QCOMPARE(ETNameAlias::tidy(), 2);
    for (const QString &alias : {stays, folderGoneLately, inUse, forged})
        QVERIFY2(S_ISLNK(modeOf(alias)), qPrintable(alias));
    // The folder of a removed alias goes with it.
    for (const QString &alias : {deleted, folderGoneLongAgo})
        QVERIFY2(modeOf(QFileInfo(alias).path()) == 0, qPrintable(alias));
    QCOMPARE(ETNameAlias::tidy(), 0);
    QVERIFY(QFile::remove(forged));
}

LUMO_TEST(TestNameAlias)
#include "tst_namealias.moc"
