#include "document/etphotofunarearenderer.h"

#include "calendar/etcalendariumrenderer.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofuntextdocument.h"
#include "items/etimage.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QDate>
#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QTextFrame>

#include <cmath>
#include <functional>

namespace {

// Texts are laid out at 200 dots per inch; grids at the same resolution truncated.
constexpr double areaRendererTextDotsPerMetre = 200 / 0.0254;
constexpr int areaRendererGridDotsPerMetre = 7874;
// An area no larger than this on screen, in both directions, takes thumbnails.
constexpr int areaRendererSmallArea = 99;
// What a faded picture lets through while an image background is being edited.
constexpr int areaRendererFadedAlpha = 90;
// Rich text may run this far past the right edge of its box.
constexpr int areaRendererTextOverhang = 48;
// The letters of a placeholder are never smaller than this, in pixels.
constexpr int areaRendererPlaceholderPixels = 12;

// What areas drew on screen, as device pixels, at most this much.
constexpr int areaRendererCacheKilobytes = 32 * 1024;

QSize areaRendererScaledSize(const QSize &size, double scale)
{
    return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
}

// The frame of an area in area units; an image background's covers its page or bundle.
QSize areaRendererFrameSize(const ETPhotoFunArea *area)
{
    return area->position().rect().size();
}

// The picture's alpha is replaced, so that the background being edited shows through.
QImage areaRendererFaded(const QImage &picture)
{
    QImage faded = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x)
            line[x] = (line[x] & 0x00ffffffu) | (QRgb(areaRendererFadedAlpha) << 24);
    }
    return faded;
}

// Draws the part of the picture that lies inside the frame, stretched over the scaled
// frame. The picture's offset and displayed size are in frame units; the picture itself
// may be of any size class, the arithmetic goes by proportion.
void areaRendererDrawPicture(QPainter *painter, const QImage &picture, const QSize &frame, const QPoint &offset,
                             const QSize &displayed, const QSize &scaledFrame, bool fade)
{
    if (picture.isNull() || displayed.width() <= 0 || displayed.height() <= 0)
        return;
    const double sx = double(picture.width()) / displayed.width();
    const double sy = double(picture.height()) / displayed.height();
    const QRect visible(QPoint(int(-offset.x() * sx), int(-offset.y() * sy)),
                        QPoint(int((frame.width() - 1 - offset.x()) * sx),
                               int((frame.height() - 1 - offset.y()) * sy)));
    if (visible.width() <= 0 || visible.height() <= 0)
        return;
    // A picture that leaves part of the frame uncovered is drawn where it lies.
    const QRect source = visible & picture.rect();
    if (source.isEmpty())
        return;
    painter->save();
    painter->scale(double(scaledFrame.width()) / visible.width(), double(scaledFrame.height()) / visible.height());
    const QPointF at = source.topLeft() - visible.topLeft();
    if (fade)
        painter->drawImage(at, areaRendererFaded(picture.copy(source)));
    else
        painter->drawImage(at, picture, source);
    painter->restore();
}

// On screen a picture is scaled down smoothly and a text laid out and drawn at 200 dots per
// inch, on every paint. What they drew is kept as device pixels for each area and size and
// put down again while everything it came from stays the same: the key holds all of that
// (the picture's own cache key, crop, text, sizes, render hints).
struct AreaRendererSlot {
    const ETPhotoFunArea *area;
    char kind;
    QSize size;
    bool operator==(const AreaRendererSlot &other) const = default;
};

size_t qHash(const AreaRendererSlot &slot, size_t seed = 0)
{
    return qHashMulti(seed, slot.area, slot.kind, slot.size.width(), slot.size.height());
}

struct AreaRendererDrawn {
    QString key;
    QImage pixels;
};

QCache<AreaRendererSlot, AreaRendererDrawn> &areaRendererCache()
{
    static QCache<AreaRendererSlot, AreaRendererDrawn> cache(areaRendererCacheKilobytes);
    return cache;
}

// Any thread may draw areas.
QMutex &areaRendererCacheLock()
{
    static QMutex lock;
    return lock;
}

// Kept pixels look the same as drawn ones only where the painter merely shifts by whole
// device pixels onto a raster device, with nothing applied to the drawing as a whole.
// Print passes, which load their pictures past the cache, draw afresh.
bool areaRendererCacheable(const QPainter *painter, int flags)
{
    if (flags & (ETPhotoFunAreaRenderer::FullResolution | ETPhotoFunAreaRenderer::Uncached))
        return false;
    const QPaintDevice *device = painter->device();
    if (!device)
        return false;
    const int type = device->devType();
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget)
        return false;
    if (painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform transform = painter->deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy());
}

bool areaRendererOpaque(const QImage &pixels)
{
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// Puts down what draw() paints at the painter's origin inside the slot's size: the kept
// pixels when the key is the one they were drawn for, else drawn into the cache first.
void areaRendererDrawCached(QPainter *painter, int flags, const AreaRendererSlot &slot, const QString &content,
                            const std::function<void(QPainter *)> &draw)
{
    // A drawing larger than a quarter of the cache would only push the others out.
    const qint64 kilobytes = qint64(slot.size.width()) * slot.size.height() * 4 / 1024;
    if (slot.size.isEmpty() || kilobytes > areaRendererCacheKilobytes / 4 || !areaRendererCacheable(painter, flags)) {
        draw(painter);
        return;
    }
    const QString key = QString::number(int(painter->renderHints())) + QLatin1Char(' ') + content;
    QImage pixels;
    {
        const QMutexLocker lock(&areaRendererCacheLock());
        if (const AreaRendererDrawn *drawn = areaRendererCache().object(slot); drawn && drawn->key == key)
            pixels = drawn->pixels;
    }
    if (pixels.isNull()) {
        pixels = QImage(slot.size, QImage::Format_ARGB32_Premultiplied);
        if (pixels.isNull()) {
            draw(painter);
            return;
        }
        pixels.fill(Qt::transparent);
        QPainter cachePainter(&pixels);
        cachePainter.setRenderHints(painter->renderHints());
        draw(&cachePainter);
        cachePainter.end();
        // Opaque pixels cover what lies below: they are put down as a copy, not blended.
        if (areaRendererOpaque(pixels))
            pixels.reinterpretAsFormat(QImage::Format_RGB32);
        const QMutexLocker lock(&areaRendererCacheLock());
        areaRendererCache().insert(slot, new AreaRendererDrawn{key, pixels}, qMax<qint64>(1, kilobytes));
    }
    painter->drawImage(QPoint(0, 0), pixels);
}

// What a picture's drawing comes from: its pixels (the image cache hands out the same
// image until it changes), the frame and the crop.
QString areaRendererPictureKey(const QImage &picture, const QSize &frame, const QPoint &offset, const QSize &displayed,
                               bool fade)
{
    return QStringLiteral("%1 %2x%3 %4,%5 %6x%7 %8")
        .arg(picture.cacheKey())
        .arg(frame.width())
        .arg(frame.height())
        .arg(offset.x())
        .arg(offset.y())
        .arg(displayed.width())
        .arg(displayed.height())
        .arg(fade ? 1 : 0);
}

// The screen aid of an area without content: a light translucent box, on which black letters
// stand out whatever lies below it, and the text centred where there is room for it. A
// picture's letters are 12 pixels high; a text's grow with its area (a third of its height,
// no wider than three fifths of it), so that they read on a cover as well as on a page.
void areaRendererDrawPlaceholder(QPainter *painter, const QSize &scaledFrame, const QString &text, bool fitted)
{
    const QRect target(QPoint(0, 0), scaledFrame);
    QColor grey(Qt::lightGray);
    grey.setAlpha(200);
    painter->fillRect(target, grey);
    if (target.width() <= 36 || target.height() <= 15)
        return;
    QFont font = painter->font();
    font.setStyleStrategy(QFont::PreferDefault);
    int pixels = areaRendererPlaceholderPixels;
    if (fitted) {
        // Measured large, so that the width scales down in proportion.
        font.setPixelSize(100);
        const int wide = QFontMetrics(font).horizontalAdvance(text);
        pixels = target.height() / 3;
        if (wide > 0)
            pixels = qMin(pixels, target.width() * 3 * 100 / (5 * wide));
        pixels = qMax(pixels, areaRendererPlaceholderPixels);
    }
    font.setPixelSize(pixels);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::black);
    painter->drawText(target, Qt::AlignCenter, text);
}

// The border lies wholly outside the frame, touching its edge.
void areaRendererDrawBorder(QPainter *painter, const ETPhotoFunArea *area, const QSize &frame, double scale)
{
    const double width = area->borderWidth();
    painter->save();
    painter->scale(scale, scale);
    painter->setPen(QPen(area->borderColor(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(-width / 2, -width / 2, frame.width() + width, frame.height() + width));
    painter->restore();
}

// The picture of a frame or background for the area's scaled size and the flags: small
// areas take thumbnails, queued; larger ones the 500 x 500 or the full class, queued or
// (print) loaded past the cache.
QImage areaRendererFetch(ETImage *photo, const QSize &scaledFrame, int flags, ETImageFXs effects)
{
    const bool small = scaledFrame.width() <= areaRendererSmallArea && scaledFrame.height() <= areaRendererSmallArea;
    if (small)
        return photo->image(ETImageCacheThumbnail, 3, effects, nullptr);
    const ETImageCacheSizeDescription sizeClass =
        (flags & ETPhotoFunAreaRenderer::FullResolution) ? ETImageCacheFullRes : ETImageCacheMidRes;
    return photo->image(sizeClass, (flags & ETPhotoFunAreaRenderer::Uncached) ? 5 : 3, effects, nullptr);
}

void areaRendererRenderImage(QPainter *painter, ETPhotoFunArea *area, double scale, ETPhotoFunRenderHints hints,
                             int flags)
{
    auto *frame = qobject_cast<ETPhotoFunImage *>(area);
    if (!frame)
        return;
    const QSize size = areaRendererFrameSize(area);
    const QSize scaledFrame = areaRendererScaledSize(size, scale);
    ETImage *photo = frame->image();
    if (!photo) {
        if (flags & ETPhotoFunAreaRenderer::DrawPlaceholders)
            areaRendererDrawPlaceholder(painter, scaledFrame, ETPhotoFunAreaRenderer::tr("Ihr Bild"), false);
        return;
    }
    const bool small = scaledFrame.width() <= areaRendererSmallArea && scaledFrame.height() <= areaRendererSmallArea;
    const bool fade = !small && hints.activeArea && hints.activeArea->isImageBackground();
    const QImage picture = areaRendererFetch(photo, scaledFrame, flags, area->effects());
    const QPoint offset = frame->offset();
    const QSize displayed = frame->scaledPictureSize();
    areaRendererDrawCached(painter, flags, {area, 'p', scaledFrame},
                           areaRendererPictureKey(picture, size, offset, displayed, fade), [&](QPainter *target) {
        areaRendererDrawPicture(target, picture, size, offset, displayed, scaledFrame, fade);
    });
    const ETPhotoFunPage *page = area->parentPage();
    if (area->borderWidth() > 0 && !(page && page->isLocked()) && area->isResizable())
        areaRendererDrawBorder(painter, area, size, scale);
}

void areaRendererRenderImageBackground(QPainter *painter, ETPhotoFunArea *area, double scale, int flags)
{
    auto *background = qobject_cast<ETPhotoFunImageBackground *>(area);
    if (!background)
        return;
    const QSize size = areaRendererFrameSize(area);
    const QSize scaledFrame = areaRendererScaledSize(size, scale);
    ETImage *photo = background->image();
    if (!photo) {
        if (flags & ETPhotoFunAreaRenderer::DrawPlaceholders)
            areaRendererDrawPlaceholder(painter, scaledFrame, ETPhotoFunAreaRenderer::tr("Ihr Bild"), false);
        return;
    }
    // Printed like every other picture: in full resolution and past the cache when asked.
    const QImage picture = areaRendererFetch(photo, scaledFrame, flags, 0);
    const QPoint offset = background->offset();
    const QSize displayed = background->scaledPictureSize();
    areaRendererDrawCached(painter, flags, {area, 'b', scaledFrame},
                           areaRendererPictureKey(picture, size, offset, displayed, false), [&](QPainter *target) {
                               areaRendererDrawPicture(target, picture, size, offset, displayed, scaledFrame, false);
                           });
}

// The area's rich text laid out for the painter's device in a box of that size at the
// painter's origin. Stored texts load no resources.
void areaRendererDrawRichText(QPainter *painter, const ETPhotoFunAbstractTextArea *area, const QSizeF &box)
{
    ETPhotoFunTextDocument document;
    document.documentLayout()->setPaintDevice(painter->device());
    document.setPageSize(box);
    document.setHtml(area->text());
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    format.setMargin(0);
    document.rootFrame()->setFrameFormat(format);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = QRectF(QPointF(0, 0), box);

    painter->save();
    if (area->centersVertically()) {
        const double height = document.size().height();
        if (height < box.height())
            painter->translate(0, (box.height() - height) / 2);
    }
    painter->setClipRect(QRectF(0, 0, box.width() + areaRendererTextOverhang, box.height()), Qt::IntersectClip);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

void areaRendererRenderText(QPainter *painter, ETPhotoFunArea *area, double scale, int flags)
{
    const auto *textArea = qobject_cast<const ETPhotoFunAbstractTextArea *>(area);
    if (!textArea)
        return;
    const QSize size = areaRendererFrameSize(area);
    const QRect target(QPoint(0, 0), areaRendererScaledSize(size, scale));
    painter->setPen(Qt::black);
    const QString text = textArea->text();
    // A placeholder text in the template's own format would stand small and black on any
    // cover: the screen shows the aid in its place, and print leaves it out.
    if (text.isEmpty() || textArea->holdsPlaceholder()) {
        if (flags & ETPhotoFunAreaRenderer::DrawPlaceholders)
            areaRendererDrawPlaceholder(painter, target.size(), ETPhotoFunAreaRenderer::tr("Ihr Text"), true);
        return;
    }

    const double widthMetres = size.width() / 10000.0;
    const double heightMetres = size.height() / 10000.0;
    const QSize pixels(qRound(widthMetres * areaRendererTextDotsPerMetre),
                       qRound(heightMetres * areaRendererTextDotsPerMetre));
    if (pixels.isEmpty())
        return;
    // The layout follows the text, the box and the program's default font.
    const QString content = QStringLiteral("%1x%2 %3 %4 ")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(textArea->centersVertically() ? 1 : 0)
                                .arg(QGuiApplication::font().key())
        + text;
    areaRendererDrawCached(painter, flags, {area, 't', target.size()}, content, [&](QPainter *targetPainter) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return;
        image.fill(0);
        image.setDotsPerMeterX(qRound(pixels.width() / widthMetres));
        image.setDotsPerMeterY(qRound(pixels.height() / heightMetres));
        {
            QPainter imagePainter(&image);
            imagePainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            areaRendererDrawRichText(&imagePainter, textArea, QSizeF(pixels));
        }
        targetPainter->drawImage(target, image);
    });
}

void areaRendererRenderCalendarium(QPainter *painter, ETPhotoFunArea *area, double scale, int flags)
{
    auto *grid = qobject_cast<ETPhotoFunCalendarium *>(area);
    if (!grid)
        return;
    const QSize size = areaRendererFrameSize(area);
    const QRect target(QPoint(0, 0), areaRendererScaledSize(size, scale));
    const QSize pixels(areaRendererGridDotsPerMetre * size.width() / 10000,
                       areaRendererGridDotsPerMetre * size.height() / 10000);
    if (!pixels.isEmpty()) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            image.fill(0);
            image.setDotsPerMeterX(areaRendererGridDotsPerMetre);
            image.setDotsPerMeterY(areaRendererGridDotsPerMetre);
            {
                QPainter imagePainter(&image);
                grid->renderer()->paint(&imagePainter, image.rect(), scale, flags, QDate());
            }
            painter->drawImage(target, image);
        }
    }
    if (area->borderWidth() > 0)
        areaRendererDrawBorder(painter, area, size, scale);
}

bool areaRendererIsActiveImageBackground(const ETPhotoFunRenderHints &hints)
{
    return hints.activeArea && hints.activeArea->isImageBackground();
}

} // namespace

void ETPhotoFunAreaRenderer::render(QPainter *painter, ETPhotoFunArea *area, double scale, ETPhotoFunRenderHints hints,
                                    int flags)
{
    if (!painter || !area)
        return;
    painter->save();
    switch (area->areaType()) {
    case ETPhotoFunArea::BackgroundType:
        // The page renderer paints the backgrounds.
        break;
    case ETPhotoFunArea::ImageType:
        areaRendererRenderImage(painter, area, scale, hints, flags);
        break;
    case ETPhotoFunArea::TextType:
        areaRendererRenderText(painter, area, scale, flags);
        break;
    case ETPhotoFunArea::CalendariumType:
        areaRendererRenderCalendarium(painter, area, scale, flags);
        break;
    case ETPhotoFunArea::DummyType:
        painter->fillRect(QRect(QPoint(0, 0), areaRendererScaledSize(areaRendererFrameSize(area), scale)), Qt::white);
        break;
    case ETPhotoFunArea::ImageBackgroundType:
        areaRendererRenderImageBackground(painter, area, scale, flags);
        break;
    default:
        qWarning() << "ETPhotoFunAreaRenderer::render Dont know how to render this type of area";
        break;
    }
    painter->restore();
}

void ETPhotoFunAreaRenderer::renderPageAreas(QPainter *painter, ETPhotoFunPage *page, double scale,
                                             ETPhotoFunRenderHints hints, int flags, int mask)
{
    if (!painter || !page)
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (ETPhotoFunArea *area : page->visibleAreas(7).sortedByZPosition()) {
        if (area->isImageBackground()) {
            const auto *background = qobject_cast<const ETPhotoFunImageBackground *>(area);
            if (!background || !background->intersects(page))
                continue;
        }
        if (!area->isOfType(mask))
            continue;
        painter->save();
        translateToArea(painter, area, scale, page);
        rotateAboutCentre(painter, area, scale);
        render(painter, area, scale, hints, flags);
        painter->restore();
    }
    painter->restore();
}

void ETPhotoFunAreaRenderer::renderTextAreas(QPainter *painter, ETPhotoFunPage *page, const ETPhotoFunAreaList &areas,
                                             double scale)
{
    if (!painter)
        return;
    const ETPhotoFunAreaList sorted =
        areas.areasOfType(ETPhotoFunArea::TextType | ETPhotoFunArea::CalendariumType).sortedByZPosition();
    for (ETPhotoFunArea *area : sorted) {
        const QSize scaledFrame = areaRendererScaledSize(areaRendererFrameSize(area), scale);
        painter->save();
        translateToArea(painter, area, scale, page);
        rotateAboutCentre(painter, area, scale);
        if (auto *grid = qobject_cast<ETPhotoFunCalendarium *>(area)) {
            painter->setPen(Qt::black);
            grid->renderer()->paint(painter, QRect(QPoint(0, 0), scaledFrame), scale, 0, QDate());
        } else if (const auto *text = qobject_cast<const ETPhotoFunAbstractTextArea *>(area)) {
            if (!text->holdsPlaceholder())
                areaRendererDrawRichText(painter, text, QSizeF(scaledFrame));
        }
        painter->restore();
    }
}

void ETPhotoFunAreaRenderer::translateToArea(QPainter *painter, const ETPhotoFunArea *area, double scale,
                                             ETPhotoFunPage *page)
{
    const ETPhotoFunAreaGeometry placement = area->position();
    const QPoint topLeft = (page ? placement.mapToPage(page) : placement).rect().topLeft();
    painter->translate(qRound(topLeft.x() * scale), qRound(topLeft.y() * scale));
}

void ETPhotoFunAreaRenderer::rotateAboutCentre(QPainter *painter, const ETPhotoFunArea *area, double scale)
{
    const QSize size = areaRendererFrameSize(area);
    const QPointF middle(qRound(size.width() * scale / 2), qRound(size.height() * scale / 2));
    painter->translate(middle);
    painter->rotate(area->rotation());
    painter->translate(-middle);
}

void ETPhotoFunAreaRenderer::unrotateAboutCentre(QPainter *painter, const ETPhotoFunArea *area, double scale)
{
    const QSize size = areaRendererFrameSize(area);
    const QPointF middle(qRound(size.width() * scale / 2), qRound(size.height() * scale / 2));
    painter->translate(middle);
    painter->rotate(-area->rotation());
    painter->translate(-middle);
}

void ETPhotoFunAreaRenderer::renderDecorations(QPainter *painter, ETPhotoFunArea *area, double scale,
                                               ETPhotoFunRenderHints hints)
{
    if (!painter || !area || area->hidesDecoration())
        return;
    const QSize size = areaRendererFrameSize(area);
    const QRect frame(0, 0, int(size.width() * scale), int(size.height() * scale));

    if (!area->isQualityOk()) {
        const QPixmap warning = qualityWarningPixmap(qMin(50, frame.height()));
        if (!warning.isNull())
            painter->drawPixmap(frame.center() - QPoint(warning.width() / 2, warning.height() / 2), warning);
    }
    // While a background picture is edited, only the warnings show.
    if (areaRendererIsActiveImageBackground(hints))
        return;

    const auto *textArea = qobject_cast<const ETPhotoFunAbstractTextArea *>(area);
    const bool spine = textArea && area->isText() && textArea->isSpineText();
    painter->save();
    if (area == hints.highlightedArea) {
        painter->setPen(QPen(Qt::black, spine ? 2 : 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
    }
    if (area == hints.activeArea) {
        const ETPhotoFunPage *page = area->parentPage();
        const QColor colour = page ? page->frameHighlightColor() : QColor();
        const int left = frame.left();
        const int top = frame.top();
        const int right = frame.right();
        const int bottom = frame.bottom();
        const int width = frame.width();
        const int height = frame.height();
        const QPoint centre = frame.center();
        const bool resizable = area->isResizable();
        if (resizable) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QBrush(Qt::black, Qt::Dense6Pattern));
            painter->drawRect(left - 8, top - 8, width + 16, 8);
            painter->drawRect(left - 8, bottom, width + 16, 8);
            painter->drawRect(left - 8, top, 8, height);
            painter->drawRect(right, top, 8, height);
        }
        painter->setPen(QPen(colour, spine ? 3 : 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
        if (resizable) {
            // The handles lie where the area's hit test looks for them.
            painter->setPen(QPen(Qt::black, 1));
            painter->drawLine(centre.x(), top, centre.x(), top + 24);
            painter->setPen(QPen(colour, 1));
            painter->setBrush(colour);
            const QPoint corners[] = {{left - 12, top - 12},         {centre.x() - 4, top - 12},
                                      {right + 4, top - 12},         {left - 12, centre.y() - 4},
                                      {right + 4, centre.y() - 4},   {left - 12, bottom + 4},
                                      {centre.x() - 4, bottom + 4},  {right + 4, bottom + 4},
                                      {centre.x() - 4, top + 20}};
            for (const QPoint &corner : corners)
                painter->drawEllipse(QRect(corner, QSize(8, 8)));
        }
    }
    painter->restore();
    if (area->showsLabel())
        renderLabel(painter, area, scale);
}

void ETPhotoFunAreaRenderer::renderPageDecorations(QPainter *painter, ETPhotoFunPage *page, double scale,
                                                   ETPhotoFunRenderHints hints)
{
    if (!painter || !page)
        return;
    for (ETPhotoFunArea *area : page->visibleAreas(7).sortedByZPosition()) {
        painter->save();
        translateToArea(painter, area, scale, page);
        rotateAboutCentre(painter, area, scale);
        renderDecorations(painter, area, scale, hints);
        painter->restore();
    }

    if (!areaRendererIsActiveImageBackground(hints))
        return;
    const auto *background = qobject_cast<const ETPhotoFunImageBackground *>(hints.activeArea);
    ETPhotoFunPage *owner = background ? background->parentPage() : nullptr;
    if (!owner)
        return;
    const bool wholeBundle = background->isOnSpread();
    if (owner != page && !wholeBundle)
        return;
    const ETPhotoFunPageBundle bundle = owner->pageBundle();
    if (wholeBundle && !bundle.pages().contains(page))
        return;
    QRect frame(0, 0, int(owner->size().width() * scale), int(owner->size().height() * scale));
    if (wholeBundle) {
        const QPoint origin = bundle.offsetBetween(bundle.firstPage(), page);
        const QSize size = bundle.size();
        frame = QRect(QPoint(qRound(origin.x() * scale), qRound(origin.y() * scale)),
                      QSize(int(size.width() * scale), int(size.height() * scale)));
    }
    painter->save();
    painter->setPen(QPen(owner->frameHighlightColor(), 8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->restore();
}

QPixmap ETPhotoFunAreaRenderer::qualityWarningPixmap(int height)
{
    if (height <= 0)
        return QPixmap();
    const QString key = QStringLiteral("ETQualityPixmap_%1").arg(height);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap.load(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/status/warning.png"), false));
    if (!pixmap.isNull() && height < pixmap.height())
        pixmap = pixmap.scaled(height, 2 * height, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void ETPhotoFunAreaRenderer::renderLabel(QPainter *painter, const ETPhotoFunArea *area, double scale)
{
    if (!painter || !area)
        return;
    painter->save();
    unrotateAboutCentre(painter, area, scale);
    const QRect frame(QPoint(0, 0), areaRendererScaledSize(areaRendererFrameSize(area), scale));
    if (frame.width() > 36) {
        painter->setPen(Qt::black);
        QRect bounds;
        painter->drawText(frame, Qt::AlignCenter, area->label(), &bounds);
        painter->fillRect(bounds, Qt::white);
        painter->drawText(frame, Qt::AlignCenter, area->label());
    }
    painter->restore();
}
