#include "lumotest.h"
#include "lumotestutil.h"

#include <QProcess>

class TestProgramStarts : public QObject
{
    Q_OBJECT
private slots:
    void startsAndQuits();
};

void TestProgramStarts::startsAndQuits()
{
    QProcess lumo;
    lumo.start(LumoTest::lumoBinary(), {});
    QVERIFY(lumo.waitForFinished(60000));
    QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
}

LUMO_TEST(TestProgramStarts)
#include "tst_smoke.moc"
