/*
 * Holds one template's fields and slot definitions and derives page areas, pictures and layout
 * figures from them. createAreas() scales the slots to a page, while the layout figures and the
 * drawn preview use them in template units. A colour variant is a copy that keeps a pointer to its
 * base and gets its background by colouring the base's, so the base has to live as long.
 * Background pictures go through a shared cache and the preview through m_previewCache, which
 * changes to existing slots have to reset. Content templates form a chain linked both ways, along
 * which pages are counted.
 */
#include "templates/etphotofuntemplate.h"

#include "calendar/etcalendariumrenderer.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunpage.h"
#include "document/etphotofuntext.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplateimagecache.h"
#include "templates/etphotofuntemplatelayoutinfo.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/ettheme.h"

#include <QPainter>
#include <QRegion>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Cover page types: spine, front, back, foil, full cover, calendar front and back,
// cromolinen, leather.
constexpr int templateCoverPageTypes = 0xf4f;

// The preview pictures are drawn at 200 dots per inch.
constexpr int templatePreviewDotsPerMeter = 7874;

} // namespace

ETPhotoFunTemplate::ETPhotoFunTemplate() = default;

// Copies the base's slots and fields but not its cached preview, so a variant makes its own. With
// a null config the result is a plain copy and is not entered in the registry.
ETPhotoFunTemplate::ETPhotoFunTemplate(const ETPhotoFunTemplate *base, const ETPhotoFunTemplateConfig *config)
    : m_areaDefinitions(base ? base->m_areaDefinitions : QList<ETPhotoFunTemplateAreaDefinition>())
    // A copy rather than defaults overwritten: every multicolor template brings 36 of these.
    , d(base ? base->d : Fields())
{
    d.config = config;
    if (!config)
        return;
    d.baseTemplate = base;
    ETPhotoFunTemplateRegistry::instance()->append(this);
}

ETPhotoFunTemplate::~ETPhotoFunTemplate()
{
    ETPhotoFunTemplateRegistry::forgetTemplate(this);
    ETPhotoFunTemplateImageCache::instance()->remove(this);
}

void ETPhotoFunTemplate::addAreaDefinition(const ETPhotoFunTemplateAreaDefinition &area)
{
    m_areaDefinitions.append(area);
}

void ETPhotoFunTemplate::clearAreas()
{
    m_areaDefinitions.clear();
    m_previewCache = QImage();
}

void ETPhotoFunTemplate::setCalendarColorSchema(const ETCalendariumColorSchema &schema)
{
    // The parameters are copied out, changed and written back. QList shares its data between
    // copies and detaches here, so a base or variant made from the same list keeps its colours.
    for (ETPhotoFunTemplateAreaDefinition &area : m_areaDefinitions) {
        ETCalendariumParameters parameters = area.calendariumParameters();
        parameters.colors() = schema;
        area.setCalendariumParameters(parameters);
    }
    m_previewCache = QImage();
}

int ETPhotoFunTemplate::areaCount(int type) const
{
    return int(std::count_if(m_areaDefinitions.cbegin(), m_areaDefinitions.cend(),
                             [type](const ETPhotoFunTemplateAreaDefinition &area) { return area.type() == type; }));
}

ETPhotoFunTemplateAreaDefinition ETPhotoFunTemplate::areaDefinitionOfKind(int typeMask) const
{
    // The type is tested as a bit mask here, where areaCount() compares it exactly. The first
    // match in list order wins, and a default-made definition stands for none.
    for (const ETPhotoFunTemplateAreaDefinition &area : m_areaDefinitions) {
        if (area.type() & typeMask)
            return area;
    }
    return ETPhotoFunTemplateAreaDefinition();
}

QList<ETPhotoFunArea *> ETPhotoFunTemplate::createAreas(ETPhotoFunPage *page) const
{
    QList<ETPhotoFunArea *> areas;
    // A usable total is at least 1 on both sides, which keeps the two divisions below from
    // dividing by zero.
    if (!page || !hasUsableTotalSize())
        return areas;
    const QSize pageSize = page->size();
    const bool scaled = pageSize.width() > 0 && pageSize.height() > 0;
    // Each axis has its own factor, so a slot may be stretched: a total of 2000 by 1000 on a page
    // of 3000 by 1000 gives sx 1.5 and sy 1. A page without a size leaves the slots unscaled.
    const double sx = scaled ? double(pageSize.width()) / d.totalSize.width() : 1.0;
    const double sy = scaled ? double(pageSize.height()) / d.totalSize.height() : 1.0;
    const int position = page->pagePosition();
    for (const ETPhotoFunTemplateAreaDefinition &slot : m_areaDefinitions) {
        if (!slot.appliesTo(position))
            continue;
        const ETPhotoFunAreaGeometry geometry(page, slot.scaledRect(sx, sy), slot.rotation());
        ETPhotoFunArea *area = nullptr;
        switch (slot.type()) {
        case ETPhotoFunTemplateAreaDefinition::ImageType:
            area = new ETPhotoFunImage(geometry, slot.isResizable());
            break;
        case ETPhotoFunTemplateAreaDefinition::TextType:
            area = new ETPhotoFunText(geometry, slot.isResizable(), slot.defaultText(), false);
            break;
        case ETPhotoFunTemplateAreaDefinition::CalendarType:
            area = new ETPhotoFunCalendarium(geometry, slot.calendariumParameters());
            break;
        case ETPhotoFunTemplateAreaDefinition::DummyType:
            area = new ETPhotoFunDummy(geometry, slot.isResizable());
            break;
        default:
            break;
        }
        if (!area)
            continue;
        area->setEffects(slot.imageFX());
        areas.append(area);
    }
    return areas;
}

// Name abc, total 2000 by 1000 and theme normal give "abc,2000,1000,normal"; a variant has hue and
// fading before the theme. Picture and PDF names follow when they are not empty.
QString ETPhotoFunTemplate::key() const
{
    const int width = d.totalSize.isValid() ? d.totalSize.width() : -1;
    const int height = d.totalSize.isValid() ? d.totalSize.height() : -1;
    // This form of arg() fills all places in one pass, so a "%2" inside a name is not taken for a
    // place.
    QString text = d.config
        ? QStringLiteral("%1,%2,%3,%4,%5,%6")
              .arg(d.name, QString::number(width), QString::number(height), QString::number(d.config->hue()),
                   QString::number(d.config->fading()), theme())
        : QStringLiteral("%1,%2,%3,%4").arg(d.name, QString::number(width), QString::number(height), theme());
    if (!d.imageName.isEmpty())
        text += QLatin1Char(',') + d.imageName;
    if (!d.pdfName.isEmpty())
        text += QLatin1Char(',') + d.pdfName;
    return text;
}

void ETPhotoFunTemplate::setZoomFactor(int factor)
{
    d.zoomFactor = qBound(1, factor, MaxZoomFactor);
}

bool ETPhotoFunTemplate::hasUsableTotalSize() const
{
    return d.totalSize.width() >= 1 && d.totalSize.width() <= MaxTotal && d.totalSize.height() >= 1
        && d.totalSize.height() <= MaxTotal;
}

void ETPhotoFunTemplate::setNextTemplate(ETPhotoFunTemplate *next)
{
    // Sets both directions: firstTemplate() walks back over previousTemplate, numberOfPages()
    // forward over nextTemplate. A chain must not close into a ring, or those walks would not end.
    d.nextTemplate = next;
    if (next)
        next->d.previousTemplate = this;
}

QString ETPhotoFunTemplate::theme() const
{
    return d.themes.isEmpty() ? QString() : d.themes.first();
}

bool ETPhotoFunTemplate::belongsToTheme(const ETTheme &theme) const
{
    return d.themes.contains(theme.id());
}

QStringList ETPhotoFunTemplate::subCategories() const
{
    // Entries are not trimmed: "a, b" gives "a" and " b", and hasSubCategory() compares whole
    // entries.
    return d.subCategory.split(QLatin1Char(','));
}

bool ETPhotoFunTemplate::hasSubCategory(const QString &subCategory) const
{
    return subCategories().contains(subCategory);
}

bool ETPhotoFunTemplate::isCoverReference() const
{
    return d.referenceId.startsWith(QLatin1String("cover"));
}

QString ETPhotoFunTemplate::referenceSuffix() const
{
    // The suffix starts at the first underscore and keeps it: "cover_a_1" gives "_a_1". References
    // without an underscore all have an empty suffix and so count as the same.
    const qsizetype underscore = d.referenceId.indexOf(QLatin1Char('_'));
    return underscore < 0 ? QString() : d.referenceId.mid(underscore);
}

bool ETPhotoFunTemplate::sameReferenceSuffix(const ETPhotoFunTemplate *other) const
{
    return other && referenceSuffix() == other->referenceSuffix();
}

bool ETPhotoFunTemplate::isCoverTemplate() const
{
    return (d.pageType & templateCoverPageTypes) != 0;
}

int ETPhotoFunTemplate::coverBindings() const
{
    // Translates page type bits into binding bits, gathering those of every bit that is set: 6
    // gives 0x1, and the whole cover mask 0xf4f gives 0x73f. The bit of value 1 is a cover type
    // but adds no binding.
    int bindings = 0;
    if (d.pageType & (2 | 4))
        bindings |= 0x1;
    if (d.pageType & 8)
        bindings |= 0x8;
    if (d.pageType & 64)
        bindings |= 0x106;
    if (d.pageType & (256 | 512))
        bindings |= 0x30;
    if (d.pageType & 1024)
        bindings |= 0x200;
    if (d.pageType & 2048)
        bindings |= 0x400;
    return bindings;
}

int ETPhotoFunTemplate::multicolorId() const
{
    // The attribute counts only for a colour variant; otherwise, or when it is 0, the number comes
    // from the names.
    if (d.multicolorIdAttribute != 0 && d.config)
        return d.multicolorIdAttribute;
    static const QRegularExpression clamp(QRegularExpression::anchoredPattern(QStringLiteral("clamp-(\\w{6})")));
    static const QRegularExpression material(
        QRegularExpression::anchoredPattern(QStringLiteral("(cromo|leather)-(\\d+)")));
    // Searched at the end of the file name: "bg12.png" gives 12, "bg12345.png" gives 2345, and
    // "bg12.jpeg" does not match because its ending has four letters.
    static const QRegularExpression numberedFile(QStringLiteral("(\\d{1,4})\\.\\w{3}$"));
    // The name is tried before the file name and must fit as a whole: "clamp-000000" gives 1,
    // "clamp-ff0000" gives 2 and any other six word characters 3, "FF0000" included, since case
    // counts.
    const QRegularExpressionMatch clampMatch = clamp.match(d.name);
    if (clampMatch.hasMatch()) {
        const QString colour = clampMatch.captured(1);
        if (colour == QLatin1String("000000"))
            return 1;
        return colour == QLatin1String("ff0000") ? 2 : 3;
    }
    const QRegularExpressionMatch materialMatch = material.match(d.name);
    if (materialMatch.hasMatch())
        return materialMatch.captured(2).toInt();
    const QRegularExpressionMatch fileMatch = numberedFile.match(d.fileName);
    if (fileMatch.hasMatch())
        return fileMatch.captured(1).toInt();
    return 0;
}

bool ETPhotoFunTemplate::matchesConfig(const ETPhotoFunTemplateConfig &filter) const
{
    // A filter hue of -2 or -3 lets every template through. Otherwise a variant needs the same hue
    // and fading, and a template without config passes only when the filter's hue or fading is
    // negative.
    if (filter.hue() == -2)
        return true;
    if (!d.config)
        return filter.hue() < 0 || filter.fading() < 0;
    return filter.hue() == -3 || (filter.hue() == d.config->hue() && filter.fading() == d.config->fading());
}

int ETPhotoFunTemplate::backgroundHue() const
{
    return d.config ? d.config->hue() : -1;
}

int ETPhotoFunTemplate::backgroundFading() const
{
    return d.config ? d.config->fading() : -1;
}

QString ETPhotoFunTemplate::contentPath() const
{
    return QStringLiteral("$CONTENT/%1/%2/%3").arg(d.priceClass.toString(), d.imagePathPrefix, d.pdfName);
}

ETPhotoFunTemplate *ETPhotoFunTemplate::firstTemplate()
{
    ETPhotoFunTemplate *first = this;
    while (first->d.previousTemplate)
        first = first->d.previousTemplate;
    return first;
}

int ETPhotoFunTemplate::numberOfPages() const
{
    int pages = 1;
    // Each template with a successor adds a page unless it has stayOnPage, so the last one's flag
    // is not looked at: A, B, C with the flag on B gives 2. Counting starts at this template, not
    // at firstTemplate().
    for (const ETPhotoFunTemplate *current = this; current->d.nextTemplate; current = current->d.nextTemplate) {
        if (!current->d.stayOnPage)
            ++pages;
    }
    return pages;
}

ETProductAbstract *ETPhotoFunTemplate::product() const
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    if (d.type == FotoBookPreviewKind)
        return registry->fotoBookProduct(productType(), 0);
    return registry->productWithType(d.productTypeName, ETProductRegistry::AllKeyAccountTypes);
}

bool ETPhotoFunTemplate::isAvailable() const
{
    // An empty type name counts as available without a lookup, for the preview kind too.
    if (d.productTypeName.isEmpty())
        return true;
    const ETProductAbstract *found = product();
    return found && found->isValid();
}

ETPhotoFunTemplateLayoutInfo *ETPhotoFunTemplate::layoutInfo()
{
    auto *info = new ETPhotoFunTemplateLayoutInfo;
    info->photoFunTemplate = this;
    info->imageCoverage = imageAreaCoverage();
    info->maxImageAspect = maxImageAspect();
    info->hasRotatedOrOverlappingAreas = hasRotatedOrOverlappingAreas();
    info->portraitImageAreaCount = portraitImageAreaCount();
    info->otherImageAreaCount = otherImageAreaCount();
    info->imageAreaOrientations = imageAreaOrientations();
    return info;
}

QList<int> ETPhotoFunTemplate::imageAreaOrientations() const
{
    QList<int> orientations;
    for (const ETPhotoFunTemplateAreaDefinition &area : m_areaDefinitions) {
        if (area.type() == ETPhotoFunTemplateAreaDefinition::ImageType)
            orientations.append(area.orientation());
    }
    return orientations;
}

double ETPhotoFunTemplate::imageAreaCoverage(bool imageAreasOnly) const
{
    if (!hasUsableTotalSize())
        return 0.0;
    double covered = 0.0;
    // Overlapping areas are counted twice, so the share can exceed 1. Two areas of 500 by 1000 on
    // a total of 2000 by 1000 give 0.5.
    for (const ETPhotoFunTemplateAreaDefinition &area : m_areaDefinitions) {
        if (!imageAreasOnly || area.type() == ETPhotoFunTemplateAreaDefinition::ImageType)
            covered += double(area.rect().width()) * area.rect().height();
    }
    return covered / (double(d.totalSize.width()) * d.totalSize.height());
}

double ETPhotoFunTemplate::maxImageAspect() const
{
    double largest = 1.0;
    bool found = false;
    for (const ETPhotoFunTemplateAreaDefinition &area : m_areaDefinitions) {
        const QRect rect = area.rect();
        if (area.type() != ETPhotoFunTemplateAreaDefinition::ImageType || rect.width() <= 0 || rect.height() <= 0)
            continue;
        // Long side to short side, so turned shapes count alike: 300 by 400 and 400 by 300 both
        // give 1.33. With no image area of positive size the answer stays 1.
        double aspect = double(rect.width()) / rect.height();
        if (aspect < 1.0)
            aspect = 1.0 / aspect;
        largest = found ? qMax(largest, aspect) : aspect;
        found = true;
    }
    return largest;
}

int ETPhotoFunTemplate::portraitImageAreaCount() const
{
    const QList<int> orientations = imageAreaOrientations();
    return int(orientations.count(1));
}

int ETPhotoFunTemplate::otherImageAreaCount() const
{
    // Orientation values 2 and 4 together; 1 is counted by portraitImageAreaCount() and any other
    // value by neither.
    const QList<int> orientations = imageAreaOrientations();
    return int(orientations.count(2) + orientations.count(4));
}

bool ETPhotoFunTemplate::hasRotatedOrOverlappingAreas() const
{
    QRegion covered;
    for (const ETPhotoFunTemplateAreaDefinition &area : m_areaDefinitions) {
        if (area.rotation() != 0)
            return true;
        // Unturned, the region is the rectangle itself; QRegion takes it with both edges inclusive.
        const QRegion region(area.rect());
        // Tested before the area joins the covered region, or it would meet itself. Areas that
        // only touch pass: x 0 with width 100 ends at 99, so a neighbour starting at 100 does not
        // overlap.
        if (covered.intersects(region))
            return true;
        covered += region;
    }
    return false;
}

QFileInfo ETPhotoFunTemplate::templateFileInfo() const
{
    return ETPhotoFunFiles::resolve(QStringLiteral("templates"), d.fileName);
}

QString ETPhotoFunTemplate::contentPictureName(const QString &name) const
{
    return QStringLiteral("./%1/%2/%3/%4").arg(theme(), d.priceClass.toString(), d.imagePathPrefix, name);
}

QFileInfo ETPhotoFunTemplate::imageFileInfo() const
{
    if (!d.imageName.isEmpty()) {
        // A template with an image name has its thumbnail in its picture folder. A refused name
        // keeps its empty path, for which readPicture() gives a null image.
        const QFileInfo file = ETPhotoFunFiles::resolve(QStringLiteral("templates"), contentPictureName(d.fileName));
        return file.filePath().isEmpty() ? file : QFileInfo(file.absoluteFilePath());
    }
    return ETPhotoFunFiles::resolve(QStringLiteral("thumbnails"), d.fileName);
}

QImage ETPhotoFunTemplate::backgroundImage() const
{
    ETPhotoFunTemplateImageCache *cache = ETPhotoFunTemplateImageCache::instance();
    QImage image = cache->image(this);
    if (!image.isNull())
        return image;
    // A variant colours the base's picture, which comes from the cache or is loaded there, so one
    // read of the file can serve several variants.
    image = d.baseTemplate && d.config ? d.config->colorize(d.baseTemplate->backgroundImage()) : loadBackgroundImage();
    cache->insert(this, image);
    return image;
}

QImage ETPhotoFunTemplate::loadBackgroundImage() const
{
    const QFileInfo file = d.imageName.isEmpty()
        ? templateFileInfo()
        : ETPhotoFunFiles::resolve(QStringLiteral("templates"), contentPictureName(d.imageName));
    QImage image = ETPhotoFunFiles::readPicture(file);
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (d.zoomFactor == 1)
        return image;
    const QSize zoomed(qRound(image.width() * double(d.zoomFactor)), qRound(image.height() * double(d.zoomFactor)));
    // A picture of 5000 by 4000 at factor 2 would have 80 million pixels, above the limit of
    // 67108864, and is used unscaled. The product is taken in 64 bits as it may pass the int
    // range.
    if (qint64(zoomed.width()) * zoomed.height() > ETPhotoFunFiles::MaxPicturePixels) {
        qWarning().noquote() << QStringLiteral("%1: vergrößertes Bild größer als %2 Pixel, ohne Zoomfaktor verwendet")
                                    .arg(file.filePath(), QString::number(ETPhotoFunFiles::MaxPicturePixels));
        return image;
    }
    return image.scaled(zoomed, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage ETPhotoFunTemplate::previewImage() const
{
    // A null preview does not count as cached, so the next call tries again. clearAreas() and
    // setCalendarColorSchema() empty the cache to have the layout redrawn.
    if (!m_previewCache.isNull())
        return m_previewCache;
    if (d.autoThumb == QLatin1String("layout"))
        m_previewCache = layoutPreview();
    else if (d.autoThumb == QLatin1String("background"))
        m_previewCache = backgroundPreview();
    else
        m_previewCache = thumbnailPreview();
    return m_previewCache;
}

QImage ETPhotoFunTemplate::thumbnailPreview() const
{
    QImage image = ETPhotoFunFiles::readPicture(imageFileInfo());
    // Pictures 150 or 250 wide become squares of 135 or 230 whatever their height; other widths
    // stay. A null image has width 0 and passes on to the check below.
    if (image.width() == 150)
        image = image.scaled(135, 135, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    else if (image.width() == 250)
        image = image.scaled(230, 230, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (image.isNull())
        return image;
    // QPainter cannot paint on indexed pictures, so the format is changed before the frame is
    // drawn.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setPen(QColor(QStringLiteral("#fffffe")));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage ETPhotoFunTemplate::backgroundPreview() const
{
    if (d.baseTemplate && d.config)
        return d.config->colorize(d.baseTemplate->previewImage());
    // The picture is fitted into 300 by 200 first, so a large square one arrives as 200 by 200 and
    // is then widened to 266 by 200.
    QImage image = ETPhotoFunFiles::readPicture(imageFileInfo(), QSize(300, 200));
    if (!image.isNull() && image.width() == image.height())
        image = image.scaled(266, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage ETPhotoFunTemplate::layoutPreview() const
{
    // Without a usable total there is nothing to scale the slots by.
    if (!hasUsableTotalSize())
        return QImage();
    const int totalWidth = d.totalSize.width();
    const int totalHeight = d.totalSize.height();
    // One pixel stands for ten template units, 2100 by 1480 giving 210 by 148; qMax keeps a total
    // below 10 from giving an empty image.
    QImage image(qMax(1, totalWidth / 10), qMax(1, totalHeight / 10), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(templatePreviewDotsPerMeter);
    image.setDotsPerMeterY(templatePreviewDotsPerMeter);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(0.1, 0.1);
    const QRect whole(0, 0, totalWidth, totalHeight);
    // A new QImage holds undefined pixels, so the whole area is filled before anything else is
    // drawn.
    painter.fillRect(whole, Qt::white);
    const QPen grayPen(Qt::gray);
    painter.setPen(grayPen);
    painter.drawPoints(QPolygon({whole.topLeft(), whole.topRight(), whole.bottomRight(), whole.bottomLeft()}));

    for (const ETPhotoFunTemplateAreaDefinition &area : m_areaDefinitions) {
        const QRect rect = area.rect();
        painter.save();
        // Turns the slot about its own centre; save() and restore() keep the turn and the pen from
        // reaching the next slot.
        painter.translate(rect.center());
        painter.rotate(area.rotation());
        painter.translate(-rect.center());
        switch (area.type()) {
        case ETPhotoFunTemplateAreaDefinition::ImageType:
            painter.setPen(grayPen);
            painter.drawRect(rect);
            painter.drawImage(rect, bookBackgroundImage());
            break;
        case ETPhotoFunTemplateAreaDefinition::TextType:
            painter.setPen(QColor(QStringLiteral("#c0c0c0")));
            for (int y = rect.top(); y <= rect.bottom(); y += 4) {
                const int end = (y % 5 == 0 && y != rect.top()) ? rect.right() - rect.width() / 3 : rect.right();
                painter.drawLine(rect.left() + 1, y, end - 1, y);
                painter.drawLine(rect.left() + 1, y + 1, end - 1, y + 1);
            }
            break;
        case ETPhotoFunTemplateAreaDefinition::CalendarType:
            painter.setPen(grayPen);
            painter.drawRect(rect);
            painter.drawImage(rect, calendarSlotPreview(area));
            break;
        default:
            break;
        }
        painter.restore();
    }

    // Back to pixels, so that the frame is 2 pixels wide whatever the total, and drawn last, so
    // that slots reaching the edge do not cover it.
    painter.resetTransform();
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(1, 1, image.width() - 2, image.height() - 2);
    return image;
}

QImage ETPhotoFunTemplate::calendarSlotPreview(const ETPhotoFunTemplateAreaDefinition &slot)
{
    // The grid as it will be printed, at 200 dots per inch, showing a March of next year.
    ETPhotoFunAreaGeometry geometry;
    geometry.setRectangle(slot.rect());
    ETPhotoFunCalendarium grid(geometry, slot.calendariumParameters());
    const QRect rect = grid.positionRect();
    // Slot units are tenths of a millimetre, 10000 to a metre: 2000 units give 2000 * 7874 / 10000
    // = 1574 pixels. The product is taken in 64 bits, as widths above 272730 would overflow an
    // int.
    const QSize size(int(qint64(rect.width()) * templatePreviewDotsPerMeter / 10000),
                     int(qint64(rect.height()) * templatePreviewDotsPerMeter / 10000));
    // With nothing to paint the result is null, and layoutPreview() then shows the slot as an
    // empty frame.
    if (size.isEmpty() || !grid.renderer())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(templatePreviewDotsPerMeter);
    image.setDotsPerMeterY(templatePreviewDotsPerMeter);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    grid.renderer()->paint(&painter, image.rect(), 1, 128, QDate(QDate::currentDate().year() + 1, 3, 1));
    return image;
}

QImage ETPhotoFunTemplate::bookBackgroundImage()
{
    // Read once; a missing picture is tried again on the next request.
    static QImage picture;
    if (picture.isNull()) {
        picture = ETPhotoFunFiles::readPicture(QFileInfo(
            ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/photofun/bookbackground.png"))));
    }
    return picture;
}
