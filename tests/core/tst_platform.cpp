#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etplatformindependent.h"
#include "core/etplatformlinux.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

namespace {

ETPlatformIndependent *platform()
{
    return ETPlatformIndependent::instance();
}

void makeDir(const QString &path)
{
    QVERIFY(QDir().mkpath(path));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestPlatformServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resolvePath_data();
    void resolvePath();
    void defaultResourceDirectory_data();
    void defaultResourceDirectory();
    void findFiles_data();
    void findFiles();
    void openUrl_data();
    void openUrl();
    void waitBoxHidesByItself();
    void execute_data();
    void execute();
    void executeStartsUpdaterWithoutShell();
    void checkDirectoryAccessProbes();
    void checkDirectoryAccessRemembersFailure();
    void checkDirectoryAccessMissingFolder();
    void systemDescriptor_data();
    void systemDescriptor();
    void parseCpuInfo_data();
    void parseCpuInfo();
    void memoryFigures();
    void writeTextFile();

private:
    QString expand(QString text) const;

    QTemporaryDir m_root;
    QString m_shipped;
    // The program's folder the platform is given, and the fake updater in it.
    QString m_program;
    QString m_updater;
    QList<QUrl> m_opened;
    // Each started program as its path, working folder and arguments.
    QList<QStringList> m_started;
};

void TestPlatformServices::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_shipped = QDir(m_root.path()).canonicalPath() + QStringLiteral("/shipped");
    const QString help = m_shipped + QStringLiteral("/help");
    QVERIFY(LumoTest::writeFile(help + QStringLiteral("/index.html"), "<html/>"));
    QVERIFY(LumoTest::writeFile(help + QStringLiteral("/tour/start.HTM"), "<html/>"));
    QVERIFY(LumoTest::writeFile(help + QStringLiteral("/tool.sh"), "#!/bin/sh\n"));
    QVERIFY(LumoTest::writeFile(m_shipped + QStringLiteral("/outside.html"), "<html/>"));
    QVERIFY(LumoTest::writeFile(m_root.filePath(QStringLiteral("elsewhere.html")), "<html/>"));
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("elsewhere.html")), help + QStringLiteral("/link.html")));
    QVERIFY(QFile::setPermissions(help + QStringLiteral("/tool.sh"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Records its working folder and arguments in "out.txt" of the working folder.
    const QByteArray recorder = "#!/bin/sh\npwd > out.tmp\nfor a in \"$@\"; do echo \"$a\" >> out.tmp; done\n"
                                "mv out.tmp out.txt\n";
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Beside a program of the test's own, not beside the test executable: the build stays as
    // it was built.
    m_program = QDir(m_root.path()).canonicalPath() + QStringLiteral("/program");
    m_updater = m_program + QStringLiteral("/Updater_run");
    QVERIFY(LumoTest::writeFile(m_updater, recorder));
    QVERIFY(QFile::setPermissions(m_updater, executable));
    // The same program elsewhere is not the updater.
    for (const char *name : {"Updater_run", "record.sh"}) {
        const QString path = m_root.filePath(QLatin1String(name));
        QVERIFY(LumoTest::writeFile(path, recorder));
        QVERIFY(QFile::setPermissions(path, executable));
    }
    QVERIFY(LumoTest::writeFile(m_root.filePath(QStringLiteral("order.pdf")), "%PDF"));
}

void TestPlatformServices::init()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setProgramFolderForTests(m_program);
    m_opened.clear();
    ETPlatformIndependent::setUrlOpenerForTests([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
    m_started.clear();
    ETPlatformIndependent::setProgramStarterForTests(
        [this](const QString &program, const QStringList &arguments, const QString &directory) {
            m_started.append(QStringList{program, directory} + arguments);
            return true;
        });
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

void TestPlatformServices::cleanup()
{
    ETRequesterController::setBatchMode(false);
    ETPlatformIndependent::resetForTests();
}

// "{res}" stands for the resource directory, "{root}" for the test's folder, "{app}" for
// the program's folder the platform is given.
QString TestPlatformServices::expand(QString text) const
{
    text.replace(QStringLiteral("{res}"), m_shipped);
    text.replace(QStringLiteral("{root}"), m_root.path());
    text.replace(QStringLiteral("{app}"), m_program);
    return text;
}

void TestPlatformServices::resolvePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("commandLineDirectory");
    QTest::addColumn<QStringList>("userFiles");
    QTest::addColumn<QString>("expected");

    // The shipped directory holds "default.xml" and "creditcards.xml".
    const QStringList none;
    const QStringList ownCards = {QStringLiteral("creditcards.xml")};
    QTest::newRow("first base") << "default.xml" << false << false << none << "{shipped}/default.xml";
    QTest::newRow("backslashes become slashes")
        << "help\\tour\\start.HTM" << false << false << none << "{shipped}/help/tour/start.HTM";
    QTest::newRow("per-user copy wins") << "creditcards.xml" << true << false << ownCards << "{user}/creditcards.xml";
    QTest::newRow("shipped file without per-user copy")
        << "creditcards.xml" << true << false << none << "{shipped}/creditcards.xml";
    QTest::newRow("first base ignores per-user copy")
        << "creditcards.xml" << false << false << ownCards << "{shipped}/creditcards.xml";
    QTest::newRow("new per-user file") << "network.log" << true << false << none << "{user}/network.log";
    QTest::newRow("-R first base") << "default.xml" << false << true << none << "{cmd}/default.xml";
    QTest::newRow("-R second base, no fall-back")
        << "creditcards.xml" << true << true << ownCards << "{cmd}/creditcards.xml";
}

void TestPlatformServices::resolvePath()
{
    QFETCH(QString, name);
    QFETCH(bool, second);
    QFETCH(bool, commandLineDirectory);
    QFETCH(QStringList, userFiles);
    QFETCH(QString, expected);

    QTemporaryDir dirs;
    const QString shipped = dirs.filePath(QStringLiteral("shipped"));
    const QString cmd = dirs.filePath(QStringLiteral("cmd"));
    QVERIFY(LumoTest::writeFile(shipped + QStringLiteral("/default.xml"), "<a/>"));
    QVERIFY(LumoTest::writeFile(shipped + QStringLiteral("/creditcards.xml"), "<a/>"));
    const QString user = ETPlatformIndependent::userDataDirectory();
    QVERIFY(!user.isEmpty());
    for (const QString &file : userFiles)
        QVERIFY(LumoTest::writeFile(user + QLatin1Char('/') + file, "<b/>"));

    ETPlatformIndependent::setResourceDirectory(commandLineDirectory ? cmd : shipped);
    if (commandLineDirectory)
        ETPlatformIndependent::setResourceDirectoryCopy(cmd);

    expected.replace(QStringLiteral("{shipped}"), shipped);
    expected.replace(QStringLiteral("{user}"), user);
    expected.replace(QStringLiteral("{cmd}"), cmd);
    const QString resolved = platform()->resolvePath(name, second);
    for (const QString &file : userFiles)
        QFile::remove(user + QLatin1Char('/') + file);
    QCOMPARE(resolved, expected);
}

void TestPlatformServices::defaultResourceDirectory_data()
{
    QTest::addColumn<QString>("besideExecutable");
    QTest::addColumn<bool>("found");

    QTest::addColumn<bool>("installedTree");
    QTest::addColumn<bool>("foundInstalled");

    QTest::newRow("folder beside the executable") << "dir" << true << false << false;
    QTest::newRow("nothing beside the executable") << "" << false << false << false;
    QTest::newRow("a file is no resource directory") << "file" << false << false << false;
    QTest::newRow("installed tree of the executable") << "" << false << true << true;
    QTest::newRow("beside wins over the installed tree") << "dir" << true << true << false;
}

void TestPlatformServices::defaultResourceDirectory()
{
    QFETCH(QString, besideExecutable);
    QFETCH(bool, found);
    QFETCH(bool, installedTree);
    QFETCH(bool, foundInstalled);

    // An install tree: the executable in "bin", the data beside it as the install puts it.
    QTemporaryDir prefix;
    const QString binDir = prefix.filePath(QStringLiteral("bin"));
    makeDir(binDir);
    const QString resources = binDir + QStringLiteral("/Resources");
    if (besideExecutable == QLatin1String("dir"))
        makeDir(resources);
    else if (besideExecutable == QLatin1String("file"))
        QVERIFY(LumoTest::writeFile(resources, "x"));
    const QString installed = QDir::cleanPath(binDir + QStringLiteral("/" LUMO_INSTALL_DATADIR_FROM_BINDIR "/Resources"));
    QVERIFY(installed.startsWith(prefix.path() + QLatin1Char('/')));
    if (installedTree)
        makeDir(installed);

    const QString chosen = ETPlatformIndependent::defaultResourceDirectory(binDir);
    if (found)
        QCOMPARE(chosen, resources);
    else if (foundInstalled)
        QCOMPARE(chosen, installed);
    else
        QCOMPARE(chosen, QStringLiteral(LUMO_INSTALL_DATADIR "/Resources"));
}

void TestPlatformServices::findFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("expected");

    const QStringList jpg = {QStringLiteral("*.jpg")};
    QTest::newRow("case-insensitive, files only")
        << QStringList{"b.JPG", "a.jpg"} << QStringList{"c.jpg"} << jpg << QStringList{"a.jpg", "b.JPG"};
    QTest::newRow("sorted by code units")
        << QStringList{"b.png", "\u00c4.png", "a.png", "B.png", "_.png"} << QStringList() << QStringList{"*.png"}
        << QStringList{"B.png", "_.png", "a.png", "b.png", "\u00c4.png"};
    QTest::newRow("matching two filters, listed once")
        << QStringList{"x.jpeg", "y.tif"} << QStringList() << QStringList{"*.jpeg", "x.*", "*.TIF"}
        << QStringList{"x.jpeg", "y.tif"};
    QTest::newRow("whole name must match")
        << QStringList{"a.jpg.txt", "jpg", "a.jpg"} << QStringList() << jpg << QStringList{"a.jpg"};
    QTest::newRow("not recursive") << QStringList{"sub/a.jpg"} << QStringList() << jpg << QStringList();
    QTest::newRow("no filter matches nothing") << QStringList{"a.jpg"} << QStringList() << QStringList()
                                              << QStringList();
}

void TestPlatformServices::findFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    for (const QString &file : files)
        QVERIFY(LumoTest::writeFile(dir.filePath(file), "x"));
    for (const QString &folder : folders)
        makeDir(dir.filePath(folder));

    QCOMPARE(platform()->findFiles(dir.path(), filters), expected);
    QCOMPARE(platform()->findFiles(dir.filePath(QStringLiteral("missing")), filters), QStringList());
}

void TestPlatformServices::openUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");

    QTest::newRow("https") << "https://example.org/a?b=c" << "https://example.org/a?b=c";
    QTest::newRow("http") << "HTTP://example.org/" << "http://example.org/";
    QTest::newRow("help page as file URL") << "file://{res}/help/index.html" << "file://{res}/help/index.html";
    QTest::newRow("help page as path") << "{res}/help/tour/start.HTM" << "file://{res}/help/tour/start.HTM";
    QTest::newRow("help page with dots")
        << "file://{res}/help/tour/../index.html" << "file://{res}/help/index.html";
    QTest::newRow("file outside the help folder") << "file://{res}/help/../outside.html" << "";
    QTest::newRow("file elsewhere") << "file://{root}/elsewhere.html" << "";
    QTest::newRow("link out of the help folder") << "file://{res}/help/link.html" << "";
    QTest::newRow("help file of another kind") << "file://{res}/help/tool.sh" << "";
    QTest::newRow("missing help page") << "file://{res}/help/none.html" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("data") << "data:text/html,<h1>x</h1>" << "";
    QTest::newRow("unknown scheme") << "ftp://example.org/x" << "";
    QTest::newRow("mail") << "mailto:a@example.org" << "";
    QTest::newRow("web address without host") << "https:///path" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPlatformServices::openUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);

    ETRequesterController::setBatchMode(true);
    ETPlatformIndependent::setResourceDirectory(m_shipped);
    const QString text = expand(url);
    if (opened.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused to open")));

    platform()->openBrowser(text);
    if (opened.isEmpty()) {
        QVERIFY(m_opened.isEmpty());
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().toString(), expand(opened));
    // openUrl takes the same road.
    platform()->openUrl(QUrl(text));
    QCOMPARE(m_opened.size(), 2);
}

void TestPlatformServices::waitBoxHidesByItself()
{
    const auto waitBox = []() -> QDialog * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("ETBrowserWaitBox"))
                return qobject_cast<QDialog *>(widget);
        }
        return nullptr;
    };

    ETRequesterController::setBatchMode(true);
    platform()->openUrl(QUrl(QStringLiteral("https://example.org")));
    QVERIFY(!waitBox() || !waitBox()->isVisible());

    ETRequesterController::setBatchMode(false);
    platform()->openUrl(QUrl(QStringLiteral("https://example.org")));
    QDialog *box = waitBox();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Bitte warten"));
    QCOMPARE(m_opened.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 10000);
}

void TestPlatformServices::execute_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("started"); // program, working folder, arguments

    const QString none;
    const QStringList notStarted;
    QTest::newRow("web page") << "https://example.org/x" << none << none << "https://example.org/x" << notStarted;
    QTest::newRow("web page, parameters ignored")
        << "http://example.org/" << "-x" << none << "http://example.org/" << notStarted;
    QTest::newRow("help page") << "{res}/help/index.html" << none << none << "file://{res}/help/index.html"
                               << notStarted;
    QTest::newRow("help page in the working folder")
        << "tour/start.HTM" << none << "{res}/help" << "file://{res}/help/tour/start.HTM" << notStarted;
    QTest::newRow("help page as file URL")
        << "file://{res}/help/index.html" << none << none << "file://{res}/help/index.html" << notStarted;
    QTest::newRow("updater beside the program")
        << "{app}/Updater_run" << "one \"two words\" ;touch $HOME/x" << "{root}" << none
        << QStringList{"{app}/Updater_run", "{root}", "one", "two words", ";touch", "$HOME/x"};
    QTest::newRow("updater by its name") << "Updater_run" << "-w 5" << none << none
                                         << QStringList{"{app}/Updater_run", "", "-w", "5"};

    QTest::newRow("document outside the help folder") << "order.pdf" << none << "{root}" << none << notStarted;
    QTest::newRow("program in the help folder") << "{res}/help/tool.sh" << none << none << none << notStarted;
    QTest::newRow("updater's name in another folder") << "Updater_run" << none << "{root}" << none << notStarted;
    QTest::newRow("other program") << "{root}/record.sh" << "a" << none << none << notStarted;
    QTest::newRow("shell") << "/bin/sh" << "-c \"touch x\"" << none << none << notStarted;
    QTest::newRow("missing file") << "{root}/none.html" << none << none << none << notStarted;
    QTest::newRow("mail") << "mailto:a@example.org" << none << none << none << notStarted;
    QTest::newRow("javascript") << "javascript:alert(1)" << none << none << none << notStarted;
    QTest::newRow("unknown scheme") << "ftp://example.org/x" << none << none << none << notStarted;
    QTest::newRow("web address without host") << "https:///x" << none << none << none << notStarted;
    QTest::newRow("program as file URL") << "file://{app}/Updater_run" << none << none << none << notStarted;
}

void TestPlatformServices::execute()
{
    QFETCH(QString, file);
    QFETCH(QString, parameters);
    QFETCH(QString, directory);
    QFETCH(QString, opened);
    QFETCH(QStringList, started);

    ETRequesterController::setBatchMode(true);
    ETPlatformIndependent::setResourceDirectory(m_shipped);
    for (QString &part : started)
        part = expand(part);
    if (opened.isEmpty() && started.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused to start or open")));

    platform()->execute(expand(file), parameters, expand(directory));
    QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(expand(opened))});
    QCOMPARE(m_started, started.isEmpty() ? QList<QStringList>() : QList<QStringList>{started});
}

void TestPlatformServices::executeStartsUpdaterWithoutShell()
{
    ETPlatformIndependent::setProgramStarterForTests(nullptr);
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    makeDir(work);

    platform()->execute(m_updater, QStringLiteral("one \"two words\" ;touch $HOME/x"), work);
    const QString out = work + QStringLiteral("/out.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 10000);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{QDir(work).canonicalPath(), "one", "two words", ";touch", "$HOME/x"}));
    QVERIFY(m_opened.isEmpty());
}

void TestPlatformServices::checkDirectoryAccessProbes()
{
    QTemporaryDir dir;
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("1")), "keep"));
    makeDir(dir.filePath(QStringLiteral("11")));
    // A probe must never write through a link planted under a probe name.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("111"))));

    QVERIFY(platform()->checkDirectoryAccess(dir.path(), true));
    QCOMPARE(entries(dir.path()), (QStringList{"1", "11", "111"}));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("target"))));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestPlatformServices::checkDirectoryAccessRemembersFailure()
{
    // Tests may run with rights to write anywhere; a folder whose every probe name is
    // taken up to the longest allowed name cannot be probed by anyone.
    QTemporaryDir dir;
    QString name;
    for (int i = 0; i < 255; ++i) {
        name += QLatin1Char('1');
        QVERIFY(LumoTest::writeFile(dir.filePath(name), QByteArray()));
    }
    ETRequesterController::queueAnswer(ETRequesterController::Ok);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Keine Zugriffsrechte")));
    QVERIFY(!platform()->checkDirectoryAccess(dir.path() + QStringLiteral("/"), true));
    QVERIFY(!platform()->checkDirectoryAccess(dir.path(), true));

    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Achtung"));
    QCOMPARE(boxes.first().text, QStringLiteral("Keine Zugriffsrechte auf das Verzeichnis: '%1' zum Lesen / "
                                                "Schreiben von Dateien !")
                                     .arg(dir.path()));
    QCOMPARE(boxes.first().icon, int(ETRequesterController::Warning));
    QCOMPARE(entries(dir.path()).size(), 255);
}

void TestPlatformServices::checkDirectoryAccessMissingFolder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QVERIFY(LumoTest::writeFile(file, "x"));
    QVERIFY(!platform()->checkDirectoryAccess(file + QStringLiteral("/sub"), true));
    QVERIFY(!platform()->checkDirectoryAccess(file, true));

    // A folder that is missing at the first check and created afterwards is usable.
    const QString later = dir.filePath(QStringLiteral("later"));
    QVERIFY(!platform()->checkDirectoryAccess(later, true));
    makeDir(later);
    QVERIFY(platform()->checkDirectoryAccess(later, true));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestPlatformServices::systemDescriptor_data()
{
    QTest::addColumn<QString>("processor");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("memory");
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks and brackets")
        << "Test(R) CPU 2.0GHz" << 2000 << 524288 << "Windows XP" << "Test_R__CPU_2.0GHz@2000@524288@Windows_XP";
    QTest::newRow("upper-case L is not allowed")
        << "unknown" << 0 << 16384 << "Debian GNU/Linux 12 (bookworm)"
        << "unknown@0@16384@Debian_GNU__inux_12__bookworm_";
    QTest::newRow("non-ASCII and placeholders")
        << "CPU %2 \u00e9" << 1 << 2 << "OS@home" << "CPU__2__@1@2@OS@home";
}

void TestPlatformServices::systemDescriptor()
{
    QFETCH(QString, processor);
    QFETCH(int, speed);
    QFETCH(int, memory);
    QFETCH(QString, os);
    QFETCH(QString, expected);
    QCOMPARE(ETPlatformIndependent::formatSystemDescriptor(processor, speed, memory, os), expected);
}

void TestPlatformServices::parseCpuInfo_data()
{
    QTest::addColumn<QByteArray>("cpuInfo");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("speed");

    QTest::newRow("first processor")
        << QByteArray("processor\t: 0\nmodel name\t: Test(R)  Core(TM)   i5 \ncpu MHz\t\t: 2399.998\n\n"
                      "processor\t: 1\nmodel name\t: Other\ncpu MHz\t\t: 800.000\n")
        << "Test(R) Core(TM) i5" << 2399;
    QTest::newRow("no model name, no speed")
        << QByteArray("processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n") << "unknown" << 0;
    QTest::newRow("empty") << QByteArray() << "unknown" << 0;
}

void TestPlatformServices::parseCpuInfo()
{
    QFETCH(QByteArray, cpuInfo);
    QFETCH(QString, name);
    QFETCH(int, speed);
    QString parsedName;
    int parsedSpeed = -1;
    ETPlatformLinux::parseCpuInfo(cpuInfo, &parsedName, &parsedSpeed);
    QCOMPARE(parsedName, name);
    QCOMPARE(parsedSpeed, speed);
}

void TestPlatformServices::memoryFigures()
{
    const int total = platform()->totalPhysicalMemory();
    QVERIFY(total > 0);
    QVERIFY(platform()->availablePhysicalMemory() <= total);
    QVERIFY(platform()->memoryLoad() >= 0 && platform()->memoryLoad() <= 100);
    QVERIFY(platform()->availableVirtualMemory() <= platform()->totalVirtualMemory());
    QVERIFY(platform()->availablePageFile() <= platform()->totalPageFile());
}

void TestPlatformServices::writeTextFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.txt"));
    QVERIFY(LumoTest::writeFile(path, "a much longer old content"));
    QVERIFY(platform()->writeTextFile(path, QStringLiteral("Gr\u00fc\u00dfe\n")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Gr\xc3\xbc\xc3\x9f" "e\n"));

    QVERIFY(!platform()->writeTextFile(path + QStringLiteral("/below-a-file.txt"), QStringLiteral("x")));
}

LUMO_TEST(TestPlatformServices)
#include "tst_platform.moc"
