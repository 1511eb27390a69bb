/*
 * Shows one picture in a frame, with zoom and offset held in a layout object that does the
 * arithmetic. Changes of picture go through takeImage(), which keeps the picture's usage count and
 * signal connection in step. setETImage() builds on it for new pictures and fits them afresh,
 * while setContent() and applyMemento() take given zoom and offset values as they are. The product
 * category of the page decides how a picture is fitted, and most changes end in notifyChange().
 */
#include "document/etphotofunimage.h"

#include "catalog/etproductabstract.h"
#include "core/etconfigeditor.h"
#include "core/etlogging.h"
#include "core/etmath.h"
#include "document/etdocumentdialogs.h"
#include "document/etmementoarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

ETPhotoFunImage::ETPhotoFunImage(ETPhotoFunPage *page, const QRect &rect, int rotation, bool resizable)
    : ETPhotoFunArea(page, rect, rotation, resizable)
{
}

ETPhotoFunImage::ETPhotoFunImage(const ETPhotoFunAreaGeometry &geometry, bool resizable)
    : ETPhotoFunArea(geometry, resizable)
{
}

ETPhotoFunImage::~ETPhotoFunImage()
{
    // Gives back the use counted for the picture; after detachFromPage() there is none left and
    // this does nothing.
    takeImage(nullptr);
}

void ETPhotoFunImage::detachFromPage()
{
    ETPhotoFunArea::detachFromPage();
    // A detached area no longer counts as a user of its picture. applyMemento() can take the
    // picture, and with it the use, again.
    takeImage(nullptr);
}

void ETPhotoFunImage::moveContent(const QPoint &delta)
{
    if (isEmpty())
        return;
    if (m_layout.moveBy(delta, size(), true))
        notifyChange();
}

void ETPhotoFunImage::zoomIn()
{
    if (canZoomIn())
        zoomBy(1.1);
}

void ETPhotoFunImage::zoomOut()
{
    // The reciprocal of the step in zoomIn(), so 1.0 goes to 1.1 and back to 1.0 as long as no
    // limit intervenes.
    if (canZoomOut())
        zoomBy(1 / 1.1);
}

bool ETPhotoFunImage::canZoomIn() const
{
    // effectiveResolution() answers -1 for an unusable picture, which also fails this test.
    return m_layout.image && effectiveResolution() > 0.05;
}

bool ETPhotoFunImage::canZoomOut() const
{
    // The tolerance absorbs rounding in the repeated multiplications. As the difference is
    // absolute, a zoom below the fit, possible for gifts, still allows zooming out.
    return m_layout.image && std::abs(m_layout.zoom - fitZoom(true)) >= 0.001;
}

bool ETPhotoFunImage::canRotateContent() const
{
    return m_layout.image != nullptr;
}

bool ETPhotoFunImage::canEditContent() const
{
    return m_layout.image != nullptr;
}

void ETPhotoFunImage::centerContent()
{
    if (m_layout.centre(size()))
        notifyChange();
}

void ETPhotoFunImage::optiFillContent()
{
    // The zoom comes first, so that the picture is centred at its new size.
    m_layout.zoom = fitZoom(true);
    m_layout.centre(size());
    notifyChange();
}

void ETPhotoFunImage::clearContent()
{
    setETImage(nullptr, false, true);
}

void ETPhotoFunImage::editContent()
{
    if (effects() != 0) {
        qWarning() << "Kann kein Bild bearbeiten, auf dem ein Effekt liegt";
        return;
    }
    if (!m_layout.isUsable()) {
        qWarning() << "Kein Bild, das verändert werden könnte";
        return;
    }
    bool labCorrection = m_autoCorrection;
    ETImage *changed = nullptr;
    // A refusal leaves picture and correction untouched. Acceptance without a changed picture
    // still takes over the correction flag below.
    if (!ETDocumentDialogs::instance()->correctPhoto(m_layout.image, &labCorrection, &changed))
        return;
    if (changed) {
        // Photos live as long as the registry's: areas and undo steps only point at them.
        changed->setParent(ETItemRegistry::instance());
        // Frame and border stay as they are, but the new picture is fitted again, which drops the
        // former zoom and offset.
        setETImage(changed, false, false);
    }
    // Has to follow setETImage(), which resets the flag to the configured default.
    setAutoCorrection(labCorrection);
    notifyChange();
}

double ETPhotoFunImage::effectiveResolution() const
{
    // -1 stands for "no resolution" and is returned for an unusable picture as well as for an
    // empty shown size.
    if (!m_layout.isUsable())
        return -1;
    QSize shown = m_layout.scaledSize();
    const ETPhotoFunPage *page = parentPage();
    const ETPhotoFunModel *document = page && page->model() ? page->model()->document() : nullptr;
    const ETProductAbstract *product = document ? document->product() : nullptr;
    const QSize printSize = product ? product->printSize() : QSize();
    // A gift's picture is judged against the print of the product it goes on.
    if (page && page->productCategory() == ETProductType::GiftCategory && !printSize.isEmpty()) {
        const double fit = fitZoom(true);
        // Scales the print size by zoom relative to fit. With a print width of 3000, zoom 0.6 and
        // fit 0.5 this gives 1800 / 0.5 = 3600; at the fit zoom it is the print size itself, up to
        // rounding.
        shown = QSize(qRound(qRound(printSize.width() * m_layout.zoom) / fit),
                      qRound(qRound(printSize.height() * m_layout.zoom) / fit));
    }
    if (shown.isEmpty())
        return -1;
    return m_layout.image->scaleRatio(shown);
}

bool ETPhotoFunImage::isEmpty() const
{
    return !m_layout.image;
}

bool ETPhotoFunImage::isEmptyImageFrame() const
{
    return isEmpty();
}

bool ETPhotoFunImage::isImage() const
{
    return true;
}

ETMementoPtr ETPhotoFunImage::createMemento()
{
    auto memento = std::make_shared<ETMementoImage>(this, position(), parentPage(), isResizable(), effects(),
                                                    m_layout.image, m_layout.offset, m_layout.zoom,
                                                    m_autoCorrection);
    memento->setBorder(borderWidth(), borderColor());
    return memento;
}

void ETPhotoFunImage::applyMemento(const ETMemento *memento)
{
    const auto *image = dynamic_cast<const ETMementoImage *>(memento);
    if (!image)
        return;
    // Taken before the base's restore, whose notification then shows the restored picture.
    takeImage(image->image());
    // Set directly, since going through setETImage() would refit the picture and lose the recorded
    // values.
    m_layout.offset = image->offset();
    m_layout.zoom = image->zoom();
    m_autoCorrection = image->autoCorrection();
    ETPhotoFunArea::applyMemento(memento);
}

void ETPhotoFunImage::rotateContentCounterClockwise()
{
    turnPicture(ETPhotoFunPictureLayout::QuarterCounterClockwise);
}

void ETPhotoFunImage::rotateContentClockwise()
{
    turnPicture(ETPhotoFunPictureLayout::QuarterClockwise);
}

ETImage *ETPhotoFunImage::image() const
{
    return m_layout.image;
}

int ETPhotoFunImage::areaType() const
{
    return ImageType;
}

void ETPhotoFunImage::showSamePicture(ETImage *picture)
{
    // The same pixels: zoom and offset stand.
    if (m_layout.image && picture)
        takeImage(picture);
}

void ETPhotoFunImage::scaleBy(const QPointF &factors)
{
    // The frame is scaled first because the zoom limits depend on its size. The larger factor is
    // used for the picture, so (2.0, 1.5) zooms by 2.0.
    ETPhotoFunArea::scaleBy(factors);
    zoomBy(std::max(factors.x(), factors.y()));
}

void ETPhotoFunImage::assureContentFills()
{
    if (!m_layout.isUsable())
        return;
    // Too small a zoom cannot be cured by moving, so the picture is refitted; otherwise the zoom
    // is kept and only the offset is corrected.
    if (fitZoom(true) > m_layout.zoom) {
        optiFillContent();
        return;
    }
    m_layout.shiftOntoFrame(size());
    notifyChange();
}

void ETPhotoFunImage::setETImage(ETImage *image, bool mayAdjustFrame, bool applyBorder)
{
    if (image && image->isBroken()) {
        // The file was told about when it was read; the frame keeps what it had.
        qCDebug(lumoDocument) << "Kann kein kaputtes Bild einfügen";
        return;
    }
    // Setting the present picture again keeps its zoom, offset, border and correction.
    if (image == m_layout.image)
        return;

    takeImage(image);
    if (applyBorder) {
        if (image)
            applyDefaultBorder();
        else
            resetBorder();
    }
    contentChanged();
    notifyChange();

    // Clearing the frame ends here too. A picture the layout cannot use is let go, which leaves
    // the frame empty; the former picture does not come back.
    if (!m_layout.isUsable()) {
        takeImage(nullptr);
        contentChanged();
        return;
    }

    const ETConfigEditor *settings = ETConfigEditor::instance();
    const ETPhotoFunPage *page = parentPage();
    const bool calendar = page && page->productCategory() == ETProductType::CalendarCategory;
    // Calendars have a setting of their own. The frame is adjusted before the fitting, which works
    // from the frame's final size.
    if (isResizable() && mayAdjustFrame && (calendar ? settings->adjustBoxesToCalendar : settings->adjustBoxesToFotos))
        adjustFrameToPicture();
    setZoomToFit(true);
    m_autoCorrection = settings->defaultOptimization;
    notifyChange();
}

void ETPhotoFunImage::copyPictureFrom(const ETPhotoFunImage *other)
{
    // Only the picture is shared; zoom and offset are fitted to this frame, not copied.
    if (other)
        setETImage(other->image(), false, true);
}

void ETPhotoFunImage::setContent(ETImage *image, int offsetX, int offsetY, double zoom, bool autoCorrection)
{
    // Takes the values without a check for broken pictures, without fitting and without touching
    // the border, so the caller has to supply a matching zoom and offset.
    m_layout.offset = QPoint(offsetX, offsetY);
    m_autoCorrection = autoCorrection;
    takeImage(image);
    m_layout.zoom = zoom;
    notifyChange();
}

void ETPhotoFunImage::setAutoCorrection(bool on)
{
    // Does not notify; editContent() does so after calling it.
    m_autoCorrection = on;
}

QSize ETPhotoFunImage::scaledPictureSize() const
{
    return m_layout.scaledSize();
}

double ETPhotoFunImage::fitZoom(bool cover) const
{
    const ETPhotoFunPage *page = parentPage();
    const int category = page ? page->productCategory() : 0;
    // A request to cover is honoured only for photo books, calendars and gifts. For other
    // categories, and without a page, the zoom is the same whether cover is true or false.
    const bool covering = cover
        && (category == ETProductType::FotoBookCategory || category == ETProductType::CalendarCategory
            || category == ETProductType::GiftCategory);
    return m_layout.fitZoom(size(), covering);
}

void ETPhotoFunImage::setZoomToFit(bool cover)
{
    m_layout.zoom = fitZoom(cover);
    m_layout.centre(size());
    notifyChange();
}

void ETPhotoFunImage::zoomBy(double factor)
{
    const ETPhotoFunPage *page = parentPage();
    const bool gift = page && page->productCategory() == ETProductType::GiftCategory;
    // Gifts pass 0.0 where other products pass the fit zoom, so a gift's picture may become
    // smaller than its fit.
    m_layout.zoomBy(factor, gift ? 0.0 : fitZoom(true), size(), true);
    notifyChange();
}

void ETPhotoFunImage::shrinkFrameForQuality(bool removePicture)
{
    if (isQualityOk() || isEmpty())
        return;
    if (removePicture) {
        setETImage(nullptr, false, true);
        return;
    }
    const QSize pixels = m_layout.image->imageSize();
    // Three units of frame per pixel: 1000 x 800 pixels give a frame of 3000 x 2400 around the old
    // centre. The picture is refitted afterwards because its frame has changed.
    QRect frame(QPoint(0, 0), QSize(int(pixels.width() * 3.0), int(pixels.height() * 3.0)));
    frame.moveCenter(positionRect().center());
    setPosition(frame);
    setZoomToFit(true);
    qCDebug(lumoDocument) << "Rahmen verkleinern";
}

bool ETPhotoFunImage::setSpecialBatchRotation(int degrees)
{
    if (degrees % 90 != 0) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("Fehler ETPhotoFunImage::setSpecialBatchRotation( %1 ): Winkel ist ungültig")
                                               .arg(degrees);
        return false;
    }
    // The sign picks the direction and the amount the number of quarter turns: -180 makes two
    // turns of -90, and 0 makes none.
    const int step = degrees < 0 ? -90 : 90;
    QRect rect = positionRect();
    for (int turn = 0; turn < std::abs(degrees) / 90; ++turn) {
        rotateBy(step);
        // The rectangle is turned alongside the area and set at the end, so it overrides any
        // position the single rotations have left.
        rect = ETMath::rotateRect(rect, step);
    }
    setPosition(rect);
    return true;
}

void ETPhotoFunImage::registerPictureUse()
{
    if (m_layout.image)
        m_layout.image->addUsage(1);
}

void ETPhotoFunImage::imageDataChanged(ETImage *image, ETImageCacheSizeDescription)
{
    // Ignores reports about a picture the frame no longer shows.
    if (image && image == m_layout.image)
        notifyChange();
}

void ETPhotoFunImage::adjustFrameToPicture()
{
    const QRect frame = positionRect();
    const double a = m_layout.image->aspectRatio();
    const double b = double(frame.width()) / frame.height();
    if (qFuzzyCompare(a, b))
        return;
    QRect adjusted = frame;
    if (b < a) {
        // The frame only ever shrinks, around its centre. A picture of aspect 2.0 in a 300 x 300
        // frame gives a height of 150 with the top moved down by 75; an aspect of 0.5 narrows the
        // width to 150 in the same way.
        const int height = int(frame.height() * (b / a));
        adjusted.setTop(frame.top() + (frame.height() - height) / 2);
        // Follows setTop(), which keeps the bottom edge and so changes the height.
        adjusted.setHeight(height);
    } else {
        const int width = int(frame.width() * (a / b));
        adjusted.setLeft(frame.left() + (frame.width() - width) / 2);
        adjusted.setWidth(width);
    }
    setPosition(adjusted);
}

void ETPhotoFunImage::turnPicture(int orientation)
{
    // The turned copy is a new picture, so it is fitted afresh and the frame may adapt to its new
    // shape, while the border stays. Without a copy nothing changes.
    if (ETImage *made = ETPhotoFunPictureLayout::turnedCopy(m_layout.image, orientation))
        setETImage(made, true, false);
}

void ETPhotoFunImage::takeImage(ETImage *image)
{
    // Stops the usage count from dropping and rising again for the same picture.
    if (image == m_layout.image)
        return;
    if (m_layout.image) {
        // Disconnecting and giving back the use belong together, as do the connection and the new
        // use below; leaving one out would bring stray notifications or a wrong count. Zoom,
        // offset and notification are left to the caller.
        disconnect(m_layout.image, &ETImage::imageDataChanged, this, &ETPhotoFunImage::imageDataChanged);
        m_layout.image->addUsage(-1);
    }
    m_layout.image = image;
    if (image) {
        connect(image, &ETImage::imageDataChanged, this, &ETPhotoFunImage::imageDataChanged);
        image->addUsage(1);
    }
}
