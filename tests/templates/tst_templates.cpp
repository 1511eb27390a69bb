/*
 * Feeds short template elements to ETPhotoFunTemplateFactory and checks what the resulting
 * ETPhotoFunTemplate reports. Most tests go through the helper read(), which parses a string, lets
 * the factory fill a new template and hands it to the caller; a few build templates directly to
 * check page chains, reference ids and colour variants. Functions ending in _data supply rows, and
 * Qt Test runs the function of the same name once per row. init() and cleanup() put a fresh
 * PhotoFunFixture around each run, so the singletons used here are only touched while a fixture
 * exists. Expected warnings must be announced before the read that causes them.
 */
#include "lumotest.h"
#include "photofunfixture.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductfactory.h"
#include "catalog/etproductregistry.h"
#include "core/etappearanceconfig.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplatefactory.h"
#include "templates/etphotofuntemplatelayoutinfo.h"

#include <QDomDocument>

#include <memory>

// Templates read from their XML by the factory: attributes and their defaults, slots,
// keys, colour-variant numbers and the figures derived from the slots.
class TestTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() by name around every test function, and for data-driven
    // tests around every row, so they are not tests themselves.
    void init();
    void cleanup();

    void emptyElementGivesTheDefaults();
    void readsEveryAttribute();
    void slotRectangles_data();
    void slotRectangles();
    void themeList_data();
    void themeList();
    void priceClass_data();
    void priceClass();
    void kindPageTypeAndOrientation_data();
    void kindPageTypeAndOrientation();
    void selectionCategory_data();
    void selectionCategory();
    void localizedDescriptionRenamesTheKey();
    void fontChildIsReadAndReported();
    void hugeAndBrokenNumbersAreBounded_data();
    void hugeAndBrokenNumbersAreBounded();
    void keys_data();
    void keys();
    void multicolorId_data();
    void multicolorId();
    void colourFilter_data();
    void colourFilter();
    void coverBindings_data();
    void coverBindings();
    void chainsCountTheirPages();
    void layoutFigures();
    void overlapAndRotation_data();
    void overlapAndRotation();
    void slotGeometry();
    void productAvailability();
    void referencesAndSubCategories();
    void reReadReplacesTheSlots();

private:
    // The theme argument plays the part of the package's theme, which a template takes when its
    // element has no theme attribute. The default is why most expected keys below end in "normal".
    std::unique_ptr<ETPhotoFunTemplate> read(const QString &xml, const QString &theme = QStringLiteral("normal"));

    // Owned for one run only: set in init(), dropped in cleanup().
    std::unique_ptr<PhotoFunFixture> m_fixture;
};

LUMO_TEST(TestTemplates)

void TestTemplates::init()
{
    // Built before any template is read, because the tests use the factory, the appearance
    // configuration and the product registry through their instance() calls.
    m_fixture = std::make_unique<PhotoFunFixture>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs on a fixture
    // that did not come up.
    QVERIFY(m_fixture->isValid());
}

void TestTemplates::cleanup()
{
    // Qt Test runs this after a failed test too. Without it, the next init() would build its new
    // fixture while the old one still existed, since make_unique finishes before the assignment
    // frees the old object.
    m_fixture.reset();
}

std::unique_ptr<ETPhotoFunTemplate> TestTemplates::read(const QString &xml, const QString &theme)
{
    // Returns null if the text is not well-formed XML. The tests use the result without a null
    // check, so the XML in a new row has to parse, including any attribute text put in with arg().
    QDomDocument document;
    if (!document.setContent(xml))
        return nullptr;
    auto photoFunTemplate = std::make_unique<ETPhotoFunTemplate>();
    ETPhotoFunTemplateFactory::instance()->readTemplate(photoFunTemplate.get(), document.documentElement(), theme);
    return photoFunTemplate;
}

void TestTemplates::emptyElementGivesTheDefaults()
{
    // The theme differs from the helper's default, so the checks on themes() and key() show that
    // the value passed in arrives, not a fixed "normal".
    const auto t = read(QStringLiteral("<template/>"), QStringLiteral("winter"));
    QCOMPARE(t->zoomFactor(), 1);
    QCOMPARE(t->type(), 1);
    QCOMPARE(t->orientation(), 1);
    QCOMPARE(t->pageType(), 0);
    QCOMPARE(t->priceClass().toString(), QStringLiteral("01"));
    QCOMPARE(t->themes(), QStringList{QStringLiteral("winter")});
    QCOMPARE(t->repeat(), 1);
    QCOMPARE(t->backgroundType(), 1);
    QCOMPARE(t->isLocked(), false);
    // -1 stands for "no font element". A font element without a maxsize gives 0 instead, see
    // fontChildIsReadAndReported().
    QCOMPARE(t->fontMaxSize(), -1);
    QCOMPARE(t->selectionCategory(), 0);
    QCOMPARE(t->multicolorIdAttribute(), 0);
    QVERIFY(!t->isMulticolor() && !t->isDefault() && !t->paintToFront() && !t->doNotCenter());
    // The total size stays the invalid QSize(), whose width and height are both -1; these are the
    // two -1 values in the key below.
    QVERIFY(!t->totalSize().isValid());
    QVERIFY(t->areaDefinitions().isEmpty());
    QCOMPARE(t->initialQualityFactor(), 0.0);
    QCOMPARE(t->qualityDegression(), 0.0);
    // Empty frame colours take the edition's colours.
    QCOMPARE(t->frameColor(), ETAppearanceConfig::instance()->color(ETAppearanceConfig::Light));
    QCOMPARE(t->frameColorHighlight(), ETAppearanceConfig::instance()->color(ETAppearanceConfig::Highlight));
    // The key keeps its places when parts are missing: an empty name, the -1 by -1 size, then the
    // theme.
    QCOMPARE(t->key(), QStringLiteral(",-1,-1,winter"));
}

void TestTemplates::readsEveryAttribute()
{
    // Flags are given in different spellings on purpose: 'yes', 'TRUE', '1' and 'true' all have to
    // count as set. The explicit orientation must also win over the category 'Hintergrund', which
    // alone would give 63.
    const auto t = read(QStringLiteral(
        "<template subcategory='Natur,Meer' name='Rosen' category='Hintergrund' filename='rosen.png' product='ALB6'"
        " autoThumb='background' covercolor='ff0000' theme='winter' pdfname='r1.pdf' imagePathPrefix='blumen'"
        " priceclass='11' multicolor='yes' default='TRUE' paintToFront='1' doNotCenter='true' zoomfactor='2'"
        " orientation='Landscape' multicolor_id='7' pagetype='normalpage' repeat='everywhere'"
        " backgroundType='foreground-mask' islocked='yes' initialQualityFactor='1.5' qualitydegression='2.5'"
        " framecolor='#102030' framecolorhighlight='#405060' type='fotobook' selectionCategory='background'>"
        "<description>Rote Rosen</description><total width='3000' height='2100'/></template>"));
    QCOMPARE(t->subCategory(), QStringLiteral("Natur,Meer"));
    QCOMPARE(t->name(), QStringLiteral("Rosen"));
    QCOMPARE(t->category(), QStringLiteral("Hintergrund"));
    QCOMPARE(t->fileName(), QStringLiteral("rosen.png"));
    QCOMPARE(t->productTypeName(), QStringLiteral("ALB6"));
    QCOMPARE(t->autoThumb(), QStringLiteral("background"));
    // The cover colour stays the text from the attribute, while the frame colours below are parsed
    // into QColor values.
    QCOMPARE(t->coverColor(), QStringLiteral("ff0000"));
    QCOMPARE(t->themes(), QStringList{QStringLiteral("winter")});
    QCOMPARE(t->pdfName(), QStringLiteral("r1.pdf"));
    QCOMPARE(t->imagePathPrefix(), QStringLiteral("blumen"));
    QCOMPARE(t->priceClass().toString(), QStringLiteral("11"));
    QVERIFY(t->isMulticolor() && t->isDefault() && t->paintToFront() && t->doNotCenter());
    QCOMPARE(t->zoomFactor(), 2);
    QCOMPARE(t->orientation(), 2);
    QCOMPARE(t->multicolorIdAttribute(), 7);
    QCOMPARE(t->pageType(), 16);
    QCOMPARE(t->repeat(), 2);
    QCOMPARE(t->backgroundType(), 2);
    QVERIFY(t->isLocked());
    QCOMPARE(t->initialQualityFactor(), 1.5);
    QCOMPARE(t->qualityDegression(), 2.5);
    QCOMPARE(t->frameColor(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(t->frameColorHighlight(), QColor(0x40, 0x50, 0x60));
    QCOMPARE(t->type(), 4);
    // The named category wins over the derived one: the total size in this element would otherwise
    // give 2, as a row of selectionCategory_data() shows.
    QCOMPARE(t->selectionCategory(), 1);
    QCOMPARE(t->description(), QStringLiteral("Rote Rosen"));
    // The total size is not multiplied by the zoom factor.
    QCOMPARE(t->totalSize(), QSize(3000, 2100));
    // The code comes from the digits of the product name, so "ALB6" gives 6.
    QCOMPARE(t->productType().code(), 6);
}

void TestTemplates::slotRectangles_data()
{
    // All forms of a slot end up as a QRect, whose right and bottom edges are inclusive: right =
    // left + width - 1. Keep this in mind when working out an expected width from given edges.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QRect>("rect");

    // Each edge is multiplied by itself: left 10 becomes 20 and right 109 becomes 218, so the
    // width is 218 - 20 + 1 = 199, not twice the unscaled width of 100.
    QTest::newRow("edges, zoom 2") << "<template zoomfactor='2'><imagearea left='10' top='10' right='109' bottom='59'/></template>"
                                   << QRect(20, 20, 199, 99);
    // Here the size itself is scaled, 50 x 60 to 100 x 120, so the width is exactly doubled,
    // unlike in the row with edges.
    QTest::newRow("size without centre, zoom 2")
        << "<template zoomfactor='2'><imagearea left='10' top='10' width='50' height='60'/></template>"
        << QRect(20, 20, 100, 120);
    // Both edges lie half the size, in whole numbers, from the centre. Width 40 gives 80 to 120,
    // which is 41 units because both ends count; height 21 gives 50 - 10 to 50 + 10, which is 21
    // again.
    QTest::newRow("centre form, even width")
        << "<template><textarea centerx='100' centery='50' width='40' height='21'/></template>" << QRect(80, 40, 41, 21);
    // The width of -1 makes the size form incomplete, so the edges are used and the height of 5
    // has no effect.
    QTest::newRow("-1 counts as missing")
        << "<template><dummyarea left='1' top='2' right='3' bottom='4' width='-1' height='5'/></template>"
        << QRect(QPoint(1, 2), QPoint(3, 4));
    // Clamping comes first and zoom second: 2147483647 becomes 20000 and then 200000. Multiplying
    // first would overflow an int.
    QTest::newRow("coordinates kept to 20000 before the zoom")
        << "<template zoomfactor='10'><imagearea left='-2147483647' top='0' right='2147483647' bottom='99999'/></template>"
        << QRect(QPoint(-200000, 0), QPoint(200000, 200000));
}

void TestTemplates::slotRectangles()
{
    QFETCH(QString, xml);
    QFETCH(QRect, rect);
    // Only this row leaves the range and must warn. An expected message that never comes fails the
    // test, so the call must not be made for the other rows.
    if (QTest::currentDataTag() == QLatin1String("coordinates kept to 20000 before the zoom"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Koordinate außerhalb")));
    const auto t = read(xml);
    QCOMPARE(t->areaDefinitions().size(), 1);
    QCOMPARE(t->areaDefinitions().first().rect(), rect);
}

void TestTemplates::themeList_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QStringList>("themes");
    QTest::addColumn<QString>("first");

    // The missing and the empty attribute are different cases: only a missing one falls back to
    // the package's theme, an empty one gives no themes at all.
    QTest::newRow("missing: the package's theme") << QString() << QStringList{QStringLiteral("paket")}
                                                  << QStringLiteral("paket");
    QTest::newRow("empty parts dropped") << "theme='rosen,,herbst'"
                                         << QStringList{QStringLiteral("rosen"), QStringLiteral("herbst")}
                                         << QStringLiteral("rosen");
    // The attribute is trimmed as a whole and then split, so the outer blanks go but those next to
    // the comma stay: "a " and " b".
    QTest::newRow("parts not trimmed") << "theme=' a , b '" << QStringList{QStringLiteral("a "), QStringLiteral(" b")}
                                       << QStringLiteral("a ");
    QTest::newRow("present but empty") << "theme=''" << QStringList() << QString();
}

void TestTemplates::themeList()
{
    QFETCH(QString, attribute);
    QFETCH(QStringList, themes);
    QFETCH(QString, first);
    const auto t = read(QStringLiteral("<template %1/>").arg(attribute), QStringLiteral("paket"));
    QCOMPARE(t->themes(), themes);
    // theme() is the first entry of the list and an empty string when the list is empty.
    QCOMPARE(t->theme(), first);
}

void TestTemplates::priceClass_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("priceClass");

    // Only a text of exactly two characters is accepted. Any other length gives an empty class,
    // while the default "01" is kept for a missing attribute.
    QTest::newRow("missing") << QString() << QStringLiteral("01");
    QTest::newRow("two characters") << "priceclass='05'" << QStringLiteral("05");
    QTest::newRow("one character") << "priceclass='5'" << QString();
    QTest::newRow("three characters") << "priceclass='005'" << QString();
    QTest::newRow("empty") << "priceclass=''" << QString();
}

void TestTemplates::priceClass()
{
    QFETCH(QString, attribute);
    QFETCH(QString, priceClass);
    QCOMPARE(read(QStringLiteral("<template %1/>").arg(attribute))->priceClass().toString(), priceClass);
}

void TestTemplates::kindPageTypeAndOrientation_data()
{
    // Kind, page type and orientation are bit values. A page type attribute may hold several words
    // whose bits are combined, while the kind comes from a single word.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<int>("orientation");

    QTest::newRow("nothing") << QString() << 1 << 0 << 1;
    // The words are trimmed and compared without regard to case, so "normalpage, Spine" gives 16 +
    // 1 = 17.
    QTest::newRow("fotobook, normal and spine") << "type='fotobook' pagetype='normalpage, Spine'" << 4 << 17 << 1;
    QTest::newRow("preview in other case") << "type='FotoBookPreview' pagetype='HardCoverFront'" << 64 << 2 << 1;
    QTest::newRow("year calendar, unknown page word") << "type='yearcalendar' pagetype='normal,dummy'" << 128 << 16 << 1;
    QTest::newRow("calendar pages") << "type='calendar' pagetype='simplexmonthcalendar,duplexmonthcalendar'" << 256
                                    << 32768 + 4096 << 1;
    // An unknown kind gives 0, not the 1 used when the attribute is missing.
    QTest::newRow("unknown kind") << "type='poster'" << 0 << 0 << 1;
    // 63 has all six low bits set, so the template fits any orientation. These two categories get
    // it when no orientation is given; an unknown orientation word gets it as well.
    QTest::newRow("background any orientation") << "category='Hintergrund'" << 1 << 0 << 63;
    QTest::newRow("calendar grid any orientation") << "category='calendarium'" << 1 << 0 << 63;
    QTest::newRow("quadratic") << "orientation='QUADRATIC'" << 1 << 0 << 4;
    QTest::newRow("unknown orientation") << "orientation='schief'" << 1 << 0 << 63;
}

void TestTemplates::kindPageTypeAndOrientation()
{
    QFETCH(QString, attributes);
    QFETCH(int, kind);
    QFETCH(int, pageType);
    QFETCH(int, orientation);
    const auto t = read(QStringLiteral("<template %1/>").arg(attributes));
    QCOMPARE(t->type(), kind);
    QCOMPARE(t->pageType(), pageType);
    QCOMPARE(t->orientation(), orientation);
}

void TestTemplates::selectionCategory_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("category");

    // The rows show the order of the decision: a given name first, then the invisible kind, then a
    // total size or slots (2), then a file name (1), and 0 when nothing applies.
    QTest::newRow("named") << "<template selectionCategory='LAYOUT'/>" << 2;
    // An unknown name ends the decision with 0. It does not fall through to the file name, which
    // alone would give 1.
    QTest::newRow("unknown name") << "<template selectionCategory='bunt' filename='a.png'/>" << 0;
    // The slot alone would give 2, so this row shows that the kind is looked at before the slots.
    QTest::newRow("invisible kind") << "<template type='invisible'><imagearea/></template>" << 0;
    // The file name is there to show that a total size takes precedence over a picture.
    QTest::newRow("total size") << "<template filename='a.png'><total width='10' height='10'/></template>" << 2;
    QTest::newRow("slots") << "<template><imagearea/></template>" << 2;
    QTest::newRow("picture only") << "<template filename='a.png'/>" << 1;
    QTest::newRow("nothing") << "<template/>" << 0;
}

void TestTemplates::selectionCategory()
{
    QFETCH(QString, xml);
    QFETCH(int, category);
    QCOMPARE(read(xml)->selectionCategory(), category);
}

void TestTemplates::localizedDescriptionRenamesTheKey()
{
    // Four descriptions compete: the plain one, one in another language and two German ones. The
    // language is matched without regard to case, and the first German entry wins, so "Später"
    // must not show up.
    const auto t = read(QStringLiteral(
        "<template name='Roses'><description>Plain</description>"
        "<description lang='EN' name='English'>In English</description>"
        "<description lang='De' name='Rosen'>Rote Rosen</description>"
        "<description lang='de' name='Später'>nie</description><total width='300' height='200'/></template>"));
    QCOMPARE(t->name(), QStringLiteral("Rosen"));
    QCOMPARE(t->description(), QStringLiteral("Rote Rosen"));
    // The key is built from the translated name, not from the name attribute, so code that looks a
    // template up by key has to use "Rosen" here.
    QCOMPARE(t->key(), QStringLiteral("Rosen,300,200,normal"));

    // An empty name or text keeps what the attributes gave.
    const auto kept = read(QStringLiteral("<template name='Roses'><description>Plain</description>"
                                          "<description lang='de' name=''/></template>"));
    QCOMPARE(kept->name(), QStringLiteral("Roses"));
    QCOMPARE(kept->description(), QStringLiteral("Plain"));
}

void TestTemplates::fontChildIsReadAndReported()
{
    // The font element is read and still reported as an unknown node. ignoreMessage() covers one
    // message only, so each read with a font needs its own call.
    QTest::ignoreMessage(QtWarningMsg, "Unbekannter Knotentyp: font");
    // Ignored messages are taken out before this check, so it fails on a second report for the
    // font or on one for the text slot.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unbekannter Knotentyp")));
    const auto t = read(QStringLiteral("<template><font maxsize='20'/><textarea/></template>"));
    QCOMPARE(t->fontMaxSize(), 20);
    QCOMPARE(t->areaDefinitions().size(), 1);

    QTest::ignoreMessage(QtWarningMsg, "Unbekannter Knotentyp: font");
    // With the element present but no maxsize, the value is 0, not the -1 of a template without a
    // font element.
    QCOMPARE(read(QStringLiteral("<template><font/></template>"))->fontMaxSize(), 0);
}

void TestTemplates::hugeAndBrokenNumbersAreBounded_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("total");
    QTest::addColumn<QString>("warning");

    // A zoom outside 1 to 10 is moved to the nearer bound, and the warning quotes the number as
    // read: 999999 gives 10, 0 and -3 give 1.
    QTest::newRow("zoom far too large") << "<template zoomfactor='999999'/>" << 10 << QSize() << "zoomfactor 999999";
    QTest::newRow("zoom 0") << "<template zoomfactor='0'/>" << 1 << QSize() << "zoomfactor 0";
    QTest::newRow("negative zoom") << "<template zoomfactor='-3'/>" << 1 << QSize() << "zoomfactor -3";
    // Text that is no number reads as 0, which is why the warning names 0 and not "zwei".
    QTest::newRow("zoom no number") << "<template zoomfactor='zwei'/>" << 1 << QSize() << "zoomfactor 0";
    // A bad total size is dropped completely, not clamped: the valid height of 2100 is lost along
    // with the width.
    QTest::newRow("total too large") << "<template><total width='99999999' height='2100'/></template>" << 1 << QSize()
                                     << "Gesamtgröße 99999999 x 2100";
    QTest::newRow("total zero") << "<template><total width='0' height='0'/></template>" << 1 << QSize()
                                << "Gesamtgröße 0 x 0";
    // 20000 is still allowed and must pass without a warning; the empty warning text tells the
    // test to expect none.
    QTest::newRow("total at the bound") << "<template><total width='20000' height='1'/></template>" << 1
                                        << QSize(20000, 1) << QString();
}

void TestTemplates::hugeAndBrokenNumbersAreBounded()
{
    QFETCH(QString, xml);
    QFETCH(int, zoom);
    QFETCH(QSize, total);
    QFETCH(QString, warning);
    // The text is escaped because it is meant literally, and an empty text must be skipped, as an
    // expected message that never comes would fail the row.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    // The pattern matches any warning that has text. With the one expected message ignored, each
    // row therefore allows exactly that warning and nothing more.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const auto t = read(xml);
    QCOMPARE(t->zoomFactor(), zoom);
    QCOMPARE(t->totalSize(), total);
    QCOMPARE(t->hasUsableTotalSize(), total.isValid());

    // Infinity and NaN are replaced by 0 without a warning, since the check set up above still
    // applies to this read.
    const auto quality = read(QStringLiteral("<template initialQualityFactor='inf' qualitydegression='nan'/>"));
    QCOMPARE(quality->initialQualityFactor(), 0.0);
    QCOMPARE(quality->qualityDegression(), 0.0);
}

void TestTemplates::keys_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("gridEntry");
    QTest::addColumn<QString>("key");

    // %1 takes further attributes and %2 further child elements. Passing both to one arg() call
    // replaces them together, so text put in for one is not searched for the other.
    const QString rosen = QStringLiteral("<template name='Rosen' %1><total width='3000' height='2100'/>%2</template>");
    // Parts of a key in order: name, total width, total height, then hue and fading for a colour
    // variant only, the first theme, and the PDF name if there is one. A gridEntry of -1 marks a
    // row without a colour.
    QTest::newRow("plain") << rosen.arg(QString(), QString()) << -1 << QStringLiteral("Rosen,3000,2100,normal");
    // Grid entry 4 is hue 30, fading 1.
    QTest::newRow("coloured") << rosen.arg(QString(), QString()) << 4 << QStringLiteral("Rosen,3000,2100,30,1,normal");
    QTest::newRow("pdf name") << rosen.arg(QStringLiteral("pdfname='r1.pdf'"), QString()) << -1
                              << QStringLiteral("Rosen,3000,2100,normal,r1.pdf");
    // Only the first theme in the list enters the key, so 'b,a' gives b.
    QTest::newRow("without total") << "<template name='Rosen' theme='b,a'/>" << -1 << QStringLiteral("Rosen,-1,-1,b");
}

void TestTemplates::keys()
{
    QFETCH(QString, xml);
    QFETCH(int, gridEntry);
    QFETCH(QString, key);
    const auto t = read(xml);
    if (gridEntry < 0) {
        QCOMPARE(t->key(), key);
        return;
    }
    // A colour variant without a base registration: the key is the variant's.
    ETPhotoFunTemplate variant(t.get(), nullptr);
    // A local copy, so that its address can be passed on; it is declared before the variant and
    // therefore outlives it.
    ETPhotoFunTemplateConfig config = ETPhotoFunTemplateConfig::colorGrid().at(gridEntry);
    const std::unique_ptr<ETPhotoFunTemplate> coloured(new ETPhotoFunTemplate(t.get(), &config));
    // A template built from another one with a null config has no colour, so its key must not
    // differ from that of its base.
    QCOMPARE(variant.key(), t->key());
    QCOMPARE(coloured->key(), key);
}

void TestTemplates::multicolorId_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<int>("number");

    // The name decides for a plain template: clamp-ff0000 is 2 even though the attribute says 7.
    // The next row uses the same attributes on a colour variant, where the attribute wins.
    QTest::newRow("clamp-ff0000 ignores multicolor_id without colour") << "name='clamp-ff0000' multicolor_id='7'"
                                                                         << false << 2;
    QTest::newRow("multicolor_id of a colour variant") << "name='clamp-ff0000' multicolor_id='7'" << true << 7;
    QTest::newRow("black clamp") << "name='clamp-000000'" << false << 1;
    QTest::newRow("other clamp") << "name='clamp-abc123'" << false << 3;
    // Seven digits after "clamp-" are not a clamp name. There is no file name to take a number
    // from either, so the result is 0.
    QTest::newRow("clamp name must match whole") << "name='clamp-ff00001'" << false << 0;
    QTest::newRow("cromo") << "name='cromo-18'" << false << 18;
    QTest::newRow("leather") << "name='leather-14'" << false << 14;
    QTest::newRow("material must match whole") << "name='xleather-14'" << false << 0;
    // With no known material in the name, the digits right before the file suffix are used:
    // weiss-201.png gives 201.
    QTest::newRow("number before the suffix") << "name='Weiß' filename='hg/weiss-201.png'" << false << 201;
    // Of a longer run of digits only the last four count, so 12345 becomes 2345.
    QTest::newRow("at most four digits") << "filename='bild12345.png'" << false << 2345;
    QTest::newRow("no number") << "name='Weiß' filename='weiss.png'" << false << 0;
}

void TestTemplates::multicolorId()
{
    QFETCH(QString, attributes);
    QFETCH(bool, coloured);
    QFETCH(int, number);
    const auto t = read(QStringLiteral("<template %1/>").arg(attributes));
    if (!coloured) {
        QCOMPARE(t->multicolorId(), number);
        return;
    }
    // Having a config is what makes the template a colour variant here, so hue 0 and fading 0 will
    // do.
    const ETPhotoFunTemplateConfig config(0, 0);
    const std::unique_ptr<ETPhotoFunTemplate> variant(new ETPhotoFunTemplate(t.get(), &config));
    QCOMPARE(variant->multicolorId(), number);
}

void TestTemplates::colourFilter_data()
{
    // The hue in the filter also carries special values: -2 accepts everything, -1 only templates
    // without colour, and -3 the variants but also plain templates.
    QTest::addColumn<bool>("variant");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("fading");
    QTest::addColumn<bool>("matches");

    QTest::newRow("plain, any (-2)") << false << -2 << 5 << true;
    QTest::newRow("plain, no colour") << false << -1 << -1 << true;
    QTest::newRow("plain, any variant (-3)") << false << -3 << -3 << true;
    QTest::newRow("plain, a colour") << false << 30 << 1 << false;
    // A filter needs both hue and fading to ask for a colour. With fading -1 it counts as "no
    // colour", so the plain template matches despite hue 30.
    QTest::newRow("plain, hue without fading") << false << 30 << -1 << true;
    QTest::newRow("variant, same colour") << true << 30 << 1 << true;
    QTest::newRow("variant, other fading") << true << 30 << 2 << false;
    QTest::newRow("variant, any variant") << true << -3 << -3 << true;
    QTest::newRow("variant, any (-2)") << true << -2 << -2 << true;
    QTest::newRow("variant, no colour") << true << -1 << -1 << false;
}

void TestTemplates::colourFilter()
{
    QFETCH(bool, variant);
    QFETCH(int, hue);
    QFETCH(int, fading);
    QFETCH(bool, matches);
    // One base and one variant with hue 30 and fading 1 are built for each row. The base is
    // declared first, so it outlives the variant, whose baseTemplate() points to it.
    const auto base = read(QStringLiteral("<template name='b'/>"));
    const ETPhotoFunTemplateConfig config(30, 1);
    const std::unique_ptr<ETPhotoFunTemplate> coloured(new ETPhotoFunTemplate(base.get(), &config));
    const ETPhotoFunTemplate *t = variant ? coloured.get() : base.get();
    QCOMPARE(t->matchesConfig(ETPhotoFunTemplateConfig(hue, fading)), matches);
    // A plain template reports -1 for both values, the same numbers that mean "no colour" in a
    // filter.
    QCOMPARE(t->backgroundHue(), variant ? 30 : -1);
    QCOMPARE(t->backgroundFading(), variant ? 1 : -1);
    QCOMPARE(coloured->baseTemplate(), base.get());
}

void TestTemplates::coverBindings_data()
{
    // Bindings are a bit mask joined over all page words: cromolinen and leather together give
    // 0x600, two separate bits. Being a cover is a separate answer and cannot be derived from a
    // mask other than 0.
    QTest::addColumn<QString>("pageTypes");
    QTest::addColumn<int>("bindings");
    QTest::addColumn<bool>("cover");

    QTest::newRow("normal page") << "normalpage" << 0 << false;
    QTest::newRow("clamp front") << "clampcoverfront" << 0x1 << true;
    QTest::newRow("back") << "hardcoverback" << 0x1 << true;
    QTest::newRow("foil") << "foilcover" << 0x8 << true;
    QTest::newRow("full cover") << "fullcover" << 0x106 << true;
    QTest::newRow("calendar covers") << "calendarfront,calendarback" << 0x30 << true;
    QTest::newRow("cromolinen and leather") << "cromolinen,leather" << 0x600 << true;
    // A spine is a cover part but names no binding, so the mask is 0 while the cover answer is
    // true. A test for "bindings not 0" would miss it.
    QTest::newRow("spine alone") << "spine" << 0 << true;
    QTest::newRow("barcode page") << "barcodepage" << 0 << false;
}

void TestTemplates::coverBindings()
{
    QFETCH(QString, pageTypes);
    QFETCH(int, bindings);
    QFETCH(bool, cover);
    const auto t = read(QStringLiteral("<template pagetype='%1'/>").arg(pageTypes));
    QCOMPARE(t->coverBindings(), bindings);
    QCOMPARE(t->isCoverTemplate(), cover);
}

void TestTemplates::chainsCountTheirPages()
{
    ETPhotoFunTemplate first;
    ETPhotoFunTemplate second;
    ETPhotoFunTemplate third;
    // setNextTemplate() also sets the link back, which previousTemplate() and firstTemplate()
    // follow below.
    first.setNextTemplate(&second);
    second.setNextTemplate(&third);
    QCOMPARE(third.previousTemplate(), &second);
    QCOMPARE(third.firstTemplate(), &first);
    // Pages are counted from the template asked to the end of the chain, not from its start, so
    // the same chain gives 3, 2 and 1.
    QCOMPARE(first.numberOfPages(), 3);
    QCOMPARE(second.numberOfPages(), 2);
    QCOMPARE(third.numberOfPages(), 1);
    // A template that stays on the page adds no page of its own: first and third still count,
    // second does not, so 3 becomes 2.
    second.setStayOnPage(true);
    QCOMPARE(first.numberOfPages(), 2);
}

void TestTemplates::layoutFigures()
{
    // The slots are 200 x 400, 300 x 100 and 100 x 100, that is upright (1), wide (2) and square
    // (4), plus one text slot that must stay out of the image figures.
    const auto t = read(QStringLiteral(
        "<template><total width='1000' height='500'/>"
        "<imagearea left='0' top='0' width='200' height='400'/>"
        "<imagearea left='300' top='0' width='300' height='100'/>"
        "<imagearea left='700' top='0' width='100' height='100'/>"
        "<textarea left='0' top='450' width='1000' height='50'/></template>"));
    QCOMPARE(t->imageAreaOrientations(), QList<int>({1, 2, 4}));
    QCOMPARE(t->portraitImageAreaCount(), 1);
    QCOMPARE(t->otherImageAreaCount(), 2);
    // Image slots alone cover 120000 of 500000 units, which is 0.24. Passing false below adds the
    // text slot of 1000 x 50 and gives 0.34.
    QCOMPARE(t->imageAreaCoverage(), (80000.0 + 30000.0 + 10000.0) / 500000.0);
    QCOMPARE(t->imageAreaCoverage(false), (120000.0 + 50000.0) / 500000.0);
    // The widest slot decides: 300 / 100 = 3.
    QCOMPARE(t->maxImageAspect(), 3.0);
    QVERIFY(!t->hasRotatedOrOverlappingAreas());
    QVERIFY(t->hasTextAreas());
    // The argument is a mask of slot kinds. The text slot has kind 4 and matches 4 | 8; for 8
    // alone nothing matches, and the answer is a slot of type 1, the type a slot has after
    // reset().
    QCOMPARE(t->areaDefinitionOfKind(4 | 8).type(), 4);
    QCOMPARE(t->areaDefinitionOfKind(8).type(), 1);

    // The caller owns the returned object. It carries the same figures as the template along with
    // a pointer back to it, so it must not be used after the template is gone.
    const std::unique_ptr<ETPhotoFunTemplateLayoutInfo> info(t->layoutInfo());
    QCOMPARE(info->photoFunTemplate, t.get());
    QCOMPARE(info->imageCoverage, t->imageAreaCoverage());
    QCOMPARE(info->maxImageAspect, 3.0);
    QCOMPARE(info->hasRotatedOrOverlappingAreas, false);
    QCOMPARE(info->portraitImageAreaCount, 1);
    QCOMPARE(info->otherImageAreaCount, 2);
    QCOMPARE(info->imageAreaOrientations, QList<int>({1, 2, 4}));

    // Without image slots the aspect is 1; without a usable total the coverage is 0.
    const auto empty = read(QStringLiteral("<template><textarea right='10' bottom='10'/></template>"));
    QCOMPARE(empty->maxImageAspect(), 1.0);
    QCOMPARE(empty->imageAreaCoverage(), 0.0);
}

void TestTemplates::overlapAndRotation_data()
{
    QTest::addColumn<QString>("slotElements");
    QTest::addColumn<bool>("flag");

    // Edges are inclusive, so 0 to 99 and 100 to 199 only touch. In the next row both slots
    // contain column 99, and that one shared column already counts as an overlap.
    QTest::newRow("side by side") << "<imagearea left='0' top='0' right='99' bottom='99'/>"
                                     "<imagearea left='100' top='0' right='199' bottom='99'/>"
                                  << false;
    QTest::newRow("sharing a column") << "<imagearea left='0' top='0' right='99' bottom='99'/>"
                                         "<imagearea left='99' top='0' right='199' bottom='99'/>"
                                      << true;
    // The first and third slots overlap with a separate one listed between them, so comparing
    // neighbours in the list is not enough. The third is a text slot, so slots of different kinds
    // are compared as well.
    QTest::newRow("third overlaps the first") << "<imagearea left='0' top='0' right='99' bottom='99'/>"
                                                 "<imagearea left='200' top='0' right='299' bottom='99'/>"
                                                 "<textarea left='50' top='50' right='149' bottom='149'/>"
                                              << true;
    // A single slot cannot overlap anything, so the flag here comes from the rotation alone.
    QTest::newRow("turned") << "<imagearea left='0' top='0' right='99' bottom='99' rotation='5'/>" << true;
}

void TestTemplates::overlapAndRotation()
{
    QFETCH(QString, slotElements);
    QFETCH(bool, flag);
    QCOMPARE(read(QStringLiteral("<template>%1</template>").arg(slotElements))->hasRotatedOrOverlappingAreas(), flag);
}

void TestTemplates::slotGeometry()
{
    const auto t = read(QStringLiteral("<template><imagearea left='100' top='100' width='200' height='100'"
                                       " rotation='90' align='right'/></template>"));
    // Taken by value, so setRotation() and reset() below change this copy and not the slot in the
    // template.
    ETPhotoFunTemplateAreaDefinition slot = t->areaDefinitions().first();
    // The first factor applies to left and width, the second to top and height.
    QCOMPARE(slot.scaledRect(0.5, 2.0), QRect(50, 200, 100, 200));
    // Results are cut off, not rounded: 200 * 0.333 = 66.6 gives 66.
    QCOMPARE(slot.scaledRect(0.333, 0.333), QRect(33, 33, 66, 33));
    // Turned a quarter about its centre (199, 149): the corners move to the other sides (the
    // turn truncates, so a corner may lie a unit or two off).
    const QPolygon turned = slot.region();
    // The points follow the corners of the unturned slot, starting at the top left and going
    // clockwise: the top left corner (100, 100) lands near (249, 50), the top right one near (249,
    // 249).
    const QPoint ideal[] = {QPoint(249, 50), QPoint(249, 249), QPoint(150, 249), QPoint(150, 50)};
    QCOMPARE(turned.size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2((turned.at(i) - ideal[i]).manhattanLength() <= 3, qPrintable(QString::number(i)));
    slot.setRotation(0);
    // Without rotation no turn is calculated, so the polygon is compared exactly, with no
    // tolerance.
    QCOMPARE(slot.region(), QPolygon(slot.rect()));
    QVERIFY(slot.appliesTo(2) && slot.appliesTo(8) && !slot.appliesTo(1) && !slot.appliesTo(4));
    slot.reset();
    QCOMPARE(slot.type(), 1);
    QCOMPARE(slot.defaultText(), QStringLiteral("invalid Area"));
    QVERIFY(slot.rect().isNull());
}

void TestTemplates::productAvailability()
{
    // A template that names no product is available by itself and has no product to return.
    const auto free = read(QStringLiteral("<template/>"));
    QVERIFY(free->isAvailable());
    QVERIFY(!free->product());

    // Both are read before any product exists, and the same objects are asked again later.
    // Availability must therefore be looked up on each call and not be fixed while reading.
    const auto card = read(QStringLiteral("<template type='card' product='PCR1'/>"));
    const auto book = read(QStringLiteral("<template type='fotobookpreview' product='ALB6'/>"));
    QVERIFY(!card->isAvailable());
    QVERIFY(!book->isAvailable());

    // The 30-page book stands before the 26-page one on purpose: taking the first match would
    // return format id 2, not the expected 3.
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral(
        "<list><product format_id='1' visible_name='Karte'><prices><price price='100' art_id='1'/></prices>"
        "<order_txt_lines><line>TYPE=PCR1</line></order_txt_lines><printfun_info type='PCR1'/></product>"
        "<product format_id='2' visible_name='Buch 30'><prices><price price='100' art_id='2'/></prices>"
        "<order_txt_lines><line>TYPE=ALB6_30</line></order_txt_lines><size name='A4' pages='30'/>"
        "<printfun_info type='ALB6_30'/></product>"
        "<product format_id='3' visible_name='Buch 26'><prices><price price='100' art_id='3'/></prices>"
        "<order_txt_lines><line>TYPE=ALB6_26</line></order_txt_lines><size name='A4' pages='26'/>"
        "<printfun_info type='ALB6_26'/></product></list>")));
    ETProductRegistry *products = ETProductRegistry::instance();
    // release() gives up ownership, so the product is not deleted at the end of the loop step and
    // the registry can keep the pointer.
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
        products->addProduct(createProductFromXml(4, element).release());
    QVERIFY(card->isAvailable());
    QCOMPARE(card->product()->formatId(), 1);
    // A photo-book preview stands for the book of its type with the fewest pages.
    QVERIFY(book->isAvailable());
    QCOMPARE(book->product()->formatId(), 3);
}

void TestTemplates::referencesAndSubCategories()
{
    // Unlike the theme list, sub-categories keep their empty parts, so 'Meer,,Sand' gives three
    // entries. Names are compared with regard to case.
    const auto cover = read(QStringLiteral("<template subcategory='Meer,,Sand'/>"));
    QCOMPARE(cover->subCategories(), QStringList({QStringLiteral("Meer"), QString(), QStringLiteral("Sand")}));
    QVERIFY(cover->hasSubCategory(QStringLiteral("Sand")));
    QVERIFY(!cover->hasSubCategory(QStringLiteral("sand")));

    ETPhotoFunTemplate a;
    ETPhotoFunTemplate b;
    a.setReferenceId(QStringLiteral("cover_reise_1"));
    b.setReferenceId(QStringLiteral("page_reise_1"));
    QVERIFY(a.isCoverReference() && !b.isCoverReference());
    // The suffix starts at the first underscore and includes it, so cover_reise_1 and page_reise_1
    // share "_reise_1" and belong together.
    QCOMPARE(a.referenceSuffix(), QStringLiteral("_reise_1"));
    QVERIFY(a.sameReferenceSuffix(&b));
    QVERIFY(!a.sameReferenceSuffix(nullptr));
    b.setReferenceId(QStringLiteral("ohne"));
    // An id without an underscore has an empty suffix but still counts as an id.
    QCOMPARE(b.referenceSuffix(), QString());
    QVERIFY(b.hasReferenceId());
    QCOMPARE(a.contentPath(), QStringLiteral("$CONTENT/00//"));
}

void TestTemplates::reReadReplacesTheSlots()
{
    // Starts with two image slots so that leftovers would show: if the second read only appended,
    // there would be three slots.
    const auto t = read(QStringLiteral("<template name='alt'><imagearea/><imagearea/></template>"));
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<template name='neu'><textarea/></template>")));
    ETPhotoFunTemplateFactory::instance()->reReadTemplate(t.get(), document.documentElement(), QStringLiteral("normal"));
    QCOMPARE(t->name(), QStringLiteral("neu"));
    QCOMPARE(t->areaDefinitions().size(), 1);
    // Type 4 is the text slot of the second element, so the old image slots are gone and the new
    // slot was read.
    QCOMPARE(t->areaDefinitions().first().type(), 4);
}

#include "tst_templates.moc"
