/*
 * Checks the value type that places a rectangle with a rotation on a page, from plain integer
 * arithmetic up to queries that involve neighbouring pages. The first tests pass no page at all,
 * since rotation, scaling and point conversion need only the rectangle. The others take pages from
 * a fixture book, where pages 3 and 4 are one spread and each page is 2100 units wide. Coordinates
 * on one page of a spread can therefore be expressed on the other by adding or subtracting 2100,
 * and overlap, area search and page lookup build on that.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etphotofunareageometry.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"

class TestAreaGeometry : public QObject
{
    Q_OBJECT

private slots:
    void rotation_data();
    void rotation();
    void scaleRect();
    void pointsRoundTrip();
    void overlapClasses_data();
    void overlapClasses();
    void differentBundlesNeverOverlap();
    void mapToPage();
    void toCentrePage();
    void areasUnderPoint();
    void pagesByPageClass();
};

// Angles are reduced by whole turns only: 180 + 270 = 450 becomes 90. A negative result is kept as
// it is, so -90 and 270 are different values to a caller that compares them.
void TestAreaGeometry::rotation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("expected");
    QTest::newRow("quarter back to 0") << 90 << 270 << 0;
    QTest::newRow("half plus three quarters") << 180 << 270 << 90;
    QTest::newRow("negative keeps its sign") << 0 << -90 << -90;
    QTest::newRow("full turn") << 359 << 1 << 0;
}

void TestAreaGeometry::rotation()
{
    QFETCH(int, start);
    QFETCH(int, added);
    QFETCH(int, expected);
    ETPhotoFunAreaGeometry geometry(nullptr, QRect(0, 0, 10, 10), start);
    geometry.addRotation(added);
    QCOMPARE(geometry.rotation(), expected);
}

void TestAreaGeometry::scaleRect()
{
    ETPhotoFunAreaGeometry geometry(nullptr, QRect(3, 3, 5, 5), 0);
    geometry.scaleRect(QPointF(0.5, 0.5));
    // Half of 3 is 1.5 and half of 5 is 2.5; both are cut, not rounded, which gives 1 and 2.
    QCOMPARE(geometry.rect(), QRect(1, 1, 2, 2));
}

void TestAreaGeometry::pointsRoundTrip()
{
    const ETPhotoFunAreaGeometry geometry(nullptr, QRect(100, 200, 400, 300), 90);
    // Turned a quarter clockwise about (299, 349): the unrotated top-left lands top-right,
    // each coordinate cut toward zero.
    QCOMPARE(geometry.pagePoint(QPoint(0, 0)), QPoint(447, 149));
    // Both ways cut toward zero: the way back may land one unit off.
    const QPoint back = geometry.localPoint(geometry.pagePoint(QPoint(40, 30)));
    // One unit of error on each axis adds up to a Manhattan length of 2.
    QVERIFY((back - QPoint(40, 30)).manhattanLength() <= 2);
    // The corners are those of the unrotated rectangle, in the order top-left, bottom-left,
    // top-right, bottom-right. QRect edges are inclusive, hence 100 + 400 - 1 = 499.
    QCOMPARE(geometry.corners(), (QList<QPoint>{{100, 200}, {100, 499}, {499, 200}, {499, 499}}));
    QCOMPARE(ETPhotoFunAreaGeometry(nullptr, QPoint(5, 6), 0).region(), QRegion(5, 6, 1, 1));
}

// The result describes b as seen from a. 4 appears where a lies wholly inside b, 2 where b lies
// inside a and covers a's centre, 1 where they merely share some units, and 0 where they share
// none. It is not symmetric: the same small and large rectangles give 4 one way round and 2 the
// other.
void TestAreaGeometry::overlapClasses_data()
{
    QTest::addColumn<QRect>("a");
    QTest::addColumn<QRect>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("apart") << QRect(0, 0, 100, 100) << QRect(500, 500, 100, 100) << 0;
    QTest::newRow("small inside large") << QRect(40, 40, 20, 20) << QRect(0, 0, 100, 100) << 4;
    QTest::newRow("large over small off its centre") << QRect(0, 0, 100, 100) << QRect(5, 5, 20, 20) << 1;
    QTest::newRow("large over small at its centre") << QRect(0, 0, 100, 100) << QRect(40, 40, 20, 20) << 2;
    // Only the units from 90 to 99 are shared, far from a's centre at (49, 49), so this is the
    // weakest class.
    QTest::newRow("corners touching areas") << QRect(0, 0, 100, 100) << QRect(90, 90, 100, 100) << 1;
    QTest::newRow("point at the centre") << QRect(49, 49, 1, 1) << QRect(0, 0, 100, 100) << 4;
}

void TestAreaGeometry::overlapClasses()
{
    QFETCH(QRect, a);
    QFETCH(QRect, b);
    QFETCH(int, expected);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    QCOMPARE(ETPhotoFunAreaGeometry(page, a, 0).overlap(ETPhotoFunAreaGeometry(page, b, 0)), expected);
}

// Equal coordinates mean nothing across bundles: pages 3 and 5 belong to different spreads, so the
// result is 0 for identical rectangles. Within a spread, x = -100 on the right page is -100 + 2100
// = 2000 on the left page, exactly the other rectangle.
void TestAreaGeometry::differentBundlesNeverOverlap()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(4)->pages();
    const QRect rect(0, 0, 500, 500);
    QCOMPARE(ETPhotoFunAreaGeometry(pages.at(3), rect, 0).overlap(ETPhotoFunAreaGeometry(pages.at(5), rect, 0)), 0);
    // The same spread: the left page's rectangle is seen on the right page.
    QVERIFY(ETPhotoFunAreaGeometry(pages.at(3), QRect(2000, 0, 500, 500), 0)
                .overlap(ETPhotoFunAreaGeometry(pages.at(4), QRect(-100, 0, 500, 500), 0))
            != 0);
}

void TestAreaGeometry::mapToPage()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    ETPhotoFunAreaGeometry onRight(pages.at(4), QRect(10, 20, 30, 40), 45);
    onRight.setZPosition(7);
    const ETPhotoFunAreaGeometry onLeft = onRight.mapToPage(pages.at(3));
    QCOMPARE(onLeft.page(), pages.at(3));
    // The x coordinate grows by the width of the left page, 10 + 2100 = 2110; y and size are kept.
    QCOMPARE(onLeft.rect(), QRect(2110, 20, 30, 40));
    QCOMPARE(onLeft.rotation(), 45);
    // The stacking position is not carried over: 7 was set on the source, and the mapped copy has
    // 1.
    QCOMPARE(onLeft.zPosition(), 1.0);
    QCOMPARE(onRight.onFirstPage(), onLeft);
}

void TestAreaGeometry::toCentrePage()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    // Centre beyond the right edge of the spread's last page.
    const ETPhotoFunAreaGeometry beyond(pages.at(3), QRect(4500, 100, 200, 200), 0);
    QCOMPARE(beyond.toCentrePage().page(), pages.at(4));
    // The centre at x = 4600 is past the spread's right edge at 4200, so the last page takes it:
    // 4500 - 2100 = 2400, still outside that page.
    QCOMPARE(beyond.toCentrePage().rect(), QRect(2400, 100, 200, 200));
    const ETPhotoFunAreaGeometry inside(pages.at(4), QRect(-1000, 100, 200, 200), 0);
    // The centre at -900 lies left of page 4, so the rectangle moves to page 3.
    QCOMPARE(inside.toCentrePage().page(), pages.at(3));
    // A geometry without a page comes back unchanged.
    QCOMPARE(ETPhotoFunAreaGeometry().toCentrePage(), ETPhotoFunAreaGeometry());
}

void TestAreaGeometry::areasUnderPoint()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *image = fixture.addFrame(page, QRect(0, 0, 1000, 1000));
    auto *text = new TestTextArea(page, QRect(0, 0, 1000, 1000), QStringLiteral("x"));
    page->addArea(text, true);
    QCOMPARE(image->zPosition(), 1.0);
    // Texts are numbered from 1000, so the text lies above the image with the same rectangle and
    // wins when all types are asked for.
    QCOMPARE(text->zPosition(), 1000.0);

    const ETPhotoFunAreaGeometry point(page, QPoint(100, 100), 0);
    QCOMPARE(point.topmostArea(ETPhotoFunArea::AllTypes), text);
    QCOMPARE(point.overlappingImageAreas().toList(), QList<ETPhotoFunArea *>{image});
    QCOMPARE(image->position().overlap(point), 1);
    // The image spans 0 to 999, which puts its centre at (499, 499); only a point there raises the
    // class from 1 to 2.
    QCOMPARE(image->position().overlap(ETPhotoFunAreaGeometry(page, QPoint(499, 499), 0)), 2);
    // On the neighbouring page of the spread.
    QCOMPARE(ETPhotoFunAreaGeometry(page->pageBundle().lastPage(), QPoint(-1500, 100), 0).topmostArea(2), image);
    QCOMPARE(ETPhotoFunAreaGeometry(page, QPoint(1500, 1500), 0).topmostArea(2), nullptr);
}

void TestAreaGeometry::pagesByPageClass()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    // The rectangle runs from 2000 to 2399 and crosses the page boundary at 2100, so both pages
    // are covered.
    const ETPhotoFunAreaGeometry acrossSpread(pages.at(3), QRect(2000, 0, 400, 400), 0);
    QCOMPARE(acrossSpread.coveredPages(), (QList<ETPhotoFunPage *>{pages.at(3), pages.at(4)}));
    QCOMPARE(acrossSpread.pages(), acrossSpread.coveredPages());
    // Cover parts: the bundle's first page alone.
    QCOMPARE(ETPhotoFunAreaGeometry(pages.at(2), QRect(0, 0, 10, 10), 0).pages(),
             QList<ETPhotoFunPage *>{pages.at(0)});
    // Built from a page alone, the geometry stands for the whole page.
    QVERIFY(ETPhotoFunAreaGeometry(pages.at(3)).isWholePage());
}

LUMO_TEST(TestAreaGeometry)
#include "tst_areageometry.moc"
