#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etregularfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// Where a file lies below a folder when no link may be followed on the way.
class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void regularNamesOfAListing();
};

void TestRegularFile::placement_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("expected");

    // The fixture: "real/a.jpg", "real/sub/b.jpg", "real/dir/" and, leading out of "real",
    // "real/link.jpg" -> "outside/secret", "real/linkdir" -> "outside", "linked" -> "real",
    // "real/dangling" -> nowhere, "real/fifo".
    const int plain = ETRegularFile::PlainFile;
    const int none = ETRegularFile::NoFile;
    const int refused = ETRegularFile::LinkOrOther;
    QTest::newRow("file") << "real" << "a.jpg" << plain;
    QTest::newRow("file in a subfolder") << "real" << "sub/b.jpg" << plain;
    QTest::newRow("missing file") << "real" << "c.jpg" << none;
    QTest::newRow("missing subfolder") << "real" << "nosub/c.jpg" << none;
    QTest::newRow("missing folder") << "gone" << "a.jpg" << none;
    QTest::newRow("file is a link") << "real" << "link.jpg" << refused;
    QTest::newRow("dangling link") << "real" << "dangling" << refused;
    QTest::newRow("subfolder is a link") << "real" << "linkdir/secret" << refused;
    QTest::newRow("missing below a linked subfolder") << "real" << "linkdir/none" << refused;
    QTest::newRow("folder is a link") << "linked" << "a.jpg" << refused;
    QTest::newRow("a folder where the file belongs") << "real" << "dir" << refused;
    QTest::newRow("a file where a folder belongs") << "real" << "a.jpg/x" << refused;
    QTest::newRow("fifo") << "real" << "fifo" << refused;
    QTest::newRow("up and out") << "real" << "../outside/secret" << refused;
    QTest::newRow("up and back in") << "real" << "sub/../a.jpg" << plain;
    QTest::newRow("absolute") << "real" << "/etc/hostname" << refused;
    QTest::newRow("the folder itself") << "real" << "." << refused;
    QTest::newRow("empty") << "real" << "" << refused;
}

void TestRegularFile::placement()
{
    QFETCH(QString, folder);
    QFETCH(QString, relative);
    QFETCH(int, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto at = [&root](const char *name) { return root.filePath(QLatin1String(name)); };
    QVERIFY(LumoTest::writeFile(at("real/a.jpg"), "a"));
    QVERIFY(LumoTest::writeFile(at("real/sub/b.jpg"), "b"));
    QVERIFY(QDir().mkpath(at("real/dir")));
    QVERIFY(LumoTest::writeFile(at("outside/secret"), "secret"));
    QVERIFY(QFile::link(at("outside/secret"), at("real/link.jpg")));
    QVERIFY(QFile::link(at("outside"), at("real/linkdir")));
    QVERIFY(QFile::link(at("real"), at("linked")));
    QVERIFY(QFile::link(at("nowhere"), at("real/dangling")));
    QCOMPARE(::mkfifo(QFile::encodeName(at("real/fifo")).constData(), 0600), 0);

    QCOMPARE(int(ETRegularFile::placement(root.filePath(folder), relative)), expected);
}

// The listing names plain files only: a link, folder or FIFO is for isRegular() to judge, and
// a folder past the limit is not listed at all.
void TestRegularFile::regularNamesOfAListing()
{
    QTemporaryDir root;
    const auto at = [&root](const char *name) { return root.filePath(QString::fromUtf8(name)); };
    QVERIFY(LumoTest::writeFile(at("real/a.jpg"), "a"));
    QVERIFY(LumoTest::writeFile(at("real/Größe ä.jpg"), "b"));
    QVERIFY(LumoTest::writeFile(at("real/.hidden.jpg"), "c"));
    QVERIFY(QDir().mkpath(at("real/dir")));
    QVERIFY(LumoTest::writeFile(at("outside/secret"), "secret"));
    QVERIFY(QFile::link(at("outside/secret"), at("real/link.jpg")));
    QCOMPARE(::mkfifo(QFile::encodeName(at("real/fifo")).constData(), 0600), 0);

    // ".", "..", three files, a folder, a link and a FIFO.
    const QSet<QString> plain{QStringLiteral("a.jpg"), QStringLiteral("Größe ä.jpg"), QStringLiteral(".hidden.jpg")};
    QCOMPARE(ETRegularFile::regularNamesIn(at("real"), 8), plain);
    QCOMPARE(ETRegularFile::regularNamesIn(at("real"), 7), QSet<QString>());
    QCOMPARE(ETRegularFile::regularNamesIn(at("gone"), 100), QSet<QString>());
    QCOMPARE(ETRegularFile::regularNamesIn(at("real/a.jpg"), 100), QSet<QString>());
}

LUMO_TEST(TestRegularFile)
#include "tst_regularfile.moc"
