#include "lumotest.h"
#include "lumotestutil.h"

#include <QProcess>
#include <QTemporaryDir>

class TestTerminalOutput : public QObject
{
    Q_OBJECT
private slots:
    void debugLinesOnlyWhenSwitchedOn_data();
    void debugLinesOnlyWhenSwitchedOn();
};

void TestTerminalOutput::debugLinesOnlyWhenSwitchedOn_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("startLines");
    QTest::newRow("normal run") << QString() << false;
    QTest::newRow("all debug lines") << QStringLiteral("lumo.*.debug=true") << true;
    QTest::newRow("start-up's subsystem") << QStringLiteral("lumo.core.debug=true") << true;
    QTest::newRow("another subsystem") << QStringLiteral("lumo.transfer.debug=true") << false;
}

// The program's start (system facts, program folder) prints debug lines only when the rules
// ask for them; a fault's warning shows in every run.
void TestTerminalOutput::debugLinesOnlyWhenSwitchedOn()
{
    QFETCH(QString, rules);
    QFETCH(bool, startLines);
    QTemporaryDir temp;
    QProcess lumo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category}: %{message}"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    // Checking a folder that is not there: the start, then one warning.
    lumo.start(LumoTest::lumoBinary(), {QStringLiteral("-c"), temp.filePath(QStringLiteral("missing"))});
    QVERIFY(lumo.waitForFinished(60000));
    const QStringList lines = QString::fromLocal8Bit(lumo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QVERIFY2(lines.contains(QStringLiteral("warning default: Verzeichnis existiert nicht")), qPrintable(lines.join('\n')));
    QStringList debugLines;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("debug ")))
            debugLines.append(line);
    }
    QCOMPARE(debugLines.isEmpty(), !startLines);
    if (!startLines)
        return;
    QVERIFY2(debugLines.contains(QStringLiteral("debug lumo.core: main. applicationPath: %1 +drop")
                                     .arg(QFileInfo(LumoTest::lumoBinary()).absolutePath())),
             qPrintable(debugLines.join('\n')));
    for (const QString &line : std::as_const(debugLines))
        QVERIFY2(line.startsWith(QLatin1String("debug lumo.")), qPrintable(line));
}

LUMO_TEST(TestTerminalOutput)
#include "tst_terminaloutput.moc"
