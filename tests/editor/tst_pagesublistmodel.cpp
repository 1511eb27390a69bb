/*
 * Checks that a window model over a book's page list shows a contiguous run of source rows and
 * turns source changes into its own row and data signals, then checks the page strip's drops and
 * context menu. Each test starts from a fresh eight-page book with an empty window on its page
 * list, so a test has to set a range before the window has rows. A model tester watches the
 * window's signals during the window tests, except where a test drops it. The strip tests leave
 * the window alone: one puts a view directly on the page list, the other goes through the shared
 * editor instances.
 */
#include "../document/documentfixture.h"
#include "../items/photofixture.h"
#include "lumotest.h"

#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunpagelistview.h"
#include "editor/etphotofunpagesublistmodel.h"

#include <QAbstractItemModelTester>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>

// The window of pages the canvas shows and the strip of page pictures.
class TestPageSubListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowRows();
    void rangeByPages();
    void movingTheWindowAnnouncesRows();
    void sourceChangesAreForwarded();
    void sourceInsertionsAndRemovals();
    void stripDropsFollowThePageList();
    void stripMenuByEditor();

private:
    // Declared before the window and the tester, so that even without cleanup() it would be
    // destroyed after both.
    std::unique_ptr<DocumentFixture> m_fixture;
    // Not owned here: this and m_pages point into the fixture's book and are invalid once the
    // fixture is reset.
    ETPhotoFunModel *m_book = nullptr;
    ETPhotoFunPageListModel *m_pages = nullptr;
    std::unique_ptr<ETPhotoFunPageSubListModel> m_window;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Qt Test runs this before every test function. The tester is attached while the window is still
// empty, so it sees the very first range being set; in QtTest mode a broken model rule counts as a
// test failure.
void TestPageSubListModel::init()
{
    m_fixture = std::make_unique<DocumentFixture>();
    m_book = m_fixture->book(8);
    m_pages = m_book->pageListModel();
    m_window = std::make_unique<ETPhotoFunPageSubListModel>(m_pages);
    m_tester = std::make_unique<QAbstractItemModelTester>(m_window.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Takes things down against the order of init(): the tester watches the window, and the window
// reads the page list of the fixture's book, so each goes before what it depends on.
void TestPageSubListModel::cleanup()
{
    m_tester.reset();
    m_window.reset();
    m_fixture.reset();
}

void TestPageSubListModel::windowRows()
{
    QCOMPARE(m_window->count(), 0);
    QCOMPARE(m_window->pageAt(0), nullptr);
    // Both ends are inclusive source rows: 2 to 3 gives two window rows, where window row 0 is
    // source row 2 and row 1 is source row 3.
    m_window->setRange(2, 3);
    QCOMPARE(m_window->count(), 2);
    QCOMPARE(m_window->rowCount(), 2);
    QCOMPARE(m_window->pageAt(0), m_pages->pageAt(2));
    QCOMPARE(m_window->firstPage(), m_pages->pageAt(2));
    QCOMPARE(m_window->lastPage(), m_pages->pageAt(3));
    // One past the end gives null, and a page outside the window gives row -1, so callers can
    // probe without checking the range first.
    QCOMPARE(m_window->pageAt(2), nullptr);
    QCOMPARE(m_window->rowOf(m_pages->pageAt(5)), -1);
    QCOMPARE(m_window->rowOf(m_pages->pageAt(3)), 1);
    QCOMPARE(m_window->sourceRowAt(1), 3);
    QCOMPARE(m_window->pages(), (QList<ETPhotoFunPage *>{m_pages->pageAt(2), m_pages->pageAt(3)}));
    // Display data comes from the source row behind the window row, here 1 to 3. The tooltip role
    // yields an invalid value.
    QCOMPARE(m_window->data(m_window->index(1), Qt::DisplayRole), m_pages->data(m_pages->index(3), Qt::DisplayRole));
    QVERIFY(!m_window->data(m_window->index(1), Qt::ToolTipRole).isValid());

    // One page: no last page; a range past the source stops at its last row.
    m_window->setRange(4, 4);
    QCOMPARE(m_window->lastPage(), nullptr);
    m_window->setRange(9, 40);
    QCOMPARE(m_window->last(), m_pages->rowCount() - 1);
    // A reversed range is not swapped but empties the window, unlike setRangeByPages(), which puts
    // its two pages in order.
    m_window->setRange(5, 2);
    QCOMPARE(m_window->count(), 0);
}

void TestPageSubListModel::rangeByPages()
{
    // The pages are given back to front; rows 6 and 4 still become the window 4 to 6.
    m_window->setRangeByPages(m_pages->pageAt(6), m_pages->pageAt(4));
    QCOMPARE(m_window->first(), 4);
    QCOMPARE(m_window->last(), 6);
    // A second page that is not in the source stretches the window to the last row.
    ETPhotoFunPage stranger(nullptr, ETPhotoFunPageProperties::NormalPage);
    m_window->setRangeByPages(m_pages->pageAt(5), &stranger);
    QCOMPARE(m_window->first(), 5);
    QCOMPARE(m_window->last(), m_pages->rowCount() - 1);
    // The unknown page now comes first, and the window opens at row 0 instead: 0 to 1.
    m_window->setRangeByPages(&stranger, m_pages->pageAt(1));
    QCOMPARE(m_window->first(), 0);
    QCOMPARE(m_window->last(), 1);
}

void TestPageSubListModel::movingTheWindowAnnouncesRows()
{
    // Set before the signals are connected, so that filling the empty window is not recorded.
    m_window->setRange(2, 3);
    QStringList announced;
    connect(m_window.get(), &QAbstractItemModel::rowsRemoved, this,
            [&announced](const QModelIndex &, int first, int last) {
                announced << QStringLiteral("removed %1..%2").arg(first).arg(last);
            });
    connect(m_window.get(), &QAbstractItemModel::rowsInserted, this,
            [&announced](const QModelIndex &, int first, int last) {
                announced << QStringLiteral("inserted %1..%2").arg(first).arg(last);
            });
    // The front edge moves first, then the back edge. Going from 2..3 to 4..5 drops both old rows
    // at the front and then appends two to a window that is empty by then, hence 0..1 twice.
    m_window->setRange(4, 5);
    QCOMPARE(announced, (QStringList{QStringLiteral("removed 0..1"), QStringLiteral("inserted 0..1")}));
    QCOMPARE(m_window->pages(), (QList<ETPhotoFunPage *>{m_pages->pageAt(4), m_pages->pageAt(5)}));

    announced.clear();
    // Growing from 4..5 to 3..7 puts page 3 in front as row 0. The window then holds three rows,
    // so pages 6 and 7 arrive as rows 3..4.
    m_window->setRange(3, 7);
    QCOMPARE(announced, (QStringList{QStringLiteral("inserted 0..0"), QStringLiteral("inserted 3..4")}));
    announced.clear();
    // Shrinking from 3..7 drops pages 3 and 4 as rows 0..1; page 7 has moved up to row 2 when it
    // leaves.
    m_window->setRange(5, 6);
    QCOMPARE(announced, (QStringList{QStringLiteral("removed 0..1"), QStringLiteral("removed 2..2")}));
    // A window far from the old one: everything leaves, the new rows come.
    announced.clear();
    // With the front edge first, the window briefly spans 0..6: five rows come in front of pages 5
    // and 6, then rows 2..6 go, including the gap pages 2 to 4 that were only just added.
    m_window->setRange(0, 1);
    QCOMPARE(announced, (QStringList{QStringLiteral("inserted 0..4"), QStringLiteral("removed 2..6")}));
    QCOMPARE(m_window->pages(), (QList<ETPhotoFunPage *>{m_pages->pageAt(0), m_pages->pageAt(1)}));
}

void TestPageSubListModel::sourceChangesAreForwarded()
{
    m_window->setRange(2, 3);
    QSignalSpy changed(m_window.get(), &QAbstractItemModel::dataChanged);
    // The changed source range is clipped to the window and translated: source rows 0 to 10 cover
    // all of 2..3, so window rows 0 to 1 are announced.
    emit m_pages->dataChanged(m_pages->index(0), m_pages->index(10));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    // Outside the window nothing is announced.
    emit m_pages->dataChanged(m_pages->index(5), m_pages->index(7));
    QCOMPARE(changed.size(), 1);
    // Only source row 3 overlaps, which is window row 1 at both ends.
    emit m_pages->dataChanged(m_pages->index(3), m_pages->index(6));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 1);

    // The same clipping applies when the change is named by pages: 3 to 9 touches window row 1,
    // while 8 to 9 stays silent.
    m_window->pagesChanged(m_pages->pageAt(3), m_pages->pageAt(9));
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(2).at(0).toModelIndex().row(), 1);
    m_window->pagesChanged(m_pages->pageAt(8), m_pages->pageAt(9));
    QCOMPARE(changed.size(), 3);
}

void TestPageSubListModel::sourceInsertionsAndRemovals()
{
    // Page names renumber as pages come and go, which the model tester would take for rows
    // that moved; the window's pages and its row count are checked here instead.
    m_tester.reset();
    // Adds up announced insertions minus removals. It starts with the empty window, so it must
    // equal count() whenever the signals match what the window really holds.
    int announcedCount = 0;
    connect(m_window.get(), &QAbstractItemModel::rowsInserted, this,
            [&announcedCount](const QModelIndex &, int first, int last) { announcedCount += last - first + 1; });
    connect(m_window.get(), &QAbstractItemModel::rowsRemoved, this,
            [&announcedCount](const QModelIndex &, int first, int last) { announcedCount -= last - first + 1; });
    m_window->setRange(4, 6);
    QCOMPARE(announcedCount, 3);
    ETPhotoFunPage *kept = m_pages->pageAt(6);
    // Pages before the window go: the window keeps its pages.
    m_pages->removePage(1);
    QCOMPARE(m_window->count(), 3);
    QCOMPARE(m_window->pageAt(2), kept);
    // A page of the window goes: the window shrinks around the others.
    ETPhotoFunPage *first = m_window->pageAt(0);
    // The row is translated to a source row first, because the removal before the window has
    // shifted the source rows.
    m_pages->removePage(m_window->sourceRowAt(1));
    QCOMPARE(m_window->pages(), (QList<ETPhotoFunPage *>{first, kept}));
    QCOMPARE(announcedCount, m_window->count());
    // A page inserted into the window joins it.
    m_book->insertPage(m_window->first(), ETPhotoFunPageProperties::NormalPage, m_book->theme());
    QCOMPARE(m_window->count(), 3);
    QCOMPARE(announcedCount, 3);
    // The new page lands behind the window's first page, which keeps row 0.
    QCOMPARE(m_window->pageAt(0), first);
    // Every page of the window goes: it is empty and stays within the source.
    m_pages->removePages(m_window->pages());
    QCOMPARE(m_window->count(), 0);
    m_pages->removeAllPages();
    QCOMPARE(m_window->count(), 0);
    QCOMPARE(m_window->pageAt(0), nullptr);
    QCOMPARE(announcedCount, 0);
}

void TestPageSubListModel::stripDropsFollowThePageList()
{
    ETPhotoFunPageListView view;
    view.setModel(m_pages);
    view.resize(800, 200);
    view.show();
    // The item rectangles and the drag positions below rely on a strip that is laid out and on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRect first = view.visualRect(m_pages->index(3));
    QVERIFY(first.isValid());

    QTemporaryDir folder;
    const QString file = PhotoFixture::writePicture(folder, QStringLiteral("a.jpg"),
                                                    PhotoFixture::markedPicture({30, 20}, Qt::cyan));
    QMimeData pictures;
    pictures.setUrls({QUrl::fromLocalFile(file)});
    // Makes sure the page list takes the picture, so that the comparison below expects a real
    // acceptance rather than two refusals.
    QVERIFY(m_pages->canDropOnPage(3, &pictures, ETPhotoFunAreaList()));
    // A drag enters the strip, then moves over it.
    auto accepted = [&view](const QPoint &point, const QMimeData *data) {
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent event(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Cleared beforehand, so that a true result can only come from the handling of the move.
        event.setAccepted(false);
        QCoreApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    };
    QCOMPARE(accepted(first.center(), &pictures),
             m_pages->canDropOnPage(3, &pictures, ETPhotoFunAreaList()));
    // Over no item nothing is taken.
    const QPoint empty(view.viewport()->width() - 2, view.viewport()->height() - 2);
    // Guards the premise: the point near the bottom right corner must not lie on an item, or the
    // refusals below would prove something else.
    QVERIFY(!view.indexAt(empty).isValid());
    QVERIFY(!accepted(empty, &pictures));
    QMimeData spread;
    spread.setData(ETPhotoFunDoublePageListModel::mimeType(), QByteArray("0"));
    QVERIFY(!accepted(empty, &spread));
}

void TestPageSubListModel::stripMenuByEditor()
{
    ETPhotoFunControllerFotoBook *book = ETPhotoFunControllerFotoBook::instance();
    // The editor owns what it shows: a book of its own.
    book->setModel(m_fixture->release(m_fixture->book(8)));
    book->gotoDoublePage(1);
    QVERIFY(book->activePage());
    QMenu menu;
    ETPhotoFunPageListView::fillContextMenu(&menu, book);
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << action->text();
    // Texts and order are compared literally, so renaming or reordering the menu entries has to be
    // followed here.
    QCOMPARE(texts, (QStringList{QStringLiteral("Neue Doppelseite einfügen"), QStringLiteral("Doppelseite entfernen")}));
    // Without an active page there is nothing to insert in front of.
    book->resetSelection();
    QMenu second;
    ETPhotoFunPageListView::fillContextMenu(&second, book);
    QCOMPARE(second.actions().size(), 1);
    // The editor instance is shared and outlives this test, so it is left with a new document
    // instead of this test's book.
    DocumentFixture::replaceEditorDocument(book, new ETPhotoFunModelFotoBook);
    // The card's editor does not insert spreads.
    QMenu card;
    ETPhotoFunPageListView::fillContextMenu(&card, ETPhotoFunControllerCard::instance());
    QVERIFY(card.actions().isEmpty());
}

LUMO_TEST(TestPageSubListModel)
#include "tst_pagesublistmodel.moc"
