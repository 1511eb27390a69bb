/*
 * Checks when two mementos count as equal and how long the areas and pages behind them live.
 * Equality tests either take two snapshots of an unchanged object or build a second memento by
 * hand from the parts of the first, so that a single field differs, and then call equals().
 * Lifetime tests remove areas or pages from their document while holding or dropping the shared
 * pointer to a memento, and watch through QPointer when the objects go. Fixtures are local to a
 * test, so the tests share no state and can run in any order.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etmementoarea.h"
#include "document/etmementomodel.h"
#include "document/etmementopage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"


namespace {

// A memento of the kind with one field changed from a reference state ("none" changes
// nothing): the area tables compare the two.
ETMementoPtr variedMemento(const QString &kind, const QString &change, ETPhotoFunArea *area, ETPhotoFunPage *page)
{
    // A move shifts the rectangle by one unit and leaves its size at 10 by 10, so the position
    // alone has to make the two states differ.
    const ETPhotoFunAreaGeometry position(page, change == QLatin1String("moved") ? QRect(1, 0, 10, 10)
                                                                                 : QRect(0, 0, 10, 10),
                                          0);
    // A null owner stands in for a different area: the table expects equality all the same, so the
    // owner must stay out of the comparison of area mementos.
    ETPhotoFunArea *owner = change == QLatin1String("other area") ? nullptr : area;
    const bool editable = change != QLatin1String("locked");
    const bool correction = change == QLatin1String("correction");
    if (kind == QLatin1String("image")) {
        // The zoom differs by 0.0000001 only. A comparison that rounds, say to six decimals, would
        // take both values for 0.5 and miss the change.
        return std::make_shared<ETMementoImage>(owner, position, page, editable, 0, nullptr,
                                                change == QLatin1String("offset") ? QPoint(0, 2) : QPoint(1, 2),
                                                change == QLatin1String("zoom") ? 0.5000001 : 0.5, correction);
    }
    if (kind == QLatin1String("image background")) {
        // Offset and zoom are constant here, so a row asking this kind for "offset" or "zoom"
        // would get a memento equal to the reference.
        return std::make_shared<ETMementoImageBackground>(owner, position, page, editable, nullptr, QPoint(), 1.0,
                                                          correction, change == QLatin1String("whole bundle"));
    }
    if (kind == QLatin1String("text")) {
        const QString text = change == QLatin1String("text") ? QStringLiteral("b") : QStringLiteral("a");
        const QColor color = change == QLatin1String("colour") ? QColor(Qt::blue) : QColor(Qt::red);
        return std::make_shared<ETMementoText>(owner, position, page, editable, text, QFont(), color, QString(),
                                               change == QLatin1String("spine"));
    }
    // Any kind not matched above ends here. A misspelt kind in the table therefore tests a plain
    // area without a warning, and a misspelt change acts like "none".
    auto memento = std::make_shared<ETMementoArea>(owner, position, page, editable,
                                                   change == QLatin1String("grey") ? 1 : 0);
    memento->setBorder(change == QLatin1String("border width") ? 3 : 2,
                       change == QLatin1String("border colour") ? QColor(Qt::white) : QColor(Qt::black));
    return memento;
}

} // namespace

class TestMementos : public QObject
{
    Q_OBJECT

private slots:
    void areaEquality_data();
    void areaEquality();
    void pageMementosCompareByIdentity();
    void bundleMementosAlwaysEqual();
    void pageListMementosCompareTheirPages();
    void modelMementos();
    void lists();
    void themesCompareByIdentifier();
    void detachedAreaLivesWithItsMementos();
    void removedPageOutlivesItsDocument();
};

void TestMementos::areaEquality_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same state") << "area" << "none" << true;
    QTest::newRow("moved") << "area" << "moved" << false;
    QTest::newRow("locked") << "area" << "locked" << false;
    QTest::newRow("grey") << "area" << "grey" << false;
    QTest::newRow("border width") << "area" << "border width" << false;
    QTest::newRow("border colour") << "area" << "border colour" << false;
    QTest::newRow("another area, same state") << "area" << "other area" << true;
    // The correction flag goes into both picture kinds, yet it counts for the background alone:
    // this row expects equality, the "image background" row below expects a difference.
    QTest::newRow("image: correction ignored") << "image" << "correction" << true;
    QTest::newRow("image: offset") << "image" << "offset" << false;
    QTest::newRow("image: zoom, exactly") << "image" << "zoom" << false;
    QTest::newRow("image background: correction counts") << "image background" << "correction" << false;
    QTest::newRow("image background: whole bundle") << "image background" << "whole bundle" << false;
    QTest::newRow("text: spine flag ignored") << "text" << "spine" << true;
    QTest::newRow("text: text") << "text" << "text" << false;
    QTest::newRow("text: colour") << "text" << "colour" << false;
}

void TestMementos::areaEquality()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QFETCH(bool, equal);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(0, 0, 10, 10));
    const ETMementoPtr reference = variedMemento(kind, QStringLiteral("none"), frame, page);
    const ETMementoPtr other = variedMemento(kind, change, frame, page);
    // Comparing in both directions makes sure that equals() is symmetric; a check done by one side
    // only would pass in one order and fail in the other.
    QCOMPARE(reference->equals(other.get()), equal);
    QCOMPARE(other->equals(reference.get()), equal);
    QVERIFY(reference->isArea());
    QCOMPARE(reference->type(), int(ETMemento::AreaType));
}

void TestMementos::pageMementosCompareByIdentity()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    fixture.addFrame(page, QRect(0, 0, 10, 10));
    const ETMementoPtr first = page->createMemento();
    const ETMementoPtr second = page->createMemento();
    // Separate snapshots of an unchanged page: separate background mementos.
    QVERIFY(!first->equals(second.get()));
    QVERIFY(first->equals(first.get()));
    const auto *page1 = static_cast<ETMementoPage *>(first.get());
    // Page type, background and area list are taken over from the first snapshot and just the
    // memento around them is new. Equality must thus rest on these parts and not on the address of
    // the page memento.
    const ETMementoPtr sharedBackground =
        std::make_shared<ETMementoPage>(page, page1->pageType(), page1->background(), page1->areas());
    QVERIFY(first->equals(sharedBackground.get()));
    // The background is still the shared one, so the changed page type alone has to break the
    // equality.
    const ETMementoPtr otherType = std::make_shared<ETMementoPage>(page, 32, page1->background(), page1->areas());
    QVERIFY(!first->equals(otherType.get()));
}

void TestMementos::bundleMementosAlwaysEqual()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(4)->pages();
    // The two bundles belong to different pages of the book and still compare equal, so equals()
    // on bundle mementos can't be used to detect a change.
    const ETMementoPtr one = pages.at(3)->pageBundle().createMemento();
    const ETMementoPtr another = pages.at(6)->pageBundle().createMemento();
    QVERIFY(one->equals(another.get()));
}

void TestMementos::pageListMementosCompareTheirPages()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *pages = fixture.book(2)->pageListModel();
    const ETMementoPtr first = pages->createMemento();
    QVERIFY(!first->equals(pages->createMemento().get()));
    // The list holds shared pointers, so a memento built from it refers to the very same page
    // mementos as the first snapshot.
    const ETMementoList same = static_cast<ETMementoPageListModel *>(first.get())->pages();
    // The temporary shared pointer lives until the end of the full expression, which keeps the raw
    // pointer from get() valid during the comparison.
    QVERIFY(first->equals(std::make_shared<ETMementoPageListModel>(pages, same).get()));
    // Here the owner does count, unlike with areas: the same pages under a null list model are a
    // different state.
    QVERIFY(!first->equals(std::make_shared<ETMementoPageListModel>(nullptr, same).get()));
    QVERIFY(first->isPageListModel());
}

void TestMementos::modelMementos()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    const ETMementoPtr first = book->createMemento();
    QCOMPARE(first->type(), int(ETMemento::FotoBookModelType));
    // Each snapshot takes its own page-list snapshot, compared by identity.
    QVERIFY(!first->equals(book->createMemento().get()));
    const auto *model = static_cast<ETMementoFotoBookModel *>(first.get());
    // Book, page list and product type come from the first snapshot, so a result can depend on
    // theme and flag alone. The lambda captures by reference and reads through a pointer into
    // "first", which has to stay alive while it is used.
    auto withFlag = [&](int flag, const ETTheme &theme) {
        return std::make_shared<ETMementoFotoBookModel>(book, model->pageList(), model->productType(), theme, flag);
    };
    QVERIFY(first->equals(withFlag(0, ETTheme(QStringLiteral("normal"))).get()));
    QVERIFY(!first->equals(withFlag(3, ETTheme(QStringLiteral("normal"))).get()));
    QVERIFY(!first->equals(withFlag(0, ETTheme(QStringLiteral("winter"))).get()));

    ETPhotoFunModel *calendar = fixture.calendar(2);
    calendar->setStartDate(QDate(2009, 3, 1));
    const ETMementoPtr month = calendar->createMemento();
    QCOMPARE(month->type(), int(ETMemento::CalendarModelType));
    const auto *dates = static_cast<ETMementoCalendarModel *>(month.get());
    QCOMPARE(dates->startDate(), QDate(2009, 3, 1));
    // The page list is shared with the first calendar snapshot. A fresh one would already make the
    // two unequal and hide whether the dates are compared.
    const auto moved = std::make_shared<ETMementoCalendarModel>(calendar, dates->pageList(), dates->productType(),
                                                                dates->theme(), QDate(2009, 4, 1), QDate());
    QVERIFY(!month->equals(moved.get()));
    // Kinds never equal each other.
    QVERIFY(!first->equals(month.get()));
}

void TestMementos::lists()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(0, 0, 10, 10));
    QVERIFY(ETMementoList().equals(ETMementoList()));
    ETMementoList two{frame->createMemento(), frame->createMemento()};
    ETMementoList three = two;
    three.append(frame->createMemento());
    QVERIFY(!two.equals(three));
    // Freshly made mementos of an unchanged frame are different objects, so lists are compared
    // entry by entry with equals() and not by pointer.
    QVERIFY(two.equals(ETMementoList{frame->createMemento(), frame->createMemento()}));

    const ETMementoPtr pageMemento = page->createMemento();
    // The null entry in the middle is deliberate: the search for the page memento has to step over
    // index 1 to reach index 2.
    const ETMementoList mixed{frame->createMemento(), nullptr, pageMemento};
    QCOMPARE(mixed.findPageMemento(page), pageMemento);
    QCOMPARE(mixed.findPageMemento(fixture.book(1)->pages().at(3)), nullptr);
    QCOMPARE(mixed.findAreaMemento(frame), 0);
    // A search without a hit gives the size of the list, 3, and not -1. Asking for a null area
    // must not match the null entry at index 1 either.
    QCOMPARE(mixed.findAreaMemento(nullptr), 3);
}

void TestMementos::themesCompareByIdentifier()
{
    // Upper and lower case make no difference to a theme's identifier.
    QVERIFY(ETTheme(QStringLiteral("Winter")) == ETTheme(QStringLiteral("winter")));
    QVERIFY(!(ETTheme(QStringLiteral("winter")) == ETTheme(QStringLiteral("summer"))));
}

void TestMementos::detachedAreaLivesWithItsMementos()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    // QPointer turns null when its object is destroyed, which makes the end of a frame visible
    // without touching freed memory.
    QPointer<TestFrame> kept = fixture.addFrame(page, QRect(0, 0, 10, 10));
    QPointer<TestFrame> unkept = fixture.addFrame(page, QRect(0, 0, 10, 10));
    ETMementoPtr memento = kept->createMemento();
    // With false the area is taken off the page but not deleted outright; what happens to it then
    // depends on whether a memento still refers to it. The second call, with true, further down
    // deletes the area in spite of its memento.
    page->deleteArea(kept, false);
    page->deleteArea(unkept, false);
    // Nothing remembers the second one: it is gone at once.
    QVERIFY(kept);
    QVERIFY(!unkept);
    QCOMPARE(static_cast<ETMementoArea *>(memento.get())->area(), kept.data());
    // This was the last reference to the memento, and the detached frame goes with it.
    memento.reset();
    QVERIFY(!kept);

    // An area the page deletes is seen as gone by its mementos.
    TestFrame *deleted = fixture.addFrame(page, QRect(0, 0, 10, 10));
    memento = deleted->createMemento();
    page->deleteArea(deleted, true);
    QCOMPARE(static_cast<ETMementoArea *>(memento.get())->area(), nullptr);
}

void TestMementos::removedPageOutlivesItsDocument()
{
    DocumentFixture fixture;
    // The book is owned by this test and not by the fixture, so that it can be destroyed halfway
    // while the mementos are still held.
    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setProductType(ETProductType(QStringLiteral("ALB15")));
    ETPhotoFunPage *kept = book->insertPage(-1, ETPhotoFunPageProperties::NormalPage, book->theme());
    ETPhotoFunPage *staying = book->insertPage(0, ETPhotoFunPageProperties::NormalPage, book->theme());
    QPointer<TestFrame> frame = fixture.addFrame(kept, QRect(0, 0, 10, 10));
    ETMementoPtr memento = kept->createMemento();
    const ETMementoPtr stayingMemento = staying->createMemento();
    book->pageListModel()->removePage(kept);
    QCOMPARE(book->numberOfPages(), 1);
    // The removed page and its detached area live on in the memento, past their document.
    book.reset();
    auto *pageMemento = static_cast<ETMementoPage *>(memento.get());
    // The raw pointer "kept" is usable up to here only because the memento holds the page; it must
    // not be followed once the memento is reset.
    QCOMPARE(pageMemento->page(), kept);
    // A page without its document has to answer these calls without reaching for the destroyed
    // model: it gives a null model and a default bundle.
    QCOMPARE(kept->model(), nullptr);
    QCOMPARE(kept->pageBundle(), ETPhotoFunPageBundle());
    QVERIFY(frame);
    // A page still in the list went with its document.
    QCOMPARE(static_cast<ETMementoPage *>(stayingMemento.get())->page(), nullptr);
    memento.reset();
    QVERIFY(!frame);
}

LUMO_TEST(TestMementos)
#include "tst_mementos.moc"
