#include "lumotest.h"

#include "core/etrelativepath.h"

#include <QDir>

// The way from a folder to a file must read as QDir names it: projects written before name
// their pictures so, and the loader resolves them against the project folder.
class TestRelativePath : public QObject
{
    Q_OBJECT

private slots:
    void asQDirNamesIt_data();
    void asQDirNamesIt();
};

void TestRelativePath::asQDirNamesIt_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::newRow("in the folder") << "/home/kunde/Reise" << "/home/kunde/Reise/Reise_qpb-Dateien/0001.jpg";
    QTest::newRow("beside it") << "/home/kunde/Reise" << "/home/kunde/Bilder/Urlaub/IMG_0001.JPG";
    QTest::newRow("a name that starts alike") << "/home/kunde/Reise" << "/home/kunde/Reise2/a.jpg";
    QTest::newRow("a folder that starts alike") << "/home/kunde/Reise2" << "/home/kunde/Reise/a.jpg";
    QTest::newRow("the folder itself") << "/home/kunde/Reise" << "/home/kunde/Reise";
    QTest::newRow("a folder above") << "/home/kunde/Reise/Tag1" << "/home/kunde";
    QTest::newRow("from the root") << "/" << "/media/stick/a.jpg";
    QTest::newRow("to the root") << "/home/kunde" << "/";
    QTest::newRow("nothing in common") << "/home/kunde" << "/media/stick/DCIM/a.jpg";
    QTest::newRow("umlauts and blanks") << "/home/kunde/Fotobücher" << "/home/kunde/Fotobücher/Große Reise/ä ö.jpg";
    QTest::newRow("case differs") << "/home/Kunde" << "/home/kunde/a.jpg";
    // Paths no file information gives: QDir's own way.
    QTest::newRow("file with dot steps") << "/home/kunde" << "/home/kunde/./a/../b.jpg";
    QTest::newRow("folder with a double slash") << "/home//kunde/" << "/home/kunde/b.jpg";
    QTest::newRow("relative file") << "/home/kunde" << "Bilder/a.jpg";
    QTest::newRow("relative folder") << "kunde" << "/home/kunde/a.jpg";
}

void TestRelativePath::asQDirNamesIt()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QCOMPARE(ETRelativePath::between(folder, file), QDir(folder).relativeFilePath(file));
}

LUMO_TEST(TestRelativePath)
#include "tst_relativepath.moc"
