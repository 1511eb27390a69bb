#include "lumotest.h"
#include "photofixture.h"
#include "tiffdecodes.h"
#include "tifffixtures.h"

#include "items/etimageloader.h"

// A TIFF whose strip, tile or plane holds many rows, on the roads the customer meets: its
// thumbnail in the list and its whole picture decode each strip once. A thumbnail once read
// a strip again from its start for every band of rows, a 16384 x 16384 palette in one strip
// for minutes.
class TestTiffRoads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachStripIsDecodedOnce_data();
    void eachStripIsDecodedOnce();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTiffRoads::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTiffRoads::eachStripIsDecodedOnce_data()
{
    using namespace TiffFixture;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("blocks");
    // 64 MB of colours a strip: more than the reader converts at once.
    const QSize size(4096, 4096);
    QTest::newRow("palette in one strip") << zeroTiff(oneStrip(Palette, size)) << 1;
    QTest::newRow("bilevel in one strip") << zeroTiff(oneStrip(MinIsWhite, size)) << 1;
    Shape strips = oneStrip(MinIsWhite, size);
    strips.rowsPerStrip = 64;
    QTest::newRow("bilevel in strips of 64 rows") << zeroTiff(strips) << 64;
    QTest::newRow("YCbCr in blocks of 2 x 2 in one strip") << zeroTiff(oneStrip(YCbCr, size)) << 1;
    Shape planes;
    planes.size = size;
    planes.planes = true;
    planes.rowsPerStrip = size.height();
    QTest::newRow("RGB in planes of one strip") << zeroTiff(planes) << 3;
    Shape tile;
    tile.size = size;
    tile.tile = size;
    QTest::newRow("RGB in one tile") << zeroTiff(tile) << 1;
}

void TestTiffRoads::eachStripIsDecodedOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, blocks);
    const QFileInfo file(PhotoFixture::writeBytes(*m_dir, QStringLiteral("streifen.tif"), bytes));
    TiffDecodes decodes;

    QSize full;
    const QImage thumbnail = ETImageLoader::loadThumbnail(file, QSize(160, 160), &full);
    QVERIFY(decodes.eachOnce(blocks));
    QCOMPARE(full, QSize(4096, 4096));
    QCOMPARE(thumbnail.size(), QSize(160, 160));
    QCOMPARE(ETImageLoader::load(file).size(), QSize(4096, 4096));
    QVERIFY(decodes.eachOnce(blocks));
}

LUMO_TEST(TestTiffRoads)
#include "tst_tiffroads.moc"
