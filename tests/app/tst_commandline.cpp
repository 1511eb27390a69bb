/*
 * Tests a program's command line in two ways: by calling the parser inside the test process and
 * reading the outcome from configuration singletons, and by running the built program as a child
 * process and judging its exit code, merged output and the files it leaves. The parser writes into
 * process-wide state, so a new resource directory with a small default.xml is set up and the
 * singletons are reset around each test. In the table-driven tests a _data() function supplies
 * rows, and the function of the same name fetches them by column name.
 */
#include "configtesthelpers.h"
#include "fulldisk.h"
#include "hostilepictures.h"
#include "jpegfixtures.h"
#include "lumotest.h"
#include "rawnames.h"

#include "app/etcommandline.h"
#include "app/lumoapplication.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etdirectorychecksum.h"
#include "core/etplatformindependent.h"
#include "core/etsysteminformation.h"
#include "core/etversionconfig.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

struct Run
{
    // Lies outside the 0 to 255 that a finished process reports, so a run that never ended
    // properly fails an exit code comparison instead of passing for a real result.
    int exitCode = -1000;
    QString output;
};

// The built program, offscreen, with the test's private home; stdout and stderr together.
// With debugLines the program's debug lines are printed as well (the farewell line among
// them).
Run runLumo(const QStringList &arguments, const QString &workingDirectory = QString(), bool debugLines = false,
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    // Set on the by-value copy, so a caller can hand in its own environment, as the full disk test
    // does, and still run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (debugLines)
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumo.*.debug=true"));
    // Environment, channel mode and working directory take effect at start(), so they have to be
    // set before it.
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(LumoTest::lumoBinary(), arguments);
    Run run;
    // False after two minutes and also when the program could not be started; a crash shows in
    // exitStatus() instead. In all three cases the output is dropped and the default exitCode of
    // -1000 goes back.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// A file that cannot be opened gives an empty array and no failure, so two unreadable files would
// compare equal. A caller must establish separately that the file exists, as
// compressionTestWritesBesideInput() does with its directory listing.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Makes missing parent folders, then saves one plain-coloured picture. The format is named
// explicitly, so the suffix has no say in it, and later checks rely on the size of 64 x 48.
bool writeJpeg(const QString &path)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x88, 0xcc));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "JPEG");
}

// Has no language element, which the German default row of qtTextsInEditionLanguage_data() depends
// on. That test also inserts its own element in front of the closing config tag, so the tag must
// stay spelled this way and occur once.
const QByteArray s_defaultXml = "<?xml version=\"1.0\"?><config><currency>EUR</currency>"
                                "<keyaccount type=\"foto\">1</keyaccount>"
                                "<keyaccount type=\"book\">2</keyaccount></config>";

// Flattens the account list into one comparable string of id@lookup pairs in the manager's order:
// the two accounts of s_defaultXml give "1@1,2@4", and no accounts give an empty string.
QString keyAccounts()
{
    QStringList records;
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        records << QStringLiteral("%1@%2").arg(id).arg(manager->lookupKeyAccount(id));
    return records.join(QLatin1Char(','));
}

// -1 becomes 255 as a process exit code.
constexpr int ExitFailure = 255;

} // namespace

using Probe = std::function<QString()>;
// Lets QVariant carry a std::function, which the test table needs for its probe column. The macro
// specialises a template of Qt and therefore has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Probe)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row as well as around every plain test
    // function, so one row's options cannot leak into the next.
    void init();
    void cleanup();

    void unknownOptionPrintsUsage_data();
    void unknownOptionPrintsUsage();
    void optionsSetConfiguration_data();
    void optionsSetConfiguration();
    void firstArgumentAfterOptions_data();
    void firstArgumentAfterOptions();
    void sourceOptionWithoutValueEnds();
    void resourceDirectoryOption();
    void qtTextsInEditionLanguage_data();
    void qtTextsInEditionLanguage();
    void batchRunDetection_data();
    void batchRunDetection();
    void checksumOption_data();
    void checksumOption();
    void compressionTestOutputNames_data();
    void compressionTestOutputNames();
    void compressionTestWritesBesideInput();
    void compressionTestWithoutFile();
    void compressionTestFailureInOneLine_data();
    void compressionTestFailureInOneLine();
    void compressionTestTakesNameInOtherBytes_data();
    void compressionTestTakesNameInOtherBytes();
    void batchBookSourceInOtherBytesNamedAsGiven();
    void batchModesThatCannotRun_data();
    void batchModesThatCannotRun();
    void startFiles();
    void startDirectoryMode();
    void systemInformationLines();
    void splashPicture();

private:
    // Held as a member because the directory has to outlive init() and last through the whole
    // test; cleanup() releases it.
    std::unique_ptr<ConfigResourceDir> m_resources;
};

void TestCommandLine::init()
{
    // The directory and its default.xml come first and the resets after them, so that
    // configuration loaded from then on is this test's and not what an earlier one left in the
    // singletons.
    m_resources = std::make_unique<ConfigResourceDir>();
    QVERIFY(m_resources->write(QStringLiteral("default.xml"), s_defaultXml));
    ETApplicationConfig::resetForTests();
    ETVersionConfig::resetForTests();
    ETConfigGeneral::resetForTests();
    ETKeyAccountManager::resetForTests();
}

void TestCommandLine::cleanup()
{
    // The parser installs translations into the application; the next test starts without.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
    m_resources.reset();
    ETApplicationConfig::resetForTests();
    ETVersionConfig::resetForTests();
    ETConfigGeneral::resetForTests();
    ETKeyAccountManager::resetForTests();
}

// The checking function takes the unknown option from the first position in a row of one argument
// and from the second position in a longer row. A new row has to keep to that.
void TestCommandLine::unknownOptionPrintsUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("upper-case letter without meaning") << QStringList{QStringLiteral("-D")};
    QTest::newRow("lower-case letter other than c") << QStringList{QStringLiteral("-x")};
    QTest::newRow("a single minus") << QStringList{QStringLiteral("-")};
    QTest::newRow("long option") << QStringList{QStringLiteral("--help")};
    QTest::newRow("after valid options")
        << QStringList{QStringLiteral("-Sserver"), QStringLiteral("-X"), QStringLiteral("file")};
}

void TestCommandLine::unknownOptionPrintsUsage()
{
    QFETCH(QStringList, arguments);
    // With the debug lines on, so that the farewell line would show if the run went on.
    const Run run = runLumo(arguments, QString(), true);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.output.split(QLatin1Char('\n'));
    // For -Sserver -X file this picks -X; for a single argument it picks that argument.
    const QString unknown = arguments.at(arguments.size() > 1 ? 1 : 0);
    // indexOf() on the list matches a complete line, so an option name with further text behind it
    // would not be accepted.
    const qsizetype at = lines.indexOf(QStringLiteral("unknown option: ") + unknown);
    QVERIFY2(at >= 0, qPrintable(run.output));
    const QStringList usage = ETCommandLine::usageText(LumoTest::lumoBinary());
    // The usage must follow the message directly and in full. If the output ends early, mid()
    // returns a shorter list and the comparison fails.
    QCOMPARE(lines.mid(at + 1, usage.size()), usage);
    QVERIFY(usage.first().startsWith(QStringLiteral(": ") + LumoTest::lumoBinary() + QStringLiteral(" [-L lang]")));
    QVERIFY(usage.last().startsWith(QStringLiteral("\t-T   jpeg compression test (-T file lllLLLcccCCCsS)")));
    QVERIFY(!run.output.contains(QStringLiteral("Der TVL meldet sich ab.")));
}

void TestCommandLine::optionsSetConfiguration_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QString>("expected");

    // The probes ask for the singleton when they are called, which is after the parse. Reading a
    // value here would record the state before the options were applied.
    const Probe server = [] { return ETApplicationConfig::instance()->server(); };
    const Probe accounts = [] { return keyAccounts(); };
    QTest::newRow("-S glued") << QStringList{QStringLiteral("-Sshop.example")} << server << "shop.example";
    QTest::newRow("-S separate") << QStringList{QStringLiteral("-S"), QStringLiteral("shop.example")} << server
                                 << "shop.example";
    // An option that needs a value takes the next word whatever it looks like, so -K5 becomes the
    // server name.
    QTest::newRow("-S takes a value that looks like an option")
        << QStringList{QStringLiteral("-S"), QStringLiteral("-K5")} << server << "-K5";
    // The counterpart to the row above, with the same arguments but the other probe: the accounts
    // are still those of default.xml, so -K5 was not read a second time as an option.
    QTest::newRow("-S -K5 leaves the key accounts")
        << QStringList{QStringLiteral("-S"), QStringLiteral("-K5")} << accounts << "1@1,2@4";
    QTest::newRow("later option wins")
        << QStringList{QStringLiteral("-Sone"), QStringLiteral("-S"), QStringLiteral("two")} << server << "two";
    // The dropped entries 0 and x take no place in the numbering: 3 is looked up as 1 and 7 as 2,
    // not as 4.
    QTest::newRow("-K skips zeros and words") << QStringList{QStringLiteral("-K3,0,x,7")} << accounts << "3@1,7@2";
    QTest::newRow("-K separate") << QStringList{QStringLiteral("-K"), QStringLiteral("12")} << accounts << "12@1";
    // A list without one usable number still replaces the configured accounts, here by none.
    QTest::newRow("-K single comma empties") << QStringList{QStringLiteral("-K,")} << accounts << "";
    QTest::newRow("-K replaces an earlier -K")
        << QStringList{QStringLiteral("-K4,5"), QStringLiteral("-K6")} << accounts << "6@1";
    QTest::newRow("-C") << QStringList{QStringLiteral("-C"), QStringLiteral("Foto Meier")}
                        << Probe([] { return ETApplicationConfig::instance()->keyAccountName(); }) << "Foto Meier";
    QTest::newRow("-I") << QStringList{QStringLiteral("-I77")}
                        << Probe([] { return ETApplicationConfig::instance()->clientId(); }) << "77";
    QTest::newRow("-N") << QStringList{QStringLiteral("-NMein Programm")}
                        << Probe([] { return ETApplicationConfig::instance()->programName(); }) << "Mein Programm";
    QTest::newRow("-P") << QStringList{QStringLiteral("-P"), QStringLiteral("1.8")}
                        << Probe([] { return ETApplicationConfig::instance()->protocol(); }) << "1.8";
    QTest::newRow("-V") << QStringList{QStringLiteral("-V4.5.6")}
                        << Probe([] { return ETVersionConfig::instance()->version(); }) << "4.5.6";
    // With nothing behind -V the parse still goes on. The probe reads the override itself, because
    // version() is what the row above uses for a value that was given.
    QTest::newRow("-V last without value") << QStringList{QStringLiteral("-V")}
                                           << Probe([] { return ETVersionConfig::instance()->versionOverride(); })
                                           << "";
    QTest::newRow("-B") << QStringList{QStringLiteral("-B")}
                        << Probe([] { return QString::number(ETConfigGeneral::instance()->startDirectoryMode); })
                        << "1";
    QTest::newRow("-M") << QStringList{QStringLiteral("-M")}
                        << Probe([] { return QString::number(ETConfigGeneral::instance()->layoutMode); }) << "1";
    // The value without -Y is 1, as the second digit in the -Z row shows, so 0 here proves that
    // the option switched it.
    QTest::newRow("-Y") << QStringList{QStringLiteral("-Y")}
                        << Probe([] { return QString::number(ETApplicationConfig::instance()->validateServerCertificate); })
                        << "0";
    // The probe joins two settings into one string: 0 for the start directory mode and 1 for
    // certificate validation, both as they are without -B and -Y.
    QTest::newRow("-Z changes nothing")
        << QStringList{QStringLiteral("-Z")}
        << Probe([] {
               return QString::number(ETConfigGeneral::instance()->startDirectoryMode)
                   + QString::number(ETApplicationConfig::instance()->validateServerCertificate);
           })
        << "01";
}

void TestCommandLine::optionsSetConfiguration()
{
    QFETCH(QStringList, arguments);
    QFETCH(Probe, probe);
    QFETCH(QString, expected);
    // The list imitates argv, so the program name has to occupy index 0 and the options begin at
    // index 1.
    const ETCommandLineResult result = ETCommandLine::parseCommandLine(QStringList{QStringLiteral("lumo")} + arguments);
    QVERIFY(!result.exitNow);
    QCOMPARE(probe(), expected);
}

// firstArgument is an index into the whole list, program name included. When no file follows the
// options it equals the size of the list, for instance 1 for the bare name.
void TestCommandLine::firstArgumentAfterOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("firstArgument");
    QTest::addColumn<QString>("language");
    QTest::newRow("no arguments") << QStringList{} << 1 << "";
    // lumo is 0, -Sx is 1, -LDE is 2, so the result is 3 for a.qpb. Parsing stops there and leaves
    // -K3 among the files; the language code comes back in lower case.
    QTest::newRow("files after options")
        << QStringList{QStringLiteral("-Sx"), QStringLiteral("-LDE"), QStringLiteral("a.qpb"), QStringLiteral("-K3")}
        << 3 << "de";
    // -c without a folder is skipped over and does not end the run, so the index moves past it to
    // 3, one beyond the last element.
    QTest::newRow("-c last is ignored") << QStringList{QStringLiteral("-B"), QStringLiteral("-c")} << 3 << "";
    QTest::newRow("-L separate") << QStringList{QStringLiteral("-L"), QStringLiteral("NL")} << 3 << "nl";
}

void TestCommandLine::firstArgumentAfterOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, firstArgument);
    QFETCH(QString, language);
    const ETCommandLineResult result = ETCommandLine::parseCommandLine(QStringList{QStringLiteral("lumo")} + arguments);
    QVERIFY(!result.exitNow);
    QCOMPARE(result.firstArgument, firstArgument);
    QCOMPARE(result.language, language);
}

void TestCommandLine::sourceOptionWithoutValueEnds()
{
    // Must be announced before the parse. Qt Test also fails the test if the announced warning
    // does not arrive, so this line checks the message as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, "no source specified");
    const ETCommandLineResult result =
        ETCommandLine::parseCommandLine({QStringLiteral("lumo"), QStringLiteral("-Sx"), QStringLiteral("-Q")});
    QVERIFY(result.exitNow);
    // The plain return value inside the process. The row "-Q without source" in
    // batchModesThatCannotRun_data() sees the same case from outside as 255.
    QCOMPARE(result.exitCode, -1);
}

void TestCommandLine::resourceDirectoryOption()
{
    const QString before = ETPlatformIndependent::resourceDirectory();
    // -R as the last word has no value, and the directory in use stays as it was.
    ETCommandLine::parseCommandLine({QStringLiteral("lumo"), QStringLiteral("-R")});
    QCOMPARE(ETPlatformIndependent::resourceDirectory(), before);

    QTemporaryDir other;
    // The marker is written to the new directory alone, so resolving it below shows that lookups
    // follow -R and that more than the stored path has changed.
    QVERIFY(LumoTest::writeFile(other.filePath(QStringLiteral("marker.txt")), "x"));
    ETCommandLine::parseCommandLine({QStringLiteral("lumo"), QStringLiteral("-R") + other.path()});
    QCOMPARE(ETPlatformIndependent::resourceDirectory(), other.path());
    QCOMPARE(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("marker.txt"), true),
             other.filePath(QStringLiteral("marker.txt")));
}

// qtFile names the Qt translation a row depends on, so the row can be skipped where it is not
// installed. An empty name means the row expects Qt's built-in English text and needs no file.
void TestCommandLine::qtTextsInEditionLanguage_data()
{
    QTest::addColumn<QByteArray>("languageElement");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("qtFile");
    QTest::addColumn<QString>("cancelText");
    QTest::newRow("no language: German") << QByteArray() << QStringList() << "qtbase_de.qm" << "Abbrechen";
    // The texts of Qt follow the language element of the configuration. -Lnl sets the language of
    // the parse result but leaves the button German.
    QTest::newRow("-L does not change it") << QByteArray() << QStringList{QStringLiteral("-Lnl")} << "qtbase_de.qm"
                                           << "Abbrechen";
    QTest::newRow("Dutch edition") << QByteArray("<language>nl</language>") << QStringList() << "qtbase_nl.qm"
                                   << "Annuleren";
    QTest::newRow("language without Qt translation")
        << QByteArray("<language>xx</language>") << QStringList() << QString() << "Cancel";
}

void TestCommandLine::qtTextsInEditionLanguage()
{
    QFETCH(QByteArray, languageElement);
    QFETCH(QStringList, arguments);
    QFETCH(QString, qtFile);
    QFETCH(QString, cancelText);
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qtFile.isEmpty() && !QFile::exists(translations + QLatin1Char('/') + qtFile))
        QSKIP(qPrintable(QStringLiteral("%1 is not in %2 (Debian package qt6-translations-l10n)")
                             .arg(qtFile, translations)));
    QByteArray config = s_defaultXml;
    // Puts the element in as the last child of config. An empty languageElement leaves the XML as
    // it was.
    config.replace("</config>", languageElement + "</config>");
    QVERIFY(m_resources->write(QStringLiteral("default.xml"), config));
    // init() has already prepared the singleton for the earlier default.xml; without another reset
    // the language written just now could go unnoticed.
    ETApplicationConfig::resetForTests();

    ETCommandLine::parseCommandLine(QStringList{QStringLiteral("lumo")} + arguments);

    // Built after the parse because a standard button takes its text from the translators
    // installed at the time it is created.
    const QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), cancelText);
}

// Detection has to pair options with their values as the parser does, or a value such as the -T in
// -S -T would pass for a batch request.
void TestCommandLine::batchRunDetection_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("batch");
    QTest::newRow("GUI start") << QStringList{QStringLiteral("-Sx"), QStringLiteral("-K3")} << false;
    QTest::newRow("-T") << QStringList{QStringLiteral("-T"), QStringLiteral("a.jpg")} << true;
    QTest::newRow("-c") << QStringList{QStringLiteral("-cdir")} << true;
    QTest::newRow("-c with its folder apart") << QStringList{QStringLiteral("-c"), QStringLiteral("dir")} << true;
    // Agrees with the parser, which ignores a trailing -c: there is no folder to check, so this is
    // an ordinary start.
    QTest::newRow("-c without a folder") << QStringList{QStringLiteral("-c")} << false;
    QTest::newRow("-A after a value") << QStringList{QStringLiteral("-S"), QStringLiteral("x"), QStringLiteral("-A")}
                                      << true;
    QTest::newRow("-T as the value of -S") << QStringList{QStringLiteral("-S"), QStringLiteral("-T")} << false;
    // The search ends at the first word that is not an option, so -G counts as one more file name
    // here.
    QTest::newRow("-G after the first file") << QStringList{QStringLiteral("file"), QStringLiteral("-G")} << false;
}

void TestCommandLine::batchRunDetection()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, batch);
    QCOMPARE(ETCommandLine::requestsBatchRun(QStringList{QStringLiteral("lumo")} + arguments), batch);
}

// A folder without a checksum file passes with 0, while a folder that does not exist fails. Rows
// that differ only in "glued" check both spellings of the option.
void TestCommandLine::checksumOption_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("glued");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("matching folder") << "good" << false << 0;
    QTest::newRow("matching folder, glued") << "good" << true << 0;
    QTest::newRow("changed file") << "tampered" << false << ExitFailure;
    QTest::newRow("added file") << "added" << false << ExitFailure;
    QTest::newRow("no checksum file") << "unchecked" << false << 0;
    QTest::newRow("missing folder") << "missing" << false << ExitFailure;
}

void TestCommandLine::checksumOption()
{
    QFETCH(QString, state);
    QFETCH(bool, glued);
    QFETCH(int, exitCode);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("order"));
    // For "missing" nothing is written, so the folder itself is never made; in the other states
    // the first file brings it into being.
    if (state != QLatin1String("missing")) {
        QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/00000001.jpg"), "picture one"));
        QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/order.txt"), "ORDER\r\n"));
        // The checksum has to be written before the folder is altered below, or it would describe
        // the altered state and match.
        if (state != QLatin1String("unchecked"))
            QVERIFY(writeDirectoryChecksum(folder));
        // Changes one letter from R to r and keeps the length, so a comparison of file sizes alone
        // would not notice.
        if (state == QLatin1String("tampered"))
            QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/order.txt"), "ORDEr\r\n"));
        // The files covered by the checksum are untouched here; the surplus file by itself has to
        // make the check fail.
        if (state == QLatin1String("added"))
            QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/extra.jpg"), "more"));
    }
    const QStringList arguments =
        glued ? QStringList{QStringLiteral("-c") + folder} : QStringList{QStringLiteral("-c"), folder};
    // The check ends the run before the farewell line, which the debug lines would show.
    const Run run = runLumo(arguments, QString(), true);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(!run.output.contains(QStringLiteral("Der TVL meldet sich ab.")));
}

void TestCommandLine::compressionTestOutputNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("plain") << QByteArray("foto.jpg") << QByteArray("foto_8_10_2.jpg");
    QTest::newRow("in a folder") << QByteArray("/data/foto.jpg") << QByteArray("/data/foto_8_10_2.jpg");
    // The replacement is confined to the part after the last slash. Working on the whole path
    // would name a folder that does not exist.
    QTest::newRow("folder name with .jpg stays") << QByteArray("/a.jpg/foto.jpg") << QByteArray("/a.jpg/foto_8_10_2.jpg");
    // Each .jpg in the file name receives the factors, not just the final one.
    QTest::newRow("every .jpg of the name") << QByteArray("x.jpg.jpg") << QByteArray("x_8_10_2.jpg_8_10_2.jpg");
    // The suffix is matched by case, so .JPG counts as no suffix and the result gets a lower-case
    // .jpg at its end.
    QTest::newRow("upper-case suffix gets one appended") << QByteArray("bild.JPG") << QByteArray("bild.JPG_8_10_2.jpg");
    QTest::newRow("no suffix") << QByteArray("/data/scan") << QByteArray("/data/scan_8_10_2.jpg");
    // These bytes are not valid UTF-8 and would be lost in a QString, which is why names are
    // handled as QByteArray. When editing such literals, note that \x takes in every hex digit
    // that follows: \xe4t ends before the t, but \xe4b would not end before the b.
    QTest::newRow("name in other bytes") << QByteArray("/d\xe4ten/bild_\xff\xfe_ung\xfcltig.jpg")
                                         << QByteArray("/d\xe4ten/bild_\xff\xfe_ung\xfcltig_8_10_2.jpg");
}

void TestCommandLine::compressionTestOutputNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, output);
    QCOMPARE(ETCommandLine::compressionTestOutputName(file, 8, 10, 2), output);
}

void TestCommandLine::compressionTestWritesBesideInput()
{
    QTemporaryDir dir;
    const QStringList inputs{QStringLiteral("foto.jpg"), QStringLiteral("bild.JPG")};
    for (const QString &name : inputs)
        QVERIFY(writeJpeg(dir.filePath(name)));
    const QByteArray before = fileHash(dir.filePath(QStringLiteral("bild.JPG")));

    // Luminance 8 to 9, chrominance 10 only, subsampling 2 to 3.
    QCOMPARE(runLumo({QStringLiteral("-T"), QStringLiteral("foto.jpg"), QStringLiteral("00800901001023")}, dir.path())
                 .exitCode,
             0);
    // Reads as 008 to 008, 010 to 010 and 2 to 2, which is a single variant. The file name is
    // glued to -T here and separate in the run above.
    QCOMPARE(runLumo({QStringLiteral("-Tbild.JPG"), QStringLiteral("00800801001022")}, dir.path()).exitCode, 0);

    // The first run makes 2 luminance x 1 chrominance x 2 subsampling values = 4 files and the
    // second makes 1; with the two sources that is 7. Comparing the full list also shows that no
    // working files stay behind.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{QStringLiteral("bild.JPG"), QStringLiteral("bild.JPG_8_10_2.jpg"),
                                 QStringLiteral("foto.jpg"), QStringLiteral("foto_8_10_2.jpg"),
                                 QStringLiteral("foto_8_10_3.jpg"), QStringLiteral("foto_9_10_2.jpg"),
                                 QStringLiteral("foto_9_10_3.jpg")}));
    QCOMPARE(fileHash(dir.filePath(QStringLiteral("bild.JPG"))), before);
    const QImage variant(dir.filePath(QStringLiteral("foto_8_10_3.jpg")));
    QCOMPARE(variant.size(), QSize(64, 48));

    // The factors are the encoder's: each luminance factor its own luminance table, one
    // chrominance factor one chrominance table; the subsampling its sampling factors.
    const auto bytesOf = [&dir](const char *name) {
        // A file that cannot be opened yields no bytes, which cannot satisfy the table count or
        // the sampling factors expected below.
        QFile file(dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QMap<int, QList<int>> eight = JpegFixture::quantisationTables(bytesOf("foto_8_10_2.jpg"));
    const QMap<int, QList<int>> nine = JpegFixture::quantisationTables(bytesOf("foto_9_10_2.jpg"));
    // One table for luminance under id 0 and one shared by both chrominance components under id 1.
    QCOMPARE(eight.size(), 2);
    QVERIFY(eight.value(0) != nine.value(0));
    QCOMPARE(eight.value(1), nine.value(1));
    // This is libjpeg's scaling of a table entry with rounding, for a base value of 16 at 32
    // percent: (512 + 50) / 100 gives 5 in integer division.
    QCOMPARE(eight.value(0).first(), (16 * 32 + 50) / 100);
    using Sampling = QList<QPair<int, int>>;
    // Listed per component as horizontal and vertical factor. Subsampling 2 is 2x2 against 1x1,
    // chrominance halved in both directions; subsampling 3 is 4x1, chrominance quartered in width
    // only.
    QCOMPARE(JpegFixture::samplingFactors(bytesOf("foto_8_10_2.jpg")), (Sampling{{2, 2}, {1, 1}, {1, 1}}));
    QCOMPARE(JpegFixture::samplingFactors(bytesOf("foto_8_10_3.jpg")), (Sampling{{4, 1}, {1, 1}, {1, 1}}));
}

// Leaving the file out altogether ends with 0, in contrast to a named file that cannot be used,
// which ends with 255.
void TestCommandLine::compressionTestWithoutFile()
{
    const Run run = runLumo({QStringLiteral("-T")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.contains(QStringLiteral("no source file specified")), qPrintable(run.output));
}

void TestCommandLine::compressionTestFailureInOneLine_data()
{
    // "cut" and "whole" are keywords for a generated JPEG, truncated or intact. Empty means no
    // source file is made, and other bytes become the file's content as they are.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("disk"); // a full one: "tmpfs" or "injected"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    // A source that cannot be used fails the run: nothing of what was asked was made.
    QTest::newRow("a text named like a picture") << QByteArray("Bitte gut verpacken.\n") << QString() << ExitFailure
                                                << "cannot read quelle.jpg: no JPEG or JPEG 2000 picture";
    QTest::newRow("a picture cut short")
        << QByteArray("cut") << QString() << ExitFailure
        << "quelle.jpg: damaged JPEG data (Premature end of JPEG file), the picture is not used";
    QTest::newRow("no such file") << QByteArray() << QString() << ExitFailure << "cannot read quelle.jpg: no such file";
    // Refused from its header, before anything is decoded at the size it claims.
    const QByteArray claiming = HostilePicture::claimingProgressiveJpeg();
    // The expected line is computed from the size of the fixture and from pictureFileMostPixels(),
    // so it follows a change in either of them.
    QTest::newRow("a progressive picture of 426 bytes claiming 16383 x 16384")
        << claiming << QString() << ExitFailure
        << QStringLiteral("quelle.jpg: damaged, 16383 x 16384 pixels claimed by a file of %1 bytes, which can hold %2 at "
                          "most")
               .arg(claiming.size())
               .arg(pictureFileMostPixels(claiming.size()));
    // The result that does not fit is named; nothing of it is left.
    QTest::newRow("a full disk (tmpfs)") << QByteArray("whole") << "tmpfs" << ExitFailure
                                         << "cannot write quelle_8_8_2.jpg: the disk is full";
    // The same expectation as in the tmpfs row, but without a mount, so the full disk case is
    // still covered where mounting is not permitted.
    QTest::newRow("a full disk (injected)") << QByteArray("whole") << "injected" << ExitFailure
                                            << "cannot write quelle_8_8_2.jpg: the disk is full";
}

void TestCommandLine::compressionTestFailureInOneLine()
{
    // A source that cannot be read, or a result that does not fit, is named once, with the
    // reason, and nothing is written.
    QFETCH(QByteArray, content);
    QFETCH(QString, disk);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("bilder"));
    QVERIFY(QDir().mkpath(folder));
    // Declared after dir and therefore destroyed before it, so the simulated disk is gone when the
    // temporary directory is removed.
    std::unique_ptr<LumoTest::FullDisk> full;
    if (!disk.isEmpty()) {
        // Has to exist before the source is written: a file system mounted over the folder later
        // would hide a picture already in it.
        full = std::make_unique<LumoTest::FullDisk>(
            disk == QLatin1String("tmpfs") ? LumoTest::FullDisk::Mounted : LumoTest::FullDisk::Injected, folder);
        if (!full->ready())
            QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    }
    const QString source = folder + QStringLiteral("/quelle.jpg");
    if (content == "cut" || content == "whole")
        QVERIFY(writeJpeg(source));
    if (content == "cut") {
        QFile picture(source);
        QVERIFY(picture.open(QIODevice::ReadWrite));
        const QByteArray bytes = picture.readAll();
        // FF DA marks the start of the scan. Its header takes 14 bytes for three components, so
        // keeping 20 leaves 6 bytes of picture data: the headers are intact and the decoder runs
        // out of data only while decoding.
        QVERIFY(picture.resize(bytes.indexOf("\xff\xda") + 20));
    } else if (!content.isEmpty() && content != "whole") {
        QVERIFY(LumoTest::writeFile(source, content));
    }
    // Filled only now, since the source needs room first. The listing below comes after this step,
    // so whatever fills the disk belongs to both listings and does not disturb the comparison.
    if (full)
        QVERIFY(full->makeFull());
    const QStringList before = QDir(folder).entryList(QDir::Files);
    // 008 to 008 twice and 2 to 2 asks for exactly one result, quelle_8_8_2.jpg. Debug lines stay
    // off because the output must consist of the one expected line.
    const Run run = runLumo({QStringLiteral("-T"), QStringLiteral("quelle.jpg"), QStringLiteral("00800800800822")},
                            folder, false, full ? full->environment() : QProcessEnvironment::systemEnvironment());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList{line});
    // Catches a half-written result as well as a leftover working file.
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
}

void TestCommandLine::compressionTestTakesNameInOtherBytes_data()
{
    QTest::addColumn<QByteArray>("folder"); // below the test's folder, made in its bytes; none when empty
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("glued");
    const QByteArray odd("bild_\xff\xfe_ung\xfcltig.jpg");
    QTest::newRow("name, relative") << QByteArray() << odd << false << false;
    QTest::newRow("name, absolute, glued to -T") << QByteArray() << odd << true << true;
    QTest::newRow("folder") << QByteArray("auftrag_\xe4\xff") << QByteArray("bild.jpg") << true << false;
    QTest::newRow("folder and name, relative") << QByteArray("K\xe4se") << QByteArray("\xe4.jpg") << false << false;
}

// A name in other bytes reaches the test as its bytes: the picture is read, and the results
// lie beside it under its own bytes with the factors added, as for any other name.
void TestCommandLine::compressionTestTakesNameInOtherBytes()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(bool, absolute);
    QFETCH(bool, glued);
    QTemporaryDir dir;
    // Qt cannot remove names in other bytes.
    const auto removeNames = qScopeGuard([&dir] { RawNames::removeTree(dir.path()); });
    const QByteArray base = QFile::encodeName(dir.path());
    const QByteArray where = folder.isEmpty() ? base : base + '/' + folder;
    // POSIX mkdir() takes the bytes as they are; QDir would need a QString, which cannot hold such
    // a name.
    QVERIFY(folder.isEmpty() || ::mkdir(where.constData(), 0755) == 0);
    // QImage saves under a QString name too, so the picture is made under a plain name and then
    // moved to its raw one.
    QVERIFY(writeJpeg(dir.filePath(QStringLiteral("quelle.jpg"))));
    QVERIFY(RawNames::moveTo(dir.filePath(QStringLiteral("quelle.jpg")), where + '/' + name));
    const QByteArray relative = folder.isEmpty() ? name : folder + '/' + name;
    // A relative name works because the program is started in dir.path().
    const QByteArray file = absolute ? base + '/' + relative : relative;
    const QList<QByteArray> arguments = glued ? QList<QByteArray>{"-T" + file, "00800800800823"}
                                              : QList<QByteArray>{"-T", file, "00800800800823"};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Used in place of runLumo(), whose QStringList arguments would be encoded anew and could not
    // deliver these bytes unchanged. The offscreen setting therefore has to be repeated above.
    const RawNames::Run run = RawNames::run(LumoTest::lumoBinary(), arguments, dir.path(), environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("cannot")), qPrintable(run.output));

    // The source is expected as well, since it must stay beside its results. 2 to 3 in the digits
    // asks for two of them, for instance bild_8_8_2.jpg and bild_8_8_3.jpg for bild.jpg.
    QList<QByteArray> expected{name};
    for (const char *tag : {"_8_8_2.jpg", "_8_8_3.jpg"}) {
        QByteArray output = name;
        output.replace(".jpg", tag);
        expected.append(output);
        const QByteArray bytes = RawNames::readFile(where + '/' + output);
        // Decoded from bytes read through RawNames, because QImage could not open the file under
        // this name. A missing file gives an empty image and fails on the size.
        QCOMPARE(QImage::fromData(bytes, "JPEG").size(), QSize(64, 48));
    }
    // QByteArray orders by byte value. The expected names have to be in the same order as the
    // listing they are compared with.
    std::sort(expected.begin(), expected.end());
    // Nothing else is left beside them, no folder the results were written in first.
    QCOMPARE(RawNames::entries(where), expected);
}

// The batch photo book's folder given in other bytes is read as those bytes; a folder without
// a description is named as the program shows such names.
void TestCommandLine::batchBookSourceInOtherBytesNamedAsGiven()
{
    QTemporaryDir dir;
    // Declared after dir, so it runs first and clears the tree before QTemporaryDir tries to.
    const auto removeNames = qScopeGuard([&dir] { RawNames::removeTree(dir.path()); });
    const QByteArray folder = QFile::encodeName(dir.path()) + "/auftrag_\xe4\xff";
    // The folder is left empty on purpose: it exists, but the description in it cannot be found.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const RawNames::Run run = RawNames::run(LumoTest::lumoBinary(), {"-Q", folder}, dir.path(), environment);
    QCOMPARE(run.exitCode, ExitFailure);
    // decodeName() turns the raw path into the form a QString can show, so the expected line goes
    // through the same kind of conversion as the printed name.
    QCOMPARE(run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList{QStringLiteral("input %1/batchbook.xml file not found").arg(QFile::decodeName(folder))});
}

void TestCommandLine::batchModesThatCannotRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    // The path does not exist and is reported as given. For an existing folder, as in the test
    // above, the message names batchbook.xml inside it.
    QTest::newRow("-Q without a description") << QStringList{QStringLiteral("-Q"), QStringLiteral("/somewhere")}
                                              << ExitFailure << "input /somewhere file not found";
    // Wrong use of -G ends with 1, unlike the -Q rows with 255.
    QTest::newRow("-G without its words") << QStringList{QStringLiteral("-G")} << 1
                                          << "Usage: lumo -G MM.yyyy en_US XML-File outputfile [outputfolder]";
    // -A alone would start a batch run, but the unusable -Q source already ends the program while
    // the options are being read.
    QTest::newRow("-Q is read before -A runs") << QStringList{QStringLiteral("-A"), QStringLiteral("-Q/nowhere")}
                                               << ExitFailure << "input /nowhere file not found";
    QTest::newRow("-Q without source") << QStringList{QStringLiteral("-Q")} << ExitFailure << "no source specified";
}

void TestCommandLine::batchModesThatCannotRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    const Run run = runLumo(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Looks for the line among others, so additional output is tolerated here, unlike in
    // compressionTestFailureInOneLine().
    QVERIFY2(run.output.split(QLatin1Char('\n')).contains(line), qPrintable(run.output));
}

void TestCommandLine::startFiles()
{
    const QStringList arguments{QStringLiteral("lumo"), QStringLiteral("-Sx"), QStringLiteral("a.qpb"),
                                QStringLiteral("/T6N2"), QStringLiteral("/t6n2"), QStringLiteral("b")};
    // Collecting starts at index 2, so -Sx is left out; /T6N2 is dropped in either case, and a.qpb
    // and b remain in their order.
    QCOMPARE(ETCommandLine::collectStartFiles(arguments, 2), (QStringList{QStringLiteral("a.qpb"), QStringLiteral("b")}));
    // 6 is the size of the list, the index the parser gives when no file follows. It has to yield
    // an empty list and not read past the end.
    QCOMPARE(ETCommandLine::collectStartFiles(arguments, 6), QStringList{});
}

void TestCommandLine::startDirectoryMode()
{
    const QStringList arguments{QStringLiteral("lumo"), QStringLiteral("-B"), QStringLiteral("/pictures"),
                                QStringLiteral("41")};
    // The two words are taken by position from the given index: first the directory, then the
    // product.
    ETCommandLine::StartDirectory start = ETCommandLine::enterStartDirectoryMode(arguments, 2);
    QCOMPARE(start.directory, QStringLiteral("/pictures"));
    QCOMPARE(start.productId, QStringLiteral("41"));

    QTest::ignoreMessage(QtWarningMsg,
                         "*Orba mode*: No product to start with was specified. Assuming standard foto 11x15.");
    // Starting one word later, 41 is taken as the directory although it was the product before,
    // and no product is left. The warning has to be announced ahead of this call.
    start = ETCommandLine::enterStartDirectoryMode(arguments, 3);
    QCOMPARE(start.directory, QStringLiteral("41"));
    QVERIFY(start.productId.isEmpty());

    // Index 4 is the end of the list, so both values are missing and each one brings its own
    // warning.
    QTest::ignoreMessage(QtWarningMsg, "*Orba mode*: requested, but no directory specified. Assuming root directory.");
    QTest::ignoreMessage(QtWarningMsg,
                         "*Orba mode*: No product to start with was specified. Assuming standard foto 11x15.");
    start = ETCommandLine::enterStartDirectoryMode(arguments, 4);
    QVERIFY(start.directory.isEmpty());
}

void TestCommandLine::systemInformationLines()
{
    ETSystemFigures figures;
    figures.osName = QStringLiteral("Debian GNU/Linux 12");
    // Divided by 1024 this is 2047.5 when rounded, and the expected line shows 2047: the fraction
    // is cut off.
    figures.physicalMemoryKB = 2096616;
    figures.processorName = QStringLiteral("Testprozessor");
    figures.processorSpeedMHz = 2400;
    figures.screens = {QSize(1280, 1024), QSize(1024, 768)};
    figures.applicationPath = QStringLiteral("/opt/lumo/bin");
    // The leading :: is needed because this test function has the same name and would otherwise
    // hide the global one. The blank after the processor name is part of the expected text.
    QCOMPARE(::systemInformationLines(figures),
             (QStringList{QStringLiteral("OSVersion :Debian GNU/Linux 12"), QStringLiteral("RAM installed: 2047 MB"),
                          QStringLiteral("Processor Name: Testprozessor "), QStringLiteral("Processor Speed: 2400 MHz"),
                          QStringLiteral("Screens: [1280x1024] [1024x768]"),
                          QStringLiteral("main. applicationPath: /opt/lumo/bin +drop")}));
}

void TestCommandLine::splashPicture()
{
    QPixmap picture(LumoTest::shippedResource(QStringLiteral("splashscreen/content.png")));
    QVERIFY(!picture.isNull());
    // The strip checked below reaches to 20 + 230 = 250 across and 230 + 20 = 250 down, so a
    // smaller picture could not hold it.
    QVERIFY(picture.width() >= 250 && picture.height() >= 250);
    const QImage before = picture.toImage();
    LumoApplication::splashVersionText(&picture);
    // The version line goes into its own strip and nowhere else.
    const QImage after = picture.toImage();
    // Covers x from 20 to 249 and y from 230 to 249. It must agree with the place where
    // splashVersionText() draws.
    const QRect strip(20, 230, 230, 20);
    // Without this flag a call that draws nothing would pass, since no pixel would lie outside the
    // strip.
    bool changedInStrip = false;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y))
                continue;
            // Ends the test at the first pixel changed outside the strip and gives its position,
            // which shows in which direction the text ran over.
            QVERIFY2(strip.contains(x, y), qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
            changedInStrip = true;
        }
    }
    QVERIFY(changedInStrip);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// its meta-object code has to be compiled together with it.
LUMO_TEST(TestCommandLine)
#include "tst_commandline.moc"
