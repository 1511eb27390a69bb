/*
 * Runs the program as a child process and checks what it prints, with standard output and standard
 * error merged into one stream. One test starts it under different logging rules and sorts the
 * lines by their type and category prefix. The other lets it make a book from a generated folder
 * and expects an order file and no output. Each test gives the child its own copy of the
 * environment, so logging rules set for the test run don't reach it.
 */
#include "../items/photofixture.h"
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
    void batchBookRunIsQuiet();
};

void TestTerminalOutput::debugLinesOnlyWhenSwitchedOn_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("startLines");
    QTest::newRow("normal run") << QString() << false;
    // Qt takes the last part, .debug, as the message type. The category pattern is then lumo.*,
    // which matches lumo.core.
    QTest::newRow("all debug lines") << QStringLiteral("lumo.*.debug=true") << true;
    QTest::newRow("start-up's subsystem") << QStringLiteral("lumo.core.debug=true") << true;
    // Rules for one category must leave the others silent, so the start lines of lumo.core stay
    // away here.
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
    // Puts type and category in front of each message, as in "debug lumo.core: text". The checks
    // below rely on this exact form.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category}: %{message}"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    // Checking a folder that is not there: the start, then one warning.
    lumo.start(LumoTest::lumoBinary(), {QStringLiteral("-c"), temp.filePath(QStringLiteral("missing"))});
    // Also false when the program could not be started, not only after a minute without an end.
    QVERIFY(lumo.waitForFinished(60000));
    const QStringList lines = QString::fromLocal8Bit(lumo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // Expected in each row, as the rules switch only debug messages. It also shows that the
    // program got as far as the folder check, so a missing debug line is not just a failed start.
    QVERIFY2(lines.contains(QStringLiteral("warning default: Verzeichnis existiert nicht")), qPrintable(lines.join('\n')));
    QStringList debugLines;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("debug ")))
            debugLines.append(line);
    }
    // Works both ways: a row with startLines needs at least one debug line, the others must have
    // none.
    QCOMPARE(debugLines.isEmpty(), !startLines);
    if (!startLines)
        return;
    // The message names the folder of the binary without its file name: for /x/bin/lumo it is
    // /x/bin.
    QVERIFY2(debugLines.contains(QStringLiteral("debug lumo.core: main. applicationPath: %1 +drop")
                                     .arg(QFileInfo(LumoTest::lumoBinary()).absolutePath())),
             qPrintable(debugLines.join('\n')));
    // A debug message without a category would come as "debug default:" and fail here, since the
    // rules for lumo could not switch it.
    for (const QString &line : std::as_const(debugLines))
        QVERIFY2(line.startsWith(QLatin1String("debug lumo.")), qPrintable(line));
}

// A photo book made from a folder without a window (-Q) writes nothing on the terminal: its
// progress steps have no bar to move, and the book already has the type it is made as.
void TestTerminalOutput::batchBookRunIsQuiet()
{
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("auftrag"));
    QByteArray images;
    const QDateTime start(QDate(2024, 8, 3), QTime(10, 0));
    // The pictures are a minute apart, p00.jpg at 10:00 and p39.jpg at 10:39. The padded number
    // keeps the order by name equal to the order by time.
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QImage picture(60, 40, QImage::Format_RGB32);
        // 13 and 360 share no factor, so the 40 hues all differ even after wrapping round: picture
        // 28 gets 364 % 360 = 4.
        picture.fill(QColor::fromHsv((i * 13) % 360, 150, 200));
        QVERIFY(LumoTest::writeFile(folder + QLatin1Char('/') + name, PhotoFixture::datedJpeg(picture, start.addSecs(60 * i))));
        images += "<image><file src=\"" + name.toUtf8() + "\"/><rotate angle=\"0\"/></image>";
    }
    QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/batchbook.xml"),
                                "<?xml version=\"1.0\"?><BatchBook><order-section keyaccountid=\"2\"><dealer>4711</dealer>"
                                "<envelope>0815</envelope><photobook type=\"A4 Upright\" quantity=\"1\" covercolor=\"Blue\">"
                                "<pagedefault layout=\"2PerPage\" bgcolor=\"Grey\"/><images>"
                                    + images + "</images></photobook></order-section></BatchBook>"));
    QProcess lumo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Neither a platform plugin nor an X display is handed on, so the run can't lean on the
    // settings of the test around it.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    lumo.setProcessEnvironment(environment);
    lumo.setProcessChannelMode(QProcess::MergedChannels);
    lumo.start(LumoTest::lumoBinary(), {QStringLiteral("-Q"), folder});
    QVERIFY(lumo.waitForFinished(180000));
    const QString output = QString::fromLocal8Bit(lumo.readAll());
    // The exit code and the order file are checked before the silence, because a run that gave up
    // early could be quiet too.
    QCOMPARE(lumo.exitCode(), 0);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/order.txt")));
    QVERIFY2(output.isEmpty(), qPrintable(output));
}

LUMO_TEST(TestTerminalOutput)
#include "tst_terminaloutput.moc"
