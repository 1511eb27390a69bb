#include "lumotest.h"
#include "lumotestutil.h"

#include <QProcess>

class TestProgramStarts : public QObject
{
    Q_OBJECT
private slots:
    void startsAndQuits();
};

// The GUI starts and ends through the main window's close when the system asks it to.
void TestProgramStarts::startsAndQuits()
{
    QProcess lumo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
    QCOMPARE(lumo.exitCode(), 0);
    QVERIFY2(output.contains("Der TVL meldet sich ab. +drop"), output.constData());
}

LUMO_TEST(TestProgramStarts)
#include "tst_smoke.moc"
