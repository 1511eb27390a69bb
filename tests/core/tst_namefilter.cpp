#include "lumotest.h"

#include "core/etnamefilter.h"
#include "core/etpicturenamefilters.h"

#include <QDir>
#include <QFile>

// File name wildcards compiled once, matched as QDir::match matches them.
class TestNameFilter : public QObject
{
    Q_OBJECT

private slots:
    void matchesAsQDirDoes_data();
    void matchesAsQDirDoes();
};

void TestNameFilter::matchesAsQDirDoes_data()
{
    QTest::addColumn<QStringList>("wildcards");
    QTest::addColumn<QByteArray>("name");
    const QStringList pictures = pictureNameFilters();
    QTest::newRow("a suffix") << pictures << QByteArray("a.jpg");
    QTest::newRow("in capitals") << pictures << QByteArray("IMG_0001.JPG");
    QTest::newRow("mixed case, long suffix") << pictures << QByteArray("scan.TiFf");
    QTest::newRow("nothing before the dot") << pictures << QByteArray(".jpg");
    QTest::newRow("no dot") << pictures << QByteArray("jpg");
    QTest::newRow("another suffix after it") << pictures << QByteArray("a.jpg.txt");
    QTest::newRow("a suffix inside the name") << pictures << QByteArray("a.jpgx");
    QTest::newRow("Latin-1 before the suffix") << pictures << QByteArray("K\xe4se.jpg");
    QTest::newRow("Latin-1 in the suffix") << pictures << QByteArray("a.jp\xe4");
    QTest::newRow("UTF-8 name") << pictures << QByteArray("K\xc3\xa4se.PNG");
    QTest::newRow("no picture") << pictures << QByteArray("notes.txt");
    // Wildcards that are no plain suffix go the way of a regular expression.
    const QStringList others{QStringLiteral("IMG_*"), QStringLiteral("*.t?f"), QStringLiteral("[ab]*.raw")};
    QTest::newRow("a prefix") << others << QByteArray("img_7.dat");
    QTest::newRow("a prefix elsewhere") << others << QByteArray("x_IMG_7.dat");
    QTest::newRow("one character") << others << QByteArray("x.TIF");
    QTest::newRow("a set") << others << QByteArray("B1.RAW");
    QTest::newRow("not in the set") << others << QByteArray("c1.raw");
    QTest::newRow("no wildcards at all") << QStringList() << QByteArray("a.jpg");
}

void TestNameFilter::matchesAsQDirDoes()
{
    QFETCH(QStringList, wildcards);
    QFETCH(QByteArray, name);
    const QString decoded = QFile::decodeName(name);
    const bool expected = !wildcards.isEmpty() && QDir::match(wildcards, decoded);
    const ETNameFilter filter(wildcards);
    QCOMPARE(filter.matches(decoded), expected);
    QCOMPARE(filter.matches(name), expected);
}

LUMO_TEST(TestNameFilter)
#include "tst_namefilter.moc"
