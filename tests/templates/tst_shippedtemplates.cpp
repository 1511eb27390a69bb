/*
 * Loads the shipped template packages, theme, product lists and start screen layout into the real
 * registries and checks what a customer would get from them. Before each test, init() points the
 * resource directory at the shipped files, resets the singletons and loads the theme list ahead of
 * the packages. Tests then read product ids from the shipped XML or name them directly, open them
 * through the start screen's create action or lay out their preview templates, and inspect the
 * resulting pages, areas and template offers. The registries and editor controllers are shared
 * instances, so a test that opens an editor resets the application controller first, and cleanup()
 * detaches the documents before the registries go.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofunfixture.h"
#include "../document/renderfixture.h"

#include "app/etapplicationcontroller.h"
#include "calendar/etcalendariumrenderer.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "core/etxmlenumregistry.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofuntext.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollergift.h"
#include "document/etphotofunimage.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunpagesublistmodel.h"
#include "editor/etphotofunpagesview.h"
#include "items/etimagelist.h"
#include "templates/etphotofunpackage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"
#include "ui/etstartscreenactioncreate.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDirIterator>
#include <QDomDocument>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QToolTip>
#include <QtMath>

// The template packages and the theme shipped in resources/photofun: they load without a
// warning, every product of the shipped lists finds its preview template and opens its
// editor from the start screen, every name the program and the type files look up exists,
// and every template has its pictures.
class TestShippedTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadWithoutAWarning();
    void everyProductFindsItsPreviewTemplate();
    void startScreenOpensAnEditorForEveryProduct();
    void everyBookHasItsCoversInFront();
    void calendarsFromTheStartScreenAreDressed_data();
    void calendarsFromTheStartScreenAreDressed();
    void cardsAndGiftsFromTheStartScreenAreDressed_data();
    void cardsAndGiftsFromTheStartScreenAreDressed();
    void coverTextIsAPlaceholderOnScreenOnly();
    void coverFramesTakeDroppedPictures_data();
    void coverFramesTakeDroppedPictures();
    void namedTemplatesExist();
    void defaultsAndQueries();
    void everyTemplateHasItsPictures();
    void fileNamesAreLowerCase();
    void queriesQuietUnlessSwitchedOn_data();
    void queriesQuietUnlessSwitchedOn();

private:
    static QStringList startScreenProductIds();
    static QDomElement shippedRoot(const QString &name);
};

LUMO_TEST(TestShippedTemplates)

namespace {

// Keeps the order of the list, so a comparison with the result checks the order of the templates
// as well as their names.
QStringList templateNamesOf(const ETPhotoFunTemplateList &list)
{
    QStringList names;
    for (const ETPhotoFunTemplate *t : list)
        names << t->name();
    return names;
}

// Every grid is large enough for its cells: the editor shows no quality warning on it.
void verifyGridsFit(const ETPhotoFunAreaList &grids, const QString &where)
{
    // A failing QVERIFY2 returns from this helper only, not from the test that called it. Callers
    // therefore ask QTest::currentTestFailed() afterwards and return themselves.
    for (ETPhotoFunArea *area : grids) {
        // The cast is unchecked: callers must pass nothing but areas of CalendariumType, which
        // they pick by area type beforehand.
        const auto *grid = static_cast<ETPhotoFunCalendarium *>(area);
        QVERIFY2(grid->isQualityOk(), qPrintable(QStringLiteral("%1: grid %2 x %3, needs %4 x %5")
                                                     .arg(where)
                                                     .arg(grid->positionRect().width())
                                                     .arg(grid->positionRect().height())
                                                     .arg(grid->defaultSize().width())
                                                     .arg(grid->defaultSize().height())));
    }
}

// Drops the state of earlier tests without loading anything. The caller loads the theme list and
// the packages itself, which lets loadWithoutAWarning() install its warning check between the two
// steps.
void useShippedResources()
{
    // The fixture's user directory goes first, so that files an earlier test left there do not mix
    // with the shipped ones.
    QDir(PhotoFunFixture::userPath(QString())).removeRecursively();
    ETPlatformIndependent::resetForTests();
    // Has to be in place before the theme list and the packages are loaded, because they are to
    // come from this directory and not from the fixture's.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    PhotoFunFixture::resetSingletons();
    ETKeyAccountManager::resetForTests();
    ETProductRegistry::discardForTests();
    ETApplicationController::resetForTests();
}

} // namespace

// QtTest calls this before each test function and, where there is a data table, before each of its
// rows. Every row therefore starts with freshly loaded packages and no document from the row
// before.
void TestShippedTemplates::init()
{
    useShippedResources();
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
}

void TestShippedTemplates::cleanup()
{
    // Empty rules take back what queriesQuietUnlessSwitchedOn() sets. Doing it here covers the
    // case in which a failed check leaves that test early.
    QLoggingCategory::setFilterRules(QString());
    // The products opened hold templates of the registry reset below, and their pictures may
    // still hear from the image cache: the editors let go of them first.
    for (ETPhotoFunController *editor :
         std::initializer_list<ETPhotoFunController *>{ETPhotoFunControllerFotoBook::instance(), ETPhotoFunControllerCalendar::instance(),
                                                      ETPhotoFunControllerCard::instance(), ETPhotoFunControllerGift::instance()})
        editor->setModel(nullptr);
    // The tabs are reset here as well as at the end of calendarsFromTheStartScreenAreDressed(),
    // since a failed check returns from a test before its last lines are reached.
    ETPhotoFunTemplateSelectionControllerLayouts::resetForTests();
    ETPhotoFunTemplateSelectionControllerBackgrounds::resetForTests();
    ETApplicationController::resetForTests();
    ETProductRegistry::discardForTests();
    ETPlatformIndependent::resetForTests();
    PhotoFunFixture::resetSingletons();
}

// A file that is missing or not well-formed gives a null element instead of a failure. Loops over
// its children then run zero times, so callers need a check on the number of things found, such as
// the 42 designed products or the minimum of ten start screen ids.
QDomElement TestShippedTemplates::shippedRoot(const QString &name)
{
    QFile file(LumoTest::shippedResource(name));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QDomElement();
    return document.documentElement();
}

// Collects the ids the start screen can create, in the order of the layout file and without
// duplicates. Entries with an action other than "new" or "newgroup" are passed over.
QStringList TestShippedTemplates::startScreenProductIds()
{
    QStringList ids;
    const QDomNodeList entries = shippedRoot(QStringLiteral("startscreen/layout.xml")).elementsByTagName(QStringLiteral("product"));
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        const QString action = entry.attribute(QStringLiteral("action"));
        if (action != QLatin1String("new") && action != QLatin1String("newgroup"))
            continue;
        // One entry may carry several ids. For example, "CAL7,foto,CAL7" adds CAL7 once: "foto" is
        // filtered out and the second CAL7 is already in the list.
        for (const QString &id : entry.attribute(QStringLiteral("id")).split(QLatin1Char(','))) {
            if (id != QLatin1String("foto") && id != QLatin1String("budgetfoto") && !ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

void TestShippedTemplates::loadWithoutAWarning()
{
    // init() has already loaded everything, but before warnings counted as failures. Resetting
    // once more makes the loads below do their work again with the check switched on.
    useShippedResources();
    // The pattern matches a warning with any text at all. QtTest drops it when the test function
    // ends, so it does not carry over to other tests.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    registry->loadPackages(true);
    // The comparison includes the order of the keys: the two capitalised names come before the one
    // starting with a small letter.
    QCOMPARE(registry->packages().keys(),
             QStringList({QStringLiteral("Basis"), QStringLiteral("Multicolor"), QStringLiteral("inhalte.xml")}));
    QVERIFY(registry->packages().value(QStringLiteral("inhalte.xml"))->isLoaded());
    // A lower bound instead of an exact number, so templates can be added without touching this
    // test, while a package that loads nearly empty is still noticed.
    QVERIFY(registry->size() > 100);

    const ETTheme normal = ETThemeList::instance()->theme(QStringLiteral("normal"));
    QCOMPARE(ETThemeList::instance()->themes().size(), 1);
    QVERIFY(normal.isNormal());
    QVERIFY(!normal.isExpired());
    QCOMPARE(normal.expiryDateText(), QStringLiteral("2099-12-31"));
    QCOMPARE(normal.bindings(), 0x7);
}

void TestShippedTemplates::everyProductFindsItsPreviewTemplate()
{
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    ETProductRegistry *products = ETProductRegistry::instance();
    // Every product of every shipped list, by the TYPE of its order text.
    QStringList types;
    // The four list files are read as plain XML, independently of the product registry. A product
    // the registry dropped or misread is therefore still asked for below.
    for (int list = 1; list <= 4; ++list) {
        const QDomNodeList lines = shippedRoot(QStringLiteral("productlist.%1.xml").arg(list)).elementsByTagName(QStringLiteral("line"));
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines.at(i).toElement().text();
            // "TYPE=" has five characters, so "TYPE=CAL7" leaves "CAL7". Lines of the order text
            // with other keys are ignored.
            if (line.startsWith(QLatin1String("TYPE=")))
                types << line.mid(5);
        }
    }
    // The same type may stand in more than one list. Without this, it would be tested and counted
    // again for each list, and the total checked after the loop would depend on the overlap.
    types.removeDuplicates();
    int designed = 0;
    for (const QString &listedType : std::as_const(types)) {
        ETProductAbstract *product = products->productWithType(listedType, ETProductRegistry::AllKeyAccountTypes);
        QVERIFY2(product, qPrintable(listedType));
        // Prints, posters and the picture DVD are ordered without a design; a theme's
        // contents are parts of a designed product, their templates come with the update.
        if (product->keyAccountId() == 1 || dynamic_cast<ETProductContent *>(product))
            continue;
        // Counted after the exceptions above, so the total stands for the products that really
        // went through the template checks.
        ++designed;
        // Read back from the product instead of reusing the listed text, so the comparison further
        // down works with the registry's own spelling.
        const QString type = product->orderTxtType();
        const ETPhotoFunTemplate *preview = registry->templateForProduct(product);
        QVERIFY2(preview, qPrintable(type));
        QVERIFY2(preview->isAvailable(), qPrintable(type));
        // Mode 0 means that no editor belongs to the template's type. The product would have a
        // preview but could not be opened.
        QVERIFY2(ETApplicationController::editorModeForTemplateType(preview->type()) != 0, qPrintable(type));
        QVERIFY2(!preview->previewImage().isNull(), qPrintable(type));
        // The way back from template to product need not end at the same variant, as a template
        // can serve several. Only the part before the first underscore has to agree: "ALB15_26" is
        // compared as "ALB15", and a type without an underscore is compared whole.
        if (product->isPrintFun()) {
            QCOMPARE(products->productForTemplate(preview)->orderTxtType().section(QLatin1Char('_'), 0, 0),
                     type.section(QLatin1Char('_'), 0, 0));
        }
    }
    // An exact number, because the skip condition in the loop could otherwise swallow products
    // unnoticed. It has to be adjusted whenever a designed product is added to the shipped lists
    // or removed from them.
    QCOMPARE(designed, 42);
    // The other direction: an id on the start screen that no product list contains could not be
    // ordered.
    for (const QString &id : startScreenProductIds())
        QVERIFY2(types.contains(id), qPrintable(id));
}

void TestShippedTemplates::everyBookHasItsCoversInFront()
{
    // Every photo book of the shipped lists, as its preview template lays it out: the back
    // cover (left), the spine, the front cover (right), then the inner pages from page 1.
    const QList<ETProductType> types = ETProductRegistry::instance()->fotoBookTypes();
    QVERIFY(types.size() >= 6);
    for (const ETProductType &type : types) {
        const QString name = type.toString();
        ETProductAbstract *product = ETProductRegistry::instance()->productForType(type);
        // A type without a product leaves this null, so the check on the next line reports both
        // cases, no product and no template, under the type's name.
        ETPhotoFunTemplate *preview = product ? product->photoFunTemplate() : nullptr;
        QVERIFY2(preview, qPrintable(name));
        ETPhotoFunModelFotoBook book;
        ETPhotoFunPageListModel *pages = book.pageListModel();
        // Lays out the pages of the whole book from the template. Everything below reads the
        // result from this list model, without an editor being open.
        pages->setTemplate(preview, false, nullptr);
        QVERIFY2(pages->normalPageCount() > 0, qPrintable(name));
        // Also the number of cover rows, since rows count from 0. With back cover, spine and front
        // cover in rows 0, 1 and 2 it is 3; without a spine it is 2; for a book without covers it
        // is 0.
        const int firstInner = pages->indexOf(pages->firstPage());
        QCOMPARE(pages->pageByNumber(1), pages->firstPage());
        for (int row = 0; row < pages->rowCount(); ++row) {
            const ETPhotoFunPage *page = pages->pageAt(row);
            // Tests both directions at once: a cover among the inner pages fails, and so does an
            // inner page in front of the first one.
            QVERIFY2(page->isCover() == (row < firstInner), qPrintable(QStringLiteral("%1 row %2").arg(name).arg(row)));
            if (page->isCover()) {
                // Covers stay outside the page numbering, which is why page 1 can be the first
                // inner page however many covers come before it.
                QVERIFY2(page->pageNumber() == 0, qPrintable(QStringLiteral("%1 row %2").arg(name).arg(row)));
                QCOMPARE(pages->pageName(page), QStringLiteral("Einband"));
            }
        }
        ETPhotoFunPage *front = pages->frontCover();
        ETPhotoFunPage *back = pages->backCover();
        // For a type without covers there must be no cover at all, so firstInner has to be 0. The
        // remaining checks would dereference the missing covers, hence the continue.
        if (!type.hasCover()) {
            QVERIFY2(!front && !back && firstInner == 0, qPrintable(name));
            continue;
        }
        QVERIFY2(front && back && front != back, qPrintable(name));
        QCOMPARE(front->pagePosition(), int(ETPhotoFunPageListModel::RightPage));
        QCOMPARE(back->pagePosition(), int(ETPhotoFunPageListModel::LeftPage));
        QCOMPARE(pages->indexOf(back), 0);
        // The front cover is the last row before page 1: row 2 with a spine, row 1 without.
        QCOMPARE(pages->indexOf(front), firstInner - 1);
        // The spine is optional. Where there is one, it lies between the back cover in row 0 and
        // the front cover.
        if (ETPhotoFunPage *spine = pages->spine())
            QCOMPARE(pages->indexOf(spine), 1);
        // Stated as negatives because covers may have other page types than the front and back
        // pair. What must not happen is that the two are swapped.
        QVERIFY2(front->pageType() != ETPhotoFunPageProperties::BackCover, qPrintable(name));
        QVERIFY2(back->pageType() != ETPhotoFunPageProperties::FrontCover, qPrintable(name));
        // Clamp and hard covers: the title design (its picture frame) on the front, the back's
        // (a text only) on the back.
        if (front->pageType() == ETPhotoFunPageProperties::FrontCover) {
            QCOMPARE(back->pageType(), int(ETPhotoFunPageProperties::BackCover));
            QCOMPARE(front->areasOfType(ETPhotoFunArea::ImageType).size(), 1);
            QVERIFY2(back->areasOfType(ETPhotoFunArea::ImageType).size() == 0, qPrintable(name));
            QCOMPARE(back->areasOfType(ETPhotoFunArea::TextType).size(), 1);
            QCOMPARE(back->carriesBarcode(), type.hasBarcodeOnCover());
            QVERIFY(!front->carriesBarcode());
            // Nothing the customer fills lies over the barcode.
            const QRect barcode = back->barcodeRect();
            // The rectangle is empty exactly for types that carry no barcode on the cover, so an
            // empty rectangle cannot hide a barcode that was lost.
            QCOMPARE(barcode.isEmpty(), !type.hasBarcodeOnCover());
            for (const ETPhotoFunArea *area : back->areasOfType(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType
                                                                | ETPhotoFunArea::CalendariumType)) {
                QVERIFY2(!area->region().intersects(barcode),
                         qPrintable(QStringLiteral("%1: area of type %2 over the barcode").arg(name).arg(area->areaType())));
            }
        }
    }
}

void TestShippedTemplates::startScreenOpensAnEditorForEveryProduct()
{
    // Narrower than the check in loadWithoutAWarning(): only warnings containing "Konnte" ("could
    // not") fail here, while others that appear as editors open are let through.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Konnte")));
    const QStringList ids = startScreenProductIds();
    QVERIFY(ids.size() >= 10);
    for (const QString &id : ids) {
        // Each id starts from a fresh controller. Otherwise the mode read below could be the one
        // left by the id before, and a product that opens nothing would pass.
        ETApplicationController::resetForTests();
        ETStartScreenActionCreate(id, QString(), false).execute();
        const int mode = ETApplicationController::instance()->currentModeId();
        const QList<int> editors = {ModeFotoBookEditor, ModeCalendarEditor, ModeCardEditor, ModeGiftEditor};
        QVERIFY2(editors.contains(mode), qPrintable(QStringLiteral("%1 opened mode %2").arg(id).arg(mode)));
    }
}

void TestShippedTemplates::calendarsFromTheStartScreenAreDressed_data()
{
    // Article code as it stands in the start screen layout. The test first checks that the code is
    // still offered there, so a row for a product that was withdrawn fails instead of testing
    // something nobody can open.
    QTest::addColumn<QString>("id");
    // Layout type of the grid that shows the months: 1 a week a row, 4 a day a row, 6 the
    // year planner.
    QTest::addColumn<int>("grid");
    QTest::newRow("desk calendar, two-sided") << "CAL7" << 1;
    QTest::newRow("family calendar, two-sided") << "CAL8" << 4;
    QTest::newRow("wall calendar A4") << "CAL9" << 1;
    QTest::newRow("landscape calendar") << "CAL10" << 1;
    QTest::newRow("wall calendar A3") << "CAL11" << 1;
    QTest::newRow("kitchen calendar") << "CAL12" << 4;
    QTest::newRow("year planner") << "CAL13" << 6;
}

void TestShippedTemplates::calendarsFromTheStartScreenAreDressed()
{
    QFETCH(QString, id);
    QFETCH(int, grid);
    QVERIFY(startScreenProductIds().contains(id));
    ETApplicationController::resetForTests();
    ETStartScreenActionCreate(id, QString(), false).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeCalendarEditor));
    ETPhotoFunController *editor = ETPhotoFunControllerCalendar::instance();
    QVERIFY(editor->model());
    const ETProductType type = editor->productType();
    QCOMPARE(type.articleCode(), id);

    // Every sheet is dressed: a picture on the title, a picture on every month page (and on
    // the back of a two-sided sheet), a grid for each month of the year; the backs of
    // one-sided sheets and the calendar's back stay plain.
    const QDate start = editor->model()->startDate();
    // First days of the months whose grids were found, gathered over all pages and compared with
    // the expected months after the spreads have been checked.
    QList<QDate> shown;
    bool hasTitle = false;
    for (ETPhotoFunPage *page : editor->model()->pages()) {
        const QString where = QStringLiteral("%1, page %2, type %3")
                                  .arg(id)
                                  .arg(editor->model()->pages().indexOf(page))
                                  .arg(page->pageType());
        const qsizetype images = page->areasOfType(ETPhotoFunArea::ImageType).size();
        const ETPhotoFunAreaList grids = page->areasOfType(ETPhotoFunArea::CalendariumType);
        // Applies to the grids of every page, including small ones of another layout type that are
        // left out of the month count further down.
        verifyGridsFit(grids, where);
        if (QTest::currentTestFailed())
            return;
        switch (page->pageType()) {
        case ETPhotoFunPageProperties::EmptyPage:
        case ETPhotoFunPageProperties::CalendarBack:
            // The backs of one-sided sheets and the calendar's back are not printed on.
            QVERIFY2(page->areas().areasOfType(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType
                                               | ETPhotoFunArea::CalendariumType)
                         .hasNoContent(),
                     qPrintable(where));
            break;
        case ETPhotoFunPageProperties::NormalPage:
            QVERIFY2(images > 0, qPrintable(where));
            for (ETPhotoFunArea *area : grids) {
                // Grids of a layout type other than the one in this row do not count as the page's
                // month. Without this filter, an additional grid on a month page would add surplus
                // dates and break the comparison with the twelve expected months.
                const auto *calendarium = static_cast<ETPhotoFunCalendarium *>(area);
                if (calendarium->parameters().layoutType() == grid)
                    shown << calendarium->renderer()->monthStart(QDate());
            }
            break;
        // Every page type not handled above ends up here and has to be the title, so an unexpected
        // kind of page fails instead of being passed over.
        default:
            QCOMPARE(page->pageType(), int(ETPhotoFunPageProperties::CalendarFront));
            hasTitle = true;
            QVERIFY2(images > 0, qPrintable(where));
            break;
        }
    }
    // Turning through the spreads: a one-sided calendar shows the front of each sheet alone
    // and makes it active, the title first, then the months in order, the last sheet at the
    // end; a two-sided one shows each pair, from the empty page above the title on, and
    // makes the upper page active.
    QList<int> activeTypes;
    // Goes through the editor instead of the page list, because the active page is chosen by the
    // editor when it turns to a spread.
    for (int spread = 0; spread < editor->doublePageModel()->doublePageCount(); ++spread) {
        editor->gotoDoublePage(spread);
        QVERIFY(editor->activePage());
        activeTypes << editor->activePage()->pageType();
    }
    QList<int> expectedTypes;
    // A one-page product has a single spread with its single page. The others have 1 + 12 + 1 = 14
    // spreads: the title's, twelve months and the calendar's back.
    if (type.isOnePage()) {
        expectedTypes << ETPhotoFunPageProperties::NormalPage;
    } else {
        // A one-sided calendar opens on the title itself. In a two-sided one the title is the
        // lower page of the first spread, so the active upper page is the empty one.
        expectedTypes << (type.isSimplex() ? ETPhotoFunPageProperties::CalendarFront : ETPhotoFunPageProperties::EmptyPage);
        for (int month = 0; month < 12; ++month)
            expectedTypes << ETPhotoFunPageProperties::NormalPage;
        expectedTypes << ETPhotoFunPageProperties::CalendarBack;
        // The title is the second page; the question about an empty title frame and the
        // order look for it there.
        QCOMPARE(editor->model()->pages().at(1)->pageType(), int(ETPhotoFunPageProperties::CalendarFront));
    }
    // Comparing the whole lists checks the number of spreads and their order together.
    QCOMPARE(activeTypes, expectedTypes);

    QList<QDate> expected;
    // Starts at the first of the start month, whatever day the document begins on: a start on 15
    // October expects 1 October, 1 November and so on up to 1 September of the following year.
    // Layout type 6 shows the whole year in one grid, so one date is expected.
    for (int month = 0; month < (grid == 6 ? 1 : 12); ++month)
        expected << QDate(start.year(), start.month(), 1).addMonths(month);
    // Sorted because the pages need not deliver the months in order. What is tested here is that
    // no month is missing or shown twice; a duplicate makes the list longer than expected.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, expected);
    QCOMPARE(hasTitle, !type.isOnePage());

    // The layout tab offers layouts of the product's shape for the title and the months,
    // month layouts among them; the background tab offers backgrounds for every choice of
    // its box.
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    // The boxes stand in for those of the editor window. The tab controllers keep working with
    // them until they are reset at the end of the test.
    QComboBox layoutBox;
    QComboBox backgroundBox;
    layouts->setSubCategoryBox(&layoutBox);
    backgrounds->setSubCategoryBox(&backgroundBox);
    const QList<int> pageTypes = type.isOnePage() ? QList<int>{ETPhotoFunPageProperties::NormalPage}
                                                  : QList<int>{ETPhotoFunPageProperties::CalendarFront,
                                                               ETPhotoFunPageProperties::NormalPage};
    // The list type is spelled out because the two pointers have different classes and no common
    // type could be deduced from the braces.
    for (ETPhotoFunTemplateSelectionController *tab :
         std::initializer_list<ETPhotoFunTemplateSelectionController *>{layouts, backgrounds}) {
        tab->setTemplateType(ETPhotoFunTemplate::CalendarKind);
        tab->setProductType(type);
    }
    for (int pageType : pageTypes) {
        const QString where = QStringLiteral("%1, page type %2").arg(id).arg(pageType);
        layouts->setPageType(pageType);
        const ETPhotoFunTemplateList offered = layouts->model()->templates();
        QVERIFY2(!offered.isEmpty(), qPrintable(where));
        // Any page of the wanted type will do as the page to create areas for; the last one found
        // is kept.
        ETPhotoFunPage *sample = nullptr;
        for (ETPhotoFunPage *page : editor->model()->pages()) {
            if (page->pageType() == pageType)
                sample = page;
        }
        QVERIFY(sample);
        bool withGrid = false;
        for (const ETPhotoFunTemplate *t : offered) {
            // Orientations are bits, and a template may carry several of them. One bit in common
            // with the product is enough: 6 fits a product with orientation 2 as well as one with
            // 4.
            QVERIFY2(t->orientation() & type.orientation(), qPrintable(where + QLatin1Char(' ') + t->name()));
            // The areas are created for this check alone and belong to the caller. They are not
            // added to the sample page, so the document stays as it is.
            const QList<ETPhotoFunArea *> areas = t->createAreas(sample);
            ETPhotoFunAreaList grids;
            for (ETPhotoFunArea *area : areas) {
                if (area->areaType() == ETPhotoFunArea::CalendariumType)
                    grids.append(area);
            }
            verifyGridsFit(grids, where + QLatin1Char(' ') + t->name());
            // Deleted before the failure check so that the early return does not leak them. The
            // grids list holds the same pointers and must not be used after this line.
            qDeleteAll(areas);
            if (QTest::currentTestFailed())
                return;
            // One layout with a grid is enough, as layouts without one may be offered next to it.
            // Whether the template defines a grid is read from the type of the definition
            // returned.
            withGrid = withGrid || t->areaDefinitionOfKind(ETPhotoFunArea::CalendariumType).type() == ETPhotoFunArea::CalendariumType;
        }
        if (pageType == ETPhotoFunPageProperties::NormalPage)
            QVERIFY2(withGrid, qPrintable(where));

        // The page type decides which entries the box has, so it is set before they are counted.
        backgrounds->setPageType(pageType);
        for (int entry = 0; entry < backgroundBox.count(); ++entry) {
            backgroundBox.setCurrentIndex(entry);
            // Called directly with the entry's text, so the list is refreshed for this entry
            // whether or not the bare box is connected to the controller.
            backgrounds->activeSubCategoryChanged(backgroundBox.currentText());
            QVERIFY2(backgrounds->model()->rowCount() > 0, qPrintable(where + QLatin1Char(' ') + backgroundBox.currentText()));
        }
    }
    // Nothing is offered for the calendar's back.
    if (!type.isOnePage()) {
        layouts->setPageType(ETPhotoFunPageProperties::CalendarBack);
        QCOMPARE(layouts->model()->rowCount(), 0);
    }
    // Has to happen before the function ends: the controllers were given the addresses of the two
    // local combo boxes, which are destroyed on return.
    ETPhotoFunTemplateSelectionControllerLayouts::resetForTests();
    ETPhotoFunTemplateSelectionControllerBackgrounds::resetForTests();
}

void TestShippedTemplates::cardsAndGiftsFromTheStartScreenAreDressed_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("mode");
    // The sides of the printed sheet, each a page.
    QTest::addColumn<int>("pages");
    QTest::newRow("post card") << "PCR1" << int(ModeCardEditor) << 1;
    QTest::newRow("folding card: outside and inside") << "PCR2" << int(ModeCardEditor) << 2;
    QTest::newRow("invitation cards") << "EC1S10" << int(ModeCardEditor) << 1;
    QTest::newRow("ten post cards") << "PC1S10" << int(ModeCardEditor) << 1;
    QTest::newRow("memory game") << "MEM1" << int(ModeGiftEditor) << 1;
    QTest::newRow("mug") << "PLC1" << int(ModeGiftEditor) << 1;
}

// Every side of a card or gift is laid out and shown at once; a picture is cut to its
// print area, which keeps its shape; cards offer designs in their "Vorlagen" tab.
void TestShippedTemplates::cardsAndGiftsFromTheStartScreenAreDressed()
{
    QFETCH(QString, id);
    QFETCH(int, mode);
    QFETCH(int, pages);
    QVERIFY(startScreenProductIds().contains(id));
    ETApplicationController::resetForTests();
    ETStartScreenActionCreate(id, QString(), false).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), mode);
    // The cast gives both branches the common base type that the conditional operator needs.
    ETPhotoFunController *editor = mode == ModeCardEditor ? static_cast<ETPhotoFunController *>(ETPhotoFunControllerCard::instance())
                                                          : ETPhotoFunControllerGift::instance();
    ETPhotoFunModel *document = editor->model();
    QVERIFY(document);
    QCOMPARE(document->pages().size(), qsizetype(pages));
    editor->gotoDoublePage(0);
    // Spread 0 has to show all pages of the document, so the two sides of a folding card are
    // visible together without turning.
    QCOMPARE(editor->visiblePages(), document->pages());

    // A portrait picture, the shape that used to squeeze the wide print areas.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("hoch.jpg"));
    // With a ratio of 2 to 3 the picture does not match wide frames, so inserting it unchanged
    // would force either the frame or the picture to give way.
    QImage portrait(600, 900, QImage::Format_RGB32);
    portrait.fill(QColor(30, 90, 160));
    QVERIFY(portrait.save(file, "JPEG"));
    ETImage *photo = ETItemRegistry::instance()->imageForFile(QFileInfo(file));
    QVERIFY(photo);
    QStringList layouts;
    for (ETPhotoFunPage *page : document->pages()) {
        const QString where = QStringLiteral("%1, page %2").arg(id).arg(document->pages().indexOf(page));
        const ETPhotoFunAreaList frames = page->areasOfType(ETPhotoFunArea::ImageType);
        QVERIFY2(frames.size() > 0, qPrintable(where));
        for (ETPhotoFunArea *frame : frames) {
            QVERIFY2(!frame->isResizable() && !frame->isMovable(), qPrintable(where));
            // Remembered before the insertion, as the position afterwards must be exactly the
            // same.
            const QRect printArea = frame->positionRect();
            // Returns the area that received the picture. It has to be the frame passed in, not a
            // new area placed on the page.
            QCOMPARE(page->insertImage(photo, frame), frame);
            QCOMPARE(frame->positionRect(), printArea);
            QVERIFY2(!frame->isEmpty(), qPrintable(where));
        }
        // Builds a text that identifies the page's layout from the type and top left corner of
        // each area: an area of type T at (10, 20) becomes "T 10,20". Sizes are not part of it.
        QStringList areas;
        for (const ETPhotoFunArea *area : page->areas())
            areas << QStringLiteral("%1 %2,%3").arg(area->areaType()).arg(area->positionRect().left()).arg(area->positionRect().top());
        // Sorted so that two pages with the same areas in a different stacking order still count
        // as the same layout.
        areas.sort();
        layouts << areas.join(QLatin1Char(';'));
    }
    // Each side of a folding card has a layout of its own, the message inside.
    if (pages > 1) {
        // There must be two sides to compare, or the accesses by index below would be out of
        // range.
        QCOMPARE(layouts.size(), 2);
        QVERIFY2(layouts.at(0) != layouts.at(1), qPrintable(layouts.join(QLatin1Char('|'))));
        QVERIFY(document->pages().at(1)->areasOfType(ETPhotoFunArea::TextType).size() > 0);
    }

    // Gifts end here; the designs tested below are offered for cards.
    if (mode != ModeCardEditor)
        return;
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    QComboBox box;
    backgrounds->setSubCategoryBox(&box);
    backgrounds->setTemplateType(ETPhotoFunTemplate::CardKind);
    backgrounds->setProductType(editor->productType());
    backgrounds->setPageType(ETPhotoFunPageProperties::NormalPage);
    // Makes the box list sub-categories, which the loop below then goes through one by one.
    backgrounds->setComboBoxPurpose(ETPhotoFunTemplateSelectionController::SubCategoryPurpose);
    QVERIFY2(box.count() > 0, qPrintable(id));
    for (int entry = 0; entry < box.count(); ++entry) {
        box.setCurrentIndex(entry);
        backgrounds->activeSubCategoryChanged(box.currentText());
        QVERIFY2(backgrounds->model()->rowCount() > 0, qPrintable(id + QLatin1Char(' ') + box.currentText()));
    }
}

void TestShippedTemplates::namedTemplatesExist()
{
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    // Collects names from two sources: a fixed list here, and below it the names derived from or
    // written in the book type file. Each must resolve to a loaded template.
    QStringList names = {QStringLiteral("3.1 + Text"),   QStringLiteral("quadcover"),    QStringLiteral("cLeeres Cover"),
                         QStringLiteral("emptypage"),    QStringLiteral("clamp-000000"), QStringLiteral("front-dadada"),
                         QStringLiteral("empty-ffffff"), QStringLiteral("empty-dadada"), QStringLiteral("Leeres Cover"),
                         QStringLiteral("cromo-18"),     QStringLiteral("emptypage-xl"), QStringLiteral("leather-14"),
                         QStringLiteral("Weiß")};
    // The front and back covers of every book type with such pages.
    for (const QDomElement &album : {shippedRoot(QStringLiteral("fotobook.xml"))}) {
        // Walks the direct children only, so an "album" element nested deeper in the file would
        // not be taken for a book type.
        for (QDomElement entry = album.firstChildElement(QStringLiteral("album")); !entry.isNull();
             entry = entry.nextSiblingElement(QStringLiteral("album"))) {
            // By the page recipes: front and foil covers take the title, back covers the back.
            const QList<int> kinds = ETXMLEnumRegistry::instance()->pageTypes(childText(entry, QStringLiteral("pages")));
            // Passes the name through ETProductType so that the template names are built from the
            // type's own text form and not from the spelling in the file.
            const QString typeText = ETProductType(entry.attribute(QStringLiteral("name"))).toString();
            if (kinds.contains(ETPhotoFunPageProperties::FrontCover) || kinds.contains(ETPhotoFunPageProperties::FoilCover))
                names << QStringLiteral("titlepage-") + typeText;
            if (kinds.contains(ETPhotoFunPageProperties::BackCover))
                names << QStringLiteral("backpage-") + typeText;
            // The type file's default and one-step layouts.
            const QDomNodeList layouts = entry.elementsByTagName(QStringLiteral("layout"));
            for (int i = 0; i < layouts.size(); ++i)
                names << layouts.at(i).toElement().text();
            // The attribute holds a comma-separated list, and each part is looked up as a name of
            // its own: "a,b" adds a and b.
            const QDomNodeList defaults = entry.elementsByTagName(QStringLiteral("default"));
            for (int i = 0; i < defaults.size(); ++i)
                names << defaults.at(i).toElement().attribute(QStringLiteral("templates")).split(QLatin1Char(','));
        }
    }
    names.removeDuplicates();
    for (const QString &name : std::as_const(names))
        QVERIFY2(registry->findTemplate(name), qPrintable(name));
    // The number in the name is a promise about the content: "autobook-3" has to have exactly
    // three picture areas.
    for (int images = 1; images <= 4; ++images)
        QCOMPARE(registry->findTemplate(QStringLiteral("autobook-%1").arg(images))->imageAreaCount(), images);
    QCOMPARE(registry->findByMulticolorId(201)->name(), QStringLiteral("Weiß"));
    QCOMPARE(registry->findByMulticolorId(99)->name(), QStringLiteral("Weiß"));
}

void TestShippedTemplates::defaultsAndQueries()
{
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    const ETTheme normal = ETThemeList::instance()->theme(QStringLiteral("normal"));
    // The fourth argument is the orientation mask. 63 has its six lowest bits set, so it includes
    // the single orientations 1, 2 and 4 asked for in the loop below.
    QCOMPARE(registry->defaultTemplate(4, false, true, 63, normal)->name(), QStringLiteral("Weiß"));
    for (int orientation : {1, 2, 4}) {
        const ETPhotoFunTemplate *layout = registry->defaultTemplate(4, true, false, orientation, normal);
        QVERIFY(layout);
        // With a single orientation requested, the default must have just that one, not merely one
        // that overlaps with it.
        QCOMPARE(layout->orientation(), orientation);
        QVERIFY(layout->imageAreaCount() > 0);
    }
    QVERIFY(registry->defaultTemplate(256, true, false, 63, normal));
    QCOMPARE(registry->findTemplate(QStringLiteral("Kalendarium"))->areaCount(8), 1);
    // A calendar layout's preview shows its grid, not just the grid's outline: dark day
    // numbers inside the slot (150, 1900) - (1949, 2819), a tenth of the size.
    const QImage month = registry->findTemplate(QStringLiteral("Monat hoch"))->previewImage();
    int dark = 0;
    // At a tenth of the size the slot spans about 15 to 194 across and 190 to 281 down. The loops
    // run from 18 to 191 and from 193 to 278, so they stay three pixels inside and the outline
    // itself does not add to the count.
    for (int y = 193; y < 279; ++y) {
        for (int x = 18; x < 192; ++x)
            dark += qGray(month.pixel(x, y)) < 128 ? 1 : 0;
    }
    // More than a few stray pixels are required, so a preview with an empty slot fails. The count
    // is printed to show by how much.
    QVERIFY2(dark > 50, qPrintable(QString::number(dark)));

    // Layouts of 1 to 4 pictures, with and without text, and of 5 to 8 pictures for the
    // automatic photo book's fuller pages, for the landscape A4 book.
    QList<int> counts;
    // The order of the layouts is part of the expectation: the counts are compared as a sequence,
    // so moving a layout within the package changes the result.
    for (const ETPhotoFunTemplate *layout : registry->layoutTemplates(ETProductType(6))) {
        QCOMPARE(layout->orientation(), 2);
        counts << layout->imageAreaCount();
    }
    QCOMPARE(counts, QList<int>({1, 2, 3, 4, 1, 2, 5, 6, 7, 8}));
    QCOMPARE(registry->multicolorBackgrounds().size(), 37);
    QCOMPARE(registry->backgroundSubCategories(16), QStringList());

    ETPhotoFunTemplate *travel = registry->findTemplate(QStringLiteral("Reise"));
    QCOMPARE(travel->numberOfPages(), 3);
    QCOMPARE(travel->contentNumber(), 101);
    // A lookup that starts from the template has to come back to the same object, not to a copy or
    // another theme's contents.
    QCOMPARE(registry->templatesForProduct(travel, ETProductType(15)), travel);
    // The query must return this one template and nothing else, as the complete list of names is
    // compared.
    QCOMPARE(templateNamesOf(registry->getTemplates(QStringLiteral("Themeninhalt"), 4, ETProductType(9), false, 0, QString(), 16,
                                          ETPhotoFunTemplateConfig(-1, -1))),
             QStringList{QStringLiteral("Reise")});
}

void TestShippedTemplates::everyTemplateHasItsPictures()
{
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    for (const ETPhotoFunTemplate *t : *registry) {
        // Reported by key, which tells the faulty template apart in a run over the whole registry.
        QVERIFY2(!t->previewImage().isNull(), qPrintable(t->key()));
        // Every background is drawn; product previews only show a picture in the lists.
        if (t->type() != ETPhotoFunTemplate::FotoBookPreviewKind && t->type() != ETPhotoFunTemplate::CalendarPreviewKind
            && (!t->fileName().isEmpty() || !t->imageName().isEmpty()))
            QVERIFY2(!t->backgroundImage().isNull(), qPrintable(t->key()));
    }
    // These pictures are checked by path because they lie beside the template packages and the
    // loop over the registry does not reach them.
    for (const char *name : {"spiralbinding.png", "normalbinding2.png", "spiralbinding-one-loop-vertical.png",
                             "20mm-hook-alpha.png", "6mm-hole-alpha.png"})
        QVERIFY2(QFileInfo::exists(LumoTest::shippedResource(QStringLiteral("photofun/decorations/") + QLatin1String(name))), name);
    // The exact size matters as well as the presence. A file that exists but cannot be decoded
    // gives a null image of size 0 x 0 and fails here too.
    QCOMPARE(QImage(LumoTest::shippedResource(QStringLiteral("photofun/decorations/20mm-hook-alpha.png"))).size(),
             QSize(200, 180));
    QCOMPARE(QImage(LumoTest::shippedResource(QStringLiteral("photofun/decorations/6mm-hole-alpha.png"))).size(),
             QSize(60, 240));
    QVERIFY(!QImage(LumoTest::shippedResource(QStringLiteral("icons/photofun/dummy-barcode.png"))).isNull());
    QVERIFY(!ETPhotoFunTemplate::bookBackgroundImage().isNull());
}

void TestShippedTemplates::fileNamesAreLowerCase()
{
    // A name that differs from its reference only in case is found on Windows but not on a
    // case-sensitive file system, which is the usual kind on Linux.
    for (const QString &folder : {QStringLiteral("photofun"), QStringLiteral("icons/photofun")}) {
        QDirIterator files(LumoTest::shippedResource(folder), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // Cuts off the resource directory, since the folders above it may contain capitals
            // that have nothing to do with the shipped files.
            const QString relative = path.mid(LumoTest::shippedResource(QString()).size());
            QCOMPARE(relative, relative.toLower());
        }
    }
}

void TestShippedTemplates::queriesQuietUnlessSwitchedOn_data()
{
    // Each row pairs a set of filter rules with the categories that must then be heard. The
    // categories are listed alphabetically because the test sorts what it has seen before
    // comparing.
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("categories");
    QTest::newRow("normal run") << QString() << QStringList();
    QTest::newRow("templates") << QStringLiteral("lumo.templates.debug=true") << QStringList{QStringLiteral("lumo.templates")};
    QTest::newRow("all subsystems") << QStringLiteral("lumo.*.debug=true")
                                    << QStringList{QStringLiteral("lumo.catalog"), QStringLiteral("lumo.templates")};
}

// What the start screen and the editors ask of the catalogue and the templates again and
// again says nothing on a normal run; the rules switch each subsystem's lines on.
void TestShippedTemplates::queriesQuietUnlessSwitchedOn()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, categories);
    // Qt gives rules from this environment variable precedence over those set in the program, so
    // the rules of the row might have no effect.
    if (qEnvironmentVariable("QT_LOGGING_RULES").contains(QLatin1String("lumo.")))
        QSKIP("the environment's logging rules decide here");
    // Set after init() has loaded the packages, so the rules act on the queries below and not on
    // that loading.
    QLoggingCategory::setFilterRules(rules);
    QStringList seen;
    {
        // Records only as long as the block lasts, so nothing logged after the queries can get
        // into the result.
        const LumoTest::MessageRecorder recorder;
        ETProductRegistry::instance();
        // A type name the catalogue is not expected to know, so the lookup takes the path on which
        // a report about a miss would be tempting.
        const ETProductType unknown(QStringLiteral("Zauberbuch"));
        // The results of this call and the query after it are not used; what counts is what they
        // write to the log.
        unknown.productTypeConfig();
        ETPhotoFunTemplateRegistry::instance()->getTemplates(QStringLiteral("Hintergrund"), 256, unknown, true, 0, QString(), 16,
                                                             ETPhotoFunTemplateConfig(-1, -1));
        for (const LumoTest::LoggedMessage &message : recorder.messages()) {
            // Only debug lines are judged. Warnings and other kinds of message pass here whatever
            // their category.
            QVERIFY2(message.type != QtDebugMsg || categories.contains(message.category),
                     qPrintable(message.category + QStringLiteral(": ") + message.text));
            if (message.type == QtDebugMsg && !seen.contains(message.category))
                seen.append(message.category);
        }
        // Pins the wording of the line with its arguments in order: the true appears as 1, and the
        // empty text leaves nothing between the commas before 16.
        if (categories.contains(QStringLiteral("lumo.templates")))
            QVERIFY(recorder.debugLines().contains(
                QStringLiteral("lumo.templates: getTemplates(Hintergrund,256,%1,1,0,,16,templateconfig)").arg(unknown.toString())));
    }
    seen.sort();
    // Works in both directions: a category that stays silent although it is switched on fails as
    // well, and in the normal run the list has to be empty.
    QCOMPARE(seen, categories);
}

#include "tst_shippedtemplates.moc"

// The text area of a new book's cover holds the template's "Ihr Text" in its small black
// format, on a near-black cover: the editor shows a placeholder that reads there, as large as
// a good part of the area; the page as printed, and its PDF text layer, have nothing of it.
void TestShippedTemplates::coverTextIsAPlaceholderOnScreenOnly()
{
    ETApplicationController::resetForTests();
    ETStartScreenActionCreate(QStringLiteral("ALB15_26"), QString(), false).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeFotoBookEditor));
    ETPhotoFunModel *book = ETPhotoFunControllerFotoBook::instance()->model();
    QVERIFY(book);
    // value() gives null for a document without pages, which the next line reports instead of the
    // access failing. Row 0 is the back cover in the page order of a book with covers.
    ETPhotoFunPage *cover = book->pages().value(0);
    QVERIFY(cover && cover->isCover());
    const ETPhotoFunAreaList texts = cover->areasOfType(ETPhotoFunArea::TextType);
    QCOMPARE(texts.size(), qsizetype(1));
    auto *text = qobject_cast<ETPhotoFunText *>(texts.first());
    QVERIFY(text);
    QCOMPARE(text->plainText(), QStringLiteral("Ihr Text"));

    // About the size the editor shows the cover at in a window of 1280 x 800.
    const double scale = 0.125;
    // Paints the cover at one eighth of its size on white. The decoration is left out every time,
    // so two results for the same document differ only through the flags passed in.
    const auto painted = [&](int flags) {
        QImage image(cover->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        ETPhotoFunPageRenderer::paintPage(ETPhotoFunRenderOptions(), &painter, cover, scale, {},
                                          flags | ETPhotoFunPageRenderer::WithoutDecoration);
        return image;
    };
    // The area's position is first mapped to the page and then scaled like the picture, so the
    // rectangle marks the text area in image pixels. A left edge at 100 gives 12.5, which is
    // rounded to 13.
    const QRect placed = text->position().mapToPage(cover).rect();
    const QRect area(qRound(placed.left() * scale), qRound(placed.top() * scale), qRound(placed.width() * scale),
                     qRound(placed.height() * scale));

    const QImage printed = painted(0);
    // Read from the printed picture just inside the area's lower right corner, which gives the
    // plain colour of the cover. Lightness runs from 0 to 255, so a value below 60 is very dark.
    const QColor coverColour = printed.pixelColor(area.bottomRight() - QPoint(2, 8));
    QVERIFY2(coverColour.lightness() < 60, qPrintable(coverColour.name()));
    const QImage screen = painted(ETPhotoFunPageRenderer::ScreenPainting);
    // Read from the screen picture just inside the upper right corner, where no letter is
    // expected. The letters are measured against this colour and not against the cover's.
    const QColor around = screen.pixelColor(area.topRight() + QPoint(-2, 2));
    const RenderFixture::Ink letters = RenderFixture::ink(screen, area, around, 3);
    QVERIFY2(letters.strongest >= 4.5, qPrintable(QString::number(letters.strongest)));
    // In an area 50 pixels high the letters must cover at least 10 rows. The small format of the
    // template itself would be too tiny to pass at this scale.
    QVERIFY2(letters.height() >= area.height() / 5,
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(letters.height()).arg(area.height())));
    // The placeholder's own background also has to stand out from the cover, so the customer can
    // see where the text area lies.
    QVERIFY(RenderFixture::contrastRatio(around, coverColour) >= 4.5);

    // Printed, the cover looks as it would without the text.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("umschlag.pdf"));
    QVERIFY(ETPhotoFunPageRenderer::renderToPdf(pdf, cover));
    QProcess reader;
    // The "-" makes pdftotext write to standard output, so no text file has to be read back.
    reader.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {pdf, QStringLiteral("-")});
    // Also false when the program could not be started. A machine without pdftotext therefore
    // fails this test; it does not skip it.
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QString words = QString::fromUtf8(reader.readAllStandardOutput());
    QVERIFY2(!words.contains(QStringLiteral("Ihr Text")), qPrintable(words));
    // Comes last because it changes the document. The picture taken before with the text in place
    // must equal the one painted now in every pixel.
    text->setText(QString());
    QVERIFY(printed == painted(0));
}

void TestShippedTemplates::coverFramesTakeDroppedPictures_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("front");
    QTest::newRow("A6, back") << "ALB9_30" << false;
    QTest::newRow("A6, front") << "ALB9_30" << true;
    QTest::newRow("clamp binding, front") << "ALB6_26" << true;
}

// A picture dragged onto a frame of a new book's cover fills it, as "Hinzufügen" does; held
// beside the frame it is refused, and the note at the pointer says why.
void TestShippedTemplates::coverFramesTakeDroppedPictures()
{
    QFETCH(QString, product);
    QFETCH(bool, front);
    ETApplicationController::resetForTests();
    ETStartScreenActionCreate(product, QString(), false).execute();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    ETPhotoFunPageListModel *pages = editor->pageListModel();
    QVERIFY(pages);
    ETPhotoFunPage *cover = front ? pages->frontCover() : pages->backCover();
    QVERIFY(cover);
    const ETPhotoFunAreaList frames = cover->areasOfType(ETPhotoFunArea::ImageType);
    // Exactly one frame, so it is clear which one has to receive the picture.
    QCOMPARE(frames.size(), qsizetype(1));
    ETPhotoFunArea *frame = frames.first();

    // The cover spread as the editor shows it.
    ETPhotoFunPageSubListModel spread(pages);
    // Reaches up to the front cover's row, so the spread holds the back cover, the spine if there
    // is one, and the front cover. Either cover the data table asks for is then found in it.
    spread.setRange(0, pages->indexOf(pages->frontCover()));
    ETPhotoFunPagesView view(nullptr, QStringLiteral("pagesView"), editor);
    view.setModel(&spread);
    // The view is not shown, so its size is set by hand; the scale and offset used for the pointer
    // positions are taken from this view.
    view.resize(2000, 1420);
    // Turns a point on the cover into a widget position: add the page's corner in the view,
    // multiply by the scale, add the offset. With the corner at (2000, 0), a scale of 0.25 and an
    // offset of (10, 30), the page point (20, 20) becomes (515, 35). Rounding up keeps the
    // position from falling before the point meant.
    const auto widgetPoint = [&view, &spread, cover](const QPoint &pagePoint) {
        const QPoint point = view.viewRect(spread.rowOf(cover)).topLeft() + pagePoint;
        return view.offset() + QPoint(qCeil(point.x() * view.scale()), qCeil(point.y() * view.scale()));
    };

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("umschlag.jpg"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(file));
    ETImage *photo = ETItemRegistry::instance()->imageForFile(QFileInfo(file));
    QVERIFY(photo);
    // The drag and drop events below only borrow this pointer, so the data has to live until the
    // last of them has been handled.
    std::unique_ptr<QMimeData> data(ETImageList{photo}.toMimeData());

    // Straight to the view: outside a running drag the application hands drop events on to
    // no one.
    const QPoint beside = widgetPoint(QPoint(20, 20));
    // Makes sure the point chosen really lies outside the frame for the product of this row.
    // Otherwise the refusal tested next would mean nothing.
    QVERIFY(!frame->positionRect().contains(QPoint(20, 20)));
    // event() is public in QObject but protected in QWidget, so the events are delivered through a
    // base class pointer.
    QObject *target = &view;
    QDragMoveEvent refused(beside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    target->event(&refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(QToolTip::text(), QStringLiteral("Auf dieser Seite kann ein Bild nur in einen Bildrahmen gelegt werden."));

    // Its size is read away from the window's thread while it is dragged.
    QVERIFY(LumoTest::factsKnown({photo}));
    const QPoint onto = widgetPoint(frame->positionRect().center());
    // The same data and the same view as in the refused move; only the position has changed, so
    // the position alone decides.
    QDragMoveEvent move(onto, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    target->event(&move);
    QVERIFY(move.isAccepted());
    // Waits instead of checking at once, because QToolTip hides its text with a short delay.
    QTRY_VERIFY(!QToolTip::isVisible());
    QDropEvent drop(QPointF(onto), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    target->event(&drop);
    QVERIFY(drop.isAccepted());
    // The frame must hold the very picture object that was dragged, not just any picture.
    QCOMPARE(frame->image(), photo);
}
