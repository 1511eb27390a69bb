#include "documentfixture.h"
#include "lumotest.h"

#include "document/etmementoarea.h"
#include "document/etmementomodel.h"
#include "document/etmementopage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "editor/etphotofunpagelistmodel.h"

#include <functional>

namespace {

using MementoMaker = std::function<ETMementoPtr(ETPhotoFunArea *, ETPhotoFunPage *)>;

struct MementoCase
{
    MementoMaker reference;
    MementoMaker other;
};

ETMementoPtr areaMemento(ETPhotoFunArea *area, ETPhotoFunPage *page, const QRect &rect = QRect(0, 0, 10, 10),
                         bool editable = true, int effects = 0, int border = 2, const QColor &color = Qt::black)
{
    auto memento = std::make_shared<ETMementoArea>(area, ETPhotoFunAreaGeometry(page, rect, 0), page, editable,
                                                   effects);
    memento->setBorder(border, color);
    return memento;
}

ETMementoPtr imageMemento(ETPhotoFunArea *area, ETPhotoFunPage *page, const QPoint &offset = QPoint(1, 2),
                          double zoom = 0.5, bool correction = false)
{
    return std::make_shared<ETMementoImage>(area, ETPhotoFunAreaGeometry(page, QRect(0, 0, 10, 10), 0), page, true,
                                            0, nullptr, offset, zoom, correction);
}

ETMementoPtr imageBackgroundMemento(ETPhotoFunArea *area, ETPhotoFunPage *page, bool correction = false,
                                    bool wholeBundle = false)
{
    return std::make_shared<ETMementoImageBackground>(area, ETPhotoFunAreaGeometry(page, QRect(0, 0, 10, 10), 0),
                                                      page, true, nullptr, QPoint(), 1.0, correction, wholeBundle);
}

ETMementoPtr textMemento(ETPhotoFunArea *area, ETPhotoFunPage *page, const QString &text = QStringLiteral("a"),
                         const QColor &color = Qt::red, bool spine = false)
{
    return std::make_shared<ETMementoText>(area, ETPhotoFunAreaGeometry(page, QRect(0, 0, 10, 10), 0), page, true,
                                           text, QFont(), color, QString(), spine);
}

} // namespace

Q_DECLARE_METATYPE(MementoCase)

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
    QTest::addColumn<MementoCase>("mementos");
    QTest::addColumn<bool>("equal");
    auto plain = [](ETPhotoFunArea *a, ETPhotoFunPage *p) { return areaMemento(a, p); };
    QTest::newRow("same state") << MementoCase{plain, plain} << true;
    QTest::newRow("moved") << MementoCase{plain, [](auto a, auto p) { return areaMemento(a, p, QRect(1, 0, 10, 10)); }}
                           << false;
    QTest::newRow("locked") << MementoCase{plain, [](auto a, auto p) { return areaMemento(a, p, QRect(0, 0, 10, 10), false); }}
                            << false;
    QTest::newRow("grey") << MementoCase{plain, [](auto a, auto p) { return areaMemento(a, p, QRect(0, 0, 10, 10), true, 1); }}
                          << false;
    QTest::newRow("border width")
        << MementoCase{plain, [](auto a, auto p) { return areaMemento(a, p, QRect(0, 0, 10, 10), true, 0, 3); }} << false;
    QTest::newRow("border colour")
        << MementoCase{plain, [](auto a, auto p) { return areaMemento(a, p, QRect(0, 0, 10, 10), true, 0, 2, Qt::white); }}
        << false;
    QTest::newRow("another area, same state")
        << MementoCase{plain, [](auto, auto p) { return areaMemento(nullptr, p); }} << true;
    auto image = [](ETPhotoFunArea *a, ETPhotoFunPage *p) { return imageMemento(a, p); };
    QTest::newRow("image: correction ignored")
        << MementoCase{image, [](auto a, auto p) { return imageMemento(a, p, QPoint(1, 2), 0.5, true); }} << true;
    QTest::newRow("image: offset") << MementoCase{image, [](auto a, auto p) { return imageMemento(a, p, QPoint(0, 2)); }}
                                   << false;
    QTest::newRow("image: zoom, exactly")
        << MementoCase{image, [](auto a, auto p) { return imageMemento(a, p, QPoint(1, 2), 0.5000001); }} << false;
    auto imageBackground = [](ETPhotoFunArea *a, ETPhotoFunPage *p) { return imageBackgroundMemento(a, p); };
    QTest::newRow("image background: correction counts")
        << MementoCase{imageBackground, [](auto a, auto p) { return imageBackgroundMemento(a, p, true); }} << false;
    QTest::newRow("image background: whole bundle")
        << MementoCase{imageBackground, [](auto a, auto p) { return imageBackgroundMemento(a, p, false, true); }}
        << false;
    auto text = [](ETPhotoFunArea *a, ETPhotoFunPage *p) { return textMemento(a, p); };
    QTest::newRow("text: spine flag ignored")
        << MementoCase{text, [](auto a, auto p) { return textMemento(a, p, QStringLiteral("a"), Qt::red, true); }}
        << true;
    QTest::newRow("text: text") << MementoCase{text, [](auto a, auto p) { return textMemento(a, p, QStringLiteral("b")); }}
                                << false;
    QTest::newRow("text: colour")
        << MementoCase{text, [](auto a, auto p) { return textMemento(a, p, QStringLiteral("a"), Qt::blue); }} << false;
}

void TestMementos::areaEquality()
{
    QFETCH(MementoCase, mementos);
    QFETCH(bool, equal);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(0, 0, 10, 10));
    const ETMementoPtr reference = mementos.reference(frame, page);
    const ETMementoPtr other = mementos.other(frame, page);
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
    const ETMementoPtr sharedBackground =
        std::make_shared<ETMementoPage>(page, page1->pageType(), page1->background(), page1->areas());
    QVERIFY(first->equals(sharedBackground.get()));
    const ETMementoPtr otherType = std::make_shared<ETMementoPage>(page, 32, page1->background(), page1->areas());
    QVERIFY(!first->equals(otherType.get()));
}

void TestMementos::bundleMementosAlwaysEqual()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(4)->pages();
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
    const ETMementoList same = static_cast<ETMementoPageListModel *>(first.get())->pages();
    QVERIFY(first->equals(std::make_shared<ETMementoPageListModel>(pages, same).get()));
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
    QVERIFY(two.equals(ETMementoList{frame->createMemento(), frame->createMemento()}));

    const ETMementoPtr pageMemento = page->createMemento();
    const ETMementoList mixed{frame->createMemento(), nullptr, pageMemento};
    QCOMPARE(mixed.findPageMemento(page), pageMemento);
    QCOMPARE(mixed.findPageMemento(fixture.book(1)->pages().at(3)), nullptr);
    QCOMPARE(mixed.findAreaMemento(frame), 0);
    QCOMPARE(mixed.findAreaMemento(nullptr), 3);
}

void TestMementos::themesCompareByIdentifier()
{
    QVERIFY(ETTheme(QStringLiteral("Winter")) == ETTheme(QStringLiteral("winter")));
    QVERIFY(!(ETTheme(QStringLiteral("winter")) == ETTheme(QStringLiteral("summer"))));
}

void TestMementos::detachedAreaLivesWithItsMementos()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    QPointer<TestFrame> kept = fixture.addFrame(page, QRect(0, 0, 10, 10));
    QPointer<TestFrame> unkept = fixture.addFrame(page, QRect(0, 0, 10, 10));
    ETMementoPtr memento = kept->createMemento();
    page->deleteArea(kept, false);
    page->deleteArea(unkept, false);
    // Nothing remembers the second one: it is gone at once.
    QVERIFY(kept);
    QVERIFY(!unkept);
    QCOMPARE(static_cast<ETMementoArea *>(memento.get())->area(), kept.data());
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
    QCOMPARE(pageMemento->page(), kept);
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
