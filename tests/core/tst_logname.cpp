#include "lumotest.h"

#include "core/etlogging.h"


// Names and addresses from files and servers reach log lines cut to a readable length.
class TestLogName : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void addressesLoseTheirSecrets();
};

void TestLogName::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("leftOut");

    const QString pair = QStringLiteral("\U0001F600");
    QTest::newRow("short") << QStringLiteral("/home/kunde/Bilder/IMG_0001.JPG") << 0;
    QTest::newRow("just short enough") << QString(280, QLatin1Char('a')) << 0;
    QTest::newRow("a megabyte") << QString(1000000, QLatin1Char('n')) << 1000000 - 240;
    // A pair of UTF-16 halves is never split by the cut.
    QTest::newRow("pair at the head's cut") << QString(159, QLatin1Char('a')) + pair + QString(1000, QLatin1Char('b'))
                                            << 1161 - 239;
    QTest::newRow("pair at the tail's cut") << QString(1000, QLatin1Char('a')) + pair + QString(79, QLatin1Char('b'))
                                            << 1081 - 239;
}

void TestLogName::names()
{
    QFETCH(QString, name);
    QFETCH(int, leftOut);
    const QString logged = logName(name);
    if (leftOut == 0) {
        QCOMPARE(logged, name);
        return;
    }
    QVERIFY(logged.size() < 300);
    QVERIFY2(logged.contains(QStringLiteral("…(%1 characters left out)…").arg(leftOut)), qPrintable(logged));
    QVERIFY(name.startsWith(logged.left(logged.indexOf(QStringLiteral("…(")))));
    QVERIFY(name.endsWith(logged.mid(logged.indexOf(QStringLiteral(")…")) + 2)));
    for (qsizetype i = 0; i < logged.size(); ++i) {
        const bool high = logged.at(i).isHighSurrogate();
        const bool low = logged.at(i).isLowSurrogate();
        QVERIFY2(!high || (i + 1 < logged.size() && logged.at(i + 1).isLowSurrogate()), qPrintable(logged));
        QVERIFY2(!low || (i > 0 && logged.at(i - 1).isHighSurrogate()), qPrintable(logged));
    }
}

void TestLogName::addressesLoseTheirSecrets()
{
    QCOMPARE(logAddress(QStringLiteral("https://kunde:geheim@h.example/zaro2.0/controller?token=123")),
             QStringLiteral("https://h.example/zaro2.0/controller"));
    const QString logged = logAddress(QStringLiteral("https://h.example/") + QString(100000, QLatin1Char('p')));
    QVERIFY(logged.startsWith(QStringLiteral("https://h.example/ppp")));
    QVERIFY(logged.size() < 300);
}

LUMO_TEST(TestLogName)
#include "tst_logname.moc"
