/*
 * Pins down how template XML is turned into numbers, sizes and slots. Small XML texts are parsed
 * into an element, passed to one reader, and the result is compared with a literal value, so the
 * numeric codes themselves are under test. One table-driven test covers the single-attribute
 * readers, which it finds by name. The others cover child elements, such as price class, total
 * size and book types, and then the slots: their rectangle, defaults, placement, order and the
 * warnings logged for unknown children. Fixtures that cannot be loaded end the whole run instead
 * of failing one test.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/ettemplateattributereaders.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/ettemplatecontentreaders.h"

#include <functional>

namespace {

// The document element of a small XML text; the document stays alive through the
// element's shared data.
QDomElement parse(const QString &xml)
{
    QDomDocument document;
    const auto result = document.setContent(xml);
    // A text that does not parse is an error in the test itself, so qFatal aborts the program;
    // otherwise the readers would get a null element and might return plausible defaults.
    if (!result)
        qFatal("fixture does not parse: %s", qPrintable(xml));
    return document.documentElement();
}

QDomElement readFixture(const QString &name)
{
    QFile file(LumoTest::dataPath(QStringLiteral("core/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    QDomDocument document;
    if (!document.setContent(&file))
        qFatal("fixture %s does not parse", qPrintable(name));
    return document.documentElement();
}

using Reader = std::function<int(const QDomElement &)>;

// Test rows carry a reader's name as text, and this turns it back into a function. The lambdas
// give all readers one signature: results are brought to int, and the extra fallback argument of
// readIsLocked is fixed by using two entries.
Reader readerNamed(const QString &name)
{
    const QHash<QString, Reader> readers = {
        {"templateAlign", [](const QDomElement &e) { return readTemplateAlign(e); }},
        {"areaAlign", [](const QDomElement &e) { return readAreaAlign(e); }},
        {"templateType", [](const QDomElement &e) { return readTemplateType(e); }},
        {"backgroundType", [](const QDomElement &e) { return readBackgroundType(e); }},
        {"orientation", [](const QDomElement &e) { return readOrientation(e); }},
        {"repeat", [](const QDomElement &e) { return readRepeat(e); }},
        {"stayOnPage", [](const QDomElement &e) { return int(readStayOnPage(e)); }},
        {"imageSize", [](const QDomElement &e) { return readImageSize(e); }},
        {"isLockedDefaultFalse", [](const QDomElement &e) { return int(readIsLocked(e, false)); }},
        {"isLockedDefaultTrue", [](const QDomElement &e) { return int(readIsLocked(e, true)); }},
        {"imageFx", [](const QDomElement &e) { return readImageFx(e); }},
    };
    // An unknown name yields an empty function, which the caller must check for, since calling it
    // would throw.
    return readers.value(name);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Renaming one of a pair therefore means renaming both.
class TestTemplateAttributeReaders : public QObject
{
    Q_OBJECT
private slots:
    void attributeWords_data();
    void attributeWords();
    void referenceId();
    void priceClass_data();
    void priceClass();
    void totalSize();
    void bookTypes();
    void areaListInDocumentOrder();
    void areaListIgnoresKnownChildrenAndLogsOthers();
    void slotRectangle_data();
    void slotRectangle();
    void slotDefaults();
    void slotPlacement_data();
    void slotPlacement();
};

void TestTemplateAttributeReaders::attributeWords_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("expected");

    // Placements: the template form knows the cover, the slot form the spine; both match exactly.
    QTest::newRow("template align missing") << "templateAlign" << "" << 7;
    // A recognised word with its own value, 0. Missing and unrecognised words both give 7, so a
    // misspelt placement allows everything instead of nothing.
    QTest::newRow("template align nowhere") << "templateAlign" << "align='nowhere'" << 0;
    QTest::newRow("template align left") << "templateAlign" << "align='left'" << 1;
    QTest::newRow("template align leftpage") << "templateAlign" << "align='leftpage'" << 1;
    QTest::newRow("template align Left is unknown") << "templateAlign" << "align='Left'" << 7;
    // Surrounding blanks are removed before the exact match, but case is kept, as the row with a
    // capital L shows.
    QTest::newRow("template align trimmed") << "templateAlign" << "align=' right '" << 2;
    QTest::newRow("template align rightpage") << "templateAlign" << "align='rightpage'" << 2;
    QTest::newRow("template align cover") << "templateAlign" << "align='cover'" << 4;
    QTest::newRow("template align coverpage") << "templateAlign" << "align='coverpage'" << 4;
    // 3 is left and right together, 1 + 2, without the 4 of the cover.
    QTest::newRow("template align normalpages") << "templateAlign" << "align='normalpages'" << 3;
    QTest::newRow("template align spine is unknown") << "templateAlign" << "align='spine'" << 7;
    QTest::newRow("area align missing") << "areaAlign" << "" << 7;
    QTest::newRow("area align nowhere") << "areaAlign" << "align='nowhere'" << 0;
    QTest::newRow("area align leftpage") << "areaAlign" << "align='leftpage'" << 1;
    QTest::newRow("area align Left is unknown") << "areaAlign" << "align='Left'" << 7;
    QTest::newRow("area align right") << "areaAlign" << "align='right'" << 2;
    QTest::newRow("area align spine") << "areaAlign" << "align='spine'" << 4;
    QTest::newRow("area align spinepage") << "areaAlign" << "align='spinepage'" << 4;
    // The code 4 means cover in the template form and spine in the slot form. Each form treats the
    // other's word as unknown and returns 7.
    QTest::newRow("area align cover is unknown") << "areaAlign" << "align='cover'" << 7;
    QTest::newRow("area align normalpages is unknown") << "areaAlign" << "align='normalpages'" << 7;

    // Kinds: one table, lower-cased, different defaults.
    QTest::newRow("type missing is content page") << "templateType" << "" << 4;
    QTest::newRow("type Greetingcard") << "templateType" << "type='Greetingcard'" << 8;
    QTest::newRow("type content-background") << "templateType" << "type='content-background'" << 1;
    // An unknown word gives 1, while a missing attribute gives 4, so the two cases must stay apart
    // in the reader.
    QTest::newRow("type unknown") << "templateType" << "type='poster'" << 1;
    QTest::newRow("type content-3") << "templateType" << "type='CONTENT-3'" << 128;
    QTest::newRow("background missing") << "backgroundType" << "" << 1;
    QTest::newRow("background foreground-mask") << "backgroundType" << "backgroundType='Foreground-Mask'" << 2;
    QTest::newRow("background background-mask") << "backgroundType" << "backgroundType='background-mask'" << 512;
    QTest::newRow("background content-page") << "backgroundType" << "backgroundType='content-page'" << 4;
    QTest::newRow("background content-0") << "backgroundType" << "backgroundType='content-0'" << 16;
    QTest::newRow("background content-1") << "backgroundType" << "backgroundType='content-1'" << 32;
    QTest::newRow("background content-2") << "backgroundType" << "backgroundType='content-2'" << 64;
    QTest::newRow("background content-4") << "backgroundType" << "backgroundType='content-4'" << 256;
    // The background reader looks at its own attribute alone. A type attribute on the same element
    // has no effect, and the default 1 is returned instead of the 8 that greetingcard stands for.
    QTest::newRow("background type attribute ignored") << "backgroundType" << "type='greetingcard'" << 1;

    // The single orientations are separate bits, compared without regard to case.
    QTest::newRow("orientation portrait") << "orientation" << "orientation='Portrait'" << 1;
    QTest::newRow("orientation landscape") << "orientation" << "orientation='landscape'" << 2;
    QTest::newRow("orientation quadratic") << "orientation" << "orientation='quadratic'" << 4;
    QTest::newRow("orientation portrait_slim") << "orientation" << "orientation='portrait_slim'" << 8;
    QTest::newRow("orientation landscape_slim") << "orientation" << "orientation='landscape_slim'" << 16;
    QTest::newRow("orientation landscape_large") << "orientation" << "orientation='landscape_large'" << 32;
    // 63 is 1 + 2 + 4 + 8 + 16 + 32, all the orientations above at once. An unknown word gives
    // this, whereas a missing attribute lets the category decide.
    QTest::newRow("orientation unknown is any") << "orientation" << "orientation='square'" << 63;
    QTest::newRow("no orientation, background") << "orientation" << "category='Hintergrund'" << 63;
    QTest::newRow("no orientation, calendar grid") << "orientation" << "category='CALENDARIUM'" << 63;
    // An attribute holding just blanks counts as missing, so the category is consulted. Were it
    // taken as an unknown word the result would also be 63, so this row cannot tell the two paths
    // apart.
    QTest::newRow("blank orientation, background")
        << "orientation" << "orientation='  ' category='hintergrund'" << 63;
    // Other categories, or none, fall back to portrait, 1. Background and calendar grid are the
    // categories that give 63 here.
    QTest::newRow("no orientation, layout") << "orientation" << "category='Layouts'" << 1;
    QTest::newRow("no orientation, no category") << "orientation" << "" << 1;
    // A usable orientation settles the matter: the category alone would have given 63.
    QTest::newRow("orientation wins over category")
        << "orientation" << "orientation='landscape' category='Hintergrund'" << 2;

    QTest::newRow("repeat missing") << "repeat" << "" << 1;
    QTest::newRow("repeat once") << "repeat" << "repeat='once'" << 1;
    QTest::newRow("repeat everywhere") << "repeat" << "repeat='Everywhere'" << 2;
    QTest::newRow("repeat normal pages") << "repeat" << "repeat='on_all_normal_pages'" << 3;
    QTest::newRow("repeat left pages") << "repeat" << "repeat='on_all_normal_left_pages'" << 4;
    QTest::newRow("repeat right pages") << "repeat" << "repeat='on_all_normal_right_pages'" << 5;
    QTest::newRow("repeat following") << "repeat" << "repeat='here_and_the_following'" << 8;
    QTest::newRow("repeat same aligned") << "repeat" << "repeat='on_all_same_aligned_normal_pages'" << 9;
    // Unknown words fall back to the same value as a missing attribute, 1, which is also the value
    // of once.
    QTest::newRow("repeat unknown") << "repeat" << "repeat='twice'" << 1;

    QTest::newRow("stay on page missing") << "stayOnPage" << "" << 0;
    QTest::newRow("stay on page TRUE") << "stayOnPage" << "stayonpage='TRUE'" << 1;
    // The word true counts in any case, but yes does not, unlike the lock attribute below, where
    // yes locks.
    QTest::newRow("stay on page yes is false") << "stayOnPage" << "stayonpage='yes'" << 0;

    QTest::newRow("image size missing") << "imageSize" << "" << 0;
    QTest::newRow("image size double") << "imageSize" << "imagesize='DoublePage'" << 1;
    QTest::newRow("image size other") << "imageSize" << "imagesize='triplepage'" << 0;

    // The fallback passed by the caller decides when the attribute is absent, so the same empty
    // element gives 0 in one row and 1 in the next.
    QTest::newRow("locked missing, package default") << "isLockedDefaultFalse" << "" << 0;
    QTest::newRow("locked missing, content default") << "isLockedDefaultTrue" << "" << 1;
    // Once the attribute is present the fallback no longer matters. The words no and false unlock;
    // other text locks, even maybe or an empty value.
    QTest::newRow("locked maybe") << "isLockedDefaultFalse" << "islocked='maybe'" << 1;
    QTest::newRow("locked no") << "isLockedDefaultTrue" << "islocked='no'" << 0;
    QTest::newRow("locked False") << "isLockedDefaultTrue" << "islocked='False'" << 0;
    QTest::newRow("locked yes") << "isLockedDefaultFalse" << "islocked='yes'" << 1;
    QTest::newRow("locked empty") << "isLockedDefaultFalse" << "islocked=''" << 1;

    QTest::newRow("image fx missing") << "imageFx" << "" << 0;
    QTest::newRow("image fx Gray") << "imageFx" << "imageFX='Gray'" << 1;
    QTest::newRow("image fx none") << "imageFx" << "imageFX='none'" << 0;
    // The spelling with e is not recognised and means no effect, 0.
    QTest::newRow("image fx grey") << "imageFx" << "imageFX='grey'" << 0;
}

void TestTemplateAttributeReaders::attributeWords()
{
    QFETCH(QString, reader);
    QFETCH(QString, attributes);
    QFETCH(int, expected);
    const Reader read = readerNamed(reader);
    // Catches a misspelt reader name in a row before the empty function is called.
    QVERIFY(read);
    QCOMPARE(read(parse(QStringLiteral("<template %1/>").arg(attributes))), expected);
}

void TestTemplateAttributeReaders::referenceId()
{
    // The id is trimmed and lower-cased, and so is the case of the fallback on the next check. An
    // attribute that is present but empty stays empty and does not bring in the fallback.
    QCOMPARE(readReferenceId(parse(QStringLiteral("<t referenceid=' AbC '/>")), QStringLiteral("x")),
             QStringLiteral("abc"));
    QCOMPARE(readReferenceId(parse(QStringLiteral("<t/>")), QStringLiteral("Default")), QStringLiteral("default"));
    QCOMPARE(readReferenceId(parse(QStringLiteral("<t referenceid=''/>")), QStringLiteral("x")), QString());
}

void TestTemplateAttributeReaders::priceClass_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two characters") << "<t><priceclass>12</priceclass></t>" << "12";
    QTest::newRow("three characters") << "<t><priceclass>123</priceclass></t>" << "";
    // With its blanks the text has four characters, so it fails the two-character rule just as 123
    // does.
    QTest::newRow("blanks are not trimmed") << "<t><priceclass> 12 </priceclass></t>" << "";
    QTest::newRow("empty child") << "<t><priceclass/></t>" << "";
    // The fallback 00 applies when the child is missing. A child with text of the wrong length
    // gives an empty class instead.
    QTest::newRow("no child") << "<t><total/></t>" << "00";
}

void TestTemplateAttributeReaders::priceClass()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    const QDomNode child = childNamed(parse(xml), QStringLiteral("priceclass"));
    QCOMPARE(readPriceClass(child, ETPriceClass(QStringLiteral("00"))).toString(), expected);
}

void TestTemplateAttributeReaders::totalSize()
{
    ETPhotoFunTemplate withTotal;
    readTemplateTotalSize(&withTotal, parse(QStringLiteral("<t><total width='3000' height='2100'/></t>")));
    QCOMPARE(withTotal.totalSize(), QSize(3000, 2100));

    ETPhotoFunTemplate withoutHeight;
    // The width is read despite the blanks around it, and the missing height becomes 0, which
    // still makes a valid size.
    readTemplateTotalSize(&withoutHeight, parse(QStringLiteral("<t><total width=' 300 '/></t>")));
    QCOMPARE(withoutHeight.totalSize(), QSize(300, 0));

    // No "total" child leaves the size as it was, invalid or not.
    ETPhotoFunTemplate untouched;
    // The total element sits inside layout here, and a nested one is not picked up; it has to be a
    // direct child.
    readTemplateTotalSize(&untouched, parse(QStringLiteral("<t><layout><total width='1' height='1'/></layout></t>")));
    QVERIFY(!untouched.totalSize().isValid());
    // Repeats the check with a valid size, so a reader that resets the size when the child is
    // missing would be caught.
    untouched.setTotalSize(QSize(10, 20));
    readTemplateTotalSize(&untouched, parse(QStringLiteral("<t/>")));
    QCOMPARE(untouched.totalSize(), QSize(10, 20));
}

void TestTemplateAttributeReaders::bookTypes()
{
    const QList<ETProductType> types = readBookTypes(parse(QStringLiteral(
        "<content><booktype>ALB6</booktype><name>x</name><booktype>CAL7</booktype>"
        "<booktype>nothing</booktype></content>")));
    // The name element between the book types is skipped, but the text nothing still adds an
    // entry, with the unknown code. The list thus keeps one entry per booktype element, in
    // document order.
    QCOMPARE(types.size(), 3);
    QCOMPARE(types.at(0).code(), 6);
    // CAL7 becomes 107 while ALB6 stays 6, so the letters before the number take part in the code.
    QCOMPARE(types.at(1).code(), 107);
    QCOMPARE(types.at(2).code(), ETProductType::UnknownCode);

    // A null node is valid input and gives an empty list, like an element without book types.
    QVERIFY(readBookTypes(QDomNode()).isEmpty());
    QVERIFY(readBookTypes(parse(QStringLiteral("<content/>"))).isEmpty());
}

void TestTemplateAttributeReaders::areaListInDocumentOrder()
{
    const QDomElement element = readFixture(QStringLiteral("template-areas.xml"));
    ETPhotoFunTemplate target;
    // The zoom factor scales slot coordinates, so it is set on the template before the slots are
    // read.
    target.setZoomFactor(elementInt(element, QStringLiteral("zoomfactor"), 1));
    // This expects one warning for image, and the test fails if it does not come. The line below
    // turns any further warning with this text into a failure.
    QTest::ignoreMessage(QtWarningMsg, "Unbekannter Knotentyp: image");
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unbekannter Knotentyp")));
    readTemplateTotalSize(&target, element);
    readTemplateAreas(&target, element);

    QCOMPARE(target.totalSize(), QSize(3000, 2100));
    const QList<ETPhotoFunTemplateAreaDefinition> &areas = target.areaDefinitions();
    // Must come before the loop: a failed check leaves the function, so the loop cannot run past
    // the five expected entries.
    QCOMPARE(areas.size(), 5);

    struct Expected
    {
        int type;
        QRect rect;
        int rotation;
        bool resizable;
        int align;
        QString defaultText;
        int imageFX;
    };
    const Expected expected[] = {
        {4, QRect(20, 20, 199, 99), 0, true, 1, QStringLiteral("Ihr Titel"), 0},
        {2, QRect(10, 12, 200, 80), 15, false, 4, QString(), 1},
        {4, QRect(160, 79, 81, 43), 0, true, 7, QString(), 0},
        {8, QRect(0, 2000, 5999, 2199), 0, true, 0, QString(), 0},
        {16, QRect(2, 4, 99, 59), 0, true, 7, QString(), 0},
    };
    for (int i = 0; i < areas.size(); ++i) {
        const ETPhotoFunTemplateAreaDefinition &area = areas.at(i);
        const Expected &want = expected[i];
        QCOMPARE(area.type(), want.type);
        QCOMPARE(area.rect(), want.rect);
        QCOMPARE(area.rotation(), want.rotation);
        QCOMPARE(area.isResizable(), want.resizable);
        QCOMPARE(area.align(), want.align);
        QCOMPARE(area.defaultText(), want.defaultText);
        QCOMPARE(area.imageFX(), want.imageFX);
    }
    // These are the first and third entries, the two with type 4.
    QCOMPARE(target.areaCount(ETPhotoFunTemplateAreaDefinition::TextType), 2);

    // A second read appends behind the first slots.
    readTemplateAreas(&target, parse(QStringLiteral("<layout><imagearea/></layout>")));
    QCOMPARE(target.areaDefinitions().size(), 6);
    QCOMPARE(target.areaDefinitions().last().type(), int(ETPhotoFunTemplateAreaDefinition::ImageType));
}

void TestTemplateAttributeReaders::areaListIgnoresKnownChildrenAndLogsOthers()
{
    // Two children are unknown, image and font, and both must be logged. The comment node and the
    // known elements must pass silently, because any other warning with this text fails the test.
    QTest::ignoreMessage(QtWarningMsg, "Unbekannter Knotentyp: image");
    QTest::ignoreMessage(QtWarningMsg, "Unbekannter Knotentyp: font");
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unbekannter Knotentyp")));

    ETPhotoFunTemplate target;
    readTemplateAreas(&target, parse(QStringLiteral(
        "<template><!-- note --><description>d</description><total width='1' height='1'/>"
        "<priceclass>01</priceclass><pdfname>p</pdfname><filename>f</filename>"
        "<image/><textarea/><font maxsize='20'/><textarea/><imagearea/></template>")));

    // The unknown elements stand before and between the slots, so this also shows that reading
    // goes on after one: two text slots, then the image slot.
    QCOMPARE(target.areaDefinitions().size(), 3);
    QCOMPARE(target.areaDefinitions().at(0).type(), int(ETPhotoFunTemplateAreaDefinition::TextType));
    QCOMPARE(target.areaDefinitions().at(1).type(), int(ETPhotoFunTemplateAreaDefinition::TextType));
    QCOMPARE(target.areaDefinitions().at(2).type(), int(ETPhotoFunTemplateAreaDefinition::ImageType));

    // A null target must be accepted. There is no result to compare, so the check is that the call
    // returns.
    readTemplateAreas(nullptr, parse(QStringLiteral("<template><textarea/></template>")));
}

void TestTemplateAttributeReaders::slotRectangle_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("orientation");

    // Edges are scaled first and then counted inclusively: left 20 and right 218 give 218 - 20 + 1
    // = 199, top 20 and bottom 118 give 99. Adding one before scaling would give 200 and 100.
    QTest::newRow("edges, zoom 2") << 2 << "left='10' top='10' right='109' bottom='59'" << QRect(20, 20, 199, 99) << 2;
    // When width and height are both given, right and bottom are ignored. The size is scaled
    // without an extra pixel, 50 * 2 = 100 and 60 * 2 = 120, and being taller than wide makes it
    // portrait, 1.
    QTest::newRow("size without centre, zoom 2")
        << 2 << "left='10' top='10' width='50' height='60' right='1' bottom='1'" << QRect(20, 20, 100, 120) << 1;
    // Half the size, rounded down, goes on each side of the centre, plus the centre pixel. Width
    // 40 gives 100 - 20 = 80 and 20 + 1 + 20 = 41; height 21 gives 50 - 10 = 40 and stays 21.
    QTest::newRow("centre, even width grows by one")
        << 1 << "centerx='100' centery='50' width='40' height='21'" << QRect(80, 40, 41, 21) << 2;
    QTest::newRow("centre and odd sizes square")
        << 1 << "centerx='10' centery='10' width='5' height='5'" << QRect(8, 8, 5, 5) << 4;
    // A width of -1 counts as not given, and a height alone is not enough, so the edges decide: 9
    // - 0 + 1 = 10 and 19 - 0 + 1 = 20.
    QTest::newRow("width -1 means edges")
        << 1 << "left='0' top='0' right='9' bottom='19' width='-1' height='5'" << QRect(0, 0, 10, 20) << 1;
    QTest::newRow("empty height means edges")
        << 1 << "left='0' top='0' right='9' bottom='9' width='4' height=''" << QRect(0, 0, 10, 10) << 4;
    // A centre needs both coordinates. With centerx at -1 the other is ignored too, and the corner
    // and the size are used as they are, so the even width stays 4.
    QTest::newRow("centre -1 means corner")
        << 1 << "left='3' top='4' width='4' height='2' centerx='-1' centery='7'" << QRect(3, 4, 4, 2) << 2;
    // All edges default to 0, and the inclusive count makes that one pixel, not an empty
    // rectangle. Equal sides give the square orientation, 4.
    QTest::newRow("nothing given") << 1 << "" << QRect(0, 0, 1, 1) << 4;
}

void TestTemplateAttributeReaders::slotRectangle()
{
    QFETCH(int, zoom);
    QFETCH(QString, attributes);
    QFETCH(QRect, rect);
    QFETCH(int, orientation);

    ETPhotoFunTemplate owner;
    // The area gets the zoom through its owner, so the owner is set up before the area is
    // constructed.
    owner.setZoomFactor(zoom);
    const ETPhotoFunTemplateAreaDefinition area(&owner, parse(QStringLiteral("<imagearea %1/>").arg(attributes)),
                                                ETPhotoFunTemplateAreaDefinition::ImageType);
    QCOMPARE(area.rect(), rect);
    QCOMPARE(area.orientation(), orientation);
}

void TestTemplateAttributeReaders::slotDefaults()
{
    // A default-constructed area differs from one read from an empty element: its placement is 0
    // rather than 7, and its text is a marker rather than empty.
    const ETPhotoFunTemplateAreaDefinition invalid;
    QCOMPARE(invalid.type(), int(ETPhotoFunTemplateAreaDefinition::InvalidType));
    QVERIFY(invalid.rect().isNull());
    QCOMPARE(invalid.rotation(), 0);
    QVERIFY(invalid.isResizable());
    QCOMPARE(invalid.align(), 0);
    QCOMPARE(invalid.defaultText(), QStringLiteral("invalid Area"));
    QCOMPARE(invalid.imageFX(), 0);

    // An area can be read without an owning template.
    const ETPhotoFunTemplateAreaDefinition read(nullptr, parse(QStringLiteral("<textarea/>")),
                                                ETPhotoFunTemplateAreaDefinition::TextType);
    QCOMPARE(read.type(), int(ETPhotoFunTemplateAreaDefinition::TextType));
    QCOMPARE(read.align(), 7);
    QCOMPARE(read.defaultText(), QString());
    QVERIFY(read.isResizable());

    ETPhotoFunTemplate tmpl;
    QCOMPARE(tmpl.zoomFactor(), 1);
    QCOMPARE(tmpl.type(), 1);
    QVERIFY(!tmpl.totalSize().isValid());
    QVERIFY(tmpl.areaDefinitions().isEmpty());
    // Puts something in the list first, so that clearing it is really tested.
    tmpl.addAreaDefinition(read);
    tmpl.clearAreas();
    QVERIFY(tmpl.areaDefinitions().isEmpty());
}

void TestTemplateAttributeReaders::slotPlacement_data()
{
    QTest::addColumn<QString>("align");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("placed");

    // Positions are single bits like the placements, but the rows below show that a plain bit test
    // would not do.
    QTest::newRow("right on right page") << "right" << 2 << true;
    // Right is 2 and the position is 8, with no bit in common, yet the slot is placed. Outside a
    // model, right does not restrict.
    QTest::newRow("right outside a model") << "right" << 8 << true;
    QTest::newRow("right not on left page") << "right" << 1 << false;
    QTest::newRow("right not on spine") << "right" << 4 << false;
    // Left places the slot even on the spine, 4, so unlike right and spine it does not limit the
    // slot to its own side.
    QTest::newRow("left on every page") << "left" << 4 << true;
    QTest::newRow("left on stacked page") << "left" << 32 << true;
    QTest::newRow("spine on spine") << "spine" << 4 << true;
    QTest::newRow("spine not on right page") << "spine" << 2 << false;
    // Nowhere wins even outside a model, where right is accepted.
    QTest::newRow("nowhere outside a model") << "nowhere" << 8 << false;
    QTest::newRow("anywhere on stacked page") << "anywhere" << 16 << true;
}

void TestTemplateAttributeReaders::slotPlacement()
{
    QFETCH(QString, align);
    QFETCH(int, position);
    QFETCH(bool, placed);
    const ETPhotoFunTemplateAreaDefinition area(nullptr, parse(QStringLiteral("<imagearea align='%1'/>").arg(align)),
                                                ETPhotoFunTemplateAreaDefinition::ImageType);
    QCOMPARE(area.appliesTo(position), placed);
}

LUMO_TEST(TestTemplateAttributeReaders)
#include "tst_templateattributereaders.moc"
