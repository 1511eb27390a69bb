/*
 * Draws pages and spreads into images, pixmaps or a given painter, and writes the text areas of a
 * page to a PDF. The fitted calls work out one scale and a centred offset, then hand over to
 * paintPage or to paintDoublePage, which calls paintPage for its parts. paintPage draws the
 * content layers from the bottom up, then the book or calendar decoration, then the highlights.
 * Content is measured in tenths of a millimetre times the scale, most of the decoration in target
 * pixels. Decoration pictures and the composed spiral strip stay in static caches between calls.
 */
#include "document/etphotofunpagerenderer.h"

#include "core/etapplicationconfig.h"
#include "core/etconfigeditor.h"
#include "core/etlogging.h"
#include "core/etmath.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etversionconfig.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunarearenderer.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofundoublepage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplate.h"
#include "templates/ettheme.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>

#include <cmath>
#include <memory>

namespace {

// Binding bits of calendars that hang on a spiral, hook or hole.
constexpr int pageRendererCalendarSimplexBinding = 16;
constexpr int pageRendererCalendarDuplexBinding = 32;
// The product type whose books are drawn with a spiral over the gutter.
constexpr int pageRendererSpiralBookCode = 9;
// The PDF text layers: A1 sheets at 200 dots per inch.
constexpr int pageRendererPdfResolution = 200;

// The last spiral strip made, with the two values it was made for. A count of -1 marks the cache
// as unused, so a first request, even for 0 loops, does not match it.
struct PageRendererSpiralCache
{
    int count = -1;
    double gapFactor = 0;
    QImage strip;
    int compositions = 0;
};

PageRendererSpiralCache &pageRendererSpiralCache()
{
    static PageRendererSpiralCache cache;
    return cache;
}

// A picture loaded once per file and kept for the rest of the run; a file that cannot be
// read stays a null picture and is not read again.
QImage pageRendererCachedPicture(const QFileInfo &file)
{
    static QHash<QString, QImage> pictures;
    const QString key = file.absoluteFilePath();
    const auto found = pictures.constFind(key);
    if (found != pictures.constEnd())
        return found.value();
    // A file info without a path does not reach the reader; it is stored as a null picture under
    // its key like an unreadable file.
    const QImage picture = file.filePath().isEmpty() ? QImage() : ETPhotoFunFiles::readPicture(file);
    pictures.insert(key, picture);
    return picture;
}

// A page keeps a layer when it holds its template or the name of a missing one.
bool pageRendererHoldsLayer(const ETPhotoFunPage *page, int contentType)
{
    return page->hasTemplateOfType(contentType) || page->background()->hasMissingTemplate(contentType);
}

// The placeholder of a template that is not installed; hatch lines 1 cm apart.
constexpr double pageRendererMissingHatchStep = 100.0;

QColor pageRendererMissingFill()
{
    return QColor(0xe4, 0xe4, 0xe4);
}

QColor pageRendererMissingHatch()
{
    return QColor(0x9a, 0x9a, 0x9a);
}

QImage pageRendererDecoration(const QString &name)
{
    return pageRendererCachedPicture(ETPhotoFunFiles::resolve(QStringLiteral("decorations"), name));
}

QImage pageRendererBarcodePicture()
{
    return pageRendererCachedPicture(QFileInfo(
        ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/photofun/dummy-barcode.png"))));
}

ETPhotoFunModel *pageRendererDocument(const ETPhotoFunPage *page)
{
    ETPhotoFunPageListModel *model = page ? page->model() : nullptr;
    return model ? model->document() : nullptr;
}

// A page outside any list has no document and gets a default-constructed type, so the callers can
// ask for code and binding without a null check.
ETProductType pageRendererProductType(const ETPhotoFunPage *page)
{
    const ETPhotoFunModel *document = pageRendererDocument(page);
    return document ? document->productType() : ETProductType();
}

// Rounds each side by itself. Clips and decorations both take their pixel size from here, so their
// edges agree: 2100 x 2970 at 0.1 is 210 x 297 in either place.
QSize pageRendererScaled(const QSize &size, double scale)
{
    return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
}

// The part of a picture of that size with the aspect ratio, centred.
QRectF pageRendererCentredCrop(const QSize &picture, double ratio)
{
    // A ratio above 1 keeps the full width and derives the height, any other keeps the full height
    // and derives the width. A picture of 3000 x 2000 with ratio 2 gives 3000 x 1500, starting at
    // y = 250.
    QSizeF crop;
    if (ratio > 1)
        crop = QSizeF(picture.width(), picture.width() / ratio);
    else
        crop = QSizeF(picture.height() * ratio, picture.height());
    return QRectF(QPointF((picture.width() - crop.width()) / 2, (picture.height() - crop.height()) / 2), crop);
}

QImage pageRendererTemplatePicture(const ETPhotoFunTemplate *photoFunTemplate)
{
    // A picture that cannot be loaded is logged and returned as null; the callers test for that
    // and leave the layer out.
    const QImage picture = photoFunTemplate->backgroundImage();
    if (picture.isNull())
        qWarning() << "ETPhotoFunPageRenderer::paintBackground konnte backgroundImage nicht laden.";
    return picture;
}

// The caller owns the returned writer, and the device must outlive it. The margins are zero so
// that the writer's width and height cover the whole sheet; writePdf divides them by the full
// paper size to get its pixels per millimetre and would be off with any margin.
QPdfWriter *pageRendererCreatePdfWriter(QIODevice *file)
{
    auto *writer = new QPdfWriter(file);
    writer->setResolution(pageRendererPdfResolution);
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A1), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const ETVersionConfig *version = ETVersionConfig::instance();
    writer->setCreator(ETApplicationConfig::instance()->clientId() + QLatin1Char('.') + version->twoDigitVersion()
                       + QLatin1Char('-') + version->buildDateString());
    return writer;
}

} // namespace

void ETPhotoFunPageRenderer::paintToImage(const ETPhotoFunRenderOptions &options, QImage *image,
                                          ETPhotoFunPage *page, ETPhotoFunRenderHints hints, int flags)
{
    if (!image || image->isNull())
        return;
    QPainter painter(image);
    paintFitted(options, &painter, page, image->size(), hints, flags);
}

void ETPhotoFunPageRenderer::paintToPixmap(const ETPhotoFunRenderOptions &options, QPixmap *pixmap,
                                           ETPhotoFunPage *page, ETPhotoFunRenderHints hints, int flags)
{
    if (!pixmap || pixmap->isNull())
        return;
    QPainter painter(pixmap);
    paintFitted(options, &painter, page, pixmap->size(), hints, flags);
}

void ETPhotoFunPageRenderer::paintInRect(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                         ETPhotoFunPage *page, const QRect &rect, ETPhotoFunRenderHints hints,
                                         int flags)
{
    if (!painter)
        return;
    // Moving the origin to the rectangle's corner lets paintFitted work from (0, 0); the restore
    // gives the painter back with its old origin.
    painter->save();
    painter->translate(rect.topLeft());
    paintFitted(options, painter, page, rect.size(), hints, flags);
    painter->restore();
}

void ETPhotoFunPageRenderer::paintFitted(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                         ETPhotoFunPage *page, const QSize &targetSize, ETPhotoFunRenderHints hints,
                                         int flags)
{
    if (!painter || targetSize.isEmpty())
        return;
    // Erased before the page is looked at, so a missing or empty page leaves a blank target
    // instead of what was there before.
    painter->eraseRect(QRect(QPoint(0, 0), targetSize));
    if (!page || page->size().isEmpty())
        return;
    const double scale = ETMath::fitScale(page->size(), targetSize);
    // Written as a negation so that a NaN scale is turned away too; a plain test for scale <= 0
    // would let it through.
    if (!(scale > 0))
        return;
    const QSize scaled = pageRendererScaled(page->size(), scale);
    const QPoint offset = ETMath::centerInRect(QRect(QPoint(0, 0), targetSize), scaled);
    painter->save();
    painter->translate(offset);
    // Intersecting keeps a clip the caller has already set. Without this clip the decoration could
    // reach into the blank strips beside the page, since paintPage clips the content and the
    // highlights but not the decoration as a whole.
    painter->setClipRect(QRect(QPoint(0, 0), scaled), Qt::IntersectClip);
    paintPage(options, painter, page, scale, hints, flags);
    painter->restore();
}

// Draws left page, spine and right page in turn, moving the origin on by the scaled width, or by
// the height for stacked pages. With a left page 2100 wide, a spine of 100 and scale 0.1, the
// spine starts at 210 and the right page at 220.
void ETPhotoFunPageRenderer::paintDoublePage(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                             const ETPhotoFunDoublePage &doublePage, double scale,
                                             ETPhotoFunRenderHints hints, int flags)
{
    if (!painter || !(scale > 0))
        return;
    const bool horizontal = doublePage.isHorizontal();
    auto step = [&](const QSize &size) {
        if (horizontal)
            painter->translate(size.width() * scale, 0);
        else
            painter->translate(0, size.height() * scale);
    };
    painter->save();
    paintPage(options, painter, doublePage.leftPage(), scale, hints, flags);
    // The step uses the spread's own size for the left side, so the origin moves on even when
    // there was no left page and paintPage drew nothing.
    step(doublePage.leftPageSize());
    if (doublePage.spinePage()) {
        // The spine is cut to its shown size, while the step below uses spineSize; the two are
        // separate values. The inner save and restore end the cut before the right page is drawn.
        const QSize shown = doublePage.shownSpineSize();
        painter->save();
        painter->setClipRect(QRectF(0, 0, shown.width() * scale, shown.height() * scale), Qt::IntersectClip);
        paintPage(options, painter, doublePage.spinePage(), scale, hints, flags);
        painter->restore();
    }
    step(doublePage.spineSize());
    paintPage(options, painter, doublePage.rightPage(), scale, hints, flags);
    painter->restore();
}

// Does for a spread what paintFitted does for a page: erase, one common scale for all parts,
// centre, clip. The size comes from the spread as a whole, spine included, so the parts cannot be
// scaled apart.
void ETPhotoFunPageRenderer::paintDoublePageFitted(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                                   const ETPhotoFunDoublePage &doublePage, const QSize &targetSize,
                                                   ETPhotoFunRenderHints hints, int flags)
{
    if (!painter || targetSize.isEmpty())
        return;
    painter->eraseRect(QRect(QPoint(0, 0), targetSize));
    const QSize size = doublePage.size();
    if (size.isEmpty())
        return;
    const double scale = ETMath::fitScale(size, targetSize);
    if (!(scale > 0))
        return;
    const QSize scaled = pageRendererScaled(size, scale);
    const QPoint offset = ETMath::centerInRect(QRect(QPoint(0, 0), targetSize), scaled);
    painter->save();
    painter->translate(offset);
    painter->setClipRect(QRect(QPoint(0, 0), scaled), Qt::IntersectClip);
    paintDoublePage(options, painter, doublePage, scale, hints, flags);
    painter->restore();
}

void ETPhotoFunPageRenderer::paintDoublePageInRect(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                                   const ETPhotoFunDoublePage &doublePage, const QRect &rect,
                                                   ETPhotoFunRenderHints hints, int flags)
{
    if (!painter)
        return;
    painter->save();
    painter->translate(rect.topLeft());
    paintDoublePageFitted(options, painter, doublePage, rect.size(), hints, flags);
    painter->restore();
}

void ETPhotoFunPageRenderer::paintDoublePageToImage(const ETPhotoFunRenderOptions &options, QImage *image,
                                                    const ETPhotoFunDoublePage &doublePage,
                                                    ETPhotoFunRenderHints hints, int flags)
{
    if (!image || image->isNull())
        return;
    QPainter painter(image);
    // Set on the painter before any save, so that every restore further down comes back to smooth
    // drawing. paintToImage and paintToPixmap set no such hints.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paintDoublePageInRect(options, &painter, doublePage, image->rect(), hints, flags);
    painter.end();
}

void ETPhotoFunPageRenderer::paintPage(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                       ETPhotoFunPage *page, double scale, ETPhotoFunRenderHints hints, int flags)
{
    if (!painter || !page || !(scale > 0))
        return;
    paintPageContent(options, painter, page, scale, hints, flags);
    if (!(flags & WithoutDecoration))
        paintDecoration(options, painter, page, scale);
    // The highlights come last so that they lie over content and decoration. They get their own
    // clip to the page, because the clip of the content has already been restored.
    if (hints.activePage || hints.activeArea || hints.highlightedPage || hints.highlightedArea) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setClipRect(QRect(QPoint(0, 0), pageRendererScaled(page->size(), scale)), Qt::IntersectClip);
        ETPhotoFunAreaRenderer::renderPageDecorations(painter, page, scale, hints);
        painter->restore();
    }
}

// Draws the layers strictly from back to front: background, image backgrounds, grid, picture
// frames, greeting card and further layers, then texts and calendars, foreground, and last barcode
// and margins. The order of the calls is the stacking order, so moving one changes what covers
// what.
void ETPhotoFunPageRenderer::paintPageContent(const ETPhotoFunRenderOptions &, QPainter *painter,
                                              ETPhotoFunPage *page, double scale, ETPhotoFunRenderHints hints,
                                              int flags)
{
    painter->save();
    painter->setClipRect(QRect(QPoint(0, 0), pageRendererScaled(page->size(), scale)), Qt::IntersectClip);
    // The origin is shifted after the clip is set, so the clip stays on the page's edges while the
    // content moves. The shift is rounded to whole pixels to keep lines and pictures on the pixel
    // grid.
    const QPoint origin = page->background()->position().rect().topLeft();
    painter->translate(qRound(origin.x() * scale), qRound(origin.y() * scale));

    const int position = page->pagePosition();
    const bool plain = position == ETPhotoFunPageListModel::TopPage || position == ETPhotoFunPageListModel::BottomPage;
    const bool screen = flags & ScreenPainting;
    const int areaMask = page->areaTypeMask();
    // One bit of the page's mask switches all three area passes together; a page with mask 0, such
    // as an empty page, draws none of them.
    const bool withAreas = areaMask & ETPhotoFunArea::DummyType;

    paintLayer(painter, page, ETPhotoFunBackground::ContentBackground, scale, plain, screen);
    // The Content0 layer takes precedence over BackgroundMask. A missing template counts as held,
    // so its placeholder is shown instead of falling back to the other layer.
    paintLayer(painter, page,
               pageRendererHoldsLayer(page, ETPhotoFunBackground::Content0) ? ETPhotoFunBackground::Content0
                                                                            : ETPhotoFunBackground::BackgroundMask,
               scale, plain, screen);
    if (withAreas)
        ETPhotoFunAreaRenderer::renderPageAreas(painter, page, scale, hints, flags,
                                                ETPhotoFunArea::ImageBackgroundType);
    paintLayer(painter, page, ETPhotoFunBackground::Content1, scale, plain, screen);
    // The grid bit has to be set in the flags and in the page's mask as well, so a page with mask
    // 0 has no grid. Drawn here, the grid lies under the picture frames and texts.
    if (areaMask & flags & PaintGrid)
        paintGrid(painter, page, scale);
    if (withAreas)
        ETPhotoFunAreaRenderer::renderPageAreas(painter, page, scale, hints, flags,
                                                ETPhotoFunArea::ImageType | ETPhotoFunArea::DummyType);
    // This layer is never painted the plain way, even on top and bottom pages; it goes through
    // paintFullBackground.
    paintLayer(painter, page, ETPhotoFunBackground::ContentGreetingCard, scale, false, screen);
    paintLayer(painter, page, ETPhotoFunBackground::Content2, scale, plain, screen);
    if (withAreas)
        ETPhotoFunAreaRenderer::renderPageAreas(painter, page, scale, hints, flags,
                                                ETPhotoFunArea::TextType | ETPhotoFunArea::CalendariumType);
    paintLayer(painter, page, ETPhotoFunBackground::Content3, scale, plain, screen);
    paintLayer(painter, page,
               pageRendererHoldsLayer(page, ETPhotoFunBackground::Content4) ? ETPhotoFunBackground::Content4
                                                                            : ETPhotoFunBackground::ForegroundMask,
               scale, plain, screen);

    // From here the painter itself is scaled, so barcode, logo and margins are given in page
    // units. The layers above take the scale as a parameter instead and must not be moved into
    // this block, or they would be scaled twice.
    painter->save();
    painter->scale(scale, scale);
    if (page->carriesBarcode())
        paintBarcodeAndLogo(painter, page);
    if (flags & PaintSafetyMargins)
        paintSafetyMargins(painter, page);
    painter->restore();
    painter->restore();
}

void ETPhotoFunPageRenderer::paintLayer(QPainter *painter, ETPhotoFunPage *page, int contentType, double scale,
                                        bool plain, bool screen)
{
    const ETPhotoFunBackground *background = page->background();
    // An installed template wins over a recorded missing name. If only the name is there, the
    // screen gets the placeholder and any other target gets nothing for this layer.
    if (!background->templateForType(contentType) && background->hasMissingTemplate(contentType)) {
        if (screen)
            paintMissingTemplate(painter, page, contentType, scale);
        return;
    }
    if (plain)
        paintPlainBackground(painter, page->background(), contentType, scale);
    else
        paintFullBackground(painter, page->background(), contentType, scale, screen);
}

void ETPhotoFunPageRenderer::paintMissingTemplate(QPainter *painter, const ETPhotoFunPage *page, int contentType,
                                                  double scale)
{
    const QSize outer = page->outerSize();
    if (outer.isEmpty())
        return;
    // The page's own origin is (0, 0), so the outer rectangle starts at minus the content offset:
    // with an offset of (30, 30) it starts at (-30, -30).
    const QRectF rect(QPointF(-page->geometry().contentOffset()), QSizeF(outer));
    painter->save();
    painter->scale(scale, scale);
    painter->setClipRect(rect, Qt::IntersectClip);
    // A grey page for a background, hatching over the page for a content layer: the
    // design is there but cannot be shown until its template is installed.
    const bool backgroundLayer = contentType == ETPhotoFunBackground::ContentBackground;
    if (backgroundLayer)
        painter->fillRect(rect, pageRendererMissingFill());
    QPen pen(pageRendererMissingHatch());
    // A cosmetic pen keeps its width in pixels while the painter is scaled; otherwise the lines
    // would vanish in small previews. Their distance does scale with the page.
    pen.setCosmetic(true);
    painter->setPen(pen);
    // Each line runs as far sideways as the rectangle is high, at 45 degrees, so the first must
    // start one height left of the edge to fill the corner. For 2100 x 3000 that makes 51 lines,
    // from 3000 left of the edge up to 2000 right of it.
    const double height = rect.height();
    const double step = pageRendererMissingHatchStep;
    // Backgrounds hatch rising, content layers falling, so both together cross.
    for (double x = rect.left() - height; x < rect.right(); x += step) {
        if (backgroundLayer)
            painter->drawLine(QPointF(x, rect.bottom()), QPointF(x + height, rect.top()));
        else
            painter->drawLine(QPointF(x, rect.top()), QPointF(x + height, rect.bottom()));
    }
    painter->restore();
}

// Paints one layer with its template and without the screen guide. The caller bypasses paintLayer,
// so there is no placeholder for a missing template and no plain variant for stacked pages.
void ETPhotoFunPageRenderer::paintBackground(QPainter *painter, ETPhotoFunBackground *background, int contentType,
                                             double scale)
{
    paintFullBackground(painter, background, contentType, scale, false);
}

// Fills the page's outer rectangle with a centred part of the picture. In contrast to
// paintFullBackground it ignores spreads, draws no page number and treats each page by itself.
void ETPhotoFunPageRenderer::paintPlainBackground(QPainter *painter, ETPhotoFunBackground *background,
                                                  int contentType, double scale)
{
    if (!painter || !background)
        return;
    const ETPhotoFunTemplate *photoFunTemplate = background->templateForType(contentType);
    if (!photoFunTemplate)
        return;
    const QImage picture = pageRendererTemplatePicture(photoFunTemplate);
    const ETPhotoFunPage *page = background->parentPage();
    if (picture.isNull() || !page)
        return;
    const QSize outer = page->outerSize();
    if (outer.isEmpty())
        return;
    const QRectF source = pageRendererCentredCrop(picture.size(), double(outer.width()) / outer.height());
    const QPoint offset = page->geometry().contentOffset();
    painter->save();
    painter->scale(scale, scale);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(QPointF(-offset), QSizeF(outer)), picture, source);
    painter->restore();
}

void ETPhotoFunPageRenderer::paintFullBackground(QPainter *painter, ETPhotoFunBackground *background,
                                                 int contentType, double scale, bool screen)
{
    if (!painter || !background)
        return;
    const ETPhotoFunTemplate *photoFunTemplate = background->templateForType(contentType);
    if (!photoFunTemplate)
        return;
    const QImage picture = pageRendererTemplatePicture(photoFunTemplate);
    ETPhotoFunPage *page = background->parentPage();
    if (picture.isNull() || !page)
        return;
    const QSize outer = page->outerSize();
    // An image size of 1 makes the picture run over the whole spread; any other value fits it to
    // the single page.
    const bool spread = photoFunTemplate->imageSize() == 1;
    const ETPhotoFunPageBundle bundle = page->pageBundle();
    // A spread without a valid size falls back to the page's own outer size, so the crop below
    // still has a ratio to work with.
    const QSize reference = spread && bundle.size().isValid() ? bundle.outerSize() : outer;
    if (outer.isEmpty() || reference.isEmpty())
        return;

    // The largest part of the picture with the reference's aspect ratio, centred; this
    // page takes its share of it.
    const double r = double(reference.width()) / reference.height();
    const double p = double(picture.width()) / picture.height();
    // A picture of 4000 x 2000 (p = 2) on a spread of 4200 x 2970 (r = 1.414) keeps its full
    // height and gives a crop of about 2828 x 2000, starting at x = 586. If the reference were
    // wider than the picture, the full width would stay and the height be cut.
    QSizeF crop = r <= p ? QSizeF(picture.height() * r, picture.height())
                         : QSizeF(picture.width(), picture.width() * double(reference.height()) / reference.width());
    const QPointF cropOrigin((picture.width() - crop.width()) / 2, (picture.height() - crop.height()) / 2);
    // Picture pixels per page unit, here about 0.673 for the 2828 pixels over 4200 units. It turns
    // page sizes and positions in the spread into picture coordinates.
    const double f = crop.width() / reference.width();
    QRectF source(cropOrigin, QSizeF(std::round(outer.width() * f), std::round(outer.height() * f)));
    if (spread) {
        // Per-page painting of a packaged template takes the source from a quarter of the crop on,
        // whatever the page's place: for a crop of 2828 and a page half as wide as the spread,
        // pixels 707 to 2121 of it. Otherwise the page's position in the spread picks the share,
        // so a page at 2100 starts 1414 pixels into the crop, at picture pixel 2000.
        if (background->paintsTemplatePerPage(contentType) && photoFunTemplate->fromTemplatePackage())
            source.translate(crop.width() / 4, 0);
        else
            source.translate(QPointF(bundle.outerPosition(page)) * f);
    }

    const QPoint offset = page->geometry().contentOffset();
    painter->save();
    painter->scale(scale, scale);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(QPointF(-offset), QSizeF(outer)), picture, source);
    const QColor blue(QStringLiteral("blue"));
    // The pen also colours the page number below, so it is set whether or not the guide is drawn.
    painter->setPen(blue);
    // A guide at the outer edge for the designer; never printed.
    if (screen)
        painter->drawLine(QPointF(outer.width() - 1, 0), QPointF(outer.width() - 1, 1000));
    const int number = page->pageNumber();
    if (number > 0 && page->pageNumbersVisible()) {
        const QSize size = page->size();
        // On a page of 2100 x 2970 the field starts at (105, 2930) and is 1890 wide, so a left
        // number begins at 105 and a right one ends at 1995, each 5 percent from its outer edge.
        painter->setFont(QFont(QStringLiteral("Arial"), 16));
        const Qt::Alignment alignment =
            page->pagePosition() == ETPhotoFunPageListModel::RightPage ? Qt::AlignRight : Qt::AlignLeft;
        painter->drawText(QRect(size.width() / 20, size.height() - 40, size.width() * 9 / 10, 30),
                          int(alignment | Qt::AlignVCenter), QString::number(number));
    }
    painter->restore();
}

void ETPhotoFunPageRenderer::paintGrid(QPainter *painter, ETPhotoFunPage *page, double scale)
{
    // The painter is not scaled here: positions are multiplied by the scale one by one, so the pen
    // stays one unit wide at any zoom. A setting of 10 gives lines every 100 page units, 29 across
    // a height of 2970, the last at 2900.
    const int spacing = ETConfigEditor::instance()->gridSpacing * 10;
    // Zero or a negative setting means no grid, and the guard also protects the divisions in the
    // loops.
    if (spacing <= 0)
        return;
    const QSize size = page->size();
    painter->save();
    painter->setPen(QPen(Qt::lightGray, 1));
    for (int i = 1; i <= size.height() / spacing; ++i) {
        const int y = qRound(i * spacing * scale);
        painter->drawLine(0, y, qRound((size.width() - 1) * scale), y);
    }
    for (int i = 1; i <= size.width() / spacing; ++i) {
        const int x = qRound(i * spacing * scale);
        painter->drawLine(x, 0, x, qRound((size.height() - 1) * scale));
    }
    painter->restore();
}

// Works in page units and relies on the caller having scaled the painter. The logo needs a
// document, a theme logo for its product type and a loaded image; the barcode field is drawn
// regardless of them.
void ETPhotoFunPageRenderer::paintBarcodeAndLogo(QPainter *painter, ETPhotoFunPage *page)
{
    const QSize size = page->size();
    if (const ETPhotoFunModel *document = pageRendererDocument(page)) {
        const ETTheme theme = document->theme();
        const ETProductType type = document->productType();
        if (theme.hasLogo(type)) {
            const ETThemeLogo logo = theme.logo(type);
            const QSize logoSize = logo.size();
            if (!logo.image().isNull() && logoSize.isValid()) {
                // The logo's centre lies 220 units above the lower edge, 70 + 150, so at 2750 on a
                // page 2970 high, and in the middle across.
                const QPoint centre(size.width() / 2, size.height() - (140 / 2 + 150));
                painter->drawImage(QRect(centre - QPoint(logoSize.width() / 2, logoSize.height() / 2), logoSize),
                                   logo.image());
            }
        }
    }
    const QRect field = page->barcodeRect();
    // The field is filled first, so its place remains visible when the barcode picture cannot be
    // loaded.
    painter->fillRect(field, overlayColor());
    const QImage barcode = pageRendererBarcodePicture();
    if (!barcode.isNull())
        painter->drawImage(field, barcode);
}

void ETPhotoFunPageRenderer::paintSafetyMargins(QPainter *painter, ETPhotoFunPage *page)
{
    const QSize size = page->size();
    const ETPhotoFunPageGeometry::Margins margins = page->geometry().safetyMargins();
    // The bars at top and bottom take the full width and the side bars just the height between
    // them, so no corner is painted twice. At a height of 2970 with margins of 30 that leaves
    // 2910; margins that use up the height leave no side bars.
    const int middle = size.height() - margins.top - margins.bottom;
    const QColor colour = overlayColor();
    painter->fillRect(QRect(0, 0, size.width(), margins.top), colour);
    painter->fillRect(QRect(0, size.height() - margins.bottom, size.width(), margins.bottom), colour);
    if (middle > 0) {
        painter->fillRect(QRect(0, margins.top, margins.left, middle), colour);
        painter->fillRect(QRect(size.width() - margins.right, margins.top, margins.right, middle), colour);
    }
}

// Each page of a spread draws the book for the full double width and shows its own half, so a page
// can be painted alone and still match its neighbour. Pages without one of the handled positions
// get no decoration.
void ETPhotoFunPageRenderer::paintDecoration(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                             ETPhotoFunPage *page, double scale)
{
    const QSize scaled = pageRendererScaled(page->size(), scale);
    const int w = scaled.width();
    const int h = scaled.height();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    switch (page->pagePosition()) {
    case ETPhotoFunPageListModel::LeftPage:
        painter->setClipRect(QRect(0, 0, w + 1, h + 1), Qt::IntersectClip);
        paintBookDrawing(painter, page, 2 * w, h);
        break;
    case ETPhotoFunPageListModel::RightPage:
        // The drawing is moved left by one page so that its right half falls on this page: at w =
        // 210 the columns 210 to 419 of the 420 wide drawing are shown.
        painter->translate(-w, 0);
        painter->setClipRect(QRect(w, 0, w, h), Qt::IntersectClip);
        paintBookDrawing(painter, page, 2 * w, h);
        break;
    case ETPhotoFunPageListModel::SpinePage:
        painter->setPen(Qt::black);
        painter->setBrush(Qt::NoBrush);
        // The rectangle is two pixels taller than the page, so its lower edge falls below it and
        // is cut off wherever the clip ends at the page's height.
        painter->drawRect(QRect(0, 0, w, h + 2));
        break;
    case ETPhotoFunPageListModel::TopPage:
    case ETPhotoFunPageListModel::BottomPage:
        paintCalendarBinding(options, painter, page, w, h);
        break;
    default:
        break;
    }
    painter->restore();
}

// Draws edges, fold and binding of an open book in pixels, W and H being the size of the whole
// spread. It changes pen and brush without putting them back and returns early in several places,
// so the caller has to save and restore around it.
void ETPhotoFunPageRenderer::paintBookDrawing(QPainter *painter, const ETPhotoFunPage *page, int W, int H)
{
    // The left end of a gap of ten pixels around the fold that the edge lines leave free: W = 420
    // gives g = 205 and a gap from 205 to 214.
    const int g = (W - 10) / 2;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::white);
    painter->drawRect(QRect(0, 0, W, H));
    painter->drawRect(QRect(1, 1, W - 2, H - 2));

    // Three lines nested at 2, 3 and 4 pixels from the edge, black, white and black, look like the
    // edges of stacked pages. The top edge gets just the outermost of them.
    const Qt::GlobalColor edgeColours[] = {Qt::black, Qt::white, Qt::black};
    for (int i = 2; i <= 4; ++i) {
        const int y = H - 1 - i;
        painter->setPen(edgeColours[i - 2]);
        painter->drawLine(i, y, g, y);
        painter->drawLine(g + 10, y, W - 1 - i, y);
        painter->drawLine(i, i, i, y);
        painter->drawLine(W - 1 - i, i, W - 1 - i, y);
        if (i == 2) {
            painter->drawLine(2, 2, g, 2);
            painter->drawLine(g + 10, 2, W - 3, 2);
            painter->setPen(Qt::white);
            painter->drawLine(g, 2, g + 9, 2);
            painter->drawLine(g, y, g + 9, y);
        }
    }

    painter->setPen(Qt::gray);
    painter->drawLine(2, H - 1, g, H - 1);
    painter->drawLine(g + 10, H - 1, W - 1, H - 1);
    painter->drawLine(2, H - 2, g, H - 2);
    painter->drawLine(g + 10, H - 2, W - 1, H - 2);
    painter->drawLine(W - 1, 2, W - 1, H - 1);
    painter->drawLine(W - 2, 2, W - 2, H - 2);

    // Comes after the grey lines so that the two lowest rows are white across the gap.
    painter->setPen(Qt::white);
    painter->drawLine(g + 1, H - 1, g + 10, H - 1);
    painter->drawLine(g + 1, H - 2, g + 10, H - 2);

    painter->setPen(Qt::black);
    // W is twice the page width, so fold is the last column of the left page and fold + 1 the
    // first of the right one: 209 and 210 for W = 420. The left page's clip is one column wider
    // and shows both.
    const int fold = (W - 1) / 2;
    painter->drawLine(fold, 3, fold, H - 4);
    painter->drawLine(fold + 1, 3, fold + 1, H - 4);
    painter->drawLine(g + 1, 3, g + 10, 3);
    painter->setBrush(Qt::black);
    // The angle counts in sixteenths of a degree, and the negative span runs clockwise from the
    // right, which gives the lower half of the ellipse: a small black notch under the fold.
    painter->drawChord(QRect(g + 1, H - 7, 9, 6), 0, -180 * 16);
    painter->setBrush(Qt::NoBrush);

    // Covers keep the edges and the fold but get no binding picture.
    if (page->isCover())
        return;
    const bool spiral = pageRendererProductType(page).code() == pageRendererSpiralBookCode;
    const QImage binding = pageRendererDecoration(spiral ? QStringLiteral("spiralbinding.png")
                                                         : QStringLiteral("normalbinding2.png"));
    if (binding.isNull() || binding.height() <= 0)
        return;
    // The spiral starts at row 5 and leaves 6 rows free below, the other binding starts at 3 and
    // leaves 4. The guard that follows skips the picture when a small preview has no height left
    // for it.
    const int height = spiral ? H - 11 : H - 7;
    if (height <= 0)
        return;
    // The width follows the picture's proportions: 40 x 600 drawn 290 high becomes 19 wide. It is
    // centred on the fold, so each page's clip shows about half of it.
    const int width = qRound(double(binding.width()) * height / binding.height());
    painter->drawImage(QRect((W - width) / 2 + 1, spiral ? 5 : 3, width, height), binding);
}

// Frames a calendar page and draws spiral, hook and hole as the product type asks for them. Any
// other binding returns before the frame, so such pages stay undecorated.
void ETPhotoFunPageRenderer::paintCalendarBinding(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                                  ETPhotoFunPage *page, int w, int h)
{
    const ETProductType type = pageRendererProductType(page);
    const int binding = type.binding();
    if (binding != pageRendererCalendarSimplexBinding && binding != pageRendererCalendarDuplexBinding)
        return;
    const QSize size = page->size();
    // Pixels per page unit, taken from the rounded pixel size and separately for each direction,
    // so that the pictures fit the page as it was really drawn.
    const double u = double(w) / size.width();
    const double v = double(h) / size.height();
    const bool upper = page->pagePosition() == ETPhotoFunPageListModel::TopPage;
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(0, 0, w - 1, h - 1));

    // Centred horizontally on the page, vertically on the edge at y.
    const auto place = [&](double widthUnits, double heightUnits, double y) {
        // With 0.1 pixels per unit on a page 210 wide, a hole of 60 x 240 units becomes 6 x 24
        // pixels at x = 102, reaching 12 pixels above and below y.
        const double pw = widthUnits * u;
        const double ph = heightUnits * v;
        return QRectF((w - pw) / 2, y - ph / 2, pw, ph);
    };
    // The two pages meet at the lower edge of the upper page and the upper edge of the lower one.
    // A picture centred there has half its height on each page.
    const double bindingEdge = upper ? h : 0;
    if (type.hasSpirals()) {
        const int n = type.numOfSpirals();
        const QImage strip = spiralStrip(options, n);
        if (!strip.isNull()) {
            // n loops have n - 1 gaps between them: 3 loops of 10 units with gaps of 5 take 40
            // units. The strip is stretched to this width, whatever its size in pixels.
            const double width = (n - 1) * options.spiralLoopGap + n * options.spiralLoopWidth;
            painter->drawImage(place(width, options.spiralLoopHeight, bindingEdge), strip);
        }
    }
    if (type.hasHook()) {
        const QImage hook = pageRendererDecoration(QStringLiteral("20mm-hook-alpha.png"));
        if (!hook.isNull())
            painter->drawImage(place(200, 180, bindingEdge), hook);
    }
    if (type.hasHole()) {
        const QImage hole = pageRendererDecoration(QStringLiteral("6mm-hole-alpha.png"));
        // The hole sits at the edge away from the binding, on top of the upper page and at the
        // bottom of the lower one. With the simplex binding the lower page has it at its top edge
        // too.
        double edge = upper ? 0 : h;
        if (!upper && binding == pageRendererCalendarSimplexBinding)
            edge = 0;
        if (!hole.isNull())
            painter->drawImage(place(60, 240, edge), hole);
    }
}

// Composes a row of loops from one picture and keeps the latest result. A request with the same
// count and gap factor gets it back; any other replaces it, so products with different spirals
// painted in turn compose anew each time.
QImage ETPhotoFunPageRenderer::spiralStrip(const ETPhotoFunRenderOptions &options, int count)
{
    PageRendererSpiralCache &cache = pageRendererSpiralCache();
    if (cache.count == count && cache.gapFactor == options.spiralGapFactor)
        return cache.strip;
    // The key is stored before the attempt and the strip cleared, so a failure is remembered as a
    // null strip too and is not tried again until the count or the factor changes.
    cache.count = count;
    cache.gapFactor = options.spiralGapFactor;
    cache.strip = QImage();
    ++cache.compositions;
    const QImage loop = pageRendererDecoration(QStringLiteral("spiralbinding-one-loop-vertical.png"));
    if (loop.isNull() || count <= 0)
        return cache.strip;
    const double l = loop.width();
    const double step = l + l * options.spiralGapFactor;
    // A loop 20 pixels wide with factor 0.5 gives a step of 30; 3 loops start at 0, 30 and 60 and
    // end at 80, which is 3 * 20 + 2 * 10.
    const int width = qRound(count * l + (count - 1) * l * options.spiralGapFactor);
    QImage strip(width, loop.height(), QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull())
        return cache.strip;
    // A new QImage holds undefined pixels, so it has to be cleared before the loops are drawn with
    // their transparency.
    strip.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is stored and returned, so no painter
        // is active on it when it is shared.
        QPainter painter(&strip);
        for (int i = 0; i < count; ++i)
            painter.drawImage(QPointF(i * step, 0), loop);
    }
    cache.strip = strip;
    return strip;
}

// Counts the times the cache did not match, including attempts that produced no strip; an
// unchanged number shows that the strip was reused.
int ETPhotoFunPageRenderer::spiralStripCompositions()
{
    return pageRendererSpiralCache().compositions;
}

// Front and back covers are placed by their title window, other pages by their outer size. A null
// page gives false and leaves the failure record untouched.
bool ETPhotoFunPageRenderer::renderToPdf(const QString &file, ETPhotoFunPage *page, ETWriteFailure *failure)
{
    if (!page)
        return false;
    if (page->isPageType(ETPhotoFunPageProperties::FrontCover | ETPhotoFunPageProperties::BackCover))
        return renderCoverToPdf(file, page, failure);
    return writePdf(file, page, false, failure);
}

bool ETPhotoFunPageRenderer::renderCoverToPdf(const QString &file, ETPhotoFunPage *page, ETWriteFailure *failure)
{
    if (!page)
        return false;
    return writePdf(file, page, true, failure);
}

// Writes nothing but the text areas, placed on an A1 sheet: open the file, start writer and
// painter, move the origin for a page or a cover, draw, then end and commit. The file counts as
// written only after the commit.
bool ETPhotoFunPageRenderer::writePdf(const QString &file, ETPhotoFunPage *page, bool cover, ETWriteFailure *failure)
{
    ETSafeFile pdfFile(file);
    pdfFile.expectPdf();
    // Every failing way out from here on goes through this helper, so the file is cancelled and
    // the failure handed to the caller in the same order. The failure is read after the cancel.
    const auto failed = [&pdfFile, failure] {
        pdfFile.cancel(QStringLiteral("the PDF could not be made"));
        if (failure)
            *failure = pdfFile.failure();
        return false;
    };
    if (!pdfFile.open()) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunPageRenderer: die PDF-Datei %1 kann nicht geschrieben werden")
                                    .arg(file);
        return failed();
    }
    // The order of declaration matters: locals are destroyed in reverse, so the painter goes
    // before the writer and the writer before the file it writes into.
    std::unique_ptr<QPdfWriter> writer(pageRendererCreatePdfWriter(&pdfFile));
    QPainter painter;
    if (!painter.begin(writer.get())) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunPageRenderer: die PDF-Datei %1 kann nicht geschrieben werden")
                                    .arg(file);
        return failed();
    }
    const QSizeF paperMm = writer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSizeF device(writer->width(), writer->height());
    // At 200 dots per inch this is about 7.87 pixels per millimetre, so a page unit is about 0.79
    // pixels.
    const double pixelsPerMm = device.width() / paperMm.width();
    const double pixelsPerMmY = device.height() / paperMm.height();
    // Page units are tenths of a millimetre.
    const auto toDevice = [&](const QPointF &units) {
        return QPointF(units.x() / 10 * pixelsPerMm, units.y() / 10 * pixelsPerMmY);
    };

    const ETPhotoFunPageBundle bundle = page->pageBundle();
    // For cover parts (class 1) the whole spread is laid out, with its first page as the origin of
    // all coordinates; any other page stands for itself. Size, outer size and areas must come from
    // the same choice, or texts would land beside their places.
    const bool wholeSpread = page->pageClass() == 1 && bundle.firstPage();
    ETPhotoFunPage *reference = wholeSpread ? bundle.firstPage() : page;
    const QSize size = wholeSpread ? bundle.size() : page->size();
    const QSize outer = wholeSpread ? bundle.outerSize() : page->outerSize();
    const ETPhotoFunAreaList areas = wholeSpread ? bundle.areasOfType(ETPhotoFunArea::AllTypes)
                                                 : page->visibleAreas(7);
    const QPointF sheetCentre(device.width() / 2, device.height() / 2);

    if (!cover) {
        const QPointF outerPixels = toDevice(QPointF(outer.width(), outer.height()));
        // Centres the outer size on the sheet, then moves on to the content's origin. An outer
        // width of 2160 units is 216 mm and starts 189 mm from the left on the 594 mm wide sheet.
        painter.translate((device.width() - outerPixels.x()) / 2, (device.height() - outerPixels.y()) / 2);
        painter.translate(toDevice(QPointF(reference->geometry().contentOffset())));
        // Half the clamp width shifts the page sideways, to the right for a right page and to the
        // left for every other position: a clamp of 100 units moves it by 5 mm.
        const double clamp = page->geometry().horizontalClamp() / 2.0;
        const bool right = page->pagePosition() == ETPhotoFunPageListModel::RightPage;
        painter.translate(toDevice(QPointF(right ? clamp : -clamp, 0)));
    } else {
        // The title window is the first dummy area, looked for on the whole spread, or on the page
        // itself when it belongs to none. Its centre decides where the cover lies on the sheet.
        ETPhotoFunArea *placeholder = nullptr;
        const ETPhotoFunPageBundle spread = bundle.firstPage() ? bundle : ETPhotoFunPageBundle();
        const ETPhotoFunAreaList candidates =
            spread.firstPage() ? spread.areasOfType(ETPhotoFunArea::DummyType)
                               : page->areasOfType(ETPhotoFunArea::DummyType);
        if (!candidates.isEmpty())
            placeholder = candidates.first();
        QRectF target;
        if (placeholder) {
            ETPhotoFunPage *first = spread.firstPage() ? spread.firstPage() : page;
            target = QRectF(placeholder->position().mapToPage(first).rect());
            // Areas are placed relative to the same page as the reference.
            if (first != reference)
                target.translate(QPointF(bundle.offsetBetween(first, reference)));
        } else {
            // The shipped covers mark no title window: an everyday case, not worth a warning.
            qCDebug(lumoDocument) << "ETPhotoFunPageRenderer::renderCoverToPdf: kein Platzhalter auf dem Umschlag, die "
                                     "Seite wird mittig gesetzt";
            target = QRectF(QPointF(0, 0), QSizeF(size));
        }
        // Windows that are upright or square are turned by a quarter, counterclockwise about the
        // sheet's centre. The move that follows is applied in the turned system and brings the
        // window's centre onto the sheet's centre, so it has to stay after the rotation.
        if (target.height() >= target.width()) {
            painter.translate(sheetCentre);
            painter.rotate(-90);
            painter.translate(-sheetCentre);
        }
        painter.translate(sheetCentre - toDevice(target.center()));
    }
    // The scale is pixels per page unit, hence the division by 10, and the areas are placed from
    // the origin of the reference page set up above.
    ETPhotoFunAreaRenderer::renderTextAreas(&painter, reference, areas, pixelsPerMm / 10);
    // The painter answers true for an empty or cut file: the file's own checks decide.
    if (!painter.end() || !pdfFile.commit()) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunPageRenderer: die PDF-Datei %1 wurde nicht vollständig "
                                               "geschrieben")
                                    .arg(file);
        return failed();
    }
    return true;
}
