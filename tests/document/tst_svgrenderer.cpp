/*
 * Checks ETPhotoFunSVGRenderer in both directions: which SVG it writes for areas, pages and
 * backgrounds, and which document objects it makes of such groups, damaged ones included. For
 * writing, helpers collect the output under a root element, parse it and return the first child,
 * so tests compare DOM attributes and positions rather than text. For reading, further helpers
 * build area groups as strings, which lets a test feed in forms with missing, broken or
 * overflowing values. The renderer and the item registry are reached through shared instances, so
 * their state is reset around each test function. Several tests join both halves and compare the
 * object read with the one written.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "picturefixtures.h"

#include "core/etplatformindependent.h"
#include "core/etxmlhelpers.h"
#include "core/etxmlwriter.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunsvgrenderer.h"
#include "document/etphotofuntext.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

// Returns the path of a one-colour JPG. The default size of 300 by 200 matters, because tests
// compare it with the width and height written for the image element.
QString writePicture(const QString &folder, const QString &name, const QSize &size = QSize(300, 200))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QString path = QDir(folder).filePath(name);
    picture.save(path, "JPG", 90);
    return path;
}

// The first element the writing gives inside a root element, read back into the document.
QDomElement writtenElement(QDomDocument &document, const std::function<void(ETXmlWriter &)> &write)
{
    // The returned element is a handle into the caller's document, so that document should live as
    // long as the element is used, and a second call with the same document replaces the tree.
    // Parsing runs without namespace processing, Qt's default, so prefixed names such as
    // xlink:href are looked up exactly as written.
    ETXmlWriter writer;
    writer.startElement(QLatin1StringView("root"));
    write(writer);
    document.setContent(writer.finish());
    return document.documentElement().firstChildElement();
}

// The one area group written for the area, in its own document.
QDomElement writtenArea(QDomDocument &document, const ETPhotoFunArea *area, const QDir &folder,
                        const ETPreparedFiles *prepared = nullptr)
{
    // A null prepared map means ordinary writing with zoom, offset and a link to the master
    // picture; preparedFilesCopy shows what changes once a map is given.
    return writtenElement(document, [&](ETXmlWriter &writer) {
        ETPhotoFunSVGRenderer::instance()->renderArea(writer, area, folder, prepared);
    });
}

// The returned element is the page's svg element. Its first child is the page's clipPath, its
// second the clipped group that holds backgrounds and areas.
QDomElement writtenPage(QDomDocument &document, const ETPhotoFunPage *page, const QDir &folder)
{
    return writtenElement(document, [&](ETXmlWriter &writer) {
        ETPhotoFunSVGRenderer::instance()->renderPage(writer, page, folder);
    });
}

// The content type is a number with a single bit set, such as 1 for the background attribute or 16
// for content_0; backgroundGroups shows what a mixed value gives.
QDomElement writtenBackground(QDomDocument &document, const ETPhotoFunBackground *background, int contentType,
                              const QDir &folder)
{
    return writtenElement(document, [&](ETXmlWriter &writer) {
        ETPhotoFunSVGRenderer::instance()->renderBackground(writer, background, contentType, folder);
    });
}

// Walks down from the group by child indexes, one per level. In an area group {0} is the turned
// group, {0,1} the clipped group behind the clipPath, {0,1,0} the scaled group and {0,1,0,0} the
// moved group.
QString transformAt(const QDomElement &group, const QList<int> &path)
{
    QDomElement element = group;
    for (int index : path) {
        element = element.firstChildElement();
        for (int i = 0; i < index; ++i)
            element = element.nextSiblingElement();
    }
    // A path that leads nowhere ends in a null element, whose attribute is an empty string, so the
    // caller's comparison fails instead of crashing.
    return element.attribute(QStringLiteral("transform"));
}

// The picture group's "image" of an area group.
QDomElement imageOf(const QDomElement &group)
{
    // The chain goes through the turned group, its clipPath, the clipped group beside that, the
    // scaled group and the moved group to the image. A group without that nesting gives a null
    // element.
    return group.firstChildElement()
        .firstChildElement()
        .nextSiblingElement()
        .firstChildElement()
        .firstChildElement()
        .firstChildElement();
}

// An area group as files carry it, with the content element given.
QString areaGroupXml(const QString &attributes, int width, int height, const QString &content,
                     const QString &rotate = QStringLiteral("rotate(0,0,0)"))
{
    // The first call fills %1 and %2 in one pass; each later call fills the lowest marker left, so
    // width goes to %3, height to %4 and content to %5. With the content put in last, percent
    // signs inside it are not taken for markers.
    return QStringLiteral("<g %1><g transform=\"%2\"><clipPath id=\"id1\"><rect x=\"0\" y=\"0\" width=\"%3\" "
                          "height=\"%4\"/></clipPath><g clip-path=\"url(#id1)\">%5</g></g></g>")
        .arg(attributes, rotate)
        .arg(width)
        .arg(height)
        .arg(content);
}

// The move sits inside the scale, so it counts in picture pixels before zooming: an offset of -10
// at zoom 1.25 is carried as -8.
QString pictureContent(const QString &scale, const QString &translate, const QString &image)
{
    return QStringLiteral("<g transform=\"%1\"><g transform=\"%2\">%3</g></g>").arg(scale, translate, image);
}

} // namespace

// QtTest calls init before and cleanup after each test function, and for functions with a _data
// partner once per row, so neither tests nor rows inherit a page from one another.
class TestSvgRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void transformsOfAnArea();
    void pictureGroup_data();
    void pictureGroup();
    void clipIdentifiersKeepCounting();
    void areasInZOrderAfterTheBackgrounds();
    void backgroundGroups();
    void everyKindReadBack();
    void preparedFilesCopy();
    void preparedSizeFromTheHeader();
    void hostileAreaGroups_data();
    void hostileAreaGroups();
    void pictureNamesStayInTheImageFolder();
    void originalLinks_data();
    void originalLinks();
    void templatesOfThePage();
    void pageWithoutBackgroundKeepsItsFirstArea();
    void missingPageElementEmptiesThePage();

private:
    std::unique_ptr<DocumentFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Both raw pointers are fetched from m_fixture in init, so they are meant for use between init
    // and cleanup only.
    ETPhotoFunModelFotoBook *m_book = nullptr;
    ETPhotoFunPage *m_page = nullptr;
};

// Resetting the renderer makes its clip numbering start again at id1, whatever earlier tests have
// written; clipIdentifiersKeepCounting depends on that.
void TestSvgRenderer::init()
{
    m_fixture = std::make_unique<DocumentFixture>();
    m_folder = std::make_unique<QTemporaryDir>();
    m_book = m_fixture->book(2);
    m_page = m_book->pages().at(3);
    ETPhotoFunSVGRenderer::resetForTests();
}

// The document goes before the registry, because areas hold ETImage pointers that ETItemRegistry
// handed out.
void TestSvgRenderer::cleanup()
{
    m_fixture.reset();
    m_folder.reset();
    ETItemRegistry::resetForTests();
}

// The area's place is on the outer group and its turn on the inner one, so the turn's centre is
// relative to the area: 800 by 600 gives 400,300 and not a point on the page.
void TestSvgRenderer::transformsOfAnArea()
{
    auto *area = new ETPhotoFunDummy(m_page, QRect(120, 340, 800, 600), 15, true);
    m_page->addArea(area, true);
    area->setBorderWidth(12);
    area->setBorderColor(QColor(255, 128, 0));
    QDomDocument document;
    const QDomElement group = writtenArea(document, area, QDir(m_folder->path()));
    QCOMPARE(group.attribute(QStringLiteral("transform")), QStringLiteral("translate(120,340)"));
    QCOMPARE(transformAt(group, {0}), QStringLiteral("rotate(15,400,300)"));
    const QDomElement rect = group.firstChildElement().firstChildElement().firstChildElement();
    QCOMPARE(rect.attribute(QStringLiteral("width")), QStringLiteral("800"));
    QCOMPARE(rect.attribute(QStringLiteral("height")), QStringLiteral("600"));
    // The number names the kind of area: 16 is an ETPhotoFunDummy, and createArea chooses the kind
    // to build by the same number.
    QCOMPARE(group.attribute(QStringLiteral("areatype")), QStringLiteral("16"));
    QCOMPARE(group.attribute(QStringLiteral("sizeborder")), QStringLiteral("12"));
    // Colours are written as lower-case hex: 255, 128, 0 becomes ff, 80, 00.
    QCOMPARE(group.attribute(QStringLiteral("colorborder")), QStringLiteral("#ff8000"));
    QCOMPARE(group.attribute(QStringLiteral("isresizable")), QStringLiteral("1"));

    // An odd width: the turn's centre takes half of it by integer division.
    auto *odd = new ETPhotoFunDummy(m_page, QRect(0, 0, 301, 200), 15, true);
    m_page->addArea(odd, true);
    QDomDocument second;
    QCOMPARE(transformAt(writtenArea(second, odd, QDir(m_folder->path())), {0}), QStringLiteral("rotate(15,150,100)"));
}

// Each row gives zoom and offset with the two transforms expected for them. The move is the offset
// divided by the zoom, as in -101 / 0.5 = -202 and 40 / 0.5 = 80.
void TestSvgRenderer::pictureGroup_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("translate");
    QTest::newRow("half, negative x") << 0.5 << QPoint(-101, 40) << "scale(0.5,0.5)" << "translate(-202,80)";
    QTest::newRow("half, both negative") << 0.5 << QPoint(-41, -20) << "scale(0.5,0.5)" << "translate(-82,-40)";
    // The values divide evenly, -10 / 1.25 = -8 and -5 / 1.25 = -4, so the offset can come back
    // unchanged when pictureGroup reads the group again.
    QTest::newRow("one and a quarter") << 1.25 << QPoint(-10, -5) << "scale(1.25,1.25)" << "translate(-8,-4)";
    // Numbers below 0.0001 take the exponent form, which is valid in a transform and must not be
    // cut to 0.
    QTest::newRow("tiny zoom, 6 digits") << 2e-05 << QPoint(0, 0) << "scale(2e-05,2e-05)" << "translate(0,0)";
    // A zoom of 0 cannot serve as divisor, so the offset is written as it is.
    QTest::newRow("zoom 0 keeps the offset") << 0.0 << QPoint(-7, 3) << "scale(0,0)" << "translate(-7,3)";
    QTest::newRow("whole zoom") << 3.0 << QPoint(-9, 6) << "scale(3,3)" << "translate(-3,2)";
    // Six digits are just what the number form holds, so 123456 stays a plain integer without an
    // exponent.
    QTest::newRow("whole zoom of six digits") << 123456.0 << QPoint(0, 0) << "scale(123456,123456)"
                                              << "translate(0,0)";
}

// Writes an image area, compares the nested transforms and the image attributes, then reads the
// same group back and compares zoom and offset with the original.
void TestSvgRenderer::pictureGroup()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, offset);
    QFETCH(QString, scale);
    QFETCH(QString, translate);
    const QString path = writePicture(m_folder->path(), QStringLiteral("bild.jpg"));
    auto *area = new ETPhotoFunImage(m_page, QRect(100, 100, 400, 300), 0, true);
    m_page->addArea(area, true);
    // The last argument is the automatic correction, which appears below as useABK 1 and is
    // checked again through autoCorrection() after reading.
    area->setContent(ETItemRegistry::imageForFile(QFileInfo(path)), offset.x(), offset.y(), zoom, true);

    QDomDocument document;
    const QDomElement group = writtenArea(document, area, QDir(m_folder->path()));
    QCOMPARE(transformAt(group, {0, 1, 0}), scale);
    QCOMPARE(transformAt(group, {0, 1, 0, 0}), translate);
    const QDomElement image = imageOf(group);
    // The picture lies in the folder handed to the renderer, so the link is its bare name, while
    // the master link keeps the absolute path.
    QCOMPARE(image.attribute(QStringLiteral("xlink:href")), QStringLiteral("bild.jpg"));
    QCOMPARE(image.attribute(QStringLiteral("xlink:href-master")), QFileInfo(path).absoluteFilePath());
    // Width and height are those of the picture file, 300 by 200, not those of the 400 by 300
    // frame.
    QCOMPARE(image.attribute(QStringLiteral("width")), QStringLiteral("300"));
    QCOMPARE(image.attribute(QStringLiteral("height")), QStringLiteral("200"));
    QCOMPARE(image.attribute(QStringLiteral("useABK")), QStringLiteral("1"));

    // The rows with zoom 0 and 2e-05 end here; for them only the written form is checked, not what
    // the reader makes of it.
    if (zoom < 0.01)
        return;
    // createArea takes the page but the area is not among those added to it here, so the caller
    // has to delete it.
    ETPhotoFunArea *read = ETPhotoFunSVGRenderer::instance()->createArea(group, m_page, QDir(m_folder->path()));
    QVERIFY(read);
    auto *image2 = qobject_cast<ETPhotoFunImage *>(read);
    QCOMPARE(image2->zoom(), zoom);
    QCOMPARE(image2->offset(), offset);
    QVERIFY(image2->autoCorrection());
    // Compares pointers: for the same file the reader must arrive at the same ETImage the area was
    // given, not at a second object.
    QCOMPARE(image2->image(), area->image());
    delete read;
}

// Clip identifiers must be unique within a document that holds several pages. Each page uses four,
// one for the page itself and one for each of its three areas, so two pages give id1 to id8.
void TestSvgRenderer::clipIdentifiersKeepCounting()
{
    ETPhotoFunPage *second = m_book->pages().at(4);
    for (ETPhotoFunPage *page : {m_page, second}) {
        for (int i = 0; i < 3; ++i)
            page->addArea(new ETPhotoFunDummy(page, QRect(10 * i, 10, 100, 100), 0, true), true);
    }
    QStringList ids;
    // Appends to ids in document order and does not empty it, so a caller that wants only one
    // document's identifiers clears the list first.
    auto collect = [&ids](const QDomDocument &document) {
        const QDomNodeList clips = document.elementsByTagName(QStringLiteral("clipPath"));
        for (int i = 0; i < clips.size(); ++i)
            ids.append(clips.at(i).toElement().attribute(QStringLiteral("id")));
    };
    QDomDocument document;
    // Both pages go under one root. The returned first child would show only the first page, so
    // the identifiers are collected from the whole document.
    writtenElement(document, [&](ETXmlWriter &writer) {
        ETPhotoFunSVGRenderer::instance()->renderPage(writer, m_page, QDir(m_folder->path()));
        ETPhotoFunSVGRenderer::instance()->renderPage(writer, second, QDir(m_folder->path()));
    });
    collect(document);
    QCOMPARE(ids, QStringList({"id1", "id2", "id3", "id4", "id5", "id6", "id7", "id8"}));

    // A new document does not restart the count: after eight identifiers the next page begins with
    // id9. Only resetForTests takes it back.
    ids.clear();
    QDomDocument again;
    writtenPage(again, m_page, QDir(m_folder->path()));
    collect(again);
    QCOMPARE(ids.first(), QStringLiteral("id9"));
}

// The areas are added out of order, and the page must write them sorted by z position behind the
// background group. The same list covers the number format of the zposition attribute.
void TestSvgRenderer::areasInZOrderAfterTheBackgrounds()
{
    m_page->setTemplate(m_fixture->addTemplate(QStringLiteral("blau")), 0);
    // Whole numbers as integers up to where the shortest form turns to an exponent.
    const QList<double> zs{2.5, 1, 1000, 99999, 100000, 120000, -0.0};
    for (double z : zs) {
        auto *area = new ETPhotoFunDummy(m_page, QRect(0, 0, 100, 100), 0, true);
        m_page->addArea(area, false);
        area->setZPosition(z, false);
    }
    QDomDocument document;
    const QDomElement svg = writtenPage(document, m_page, QDir(m_folder->path()));
    QCOMPARE(svg.attribute(QStringLiteral("type")), QString::number(m_page->pageType()));
    QCOMPARE(svg.attribute(QStringLiteral("width")), QString::number(m_page->size().width()));
    QCOMPARE(svg.attribute(QStringLiteral("version")), QStringLiteral("1.1"));
    // The svg element's first child is the clipPath, so the group with the page's content is the
    // second.
    const QDomElement clipGroup = svg.firstChildElement().nextSiblingElement();
    QStringList written;
    for (QDomElement g = clipGroup.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
        written.append(g.hasAttribute(QStringLiteral("background")) ? QStringLiteral("background")
                                                                    : g.attribute(QStringLiteral("zposition")));
    // The shorter spelling wins: 100000 becomes 1e+05, five characters against six, while 120000
    // stays because 1.2e+05 would be longer. Negative zero is written as a plain 0 and sorts
    // first.
    QCOMPARE(written, QStringList({"background", "0", "1", "2.5", "1000", "99999", "1e+05", "120000"}));
}

// Covers three cases in turn: a template without a picture, a double-page picture on a right page,
// and a content type that is no single bit.
void TestSvgRenderer::backgroundGroups()
{
    // No picture behind the template: an empty part is the identity.
    ETPhotoFunTemplate *plain = m_fixture->addTemplate(QStringLiteral("ohnebild"));
    m_page->setTemplate(plain, 0);
    QDomDocument document;
    QDomElement group = writtenBackground(document, m_page->background(), 1, QDir(m_folder->path()));
    QCOMPARE(group.attribute(QStringLiteral("transform")), QStringLiteral("scale(1,1)"));
    QCOMPARE(transformAt(group, {0}), QStringLiteral("translate(0,0)"));
    QCOMPARE(group.attribute(QStringLiteral("background")), QStringLiteral("1"));
    QCOMPARE(group.attribute(QStringLiteral("templatename")), plain->key());

    // A double-page picture at a fifth of the spread's size: the right page shows its
    // right half.
    const QString templates = ETPlatformIndependent::resourceDirectory() + QStringLiteral("/photofun/templates");
    // mkpath creates missing parent folders too and also succeeds when the folder is already
    // there.
    QDir().mkpath(templates);
    const QSize pageSize = m_page->size();
    // The spread is two page widths wide, so a fifth of it is 2 * width / 5. On a page 2000 wide
    // the picture would be 800 pixels, drawn at scale 5 and moved by -400 pixels, which is one
    // whole page after scaling.
    writePicture(templates, QStringLiteral("mitbild.jpg"), QSize(2 * pageSize.width() / 5, pageSize.height() / 5));
    ETPhotoFunTemplate *pictured = m_fixture->addTemplate(QStringLiteral("mitbild"), 16);
    ETPhotoFunPage *right = m_book->pages().at(4);
    right->setTemplate(pictured, 0);
    group = writtenBackground(document, right->background(), 16, QDir(m_folder->path()));
    QCOMPARE(group.attribute(QStringLiteral("transform")), QStringLiteral("scale(5,5)"));
    QCOMPARE(transformAt(group, {0}), QStringLiteral("translate(-%1,0)").arg(pageSize.width() / 5));
    QCOMPARE(group.attribute(QStringLiteral("content_0")), QStringLiteral("1"));
    const QDomElement image = group.firstChildElement().firstChildElement();
    QCOMPARE(image.attribute(QStringLiteral("width")), QString::number(2 * pageSize.width() / 5));
    QCOMPARE(image.attribute(QStringLiteral("useABK")), QStringLiteral("0"));
    // Only the end of the link is compared, because what stands before it depends on the resource
    // directory.
    QVERIFY(image.attribute(QStringLiteral("xlink:href")).endsWith(QLatin1String("photofun/templates/mitbild.jpg")));

    // 3 is the bits 1 and 2 together and so names no content type. ignoreMessage has to be set
    // before the call; it also makes the test fail if the message does not come.
    QTest::ignoreMessage(QtCriticalMsg, "ETPhotoFunSVGRenderer::renderBackground unbekannter ContentTyp: 3");
    group = writtenBackground(document, m_page->background(), 3, QDir(m_folder->path()));
    // Runs through the ten single bits from 1 to 512. The group is still written, but none of the
    // content type attributes may be on it.
    for (int bit = 1; bit <= 512; bit *= 2)
        QVERIFY(!group.hasAttribute(ETPhotoFunSVGRenderer::contentTypeAttribute(bit)));
    QCOMPARE(group.attribute(QStringLiteral("templatename")), QString());
}

// Puts areas of every kind used here on one page, writes each one alone, sends it through text and
// compares the area read with its original. A property added to an area kind needs a value here
// that differs from its default, or a loss on the way would go unnoticed.
void TestSvgRenderer::everyKindReadBack()
{
    const QString path = writePicture(m_folder->path(), QStringLiteral("foto.jpg"));
    ETImage *picture = ETItemRegistry::imageForFile(QFileInfo(path));

    auto *image = new ETPhotoFunImage(m_page, QRect(100, 200, 600, 400), -30, true);
    m_page->addArea(image, true);
    // The move is stored divided by the zoom, -20 / 2.5 = -8 and -10 / 2.5 = -4, both whole, so
    // the offset can be compared exactly.
    image->setContent(picture, -20, -10, 2.5, false);
    image->setBorderWidth(5);
    image->setBorderColor(QColor(Qt::red));

    auto *text = new ETPhotoFunText(m_page, QRect(50, 900, 700, 200), 90, false);
    m_page->addArea(text, true);
    // The text holds both tags and entities, so one level of escaping too many or too few on the
    // way would change it.
    text->setText(QStringLiteral("<p>a &lt; b &amp;&amp; c</p>"));

    // Differs from the text above in the last argument, which is what isSpineText() reports, and
    // has no text set, so an empty text goes through the round trip as well.
    auto *spine = new ETPhotoFunText(m_page, QRect(0, 0, 60, 2000), 270, true);
    m_page->addArea(spine, true);

    ETCalendariumParameters parameters;
    parameters.setFontName(QStringLiteral("Liberation Sans"));
    parameters.setFontSize(3);
    // The bare less-than sign breaks the XML unless the writer escapes it.
    parameters.setExtraInformation(QStringLiteral("x<y"));
    parameters.setMonthOffset(2);
    auto *calendar = new ETPhotoFunCalendarium(m_page, QRect(100, 1500, 1200, 800), 0, parameters);
    m_page->addArea(calendar, true);

    auto *dummy = new ETPhotoFunDummy(m_page, QRect(900, 100, 300, 300), 45, true);
    m_page->addArea(dummy, true);
    dummy->setEditable(false);

    auto *background = new ETPhotoFunImageBackground(m_page, true, true);
    m_page->addArea(background, true);
    // The file keeps the offset in picture pixels: a whole number of them reads back exactly.
    background->setContent(picture, -16, -24, 8.0, true);

    const QDir folder(m_folder->path());
    for (ETPhotoFunArea *area : m_page->areas()) {
        QDomDocument document;
        const QDomElement group = writtenArea(document, area, folder);
        // Through text, as the file holds it.
        const QDomElement parsed = LumoTest::parseElement(QString::fromUtf8(xmlDocumentBytes(document)))
                                       .firstChildElement();
        // The copy is owned here and not added to the page, so the list being looped over keeps
        // its areas.
        std::unique_ptr<ETPhotoFunArea> read(ETPhotoFunSVGRenderer::instance()->createArea(parsed, m_page, folder));
        QVERIFY2(read, qPrintable(QString::number(area->areaType())));
        // A failed QCOMPARE leaves the test at once, so the casts of the copy further down are
        // reached only when the kinds agree.
        QCOMPARE(read->areaType(), area->areaType());
        QCOMPARE(read->positionRect(), area->positionRect());
        QCOMPARE(read->rotation(), area->rotation());
        QCOMPARE(read->zPosition(), area->zPosition());
        QCOMPARE(read->borderWidth(), area->borderWidth());
        // Validity is compared first: an area without a border colour must come back without one,
        // and only a valid colour is worth comparing by value.
        QCOMPARE(read->borderColor().isValid(), area->borderColor().isValid());
        if (area->borderColor().isValid())
            QCOMPARE(read->borderColor(), area->borderColor());
        QCOMPARE(read->isEditable(), area->isEditable());
        QCOMPARE(read->image(), area->image());
        if (auto *original = qobject_cast<ETPhotoFunText *>(area)) {
            auto *copy = qobject_cast<ETPhotoFunText *>(read.get());
            QCOMPARE(copy->text(), original->text());
            QCOMPARE(copy->isSpineText(), original->isSpineText());
        }
        if (auto *original = qobject_cast<ETPhotoFunImage *>(area)) {
            auto *copy = qobject_cast<ETPhotoFunImage *>(read.get());
            QCOMPARE(copy->zoom(), original->zoom());
            QCOMPARE(copy->offset(), original->offset());
            QCOMPARE(copy->autoCorrection(), original->autoCorrection());
        }
        if (auto *original = qobject_cast<ETPhotoFunImageBackground *>(area)) {
            auto *copy = qobject_cast<ETPhotoFunImageBackground *>(read.get());
            QCOMPARE(copy->zoom(), original->zoom());
            QCOMPARE(copy->offset(), original->offset());
            QCOMPARE(copy->isOnSpread(), true);
            QCOMPARE(copy->autoCorrection(), true);
        }
        if (auto *original = qobject_cast<ETPhotoFunCalendarium *>(area)) {
            auto *copy = qobject_cast<ETPhotoFunCalendarium *>(read.get());
            QCOMPARE(copy->parameters().fontName(), original->parameters().fontName());
            QCOMPARE(copy->parameters().extraInformation(), QStringLiteral("x<y"));
            QCOMPARE(copy->parameters().monthOffset(), 2);
        }
        // Areas come out of the reader with their notification off.
        QVERIFY(!read->updatesEnabled());
    }
}

// Once a map of prepared files is passed, the group describes a finished picture: scale and move
// are 0 and there is no link to the master. This holds for the area missing from the map as well.
void TestSvgRenderer::preparedFilesCopy()
{
    const QString path = writePicture(m_folder->path(), QStringLiteral("foto.jpg"));
    QTemporaryDir order;
    const QString preparedPath = writePicture(order.path(), QStringLiteral("00000007.jpg"), QSize(120, 80));
    auto *listed = new ETPhotoFunImage(m_page, QRect(0, 0, 400, 300), 0, true);
    auto *unlisted = new ETPhotoFunImage(m_page, QRect(500, 0, 400, 300), 0, true);
    for (ETPhotoFunImage *area : {listed, unlisted}) {
        m_page->addArea(area, true);
        area->setContent(ETItemRegistry::imageForFile(QFileInfo(path)), -30, -40, 1.5, false);
    }
    ETPreparedFiles prepared;
    // The map is keyed by the area itself, so two areas showing the same picture can have
    // different prepared files, or one of them none.
    prepared.insert(listed, preparedPath);

    QDomDocument document;
    const QDomElement group = writtenArea(document, listed, QDir(order.path()), &prepared);
    QCOMPARE(transformAt(group, {0, 1, 0}), QStringLiteral("scale(0,0)"));
    QCOMPARE(transformAt(group, {0, 1, 0, 0}), QStringLiteral("translate(0,0)"));
    const QDomElement image = imageOf(group);
    QCOMPARE(image.attribute(QStringLiteral("xlink:href")), QStringLiteral("00000007.jpg"));
    // 120 is the width of the prepared file; the picture set on the area is 300 wide.
    QCOMPARE(image.attribute(QStringLiteral("width")), QStringLiteral("120"));
    QVERIFY(!image.hasAttribute(QStringLiteral("xlink:href-master")));

    // Uses a document of its own, because group still belongs to the first one and is read back
    // below.
    QDomDocument second;
    const QDomElement other = writtenArea(second, unlisted, QDir(order.path()), &prepared);
    QCOMPARE(transformAt(other, {0, 1, 0}), QStringLiteral("scale(0,0)"));
    QVERIFY(!imageOf(other).hasAttribute(QStringLiteral("xlink:href-master")));

    // Read from the order folder, the prepared picture is fitted into its frame.
    std::unique_ptr<ETPhotoFunArea> read(
        ETPhotoFunSVGRenderer::instance()->createArea(group, m_page, QDir(order.path())));
    QVERIFY(read);
    auto *fitted = qobject_cast<ETPhotoFunImage *>(read.get());
    QCOMPARE(fitted->image()->fileInfo().fileName(), QStringLiteral("00000007.jpg"));
    QVERIFY(fitted->zoom() > 0);
    // The written scale of 0 is not taken over as zoom; the reader works out the one that fits
    // picture and frame instead.
    QCOMPARE(fitted->zoom(), fitted->fitZoom(true));
}

// The size written for a prepared file is its header's, read at once whatever else it holds.
void TestSvgRenderer::preparedSizeFromTheHeader()
{
    const QString path = writePicture(m_folder->path(), QStringLiteral("foto.jpg"));
    QTemporaryDir order;
    const QString preparedPath = order.filePath(QStringLiteral("00000009.png"));
    QVERIFY(LumoTest::writeFile(preparedPath, PictureFixture::textChunkPng()));
    auto *area = new ETPhotoFunImage(m_page, QRect(0, 0, 400, 300), 0, true);
    m_page->addArea(area, true);
    area->setContent(ETItemRegistry::imageForFile(QFileInfo(path)), 0, 0, 1.0, false);
    ETPreparedFiles prepared;
    prepared.insert(area, preparedPath);
    QDomDocument document;
    const QDomElement image = imageOf(writtenArea(document, area, QDir(order.path()), &prepared));
    // The area's own picture is 300 by 200, so a size of 1 by 1 can only come from the prepared
    // file.
    QCOMPARE(image.attribute(QStringLiteral("width")), QStringLiteral("1"));
    QCOMPARE(image.attribute(QStringLiteral("height")), QStringLiteral("1"));
}

// Each row holds a group, whether createArea must still return an area, and the warning expected.
// Broken numbers are tolerated where a usable value can replace them; a frame without a proper
// size, an unknown kind or a picture that is not found ends in no area.
void TestSvgRenderer::hostileAreaGroups_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("expectArea");
    QTest::addColumn<QString>("warning");

    // Names the file that hostileAreaGroups writes before reading, so rows using it fail or pass
    // by their numbers and not for lack of a picture.
    const QString image = QStringLiteral("<image xlink:href=\"foto.jpg\" width=\"300\" height=\"200\"/>");
    const QString imageContent = pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"), image);
    QTest::newRow("zero width") << areaGroupXml(QStringLiteral("areatype=\"16\""), 0, 100, QStringLiteral("<rect/>"))
                                << false << QString();
    QTest::newRow("negative height")
        << areaGroupXml(QStringLiteral("areatype=\"16\""), 100, -5, QStringLiteral("<rect/>")) << false << QString();
    // The helper takes int, so the text is changed afterwards. 99999999999 exceeds the int maximum
    // of 2147483647 and must not wrap round to some usable width.
    QTest::newRow("width beyond int")
        << areaGroupXml(QStringLiteral("areatype=\"16\""), 100, 100, QStringLiteral("<rect/>"))
               .replace(QStringLiteral("width=\"100\""), QStringLiteral("width=\"99999999999\""))
        << false << QString();
    QTest::newRow("unknown type") << areaGroupXml(QStringLiteral("areatype=\"64\""), 100, 100, QStringLiteral("<x/>"))
                                  << false << "ETPhotoFunSVGRenderer::createArea areaType=64 unbekannt.";
    // A missing areatype reads as 0, which is no kind, and so takes the same path as an unknown
    // number.
    QTest::newRow("no type") << areaGroupXml(QString(), 100, 100, QStringLiteral("<x/>")) << false
                             << "ETPhotoFunSVGRenderer::createArea areaType=0 unbekannt.";
    // An image area may be an empty frame, so having no image element is no error. The next row
    // shows the opposite for a picture background, which is nothing without its picture and is
    // dropped without a warning.
    QTest::newRow("image without picture")
        << areaGroupXml(QStringLiteral("areatype=\"2\""), 100, 100,
                        pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"), QString()))
        << true << QString();
    QTest::newRow("background without picture")
        << areaGroupXml(QStringLiteral("areatype=\"32\""), 100, 100,
                        pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"), QString()))
        << false << QString();
    // Here a picture is named but not there, which is different from an empty frame: no area comes
    // back and a warning is given.
    QTest::newRow("missing picture file")
        << areaGroupXml(QStringLiteral("areatype=\"2\""), 100, 100,
                        pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"),
                                       QStringLiteral("<image xlink:href=\"weg.jpg\"/>")))
        << false << "createImageArea";
    QTest::newRow("missing background file")
        << areaGroupXml(QStringLiteral("areatype=\"32\""), 100, 100,
                        pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"),
                                       QStringLiteral("<image/>")))
        << false << "createImageBackgroundArea";
    // 1e400 and -1e999 lie beyond the range of a double. The area is kept, but z position, border
    // width and zoom must end up as usable numbers.
    QTest::newRow("nan zoom, infinite offset")
        << areaGroupXml(QStringLiteral("areatype=\"2\" zposition=\"nan\" sizeborder=\"1e400\""), 100, 100,
                        pictureContent(QStringLiteral("scale(nan,nan)"), QStringLiteral("translate(inf,-1e999)"),
                                       image))
        << true << QString();
    // The offset is the move times the zoom, and 2147483647 * 1e300 is far beyond an int, so the
    // reader has to limit it before converting.
    QTest::newRow("huge zoom") << areaGroupXml(QStringLiteral("areatype=\"2\""), 100, 100,
                                               pictureContent(QStringLiteral("scale(1e300,1)"),
                                                              QStringLiteral("translate(2147483647,5)"), image))
                               << true << QString();
    // Both transforms break off before the closing bracket. The size comes from the rect, so the
    // text area can still be built.
    QTest::newRow("truncated transforms")
        << areaGroupXml(QStringLiteral("areatype=\"4\" transform=\"translate(12\""), 100, 100,
                        QStringLiteral("<text>t</text>"), QStringLiteral("rotate("))
        << true << QString();
    // Without children there is no rect and therefore no size, so even a known kind gives no area.
    QTest::newRow("empty group") << QStringLiteral("<g areatype=\"2\"/>") << false << QString();
    QTest::newRow("text without child") << areaGroupXml(QStringLiteral("areatype=\"4\""), 100, 100, QString()) << true
                                        << QString();
    Q_UNUSED(imageContent);
}

void TestSvgRenderer::hostileAreaGroups()
{
    QFETCH(QString, xml);
    QFETCH(bool, expectArea);
    QFETCH(QString, warning);
    writePicture(m_folder->path(), QStringLiteral("foto.jpg"));
    // The warning column is plain text with dots in it, so it is escaped. The pattern may match
    // anywhere in the message, which is why a row can give just a part such as createImageArea.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    const QDomElement group = LumoTest::parseElement(xml);
    QVERIFY(!group.isNull());
    std::unique_ptr<ETPhotoFunArea> area(
        ETPhotoFunSVGRenderer::instance()->createArea(group, m_page, QDir(m_folder->path())));
    // Rows that expect no area are done after this comparison; the rest go on to the range checks.
    QCOMPARE(bool(area), expectArea);
    if (!area)
        return;
    QVERIFY(area->size().isValid());
    QVERIFY(qIsFinite(area->zPosition()));
    QVERIFY(area->borderWidth() >= 0);
    if (auto *image = qobject_cast<ETPhotoFunImage *>(area.get()))
        QVERIFY(qIsFinite(image->zoom()));
}

// Whatever folders a link names, only its last part counts and is looked up in the image folder. A
// file of the same name lies in both folders, so the path found tells which one was opened.
void TestSvgRenderer::pictureNamesStayInTheImageFolder()
{
    QTemporaryDir outside;
    writePicture(outside.path(), QStringLiteral("geheim.jpg"));
    const QString inside = writePicture(m_folder->path(), QStringLiteral("geheim.jpg"));
    // The four forms are an absolute path, steps upwards, and the same two with backslashes, which
    // have to be split even where the platform does not treat them as separators.
    const QStringList hrefs{outside.filePath(QStringLiteral("geheim.jpg")), QStringLiteral("../../geheim.jpg"),
                            QStringLiteral("C:\\Bilder\\geheim.jpg"), QStringLiteral("..\\geheim.jpg")};
    for (const QString &href : hrefs) {
        const QString xml =
            areaGroupXml(QStringLiteral("areatype=\"2\""), 100, 100,
                         pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"),
                                        QStringLiteral("<image xlink:href=\"%1\"/>").arg(href.toHtmlEscaped())));
        std::unique_ptr<ETPhotoFunArea> area(
            ETPhotoFunSVGRenderer::instance()->createArea(LumoTest::parseElement(xml), m_page, QDir(m_folder->path())));
        QVERIFY2(area && area->image(), qPrintable(href));
        QCOMPARE(area->image()->fileInfo().absoluteFilePath(), QFileInfo(inside).absoluteFilePath());
    }
    // A name that is only a folder step finds nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("createImageArea konnte Datei")));
    // The last part of a/.. is itself a step to a parent folder, so no file name is left to look
    // up.
    const QString dots = areaGroupXml(QStringLiteral("areatype=\"2\""), 100, 100,
                                      pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"),
                                                     QStringLiteral("<image xlink:href=\"a/..\"/>")));
    QVERIFY(!ETPhotoFunSVGRenderer::instance()->createArea(LumoTest::parseElement(dots), m_page,
                                                           QDir(m_folder->path())));
}

// The words in capitals are placeholders, because the temporary folders get their paths only when
// the test runs; originalLinks puts the real paths in.
void TestSvgRenderer::originalLinks_data()
{
    QTest::addColumn<QString>("master");
    QTest::addColumn<bool>("linked");
    QTest::newRow("absolute picture") << "ORIGINAL" << true;
    QTest::newRow("itself") << "SELF" << false;
    // A file of this name does exist in the other folder, but a master link counts only as an
    // absolute path.
    QTest::newRow("relative name") << "original.jpg" << false;
    QTest::newRow("missing file") << "/nicht/da/original.jpg" << false;
    QTest::newRow("not a picture") << "TEXTFILE" << false;
    // This path exists and is absolute, yet it is no regular file, and reading it would never come
    // to an end.
    QTest::newRow("device") << "/dev/zero" << false;
    QTest::newRow("folder") << "FOLDER" << false;
}

// A master link is followed only if it leads to another existing picture. Otherwise the area still
// loads its own picture, and the link is dropped without giving up the area.
void TestSvgRenderer::originalLinks()
{
    QFETCH(QString, master);
    QFETCH(bool, linked);
    const QString picture = writePicture(m_folder->path(), QStringLiteral("kopie.jpg"));
    QTemporaryDir elsewhere;
    const QString original = writePicture(elsewhere.path(), QStringLiteral("original.jpg"));
    LumoTest::writeFile(elsewhere.filePath(QStringLiteral("notiz.txt")), "text");
    // Replacing is case-sensitive, so ORIGINAL is filled in while the row with the lower-case
    // relative name stays as it is.
    master.replace(QStringLiteral("ORIGINAL"), original);
    master.replace(QStringLiteral("SELF"), picture);
    master.replace(QStringLiteral("TEXTFILE"), elsewhere.filePath(QStringLiteral("notiz.txt")));
    master.replace(QStringLiteral("FOLDER"), elsewhere.path());
    const QString xml = areaGroupXml(
        QStringLiteral("areatype=\"2\""), 100, 100,
        pictureContent(QStringLiteral("scale(1,1)"), QStringLiteral("translate(0,0)"),
                       QStringLiteral("<image xlink:href=\"kopie.jpg\" xlink:href-master=\"%1\"/>").arg(master)));
    std::unique_ptr<ETPhotoFunArea> area(
        ETPhotoFunSVGRenderer::instance()->createArea(LumoTest::parseElement(xml), m_page, QDir(m_folder->path())));
    QVERIFY(area && area->image());
    // Without a link originalImage() gives the picture itself and not null, which is what the else
    // branch compares.
    ETImage *found = area->image()->originalImage();
    if (linked)
        QCOMPARE(found->fileInfo().absoluteFilePath(), QFileInfo(original).absoluteFilePath());
    else
        QCOMPARE(found, area->image());
}

void TestSvgRenderer::templatesOfThePage()
{
    ETPhotoFunTemplate *old = m_fixture->addTemplate(QStringLiteral("alt"));
    // The total size appears in the key used below: name, width and height make alt,2100,2970.
    old->setTotalSize(QSize(2100, 2970));
    old->setTheme(QStringLiteral("normal"));
    // Registered only after size and theme are set, since the key the page reader looks for is
    // made up of them.
    DocumentFixture::registerTemplate(old);
    ETPhotoFunTemplate *content = m_fixture->addTemplate(QStringLiteral("inhalt"), 16);
    content->setTheme(QStringLiteral("normal"));
    DocumentFixture::registerTemplate(content);

    // The background's three-part key gets the theme; the same form under content_0 is
    // looked up unchanged and finds nothing.
    const QString xml = QStringLiteral(
        "<svg><clipPath id=\"id1\"><rect/></clipPath><g clip-path=\"url(#id1)\">"
        "<g background=\"1\" templatename=\"alt,2100,2970\"/>"
        "<g content_0=\"1\" templatename=\"inhalt,-1,-1\"/></g></svg>");
    ETPhotoFunSVGRenderer::instance()->readPageFromSvg(LumoTest::parseElement(xml), m_book->pageListModel(), m_page,
                                                        QDir(m_folder->path()), QDir(m_folder->path()));
    QCOMPARE(m_page->background()->templateForType(1), old);
    QVERIFY(!m_page->background()->templateForType(16));

    // With the full key() in the file the same template is found under content_0, so the miss
    // above was due to the short key and not to the template.
    const QString exact = QStringLiteral(
        "<svg><clipPath id=\"id1\"><rect/></clipPath><g clip-path=\"url(#id1)\">"
        "<g content_0=\"1\" templatename=\"%1\"/></g></svg>")
                              .arg(content->key());
    ETPhotoFunSVGRenderer::instance()->readPageFromSvg(LumoTest::parseElement(exact), m_book->pageListModel(), m_page,
                                                        QDir(m_folder->path()), QDir(m_folder->path()));
    QCOMPARE(m_page->background()->templateForType(16), content);
}

// No template is set on the page, so its clipped group begins with an area. A reader that took the
// first group for a background without checking would return one area instead of two.
void TestSvgRenderer::pageWithoutBackgroundKeepsItsFirstArea()
{
    for (int i = 0; i < 2; ++i)
        m_page->addArea(new ETPhotoFunDummy(m_page, QRect(100 * i, 0, 90, 90), 0, true), true);
    QDomDocument document;
    const QDomElement svg = writtenPage(document, m_page, QDir(m_folder->path()));
    ETPhotoFunPage *target = m_book->pages().at(4);
    // Reads into another page, so the two areas counted there can only come from the svg element.
    ETPhotoFunSVGRenderer::instance()->readPageFromSvg(svg, m_book->pageListModel(), target, QDir(m_folder->path()),
                                                        QDir(m_folder->path()));
    QCOMPARE(target->areas().size(), 2);
    QCOMPARE(target->areas().at(0)->positionRect(), QRect(0, 0, 90, 90));
}

// A null element stands for a page that the file does not have. Reading it removes the areas
// already on the page but leaves the template set before in place.
void TestSvgRenderer::missingPageElementEmptiesThePage()
{
    ETPhotoFunTemplate *blue = m_fixture->addTemplate(QStringLiteral("blau"));
    m_page->setTemplate(blue, 0);
    m_page->addArea(new ETPhotoFunDummy(m_page, QRect(0, 0, 90, 90), 0, true), true);
    ETPhotoFunSVGRenderer::instance()->readPageFromSvg(QDomElement(), m_book->pageListModel(), m_page,
                                                        QDir(m_folder->path()), QDir(m_folder->path()));
    QVERIFY(m_page->areas().hasNoContent());
    QCOMPARE(m_page->background()->templateForType(1), blue);
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it is included
// here, after the full class definition it needs.
LUMO_TEST(TestSvgRenderer)
#include "tst_svgrenderer.moc"
