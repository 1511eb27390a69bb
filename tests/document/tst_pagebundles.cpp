/*
 * Checks how neighbouring pages are grouped into a bundle, first as a value of its own and then as
 * part of a document. The early tests build bundles by hand from a fixture book and ask them for
 * sizes, positions, equality and templates; the later ones let the document group its pages and
 * look a bundle up by one of its pages. A fixture book with covers keeps back cover, spine and
 * front cover in rows 0 to 2, so its inner pages start at row 3.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etmementopage.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "templates/etphotofuntemplate.h"

namespace {

// The bundle takes the pages in the order of the list and refers to them by pointer, so it is
// usable only while the fixture that made the pages is alive.
ETPhotoFunPageBundle bundleOf(const QList<ETPhotoFunPage *> &pages, bool horizontal)
{
    ETPhotoFunPageBundle bundle(horizontal);
    for (ETPhotoFunPage *page : pages)
        bundle.append(page);
    return bundle;
}

} // namespace

// Qt Test runs the private slots as test functions; a slot whose name ends in _data fills the
// table for the slot of the same name without that ending.
class TestPageBundles : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void emptyBundle();
    void equality();
    void sameTemplate();
    void firstNormalPage();
    void photoBookBundles();
    void bundlesFollowThePageList();
    void calendarBundlesAreStacked();
    void mementoOfAllPages();
};

void TestPageBundles::geometry_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("pageCount");
    // The size is one unit short along the direction in which the pages are joined: 2 x 2100 - 1 =
    // 4199 side by side, 2 x 2970 - 1 = 5939 stacked, and 2100 - 1 = 2099 for one page in a
    // horizontal bundle.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("outerSize");
    QTest::addColumn<QSize>("withEndMargins");
    // Positions add up the full page sizes without that missing unit, so the second page of a
    // spread starts at 2100 and not at 2099.
    QTest::addColumn<QPoint>("lastPosition");
    // Inner pages are 2100 x 2970; a left page bleeds 30 top, bottom and left, a right page
    // top, bottom and right.
    QTest::newRow("spread") << true << 2 << QSize(4199, 2970) << QSize(4259, 3030) << QSize(4259, 3030)
                            << QPoint(2100, 0);
    // In a stack, outerSize counts the top and bottom bleed of both pages, 5939 + 4 x 30 = 6059.
    // sizeWithEndMargins keeps just the top of the first and the bottom of the last, 5939 + 2 x 30
    // = 5999.
    QTest::newRow("stacked") << false << 2 << QSize(2100, 5939) << QSize(2130, 6059) << QSize(2130, 5999)
                             << QPoint(0, 2970);
    QTest::newRow("single page") << true << 1 << QSize(2099, 2970) << QSize(2129, 3030) << QSize(2129, 3030)
                                 << QPoint(0, 0);
}

void TestPageBundles::geometry()
{
    QFETCH(bool, horizontal);
    QFETCH(int, pageCount);
    QFETCH(QSize, size);
    QFETCH(QSize, outerSize);
    QFETCH(QSize, withEndMargins);
    QFETCH(QPoint, lastPosition);
    DocumentFixture fixture;
    // Row 3 is a left page and row 4 a right one; the expected bleeds depend on starting at this
    // row.
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages().mid(3, pageCount);
    const ETPhotoFunPageBundle bundle = bundleOf(pages, horizontal);
    QCOMPARE(bundle.size(), size);
    QCOMPARE(bundle.outerSize(), outerSize);
    QCOMPARE(bundle.sizeWithEndMargins(), withEndMargins);
    QCOMPARE(bundle.position(pages.last()), lastPosition);
    // The offset leads from the second argument to the first. As the first page lies at (0, 0), it
    // equals the position of the last page.
    QCOMPARE(bundle.offsetBetween(pages.last(), pages.first()), lastPosition);
    // A page outside the bundle also yields (0, 0), so the result alone does not tell it from the
    // first page.
    QCOMPARE(bundle.position(fixture.book(1)->pages().last()), QPoint(0, 0));
}

void TestPageBundles::emptyBundle()
{
    const ETPhotoFunPageBundle empty;
    QVERIFY(empty.isHorizontal());
    QCOMPARE(empty.firstPage(), nullptr);
    QCOMPARE(empty.lastPage(), nullptr);
    // This is the value of a default QSize, for which isValid() is false.
    QCOMPARE(empty.size(), QSize(-1, -1));
    // With no pages there is nothing to disagree, so the answer is true.
    QVERIFY(empty.hasSameTemplate(1));
    QCOMPARE(empty.firstNormalPage(), nullptr);
}

void TestPageBundles::equality()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages().mid(3);
    QVERIFY(bundleOf(pages, true) == bundleOf(pages, true));
    QVERIFY(bundleOf(pages, true) != bundleOf(pages, false));
    // The order of the pages counts as well as the direction.
    QVERIFY(bundleOf(pages, true) != bundleOf({pages.at(1), pages.at(0)}, true));
}

void TestPageBundles::sameTemplate()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages().mid(3);
    // The bundle is made before any template is added, and its answers below change with the
    // pages: it reads them live and keeps no snapshot.
    const ETPhotoFunPageBundle bundle = bundleOf(pages, true);
    ETPhotoFunTemplate *one = fixture.addTemplate(QStringLiteral("one"));
    pages.at(0)->background()->addTemplate(one);
    QVERIFY(!bundle.hasSameTemplate(1));
    pages.at(1)->background()->addTemplate(one);
    QVERIFY(bundle.hasSameTemplate(1));
    QVERIFY(bundle.hasSameTemplate(16));
    QVERIFY(bundleOf({pages.at(0)}, true).hasSameTemplate(1));
}

void TestPageBundles::firstNormalPage()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    // Rows 0 to 2 are the covers and the spine, none of which counts as a normal page.
    QCOMPARE(bundleOf(pages.mid(0, 3), true).firstNormalPage(), nullptr);
    ETPhotoFunTemplate *locked = fixture.addTemplate(QStringLiteral("locked"));
    locked->setLocked(true);
    // A locked template takes a page out of the search, so row 4 is found although row 3 comes
    // first.
    pages.at(3)->background()->addTemplate(locked);
    QCOMPARE(bundleOf(pages.mid(3), true).firstNormalPage(), pages.at(4));
}

void TestPageBundles::photoBookBundles()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(5);
    const QList<ETPhotoFunPage *> pages = book->pages();
    // Any page of a bundle can serve as the key. The three covers stay together, the inner pages
    // pair up from row 3, and the fifth is left alone: 3 + 2 + 2 + 1 makes the 8 entries checked
    // below.
    QCOMPARE(book->pageBundleFor(pages.at(1)).pages(), pages.mid(0, 3));
    QCOMPARE(book->pageBundleFor(pages.at(3)).pages(), pages.mid(3, 2));
    QCOMPARE(book->pageBundleFor(pages.at(6)).pages(), pages.mid(5, 2));
    QCOMPARE(book->pageBundleFor(pages.at(7)).pages(), pages.mid(7, 1));
    QVERIFY(book->pageBundleFor(pages.at(7)).isHorizontal());
    // One copy per page: a bundle of n pages is listed n times.
    QCOMPARE(book->pageBundles().size(), 8);

    ETPhotoFunModel *noCovers = fixture.book(3, false);
    // A pair and a single page give 2 + 1 entries.
    QCOMPARE(noCovers->pageBundles().size(), 3);
    QCOMPARE(noCovers->pageBundleFor(noCovers->pages().at(0)).pages(), noCovers->pages().mid(0, 2));
    // A page of another document is in no bundle here.
    QCOMPARE(noCovers->pageBundleFor(pages.at(3)), ETPhotoFunPageBundle());
}

void TestPageBundles::bundlesFollowThePageList()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(6);
    QList<ETPhotoFunPage *> listed;
    for (const ETPhotoFunPageBundle &bundle : book->pageBundles()) {
        for (ETPhotoFunPage *page : bundle.pages()) {
            // Bundles repeat once per page, so only the first sight of a page is kept; what
            // remains must be the page order of the book.
            if (!listed.contains(page))
                listed.append(page);
        }
    }
    QCOMPARE(listed, book->pages());
    // Inserting a page rebuilds the bundles.
    ETPhotoFunPage *inserted = book->insertPage(3, ETPhotoFunPageProperties::NormalPage, book->theme());
    QCOMPARE(book->pageBundleFor(inserted).pages(), (QList<ETPhotoFunPage *>{book->pages().at(3), inserted}));
}

void TestPageBundles::calendarBundlesAreStacked()
{
    DocumentFixture fixture;
    ETPhotoFunModel *calendar = fixture.calendar(4);
    const QList<ETPhotoFunPage *> pages = calendar->pages();
    QCOMPARE(calendar->pageListModel()->pagePosition(pages.at(0)), int(ETPhotoFunPageListModel::TopPage));
    QCOMPARE(calendar->pageListModel()->pagePosition(pages.at(1)), int(ETPhotoFunPageListModel::BottomPage));
    // The calendar front on top and the back of the title sheet below form the first
    // bundle; the months follow in pairs from the upper page.
    QCOMPARE(calendar->pageBundleFor(pages.at(0)).pages(), pages.mid(0, 2));
    // The bundle is two pages high: its height of 1999 follows the rule for stacks, 2 x 1000 - 1.
    const ETPhotoFunPageBundle bundle = calendar->pageBundleFor(pages.at(2));
    QVERIFY(!bundle.isHorizontal());
    QCOMPARE(bundle.pages(), pages.mid(2, 2));
    QCOMPARE(bundle.size(), QSize(2100, 1999));
}

void TestPageBundles::mementoOfAllPages()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages().mid(3);
    fixture.addFrame(pages.at(1), QRect(0, 0, 10, 10));
    const ETMementoPtr memento = bundleOf(pages, true).createMemento();
    QVERIFY(memento->isPageBundle());
    // The static_cast checks nothing at run time. It relies on the QVERIFY above, which leaves the
    // test when the memento is of another kind.
    const ETMementoList pageMementos = static_cast<ETMementoPageBundle *>(memento.get())->pages();
    QCOMPARE(pageMementos.size(), 2);
    QCOMPARE(static_cast<ETMementoPage *>(pageMementos.at(1).get())->page(), pages.at(1));
    QCOMPARE(static_cast<ETMementoPage *>(pageMementos.at(1).get())->areas().size(), 1);
}

LUMO_TEST(TestPageBundles)
#include "tst_pagebundles.moc"
