#include "lumotest.h"
#include "lumotestutil.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

class TestProgramStarts : public QObject
{
    Q_OBJECT
private slots:
    void startsAndQuits();
    void terminationWhileStartUpBoxIsOpen();
    void batchRunWithoutDisplay();
};

// The GUI starts and ends through the main window's close when the system asks it to, with
// the exit code a shell reports for the signal.
void TestProgramStarts::startsAndQuits()
{
    QProcess lumo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program's debug lines tell how far it got.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumo.*.debug=true"));
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    lumo.start(LumoTest::lumoBinary(), {});
    QVERIFY(lumo.waitForStarted());
    QByteArray output;
    // Written once the program has taken over the termination request.
    while (!output.contains("main. applicationPath:")) {
        QVERIFY2(lumo.waitForReadyRead(60000), output.constData());
        output += lumo.readAll();
    }
    lumo.terminate();
    QVERIFY(lumo.waitForFinished(60000));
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumo.*.debug=true"));
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    lumo.start(LumoTest::lumoBinary(), {project});
    QVERIFY(lumo.waitForStarted());
    QByteArray output;
    // Logged once the box is open and waits for the user.
    while (!output.contains("message box shown: ")) {
        QVERIFY2(lumo.waitForReadyRead(60000), output.constData());
        output += lumo.readAll();
    }
    lumo.terminate();
    QVERIFY2(lumo.waitForFinished(30000), output.constData());
    output += lumo.readAll();
    QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumo.exitCode(), 128 + SIGTERM);
    QVERIFY2(output.contains("Der TVL meldet sich ab. +drop"), output.constData());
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
    QVERIFY(lumo.waitForFinished(60000));
    const QByteArray output = lumo.readAll();
    // Without a platform the application object aborts the process.
    QVERIFY2(lumo.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(output.contains("main. applicationPath:"), output.constData());
}

LUMO_TEST(TestProgramStarts)
#include "tst_smoke.moc"
