/*
 * Checks the model that keeps a document's pages in order: their positions and numbers, moving and
 * swapping, spreading a template over several pages, and growing or shrinking a book. Most tests
 * read the state back through small helpers that list positions, numbers or the rows carrying a
 * template. A book with covers has them in rows 0 to 2 and its first left page in row 3, so odd
 * rows are left and even rows right from there on. Tests that change the number of pages use the
 * project fixture instead of the plain document fixture.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"

#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QSignalSpy>

namespace {

using Page = ETPhotoFunPageProperties;

// The list follows the rows, so the index of an entry is the row of its page.
QList<int> pageListPositions(const ETPhotoFunPageListModel *model)
{
    QList<int> positions;
    for (const ETPhotoFunPage *page : model->pages())
        positions << model->pagePosition(page);
    return positions;
}

QList<int> pageListNumbers(const ETPhotoFunPageListModel *model)
{
    QList<int> numbers;
    for (const ETPhotoFunPage *page : model->pages())
        numbers << page->pageNumber();
    return numbers;
}

// The rows whose pages carry the template.
QList<int> pageListRowsWith(const ETPhotoFunPageListModel *model, const ETPhotoFunTemplate *photoFunTemplate)
{
    QList<int> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Templates are compared by pointer, so another template with the same name would not
        // match. The cast is needed because the list holds non-const pointers; nothing is changed
        // through it.
        if (model->pageAt(row)->backgroundTemplates().contains(const_cast<ETPhotoFunTemplate *>(photoFunTemplate)))
            rows << row;
    }
    return rows;
}

// A background colour template every inner page takes.
ETPhotoFunTemplate *pageListBackground(DocumentFixture &fixture, const QString &name)
{
    // The template is handed to the model directly and is not put into the registry.
    ETPhotoFunTemplate *photoFunTemplate = fixture.addTemplate(name, 1);
    photoFunTemplate->setCategory(QStringLiteral("Hintergrund"));
    photoFunTemplate->setPageType(ETPhotoFunPageProperties::NormalPage);
    return photoFunTemplate;
}

} // namespace

class TestPageListModel : public QObject
{
    Q_OBJECT

private slots:
    void positions_data();
    void positions();
    void renumbering();
    void pageNamesAndQueries();
    void moveAndSwap();
    void resolveStrategy_data();
    void resolveStrategy();
    void strategies_data();
    void strategies();
    void spineWithSameAlignedStaysOnThePage();
    void linkedTemplateOnTheLastPage();
    void rememberedTemplatesGoToNewPages();
    void setNormalPageCount_data();
    void setNormalPageCount();
    void newPagesStayInsideTheCovers_data();
    void newPagesStayInsideTheCovers();
    void removingPagesWithContentAsks();
    void calendarSpreadsStartAtTheUpperPage();
    void documentCreatesAndInsertsPages();
};

void TestPageListModel::positions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("expected");
    // Back cover left, spine, front cover right, then left and right in turn. Without covers the
    // alternation begins at row 0.
    QTest::newRow("book with spine") << "spine" << QList<int>{1, 4, 2, 1, 2, 1, 2};
    QTest::newRow("book without covers") << "plain" << QList<int>{1, 2, 1, 2};
    // A calendar made for 4 has five pages, which alternate between top and bottom.
    QTest::newRow("calendar") << "calendar" << QList<int>{16, 32, 16, 32, 16};
}

void TestPageListModel::positions()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, expected);
    DocumentFixture fixture;
    ETPhotoFunModel *document = kind == QLatin1String("calendar") ? static_cast<ETPhotoFunModel *>(fixture.calendar(4))
                                                                   : fixture.book(4, kind == QLatin1String("spine"));
    QCOMPARE(pageListPositions(document->pageListModel()), expected);
    // A row before the list has no position and is no error.
    QCOMPARE(document->pageListModel()->positionForIndex(-1), int(ETPhotoFunPageListModel::NoPosition));
    // A spine keeps its place wherever it stands.
    if (kind == QLatin1String("spine")) {
        ETPhotoFunPage *spine = document->pageListModel()->spine();
        // Row 5 would be a left page by its place, so this shows that the page type goes before
        // the row.
        document->pageListModel()->movePage(5, spine);
        QCOMPARE(document->pageListModel()->pagePosition(spine), int(ETPhotoFunPageListModel::SpinePage));
    }
}

void TestPageListModel::renumbering()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(0, false);
    // A page is inserted behind the given row, so passing the last row appends. For the empty book
    // that row is -1, which puts the page at the front.
    for (int type : {Page::Spine, Page::FrontCover, Page::BackCover, Page::NormalPage, Page::NormalPage,
                     Page::EmptyPage, Page::NormalPage})
        book->insertPage(book->numberOfPages() - 1, type, book->theme());
    ETPhotoFunPageListModel *model = book->pageListModel();
    // Only normal pages raise the number; the others carry the count reached so far. The three
    // cover parts get 0 and the empty page repeats the 2 of the page before it.
    QCOMPARE(pageListNumbers(model), (QList<int>{0, 0, 0, 1, 2, 2, 3}));
    // Rows 4 and 5 both have number 2, and the earlier one is returned.
    QCOMPARE(model->pageByNumber(2), model->pageAt(4));
    QCOMPARE(model->pageByNumber(7), nullptr);
    // Removal and insertion renumber at once.
    model->removePage(3);
    QCOMPARE(pageListNumbers(model), (QList<int>{0, 0, 0, 1, 1, 2}));
    book->insertPage(-1, Page::NormalPage, book->theme());
    // The normal page now stands in front of the cover parts, so they carry 1 instead of 0.
    QCOMPARE(pageListNumbers(model), (QList<int>{1, 1, 1, 1, 2, 2, 3}));
}

void TestPageListModel::pageNamesAndQueries()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(4)->pageListModel();
    QCOMPARE(model->pageName(model->pageAt(1)), QStringLiteral("Einband"));
    // The name uses the page number and not the row: row 3 is page 1, so row 4 is page 2.
    QCOMPARE(model->pageName(model->pageAt(4)), QStringLiteral("Seite 2"));
    QCOMPARE(model->data(model->index(4), Qt::DisplayRole).toString(), QStringLiteral("Seite 2"));
    const QPixmap thumbnail = model->data(model->index(4), Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(thumbnail.size(), QSize(60, 60));
    QVERIFY(!model->data(model->index(4), Qt::ToolTipRole).isValid());
    // Row 40 does not exist, so index() returns an invalid index and data() answers with an empty
    // variant.
    QVERIFY(!model->data(model->index(40), Qt::DisplayRole).isValid());
    // The first page means the first normal page, behind the covers.
    QCOMPARE(model->firstPage(), model->pageAt(3));
    QCOMPARE(model->frontCover(), model->pageAt(2));
    QCOMPARE(model->backCover(), model->pageAt(0));
    QVERIFY(model->isFrontCoverAt(2) && !model->isFrontCoverAt(3) && !model->isCoverAt(-1));
    // The page at an offset stops at the last page; the first page goes there at once.
    QCOMPARE(model->pageAtOffset(model->pageAt(3), 2), model->pageAt(5));
    QCOMPARE(model->pageAtOffset(model->pageAt(3), 20), model->pageAt(6));
    QCOMPARE(model->pageAtOffset(model->pageAt(0), 1), model->pageAt(6));

    // Only the first normal page with content counts nothing; a later one counts its place.
    QCOMPARE(model->numberOfUsedPages(), 0);
    TestFrame *first = fixture.addFrame(model->pageAt(3), QRect(10, 10, 100, 100));
    first->setEmpty(false);
    QCOMPARE(model->numberOfUsedPages(), 0);
    TestFrame *third = fixture.addFrame(model->pageAt(5), QRect(10, 10, 100, 100));
    third->setEmpty(false);
    // The blank page in row 4 is counted too, because the result is the place of the last page
    // with content: row 5 is the third normal page.
    QCOMPARE(model->numberOfUsedPages(), 3);
    QCOMPARE(model->pagesWithArea(third), (QList<ETPhotoFunPage *>{model->pageAt(5)}));
    // The walk of the model passes over the empty row 4, while ETPhotoFunPageList ends its walk at
    // such a page.
    QCOMPARE(model->nextImageArea(first), third);
    QCOMPARE(model->nextImageArea(third), nullptr);

    ETPhotoFunModelCalendar *calendar = fixture.calendar(4);
    calendar->pageListModel()->setStartDate(QDate(2027, 1, 1));
    // The calendar covers a year that ends on the day before the start date comes round again.
    QCOMPARE(calendar->secondDate(), QDate(2027, 12, 31));
    QCOMPARE(calendar->pageListModel()->pageName(calendar->pages().at(1)), QStringLiteral("Titelblatt"));
    QVERIFY(!calendar->pageListModel()->pageName(calendar->pages().at(2)).isEmpty());
}

void TestPageListModel::moveAndSwap()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(4, false);
    ETPhotoFunPageListModel *model = book->pageListModel();
    const QList<ETPhotoFunPage *> pages = model->pages();
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    // The target row is counted before the page is taken out. From row 0 to target 3, the page
    // ends up in row 2, in front of the page that was in row 3.
    model->movePage(3, pages.at(0));
    QCOMPARE(model->pages(), (QList<ETPhotoFunPage *>{pages.at(1), pages.at(2), pages.at(0), pages.at(3)}));
    // Views see a move as a removal followed by an insertion, so one rowsRemoved signal stands for
    // one move.
    QCOMPARE(removed.size(), 1);
    // Moving a page to its own row changes nothing.
    model->movePage(2, pages.at(0));
    QCOMPARE(removed.size(), 1);
    model->swapPages(pages.at(1), pages.at(3));
    QCOMPARE(model->pages(), (QList<ETPhotoFunPage *>{pages.at(3), pages.at(2), pages.at(0), pages.at(1)}));
    // Numbers belong to the place and not to the page, so they still run from 1 to 4 after the
    // swap.
    QCOMPARE(pageListNumbers(model), (QList<int>{1, 2, 3, 4}));
    // There is no row 9, so the call is ignored and the order stays.
    model->swapPages(0, 9);
    QCOMPARE(model->pageAt(0), pages.at(3));
}

void TestPageListModel::resolveStrategy_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<int>("templateRepeat");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");
    // Strategy 0 hands the decision to the template's own repeat value, and a template without one
    // is used once.
    QTest::newRow("own rule") << 0 << 5 << 3 << 5;
    QTest::newRow("own rule none") << 0 << 0 << 3 << 1;
    // Strategy 9 depends on the page it starts from: 4 for a left page, 5 for a right one. The
    // spine is neither, so 9 comes back unresolved.
    QTest::newRow("same aligned left") << 9 << 1 << 3 << 4;
    QTest::newRow("same aligned right") << 9 << 1 << 4 << 5;
    QTest::newRow("same aligned spine") << 9 << 1 << 1 << 9;
    QTest::newRow("kept") << 8 << 1 << 3 << 8;
}

void TestPageListModel::resolveStrategy()
{
    QFETCH(int, strategy);
    QFETCH(int, templateRepeat);
    QFETCH(int, row);
    QFETCH(int, expected);
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(4)->pageListModel();
    ETPhotoFunTemplate *photoFunTemplate = fixture.addEmptyTemplate(QStringLiteral("t"));
    photoFunTemplate->setRepeat(templateRepeat);
    QCOMPARE(ETPhotoFunPageListModel::resolveInsertionStrategy(strategy, model->pageAt(row), photoFunTemplate),
             expected);
    // Calendar pages resolve to the stacked strategies.
    ETPhotoFunModelCalendar *calendar = fixture.calendar(4);
    // Upper pages give 6 and lower ones 7. These checks run for every row of the table, so they
    // hold for each repeat value listed there.
    QCOMPARE(ETPhotoFunPageListModel::resolveInsertionStrategy(9, calendar->pages().at(2), photoFunTemplate), 6);
    QCOMPARE(ETPhotoFunPageListModel::resolveInsertionStrategy(9, calendar->pages().at(3), photoFunTemplate), 7);
}

void TestPageListModel::strategies_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("accepted");
    // Back cover, spine, front cover, six normal pages, an empty page at the end.
    QTest::newRow("once") << 1 << 4 << QList<int>{4} << true;
    // Strategies 3, 4 and 5 cover the whole book and not just the rows from the start page on:
    // starting at row 4 still reaches row 3.
    QTest::newRow("normal pages") << 3 << 4 << QList<int>{3, 4, 5, 6, 7, 8} << true;
    QTest::newRow("left pages") << 4 << 4 << QList<int>{3, 5, 7} << true;
    QTest::newRow("right pages") << 5 << 4 << QList<int>{4, 6, 8} << true;
    // Row 4 is a right page, so this resolves to strategy 5 and gives the same rows as the line
    // above.
    QTest::newRow("same aligned") << 9 << 4 << QList<int>{4, 6, 8} << true;
    // The empty page at the end refuses; the others take the template all the same.
    QTest::newRow("here and following") << 8 << 6 << QList<int>{6, 7, 8} << false;
    QTest::newRow("unknown is once") << 12 << 5 << QList<int>{5} << true;
}

void TestPageListModel::strategies()
{
    QFETCH(int, strategy);
    QFETCH(int, row);
    QFETCH(QList<int>, rows);
    QFETCH(bool, accepted);
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(6);
    // The empty page lands in row 9, behind the normal pages in rows 3 to 8. The template is meant
    // for normal pages, so this is the page that refuses it.
    book->insertPage(book->numberOfPages() - 1, Page::EmptyPage, book->theme());
    ETPhotoFunPageListModel *model = book->pageListModel();
    ETPhotoFunTemplate *colour = pageListBackground(fixture, QStringLiteral("colour"));
    const LumoTest::DebugLinesOn debugLines;
    // Each ignoreMessage() accounts for one message, so the two different messages of the unknown
    // strategy need two calls.
    if (strategy == 12)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("setPageTemplate hat nicht implementierete"));
    if (strategy == 12)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("canAcceptPageTemplate hat nicht implementierete"));
    // The question is asked before the template is set, since setting changes the pages. For the
    // unknown strategy it is asked with 1, because that is how setPageTemplate() is expected to
    // treat it, and so no further message is due.
    QCOMPARE(model->canSetPageTemplate(colour, model->pageAt(row), strategy == 12 ? 1 : strategy, 0), accepted);
    // A false result does not mean that nothing happened: in the row that expects it, rows 6 to 8
    // carry the template afterwards.
    QCOMPARE(model->setPageTemplate(colour, model->pageAt(row), strategy, 0), accepted);
    QCOMPARE(pageListRowsWith(model, colour), rows);
}

void TestPageListModel::spineWithSameAlignedStaysOnThePage()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(4)->pageListModel();
    ETPhotoFunTemplate *colour = pageListBackground(fixture, QStringLiteral("colour"));
    const LumoTest::DebugLinesOn debugLines;
    // Strategy 9 stays unresolved on the spine, so the model reports it as unknown and treats only
    // the page itself, without spreading to the left or right pages.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("setPageTemplate hat nicht implementierete"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("canAcceptPageTemplate hat nicht implementierete"));
    model->setPageTemplate(colour, model->pageAt(1), 9, 0);
    const QList<int> rows = pageListRowsWith(model, colour);
    QVERIFY(!rows.contains(3) && !rows.contains(4));
}

void TestPageListModel::linkedTemplateOnTheLastPage()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(4)->pageListModel();
    ETPhotoFunTemplate *first = pageListBackground(fixture, QStringLiteral("links"));
    ETPhotoFunTemplate *second = pageListBackground(fixture, QStringLiteral("rechts"));
    // Linked templates belong on neighbouring pages: the second goes to the page after the one
    // that takes the first.
    first->setNextTemplate(second);
    ETPhotoFunPage *last = model->lastPage();
    // The question is stricter than the action. It says no because the second part has no page,
    // whereas setting succeeds and places the first part alone.
    QVERIFY(!model->canSetPageTemplate(first, last, 1, 0));
    QVERIFY(model->setPageTemplate(first, last, 1, 0));
    QCOMPARE(pageListRowsWith(model, first), QList<int>{6});
    QVERIFY(pageListRowsWith(model, second).isEmpty());
    // One page earlier, both parts find a page.
    ETPhotoFunPage *before = model->pageAt(5);
    QVERIFY(model->canSetPageTemplate(first, before, 1, 0));
    QVERIFY(model->setPageTemplate(first, before, 1, 0));
    // The first part went to row 5, so its partner is found in row 6.
    QCOMPARE(pageListRowsWith(model, second), QList<int>{6});
}

void TestPageListModel::rememberedTemplatesGoToNewPages()
{
    ProjectFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(24);
    ETPhotoFunPageListModel *model = book->pageListModel();
    ETPhotoFunTemplate *left = pageListBackground(fixture.documents(), QStringLiteral("links"));
    ETPhotoFunTemplate *right = pageListBackground(fixture.documents(), QStringLiteral("rechts"));
    // Filling all left or all right pages also makes the model remember the template for that
    // side, so the order of strategy 4 and 5 does not matter to the pages added later.
    QVERIFY(model->setPageTemplate(left, model->firstPage(), 4, 0));
    QVERIFY(model->setPageTemplate(right, model->firstPage(), 5, 0));
    QCOMPARE(model->leftPageTemplate(), left);
    QCOMPARE(model->rightPageTemplate(), right);
    QVERIFY(model->addMissingPages());
    // Eight pages are added to the 24, which puts the new ones in rows 27 to 34.
    QCOMPARE(model->normalPageCount(), 32);
    for (int row = 3; row < model->rowCount(); ++row) {
        // The covers take three rows, so the first left page is in row 3 and left pages have odd
        // rows. The loop runs over old and new pages alike.
        const ETPhotoFunTemplate *expected = row % 2 == 1 ? left : right;
        QVERIFY2(model->pageAt(row)->backgroundTemplates().contains(const_cast<ETPhotoFunTemplate *>(expected)),
                 qPrintable(QString::number(row)));
    }
}

void TestPageListModel::setNormalPageCount_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("asked");
    // The expected value is the signed change that the call returns, not the new count.
    QTest::addColumn<int>("change");
    // Steps of 8: a wish between two counts gets the next step up.
    QTest::newRow("step 8, four more") << "ALB15" << 24 << 28 << 8;
    QTest::newRow("step 8, same") << "ALB15" << 24 << 24 << 0;
    // A wish beyond the largest count is cut down to it: 88 + 8 = 96. At 96 there is no further
    // step and the change is 0.
    QTest::newRow("step 8, past the largest") << "ALB15" << 88 << 200 << 8;
    QTest::newRow("step 8, at the largest") << "ALB15" << 96 << 104 << 0;
    QTest::newRow("step 8, fewer") << "ALB15" << 40 << 24 << -16;
    QTest::newRow("step 4, four more") << "ALB13" << 24 << 28 << 4;
    // The wish of 33 lies between 32 and 36 and is rounded up, so 12 pages are added to 24.
    QTest::newRow("step 4, nine more") << "ALB13" << 24 << 33 << 12;
    // For this type the largest count is 48, which is 8 more than 40.
    QTest::newRow("step 4, past the largest") << "ALB13" << 40 << 60 << 8;
}

void TestPageListModel::setNormalPageCount()
{
    QFETCH(QString, type);
    QFETCH(int, start);
    QFETCH(int, asked);
    QFETCH(int, change);
    ProjectFixture fixture;
    // These counts lie halfway between the multiples of eight. With them in place, the steps of
    // this type shrink to 4.
    for (int pages : {28, 36, 44})
        ProjectFixture::addBookProduct(QStringLiteral("ALB13"), pages);
    ETPhotoFunModelFotoBook *book = fixture.emptyBook();
    book->setProductType(ETProductType(type));
    ETPhotoFunPageListModel *model = book->pageListModel();
    // The book starts without normal pages, so the change equals the count itself.
    QCOMPARE(model->setNormalPageCount(start, true), start);
    QCOMPARE(model->setNormalPageCount(asked, false), change);
    QCOMPARE(model->normalPageCount(), start + change);
}

void TestPageListModel::newPagesStayInsideTheCovers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("covers first") << "ALB15" << QList<int>{Page::BackCover, Page::Spine, Page::FrontCover}
                                  << QList<int>{};
    // Here the back cover is the last page. Pages added at the very end of the list would land
    // behind it, so they have to go in front.
    QTest::newRow("back cover closes the book") << "ALB6" << QList<int>{Page::FrontCover}
                                                << QList<int>{Page::BackCover};
}

void TestPageListModel::newPagesStayInsideTheCovers()
{
    QFETCH(QString, type);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    ProjectFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.emptyBook();
    ETPhotoFunPageListModel *model = book->pageListModel();
    // The template for the product type brings the covers and the first 24 pages, which gives both
    // layouts the same starting count.
    model->setTemplate(ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Vorschau ") + type), false,
                       nullptr);
    QCOMPARE(model->normalPageCount(), 24);
    // The return value counts the added pages: 40 - 24 = 16.
    QCOMPARE(model->setNormalPageCount(40, false), 16);
    QList<int> types;
    for (const ETPhotoFunPage *page : model->pages())
        types << page->pageType();
    QCOMPARE(types, before + QList<int>(40, Page::NormalPage) + after);
}

void TestPageListModel::removingPagesWithContentAsks()
{
    ProjectFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(32);
    ETPhotoFunPageListModel *model = book->pageListModel();
    // The filled frame is on the last normal page, which is among the eight that shrinking from 32
    // to 24 takes away; this is what triggers the question.
    fixture.documents().addFrame(model->lastNormalPages(1).first(), QRect(10, 10, 50, 50))->setEmpty(false);
    // The answer must be queued before the call that asks. With No, nothing is removed, not even
    // the blank pages among the eight.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QCOMPARE(model->setNormalPageCount(24, false), 0);
    QCOMPARE(model->normalPageCount(), 32);
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QCOMPARE(model->setNormalPageCount(24, false), -8);
    QCOMPARE(model->normalPageCount(), 24);
}

void TestPageListModel::calendarSpreadsStartAtTheUpperPage()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *calendar = fixture.calendar(5);
    const QList<ETPhotoFunPage *> pages = calendar->pages();
    // The title sheet and its back form the first spread; every month then starts above.
    QCOMPARE(calendar->pageBundleFor(pages.at(0)).pages(), pages.mid(0, 2));
    // Step 2 visits the upper page of each pair. At the end of the list mid() returns fewer pages
    // if only one is left, so the comparison also works for an odd count.
    for (int row = 2; row < pages.size(); row += 2) {
        const ETPhotoFunPageBundle bundle = calendar->pageBundleFor(pages.at(row));
        QCOMPARE(bundle.pages(), pages.mid(row, 2));
        QCOMPARE(calendar->pageListModel()->pagePosition(bundle.pages().first()),
                 int(ETPhotoFunPageListModel::TopPage));
    }
    // A photo book keeps its covers apart from the first inner spread.
    ETPhotoFunModelFotoBook *book = fixture.book(4);
    QCOMPARE(book->pageBundleFor(book->pages().at(0)).pages(), book->pages().mid(0, 3));
    QCOMPARE(book->pageBundleFor(book->pages().at(3)).pages(), book->pages().mid(3, 2));
}

void TestPageListModel::documentCreatesAndInsertsPages()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(0, false);
    ETPhotoFunPage *first = book->insertPage(-1, Page::NormalPage, book->theme());
    QCOMPARE(book->pageListModel()->indexOf(first), 0);
    // The given row is the one to insert behind: 0 gives row 1 and the next call row 2. A row past
    // the end is cut down, so 1000 appends in row 3.
    book->insertPage(0, Page::NormalPage, book->theme());
    book->insertPage(1, Page::NormalPage, book->theme());
    ETPhotoFunPage *appended = book->insertPage(1000, Page::NormalPage, book->theme());
    QCOMPARE(book->pageListModel()->indexOf(appended), 3);
    ETPhotoFunPage *after = book->insertPageAfter(first, Page::EmptyPage, book->theme());
    QCOMPARE(book->pageListModel()->indexOf(after), 1);

    // A spine is a spine wherever it is made.
    const std::unique_ptr<ETPhotoFunPage> bookSpine(book->createPage(3, Page::Spine, book->theme()));
    QCOMPARE(book->pageListModel()->pagePosition(bookSpine.get()), int(ETPhotoFunPageListModel::SpinePage));
    ETPhotoFunModelCalendar *calendar = fixture.calendar(2);
    const std::unique_ptr<ETPhotoFunPage> calendarSpine(calendar->createPage(0, Page::Spine, calendar->theme()));
    // The same page type gets the stacked kind of spine in a calendar, where pages lie above each
    // other.
    QCOMPARE(calendar->pageListModel()->pagePosition(calendarSpine.get()), int(ETPhotoFunPageListModel::StackedSpinePage));

    // Three covers and 24 pages: one cover bundle and twelve pairs, one entry per page.
    ETPhotoFunModelFotoBook *large = fixture.book(24);
    QCOMPARE(large->pageBundles().size(), 27);
    // The last pair is rows 25 and 26, since 3 + 24 = 27 rows end at 26.
    QCOMPARE(large->pageBundleFor(large->pages().at(26)).pages(), large->pages().mid(25, 2));
}

LUMO_TEST(TestPageListModel)
#include "tst_pagelistmodel.moc"
