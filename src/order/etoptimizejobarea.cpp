/*
 * Turns the pictures and background pictures of photo pages into JPEG prints and describes where
 * each print lies, as order-text lines and as part elements. Preparation comes first: renderArea
 * tries ever smaller decodes, cutArea cuts out what the frame shows, and the bytes go into a pool
 * file. It leaves behind the print rectangle, the pool file and a broken flag, and both
 * descriptions read these, so a job whose print failed is left out of them. The two descriptions
 * go through the same counted pages and page rectangles and have to be changed together.
 */
#include "order/etoptimizejobarea.h"

#include "core/etsafefile.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "items/etedgefilter.h"
#include "items/etimage.h"
#include "items/etimagemetadata.h"
#include "items/etwindowpicturewait.h"
#include "items/imageeffects.h"
#include "platform/jpegcodec/etexifinfo.h"

#include <QDebug>
#include <QPainter>

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kAreaJobLargestReduction = 16;
constexpr int kAreaJobMinimumSide = 1000;

QSize areaJobScaled(const QSize &size, double factor)
{
    // Each side is rounded by itself, so the proportions can shift by a fraction of a pixel.
    return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
}

// The part of a decode of that size an area of that size shows, in the decode's pixels, at D
// page units a pixel; the decode lies in the area at `placed`.
QRect areaJobRegion(const QSize &reducedSize, const QSize &areaSize, const QPoint &offset, double d, QPoint *placed)
{
    // Example: an area of 1000x600 at d 2 is a canvas of 500x300 pixels. A decode of 800x400 with
    // offset (-200, 100) is placed at (-100, 50), and the part inside the canvas starts at (0, 50)
    // and measures 500x250.
    const QRect canvas(QPoint(0, 0), QSize(qRound(areaSize.width() / d), qRound(areaSize.height() / d)));
    *placed = QPoint(qRound(offset.x() / d), qRound(offset.y() / d));
    return QRect(*placed, reducedSize).intersected(canvas);
}

// Area print JPEGs are stored upright: EXIF orientation 1.
QByteArray areaJobEncode(const QImage &image)
{
    // Empty bytes make writePoolPicture fail without a file error, so the failure is reported as
    // one of the picture.
    if (image.isNull())
        return QByteArray();
    ETExifInfo exif;
    exif.orientation = 1;
    return ETOptimizeJob::encodePoolPicture(image, exif);
}

} // namespace

// ---------------------------------------------------------------------------------------
// ETOptimizeJobArea

int ETOptimizeJobArea::spreadKind(const ETPhotoFunPage *page)
{
    if (!page)
        return 2;
    using P = ETPhotoFunPageProperties;
    const int type = page->pageType();
    // A back cover that shows the barcode is a cover all the same: the cover's pictures and
    // texts are described from it.
    if (type & (P::EmptyPage | P::BarcodePage | P::CalendarBack | P::Cromolinen | P::Leather))
        return 2;
    if (type & (P::Spine | P::FrontCover | P::BackCover | P::FoilCover | P::FullCover))
        return 1;
    // Normal pages, calendar fronts and the month pages of calendars.
    return 0;
}

bool ETOptimizeJobArea::spreadKindCounts(int kind, const ETPhotoFunPage *page)
{
    // Kind 1 counts on the left page only, so that a cover spread is not described once for each
    // of its pages. Kind 2 counts nowhere, and other kinds count on whatever page is asked about.
    if (kind == 1)
        return page && page->pagePosition() == ETPhotoFunPageListModel::LeftPage;
    return kind != 2;
}

QRect ETOptimizeJobArea::rectOnPage(const QRect &rect, const ETPhotoFunPage *areaPage, const ETPhotoFunPage *page,
                                    bool clampShift)
{
    if (!page)
        return rect;
    // The rectangle moves from the coordinates of the area's page to those of the target page,
    // then by the content offset, and on a right page by the clamp if asked for. With an offset of
    // -2100 between the pages, a content offset of 30 and a clamp of 50, x 2500 becomes 480.
    QRect moved = rect;
    if (areaPage) {
        const ETPhotoFunPageBundle bundle = areaPage->pageBundle();
        moved.translate(bundle.offsetBetween(areaPage, page));
    }
    const ETPhotoFunPageGeometry geometry = page->geometry();
    moved.translate(geometry.contentOffset());
    if (clampShift && page->pagePosition() == ETPhotoFunPageListModel::RightPage)
        moved.translate(geometry.horizontalClamp(), 0);
    return moved;
}

bool ETOptimizeJobArea::placesByPosition(const ETPhotoFunPage *page)
{
    using P = ETPhotoFunPageProperties;
    // Pages with none of these types get a width but neither position nor rotation, in the order
    // text and in the parts alike. A null page answers false.
    return page && (page->pageType() & (P::Spine | P::NormalPage | P::FullCover | P::CalendarFront | P::CalendarBack));
}

double ETOptimizeJobArea::downscaleFactor(const QSize &size, double d)
{
    // From d 1 on, a pixel covers at least one page unit and there is nothing to spare. A picture
    // with both sides under the minimum is left alone as well.
    if (d >= 1.0 || (size.width() < kAreaJobMinimumSide && size.height() < kAreaJobMinimumSide))
        return 1.0;
    // 4000x3000 at d 0.5 needs 2000x1500 and returns 0.5. At d 0.2 it would need only 800x600, so
    // the shorter side is held at 1000 instead: 1000/3000 gives about 1333x1000.
    const QSize needed = areaJobScaled(size, d);
    if (needed.width() > kAreaJobMinimumSide || needed.height() > kAreaJobMinimumSide)
        return d;
    const int shorter = qMin(size.width(), size.height());
    // This can exceed 1, as for 1500x800 at d 0.5 with 1000/800 = 1.25; cutArea scales only below
    // 1 and so never enlarges.
    return shorter > 0 ? double(kAreaJobMinimumSide) / shorter : 1.0;
}

QImage ETOptimizeJobArea::renderAreaAt(ETImage *picture, const QRect &areaRect, const QPoint &offset, double zoom,
                                       int reduction, bool gift, bool alwaysScaled, QRect *printRect,
                                       const std::function<void(const QImage &)> &finish)
{
    if (!picture || picture->isBroken()) {
        qWarning("Source image is broken");
        return QImage();
    }
    // A synchronous load: the decoded picture itself, never a placeholder.
    QImage loaded;
    // Only the first try of a caller that does not insist on scaling takes the full picture; the
    // others ask for the size divided by the reduction.
    if (reduction == 1 && !alwaysScaled)
        loaded = picture->fullImage(nullptr, 5);
    else
        loaded = picture->scaledImageFx(divideSize(picture->imageSize(), reduction), 5, nullptr);
    if (loaded.isNull()) {
        qWarning("Image could not be loaded");
        return QImage();
    }
    // Written as a negated comparison so that NaN is refused too; zoom becomes a divisor below.
    if (!(zoom > 0) || !std::isfinite(zoom) || areaRect.isEmpty())
        return QImage();
    // A reduced decode has fewer pixels for the same area, so each covers more page units: zoom
    // 0.5 with reduction 4 gives 2.
    const double d = zoom * reduction;
    // Noted before the decode is moved away, as the print rectangle below still needs it.
    const QSize reducedSize = loaded.size();

    // Cutting a large picture and what the caller makes of the cut take long: they run away
    // from the window's thread, on the decode alone, which goes as soon as it is cut.
    struct Cut
    {
        QImage loaded;
        QImage made;
    };
    // Shared with the work, because after a cancel it may go on when this method has returned;
    // references to locals would then dangle.
    const auto cut = std::make_shared<Cut>();
    cut->loaded = std::move(loaded);
    const QSize areaSize = areaRect.size();
    const bool ran = awayFromTheWindow([cut, areaSize, offset, d, gift, finish] {
        // The exchange leaves no second handle to the decode in Cut, so cutArea can let go of it
        // before it scales.
        cut->made = cutArea(std::exchange(cut->loaded, QImage()), areaSize, offset, d, gift);
        if (!cut->made.isNull() && finish)
            finish(cut->made);
    });
    // The order of the tests matters: when the work did not finish, the cut is not looked at,
    // since the other thread may still be writing it.
    if (!ran || cut->made.isNull())
        return QImage();
    if (printRect && !gift) {
        // A picture that starts right of or below the frame's corner is printed where it starts.
        // The size comes back from the picture's pixels, rounded: it never reaches past the
        // frame, or one frame would be placed a millimetre apart by the picture it holds.
        QPoint placed;
        const QRect region = areaJobRegion(reducedSize, areaSize, offset, d, &placed);
        // A negative offset counts as 0, because the picture is then cut at the frame's corner.
        // For the frame of 1000x600 at (50, 50) with offset (-200, 100) and d 2, the region of
        // 500x250 pixels gives a print rectangle at (50, 150) of 1000x500.
        const QPoint origin = areaRect.topLeft() + QPoint(qMax(0, offset.x()), qMax(0, offset.y()));
        *printRect = QRect(origin, areaJobScaled(region.size(), d)).intersected(areaRect);
    }
    return cut->made;
}

QImage ETOptimizeJobArea::cutArea(QImage loaded, const QSize &areaSize, const QPoint &offset, double d, bool gift)
{
    const QSize reducedSize = loaded.size();
    if (gift) {
        // A gift is drawn at one pixel per page unit in an image of the area's full size, and what
        // the picture does not cover stays white. Other areas keep the decode's resolution and
        // hold nothing but picture.
        const QImage scaled = loaded.scaled(areaJobScaled(reducedSize, d), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull()) {
            qWarning("Gift-Image could not be scaled down");
            return QImage();
        }
        QImage result(areaSize, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        result.fill(Qt::white);
        QPainter painter(&result);
        painter.drawImage(offset, scaled);
        return result;
    }

    // The frame at the picture's resolution; the picture lies in it at the offset. What
    // the frame shows of the picture is the picture's part inside the frame, so it is cut
    // from the picture directly: no white canvas of the frame's size is needed.
    QPoint placed;
    const QRect region = areaJobRegion(reducedSize, areaSize, offset, d, &placed);
    QImage clipped;
    // The test for an empty region is needed because QImage::copy takes a null rectangle for the
    // whole picture, which would print a picture lying outside its frame. Moving back by `placed`
    // turns frame pixels into decode pixels: (0, 50) with placed (-100, 50) becomes (100, 0).
    if (!region.isEmpty())
        clipped = loaded.copy(region.translated(-placed)).convertToFormat(QImage::Format_RGB32);
    // Dropped before scaling, so that the large decode and the scaled copy need not be in memory
    // together.
    loaded = QImage();
    if (clipped.isNull()) {
        qWarning("Image could not be clipped");
        return QImage();
    }
    const double f = downscaleFactor(clipped.size(), d);
    if (f < 1.0) {
        clipped = clipped.scaled(areaJobScaled(clipped.size(), f), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (clipped.isNull())
            qWarning("Image could not scaled down");
    }
    return clipped;
}

QImage ETOptimizeJobArea::renderArea(ETImage *picture, const QRect &areaRect, const QPoint &offset, double zoom,
                                     bool gift, bool alwaysScaled, QRect *printRect, ETImageMetaData *metadata,
                                     const std::function<void(const QImage &)> &finish)
{
    // The reductions run 1, 2, 4, 8, 16, and the first that yields an image wins. A null result
    // counts the same whatever its cause, be it a failed load, cut or scaling, so a picture too
    // large for memory gets further chances at a lower resolution. `finish` runs only for a cut
    // that succeeded.
    QImage result;
    // After a wait the customer cancelled no smaller decode is asked for.
    for (int reduction = 1; reduction <= kAreaJobLargestReduction && result.isNull()
                            && !ETWindowPictureWait::cancelledHere();
         reduction *= 2)
        result = renderAreaAt(picture, areaRect, offset, zoom, reduction, gift, alwaysScaled, printRect, finish);
    if (result.isNull())
        return result;
    // The size recorded is that of the finished print, after any reduction and scaling.
    if (metadata)
        metadata->setSize(result.size());
    return result;
}

// ---------------------------------------------------------------------------------------
// ETOptimizeJobImageArea

ETOptimizeJobImageArea::ETOptimizeJobImageArea(ETOrderableItem *item, ETPhotoFunImage *area, int spreadKind,
                                               int mode)
    : ETOptimizeJobArea(mode)
    , m_item(item)
    , m_area(area)
    , m_spreadKind(spreadKind)
    , m_gift(false)
{
}

// A gift has one print for the whole item: it is described by a single FILE line or part, without
// the per-page placement of the other pictures.
ETOptimizeJobImageArea::ETOptimizeJobImageArea(ETOrderableItem *item, ETPhotoFunImage *area)
    : ETOptimizeJobArea(5)
    , m_item(item)
    , m_area(area)
    , m_spreadKind(3)
    , m_gift(true)
{
}

QFileInfo ETOptimizeJobImageArea::poolFileInfo(bool useOriginalFiles)
{
    // The first successful call fixes the file, and later calls return it whatever their argument.
    // A failed reservation is not remembered, so the next call tries again.
    if (!m_poolFile) {
        if (useOriginalFiles && m_area && m_area->image()) {
            m_poolFile = m_area->image()->fileInfo();
        } else {
            const QFileInfo file = newPoolFile(QStringLiteral("I.jpg"));
            if (file.filePath().isEmpty())
                return QFileInfo();
            m_poolFile = file;
        }
    }
    return *m_poolFile;
}

QString ETOptimizeJobImageArea::sourceFileName() const
{
    // The bare name is meant for the failure message; it is empty when the area has no picture.
    const ETImage *picture = m_area ? m_area->image() : nullptr;
    return picture ? picture->fileInfo().fileName() : QString();
}

bool ETOptimizeJobImageArea::prepareHeavyStuff(bool useOriginalFiles)
{
    if (useOriginalFiles && !m_gift && m_area) {
        // Nothing is cut here, so the print rectangle is the whole frame. The picture's own file
        // takes the place of the pool file, and the descriptions then name it. Gifts do not take
        // this way, as they need their white canvas.
        m_printRect = m_area->positionRect();
        if (ETImage *picture = m_area->image()) {
            m_poolFile = picture->fileInfo();
            m_broken = false;
        }
        return true;
    }
    // Assumed broken until the file is written, so that a failure on the way leaves the job out of
    // both descriptions.
    m_broken = true;
    ETWriteFailure failure;
    if (m_area) {
        ETImageMetaData metadata;
        // A copy, so that a failed rendering leaves the member as it was.
        QRect printRect = m_printRect;
        // The bytes are made in the `finish` callback, within the work that cuts the picture. They
        // are shared for the same reason as the cut, and are read only once renderArea has
        // returned an image.
        const auto jpeg = std::make_shared<QByteArray>();
        const QImage rendered = renderArea(m_area->image(), m_area->positionRect(), m_area->offset(), m_area->zoom(),
                                           m_gift, false, &printRect, &metadata,
                                           [jpeg](const QImage &made) { *jpeg = areaJobEncode(made); });
        if (rendered.isNull()) {
            qWarning("Bild konnte nicht mehr weiter runterskaliert werden.");
        } else {
            m_printRect = printRect;
            emit workingOnImage(rendered);
            // The pool file is reserved only now, so a picture that cannot be rendered leaves no
            // empty file behind.
            m_broken = !writePoolPicture(*jpeg, poolFileInfo(false), &failure);
        }
    }
    if (m_broken) {
        // After a failed rendering `failure` is still empty, so the message names the source
        // picture instead of a file.
        reportFailure(failure, sourceFileName());
        return false;
    }
    return true;
}

QRect ETOptimizeJobImageArea::rectOnPage(const ETPhotoFunPage *page) const
{
    return ETOptimizeJobArea::rectOnPage(m_printRect, m_area ? m_area->parentPage() : nullptr, page, true);
}

QList<ETPhotoFunPage *> ETOptimizeJobImageArea::countedPages() const
{
    QList<ETPhotoFunPage *> counted;
    if (!m_area)
        return counted;
    // The kind is worked out for each page, not taken from the job: a picture across two normal
    // pages is counted on both, one across a cover spread on the left page only.
    for (ETPhotoFunPage *page : m_area->position().pages()) {
        if (page->pageType() == ETPhotoFunPageProperties::EmptyPage)
            continue;
        if (!spreadKindCounts(spreadKind(page), page))
            continue;
        counted.append(page);
    }
    return counted;
}

QString ETOptimizeJobImageArea::toOrderTxt(int *fileCounter, int *, int *)
{
    if (m_broken) {
        qWarning("ETOptimizeJobImageArea::toOrderTxt: skipping broken Image");
        return QString();
    }
    // Without a counter from the caller the numbering starts at 1 for this job alone.
    int ownCounter = 1;
    int *counter = fileCounter ? fileCounter : &ownCounter;
    const QString fileName = poolFileInfo(false).fileName();
    if (m_gift) {
        // The first FILE line has no number and later ones do: "FILE=", then "FILE2=". The keys of
        // a page block always carry theirs, so block 1 has "ALPAGE1=".
        const QString line = orderLine(QStringLiteral("FILE"), *counter < 2 ? 0 : *counter, fileName);
        ++*counter;
        return line;
    }
    const QList<ETPhotoFunPage *> pages = m_area->position().pages();
    if (pages.isEmpty()) {
        qWarning("ETOptimizeJobImageArea::toOrderTxt strange: image is on no page!");
        return QString();
    }
    // Every counted page gets a block of its own that names the same file. The counter moves on
    // once per block, so the next job continues the numbering.
    QStringList blocks;
    for (ETPhotoFunPage *page : countedPages()) {
        const int i = *counter;
        const QRect rect = rectOnPage(page);
        QStringList lines;
        lines.append(orderLine(QStringLiteral("FILE"), i < 2 ? 0 : i, fileName));
        lines.append(orderLine(QStringLiteral("ALPAGE"), i, orderPageNumber(page)));
        lines.append(orderLine(QStringLiteral("ALWIDTH"), i, evenWidth10(rect)));
        // A picture at z 5 is written as 3005, while backgrounds have a fixed 1000.
        lines.append(orderLine(QStringLiteral("ALLAYER"), i, int(m_area->zPosition() + 3000)));
        // The customer excluded this picture from the lab's correction.
        if (!m_area->autoCorrection())
            lines.append(orderLine(QStringLiteral("ALOPTIMIZE"), i, QStringLiteral("0")));
        if (placesByPosition(page)) {
            lines.append(orderLine(QStringLiteral("ALPOS_X"), i, centerX10(rect)));
            lines.append(orderLine(QStringLiteral("ALPOS_Y"), i, centerY10(rect)));
            // Brings a negative angle into 0 to 359, -90 becoming 270; this holds for angles down
            // to -360.
            lines.append(orderLine(QStringLiteral("ALROT"), i, (m_area->rotation() + 360) % 360));
        }
        if (page->pageType() & (ETPhotoFunPageProperties::FrontCover | ETPhotoFunPageProperties::BackCover)) {
            // Written without a number, and read from the area's own page rather than the page of
            // this block. Without a parent page the value is 2.
            lines.append(orderLine(QStringLiteral("ALTITLEPOS"), 0,
                                   m_area->parentPage() && m_area->parentPage()->isImageAboveText() ? 1 : 2));
        }
        lines.append(borderLines(m_area, i));
        blocks.append(lines.join(QLatin1Char('\n')));
        ++*counter;
    }
    return blocks.join(QLatin1Char('\n'));
}

void ETOptimizeJobImageArea::buildZARO(QDomDocument &document, QDomElement parent, int *partCounter)
{
    if (m_broken) {
        qWarning("ETOptimizeJobImageArea::buildZARO: skipping broken Image");
        return;
    }
    if (m_gift) {
        // Page 1 and no layer: a z position below 0 leaves that attribute out.
        QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("file"), 1, -1);
        const QFileInfo file(poolFileInfo(false).absoluteFilePath());
        part.setAttribute(QStringLiteral("filename"), partFileName(file));
        part.setAttribute(QStringLiteral("filesize"), file.size());
        if (!m_area->autoCorrection())
            part.setAttribute(QStringLiteral("optimize"), 0);
        return;
    }
    if (m_area->position().pages().isEmpty()) {
        qWarning("ETOptimizeJobImageArea::buildZARO strange: image is on no page!");
        return;
    }
    for (ETPhotoFunPage *page : countedPages())
        addPagePart(document, parent, partCounter, page);
}

void ETOptimizeJobImageArea::addPagePart(QDomDocument &document, QDomElement parent, int *partCounter,
                                         ETPhotoFunPage *page)
{
    QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("file"), orderPageNumber(page),
                                      int(m_area->zPosition() + 3000));
    // Looked up again from the path, because the stored QFileInfo dates from when the file was
    // made empty and may have cached a size of 0.
    const QFileInfo file(poolFileInfo(false).absoluteFilePath());
    const QRect rect = rectOnPage(page);
    part.setAttribute(QStringLiteral("filename"), partFileName(file));
    part.setAttribute(QStringLiteral("width"), evenWidth10(rect));
    part.setAttribute(QStringLiteral("filesize"), file.size());
    // The attribute appears only when the correction is switched off; its absence means the
    // correction is on.
    if (!m_area->autoCorrection())
        part.setAttribute(QStringLiteral("optimize"), 0);
    if (placesByPosition(page)) {
        part.setAttribute(QStringLiteral("position_x"), centerX10(rect));
        part.setAttribute(QStringLiteral("position_y"), centerY10(rect));
        part.setAttribute(QStringLiteral("rotation"), (m_area->rotation() + 360) % 360);
    }
    addBorderAttributes(part, m_area);
}

// ---------------------------------------------------------------------------------------
// ETOptimizeJobImageBackgroundArea

ETOptimizeJobImageBackgroundArea::ETOptimizeJobImageBackgroundArea(ETOrderableItem *item,
                                                                   ETPhotoFunImageBackground *area, int spreadKind,
                                                                   int mode)
    : ETOptimizeJobArea(mode)
    , m_item(item)
    , m_area(area)
    , m_spreadKind(spreadKind)
{
}

QFileInfo ETOptimizeJobImageBackgroundArea::poolFileInfo()
{
    // There is no choice of the original file here: a background is rendered even when the caller
    // asks for originals. A failed reservation is tried again by the next call.
    if (!m_poolFile) {
        const QFileInfo file = newPoolFile(QStringLiteral("I.jpg"));
        if (file.filePath().isEmpty())
            return QFileInfo();
        m_poolFile = file;
    }
    return *m_poolFile;
}

QFileInfo ETOptimizeJobImageBackgroundArea::fadedFileInfo()
{
    // Asks for the same name as the print; newPoolFile makes it unique, so the two never share a
    // file.
    if (!m_fadedFile) {
        const QFileInfo file = newPoolFile(QStringLiteral("I.jpg"));
        if (file.filePath().isEmpty())
            return QFileInfo();
        m_fadedFile = file;
    }
    return *m_fadedFile;
}

QString ETOptimizeJobImageBackgroundArea::sourceFileName() const
{
    const ETImage *picture = m_area ? m_area->image() : nullptr;
    return picture ? picture->fileInfo().fileName() : QString();
}

ETPhotoFunPage *ETOptimizeJobImageBackgroundArea::areaPage() const
{
    return m_area ? m_area->position().page() : nullptr;
}

bool ETOptimizeJobImageBackgroundArea::hasFadedCopy() const
{
    // Asked while preparing and again while describing, so the answer must not change in between,
    // or a faded copy would be described that was never written.
    const ETPhotoFunPage *page = areaPage();
    return page && page->isCover() && mode() == 1;
}

bool ETOptimizeJobImageBackgroundArea::prepareHeavyStuff(bool)
{
    m_broken = true;
    ETWriteFailure failure;
    if (m_area) {
        ETImageMetaData metadata;
        QRect printRect = m_printRect;
        const bool withFaded = hasFadedCopy();
        const auto jpeg = std::make_shared<QByteArray>();
        const auto fadedJpeg = std::make_shared<QByteArray>();
        // Backgrounds ask for a scaled decode even on the first try, where the other pictures load
        // the full one.
        const QImage rendered = renderArea(m_area->image(), m_area->positionRect(), m_area->offset(), m_area->zoom(),
                                           false, true, &printRect, &metadata,
                                           [jpeg, fadedJpeg, withFaded](const QImage &made) {
                                               *jpeg = areaJobEncode(made);
                                               // Made from the finished cut in the same work, so it
                                               // has the print's pixel size and the picture is
                                               // decoded only once.
                                               if (withFaded)
                                                   *fadedJpeg = areaJobEncode(scaleSaturation(made, 0.3));
                                           });
        if (!rendered.isNull()) {
            m_printRect = printRect;
            emit workingOnImage(rendered);
            m_broken = !writePoolPicture(*jpeg, poolFileInfo(), &failure);
            // Tried only once the print itself is stored, and its failure does not make the job
            // broken.
            if (!m_broken && withFaded) {
                // The faded copy only accompanies the print; its failure is logged.
                ETWriteFailure faded;
                if (!writePoolPicture(*fadedJpeg, fadedFileInfo(), &faded))
                    qWarning().noquote()
                        << QStringLiteral("faded cover copy not written: %1: %2").arg(faded.path, faded.describe());
            }
        }
    }
    if (m_broken) {
        reportFailure(failure, sourceFileName());
        return false;
    }
    return true;
}

QRect ETOptimizeJobImageBackgroundArea::rectOnPage(const ETPhotoFunPage *page) const
{
    return ETOptimizeJobArea::rectOnPage(m_printRect, areaPage(), page, true);
}

QList<ETPhotoFunPage *> ETOptimizeJobImageBackgroundArea::countedPages(bool orderText) const
{
    QList<ETPhotoFunPage *> counted;
    if (!m_area)
        return counted;
    using P = ETPhotoFunPageProperties;
    // A background on a cover spread is described once, on the cover. The covers stand first
    // in the page list, the back cover first of all, and a back cover is never described: the
    // front cover of the spread takes the background where it has one.
    if (m_spreadKind == 1 && areaPage()) {
        // Returns at once with the front cover alone, whether or not the background touches it;
        // without a front cover the loop below decides.
        for (ETPhotoFunPage *page : areaPage()->pageBundle().pages()) {
            if (page->pageType() == P::FrontCover)
                return {page};
        }
    }
    for (ETPhotoFunPage *page : m_area->position().pages()) {
        if (page->pageType() == P::BackCover || page->pageType() == P::EmptyPage)
            continue;
        // Uses the kind the job was created with, where the other pictures work it out from each
        // page.
        if (!spreadKindCounts(m_spreadKind, page))
            continue;
        // The order text leaves out pages the background does not touch, while the parts keep
        // them. Covers are exempt from this test.
        if (orderText && !m_area->intersects(page) && m_spreadKind != 1)
            continue;
        counted.append(page);
    }
    return counted;
}

QString ETOptimizeJobImageBackgroundArea::toOrderTxt(int *fileCounter, int *, int *)
{
    if (m_broken) {
        qWarning("ETOptimizeJobImageBackgroundArea::toOrderTxt: skipping broken Image");
        return QString();
    }
    int ownCounter = 1;
    int *counter = fileCounter ? fileCounter : &ownCounter;
    const QString fileName = poolFileInfo().fileName();
    QStringList blocks;
    for (ETPhotoFunPage *page : countedPages(true)) {
        const int i = *counter;
        const QRect rect = rectOnPage(page);
        QStringList lines;
        lines.append(orderLine(QStringLiteral("FILE"), i < 2 ? 0 : i, fileName));
        lines.append(orderLine(QStringLiteral("ALPAGE"), i, orderPageNumber(page)));
        lines.append(orderLine(QStringLiteral("ALWIDTH"), i, evenWidth10(rect)));
        lines.append(orderLine(QStringLiteral("ALLAYER"), i, 1000));
        if (!m_area->autoCorrection())
            lines.append(orderLine(QStringLiteral("ALOPTIMIZE"), i, QStringLiteral("0")));
        if (placesByPosition(page)) {
            lines.append(orderLine(QStringLiteral("ALPOS_X"), i, centerX10(rect)));
            lines.append(orderLine(QStringLiteral("ALPOS_Y"), i, centerY10(rect)));
            lines.append(orderLine(QStringLiteral("ALROT"), i, m_area->rotation()));
        }
        if (page->pageType() == ETPhotoFunPageProperties::FrontCover)
            lines.append(orderLine(QStringLiteral("ALTITLEPOS"), 0, page->isImageAboveText() ? 1 : 2));
        blocks.append(lines.join(QLatin1Char('\n')));
        ++*counter;
    }
    // The faded copy comes as one further block after the pages, always on page 1 and without a
    // layer line. It is placed by the last page of the spread, or by the area's own page when
    // there is none. hasFadedCopy guarantees that areaPage() is not null here.
    if (hasFadedCopy()) {
        const int i = *counter;
        const ETPhotoFunPage *last = areaPage()->pageBundle().lastPage();
        const QRect rect = rectOnPage(last ? last : areaPage());
        QStringList lines;
        lines.append(orderLine(QStringLiteral("FILE"), i < 2 ? 0 : i, fadedFileInfo().fileName()));
        lines.append(orderLine(QStringLiteral("ALPAGE"), i, 1));
        lines.append(orderLine(QStringLiteral("ALWIDTH"), i, evenWidth10(rect)));
        if (!m_area->autoCorrection())
            lines.append(orderLine(QStringLiteral("ALOPTIMIZE"), i, QStringLiteral("0")));
        lines.append(orderLine(QStringLiteral("ALPOS_X"), i, centerX10(rect)));
        lines.append(orderLine(QStringLiteral("ALPOS_Y"), i, centerY10(rect)));
        lines.append(orderLine(QStringLiteral("ALROT"), i, m_area->rotation()));
        blocks.append(lines.join(QLatin1Char('\n')));
        ++*counter;
    }
    return blocks.join(QLatin1Char('\n'));
}

void ETOptimizeJobImageBackgroundArea::buildZARO(QDomDocument &document, QDomElement parent, int *partCounter)
{
    if (m_broken) {
        qWarning("ETOptimizeJobImageBackgroundArea::buildZARO: skipping broken Image");
        return;
    }
    // Goes by the page list without the intersection test, so it can hold more pages than the
    // order text.
    for (ETPhotoFunPage *page : countedPages(false))
        addPagePart(document, parent, partCounter, page);
}

void ETOptimizeJobImageBackgroundArea::addPagePart(QDomDocument &document, QDomElement parent, int *partCounter,
                                                   ETPhotoFunPage *page)
{
    QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("file"), orderPageNumber(page), 1000);
    // A fresh lookup, so that the size is that of the written print and not of the empty file
    // first created.
    const QFileInfo file(poolFileInfo().absoluteFilePath());
    const QRect rect = rectOnPage(page);
    part.setAttribute(QStringLiteral("filename"), partFileName(file));
    part.setAttribute(QStringLiteral("width"), evenWidth10(rect));
    part.setAttribute(QStringLiteral("filesize"), file.size());
    if (!m_area->autoCorrection())
        part.setAttribute(QStringLiteral("optimize"), 0);
    if (placesByPosition(page)) {
        part.setAttribute(QStringLiteral("position_x"), centerX10(rect));
        part.setAttribute(QStringLiteral("position_y"), centerY10(rect));
        part.setAttribute(QStringLiteral("rotation"), m_area->rotation());
    }
    // The faded part is added after the part of each page passed in, while the order text has it
    // once at its end. Both agree as long as a cover background is counted on a single page.
    if (!hasFadedCopy())
        return;
    QDomElement faded = addPartElement(document, parent, partCounter, QStringLiteral("file"), 1, -1);
    const QFileInfo fadedFile(fadedFileInfo().absoluteFilePath());
    const ETPhotoFunPage *last = areaPage()->pageBundle().lastPage();
    // Falls back to the page being described, where the order text falls back to the area's page.
    const QRect fadedRect = rectOnPage(last ? last : page);
    // Named like every other file of the order: a CD's declaration names no local path.
    faded.setAttribute(QStringLiteral("filename"), partFileName(fadedFile));
    faded.setAttribute(QStringLiteral("filesize"), fadedFile.size());
    faded.setAttribute(QStringLiteral("position_x"), centerX10(fadedRect));
    faded.setAttribute(QStringLiteral("position_y"), centerY10(fadedRect));
    faded.setAttribute(QStringLiteral("rotation"), m_area->rotation());
    faded.setAttribute(QStringLiteral("width"), evenWidth10(fadedRect));
    if (!m_area->autoCorrection())
        faded.setAttribute(QStringLiteral("optimize"), 0);
}
