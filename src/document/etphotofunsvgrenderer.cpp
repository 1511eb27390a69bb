/*
 * Writes the pages of a project as SVG through a stream writer and rebuilds pages from the parsed
 * XML. Writing puts a clip path and a clip group into the page element, then one group per
 * background template and one per area; reading finds the parts by position in that nesting, so
 * both sides must change together. Between the outermost beginDocument and endDocument the one
 * shared instance answers file questions from a handed-over picture table, remembers template
 * paths and collects the names of written images. The clip path counter runs on across pages and
 * documents.
 */
#include "document/etphotofunsvgrenderer.h"

#include "core/etlogging.h"
#include "core/etrelativepath.h"
#include "core/etxmlhelpers.h"
#include "core/etxmltree.h"
#include "core/etxmlwriter.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpicturelayout.h"
#include "document/etphotofuntext.h"
#include "document/etprojectnumbers.h"
#include "items/etimage.h"
#include "items/etimageloader.h"
#include "items/etitemregistry.h"
#include "platform/imaging/etpictureheader.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Ties one background content bit to the flag attribute that marks its group. The same table
// serves writing, lookup in both directions and telling background groups from areas, so a type
// missing from it would have its group read as an area.
struct SvgContentType {
    int bit;
    const char *attribute;
};

// Written in ascending bit order.
constexpr std::array<SvgContentType, 10> svgContentTypes{{
    {ETPhotoFunBackground::ContentBackground, "background"},
    {ETPhotoFunBackground::ForegroundMask, "content_foreground_mask"},
    {ETPhotoFunBackground::ContentFullPage, "content_full_page"},
    {ETPhotoFunBackground::ContentGreetingCard, "content_greetingcard"},
    {ETPhotoFunBackground::Content0, "content_0"},
    {ETPhotoFunBackground::Content1, "content_1"},
    {ETPhotoFunBackground::Content2, "content_2"},
    {ETPhotoFunBackground::Content3, "content_3"},
    {ETPhotoFunBackground::Content4, "content_4"},
    {ETPhotoFunBackground::BackgroundMask, "content_background_mask"},
}};

// The contents after the background, in the order they are applied on reading.
constexpr std::array<const char *, 9> svgContentReadOrder{{
    "content_foreground_mask",
    "content_greetingcard",
    "content_full_page",
    "content_0",
    "content_1",
    "content_2",
    "content_3",
    "content_4",
    "content_background_mask",
}};

// Returns string literals, so the pointer may be handed on freely; writeImage gives a null pointer
// the separate meaning that the attribute is left out.
const char *svgFlag(bool value)
{
    return value ? "1" : "0";
}

// A short attribute value ("translate(12,-4)", "scale(1,1)") put together in place: a page
// of a large book writes hundreds of them, and QString::arg takes the heap for each.
class SvgValue
{
public:
    // Appends the whole text or, when the rest of the buffer is too small, nothing of it.
    SvgValue &operator<<(const char *text)
    {
        const size_t length = std::strlen(text);
        // m_size never exceeds the buffer size, so the unsigned subtraction cannot wrap round.
        if (length <= sizeof m_text - m_size) {
            std::memcpy(m_text + m_size, text, length);
            m_size += length;
        }
        return *this;
    }
    SvgValue &operator<<(qint64 value)
    {
        // std::to_chars ignores the locale, so no grouping signs get into the file. When the
        // number does not fit it reports an error and m_size stays, which leaves the text before
        // it intact.
        const std::to_chars_result written = std::to_chars(m_text + m_size, m_text + sizeof m_text, value);
        if (written.ec == std::errc())
            m_size = size_t(written.ptr - m_text);
        return *this;
    }
    SvgValue &operator<<(int value) { return *this << qint64(value); }
    // As QString::number(value, 'g', precision) writes it, for precision 6 or the shortest.
    SvgValue &number(double value, int precision)
    {
        // A whole number of up to five digits reads the same in both precisions the file
        // uses and as an integer (from 100000 on the shortest form may be "1e+05").
        if (std::abs(value) < 1e5 && value == std::trunc(value))
            return *this << qint64(value);
        // The temporary Latin-1 bytes live until the end of the statement, and by then their
        // characters have been copied into the buffer. A value of 0.123456789 at precision 6
        // becomes 0.123457.
        return *this << QString::number(value, 'g', precision).toLatin1().constData();
    }
    // Points into this object, so the view may be used only while the SvgValue exists. The callers
    // pass it on within the statement that builds the value.
    QLatin1StringView view() const { return QLatin1StringView(m_text, qsizetype(m_size)); }

private:
    // Not terminated by a zero character; m_size alone tells how much of it is filled.
    char m_text[120];
    size_t m_size = 0;
};

SvgValue svgTranslate(int x, int y)
{
    SvgValue value;
    value << "translate(" << x << "," << y << ")";
    return value;
}

// Writes both factors with six significant digits, so a zoom of 0.12345678 comes back from the
// file as 0.123457.
SvgValue svgScale(double x, double y)
{
    SvgValue value;
    value << "scale(";
    value.number(x, 6) << ",";
    value.number(y, 6) << ")";
    return value;
}

// The text between the first "(" and the first "," (or ")" when no comma follows).
QStringView svgFirstArgument(QStringView transform)
{
    // "rotate(90,400,300)" gives "90" and "scale(2)" gives "2". The result is a view into the
    // argument, whose characters must outlive it.
    const qsizetype open = transform.indexOf(QLatin1Char('('));
    if (open < 0)
        return QStringView();
    qsizetype end = transform.indexOf(QLatin1Char(','), open + 1);
    if (end < 0)
        end = transform.indexOf(QLatin1Char(')'), open + 1);
    if (end < 0)
        return QStringView();
    return transform.sliced(open + 1, end - open - 1);
}

// A picture name from a file: its last component at "/" or "\", never a folder step.
QString svgPictureName(const QString &href)
{
    // lastIndexOf gives -1 for a missing separator, so a plain name is taken from position 0 and
    // stays whole. Taking the larger of both positions handles mixed separators: "a/b\c.jpg" gives
    // "c.jpg", and a trailing separator gives an empty name.
    const qsizetype cut = std::max(href.lastIndexOf(QLatin1Char('/')), href.lastIndexOf(QLatin1Char('\\')));
    const QString name = href.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

ETXmlElement svgFirstChildElement(const ETXmlElement &element)
{
    return element.firstChildElement();
}

// The first child element that carries the flag attribute as "1".
ETXmlElement svgChildWithFlag(const ETXmlElement &parent, QLatin1StringView flag)
{
    // Looks at direct children and stops at the first match, so a second group with the same flag
    // is not reached. The value must be exactly "1".
    for (ETXmlElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.attributeView(flag) == u"1")
            return child;
    }
    return ETXmlElement();
}

// The picture size an image element was written with; 0 by 0 when it names none.
QSize svgStoredPictureSize(const ETXmlElement &image)
{
    // The zero default matters to reconcileStoredSize, which leaves a placement alone when no
    // stored size is known.
    return QSize(ETProjectNumbers::intAttribute(image, QStringLiteral("width"), 0),
                 ETProjectNumbers::intAttribute(image, QStringLiteral("height"), 0));
}

// Matches one exact bit, so a combination of bits or an unknown type gives null, which the caller
// has to expect.
const char *svgContentTypeAttribute(int contentType)
{
    for (const SvgContentType &type : svgContentTypes) {
        if (type.bit == contentType)
            return type.attribute;
    }
    return nullptr;
}

// The inverse of svgContentTypeAttribute, with 0 for an unknown name. The names in
// svgContentReadOrder are all in the table, so reading a page does not meet that 0.
int svgContentTypeOf(const char *attribute)
{
    for (const SvgContentType &type : svgContentTypes) {
        if (qstrcmp(type.attribute, attribute) == 0)
            return type.bit;
    }
    return 0;
}

bool svgIsBackgroundGroup(const ETXmlElement &element)
{
    for (const SvgContentType &type : svgContentTypes) {
        if (element.attributeView(QLatin1StringView(type.attribute)) == u"1")
            return true;
    }
    return false;
}

ETPhotoFunSVGRenderer *svgRendererInstance = nullptr;

// The picture file an image's "xlink:href" names in the image folder; an empty name when
// it names none.
QFileInfo svgPictureFile(const ETXmlElement &image, const QDir &imageFolder, QString *name)
{
    // A missing reference is looked up under the substitute name. A reference that ends in a
    // separator leaves the name empty while the returned path still uses the substitute, so a
    // warning has a path to show; callers must test the name before they use the file.
    QString href = image.attribute(QStringLiteral("xlink:href"));
    if (href.isEmpty())
        href = QStringLiteral("unbekannt.jpeg");
    *name = svgPictureName(href);
    return QFileInfo(imageFolder.filePath(name->isEmpty() ? QStringLiteral("unbekannt.jpeg") : *name));
}

// The original an image's "xlink:href-master" names, when that is an absolute path of a
// picture file; an empty file information otherwise (nothing is looked at).
QFileInfo svgMasterFile(const ETXmlElement &image)
{
    // These checks work on the text of the path. The suffix is put into lower case first, so "JPG"
    // and "jpg" are treated alike.
    const QFileInfo master(image.attribute(QStringLiteral("xlink:href-master")));
    if (master.filePath().isEmpty() || !master.isAbsolute() || !ETImageLoader::canLoad(master.suffix().toLower()))
        return QFileInfo();
    return master;
}

}

ETPhotoFunSVGRenderer *ETPhotoFunSVGRenderer::instance()
{
    // Created on the first call and shared from then on, which is why clip numbers and an open
    // document carry over from one caller to the next.
    if (!svgRendererInstance)
        svgRendererInstance = new ETPhotoFunSVGRenderer;
    return svgRendererInstance;
}

void ETPhotoFunSVGRenderer::resetForTests()
{
    // The next clip path gets the number 1 again, which makes written output repeatable. An open
    // document and its tables are left as they are.
    instance()->m_clipCounter = 0;
}

QString ETPhotoFunSVGRenderer::contentTypeAttribute(int contentType)
{
    // The lookup gives null for an unknown type, which turns into an empty string here.
    return QLatin1String(svgContentTypeAttribute(contentType));
}

// Writes the page attributes, the template groups and then the areas. An SVG viewer paints in
// document order, so the areas come out above the templates. The page and its background must
// exist.
void ETPhotoFunSVGRenderer::renderPage(ETXmlWriter &writer, const ETPhotoFunPage *page, const QDir &folder,
                                       const ETPreparedFiles *prepared, const ETPictureFiles *pictureFiles)
{
    writer.startElement(QLatin1StringView("svg"));
    const QSize size = page->size();
    writer.attribute(QLatin1StringView("xmlns"), QLatin1StringView("http://www.w3.org/2000/svg"));
    writer.attribute(QLatin1StringView("xmlns:xlink"), QLatin1StringView("http://www.w3.org/1999/xlink"));
    writer.attribute(QLatin1StringView("version"), QLatin1StringView("1.1"));
    writer.attribute(QLatin1StringView("height"), size.height());
    writer.attribute(QLatin1StringView("width"), size.width());
    writer.attribute(QLatin1StringView("pagenr"), page->pageNumber());
    writer.attribute(QLatin1StringView("type"), page->pageType());

    // The argument is evaluated first, so the clip path stands before the group that refers to it.
    // readPageFromSvg skips the first child and takes the second as the clip group, and relies on
    // this order.
    startClipGroup(writer, writeClipPath(writer, size.width(), size.height()));
    for (const SvgContentType &type : svgContentTypes) {
        // A type whose template is not installed is written too; otherwise opening and saving a
        // project on such a computer would lose the template's name.
        if (page->background()->templateForType(type.bit) || page->background()->hasMissingTemplate(type.bit))
            renderBackground(writer, page->background(), type.bit, folder, prepared);
    }
    for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::AllTypes).sortedByZPosition())
        renderArea(writer, area, folder, prepared, pictureFiles);
    // Closes the clip group that startClipGroup left open; the next call closes the page element.
    writer.endElement();
    writer.endElement();
}

void ETPhotoFunSVGRenderer::beginDocument(QStringList *writtenImages, const ETProjectPictures *pictures)
{
    // Calls may nest, and the outermost one alone sets the list and the table; the arguments of
    // inner calls are ignored. The table is copied, but the list is kept as a pointer and must
    // live until the matching endDocument.
    if (m_documentDepth++ == 0) {
        m_writtenImages = writtenImages;
        if (pictures)
            m_pictures = *pictures;
    }
}

void ETPhotoFunSVGRenderer::endDocument()
{
    // A call without a matching beginDocument does nothing, so the depth cannot become negative.
    // Dropping the tables with the outermost call makes the next document look at the files
    // afresh.
    if (m_documentDepth > 0 && --m_documentDepth == 0) {
        m_templateFiles.clear();
        m_pictures = ETProjectPictures();
        m_writtenImages = nullptr;
    }
}

void ETPhotoFunSVGRenderer::lookAtPictures(const ETXmlElement &root, const QDir &imageFolder,
                                           ETProjectPictures *pictures, QStringList *photos)
{
    // Every image below the root, wherever it stands (a look too many costs a listing at
    // most), level by level: the pages' pictures in the order of the pages.
    QList<ETXmlElement> elements{root};
    // Starts with the paths already listed, so repeated calls with the same list add no
    // duplicates.
    QSet<QString> taken(photos->cbegin(), photos->cend());
    for (qsizetype next = 0; next < elements.size(); ++next) {
        // Taken as a copy, because appending the children below can move the list's storage and
        // would leave a reference dangling.
        const ETXmlElement element = elements.at(next);
        for (ETXmlElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            elements.append(child);
        // The test comes after the children have been queued, so images below elements of other
        // names are reached too.
        if (!element.hasName(u"image"))
            continue;
        QString name;
        const QFileInfo file = svgPictureFile(element, imageFolder, &name);
        // The file name is checked first, since an empty one comes with a substitute path that
        // must not be listed.
        if (name.isEmpty() || !pictures->isFile(file))
            continue;
        if (!taken.contains(file.absoluteFilePath())) {
            taken.insert(file.absoluteFilePath());
            photos->append(file.absoluteFilePath());
        }
        const QFileInfo master = svgMasterFile(element);
        // The answer is dropped. The call just puts the question to the same table that
        // beginDocument can take over and isFile later asks.
        if (!master.filePath().isEmpty())
            pictures->isFile(master);
    }
}

// Outside a document the file system is asked directly. Within one, the answer comes from the
// table, which may have been filled by lookAtPictures beforehand.
bool ETPhotoFunSVGRenderer::isFile(const QFileInfo &file)
{
    if (m_documentDepth == 0)
        return file.isFile();
    return m_pictures.isFile(file);
}

// Within a document each template's path is worked out once and kept under the template's address.
// The templates must therefore stay in place until endDocument, which clears the table so that a
// later template at a reused address gets no old path.
QString ETPhotoFunSVGRenderer::templateFilePath(const ETPhotoFunTemplate *photoFunTemplate)
{
    if (m_documentDepth == 0)
        return photoFunTemplate->templateFileInfo().absoluteFilePath();
    auto it = m_templateFiles.find(photoFunTemplate);
    if (it == m_templateFiles.end())
        it = m_templateFiles.insert(photoFunTemplate, photoFunTemplate->templateFileInfo().absoluteFilePath());
    return it.value();
}

int ETPhotoFunSVGRenderer::writeClipPath(ETXmlWriter &writer, int width, int height)
{
    // Counting before use makes the first number 1. Ids stay distinct across the pages written by
    // the instance, as long as the counter is not reset between them.
    const int id = ++m_clipCounter;
    writer.startElement(QLatin1StringView("clipPath"));
    writer.attribute(QLatin1StringView("id"), (SvgValue() << "id" << id).view());
    writer.startElement(QLatin1StringView("rect"));
    // The clip lies in the coordinates of the surrounding group, so it starts at 0. For an area,
    // its width and height are where createArea gets the size from; the position stands in the
    // group's translation.
    writer.attribute(QLatin1StringView("x"), 0);
    writer.attribute(QLatin1StringView("y"), 0);
    writer.attribute(QLatin1StringView("height"), height);
    writer.attribute(QLatin1StringView("width"), width);
    writer.endElement();
    writer.endElement();
    return id;
}

// Leaves the group open: what the caller writes next is clipped, and the caller must end the
// element. Number 7 gives "url(#id7)", matching the id from writeClipPath.
void ETPhotoFunSVGRenderer::startClipGroup(ETXmlWriter &writer, int id)
{
    writer.startElement(QLatin1StringView("g"));
    writer.attribute(QLatin1StringView("clip-path"), (SvgValue() << "url(#id" << id << ")").view());
}

// Maps the part of the template picture meant for this page onto the whole page. With a page of
// 2100 by 2970 units and a part of 1050 by 1485 pixels starting at x = 1050, the outer group gets
// scale(2,2) and the inner one translate(-1050,0).
void ETPhotoFunSVGRenderer::renderBackground(ETXmlWriter &writer, const ETPhotoFunBackground *background,
                                             int contentType, const QDir &folder, const ETPreparedFiles *prepared)
{
    const ETPhotoFunTemplate *photoFunTemplate = background->templateForType(contentType);
    const QSize pictureSize = photoFunTemplate ? photoFunTemplate->backgroundImage().size() : QSize();
    // Without an installed template the invalid size goes in here; the check for an empty part
    // below covers a result without extent.
    const QRect source = background->templateRect(pictureSize);
    const QSize pageSize = background->size();
    // A part of no size has no scale: it is written as the identity.
    const bool empty = source.width() <= 0 || source.height() <= 0;
    const double sx = empty ? 1.0 : double(pageSize.width()) / source.width();
    const double sy = empty ? 1.0 : double(pageSize.height()) / source.height();

    writer.startElement(QLatin1StringView("g"));
    writer.attribute(QLatin1StringView("transform"), svgScale(sx, sy).view());
    const char *flag = svgContentTypeAttribute(contentType);
    // renderPage passes types from the table alone, so this branch is for other callers. The group
    // is still written, just without a flag.
    if (!flag)
        qCritical().noquote() << QStringLiteral("ETPhotoFunSVGRenderer::renderBackground unbekannter ContentTyp: %1")
                                     .arg(contentType);
    else
        writer.attribute(QLatin1StringView(flag), QLatin1StringView("1"));
    // A template that is not installed goes back under the name it was read with.
    writer.attribute(QLatin1StringView("templatename"),
                     photoFunTemplate ? photoFunTemplate->key() : background->missingTemplateName(contentType));

    writer.startElement(QLatin1StringView("g"));
    // The shift stands inside the scaled group and thus counts in picture pixels, which is why the
    // part's corner is used unscaled.
    writer.attribute(QLatin1StringView("transform"),
                     (empty ? svgTranslate(0, 0) : svgTranslate(-source.left(), -source.top())).view());
    // The order copy names the template's picture as the template lists it, the name the
    // service knows, never by the folders of this computer.
    QString href;
    // Without an installed template the reference stays empty, and the invalid picture size is
    // written as 0 by 0.
    if (photoFunTemplate)
        href = prepared ? photoFunTemplate->fileName()
                        : ETRelativePath::between(folder.absolutePath(), templateFilePath(photoFunTemplate));
    writeImage(writer, href, QString(), pictureSize, false);
    writer.endElement();
    writer.endElement();
}

// Nests a translated group, a rotated group and a clip group around one content element.
// createArea steps down through exactly these levels, so an extra element in between would shift
// what it finds.
void ETPhotoFunSVGRenderer::renderArea(ETXmlWriter &writer, const ETPhotoFunArea *area, const QDir &folder,
                                       const ETPreparedFiles *prepared, const ETPictureFiles *pictureFiles)
{
    const QRect rect = area->positionRect();
    writer.startElement(QLatin1StringView("g"));
    writer.attribute(QLatin1StringView("transform"), svgTranslate(rect.left(), rect.top()).view());
    writer.attribute(QLatin1StringView("areatype"), area->areaType());
    // The shortest form that reads back as the same number, so areas lying close together in z
    // keep their order after saving.
    writer.attribute(QLatin1StringView("zposition"),
                     SvgValue().number(area->zPosition(), QLocale::FloatingPointShortest).view());
    writer.attribute(QLatin1StringView("isresizable"), svgFlag(area->isResizable()));
    writer.attribute(QLatin1StringView("sizeborder"), area->borderWidth());
    if (area->borderColor().isValid())
        writer.attribute(QLatin1StringView("colorborder"), area->borderColor().name());

    writer.startElement(QLatin1StringView("g"));
    // Turns about the middle, rounded down to whole units: a width of 401 gives 200. Reading takes
    // the angle alone and ignores the centre.
    writer.attribute(QLatin1StringView("transform"),
                     (SvgValue() << "rotate(" << area->rotation() << "," << rect.width() / 2 << ","
                                 << rect.height() / 2 << ")")
                         .view());
    startClipGroup(writer, writeClipPath(writer, rect.width(), rect.height()));

    // Each branch writes one content element, because reading takes the first child of the clip
    // group as the content.
    switch (area->areaType()) {
    case ETPhotoFunArea::ImageType:
    case ETPhotoFunArea::ImageBackgroundType:
        renderPictureGroup(writer, area, folder, prepared, pictureFiles);
        break;
    case ETPhotoFunArea::TextType: {
        // If the cast fails, an empty text element is still written and the nesting stays
        // complete.
        const auto *text = qobject_cast<const ETPhotoFunText *>(area);
        writer.startElement(QLatin1StringView("text"));
        writer.attribute(QLatin1StringView("isSpineText"), svgFlag(text && text->isSpineText()));
        writer.text(text ? text->text() : QString());
        writer.endElement();
        break;
    }
    case ETPhotoFunArea::CalendariumType: {
        writer.startElement(QLatin1StringView("calendararea"));
        writer.attribute(QLatin1StringView("width"), rect.width());
        writer.attribute(QLatin1StringView("height"), rect.height());
        // If the cast fails, the element carries just its size and no layout.
        if (const auto *calendar = qobject_cast<const ETPhotoFunCalendarium *>(area))
            calendar->parameters().writeLayout(writer);
        writer.endElement();
        break;
    }
    case ETPhotoFunArea::DummyType:
        writer.startElement(QLatin1StringView("rect"));
        writer.attribute(QLatin1StringView("style"), QLatin1StringView("fill:white"));
        writer.attribute(QLatin1StringView("width"), rect.width());
        writer.attribute(QLatin1StringView("height"), rect.height());
        writer.endElement();
        break;
    default:
        // Keeps the element structure valid for a type this switch does not know. The same type
        // makes createArea warn and skip the group.
        writer.startElement(QLatin1StringView("areainhalt_unbekannt"));
        writer.endElement();
        break;
    }
    // The three calls close the clip group, the rotated group and the area's own group.
    writer.endElement();
    writer.endElement();
    writer.endElement();
}

// Writes a scaled group, a translated group within it and the image. The translation is therefore
// stored in picture pixels: an offset of (-100, 50) at zoom 0.25 is written as (-400, 200), and
// reading multiplies it back.
void ETPhotoFunSVGRenderer::renderPictureGroup(ETXmlWriter &writer, const ETPhotoFunArea *area, const QDir &folder,
                                               const ETPreparedFiles *prepared, const ETPictureFiles *pictureFiles)
{
    double zoom = 1.0;
    QPoint offset;
    bool useABK = false;
    bool onSpread = false;
    if (const auto *image = qobject_cast<const ETPhotoFunImage *>(area)) {
        zoom = image->zoom();
        offset = image->offset();
        useABK = image->autoCorrection();
    } else if (const auto *background = qobject_cast<const ETPhotoFunImageBackground *>(area)) {
        zoom = background->zoom();
        offset = background->offset();
        useABK = background->autoCorrection();
        onSpread = background->isOnSpread();
    }
    // The order copy's pictures are fitted anew on reading.
    if (prepared) {
        // On reading, a frame fills itself anew at zoom 0, and an image background derives its
        // zoom from the page width.
        zoom = 0.0;
        offset = QPoint();
    }
    writer.startElement(QLatin1StringView("g"));
    writer.attribute(QLatin1StringView("transform"), svgScale(zoom, zoom).view());
    writer.startElement(QLatin1StringView("g"));
    // Zoom 0 must not be divided by. Rounding to whole pixels can move the picture by up to half a
    // pixel times the zoom when it is read back.
    const QPoint stored = zoom == 0.0 ? offset
                                      : QPoint(ETProjectNumbers::roundToInt(offset.x() / zoom),
                                               ETProjectNumbers::roundToInt(offset.y() / zoom));
    writer.attribute(QLatin1StringView("transform"), svgTranslate(stored.x(), stored.y()).view());

    const auto replacement = prepared ? prepared->constFind(area) : ETPreparedFiles::const_iterator();
    // The order copy names only the prepared files that travel with it; a picture without one
    // is not printed either.
    const bool travels = !prepared || replacement != prepared->cend();
    // Without a picture the inner group stays empty. On reading, that makes an empty frame for a
    // picture area, while an image background is dropped.
    if (const ETImage *picture = travels ? area->image() : nullptr) {
        QString href;
        QString master;
        QSize pixelSize;
        if (prepared) {
            // The prepared file lies beside the copy of the project.
            href = QFileInfo(replacement.value()).fileName();
            // The size comes from the prepared file itself, as its pixels need not match those of
            // the picture in the project.
            pixelSize = ETPictureHeader::storedSize(replacement.value());
        } else {
            // A path listed for the picture takes precedence over the picture's own file. A
            // picture missing from the list gives an empty string and falls back to that file.
            const QString listed = pictureFiles ? pictureFiles->value(picture) : QString();
            href = ETRelativePath::between(folder.absolutePath(), listed.isEmpty() ? picture->pictureFile() : listed);
            pixelSize = picture->imageSize();
        }
        // Local paths never travel with an order.
        if (!prepared) {
            const ETImage *original = picture->originalImage();
            // A picture without an original names itself here; pictureOf recognises that case and
            // sets no link.
            master = (original ? original : picture)->pictureFile();
        }
        // The spread attribute is passed for image backgrounds alone; null leaves it out for a
        // picture frame.
        writeImage(writer, href, master, pixelSize, useABK,
                   area->areaType() == ETPhotoFunArea::ImageBackgroundType ? svgFlag(onSpread) : nullptr);
    }
    writer.endElement();
    writer.endElement();
}

void ETPhotoFunSVGRenderer::writeImage(ETXmlWriter &writer, const QString &href, const QString &master,
                                       const QSize &pixelSize, bool useABK, const char *onSpread)
{
    writer.startElement(QLatin1StringView("image"));
    writer.attribute(QLatin1StringView("xlink:href"), href);
    if (!master.isEmpty())
        writer.attribute(QLatin1StringView("xlink:href-master"), master);
    // An invalid QSize holds -1 in both directions, which is written as 0.
    writer.attribute(QLatin1StringView("width"), std::max(0, pixelSize.width()));
    writer.attribute(QLatin1StringView("height"), std::max(0, pixelSize.height()));
    writer.attribute(QLatin1StringView("useABK"), svgFlag(useABK));
    if (onSpread)
        writer.attribute(QLatin1StringView("useOnCompleteBundle"), onSpread);
    writer.endElement();
    // The names are collected in writing order, repeated ones included, and just when the document
    // was begun with a list.
    if (m_writtenImages)
        m_writtenImages->append(href);
}

// The order of steps matters: the background template goes first, the content templates are laid
// over it, then the names of missing templates are kept, and last the laid-out areas are replaced
// by the stored ones. Setting a template after the areas were read could change them again. A null
// page is ignored.
void ETPhotoFunSVGRenderer::readPageFromSvg(const ETXmlElement &pageElement, ETPhotoFunPageListModel *,
                                            ETPhotoFunPage *page, const QDir &, const QDir &imageFolder)
{
    if (!page)
        return;
    // The first element is the page's clip path, the second its clip group.
    const ETXmlElement clipGroup = svgFirstChildElement(pageElement).nextSiblingElement();
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();

    // Templates that are not installed keep their names as written; they are set once every
    // installed one is, which would otherwise take them for templates of another chain.
    page->background()->removeMissingTemplates(ETPhotoFunBackground::AllContentTypes);
    QMap<int, QString> missing;
    const ETXmlElement background = svgChildWithFlag(clipGroup, QLatin1StringView("background"));
    if (!background.isNull()) {
        const QString written = background.attribute(QStringLiteral("templatename"));
        // The registry is always asked with a non-empty name. The unchanged attribute in `written`
        // is what is kept for a missing template, so saving writes it back as it was, without the
        // substitute or the added theme.
        QString name = written.isEmpty() ? QStringLiteral("fehler") : written;
        // Older files name a background by name, width and height; their theme is "normal".
        if (name.count(QLatin1Char(',')) == 2)
            name += QStringLiteral(",normal");
        // A name such as "blau,2100,2970" has two commas and was completed to
        // "blau,2100,2970,normal" before this lookup.
        if (ETPhotoFunTemplate *photoFunTemplate = registry->findTemplate(name))
            page->setTemplate(photoFunTemplate, ETPhotoFunPage::KeepImageBackgrounds);
        else
            missing.insert(ETPhotoFunBackground::ContentBackground, written);
    }
    // Follows the fixed order of the list and not the order of the groups in the file, so files
    // that arrange their groups differently load alike.
    for (const char *attribute : svgContentReadOrder) {
        const ETXmlElement content = svgChildWithFlag(clipGroup, QLatin1StringView(attribute));
        if (content.isNull())
            continue;
        const QString written = content.attribute(QStringLiteral("templatename"));
        const QString name = written.isEmpty() ? QStringLiteral("fehler") : written;
        // Unlike for the background, the flags also keep the areas that exist and take none from
        // this template, as a content template is added to what is already there.
        if (ETPhotoFunTemplate *photoFunTemplate = registry->findTemplate(name))
            page->setTemplate(photoFunTemplate, ETPhotoFunPage::KeepImageBackgrounds | ETPhotoFunPage::KeepAreas
                                                    | ETPhotoFunPage::WithoutAreas);
        else
            missing.insert(svgContentTypeOf(attribute), written);
    }
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        page->background()->keepMissingTemplate(it.key(), it.value());

    // The areas the templates laid out give way to the stored ones.
    page->removeAllAreas();
    // Every group but the backgrounds is an area, also the first one of a page without
    // background templates.
    for (ETXmlElement child = clipGroup.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (svgIsBackgroundGroup(child))
            continue;
        // Groups without a size, of an unknown type or with a picture that cannot be found give
        // null and are left out, while the rest of the page is still read.
        if (ETPhotoFunArea *area = createArea(child, page, imageFolder))
            page->addArea(area, false);
    }
}

// Collects the common attributes from the outer levels, lets a creator for the type build the
// content and then applies position, stacking and border. The creators switch updates off, and the
// area is returned in that state.
ETPhotoFunArea *ETPhotoFunSVGRenderer::createArea(const ETXmlElement &group, ETPhotoFunPage *page,
                                                  const QDir &imageFolder)
{
    // The defaults serve files that lack an attribute: z position 1 and resizable.
    const int areaType = ETProjectNumbers::intAttribute(group, QStringLiteral("areatype"), 0);
    const double z = ETProjectNumbers::doubleAttribute(group, QStringLiteral("zposition"), 1.0);
    const bool resizable = parseBool(group.attributeView(u"isresizable"), true);
    const QPoint position = parseTranslate(group);

    const ETXmlElement rotate = svgFirstChildElement(group);
    const double angle = parseRotate(rotate);
    const QRect clip = readClipRect(svgFirstChildElement(rotate));
    // Checked before anything is created, so there is nothing to release here.
    if (clip.width() <= 0 || clip.height() <= 0)
        return nullptr;

    const int border = ETProjectNumbers::intAttribute(group, QStringLiteral("sizeborder"), 0);
    const QColor color = attributeColor(group, QStringLiteral("colorborder"));
    // The rotated group holds the clip path first and the clip group second; the content is the
    // first child of that second one.
    const ETXmlElement content = svgFirstChildElement(svgFirstChildElement(rotate).nextSiblingElement());

    ETPhotoFunArea *area = nullptr;
    switch (areaType) {
    case ETPhotoFunArea::ImageType:
        area = createImageArea(content, page, clip, angle, imageFolder);
        break;
    case ETPhotoFunArea::TextType:
        area = createTextArea(content, page, clip, angle);
        break;
    case ETPhotoFunArea::CalendariumType:
        area = createCalendarArea(content, page, clip, angle);
        break;
    case ETPhotoFunArea::DummyType:
        area = createDummyArea(page, clip, angle);
        break;
    case ETPhotoFunArea::ImageBackgroundType:
        // Takes neither the clip nor the angle: an image background is placed against the page,
        // and the stored rectangle is applied below like for other types.
        area = createImageBackgroundArea(content, page, imageFolder);
        break;
    default:
        qWarning().noquote()
            << QStringLiteral("ETPhotoFunSVGRenderer::createArea areaType=%1 unbekannt.").arg(areaType);
        return nullptr;
    }
    if (!area)
        return nullptr;
    // Joins the two halves of the stored rectangle: translate(300,450) with a clip of 800 by 600
    // gives an area at (300, 450) of that size.
    area->setPosition(QRect(position, clip.size()));
    area->setZPosition(z, false);
    area->setEditable(resizable);
    // A negative width in the file leaves the area's own default in force, as does an invalid
    // colour below.
    if (border >= 0)
        area->setBorderWidth(border);
    if (color.isValid())
        area->setBorderColor(color);
    return area;
}

// Reads whole numbers and tolerates damaged text: "translate(12,-4)" gives (12, -4),
// "translate(12)" gives (0, 0), and "translate(12,-4" without the bracket gives (12, 0).
QPoint ETPhotoFunSVGRenderer::parseTranslate(const ETXmlElement &element)
{
    const QStringView transform = element.attributeView(u"transform");
    // Each search starts behind the previous hit, so the slices below cannot get a negative length
    // once the bracket and the comma are found.
    const qsizetype open = transform.indexOf(QLatin1Char('('));
    const qsizetype comma = transform.indexOf(QLatin1Char(','), open + 1);
    const qsizetype close = transform.indexOf(QLatin1Char(')'), comma + 1);
    if (open < 0 || comma < 0)
        return QPoint();
    const int x = ETProjectNumbers::toInt(transform.sliced(open + 1, comma - open - 1), 0);
    const int y = ETProjectNumbers::toInt(close < 0 ? QStringView() : transform.sliced(comma + 1, close - comma - 1), 0);
    return QPoint(x, y);
}

double ETPhotoFunSVGRenderer::parseRotate(const ETXmlElement &element)
{
    return ETProjectNumbers::toDouble(svgFirstArgument(element.attributeView(u"transform")), 0.0);
}

// Takes the first factor for both directions, as pictures are written with equal ones. A missing
// or unreadable scale gives 0, the same value that asks for fitting anew.
double ETPhotoFunSVGRenderer::parseScale(const ETXmlElement &element)
{
    return ETProjectNumbers::toDouble(svgFirstArgument(element.attributeView(u"transform")), 0.0);
}

// A missing element or attribute gives 0, and a width or height of 0 makes createArea drop the
// area.
QRect ETPhotoFunSVGRenderer::readClipRect(const ETXmlElement &clipPath)
{
    const ETXmlElement rect = svgFirstChildElement(clipPath);
    return QRect(ETProjectNumbers::intAttribute(rect, QStringLiteral("x"), 0),
                 ETProjectNumbers::intAttribute(rect, QStringLiteral("y"), 0),
                 ETProjectNumbers::intAttribute(rect, QStringLiteral("width"), 0),
                 ETProjectNumbers::intAttribute(rect, QStringLiteral("height"), 0));
}

// Finds the image's file in the image folder and links the picture to its original when there is
// one. The reader's name serves the warning text alone; null tells the caller that there is no
// picture to show.
ETImage *ETPhotoFunSVGRenderer::pictureOf(const ETXmlElement &image, const QDir &imageFolder, const char *reader)
{
    QString name;
    const QFileInfo file = svgPictureFile(image, imageFolder, &name);
    if (name.isEmpty() || !isFile(file)) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunSVGRenderer::%1 konnte Datei %2 nicht finden.")
                                    .arg(QLatin1String(reader), file.absoluteFilePath());
        return nullptr;
    }
    // Found a regular file just now: not looked at again.
    ETImage *picture = ETItemRegistry::imageForListedFile(file.absoluteFilePath());
    if (!picture)
        return nullptr;
    // The original is taken only from an absolute path to a picture file that exists.
    const QFileInfo master = svgMasterFile(image);
    if (!master.filePath().isEmpty() && isFile(master)) {
        ETImage *original = ETItemRegistry::imageForListedFile(master.absoluteFilePath());
        // Files without a separate original name the picture itself as master, so the picture must
        // be kept from becoming its own original.
        if (original && original != picture)
            picture->setOriginalImage(original);
    }
    return picture;
}

// A picture whose size is still awaited takes over the size from the file, so the page can be laid
// out at once. Stored and returned size are then equal, and reconcileStoredSize leaves the
// placement alone.
QSize ETPhotoFunSVGRenderer::pictureSize(ETImage *picture, const ETXmlElement &image)
{
    if (!picture->sizeAwaited())
        return picture->imageSize();
    const QSize stored = svgStoredPictureSize(image);
    picture->assumeImageSize(stored);
    return stored;
}

// An image element that is missing means an empty frame, which is kept; an image element whose
// file is missing means no area at all.
ETPhotoFunArea *ETPhotoFunSVGRenderer::createImageArea(const ETXmlElement &content, ETPhotoFunPage *page,
                                                       const QRect &rect, double angle, const QDir &imageFolder)
{
    const double zoom = parseScale(content);
    const ETXmlElement translate = svgFirstChildElement(content);
    const QPoint offset = parseTranslate(translate);
    // Fractions of a degree are cut off, so 90.7 becomes 90.
    auto *area = new ETPhotoFunImage(page, rect, ETProjectNumbers::truncateToInt(angle), true);
    area->setUpdatesEnabled(false);
    const ETXmlElement image = svgFirstChildElement(translate);
    if (image.isNull()) {
        qCDebug(lumoDocument) << "leeres imagearea gefunden";
        return area;
    }
    const bool useABK = parseBool(image.attributeView(u"useABK"), false);
    ETImage *picture = pictureOf(image, imageFolder, "createImageArea");
    if (!picture) {
        // The area has not been added to the page's areas yet, so it is deleted here.
        delete area;
        return nullptr;
    }
    // Undoes the division made on writing: -400 at zoom 0.25 becomes -100 page units.
    QPoint placed(ETProjectNumbers::roundToInt(offset.x() * zoom), ETProjectNumbers::roundToInt(offset.y() * zoom));
    // A separate copy, because reconcileStoredSize may raise it while the test for zoom 0 below
    // needs the value from the file.
    double fitted = zoom;
    ETPhotoFunPictureLayout::reconcileStoredSize(svgStoredPictureSize(image), pictureSize(picture, image),
                                                 area->size(), &placed, &fitted);
    area->setContent(picture, placed.x(), placed.y(), fitted, useABK);
    // Zoom 0 comes from an order copy or an unreadable scale. The filling follows setContent, as
    // the area needs its picture first.
    if (zoom == 0.0)
        area->optiFillContent();
    return area;
}

// Differs from a picture frame in that an empty one is not kept, and the picture is fetched before
// the area is created, so the early returns have nothing to delete.
ETPhotoFunArea *ETPhotoFunSVGRenderer::createImageBackgroundArea(const ETXmlElement &content, ETPhotoFunPage *page,
                                                                 const QDir &imageFolder)
{
    double zoom = parseScale(content);
    const ETXmlElement translate = svgFirstChildElement(content);
    const QPoint offset = parseTranslate(translate);
    const ETXmlElement image = svgFirstChildElement(translate);
    if (image.isNull())
        return nullptr;
    const bool useABK = parseBool(image.attributeView(u"useABK"), false);
    const bool onSpread = parseBool(image.attributeView(u"useOnCompleteBundle"), false);
    ETImage *picture = pictureOf(image, imageFolder, "createImageBackgroundArea");
    if (!picture)
        return nullptr;
    auto *area = new ETPhotoFunImageBackground(page, onSpread, useABK);
    area->setUpdatesEnabled(false);
    // A negative zoom counts as not stored too, and the zoom is then derived from the width.
    const bool stored = zoom > 0.0;
    const QSize size = pictureSize(picture, image);
    if (!stored) {
        const int pixels = size.width();
        // A picture of unknown width keeps its pixels' size.
        zoom = pixels > 0 ? double(area->size().width()) / pixels : 1.0;
    }
    QPoint placed(ETProjectNumbers::roundToInt(offset.x() * zoom), ETProjectNumbers::roundToInt(offset.y() * zoom));
    // A derived zoom already rests on the picture's current size, so just a stored placement may
    // need its sides exchanged.
    if (stored)
        ETPhotoFunPictureLayout::reconcileStoredSize(svgStoredPictureSize(image), size, area->size(), &placed,
                                                     &zoom);
    area->setContent(picture, placed.x(), placed.y(), zoom, useABK);
    return area;
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createTextArea(const ETXmlElement &content, ETPhotoFunPage *page,
                                                      const QRect &rect, double angle)
{
    // Reads the first child node alone, which is where the text written by renderArea stands.
    const QString text = content.firstChild().nodeValue();
    const bool spine = parseBool(content.attributeView(u"isSpineText"), false);
    auto *area = new ETPhotoFunText(page, rect, ETProjectNumbers::truncateToInt(angle), spine);
    area->setUpdatesEnabled(false);
    area->setText(text);
    return area;
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createCalendarArea(const ETXmlElement &content, ETPhotoFunPage *page,
                                                          const QRect &rect, double angle)
{
    ETCalendariumParameters parameters;
    // The layout has to be read before the area is created, since the constructor takes the
    // finished parameters.
    parameters.readLayout(content);
    auto *area = new ETPhotoFunCalendarium(page, rect, ETProjectNumbers::truncateToInt(angle), parameters);
    area->setUpdatesEnabled(false);
    return area;
}

// Needs no content element: the rectangle written inside the group merely repeats the area's size,
// which the clip already gives.
ETPhotoFunArea *ETPhotoFunSVGRenderer::createDummyArea(ETPhotoFunPage *page, const QRect &rect, double angle)
{
    auto *area = new ETPhotoFunDummy(page, rect, ETProjectNumbers::truncateToInt(angle), false);
    area->setUpdatesEnabled(false);
    return area;
}
