/*
 * Tests the model that presents a book's page list as double pages, called spreads here. Each test
 * builds a book through a DocumentFixture, puts an ETPhotoFunDoublePageListModel over its page
 * list and checks the mapping between page rows and spread indexes, what a view is shown, or what
 * drops, moves and clears do to the page list below. Undo history, queued answers and recorded
 * boxes are reached through static calls and outlive a test, so init() empties them first. With
 * covers, spread 0 holds page rows 0 to 2 and the normal pages start at row 3; without covers they
 * start at row 0.
 */
#include "documentfixture.h"
#include "heldfolder.h"
#include "lumotest.h"
#include "projectfixture.h"

#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "items/etfolderpicturesreader.h"
#include "items/etphotolooks.h"
#include "items/etimage.h"
#include "ui/etrequestercontroller.h"

#include <QDataStream>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using SpreadRowPairs = QList<QPair<int, int>>;

namespace {

// Turns a spread into its left, spine and right rows in the page list, so that it can be compared
// with one literal of the data table. The table expects -1 for a place without a page.
QList<int> spreadRows(const ETPhotoFunPageListModel *pages, const ETPhotoFunDoublePage &spread)
{
    return {pages->indexOf(spread.leftPage()), pages->indexOf(spread.spinePage()), pages->indexOf(spread.rightPage())};
}

// Builds the drag data from model indexes, as a view would, keeping the order of the given rows.
// mimeData() returns a new object that the caller has to own, hence the unique_ptr; it must live
// until the drop has been handled.
std::unique_ptr<QMimeData> spreadDrag(const ETPhotoFunDoublePageListModel &model, const QList<int> &rows)
{
    QModelIndexList indexes;
    for (int row : rows)
        indexes << model.index(row);
    return std::unique_ptr<QMimeData>(model.mimeData(indexes));
}

// A picture frame with content on each page of the spread.
void fillSpread(DocumentFixture &fixture, const ETPhotoFunDoublePage &spread)
{
    // The frame has to be marked as not empty: the tests that move or clear spreads tell filled
    // from empty ones by hasContent().
    for (ETPhotoFunPage *page : spread.pages())
        fixture.addFrame(page, QRect(100, 100, 400, 300))->setEmpty(false);
}

} // namespace

class TestDoublePageListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void spreadArithmetic_data();
    void spreadArithmetic();
    void spreadWithoutPages();
    void labelsAndFlags();
    void dragDataRoundTrip();
    void dragReordersAsOneUndoStep_data();
    void dragReordersAsOneUndoStep();
    void dropRefusals();
    void droppedFolderFillsTheSpreadOnceRead_data();
    void droppedFolderFillsTheSpreadOnceRead();
    void moveEmptySpread();
    void moveEmptySpreadAfterDeclinedQuestion();
    void clearAndMoveBack();
    void pictureCache();
    void followsThePageList();
};

void TestDoublePageListModel::init()
{
    // Qt Test calls this before every test and every data row. An answer left in the queue by one
    // test would otherwise reply to a question asked in the next, and an old undo step would upset
    // the canUndo() checks.
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    ETUndoManager::instance()->clear();
}

void TestDoublePageListModel::spreadArithmetic_data()
{
    QTest::addColumn<bool>("covers");
    QTest::addColumn<int>("normalPages");
    QTest::addColumn<int>("spreads");
    // spread, its left, spine and right rows (-1 none)
    QTest::addColumn<QList<QList<int>>>("table");
    // page row, its spread
    QTest::addColumn<SpreadRowPairs>("rows");
    // The 24 normal pages follow three cover rows, which gives 27 rows and 1 + 24 / 2 = 13
    // spreads. From row 3 on, row r lies in spread (r - 3) / 2 + 1 in whole numbers: row 5 in
    // spread 2, row 26 in spread 12. Rows 27 and -1 lie outside and give -1.
    QTest::newRow("27 pages with spine") << true << 24 << 13
                                         << QList<QList<int>>{{0, 0, 1, 2}, {1, 3, -1, 4}, {12, 25, -1, 26}}
                                         << SpreadRowPairs{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2},
                                                                   {26, 12}, {27, -1}, {-1, -1}};
    // Without covers row r lies in spread r / 2, and an odd count is rounded up: 5 pages make 3
    // spreads, the last holding row 4 on its left and nothing on its right.
    QTest::newRow("5 pages without spine") << false << 5 << 3
                                           << QList<QList<int>>{{0, 0, -1, 1}, {1, 2, -1, 3}, {2, 4, -1, -1}}
                                           << SpreadRowPairs{{0, 0}, {1, 0}, {2, 1}, {4, 2}, {5, -1}};
    // There is no spread here, yet spread 0 is asked for all the same and must come back without
    // pages.
    QTest::newRow("no pages") << false << 0 << 0 << QList<QList<int>>{{0, -1, -1, -1}}
                              << SpreadRowPairs{{0, -1}};
}

void TestDoublePageListModel::spreadArithmetic()
{
    QFETCH(bool, covers);
    QFETCH(int, normalPages);
    QFETCH(int, spreads);
    QFETCH(QList<QList<int>>, table);
    QFETCH(SpreadRowPairs, rows);
    DocumentFixture fixture;
    ETPhotoFunModel *document = fixture.book(normalPages, covers);
    ETPhotoFunPageListModel *pages = document->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    QCOMPARE(model.doublePageCount(true), spreads);
    QCOMPARE(model.rowCount(), spreads);
    // The model is a flat list, so an entry has no children. In the data row without pages
    // index(0) is invalid and stands for the root, whose count is 0 too.
    QCOMPARE(model.rowCount(model.index(0)), 0);
    for (const QList<int> &entry : table) {
        QCOMPARE(spreadRows(pages, model.doublePageAt(entry.at(0))), entry.mid(1));
        // The way back from a spread to its index is checked only if the spread has a left page.
        if (entry.at(1) >= 0)
            QCOMPARE(model.indexOfDoublePage(model.doublePageAt(entry.at(0))), entry.at(0));
    }
    for (const auto &[row, spread] : rows) {
        QCOMPARE(model.doublePageIndexOfRow(row), spread);
        // The table also lists rows just outside the page list; these go to doublePageIndexOfRow()
        // alone, as there is no page to look up for them.
        if (row >= 0 && row < pages->rowCount())
            QCOMPARE(model.doublePageIndexOfPage(pages->pageAt(row)), spread);
    }
    QCOMPARE(model.doublePageIndexOfPage(nullptr), -1);
}

void TestDoublePageListModel::spreadWithoutPages()
{
    DocumentFixture fixture;
    ETPhotoFunDoublePageListModel model(fixture.book(4)->pageListModel());
    // The count itself is one past the last index. The result is a usable spread object without
    // pages, so callers can query it without a check first.
    const ETPhotoFunDoublePage outside = model.doublePageAt(model.doublePageCount());
    QVERIFY(outside.pages().isEmpty());
    QVERIFY(outside.isHorizontal());
    QCOMPARE(outside.size(), QSize(0, 0));
    QVERIFY(!outside.isNormal());
    QVERIFY(!outside.hasContent());

    // The cover spread: back cover, spine and front cover side by side.
    const ETPhotoFunDoublePage cover = model.doublePageAt(0);
    QCOMPARE(cover.pages().size(), 3);
    QCOMPARE(cover.size().width(),
             cover.leftPageSize().width() + cover.spineSize().width() + cover.rightPageSize().width());
    QVERIFY(cover.isCoverDoublePage());
    QVERIFY(model.doublePageAt(1).isNormal());
}

void TestDoublePageListModel::labelsAndFlags()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(4);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    // In a book with covers spread 1 holds page rows 3 and 4, and its label joins both page names.
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(),
             pages->pageName(pages->pageAt(3)) + QStringLiteral(" + ") + pages->pageName(pages->pageAt(4)));
    QCOMPARE(model.data(model.index(1), Qt::ToolTipRole), model.data(model.index(1), Qt::DisplayRole));
    // The cover spread is labelled with the name of page row 0 alone, not with three joined names.
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), pages->pageName(pages->pageAt(0)));
    // Four normal pages make 3 spreads, so index(9) is invalid and data() has to answer with an
    // invalid QVariant.
    QVERIFY(!model.data(model.index(9), Qt::DisplayRole).isValid());
    QCOMPARE(model.data(model.index(1), Qt::SizeHintRole).toSize(), QSize(120, 80));

    // The last spread of an odd book without covers has its left page only.
    ETPhotoFunModel *odd = fixture.book(5, false);
    ETPhotoFunDoublePageListModel oddModel(odd->pageListModel());
    QCOMPARE(oddModel.label(2), odd->pageListModel()->pageName(odd->pageListModel()->pageAt(4)));

    const Qt::ItemFlags selectable = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QCOMPARE(model.flags(QModelIndex()), selectable);
    // The cover spread can be selected but neither dragged nor dropped on, which keeps it in its
    // place at the front.
    QCOMPARE(model.flags(model.index(0)), selectable);
    QCOMPARE(model.flags(model.index(1)), selectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    // Page row 4 is the right page of spread 1. One page of type EmptyPage is enough to take
    // dragging and dropping from the whole spread, even though the left page is unchanged.
    pages->pageAt(4)->setPageType(ETPhotoFunPageProperties::EmptyPage);
    QCOMPARE(model.flags(model.index(1)), selectable);
    QCOMPARE(model.mimeTypes(), QStringList{QStringLiteral("photoservice/doublepage")});
}

void TestDoublePageListModel::dragDataRoundTrip()
{
    DocumentFixture fixture;
    ETPhotoFunDoublePageListModel model(fixture.book(10)->pageListModel());
    // The rows are deliberately unsorted, since the stream must keep the order of the indexes. Ten
    // normal pages make 6 spreads, so 5 is the last valid row.
    const auto data = spreadDrag(model, {5, 2, 3});
    const QByteArray bytes = data->data(QStringLiteral("photoservice/doublepage"));
    // Big-endian 32-bit rows, no header.
    QCOMPARE(bytes, QByteArray::fromHex("000000050000000200000003"));
    // QDataStream reads big-endian by default, so the 12 bytes give three qint32 values without
    // any further setup.
    QDataStream stream(bytes);
    QList<qint32> rows;
    while (!stream.atEnd()) {
        qint32 row;
        stream >> row;
        rows << row;
    }
    QCOMPARE(rows, (QList<qint32>{5, 2, 3}));
}

void TestDoublePageListModel::dragReordersAsOneUndoStep_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    // The spreads (by their original index) in order after the drop.
    QTest::addColumn<QList<int>>("order");
    // In both rows the dragged spread ends at the target index itself. Moving 5 to 2 pushes 2, 3
    // and 4 back by one; moving 2 to 5 lets 3, 4 and 5 close the gap first, so it lands behind the
    // old 5.
    QTest::newRow("forward in front of the target") << 5 << 2 << QList<int>{0, 1, 5, 2, 3, 4, 6};
    QTest::newRow("backward behind the target") << 2 << 5 << QList<int>{0, 1, 3, 4, 5, 2, 6};
}

void TestDoublePageListModel::dragReordersAsOneUndoStep()
{
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(QList<int>, order);
    DocumentFixture fixture;
    // Twelve normal pages make 7 spreads, matching the indexes 0 to 6 in the expected orders.
    ETPhotoFunPageListModel *pages = fixture.book(12)->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    QList<ETPhotoFunPage *> lefts;
    // Left pages serve as the identity of the spreads, because an index names a different spread
    // after the drop. Their pointers are looked up again to work out the new order.
    for (int i = 0; i < model.doublePageCount(); ++i)
        lefts << model.leftPageAt(i);
    const QList<ETPhotoFunPage *> original = pages->pages();
    QItemSelectionModel selection(&model);
    model.setSelectionModel(&selection);

    const auto data = spreadDrag(model, {source});
    QVERIFY(model.dropMimeData(data.get(), Qt::MoveAction, target, 0, QModelIndex()));
    QList<int> after;
    for (int i = 0; i < model.doublePageCount(); ++i)
        after << lefts.indexOf(model.leftPageAt(i));
    QCOMPARE(after, order);
    // The selection has to follow the dropped spread to its new row.
    QCOMPARE(selection.currentIndex().row(), target);
    QCOMPARE(pages->pages().size(), original.size());

    // A single undo must restore the full page order and leave nothing more to undo, although the
    // drop moved two pages.
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(pages->pages(), original);
    QVERIFY(!ETUndoManager::instance()->canUndo());
    QVERIFY(ETUndoManager::instance()->redo());
    QCOMPARE(lefts.indexOf(model.leftPageAt(target)), order.at(target));
}

void TestDoublePageListModel::dropRefusals()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *pages = fixture.book(8)->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    const QList<ETPhotoFunPage *> original = pages->pages();
    // Spread 3 exists and may be dragged, so the refusals below come from the target: a wrong
    // column, row -1, a row one past the end and the cover spread.
    const auto data = spreadDrag(model, {3});
    QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, 1, 1, QModelIndex()));
    QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, model.rowCount(), 0, QModelIndex()));
    // Onto the cover spread.
    QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    // An ignored drop counts as handled and returns true, but must not move anything; the page
    // list comparison at the end covers it too.
    QVERIFY(model.dropMimeData(data.get(), Qt::IgnoreAction, 2, 0, QModelIndex()));
    // A truncated or hostile stream changes nothing.
    QMimeData broken;
    broken.setData(QStringLiteral("photoservice/doublepage"), QByteArray::fromHex("0000"));
    QVERIFY(!model.dropDoublePages(2, &broken));
    // As 32-bit rows these are the largest and the smallest qint32, 2147483647 and -2147483648,
    // neither of which is a spread of this book.
    broken.setData(QStringLiteral("photoservice/doublepage"), QByteArray::fromHex("7fffffff80000000"));
    QVERIFY(!model.dropDoublePages(2, &broken));
    QCOMPARE(pages->pages(), original);
    QVERIFY(!ETUndoManager::instance()->canUndo());
}

void TestDoublePageListModel::droppedFolderFillsTheSpreadOnceRead_data()
{
    QTest::addColumn<bool>("pagesRemoved");
    QTest::newRow("spread still there") << false;
    QTest::newRow("its pages removed meanwhile") << true;
}

void TestDoublePageListModel::droppedFolderFillsTheSpreadOnceRead()
{
    QFETCH(bool, pagesRemoved);
    QTemporaryDir folder;
    const QString share = folder.filePath(QStringLiteral("share"));
    ProjectFixture::writePicture(share, QStringLiteral("a.jpg"));
    DocumentFixture fixture;
    ETPhotoFunPageListModel *pages = fixture.book(8)->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    const int row = 2;
    ETPhotoFunPage *left = model.leftPageAt(row);
    ETPhotoFunPage *right = model.rightPageAt(row);
    QVERIFY(left && right);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(share)});
    // The hold has to be in place before the drop, or the folder could be read before the test
    // looks at the state in between.
    HeldFolder held(share);

    // Taken while the share does not answer; not a move that would take the folder away.
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, row, 0, QModelIndex()));
    // Waits with the event loop running until the read has reached the held folder. Up to then no
    // undo step may exist, as nothing has been placed.
    QTRY_VERIFY(held.isWaiting());
    QVERIFY(!ETUndoManager::instance()->canUndo());
    if (pagesRemoved) {
        pages->removePages({left, right});
        // The step left by removing the pages must go, so that canUndo() further down speaks for
        // the drop alone. The queued Ok answers the message that follows.
        ETUndoManager::instance()->clear();
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
    }
    held.release();
    // The readers are children of the model, so the read is over once none of them is left.
    QTRY_VERIFY(model.findChildren<ETFolderPicturesReader *>().isEmpty());
    // The picture's size is read next, away from the window's thread as well.
    QTRY_COMPARE(ETPhotoLooks::instance()->looksUnderWay(), 0);
    QVERIFY(!held.readOnWindow());
    if (pagesRemoved) {
        // Not placed elsewhere, and the customer is told.
        QTRY_COMPARE(ETRequesterController::recordedBoxes().size(), 1);
        QVERIFY(!ETUndoManager::instance()->canUndo());
        return;
    }
    // The test does not fix which of the two pages takes the picture, only that exactly one image
    // area exists on the spread.
    QList<ETPhotoFunArea *> placed;
    for (const ETPhotoFunPage *page : {left, right}) {
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
            placed << area;
    }
    QCOMPARE(placed.size(), 1);
    QVERIFY(placed.first()->image());
    QCOMPARE(placed.first()->image()->originalFileInfo().fileName(), QStringLiteral("a.jpg"));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Drag'n drop")});
}

void TestDoublePageListModel::moveEmptySpread()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *pages = fixture.book(10)->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    // Spreads 1 to 3 filled, 4 and 5 empty: the last empty one comes forward to 2.
    for (int i = 1; i <= 3; ++i)
        fillSpread(fixture, model.doublePageAt(i));
    ETPhotoFunPage *emptyLeft = model.leftPageAt(5);
    ETPhotoFunPage *filledLeft = model.leftPageAt(2);
    // By their old indexes the order becomes 0, 1, 5, 2, 3, 4: the empty spread 5 stands at 2 and
    // the filled spread 2 moves on to 3. No question is asked because an empty spread was
    // available.
    QVERIFY(model.moveEmptyDoublePageTo(2));
    QCOMPARE(model.leftPageAt(2), emptyLeft);
    QCOMPARE(model.leftPageAt(3), filledLeft);
    QVERIFY(!model.doublePageAt(2).hasContent());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(!model.moveEmptyDoublePageTo(-1));
}

void TestDoublePageListModel::moveEmptySpreadAfterDeclinedQuestion()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *pages = fixture.book(6)->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    // Each spread behind the cover is filled, so there is no empty one to bring forward and the
    // only way left is to add pages.
    for (int i = 1; i < model.doublePageCount(); ++i)
        fillSpread(fixture, model.doublePageAt(i));
    const QList<ETPhotoFunPage *> original = pages->pages();
    ETRequesterController::queueAnswer(ETRequesterController::No);
    const bool moved = model.moveEmptyDoublePageTo(1);
    QVERIFY(!moved);
    QCOMPARE(pages->pages(), original);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    // The question makes sense only if the book can still grow. Otherwise the call has to fail
    // without showing a box.
    if (pages->canAddPages()) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("<qt>Sollen weitere Seiten hinzugefügt werden?</qt>"));
    } else {
        QVERIFY(boxes.isEmpty());
    }
}

void TestDoublePageListModel::clearAndMoveBack()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *pages = fixture.book(8)->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    for (int i = 1; i <= 3; ++i)
        fillSpread(fixture, model.doublePageAt(i));
    ETPhotoFunPage *cleared = model.leftPageAt(1);
    // Of spreads 1 to 4 the first three are filled. The cleared one goes behind the last filled
    // spread, to 3 and not to 4, while the old 2 and 3 move up to 1 and 2.
    model.clearDoublePageAndMoveBack(1);
    QCOMPARE(model.leftPageAt(3), cleared);
    QVERIFY(model.doublePageAt(1).hasContent());
    QVERIFY(model.doublePageAt(2).hasContent());
}

void TestDoublePageListModel::pictureCache()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *pages = fixture.book(4)->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    QVERIFY(model.isCacheDirty(1));
    // Asking for the decoration draws the picture and stores it, which makes row 1 clean. Row 2
    // was not asked for and stays dirty.
    const QImage picture = model.data(model.index(1), Qt::DecorationRole).value<QImage>();
    QCOMPARE(picture.size(), QSize(120, 60));
    QVERIFY(!model.isCacheDirty(1));
    QVERIFY(model.isCacheDirty(2));
    // The expected warning must be announced before the call that prints it; the test also fails
    // if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getFromPixmapCache konnte doublepage 56 nicht"));
    QVERIFY(!model.getFromPixmapCache(56));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Page rows 3 and 4 are both in spread 1, so the change of two pages has to arrive as one
    // signal for one spread, whose stored picture is then out of date.
    model.pageDataChanged(pages->index(3), pages->index(4));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QVERIFY(model.isCacheDirty(1));
}

void TestDoublePageListModel::followsThePageList()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(4);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunDoublePageListModel model(pages);
    QCOMPARE(model.rowCount(), 3);
    // Two more normal pages make 1 + 6 / 2 = 4 spreads, and removing two pages brings the count
    // back to 3. The model is not told directly; it has to notice through the page list.
    book->insertPage(pages->rowCount() - 1, ETPhotoFunPageProperties::NormalPage, book->theme());
    book->insertPage(pages->rowCount() - 1, ETPhotoFunPageProperties::NormalPage, book->theme());
    QCOMPARE(model.rowCount(), 4);
    pages->removePage(pages->rowCount() - 1);
    pages->removePage(pages->rowCount() - 1);
    QCOMPARE(model.rowCount(), 3);

    DocumentFixture other;
    ETPhotoFunModel *longer = other.book(20);
    // The same model is moved to another book and must count anew: 1 + 20 / 2 = 11.
    model.setPageListModel(longer->pageListModel());
    QCOMPARE(model.rowCount(), 11);
    // A long book keeps pictures behind the 56th spread too.
    ETPhotoFunModel *huge = other.book(130);
    model.setPageListModel(huge->pageListModel());
    QVERIFY(model.getFromPixmapCache(60));
}

LUMO_TEST(TestDoublePageListModel)
#include "tst_doublepagelistmodel.moc"
