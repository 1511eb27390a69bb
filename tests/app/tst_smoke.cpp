#include "jpegfixtures.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

namespace {

// The environment the program is started in: offscreen, its run folder below `tmp` where
// one is given, and any further variables.
QProcessEnvironment programEnvironment(const QString &tmp, std::initializer_list<std::pair<const char *, QString>> more = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!tmp.isEmpty())
        environment.insert(QStringLiteral("TMPDIR"), tmp);
    for (const auto &[name, value] : more)
        environment.insert(QString::fromLatin1(name), value);
    return environment;
}

// Reads what the program says until `enough` holds for it; false where it said nothing more
// for as long as a busy machine may take.
bool readUntil(QProcess &lumo, QByteArray &output, const std::function<bool(const QByteArray &)> &enough)
{
    while (!enough(output)) {
        if (!lumo.waitForReadyRead(LumoTest::busyMachineWaitMs))
            return false;
        output += lumo.readAll();
    }
    return true;
}

// Starts the program with its output merged and reads what it says until `enough` holds for it.
bool startAndReadUntil(QProcess &lumo, const QProcessEnvironment &environment, const QStringList &arguments,
                       QByteArray &output, const std::function<bool(const QByteArray &)> &enough)
{
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    lumo.start(LumoTest::lumoBinary(), arguments);
    return lumo.waitForStarted() && readUntil(lumo, output, enough);
}

// Whether what the program said holds the words at least so many times.
std::function<bool(const QByteArray &)> saidTimes(const char *words, int times = 1)
{
    return [words, times](const QByteArray &said) { return said.count(words) >= times; };
}

} // namespace

class TestProgramStarts : public QObject
{
    Q_OBJECT
private slots:
    void startsAndQuits();
    void terminationWhileStartUpBoxIsOpen();
    void terminationWhilePicturesAreRead_data();
    void terminationWhilePicturesAreRead();
    void endWhileReadersHoldPictureStreams_data();
    void endWhileReadersHoldPictureStreams();
    void batchRunWithoutDisplay();
    void terminationBeforeTheWindowShows();
};

// The GUI starts and ends through the main window's close when the system asks it to, with
// the exit code a shell reports for the signal.
void TestProgramStarts::startsAndQuits()
{
    QProcess lumo;
    QByteArray output;
    // The program's debug lines tell how far it got; this one is written once the program has
    // taken over the termination request.
    QVERIFY2(startAndReadUntil(lumo, programEnvironment({}, {{"QT_LOGGING_RULES", QStringLiteral("lumo.*.debug=true")}}),
                               {}, output, saidTimes("main. applicationPath:")),
             output.constData());
    lumo.terminate();
    QVERIFY(lumo.waitForFinished(LumoTest::busyMachineWaitMs));
    output += lumo.readAll();
    QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumo.exitCode(), 128 + SIGTERM);
    QVERIFY2(output.contains("Der TVL meldet sich ab. +drop"), output.constData());
}

// A broken project on the command line opens a box before the event loop runs; a
// termination request then closes it and ends the program at once, leaving no run folder.
void TestProgramStarts::terminationWhileStartUpBoxIsOpen()
{
    QTemporaryDir temp;
    const QString project = temp.filePath(QStringLiteral("broken.qpb"));
    QVERIFY(LumoTest::writeFile(project, "garbage"));
    const QString tmp = temp.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));

    QProcess lumo;
    QByteArray output;
    // Logged once the box is open and waits for the user.
    QVERIFY2(startAndReadUntil(lumo, programEnvironment(tmp, {{"QT_LOGGING_RULES", QStringLiteral("lumo.*.debug=true")}}),
                               {project}, output, saidTimes("message box shown: ")),
             output.constData());
    lumo.terminate();
    QVERIFY2(lumo.waitForFinished(LumoTest::busyMachineWaitMs), output.constData());
    output += lumo.readAll();
    QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumo.exitCode(), 128 + SIGTERM);
    QVERIFY2(output.contains("Der TVL meldet sich ab. +drop"), output.constData());
    QCOMPARE(QDir(tmp).entryList({QStringLiteral("lumo-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

void TestProgramStarts::terminationWhilePicturesAreRead_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The end leaves the decoders and looks of a folder's large pictures behind in their files,
// which answer just as the program ends: they run on while the process ends, which destroys
// nothing under them and never crashes. A crash there is rare in one start, so the program
// starts a few times.
void TestProgramStarts::terminationWhilePicturesAreRead()
{
    QFETCH(int, signalNumber);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(folder));
    // Noise, so that each decode takes its time.
    QImage noise(4000, 3000, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = (seed = seed * 1664525u + 1013904223u) >> 8;
    }
    const QByteArray picture = JpegFixture::encodeJpeg(noise);
    for (int i = 0; i < 8; ++i)
        QVERIFY(LumoTest::writeFile(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i), picture));
    const QString tmp = temp.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    const QProcessEnvironment environment = programEnvironment(tmp, {{"LUMO_TEST_HOLD_PICTURES", folder}});

    for (int start = 0; start < 6; ++start) {
        QProcess lumo;
        QByteArray output;
        // Each reader of a picture says so once it waits in its file.
        QVERIFY2(startAndReadUntil(lumo, environment, {QStringLiteral("-B"), folder}, output, saidTimes("held: ", 2)),
                 output.constData());
        ::kill(lumo.processId(), signalNumber);
        QVERIFY2(lumo.waitForFinished(LumoTest::busyMachineWaitMs), output.constData());
        output += lumo.readAll();
        QVERIFY2(lumo.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("start %1 ended by signal %2\n%3")
                                .arg(start)
                                .arg(lumo.exitCode())
                                .arg(QString::fromLocal8Bit(output))));
        QCOMPARE(lumo.exitCode(), 128 + signalNumber);
        QVERIFY2(!output.contains("static objects went under"), output.constData());
    }
    QCOMPARE(QDir(tmp).entryList({QStringLiteral("lumo-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

void TestProgramStarts::endWhileReadersHoldPictureStreams_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("status");
    // 0: the customer closes the main window ("Beenden").
    QTest::newRow("Beenden") << 0 << 0;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 128 + SIGTERM;
    QTest::newRow("SIGINT") << int(SIGINT) << 128 + SIGINT;
}

// Readers blocked in reads of a share that does not answer hold their picture streams' locks
// for as long as the reads wait: the end takes none of them and ends with its status.
void TestProgramStarts::endWhileReadersHoldPictureStreams()
{
    QFETCH(int, signalNumber);
    QFETCH(int, status);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < 4; ++i) {
        QVERIFY(LumoTest::writeFile(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i),
                                    JpegFixture::standardJpeg({}, 640, 480)));
    }
    const QString tmp = temp.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    QProcessEnvironment environment = programEnvironment(tmp, {{"LUMO_TEST_HOLD_PICTURE_STREAMS", folder}});
    if (signalNumber == 0)
        environment.insert(QStringLiteral("LUMO_TEST_CLOSE_WHEN_HELD"), QStringLiteral("2"));
    QProcess lumo;
    QByteArray output;
    QVERIFY2(startAndReadUntil(lumo, environment, {QStringLiteral("-B"), folder}, output, saidTimes("held stream: ", 2)),
             output.constData());
    if (signalNumber != 0)
        ::kill(lumo.processId(), signalNumber);
    QVERIFY2(lumo.waitForFinished(LumoTest::busyMachineWaitMs), output.constData());
    output += lumo.readAll();
    QVERIFY2(lumo.exitStatus() == QProcess::NormalExit, output.constData());
    QCOMPARE(lumo.exitCode(), status);
    QCOMPARE(QDir(tmp).entryList({QStringLiteral("lumo-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// A batch run started without a desktop does its work instead of aborting for want of a display.
void TestProgramStarts::batchRunWithoutDisplay()
{
    QTemporaryDir temp;
    QVERIFY(LumoTest::writeFile(temp.filePath(QStringLiteral("checksum.txt")), "0"));
    QProcess lumo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumo.*.debug=true"));
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    lumo.start(LumoTest::lumoBinary(), {QStringLiteral("-c") + temp.path()});
    QVERIFY(lumo.waitForFinished(LumoTest::busyMachineWaitMs));
    const QByteArray output = lumo.readAll();
    // Without a platform the application object aborts the process.
    QVERIFY2(lumo.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(output.contains("main. applicationPath:"), output.constData());
}

// A termination request while the start builds the window ends the start at its next step:
// the window never shows, the exit code is the signal's, the run folder is gone and the
// settings are whole. The start is held at each of its steps in turn, SIGTERM and SIGINT by
// turns, until a start shows its window before it is held.
void TestProgramStarts::terminationBeforeTheWindowShows()
{
    QTemporaryDir temp;
    const QString tmp = temp.filePath(QStringLiteral("tmp"));
    const QString config = temp.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(tmp));
    QProcessEnvironment environment = programEnvironment(
        tmp, {{"XDG_CONFIG_HOME", config}, {"QT_LOGGING_RULES", QStringLiteral("lumo.*.debug=true")}});

    int heldBeforeTheWindow = 0;
    for (int step = 1;; ++step) {
        const int signalNumber = step % 2 ? SIGTERM : SIGINT;
        environment.insert(QStringLiteral("LUMO_TEST_HOLD_START"), QString::number(step));
        QProcess lumo;
        const QByteArray held = "start held at step " + QByteArray::number(step);
        QByteArray output;
        QVERIFY2(startAndReadUntil(lumo, environment, {}, output,
                                   [&held](const QByteArray &said) {
                                       return said.contains(held) || said.contains("main window shown");
                                   }),
                 output.constData());
        const bool shown = output.contains("main window shown");
        ::kill(lumo.processId(), signalNumber);
        QVERIFY2(lumo.waitForFinished(LumoTest::busyMachineWaitMs), output.constData());
        output += lumo.readAll();
        const QString said = QStringLiteral("step %1:\n%2").arg(step).arg(QString::fromLocal8Bit(output));
        QVERIFY2(lumo.exitStatus() == QProcess::NormalExit, qPrintable(said));
        QVERIFY2(lumo.exitCode() == 128 + signalNumber, qPrintable(said));
        QVERIFY2(output.contains("Der TVL meldet sich ab. +drop"), qPrintable(said));
        QCOMPARE(QDir(tmp).entryList({QStringLiteral("lumo-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        // Written whole or not at all, with nothing of a write left beside it.
        const QDir settings(config + QStringLiteral("/Lumo Color"));
        const QStringList files = settings.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(files.isEmpty() || files == QStringList{QStringLiteral("Tovalin.conf")}, qPrintable(files.join(u' ')));
        if (!files.isEmpty()) {
            QSettings read(settings.filePath(files.first()), QSettings::IniFormat);
            QCOMPARE(read.status(), QSettings::NoError);
        }
        if (shown)
            break;
        QVERIFY2(!output.contains("main window shown"), qPrintable(said));
        ++heldBeforeTheWindow;
    }
    QVERIFY(heldBeforeTheWindow > 0);
}

LUMO_TEST(TestProgramStarts)
#include "tst_smoke.moc"
