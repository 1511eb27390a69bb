#include "document/etphotofunsvgrenderer.h"

#include "core/etlogging.h"
#include "core/etxmlhelpers.h"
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
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMap>

#include <array>

namespace {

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

QString svgFlag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString svgScale(double value)
{
    return QString::number(value, 'g', 6);
}

QString svgTranslate(int x, int y)
{
    return QStringLiteral("translate(%1,%2)").arg(x).arg(y);
}

// The text between the first "(" and the first "," (or ")" when no comma follows).
QString svgFirstArgument(const QString &transform)
{
    const qsizetype open = transform.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    qsizetype end = transform.indexOf(QLatin1Char(','), open + 1);
    if (end < 0)
        end = transform.indexOf(QLatin1Char(')'), open + 1);
    if (end < 0)
        return QString();
    return transform.mid(open + 1, end - open - 1);
}

// A picture name from a file: its last component at "/" or "\", never a folder step.
QString svgPictureName(const QString &href)
{
    const qsizetype cut = std::max(href.lastIndexOf(QLatin1Char('/')), href.lastIndexOf(QLatin1Char('\\')));
    const QString name = href.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QDomElement svgFirstChildElement(const QDomNode &node)
{
    return node.firstChildElement();
}

// The picture size an image element was written with; 0 by 0 when it names none.
QSize svgStoredPictureSize(const QDomElement &image)
{
    return QSize(ETProjectNumbers::intAttribute(image, QStringLiteral("width"), 0),
                 ETProjectNumbers::intAttribute(image, QStringLiteral("height"), 0));
}

int svgContentTypeOf(const char *attribute)
{
    for (const SvgContentType &type : svgContentTypes) {
        if (qstrcmp(type.attribute, attribute) == 0)
            return type.bit;
    }
    return 0;
}

bool svgIsBackgroundGroup(const QDomElement &element)
{
    for (const SvgContentType &type : svgContentTypes) {
        if (element.attribute(QLatin1String(type.attribute)) == QLatin1String("1"))
            return true;
    }
    return false;
}

ETPhotoFunSVGRenderer *svgRendererInstance = nullptr;

}

ETPhotoFunSVGRenderer *ETPhotoFunSVGRenderer::instance()
{
    if (!svgRendererInstance)
        svgRendererInstance = new ETPhotoFunSVGRenderer;
    return svgRendererInstance;
}

void ETPhotoFunSVGRenderer::resetForTests()
{
    instance()->m_clipCounter = 0;
}

QString ETPhotoFunSVGRenderer::contentTypeAttribute(int contentType)
{
    for (const SvgContentType &type : svgContentTypes) {
        if (type.bit == contentType)
            return QLatin1String(type.attribute);
    }
    return QString();
}

QDomElement ETPhotoFunSVGRenderer::renderPage(QDomDocument &document, QDomElement parent, const ETPhotoFunPage *page,
                                              const QDir &folder, const ETPreparedFiles *prepared,
                                              const ETPictureFiles *pictureFiles)
{
    QDomElement svg = appendChildElement(document, parent, QStringLiteral("svg"));
    const QSize size = page->size();
    svg.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
    svg.setAttribute(QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
    svg.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    svg.setAttribute(QStringLiteral("height"), size.height());
    svg.setAttribute(QStringLiteral("width"), size.width());
    svg.setAttribute(QStringLiteral("pagenr"), page->pageNumber());
    svg.setAttribute(QStringLiteral("type"), page->pageType());

    const QDomElement clipPath = appendClipPath(document, svg, size.width(), size.height());
    QDomElement clipGroup = appendClipGroup(document, svg, elementId(clipPath));
    for (const SvgContentType &type : svgContentTypes) {
        if (page->background()->templateForType(type.bit) || page->background()->hasMissingTemplate(type.bit))
            renderBackground(document, clipGroup, page->background(), type.bit, folder);
    }
    for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::AllTypes).sortedByZPosition())
        renderArea(document, clipGroup, area, folder, prepared, pictureFiles);
    return svg;
}

void ETPhotoFunSVGRenderer::beginDocument()
{
    ++m_documentDepth;
}

void ETPhotoFunSVGRenderer::endDocument()
{
    if (m_documentDepth > 0 && --m_documentDepth == 0)
        m_templateFiles.clear();
}

QString ETPhotoFunSVGRenderer::templateFilePath(const ETPhotoFunTemplate *photoFunTemplate)
{
    if (m_documentDepth == 0)
        return photoFunTemplate->templateFileInfo().absoluteFilePath();
    auto it = m_templateFiles.find(photoFunTemplate);
    if (it == m_templateFiles.end())
        it = m_templateFiles.insert(photoFunTemplate, photoFunTemplate->templateFileInfo().absoluteFilePath());
    return it.value();
}

QDomElement ETPhotoFunSVGRenderer::appendClipPath(QDomDocument &document, QDomElement parent, int width, int height)
{
    QDomElement clipPath = appendChildElement(document, parent, QStringLiteral("clipPath"));
    clipPath.setAttribute(QStringLiteral("id"), QStringLiteral("id%1").arg(++m_clipCounter));
    QDomElement rect = appendChildElement(document, clipPath, QStringLiteral("rect"));
    rect.setAttribute(QStringLiteral("x"), 0);
    rect.setAttribute(QStringLiteral("y"), 0);
    rect.setAttribute(QStringLiteral("height"), height);
    rect.setAttribute(QStringLiteral("width"), width);
    return clipPath;
}

QString ETPhotoFunSVGRenderer::elementId(const QDomElement &element)
{
    return element.attribute(QStringLiteral("id"));
}

QDomElement ETPhotoFunSVGRenderer::appendClipGroup(QDomDocument &document, QDomElement parent, const QString &id)
{
    QDomElement group = appendChildElement(document, parent, QStringLiteral("g"));
    group.setAttribute(QStringLiteral("clip-path"), QStringLiteral("url(#%1)").arg(id));
    return group;
}

QDomElement ETPhotoFunSVGRenderer::renderBackground(QDomDocument &document, QDomElement parent,
                                                    const ETPhotoFunBackground *background, int contentType,
                                                    const QDir &folder)
{
    const ETPhotoFunTemplate *photoFunTemplate = background->templateForType(contentType);
    const QSize pictureSize = photoFunTemplate ? photoFunTemplate->backgroundImage().size() : QSize();
    const QRect source = background->templateRect(pictureSize);
    const QSize pageSize = background->size();
    // A part of no size has no scale: it is written as the identity.
    const bool empty = source.width() <= 0 || source.height() <= 0;
    const double sx = empty ? 1.0 : double(pageSize.width()) / source.width();
    const double sy = empty ? 1.0 : double(pageSize.height()) / source.height();

    QDomElement group = appendChildElement(document, parent, QStringLiteral("g"));
    group.setAttribute(QStringLiteral("transform"), QStringLiteral("scale(%1,%2)").arg(svgScale(sx), svgScale(sy)));
    const QString flag = contentTypeAttribute(contentType);
    if (flag.isEmpty())
        qCritical().noquote() << QStringLiteral("ETPhotoFunSVGRenderer::renderBackground unbekannter ContentTyp: %1")
                                     .arg(contentType);
    else
        group.setAttribute(flag, QStringLiteral("1"));
    // A template that is not installed goes back under the name it was read with.
    group.setAttribute(QStringLiteral("templatename"), photoFunTemplate
                                                           ? photoFunTemplate->key()
                                                           : background->missingTemplateName(contentType));

    QDomElement translate = appendChildElement(document, group, QStringLiteral("g"));
    translate.setAttribute(QStringLiteral("transform"),
                           empty ? svgTranslate(0, 0) : svgTranslate(-source.left(), -source.top()));
    const QString href = photoFunTemplate ? folder.relativeFilePath(templateFilePath(photoFunTemplate)) : QString();
    appendImage(document, translate, href, QString(), pictureSize, false);
    return group;
}

QDomElement ETPhotoFunSVGRenderer::renderArea(QDomDocument &document, QDomElement parent,
                                              const ETPhotoFunArea *area, const QDir &folder,
                                              const ETPreparedFiles *prepared, const ETPictureFiles *pictureFiles)
{
    const QRect rect = area->positionRect();
    QDomElement group = appendChildElement(document, parent, QStringLiteral("g"));
    group.setAttribute(QStringLiteral("transform"), svgTranslate(rect.left(), rect.top()));
    group.setAttribute(QStringLiteral("areatype"), area->areaType());
    group.setAttribute(QStringLiteral("zposition"),
                       QString::number(area->zPosition(), 'g', QLocale::FloatingPointShortest));
    group.setAttribute(QStringLiteral("isresizable"), svgFlag(area->isResizable()));

    QDomElement rotate = appendChildElement(document, group, QStringLiteral("g"));
    rotate.setAttribute(QStringLiteral("transform"), QStringLiteral("rotate(%1,%2,%3)")
                                                         .arg(area->rotation())
                                                         .arg(rect.width() / 2)
                                                         .arg(rect.height() / 2));
    const QDomElement clipPath = appendClipPath(document, rotate, rect.width(), rect.height());
    QDomElement clipGroup = appendClipGroup(document, rotate, elementId(clipPath));

    group.setAttribute(QStringLiteral("sizeborder"), area->borderWidth());
    if (area->borderColor().isValid())
        group.setAttribute(QStringLiteral("colorborder"), area->borderColor().name());

    switch (area->areaType()) {
    case ETPhotoFunArea::ImageType:
    case ETPhotoFunArea::ImageBackgroundType:
        renderPictureGroup(document, clipGroup, area, folder, prepared, pictureFiles);
        break;
    case ETPhotoFunArea::TextType: {
        const auto *text = qobject_cast<const ETPhotoFunText *>(area);
        QDomElement element =
            appendTextElement(document, clipGroup, QStringLiteral("text"), text ? text->text() : QString());
        element.setAttribute(QStringLiteral("isSpineText"), svgFlag(text && text->isSpineText()));
        break;
    }
    case ETPhotoFunArea::CalendariumType: {
        QDomElement element = appendChildElement(document, clipGroup, QStringLiteral("calendararea"));
        element.setAttribute(QStringLiteral("width"), rect.width());
        element.setAttribute(QStringLiteral("height"), rect.height());
        if (const auto *calendar = qobject_cast<const ETPhotoFunCalendarium *>(area))
            calendar->parameters().writeLayout(element);
        break;
    }
    case ETPhotoFunArea::DummyType: {
        QDomElement element = appendChildElement(document, clipGroup, QStringLiteral("rect"));
        element.setAttribute(QStringLiteral("style"), QStringLiteral("fill:white"));
        element.setAttribute(QStringLiteral("width"), rect.width());
        element.setAttribute(QStringLiteral("height"), rect.height());
        break;
    }
    default:
        appendChildElement(document, clipGroup, QStringLiteral("areainhalt_unbekannt"));
        break;
    }
    return group;
}

QDomElement ETPhotoFunSVGRenderer::renderPictureGroup(QDomDocument &document, QDomElement parent,
                                                      const ETPhotoFunArea *area, const QDir &folder,
                                                      const ETPreparedFiles *prepared,
                                                      const ETPictureFiles *pictureFiles)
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
        zoom = 0.0;
        offset = QPoint();
    }
    QDomElement scale = appendChildElement(document, parent, QStringLiteral("g"));
    scale.setAttribute(QStringLiteral("transform"), QStringLiteral("scale(%1,%2)").arg(svgScale(zoom), svgScale(zoom)));
    QDomElement translate = appendChildElement(document, scale, QStringLiteral("g"));
    const QPoint stored = zoom == 0.0 ? offset
                                      : QPoint(ETProjectNumbers::roundToInt(offset.x() / zoom),
                                               ETProjectNumbers::roundToInt(offset.y() / zoom));
    translate.setAttribute(QStringLiteral("transform"), svgTranslate(stored.x(), stored.y()));

    const ETImage *picture = area->image();
    if (!picture)
        return scale;
    QString href;
    QString master;
    QSize pixelSize;
    const auto replacement = prepared ? prepared->constFind(area) : ETPreparedFiles::const_iterator();
    if (prepared && replacement != prepared->cend()) {
        // The prepared file lies beside the copy of the project.
        href = QFileInfo(replacement.value()).fileName();
        pixelSize = QImageReader(replacement.value()).size();
    } else {
        const QString listed = pictureFiles ? pictureFiles->value(picture) : QString();
        href = folder.relativeFilePath(listed.isEmpty() ? picture->fileInfo().absoluteFilePath() : listed);
        pixelSize = picture->imageSize();
    }
    // Local paths never travel with an order.
    if (!prepared) {
        const ETImage *original = picture->originalImage();
        master = (original ? original : picture)->fileInfo().absoluteFilePath();
    }
    QDomElement image = appendImage(document, translate, href, master, pixelSize, useABK);
    if (area->areaType() == ETPhotoFunArea::ImageBackgroundType)
        image.setAttribute(QStringLiteral("useOnCompleteBundle"), svgFlag(onSpread));
    return scale;
}

QDomElement ETPhotoFunSVGRenderer::appendImage(QDomDocument &document, QDomElement parent, const QString &href,
                                               const QString &master, const QSize &pixelSize, bool useABK)
{
    QDomElement image = appendChildElement(document, parent, QStringLiteral("image"));
    image.setAttribute(QStringLiteral("xlink:href"), href);
    if (!master.isEmpty())
        image.setAttribute(QStringLiteral("xlink:href-master"), master);
    image.setAttribute(QStringLiteral("width"), std::max(0, pixelSize.width()));
    image.setAttribute(QStringLiteral("height"), std::max(0, pixelSize.height()));
    image.setAttribute(QStringLiteral("useABK"), svgFlag(useABK));
    return image;
}

void ETPhotoFunSVGRenderer::readPageFromSvg(const QDomElement &pageElement, ETPhotoFunPageListModel *,
                                            ETPhotoFunPage *page, const QDir &, const QDir &imageFolder)
{
    if (!page)
        return;
    // The first element is the page's clip path, the second its clip group.
    const QDomElement clipGroup = svgFirstChildElement(pageElement).nextSiblingElement();
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();

    // Templates that are not installed keep their names as written; they are set once every
    // installed one is, which would otherwise take them for templates of another chain.
    page->background()->removeMissingTemplates(ETPhotoFunBackground::AllContentTypes);
    QMap<int, QString> missing;
    const QDomElement background =
        findChildByAttribute(clipGroup, QStringLiteral("background"), QStringLiteral("1")).toElement();
    if (!background.isNull()) {
        const QString written = background.attribute(QStringLiteral("templatename"));
        QString name = written.isEmpty() ? QStringLiteral("fehler") : written;
        // Older files name a background by name, width and height; their theme is "normal".
        if (name.count(QLatin1Char(',')) == 2)
            name += QStringLiteral(",normal");
        if (ETPhotoFunTemplate *photoFunTemplate = registry->findTemplate(name))
            page->setTemplate(photoFunTemplate, ETPhotoFunPage::KeepImageBackgrounds);
        else
            missing.insert(ETPhotoFunBackground::ContentBackground, written);
    }
    for (const char *attribute : svgContentReadOrder) {
        const QDomElement content =
            findChildByAttribute(clipGroup, QLatin1String(attribute), QStringLiteral("1")).toElement();
        if (content.isNull())
            continue;
        const QString written = content.attribute(QStringLiteral("templatename"));
        const QString name = written.isEmpty() ? QStringLiteral("fehler") : written;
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
    for (QDomElement child = clipGroup.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (svgIsBackgroundGroup(child))
            continue;
        if (ETPhotoFunArea *area = createArea(child, page, imageFolder))
            page->addArea(area, false);
    }
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createArea(const QDomElement &group, ETPhotoFunPage *page,
                                                  const QDir &imageFolder)
{
    const int areaType = ETProjectNumbers::intAttribute(group, QStringLiteral("areatype"), 0);
    const double z = ETProjectNumbers::doubleAttribute(group, QStringLiteral("zposition"), 1.0);
    const bool resizable = parseBool(group.attribute(QStringLiteral("isresizable")), true);
    const QPoint position = parseTranslate(group);

    const QDomElement rotate = svgFirstChildElement(group);
    const double angle = parseRotate(rotate);
    const QRect clip = readClipRect(svgFirstChildElement(rotate));
    if (clip.width() <= 0 || clip.height() <= 0)
        return nullptr;

    const int border = ETProjectNumbers::intAttribute(group, QStringLiteral("sizeborder"), 0);
    const QColor color = attributeColor(group, QStringLiteral("colorborder"));
    const QDomElement content = svgFirstChildElement(svgFirstChildElement(rotate).nextSiblingElement());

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
        area = createImageBackgroundArea(content, page, imageFolder);
        break;
    default:
        qWarning().noquote()
            << QStringLiteral("ETPhotoFunSVGRenderer::createArea areaType=%1 unbekannt.").arg(areaType);
        return nullptr;
    }
    if (!area)
        return nullptr;
    area->setPosition(QRect(position, clip.size()));
    area->setZPosition(z, false);
    area->setEditable(resizable);
    if (border >= 0)
        area->setBorderWidth(border);
    if (color.isValid())
        area->setBorderColor(color);
    return area;
}

QPoint ETPhotoFunSVGRenderer::parseTranslate(const QDomElement &element)
{
    QString transform = element.attribute(QStringLiteral("transform"));
    if (transform.isEmpty())
        transform = QStringLiteral("translate(0,0)");
    const qsizetype open = transform.indexOf(QLatin1Char('('));
    const qsizetype comma = transform.indexOf(QLatin1Char(','), open + 1);
    const qsizetype close = transform.indexOf(QLatin1Char(')'), comma + 1);
    if (open < 0 || comma < 0)
        return QPoint();
    const int x = ETProjectNumbers::toInt(transform.mid(open + 1, comma - open - 1), 0);
    const int y = ETProjectNumbers::toInt(close < 0 ? QString() : transform.mid(comma + 1, close - comma - 1), 0);
    return QPoint(x, y);
}

double ETPhotoFunSVGRenderer::parseRotate(const QDomElement &element)
{
    return ETProjectNumbers::toDouble(svgFirstArgument(element.attribute(QStringLiteral("transform"))), 0.0);
}

double ETPhotoFunSVGRenderer::parseScale(const QDomElement &element)
{
    return ETProjectNumbers::toDouble(svgFirstArgument(element.attribute(QStringLiteral("transform"))), 0.0);
}

QRect ETPhotoFunSVGRenderer::readClipRect(const QDomElement &clipPath)
{
    const QDomElement rect = svgFirstChildElement(clipPath);
    return QRect(ETProjectNumbers::intAttribute(rect, QStringLiteral("x"), 0),
                 ETProjectNumbers::intAttribute(rect, QStringLiteral("y"), 0),
                 ETProjectNumbers::intAttribute(rect, QStringLiteral("width"), 0),
                 ETProjectNumbers::intAttribute(rect, QStringLiteral("height"), 0));
}

ETImage *ETPhotoFunSVGRenderer::pictureOf(const QDomElement &image, const QDir &imageFolder, const char *reader)
{
    QString href = image.attribute(QStringLiteral("xlink:href"));
    if (href.isEmpty())
        href = QStringLiteral("unbekannt.jpeg");
    const QString name = svgPictureName(href);
    const QFileInfo file(imageFolder.filePath(name.isEmpty() ? QStringLiteral("unbekannt.jpeg") : name));
    if (name.isEmpty() || !file.isFile()) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunSVGRenderer::%1 konnte Datei %2 nicht finden.")
                                    .arg(QLatin1String(reader), file.absoluteFilePath());
        return nullptr;
    }
    ETImage *picture = ETItemRegistry::imageForFile(file);
    if (!picture)
        return nullptr;
    // The original is taken only from an absolute path to a picture file that exists.
    const QFileInfo master(image.attribute(QStringLiteral("xlink:href-master")));
    if (!master.filePath().isEmpty() && master.isAbsolute() && master.isFile()
        && ETImageLoader::canLoad(master.suffix().toLower())) {
        ETImage *original = ETItemRegistry::imageForFile(master);
        if (original && original != picture)
            picture->setOriginalImage(original);
    }
    return picture;
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createImageArea(const QDomElement &content, ETPhotoFunPage *page,
                                                       const QRect &rect, double angle, const QDir &imageFolder)
{
    const double zoom = parseScale(content);
    const QDomElement translate = svgFirstChildElement(content);
    const QPoint offset = parseTranslate(translate);
    auto *area = new ETPhotoFunImage(page, rect, ETProjectNumbers::truncateToInt(angle), true);
    area->setUpdatesEnabled(false);
    const QDomElement image = svgFirstChildElement(translate);
    if (image.isNull()) {
        qCDebug(lumoDocument) << "leeres imagearea gefunden";
        return area;
    }
    const bool useABK = parseBool(image.attribute(QStringLiteral("useABK")), false);
    ETImage *picture = pictureOf(image, imageFolder, "createImageArea");
    if (!picture) {
        delete area;
        return nullptr;
    }
    QPoint placed(ETProjectNumbers::roundToInt(offset.x() * zoom), ETProjectNumbers::roundToInt(offset.y() * zoom));
    double fitted = zoom;
    ETPhotoFunPictureLayout::reconcileStoredSize(svgStoredPictureSize(image), picture->imageSize(), area->size(),
                                                 &placed, &fitted);
    area->setContent(picture, placed.x(), placed.y(), fitted, useABK);
    if (zoom == 0.0)
        area->optiFillContent();
    return area;
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createImageBackgroundArea(const QDomElement &content, ETPhotoFunPage *page,
                                                                 const QDir &imageFolder)
{
    double zoom = parseScale(content);
    const QDomElement translate = svgFirstChildElement(content);
    const QPoint offset = parseTranslate(translate);
    const QDomElement image = svgFirstChildElement(translate);
    if (image.isNull())
        return nullptr;
    const bool useABK = parseBool(image.attribute(QStringLiteral("useABK")), false);
    const bool onSpread = parseBool(image.attribute(QStringLiteral("useOnCompleteBundle")), false);
    ETImage *picture = pictureOf(image, imageFolder, "createImageBackgroundArea");
    if (!picture)
        return nullptr;
    auto *area = new ETPhotoFunImageBackground(page, onSpread, useABK);
    area->setUpdatesEnabled(false);
    const bool stored = zoom > 0.0;
    if (!stored) {
        const int pixels = picture->imageSize().width();
        // A picture of unknown width keeps its pixels' size.
        zoom = pixels > 0 ? double(area->size().width()) / pixels : 1.0;
    }
    QPoint placed(ETProjectNumbers::roundToInt(offset.x() * zoom), ETProjectNumbers::roundToInt(offset.y() * zoom));
    if (stored)
        ETPhotoFunPictureLayout::reconcileStoredSize(svgStoredPictureSize(image), picture->imageSize(), area->size(),
                                                     &placed, &zoom);
    area->setContent(picture, placed.x(), placed.y(), zoom, useABK);
    return area;
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createTextArea(const QDomElement &content, ETPhotoFunPage *page,
                                                      const QRect &rect, double angle)
{
    const QString text = content.firstChild().nodeValue();
    const bool spine = parseBool(content.attribute(QStringLiteral("isSpineText")), false);
    auto *area = new ETPhotoFunText(page, rect, ETProjectNumbers::truncateToInt(angle), spine);
    area->setUpdatesEnabled(false);
    area->setText(text);
    return area;
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createCalendarArea(const QDomElement &content, ETPhotoFunPage *page,
                                                          const QRect &rect, double angle)
{
    ETCalendariumParameters parameters;
    parameters.readLayout(content);
    auto *area = new ETPhotoFunCalendarium(page, rect, ETProjectNumbers::truncateToInt(angle), parameters);
    area->setUpdatesEnabled(false);
    return area;
}

ETPhotoFunArea *ETPhotoFunSVGRenderer::createDummyArea(ETPhotoFunPage *page, const QRect &rect, double angle)
{
    auto *area = new ETPhotoFunDummy(page, rect, ETProjectNumbers::truncateToInt(angle), false);
    area->setUpdatesEnabled(false);
    return area;
}
