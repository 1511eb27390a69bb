/*
 * Checks how the page factory dresses new pages from named templates, and how a plain list of
 * pages answers questions about geometry and content. The factory tests first register the
 * templates, then create a single page and compare its background templates and texts with a
 * table. The list tests take pages from a fixture book, wrap some of them in a list and then
 * change the pages, and the list is expected to see the change.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagefactory.h"
#include "document/etphotofunpagelist.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/ettheme.h"

#include <memory>

namespace {

// The templates the recipes name, each with a picture so that the page keeps it: the first
// of a recipe as background, the second as background mask.
void registerRecipeTemplates(DocumentFixture &fixture)
{
    // These become backgrounds, the next group background masks. A title page mask is registered
    // for A4HARD alone, which is what the row for a front cover without one relies on.
    for (const char *name : {"clamp-000000", "front-dadada", "empty-ffffff", "empty-dadada", "cromo-18",
                             "leather-14", "kalender-front", "kalender-monat"})
        DocumentFixture::registerTemplate(fixture.addTemplate(QLatin1String(name)));
    for (const char *name : {"titlepage-A4HARD", "backpage-A4HARD", "emptypage", "emptypage-xl", "Leeres Cover"}) {
        DocumentFixture::registerTemplate(
            fixture.addTemplate(QLatin1String(name), ETPhotoFunBackground::BackgroundMask));
    }

    // The theme's defaults for books: a background and a portrait layout with a text.
    ETPhotoFunTemplate *standard = fixture.addTemplate(QStringLiteral("Standard"));
    standard->setType(ETPhotoFunTemplate::FotoBookKind);
    standard->setCategory(QStringLiteral("Hintergrund"));
    // The default flag, the book kind and the category mark this template as the background for
    // pages whose recipe names none, such as the spine and the normal page.
    standard->setDefault(true);
    DocumentFixture::registerTemplate(standard);
    // The layout has no picture of its own. It shows up on a page through the text area it brings
    // along.
    ETPhotoFunTemplate *layout = fixture.addEmptyTemplate(QStringLiteral("Layout hoch"));
    layout->setType(ETPhotoFunTemplate::FotoBookKind);
    layout->setCategory(QStringLiteral("Layouts"));
    layout->setDefault(true);
    layout->setOrientation(1);
    layout->setTotalSize(QSize(2100, 2970));
    ETPhotoFunTemplateAreaDefinition slot;
    slot.setType(ETPhotoFunTemplateAreaDefinition::TextType);
    slot.setRect(QRect(100, 100, 1000, 300));
    slot.setAlign(ETPhotoFunTemplateAreaDefinition::AlignAnywhere);
    // This text is what dressOf() reports for the layout. The expected lists therefore say
    // "Layout" and not the template name "Layout hoch".
    slot.setDefaultText(QStringLiteral("Layout"));
    layout->addAreaDefinition(slot);
    DocumentFixture::registerTemplate(layout);
}

// What a page shows of its recipe: its background templates, then its texts.
QStringList dressOf(const ETPhotoFunPage *page)
{
    // Both kinds of entry share one list, templates in page order first, so a single comparison
    // covers order and completeness.
    QStringList names;
    for (const ETPhotoFunTemplate *photoFunTemplate : page->backgroundTemplates())
        names.append(photoFunTemplate->name());
    for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::TextType))
        names.append(qobject_cast<const ETPhotoFunText *>(area)->text());
    return names;
}

} // namespace

class TestPhotoFunPageFactory : public QObject
{
    Q_OBJECT

private slots:
    void recipes_data();
    void recipes();
    void unknownPageTypeStaysBare();
    void pageListPlacesPagesSideBySide();
    void pageListWalksImageAreasOnePageFurther();
    void pageListQueries();
};

void TestPhotoFunPageFactory::recipes_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("pageType");
    // The values are those of the page positions: 1 left, 2 right, 4 spine, 16 top and 32 bottom.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QStringList>("dress");
    QTest::addColumn<bool>("locked");
    // The factory is asked for page number 5 in each row. In a book the normal page keeps it and
    // the other types get 0, while calendar pages keep it whatever their type.
    QTest::addColumn<int>("pageNumber");
    const QString book = QStringLiteral("ALB15");
    const QString normal = QStringLiteral("normal");
    QTest::newRow("spine") << book << 1 << 4 << normal << QStringList{"Standard", "emptypage"} << false << 0;
    QTest::newRow("front cover") << book << 2 << 2 << normal << QStringList{"clamp-000000", "titlepage-A4HARD"}
                                 << false << 0;
    QTest::newRow("back cover") << book << 4 << 1 << normal << QStringList{"clamp-000000", "backpage-A4HARD"}
                                << false << 0;
    // The type changes only the mask here: the background stays the same and the missing title
    // page is left out without a substitute. The literal is stored as a QString by the Qt Test
    // overload for const char *.
    QTest::newRow("front cover, no title page of the type")
        << "ALB14" << 2 << 2 << normal << QStringList{"clamp-000000"} << false << 0;
    QTest::newRow("foil cover") << book << 8 << 2 << normal << QStringList{"front-dadada", "titlepage-A4HARD"}
                                << true << 0;
    // A normal page takes both defaults of the theme, the background and the layout with its text.
    QTest::newRow("normal page") << book << 16 << 1 << normal << QStringList{"Standard", "Layout"} << false << 5;
    // No defaults are registered for this theme, so the page falls back to a plain background and
    // has no text.
    QTest::newRow("normal page, theme without defaults")
        << book << 16 << 1 << "sommer" << QStringList{"empty-ffffff"} << false << 5;
    QTest::newRow("empty page") << book << 32 << 2 << normal << QStringList{"empty-ffffff", "emptypage"} << true
                                << 0;
    // The product type decides the background of an empty page: this one gets another than the
    // ALB15 book in the row above.
    QTest::newRow("empty page of an A6 book") << "ALB9" << 32 << 2 << normal
                                              << QStringList{"empty-dadada", "emptypage"} << true << 0;
    QTest::newRow("full cover") << book << 64 << 2 << normal << QStringList{"Standard", "Leeres Cover"} << false
                                << 0;
    QTest::newRow("cromolinen") << book << 1024 << 2 << normal << QStringList{"cromo-18", "emptypage-xl"} << false
                                << 0;
    QTest::newRow("leather") << book << 2048 << 2 << normal << QStringList{"leather-14", "emptypage-xl"} << false
                             << 0;
    // Calendars are dressed by their configuration, whatever the page type.
    QTest::newRow("calendar front") << "CAL13" << 256 << 16 << normal << QStringList{"kalender-front"} << false
                                    << 5;
    QTest::newRow("calendar month below") << "CAL13" << 0x1000 << 32 << normal << QStringList{"kalender-monat"}
                                          << false << 5;
    // Only the lower page of a month is dressed. The upper one has the same type and differs just
    // in its position, yet stays bare.
    QTest::newRow("calendar month above") << "CAL13" << 0x1000 << 16 << normal << QStringList{} << false << 5;
    QTest::newRow("calendar empty page") << "CAL13" << 32 << 32 << normal << QStringList{} << false << 5;
}

void TestPhotoFunPageFactory::recipes()
{
    QFETCH(QString, product);
    QFETCH(int, pageType);
    QFETCH(int, position);
    QFETCH(QString, theme);
    QFETCH(QStringList, dress);
    QFETCH(bool, locked);
    QFETCH(int, pageNumber);
    DocumentFixture fixture;
    registerRecipeTemplates(fixture);
    // The fixture returns different classes for calendars and books, so one branch needs the cast
    // to give the conditional a common type.
    ETPhotoFunModel *document = product.startsWith(QLatin1String("CAL"))
        ? static_cast<ETPhotoFunModel *>(fixture.calendar(0, product))
        : fixture.book(0, false);
    document->setProductType(ETProductType(product));

    ETPhotoFunPageFactory factory(document);
    QCOMPARE(factory.productType(), ETProductType(product));
    // The caller owns the new page. It is declared after the fixture and so destroyed before it,
    // while the document the page refers to still exists.
    const std::unique_ptr<ETPhotoFunPage> page(factory.createPhotoFunPage(5, pageType, ETTheme(theme), position));
    QVERIFY(page);
    QCOMPARE(page->pageType(), pageType);
    // The page knows the list model of its document from the start, without being inserted by the
    // test.
    QCOMPARE(page->model(), document->pageListModel());
    QCOMPARE(dressOf(page.get()), dress);
    QCOMPARE(page->isTemplateLocked(), locked);
    QCOMPARE(page->pageNumber(), pageNumber);

    // The converter's recipes dress pages for the type it converts to.
    ETPhotoFunPageFactory converter(document, ETProductType(QStringLiteral("ALB9")));
    QCOMPARE(converter.productType(), ETProductType(QStringLiteral("ALB9")));
}

void TestPhotoFunPageFactory::unknownPageTypeStaysBare()
{
    DocumentFixture fixture;
    registerRecipeTemplates(fixture);
    ETPhotoFunModel *book = fixture.book(0, false);
    ETPhotoFunPageFactory factory(book);
    const LumoTest::DebugLinesOn debugLines;
    // The expectation has to be set before the call, and Qt Test fails the test if the message
    // does not arrive, so this line checks the message too.
    QTest::ignoreMessage(QtDebugMsg, "Unbekannter Seitentyp in ETPhotoFunPageFactory::createPhotoFunPage");
    // No recipe exists for type 128. The call still returns a page, but without templates or
    // areas.
    const std::unique_ptr<ETPhotoFunPage> page(factory.createPhotoFunPage(3, 128, book->theme(), 2));
    QVERIFY(page->backgroundTemplates().isEmpty());
    QCOMPARE(page->areas().size(), 0);
}

void TestPhotoFunPageFactory::pageListPlacesPagesSideBySide()
{
    DocumentFixture fixture;
    // Back cover 2100 + 30 bleed, spine 60, front cover: inner sizes side by side.
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    const ETPhotoFunPageList covers(pages.mid(0, 3));
    // The front cover starts after the back cover and the spine, 2100 + 60 = 2160. The total width
    // is 2160 + 2100 = 4260, without the unit a page bundle takes off.
    QCOMPARE(covers.getPagePosition(pages.at(2)), QPoint(2160, 0));
    QCOMPARE(covers.size(), QSize(4260, 2970));
    // Mapping subtracts the page's position: 2200 - 2160 = 40.
    QCOMPARE(covers.mapToPage(QPoint(2200, 10), pages.at(2)), QPoint(40, 10));
    // A page covers its whole size once a layout gave its background the page's size.
    QCOMPARE(covers.pageAt(QPoint(2200, 10)), nullptr);
    ETPhotoFunTemplate *layout = fixture.addEmptyTemplate(QStringLiteral("Seite"));
    layout->setTotalSize(QSize(2100, 2970));
    pages.at(2)->setTemplate(layout, 0);
    QCOMPARE(covers.pageAt(QPoint(2200, 10)), pages.at(2));
    // A page that is not in the list causes a warning and the position (0, 0), which is also that
    // of the first page.
    QTest::ignoreMessage(QtWarningMsg, "Fehler bei QPoint ETPhotoFunPageList::getPagePosition!");
    QCOMPARE(covers.getPagePosition(pages.at(4)), QPoint(0, 0));
    // An empty list has an invalid size, not one of zero.
    QVERIFY(!ETPhotoFunPageList().size().isValid());
}

void TestPhotoFunPageFactory::pageListWalksImageAreasOnePageFurther()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(4)->pages();
    // Two areas share row 3, row 4 stays empty, and rows 5 and 6 have one each. This gives the
    // walk a step within a page, a gap, and a step to the next page.
    TestFrame *first = fixture.addFrame(pages.at(3), QRect(0, 0, 100, 100));
    TestFrame *second = fixture.addFrame(pages.at(3), QRect(200, 0, 100, 100));
    TestFrame *later = fixture.addFrame(pages.at(5), QRect(0, 0, 100, 100));
    TestFrame *after = fixture.addFrame(pages.at(6), QRect(0, 0, 100, 100));
    const ETPhotoFunPageList list(pages.mid(3));
    QCOMPARE(list.nextImageArea(first), second);
    // Page 4 has no image area: the walk ends there.
    QCOMPARE(list.nextImageArea(second), nullptr);
    // With no gap in between, the walk crosses from row 5 to row 6.
    QCOMPARE(list.nextImageArea(later), after);
    QCOMPARE(list.nextImageArea(after), nullptr);
    // Areas are compared by their rectangle on their own page. The other three share one
    // rectangle, so this is the one that gives a clear answer.
    QCOMPARE(list.areaWithRect(QRect(200, 0, 100, 100)), second);
    // Counting does not stop at the gap as the walk does.
    QCOMPARE(list.countImageAreas(nullptr, false), 4);
}

void TestPhotoFunPageFactory::pageListQueries()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    const ETPhotoFunPageList list(pages);
    QVERIFY(list.hasNoContent());
    QVERIFY(list.anyPageIsCover());
    QVERIFY(!ETPhotoFunPageList(pages.mid(3)).anyPageIsCover());
    // Pages without any background template count as white.
    QVERIFY(list.allBackgroundsWhite());

    pages.at(3)->setTemplate(fixture.addTemplate(QStringLiteral("Weiß")), 0);
    // This template is made like "Sand" below and differs from it only in its name, yet it leaves
    // the list white.
    QVERIFY(list.allBackgroundsWhite());
    // A template of a content type counts as content even though no area has been filled.
    pages.at(4)->setTemplate(fixture.addTemplate(QStringLiteral("Inhalt"), ETPhotoFunBackground::Content0), 0);
    QVERIFY(!list.hasNoContent());
    QVERIFY(list.anyPageHasTemplateOfType(ETPhotoFunBackground::Content0));
    QVERIFY(!list.anyPageHasTemplateOfType(ETPhotoFunBackground::ForegroundMask));
    pages.at(4)->setTemplate(fixture.addTemplate(QStringLiteral("Sand")), 0);
    QVERIFY(!list.allBackgroundsWhite());

    TestFrame *frame = fixture.addFrame(pages.at(3), QRect(0, 0, 100, 100));
    frame->setEmpty(false);
    // The list holds just the two inner pages, so its coordinates start at the left page and the
    // right one begins at x = 2100.
    const ETPhotoFunPageList spread(pages.mid(3, 2));
    QVERIFY(!spread.hasNoContent());
    QCOMPARE(spread.areaAt(QPoint(50, 50)), frame);
    // The point lies at (50, 50) on the right page, which has no area yet; the frame at the same
    // place on the left page must not answer for it.
    QCOMPARE(spread.areaAt(QPoint(2150, 50)), nullptr);
    TestFrame *right = fixture.addFrame(pages.at(4), QRect(0, 0, 100, 100));
    QCOMPARE(spread.areaAt(QPoint(2150, 50)), right);
}

LUMO_TEST(TestPhotoFunPageFactory)
#include "tst_pagefactory.moc"
