/*
 * Writes XML packages of templates into a fixture, loads the template registry from them and
 * compares what its queries return, mostly as lists of names. Templates and products live in
 * registries reached through instance(), so init() and cleanup() call resetForTests() around every
 * row. Most tests start with loadQueryPackages(), whose templates differ in one or two properties
 * each, so that a wrong filter shows up as an extra or a missing name. Others append templates
 * built in code, and the order of appending matters, because several lookups take the first match.
 * Products come in through addProducts(), also as XML.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofunfixture.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductfactory.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproductset.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/ettheme.h"
#include "ui/etcontroller.h"
#include "ui/etprogrammode.h"

#include <QDataStream>
#include <QDomDocument>
#include <QMimeData>

#include <memory>

// Template lists and the registry's queries over a package of templates made for them:
// drag data, page counts, content products, getTemplates and the lookups by name,
// product, number, price class and default flag.
class TestTemplateQueries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dragRoundTrip();
    void dragDataOfOtherKinds();
    void pageCountCountsChainsWhole();
    void contentProducts_data();
    void contentProducts();
    void getTemplates_data();
    void getTemplates();
    void getTemplatesUnderAController();
    void fixedQueries();
    void findTemplateByNameOrKey();
    void templateForProduct_data();
    void templateForProduct();
    void contentVersionsAndCovers();
    void defaultTemplates();
    void listQueries();
    void templateDescriptions();

private:
    // Lists are compared as texts, so that a failing row shows the names and not addresses.
    static QStringList names(const ETPhotoFunTemplateList &list);
    static void addProducts(const QString &elements);
    static ETPhotoFunTemplateRegistry *loadQueryPackages();

    // Holds the folders that the packages are written to; it has to exist before
    // loadQueryPackages() is called.
    std::unique_ptr<PhotoFunFixture> m_fixture;
};

LUMO_TEST(TestTemplateQueries)

void TestTemplateQueries::init()
{
    m_fixture = std::make_unique<PhotoFunFixture>();
    QVERIFY(m_fixture->isValid());
    ETApplicationController::resetForTests();
}

void TestTemplateQueries::cleanup()
{
    // The reset comes before the fixture goes, so what was loaded from its files is given up while
    // they still exist.
    ETApplicationController::resetForTests();
    m_fixture.reset();
}

// A colour variant shares its base's name, so hue and fading are added to tell them apart: the
// variant of "Punkte" with hue 30 and fading 1 becomes "Punkte/30/1", the base stays "Punkte".
QStringList TestTemplateQueries::names(const ETPhotoFunTemplateList &list)
{
    QStringList found;
    for (const ETPhotoFunTemplate *t : list)
        found << (t->config() ? QStringLiteral("%1/%2/%3").arg(t->name()).arg(t->backgroundHue()).arg(t->backgroundFading())
                              : t->name());
    return found;
}

// Takes any number of sibling elements and wraps them in one root, since an XML document may have
// only one. release() gives each product to the registry as a plain pointer. If the text cannot be
// parsed, QVERIFY leaves only this helper: the test is marked as failed, but the caller runs on.
void TestTemplateQueries::addProducts(const QString &elements)
{
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<list>%1</list>").arg(elements)));
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
        ETProductRegistry::instance()->addProduct(createProductFromXml(4, element).release());
}

// The order of the templates is part of the contract: a.xml holds nine, and "Punkte" comes last so
// that its colour variants start at index 9. A template added in front of it moves the index used
// by dragRoundTrip() and may change the expected lists of the query tests.
ETPhotoFunTemplateRegistry *TestTemplateQueries::loadQueryPackages()
{
    // Each entry misses one filter: "hoch" the landscape orientation, "ohne Seite" a page type and
    // a known orientation, "winterlich" the normal theme, "karte" the book kind. "nicht lieferbar"
    // names a product that is not registered. "Maske" has no book types, and "Punkte" is the only
    // one that brings colour variants.
    const QByteArray templates = R"(
        <template name="quer" category="Layouts" type="fotobook" pagetype="normalpage" orientation="landscape">
         <imagearea/><imagearea/></template>
        <template name="hoch" category="Layouts" type="fotobook" pagetype="normalpage" orientation="portrait">
         <imagearea/><imagearea/><imagearea/></template>
        <template name="ohne Seite" category="Layouts" type="fotobook" orientation="schief">
         <imagearea/><imagearea/><imagearea/></template>
        <template name="rot" category="Hintergrund" subcategory="Farben,Rot" type="fotobook" pagetype="normalpage"/>
        <template name="winterlich" category="Hintergrund" theme="winter" type="fotobook" pagetype="normalpage"/>
        <template name="karte" category="Hintergrund" type="card" pagetype="normalpage"/>
        <template name="nicht lieferbar" category="Hintergrund" type="fotobook" pagetype="normalpage" product="FEHLT"/>
        <template name="Maske" category="Maske" type="fotobook" pagetype="normalpage" orientation="landscape"
         backgroundType="foreground-mask"/>
        <template name="Punkte" category="Hintergrund" subcategory="Multicolor" type="fotobook" pagetype="normalpage"
         multicolor="yes"/>
    )";
    // The description becomes the template's name, and the templates of one bookversion form a
    // chain: "Reise A4" has two pages, the first with price class 11. Both versions of "Reise"
    // belong together but serve different books. "Ohne Buch" names no book type and is not
    // expected in any result.
    const QByteArray contents = R"(<?xml version="1.0"?><contents>
        <content><category>Reise</category>
         <bookversion orientation="landscape"><booktypes><booktype>ALB6</booktype></booktypes><description>Reise A4</description>
          <templates><template><priceclass>11</priceclass></template><template/></templates></bookversion>
         <bookversion orientation="landscape"><booktypes><booktype>ALB9</booktype></booktypes><description>Reise A6</description>
          <templates><template/></templates></bookversion>
        </content>
        <content><category>Ohne Buch</category><bookversion orientation="landscape"><description>ohne</description>
          <templates><template/></templates></bookversion></content>
        <content><category>Maske</category><bookversion orientation="landscape"><booktypes><booktype>ALB6</booktype></booktypes>
          <description>Maske A4</description><templates><template type="foreground-mask"/></templates></bookversion>
        </content>
        </contents>)";
    // Both files have to be on disk before loadRegistry() reads them.
    PhotoFunFixture::writeUser(QStringLiteral("categories/a.xml"), PhotoFunFixture::templates(templates));
    PhotoFunFixture::writeUser(QStringLiteral("categories/b.xml"), contents);
    return PhotoFunFixture::loadRegistry();
}

void TestTemplateQueries::dragRoundTrip()
{
    ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    // Index 9 is the first colour variant, so this is entry 4 of the colour grid, hue 30 with
    // fading 1. The next check notices when the order of the packages has changed and a plain
    // template stands here.
    ETPhotoFunTemplate *variant = registry->at(9 + 4);
    QVERIFY(variant->config());
    ETPhotoFunTemplate *content = registry->findTemplate(QStringLiteral("Reise A4"));
    ETPhotoFunTemplateList dragged;
    dragged.append(variant);
    dragged.append(registry->findTemplate(QStringLiteral("rot")));
    dragged.append(content);

    const std::unique_ptr<QMimeData> data(dragged.toMimeData());
    QVERIFY(ETPhotoFunTemplateList::canDecode(data.get()));
    QCOMPARE(data->formats(), QStringList{QStringLiteral("text/template-list")});
    // Compares pointers: decoding looks up each key in the registry and must come back to the very
    // same templates, the variant and the start of the content chain included.
    QCOMPARE(ETPhotoFunTemplateList::fromMimeData(data.get()), dragged);

    // Keys only, each as a big-endian byte count and UTF-16 characters.
    QByteArray expected;
    // Built by hand so that the format stays fixed whatever the encoder does. For "rot" the key is
    // "rot,-1,-1,normal", 16 characters, so the count is 32, written as 00 00 00 20, and the first
    // character follows as 00 72.
    for (const ETPhotoFunTemplate *t : dragged) {
        const QString key = t->key();
        const quint32 bytes = quint32(key.size() * 2);
        expected += char(bytes >> 24);
        expected += char(bytes >> 16);
        expected += char(bytes >> 8);
        expected += char(bytes);
        for (const QChar c : key) {
            expected += char(c.unicode() >> 8);
            expected += char(c.unicode() & 0xff);
        }
    }
    QCOMPARE(data->data(QStringLiteral("text/template-list")), expected);
}

void TestTemplateQueries::dragDataOfOtherKinds()
{
    loadQueryPackages();
    QMimeData text;
    // The text is the name of an existing template; it is refused all the same, because the format
    // decides and not the content.
    text.setText(QStringLiteral("rot"));
    QVERIFY(!ETPhotoFunTemplateList::canDecode(&text));
    QVERIFY(ETPhotoFunTemplateList::fromMimeData(&text).isEmpty());
    QVERIFY(ETPhotoFunTemplateList::fromMimeData(nullptr).isEmpty());

    // Unknown keys are left out; a stream cut in a string ends the reading; a null string
    // names nothing.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The last string takes 4 bytes of count and 8 of characters. Cutting off 3 bytes leaves its
    // count whole but its characters short, so "quer" is lost while "rot" before it is kept.
    stream << QStringLiteral("gibt es nicht") << QString() << QStringLiteral("rot") << QStringLiteral("quer");
    QMimeData data;
    data.setData(QStringLiteral("text/template-list"), bytes.left(bytes.size() - 3));
    QCOMPARE(names(ETPhotoFunTemplateList::fromMimeData(&data)), QStringList{QStringLiteral("rot")});

    // A huge byte count asks for nothing it does not have.
    QByteArray hostile("\x7f\xff\xff\xf0\x00\x41", 6);
    // The count claims 2147483632 bytes, but only two follow. The size 6 is given in the line
    // above because the data contains a zero byte, which would end a plain C string.
    data.setData(QStringLiteral("text/template-list"), hostile);
    QVERIFY(ETPhotoFunTemplateList::fromMimeData(&data).isEmpty());
}

void TestTemplateQueries::pageCountCountsChainsWhole()
{
    const ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    ETPhotoFunTemplateList list;
    list.append(registry->findTemplate(QStringLiteral("rot")));
    ETPhotoFunTemplate chain;
    ETPhotoFunTemplate second;
    ETPhotoFunTemplate third;
    chain.setNextTemplate(&second);
    second.setNextTemplate(&third);
    // Only the start of the chain is put into the list; the two templates behind it are counted
    // through nextTemplate(). One for "rot" and three for the chain make 4.
    list.append(&chain);
    QCOMPARE(list.pageCount(), 4);
    QCOMPARE(ETPhotoFunTemplateList().pageCount(), 0);
}

// Each expected text is the product's name, which is its price class, and the quantity. In class
// 11 three templates make one product and a started group is not counted: 4 / 3 gives 1 and 2 / 3
// gives 0. In 01, 05 and 21 every template counts by itself.
void TestTemplateQueries::contentProducts_data()
{
    QTest::addColumn<QStringList>("priceClasses");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("three of 11 make one") << QStringList(3, QStringLiteral("11")) << QStringList{QStringLiteral("11:1")};
    QTest::newRow("four of 11 make one") << QStringList(4, QStringLiteral("11")) << QStringList{QStringLiteral("11:1")};
    QTest::newRow("six of 11 make two") << QStringList(6, QStringLiteral("11")) << QStringList{QStringLiteral("11:2")};
    // The product is still listed, with a quantity of 0, and not left out.
    QTest::newRow("two of 11 make none") << QStringList(2, QStringLiteral("11")) << QStringList{QStringLiteral("11:0")};
    // 10, 00 and 0 add nothing to the result, neither a product of their own nor to the quantity
    // of 01.
    QTest::newRow("free classes are not counted")
        << QStringList({QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("00"), QStringLiteral("0")})
        << QStringList{QStringLiteral("01:1")};
    // The templates come in mixed order, the products sorted by class. The three of 11 become one
    // product, although they are not next to each other.
    QTest::newRow("in the order of the class texts")
        << QStringList({QStringLiteral("21"), QStringLiteral("11"), QStringLiteral("05"), QStringLiteral("21"),
                        QStringLiteral("11"), QStringLiteral("11")})
        << QStringList({QStringLiteral("05:1"), QStringLiteral("11:1"), QStringLiteral("21:2")});
    QTest::newRow("a class without product is left out")
        << QStringList({QStringLiteral("99"), QStringLiteral("05")}) << QStringList{QStringLiteral("05:1")};
}

void TestTemplateQueries::contentProducts()
{
    QFETCH(QStringList, priceClasses);
    QFETCH(QStringList, expected);
    QString elements;
    int id = 500;
    for (const char *priceClass : {"01", "05", "11", "21"}) {
        // Registers one product for each of the four classes, with the format ids 500 to 503. The
        // linked type ALB6 goes with the ETProductType(6) asked for below. Class 99 is given no
        // product here, which its row depends on.
        elements += QStringLiteral("<product format_id='%1' visible_name='%2'><printfun_info type='THEME' "
                                   "productClass='%2' linkedType='ALB6'/></product>")
                        .arg(id++)
                        .arg(QLatin1String(priceClass));
    }
    addProducts(elements);

    // Owns the templates for the whole test, since the list is given bare pointers.
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> templates;
    ETPhotoFunTemplateList list;
    for (const QString &priceClass : priceClasses) {
        templates.push_back(std::make_unique<ETPhotoFunTemplate>());
        templates.back()->setPriceClass(ETPriceClass(priceClass));
        list.append(templates.back().get());
    }
    // A class without a product of its own is the catalogue's usual case, no fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Content nicht spezifziert")));
    ETProductSet products;
    // The set starts with seven pieces of the class 01 product. No row expects them, not even the
    // one with "01:1", so contentProducts() has to empty the set before it counts.
    products.add(ETProductRegistry::instance()->productWithFormatId(500), 7);
    list.contentProducts(ETProductType(6), products);
    QStringList found;
    for (ETProductAbstract *product : products.products())
        found << QStringLiteral("%1:%2").arg(product->visibleName()).arg(products.quantity(product));
    QCOMPARE(found, expected);
}

// The columns are the arguments of getTemplates() in their order, apart from a fixed false. In the
// package, kind 4 finds the templates of type fotobook and 1 the card, page type 16 stands for
// normalpage, and hue -1 with fading -1 asks for uncoloured templates.
void TestTemplateQueries::getTemplates_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("kindMask");
    QTest::addColumn<int>("productType");
    QTest::addColumn<int>("imageCount");
    QTest::addColumn<QString>("subCategory");
    QTest::addColumn<int>("pageTypeMask");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("fading");
    QTest::addColumn<QStringList>("expected");

    const QString layouts = QStringLiteral("Layouts");
    const QString backgrounds = QStringLiteral("Hintergrund");
    // "hoch" drops out by its orientation, because product type 6 is a landscape book, and "ohne
    // Seite" because it names no page type.
    QTest::newRow("layouts of a landscape book") << layouts << 4 << 6 << 0 << QString() << 16 << -1 << -1
                                                 << QStringList{QStringLiteral("quer")};
    // The wide mask lets "ohne Seite" in, and its unknown orientation does not keep it out. "hoch"
    // is portrait and stays out.
    QTest::newRow("mask 4095 takes templates naming no page") << layouts << 4 << 6 << 0 << QString() << 4095 << -1
                                                             << -1
                                                             << QStringList({QStringLiteral("quer"), QStringLiteral("ohne Seite")});
    // Product type 100 sets no orientation, so the number of image areas decides: "hoch" and "ohne
    // Seite" have three, "quer" has two.
    QTest::newRow("three images, any orientation") << layouts << 4 << 100 << 3 << QString() << 4095 << -1 << -1
                                                   << QStringList({QStringLiteral("hoch"), QStringLiteral("ohne Seite")});
    QTest::newRow("image count 0 ignores the count") << layouts << 4 << 100 << 0 << QString() << 16 << -1 << -1
                                                     << QStringList({QStringLiteral("quer"), QStringLiteral("hoch")});
    // The template lists "Farben,Rot"; one matching entry of the list is enough.
    QTest::newRow("sub-category") << backgrounds << 4 << 6 << 0 << QStringLiteral("Rot") << 16 << -1 << -1
                                  << QStringList{QStringLiteral("rot")};
    // Four kinds of template are left out here: "winterlich" by its theme, "karte" by its kind,
    // "nicht lieferbar" because its product is missing, and the variants of "Punkte" because no
    // colour is asked for.
    QTest::newRow("backgrounds: theme normal, available, not coloured")
        << backgrounds << 4 << 6 << 0 << QString() << 16 << -1 << -1
        << QStringList({QStringLiteral("rot"), QStringLiteral("Punkte")});
    QTest::newRow("card kind") << backgrounds << 1 << 6 << 0 << QString() << 16 << -1 << -1
                               << QStringList{QStringLiteral("karte")};
    QTest::newRow("one colour") << backgrounds << 4 << 6 << 0 << QStringLiteral("Multicolor") << 16 << 30 << 1
                                << QStringList{QStringLiteral("Punkte/30/1")};
    // Hue -2 returns the base and its 36 variants. The 37 empty strings are only a marker for the
    // test function, which then checks the size and the first name.
    QTest::newRow("any template (-2)") << backgrounds << 4 << 6 << 0 << QStringLiteral("Multicolor") << 16 << -2 << 0
                                       << QStringList(37, QString());
    // The second template of the chain is not listed by itself, and "Reise A6" belongs to ALB9,
    // not to the ALB6 asked for.
    QTest::newRow("theme contents: first of the chain, own book type only")
        << QStringLiteral("Themeninhalt") << 4 << 6 << 0 << QStringLiteral("Reise") << 16 << -1 << -1
        << QStringList{QStringLiteral("Reise A4")};
    // Even with the widest page mask and no sub-category, the content without a book type does not
    // appear: theme contents have to name the book.
    QTest::newRow("theme contents of another book type") << QStringLiteral("Themeninhalt") << 4 << 9 << 0 << QString()
                                                         << 4095 << -1 << -1 << QStringList{QStringLiteral("Reise A6")};
    // For a mask of the category "Maske" it is the other way round: naming no book type means that
    // it fits each of them, here type 9.
    QTest::newRow("masks: without book types for every type") << QStringLiteral("Maske") << 4 << 9 << 0 << QString() << 16 << -1
                                                              << -1 << QStringList{QStringLiteral("Maske")};
    // A mask that comes from a content package is found under "Themeninhalt", with its own
    // category as the sub-category.
    QTest::newRow("masks: with book types for those only") << QStringLiteral("Themeninhalt") << 4 << 6 << 0
                                                           << QStringLiteral("Maske") << 16 << -1 << -1
                                                           << QStringList{QStringLiteral("Maske A4")};
    QTest::newRow("page type without a match") << backgrounds << 4 << 6 << 0 << QString() << 2 << -1 << -1
                                               << QStringList();
}

void TestTemplateQueries::getTemplates()
{
    QFETCH(QString, category);
    QFETCH(int, kindMask);
    QFETCH(int, productType);
    QFETCH(int, imageCount);
    QFETCH(QString, subCategory);
    QFETCH(int, pageTypeMask);
    QFETCH(int, hue);
    QFETCH(int, fading);
    QFETCH(QStringList, expected);
    const ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    const ETPhotoFunTemplateList found =
        registry->getTemplates(category, kindMask, ETProductType(productType), false, imageCount, subCategory,
                               pageTypeMask, ETPhotoFunTemplateConfig(hue, fading));
    // The marker of the "any template" row: 37 names would say little, so the count and the base
    // at the front are enough.
    if (expected.size() == 37) {
        QCOMPARE(found.size(), 37);
        QCOMPARE(found.at(0)->name(), QStringLiteral("Punkte"));
        return;
    }
    QCOMPARE(names(found), expected);
}

void TestTemplateQueries::getTemplatesUnderAController()
{
    // Held for the whole test: the debug line announced to ignoreMessage() further down has to be
    // printed, or QtTest reports it as missing and the test fails.
    const LumoTest::DebugLinesOn debugLines;
    const ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    // Fits the query below in kind, page type and category, and differs from the package's
    // backgrounds by its theme. The registry takes the bare pointer.
    ETPhotoFunTemplate *unknownTheme = new ETPhotoFunTemplate;
    unknownTheme->setName(QStringLiteral("unbekannt-thema"));
    unknownTheme->setType(4);
    unknownTheme->setPageType(16);
    unknownTheme->setCategory(QStringLiteral("Hintergrund"));
    // Given in reverse order, because the sub-categories are expected sorted, "Ab" before "Zu".
    unknownTheme->setSubCategory(QStringLiteral("Zu,Ab"));
    unknownTheme->setTheme(QStringLiteral("unbekannt"));
    ETPhotoFunTemplateRegistry::instance()->append(unknownTheme);

    // Without a current controller: theme "normal", no sub-categories.
    QVERIFY(registry->backgroundSubCategories(16).isEmpty());

    // The base controller keeps the default theme "unbekannt" and the unknown product type.
    ETApplicationController *application = ETApplicationController::instance();
    ETProgramMode *mode = application->mode(ModeSelectionScreen);
    ETController controller(0);
    mode->setController(&controller);
    // Has to stand before changeToMode(), which prints this line.
    QTest::ignoreMessage(QtDebugMsg, "Kein Widget auf dem rechten Stack");
    QVERIFY(application->changeToMode(mode));
    // Here "unbekannt" is compared as a theme like any other, so "rot" and "Punkte" with the
    // normal theme disappear. In getTemplates(), where no controller is current, the same
    // arguments return just those two.
    QCOMPARE(names(registry->getTemplates(QStringLiteral("Hintergrund"), 4, ETProductType(6), false, 0, QString(), 16,
                                          ETPhotoFunTemplateConfig(-1, -1))),
             QStringList{QStringLiteral("unbekannt-thema")});
    QCOMPARE(registry->backgroundSubCategories(16), QStringList({QStringLiteral("Ab"), QStringLiteral("Zu")}));
    // The contents do name book types, but none of them fits the controller's unknown product
    // type.
    QVERIFY(registry->themeContentSubCategories(4095).isEmpty());
    // The list queries take "unbekannt" as any theme.
    QVERIFY(registry->templatesFor(QStringLiteral("Hintergrund"), 4, controller.theme()).size() > 2);
}

void TestTemplateQueries::fixedQueries()
{
    const ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    // Gives the same result as the getTemplates() row for a landscape book: "ohne Seite" stays
    // out, so the page type matters here as well.
    QCOMPARE(names(registry->layoutTemplates(ETProductType(6))), QStringList{QStringLiteral("quer")});
    const ETPhotoFunTemplateList colours = registry->multicolorBackgrounds();
    QCOMPARE(colours.size(), 37);
    // Entry 0 is the base itself, so the grid is moved by one: 1 holds grid entry 0 with hue 0,
    // and 36 holds grid entry 35 with hue 330.
    QCOMPARE(colours.at(1)->backgroundHue(), 0);
    QCOMPARE(colours.at(36)->backgroundHue(), 330);
}

void TestTemplateQueries::findTemplateByNameOrKey()
{
    ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    ETPhotoFunTemplate *byKey = registry->findTemplate(QStringLiteral("quer"));
    // A key is the name, two numbers and the theme. That of a variant has hue and fading in front
    // of the theme, as in the next line, which is what tells it from its base.
    QCOMPARE(registry->findTemplate(QStringLiteral("quer,-1,-1,normal")), byKey);
    QCOMPARE(registry->findTemplate(QStringLiteral("Punkte,-1,-1,30,1,normal"))->backgroundFading(), 1);
    QVERIFY(!registry->findTemplate(QStringLiteral("gibt es nicht")));

    // An earlier template's key wins over a later name ...
    auto *named = new ETPhotoFunTemplate;
    // This name equals the key of "rot", which stands earlier in the list. Together with the
    // reverse case below, it fixes one walk through the list that compares name and key of each
    // template in turn; two separate walks would fail one of the two cases.
    named->setName(QStringLiteral("rot,-1,-1,normal"));
    registry->append(named);
    QCOMPARE(registry->findTemplate(QStringLiteral("rot,-1,-1,normal")), registry->findTemplate(QStringLiteral("rot")));
    // ... and a name wins over a later template's key.
    auto *first = new ETPhotoFunTemplate;
    first->setName(QStringLiteral("y,-1,-1,normal"));
    auto *second = new ETPhotoFunTemplate;
    second->setName(QStringLiteral("y"));
    registry->append(first);
    registry->append(second);
    // Makes sure that the key really equals the name of first; without that the next check would
    // prove nothing.
    QCOMPARE(second->key(), QStringLiteral("y,-1,-1,normal"));
    QCOMPARE(registry->findTemplate(QStringLiteral("y,-1,-1,normal")), first);
}

// For album types the part before the underscore is enough: ALB6_24 finds the template for ALB6.
// Other types need the whole text, so CAL7_12 finds neither CAL7 nor CAL7_12x. An empty template
// name means that none is found.
void TestTemplateQueries::templateForProduct_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("templateName");

    QTest::newRow("book by format") << QStringLiteral("ALB6_24") << QStringLiteral("A4 Format");
    // Both the whole type ALB9_30 and the part ALB9 have a template here. "A6 genau" wins, and it
    // also stands first in the list.
    QTest::newRow("book, whole type first in list") << QStringLiteral("ALB9_30") << QStringLiteral("A6 genau");
    QTest::newRow("book without page count") << QStringLiteral("ALB13") << QStringLiteral("Heft");
    QTest::newRow("calendar by whole type") << QStringLiteral("CAL7") << QStringLiteral("Tisch");
    QTest::newRow("no part for other types") << QStringLiteral("CAL7_12") << QString();
    // Case matters: "alb6_24" is not treated as an album type, so not even its first part is
    // looked up.
    QTest::newRow("lower-case album code") << QStringLiteral("alb6_24") << QString();
    QTest::newRow("no TYPE") << QString() << QString();
}

void TestTemplateQueries::templateForProduct()
{
    QFETCH(QString, type);
    QFETCH(QString, templateName);
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    // "leer" names no product and stands first, so a product without a TYPE would find it if two
    // empty texts counted as a match.
    const struct
    {
        const char *name;
        const char *product;
    } entries[] = {{"leer", ""}, {"A4 Format", "ALB6"}, {"A6 genau", "ALB9_30"}, {"A6 Format", "ALB9"},
                   {"Heft", "ALB13"}, {"Tisch", "CAL7"}, {"Tisch Teil", "CAL7_12x"}};
    for (const auto &entry : entries) {
        auto *t = new ETPhotoFunTemplate;
        t->setName(QLatin1String(entry.name));
        t->setProductTypeName(QLatin1String(entry.product));
        registry->append(t);
    }
    // Without a type the whole line is left out, so the product has no TYPE entry at all instead
    // of an empty one.
    const QString line = type.isEmpty() ? QString() : QStringLiteral("<line>TYPE=%1</line>").arg(type);
    addProducts(QStringLiteral("<product format_id='1' visible_name='p'><prices><price price='1' art_id='1'/></prices>"
                               "<order_txt_lines>%1</order_txt_lines></product>")
                    .arg(line));
    const ETPhotoFunTemplate *found = registry->templateForProduct(ETProductRegistry::instance()->productWithFormatId(1));
    // No result is turned into an empty text. It cannot be mixed up with the entry for no product,
    // since that one has the name "leer".
    QCOMPARE(found ? found->name() : QString(), templateName);
    QVERIFY(!registry->templateForProduct(nullptr));
}

void TestTemplateQueries::contentVersionsAndCovers()
{
    ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    ETPhotoFunTemplate *a4 = registry->findTemplate(QStringLiteral("Reise A4"));
    ETPhotoFunTemplate *a6 = registry->findTemplate(QStringLiteral("Reise A6"));
    // Asked from the second page of "Reise A4", the query goes back to the start of the chain and
    // then to the version of the same content for type 9. It returns the start of that chain.
    QCOMPARE(registry->templatesForProduct(a4->nextTemplate(), ETProductType(9)), a6);
    QCOMPARE(registry->templatesForProduct(a6, ETProductType(6)), a4);
    QVERIFY(!registry->templatesForProduct(a4, ETProductType(15)));
    QVERIFY(!registry->templatesForProduct(nullptr, ETProductType(6)));

    // Covers are found by the suffix of the reference id of the chain's start.
    QVERIFY(!registry->templatesFor(a4, ETProductType(6)));
    // Set only now, since the check above needs a template without a reference id. "page_reise"
    // and "cover_reise" agree in what follows the first word, which is what joins a content to its
    // cover.
    a4->setReferenceId(QStringLiteral("page_reise"));
    // Both covers carry the same reference id and differ only in their book types. The one for
    // type 9 is appended first, so a search by id alone would return the wrong cover for type 6.
    auto *otherBook = new ETPhotoFunTemplate;
    otherBook->setReferenceId(QStringLiteral("cover_reise"));
    otherBook->setBookTypes({ETProductType(9)});
    auto *cover = new ETPhotoFunTemplate;
    cover->setReferenceId(QStringLiteral("cover_reise"));
    cover->setBookTypes({ETProductType(6)});
    registry->append(otherBook);
    registry->append(cover);
    // The second page has been given no reference id here; the id has to come from the start of
    // its chain.
    QCOMPARE(registry->templatesFor(a4->nextTemplate(), ETProductType(6)), cover);
    QCOMPARE(registry->templatesFor(a4, ETProductType(9)), otherBook);
    QVERIFY(!registry->templatesFor(nullptr, ETProductType(6)));
}

void TestTemplateQueries::defaultTemplates()
{
    // "kein" lacks the default flag and "winter" has another theme, so both must stay out of the
    // normal defaults. "hoch" writes the flag as "yes" instead of "1". Only "hg" has a file name,
    // and "leer" has an empty category.
    const QByteArray elements = R"(
        <template name="hg" category="Hintergrund" type="fotobook" default="1" filename="hg.png"/>
        <template name="quer" category="Layouts" type="fotobook" default="1" orientation="landscape"><imagearea/></template>
        <template name="hoch" category="Layouts" type="fotobook" default="yes" orientation="portrait">
         <total width="10" height="20"/></template>
        <template name="kein" category="Layouts" type="fotobook"><imagearea/></template>
        <template name="winter" category="Layouts" type="fotobook" default="1" theme="winter"><imagearea/></template>
        <template name="leer" category="" type="fotobook" default="1"/>
    )";
    QVERIFY(PhotoFunFixture::writeUser(QStringLiteral("categories/d.xml"), PhotoFunFixture::templates(elements)));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    const ETTheme normal(QStringLiteral("normal"));
    // The empty category stands for every category: the defaults come again.
    QCOMPARE(registry->categories(4, normal),
             QStringList({QStringLiteral("Hintergrund"), QStringLiteral("Layouts"), QString()}));
    // Collected category by category: "hg" for the backgrounds, "quer" and "hoch" for the layouts,
    // then these three again with "leer" for the empty category, seven in all.
    QCOMPARE(names(registry->defaultTemplates(4, normal)),
             QStringList({QStringLiteral("hg"), QStringLiteral("quer"), QStringLiteral("hoch"), QStringLiteral("hg"),
                          QStringLiteral("quer"), QStringLiteral("hoch"), QStringLiteral("leer")}));
    // With false and true the answer is "hg", which has a picture file; with true and false it is
    // a layout without one. 63 accepts both orientations and so takes "quer", the first, while 1
    // passes it over for the portrait "hoch". Nothing answers to true and true, or to kind 8.
    QCOMPARE(registry->defaultTemplate(4, false, true, 63, normal)->name(), QStringLiteral("hg"));
    QCOMPARE(registry->defaultTemplate(4, true, false, 63, normal)->name(), QStringLiteral("quer"));
    QCOMPARE(registry->defaultTemplate(4, true, false, 1, normal)->name(), QStringLiteral("hoch"));
    QVERIFY(!registry->defaultTemplate(4, true, true, 63, normal));
    QVERIFY(!registry->defaultTemplate(8, false, false, 63, normal));
    // "winter" stands behind "quer" and "hoch" in the file, so it is the theme that picks it here.
    QCOMPARE(registry->defaultTemplate(4, true, false, 63, ETTheme(QStringLiteral("winter")))->name(),
             QStringLiteral("winter"));
}

void TestTemplateQueries::listQueries()
{
    ETPhotoFunTemplateRegistry *registry = loadQueryPackages();
    const ETTheme normal(QStringLiteral("normal"));
    // A theme made without a name matches every theme.
    const ETTheme any;
    // Each category comes once, in the order in which its first template was loaded, not sorted.
    QCOMPARE(registry->categories(4, normal),
             QStringList({QStringLiteral("Layouts"), QStringLiteral("Hintergrund"), QStringLiteral("Maske"),
                          QStringLiteral("Themeninhalt")}));
    QCOMPARE(registry->categories(1, any), QStringList{QStringLiteral("Hintergrund")});
    QCOMPARE(names(registry->templatesFor(QStringLiteral("Hintergrund"), 4, ETTheme(QStringLiteral("winter")))),
             QStringList{QStringLiteral("winterlich")});
    // Availability is asked by templatesFor, not by categories.
    QVERIFY(!names(registry->templatesFor(QString(), 4, any)).contains(QStringLiteral("nicht lieferbar")));

    // Numbers: a clamp colour, and the last plain background numbered 201 as the fall-back.
    auto *white = new ETPhotoFunTemplate;
    // The number is read from the end of the file name. Two templates get 201 to show the
    // difference: asked for directly, 201 gives the first of them, while a number that nobody has,
    // such as 7, falls back to the last.
    white->setFileName(QStringLiteral("weiss-201.png"));
    auto *laterWhite = new ETPhotoFunTemplate;
    laterWhite->setFileName(QStringLiteral("weiss2-201.png"));
    auto *red = new ETPhotoFunTemplate;
    red->setName(QStringLiteral("clamp-ff0000"));
    registry->append(white);
    registry->append(red);
    registry->append(laterWhite);
    QCOMPARE(registry->findByMulticolorId(2), red);
    QCOMPARE(registry->findByMulticolorId(201), white);
    QCOMPARE(registry->findByMulticolorId(7), laterWhite);
    // A list without a background numbered 201 has no fall-back, so the result is null.
    QVERIFY(!ETPhotoFunTemplateList(red).findByMulticolorId(7));

    ETPhotoFunTemplate *reise = registry->findTemplate(QStringLiteral("Reise A4"));
    // Class 11 stands only in the first template of "Reise A4". Book type and theme must fit as
    // well: "Reise A6" fits type 9 but has no class 11, and the content is not of the theme
    // winter.
    QCOMPARE(registry->findByPriceClass(ETPriceClass(QStringLiteral("11")), normal, ETProductType(6)), reise);
    QVERIFY(!registry->findByPriceClass(ETPriceClass(QStringLiteral("11")), normal, ETProductType(9)));
    QVERIFY(!registry->findByPriceClass(ETPriceClass(QStringLiteral("11")), ETTheme(QStringLiteral("winter")),
                                        ETProductType(6)));
}

void TestTemplateQueries::templateDescriptions()
{
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    // The product has to be registered before any description arrives, because a description is
    // accepted only for a known product type.
    addProducts(QStringLiteral("<product format_id='1' visible_name='Tasse'><prices><price price='1' art_id='1'/>"
                               "</prices><order_txt_lines><line>TYPE=MUG9</line></order_txt_lines></product>"));
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<template name='Tasse' product='MUG9' type='gift'>"
                                               "<total width='2000' height='800'/><imagearea/></template>")));
    // The element itself names MUG9, but the name passed as the first argument decides. No product
    // has it, so nothing is added.
    registry->addTemplateDescription(QStringLiteral("UNBEKANNT"), document.documentElement(), QStringLiteral("normal"));
    QVERIFY(registry->isEmpty());

    registry->addTemplateDescription(QStringLiteral("MUG9"), document.documentElement(), QStringLiteral("normal"));
    QCOMPARE(registry->size(), 1);
    ETPhotoFunTemplate *mug = registry->at(0);
    QCOMPARE(mug->totalSize(), QSize(2000, 800));

    // A second description is read into the same template.
    QVERIFY(document.setContent(QStringLiteral("<template name='Tasse neu' product='MUG9' type='gift'>"
                                               "<total width='2100' height='900'/><imagearea/><textarea/></template>")));
    // The template is found again by its product type and filled anew, so pointers held elsewhere
    // stay valid. Its two areas come from the second description alone; if the first one's area
    // were kept, there would be three.
    registry->addTemplateDescription(QStringLiteral("MUG9"), document.documentElement(), QStringLiteral("normal"));
    QCOMPARE(registry->size(), 1);
    QCOMPARE(registry->at(0), mug);
    QCOMPARE(mug->name(), QStringLiteral("Tasse neu"));
    QCOMPARE(mug->areaDefinitions().size(), 2);
}

#include "tst_templatequeries.moc"
