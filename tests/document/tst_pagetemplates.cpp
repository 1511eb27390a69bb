/*
 * Checks how a template set on one page spreads over the pages of a photo book, and how it
 * displaces the stored names of templates that are not installed. Qt Test runs init() before every
 * test function and data row and cleanup() after it, so books and templates come from a new
 * ProjectFixture. Templates are applied through ETPhotoFunPageListModel, and the result is read
 * back from the page backgrounds, for the strategies through rowsWith(). The last test also
 * records into the shared ETUndoManager, which has to be cleared first.
 */
#include "lumotest.h"
#include "projectfixture.h"

#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "templates/etphotofuntemplate.h"

namespace {

// The rows of the pages that carry the template as their background.
QList<int> rowsWith(const ETPhotoFunModel *model, const ETPhotoFunTemplate *photoFunTemplate)
{
    QList<int> rows;
    const QList<ETPhotoFunPage *> pages = model->pages();
    for (int row = 0; row < pages.size(); ++row) {
        if (pages.at(row)->background()->templates().contains(photoFunTemplate))
            rows.append(row);
    }
    return rows;
}

} // namespace

class TestPageTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void strategies_data();
    void strategies();
    void newPagesTakeTheirSidesTemplate();
    void linkedTemplateOnTheLastPage();
    void uninstalledTemplateNamesGiveWay_data();
    void uninstalledTemplateNamesGiveWay();

private:
    std::unique_ptr<ProjectFixture> m_fixture;
};

void TestPageTemplates::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
}

void TestPageTemplates::cleanup()
{
    m_fixture.reset();
}

void TestPageTemplates::strategies_data()
{
    // Rows count from 0 and include the three cover rows, so the 8 normal pages that strategies()
    // sets up are rows 3 to 10, with the right pages at the even ones. The expected lists have to
    // ascend, as rowsWith() does.
    QTest::addColumn<int>("strategy");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QList<int>>("rows");
    // Back cover, spine and front cover, then left pages at odd rows from 3.
    QTest::newRow("once") << 1 << 4 << 1 << QList<int>{4};
    QTest::newRow("template's own, none given") << 0 << 6 << 0 << QList<int>{6};
    // Strategy 0 leaves the choice to the template: a repeat of 5 picks the right pages, while the
    // repeat of 0 in the row above stays on the given page.
    QTest::newRow("template's own: right pages") << 0 << 6 << 5 << QList<int>{4, 6, 8, 10};
    QTest::newRow("all normal pages") << 3 << 5 << 1 << QList<int>{3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("left pages") << 4 << 4 << 1 << QList<int>{3, 5, 7, 9};
    // The side comes from the page given. Row 8 is a right page, which selects 4, 6, 8 and 10, so
    // pages before it are reached as well.
    QTest::newRow("same side as a right page") << 9 << 8 << 1 << QList<int>{4, 6, 8, 10};
    QTest::newRow("here and after") << 8 << 7 << 1 << QList<int>{7, 8, 9, 10};
    // The spine's strategy stays 9, applied as "once"; a cover background covers the cover spread.
    QTest::newRow("same side on the spine stays on the page") << 9 << 1 << 1 << QList<int>{0, 1, 2};
}

void TestPageTemplates::strategies()
{
    QFETCH(int, strategy);
    QFETCH(int, row);
    QFETCH(int, repeat);
    QFETCH(QList<int>, rows);
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    book->pageListModel()->setNormalPageCount(8, true);
    ETPhotoFunTemplate *green = m_fixture->documents().addTemplate(QStringLiteral("gruen"));
    green->setPageType(0xffff);
    green->setCategory(QStringLiteral("Hintergrund"));
    green->setRepeat(repeat);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    QVERIFY(pages->canSetPageTemplate(green, pages->pageAt(row), strategy, 0x10));
    pages->setPageTemplate(green, pages->pageAt(row), strategy, 0x10);
    QCOMPARE(rowsWith(book, green), rows);
}

void TestPageTemplates::newPagesTakeTheirSidesTemplate()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunTemplate *left = m_fixture->documents().addTemplate(QStringLiteral("links"));
    left->setPageType(0xffff);
    left->setCategory(QStringLiteral("Hintergrund"));
    // The model also remembers the template for left pages that are added later. The right side
    // stays unset, and both facts are checked before the book grows.
    QVERIFY(pages->setPageTemplate(left, pages->pageAt(3), ETPhotoFunPageListModel::AllNormalLeftPages, 0));
    QCOMPARE(pages->leftPageTemplate(), left);
    QVERIFY(!pages->rightPageTemplate());
    QVERIFY(pages->addMissingPages());
    // Read after addMissingPages(), so it names the new end of the book. The left page just before
    // the end got the template without another setPageTemplate() call.
    const int last = pages->rowCount() - 1;
    QCOMPARE(pages->pagePosition(pages->pageAt(last - 1)), int(ETPhotoFunPageListModel::LeftPage));
    QVERIFY(pages->pageAt(last - 1)->background()->templates().contains(left));
    QVERIFY(!pages->pageAt(last)->background()->templates().contains(left));
}

void TestPageTemplates::linkedTemplateOnTheLastPage()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunTemplate *first = m_fixture->documents().addTemplate(QStringLiteral("teil1"));
    ETPhotoFunTemplate *second = m_fixture->documents().addTemplate(QStringLiteral("teil2"));
    for (ETPhotoFunTemplate *part : {first, second}) {
        part->setPageType(0xffff);
        part->setCategory(QStringLiteral("Hintergrund"));
    }
    first->setNextTemplate(second);
    ETPhotoFunPage *last = pages->lastPage();
    // The last page has no page after it for the second part, so canSetPageTemplate() says no.
    // setPageTemplate() still succeeds and places the first part, so a no from the one does not
    // mean that the other refuses.
    QVERIFY(!pages->canSetPageTemplate(first, last, ETPhotoFunPageListModel::Once, 0));
    QVERIFY(pages->setPageTemplate(first, last, ETPhotoFunPageListModel::Once, 0));
    QVERIFY(last->background()->templates().contains(first));
    // On an inner page the second part goes to the next page.
    ETPhotoFunPage *inner = pages->pageAt(5);
    QVERIFY(pages->setPageTemplate(first, inner, ETPhotoFunPageListModel::Once, 0));
    QVERIFY(pages->pageAt(6)->background()->templates().contains(second));
}

void TestPageTemplates::uninstalledTemplateNamesGiveWay_data()
{
    // The column kept lists which of the stored keys 1 and 32 survive, in ascending order because
    // QMap::keys() returns them that way.
    QTest::addColumn<int>("contentType");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("clearPage");
    QTest::addColumn<QList<int>>("kept");
    // Templates of a theme content come in any content type.
    const QString theme = QStringLiteral("Themeninhalt");
    QTest::newRow("a background in the background's place") << 1 << theme << false << QList<int>{32};
    QTest::newRow("a foreground mask beside them") << 2 << theme << false << QList<int>{1, 32};
    QTest::newRow("a background of the category Hintergrund") << 1 << QStringLiteral("Hintergrund") << false
                                                               << QList<int>{};
    QTest::newRow("a theme content layer") << 64 << theme << false << QList<int>{};
    QTest::newRow("clearing the page") << 0 << QString() << true << QList<int>{};
}

void TestPageTemplates::uninstalledTemplateNamesGiveWay()
{
    QFETCH(int, contentType);
    QFETCH(QString, category);
    QFETCH(bool, clearPage);
    QFETCH(QList<int>, kept);
    ETPhotoFunModelFotoBook *book = m_fixture->book(4);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *page = pages->pageAt(3);
    const QMap<int, QString> names{{1, QStringLiteral("grund,-1,-1,reise")}, {32, QStringLiteral("ebene,-1,-1,reise")}};
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        page->background()->keepMissingTemplate(it.key(), it.value());
    QVERIFY(page->hasContent());

    ETUndoManager *undo = ETUndoManager::instance();
    // Emptied after the names were stored and before the macro opens. The macro is then the one
    // step to undo, and undo() takes back the insertion or the clearing but not the setup.
    undo->clear();
    undo->beginMacro(QStringLiteral("Einfügen "));
    if (clearPage) {
        page->clear();
    } else {
        ETPhotoFunTemplate *installed = m_fixture->documents().addTemplate(QStringLiteral("neu"), contentType);
        installed->setPageType(0xffff);
        installed->setCategory(category);
        QVERIFY(pages->setPageTemplate(installed, page, ETPhotoFunPageListModel::Once,
                                       ETPhotoFunPageListModel::RecordPerPage));
        QCOMPARE(page->background()->templateForType(contentType), installed);
    }
    undo->endMacro(QStringLiteral("Einfügen"));
    QCOMPARE(page->background()->missingTemplates().keys(), kept);

    // Undone, the names are back in their places.
    QVERIFY(undo->undo());
    QCOMPARE(page->background()->missingTemplates(), names);
    // The installed template has to leave in the same step that brings the names back, since both
    // changes lie in one macro.
    QVERIFY(page->background()->templates().isEmpty());
}

LUMO_TEST(TestPageTemplates)
#include "tst_pagetemplates.moc"
