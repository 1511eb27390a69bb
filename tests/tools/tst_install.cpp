#include "lumotest.h"
#include "lumotestutil.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

// The build installed as a desktop program into a staging folder (DESTDIR), as a package
// build does it: the program with its resources, the menu entry, the icon in the hicolor theme
// and the file type of the projects, each checked with the desktop's own tools.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void desktopEntryValidates();
    void projectTypesRegister();
    void installedProgramReadsItsResources();
    void shippedProgramHoldsNoTestHooks_data();
    void shippedProgramHoldsNoTestHooks();

private:
    struct Run
    {
        int exitCode = -1;
        QString output;
    };
    static Run run(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    QString installed(const QString &relative) const { return m_prefix + QLatin1Char('/') + relative; }
    // The suffixes the MIME file names, by type.
    static QMultiMap<QString, QString> mimeGlobs(const QString &path, QString *problem);

    QTemporaryDir m_destination;
    QString m_prefix;
};

namespace {

const QStringList installIconSizes{QStringLiteral("16"),  QStringLiteral("22"),  QStringLiteral("24"),
                                   QStringLiteral("32"),  QStringLiteral("48"),  QStringLiteral("64"),
                                   QStringLiteral("128"), QStringLiteral("256"), QStringLiteral("512")};
// The project suffixes the program opens.
const QStringList installProjectSuffixes{QStringLiteral("qpb"), QStringLiteral("qpc"), QStringLiteral("qpg"),
                                         QStringLiteral("pbf")};
const QString installMimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

} // namespace

TestInstall::Run TestInstall::run(const QString &program, const QStringList &arguments,
                                  const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        result.output = QString::fromLocal8Bit(process.readAll());
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

void TestInstall::initTestCase()
{
    QVERIFY(m_destination.isValid());
    m_prefix = m_destination.path() + QStringLiteral("/usr");
    // "cmake --install" writes its list of the installed files into the build folder. The
    // build's install script runs from a copy that writes the list into the staging folder:
    // the build stays as it was built, for a second run and for a build that is read-only.
    QFile script(QStringLiteral(LUMO_BUILD_DIR "/cmake_install.cmake"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QByteArray text = script.readAll();
    const QByteArray manifest = QByteArrayLiteral("\"" LUMO_BUILD_DIR "/${CMAKE_INSTALL_MANIFEST}\"");
    QVERIFY2(text.contains(manifest), "the install script writes its list of files elsewhere than expected");
    text.replace(manifest, "\"" + QFile::encodeName(m_destination.path()) + "/${CMAKE_INSTALL_MANIFEST}\"");
    const QString copy = m_destination.filePath(QStringLiteral("cmake_install.cmake"));
    QVERIFY(LumoTest::writeFile(copy, text));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), m_destination.path());
    const Run install = run(QStringLiteral(LUMO_CMAKE_COMMAND),
                            {QStringLiteral("-DCMAKE_INSTALL_PREFIX=/usr"), QStringLiteral("-P"), copy}, environment);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    QVERIFY(QFileInfo::exists(m_destination.filePath(QStringLiteral("install_manifest.txt"))));
}

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("iconSize");
    QTest::newRow("program") << "bin/lumo" << 0;
    QTest::newRow("resources") << "share/lumo/Resources/default.xml" << 0;
    QTest::newRow("start screen") << "share/lumo/Resources/startscreen/layout.xml" << 0;
    QTest::newRow("menu entry") << "share/applications/lumo.desktop" << 0;
    QTest::newRow("file types") << "share/mime/packages/lumo.xml" << 0;
    for (const QString &size : installIconSizes) {
        QTest::addRow("icon %s", qPrintable(size))
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/lumo.png").arg(size) << size.toInt();
    }
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/lumo.svg" << -1;
}

void TestInstall::installedFiles()
{
    QFETCH(QString, file);
    QFETCH(int, iconSize);
    const QFileInfo info(installed(file));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    if (file == QLatin1String("bin/lumo"))
        QVERIFY(info.isExecutable());
    if (iconSize > 0) {
        QImageReader icon(info.filePath());
        QCOMPARE(QByteArray(icon.format()), QByteArray("png"));
        QCOMPARE(icon.size(), QSize(iconSize, iconSize));
    }
    if (iconSize < 0) {
        QFile svg(info.filePath());
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&svg);
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QLatin1String("svg"));
        QCOMPARE(reader.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    }
}

void TestInstall::desktopEntryValidates()
{
    const QString entry = installed(QStringLiteral("share/applications/lumo.desktop"));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (scripts/setup installs desktop-file-utils)");
    const Run validation = run(validator, {entry});
    QVERIFY2(validation.exitCode == 0, qPrintable(validation.output));
    QVERIFY2(validation.output.trimmed().isEmpty(), qPrintable(validation.output));

    // The entry starts the installed program with the file, shows its icon and claims the
    // types the MIME file defines.
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("lumo %f"));
    QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("lumo"));
    QString problem;
    const QMultiMap<QString, QString> globs = mimeGlobs(installed(QStringLiteral("share/mime/packages/lumo.xml")),
                                                        &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QStringList claimed = keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QCOMPARE(QSet<QString>(claimed.cbegin(), claimed.cend()), QSet<QString>(globs.keyBegin(), globs.keyEnd()));
}

QMultiMap<QString, QString> TestInstall::mimeGlobs(const QString &path, QString *problem)
{
    QMultiMap<QString, QString> globs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot open ") + path;
        return globs;
    }
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("mime-info")
        || reader.namespaceUri() != installMimeNamespace) {
        *problem = QStringLiteral("the root is no shared-mime-info mime-info");
        return globs;
    }
    QString type;
    bool commented = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("mime-type") && !commented)
            *problem = type + QStringLiteral(" has no comment");
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("mime-type")) {
            type = reader.attributes().value(QLatin1String("type")).toString();
            commented = false;
            if (!type.contains(QLatin1Char('/')))
                *problem = QStringLiteral("a mime-type without a type");
        } else if (reader.name() == QLatin1String("comment")) {
            commented = true;
        } else if (reader.name() == QLatin1String("glob")) {
            globs.insert(type, reader.attributes().value(QLatin1String("pattern")).toString());
        }
    }
    if (reader.hasError())
        *problem = reader.errorString();
    return globs;
}

void TestInstall::projectTypesRegister()
{
    const QString mimeFile = installed(QStringLiteral("share/mime/packages/lumo.xml"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        // Against shared-mime-info's schema where the system has one, else well-formed.
        const QString schema = QStringLiteral(LUMO_MIME_SCHEMA);
        QStringList arguments{QStringLiteral("--noout")};
        if (!schema.isEmpty())
            arguments << (schema.endsWith(QLatin1String(".rng")) ? QStringLiteral("--relaxng") : QStringLiteral("--schema"))
                      << schema;
        const Run lint = run(xmllint, arguments << mimeFile);
        QVERIFY2(lint.exitCode == 0, qPrintable(lint.output));
    }
    QString problem;
    const QMultiMap<QString, QString> globs = mimeGlobs(mimeFile, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const QString &suffix : installProjectSuffixes)
        QVERIFY2(globs.values().contains(QStringLiteral("*.") + suffix), qPrintable(suffix));

    // The database the desktop builds from it maps every suffix to its type, and the project
    // document's root element to the project type.
    const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (update.isEmpty())
        QSKIP("update-mime-database is not installed (scripts/setup installs shared-mime-info)");
    QTemporaryDir database;
    QVERIFY(QDir().mkpath(database.filePath(QStringLiteral("packages"))));
    QVERIFY(QFile::copy(mimeFile, database.filePath(QStringLiteral("packages/lumo.xml"))));
    const Run updated = run(update, {database.path()});
    QVERIFY2(updated.exitCode == 0, qPrintable(updated.output));
    QFile globsFile(database.filePath(QStringLiteral("globs2")));
    QVERIFY(globsFile.open(QIODevice::ReadOnly));
    const QString globLines = QString::fromUtf8(globsFile.readAll());
    for (auto it = globs.cbegin(); it != globs.cend(); ++it)
        QVERIFY2(globLines.contains(QStringLiteral(":%1:%2\n").arg(it.key(), it.value())), qPrintable(globLines));
    QFile namespaces(database.filePath(QStringLiteral("XMLnamespaces")));
    QVERIFY(namespaces.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(namespaces.readAll()).contains(QStringLiteral(" fotobook application/x-lumo-project")));
}

// Without a display the installed program starts headless; the checksum check reads the
// configuration of the resources first and ends. It must find them below the prefix it was
// staged in, as it finds them there once the package is installed.
void TestInstall::installedProgramReadsItsResources()
{
    QTemporaryDir home;
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    const QStringList arguments{QStringLiteral("-c"), folder.path()};
    const QString program = installed(QStringLiteral("bin/lumo"));

    const Run started = run(program, arguments, environment);
    QVERIFY2(started.exitCode == 0, qPrintable(started.output));
    QVERIFY2(!started.output.contains(QLatin1String("Could not open config file")), qPrintable(started.output));

    // The same start without the staged resources misses them, so the check above can fail;
    // unless the build's own prefix has them installed, where the program looks last.
    if (QFileInfo(QStringLiteral(LUMO_INSTALL_DATADIR "/Resources")).isDir())
        QSKIP("the build's prefix has resources installed; the start without the staged ones finds those");
    const QString resources = installed(QStringLiteral("share/lumo"));
    QVERIFY(QDir().rename(resources, resources + QStringLiteral(".away")));
    const Run without = run(program, arguments, environment);
    QVERIFY(QDir().rename(resources + QStringLiteral(".away"), resources));
    QVERIFY2(without.output.contains(QLatin1String("Could not open config file")), qPrintable(without.output));
}

void TestInstall::shippedProgramHoldsNoTestHooks_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("shipped");
    QTest::newRow("installed") << installed(QStringLiteral("bin/lumo")) << true;
    // The one scripts/run starts.
    QTest::newRow("built") << QStringLiteral(LUMO_SHIPPED_BINARY) << true;
    // The tests' own program holds them, which shows that they would be found.
    QTest::newRow("the tests' program") << LumoTest::lumoBinary() << false;
}

// The hooks through which the tests fail writes, syncs and journal notes, kill a run at a
// chosen step or end a start after its first frame are read from the environment by the
// tests' program only: the program the customer gets holds none of their names, neither as
// bytes nor as a text of the toolkit's.
void TestInstall::shippedProgramHoldsNoTestHooks()
{
    QFETCH(QString, program);
    QFETCH(bool, shipped);
    QFile file(program);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(program));
    const QByteArray bytes = file.readAll();
    const QStringList names{QStringLiteral("LUMO_TEST_SYNC_FAULT"),      QStringLiteral("LUMO_TEST_JOURNAL_FAULT"),
                            QStringLiteral("LUMO_TEST_WRITE_FAULT"),     QStringLiteral("LUMO_TEST_WRITE_FAULT_ERROR"),
                            QStringLiteral("LUMO_TEST_MODE_FAULT"),      QStringLiteral("LUMO_TEST_KILL_AT"),
                            QStringLiteral("LUMO_EXIT_AFTER_FIRST_FRAME")};
    for (const QString &name : names) {
        const QByteArray wide(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
        const bool held = bytes.contains(name.toLatin1()) || bytes.contains(wide);
        QVERIFY2(held != shipped, qPrintable(name));
    }
    if (shipped)
        QVERIFY(!bytes.contains("LUMO_TEST_"));
}

LUMO_TEST(TestInstall)
#include "tst_install.moc"
