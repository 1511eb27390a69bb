/*
 * Lays one photo under a page or its whole bundle and works the placement out from the page
 * whenever it is asked, so no rectangle of its own can go stale. Zoom and offset live in the
 * shared layout object, and the editing methods change them there and then call notifyChange().
 * The photo pointer changes only in takeImage(), which keeps the use count and the signal
 * connection in step with it. Fitting depends on the product as well as the photo, because
 * mustCover() asks the page for its category.
 */
#include "document/etphotofunimagebackground.h"

#include "catalog/etproducttype.h"
#include "core/etlogging.h"
#include "document/etdocumentdialogs.h"
#include "document/etmementoarea.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"

#include <QDebug>

#include <cmath>

// The empty rectangle given to the base is no real placement: position() is overridden and derives
// it from m_page.
ETPhotoFunImageBackground::ETPhotoFunImageBackground(ETPhotoFunPage *page, bool onSpread, bool autoCorrection)
    : ETPhotoFunArea(ETPhotoFunAreaGeometry(page, QRect(), 0), true)
    , m_autoCorrection(autoCorrection)
    , m_onSpread(onSpread)
    , m_page(page)
{
}

ETPhotoFunImageBackground::~ETPhotoFunImageBackground()
{
    // Without this the photo's use count would stay one too high; the signal connection alone
    // would end with the object.
    takeImage(nullptr);
}

void ETPhotoFunImageBackground::detachFromPage()
{
    // The base goes first, while m_page is still set, so parentPage() and position() can still
    // answer during its work.
    ETPhotoFunArea::detachFromPage();
    m_page = nullptr;
    takeImage(nullptr);
}

ETPhotoFunPage *ETPhotoFunImageBackground::parentPage() const
{
    return m_page;
}

void ETPhotoFunImageBackground::moveContent(const QPoint &delta)
{
    if (isEmpty())
        return;
    if (m_layout.moveBy(delta, size(), mustCover()))
        notifyChange();
}

void ETPhotoFunImageBackground::zoomIn()
{
    if (canZoomIn())
        zoomBy(1.1);
}

void ETPhotoFunImageBackground::zoomOut()
{
    if (canZoomOut())
        zoomBy(1 / 1.1);
}

bool ETPhotoFunImageBackground::canZoomIn() const
{
    // An unusable photo is refused as well, since its resolution is reported as -1.
    return m_layout.image && effectiveResolution() > 0.05;
}

bool ETPhotoFunImageBackground::canZoomOut() const
{
    // The tolerance absorbs rounding: a zoom of 0.5004 against a fit zoom of 0.5 counts as already
    // fitted.
    return m_layout.image && std::abs(m_layout.zoom - fitZoom()) >= 0.001;
}

bool ETPhotoFunImageBackground::canRotateContent() const
{
    return m_layout.image != nullptr;
}

bool ETPhotoFunImageBackground::canEditContent() const
{
    return m_layout.image != nullptr;
}

void ETPhotoFunImageBackground::centerContent()
{
    if (m_layout.centre(size()))
        notifyChange();
}

void ETPhotoFunImageBackground::editContent()
{
    // canEditContent() asks only for a photo, so one that is present but unusable can get this
    // far.
    if (!m_layout.isUsable()) {
        qWarning() << "Kein Bild, das verändert werden könnte";
        return;
    }
    bool labCorrection = m_autoCorrection;
    ETImage *changed = nullptr;
    // When the dialog returns false nothing is taken over, not even a changed correction flag.
    if (!ETDocumentDialogs::instance()->correctPhoto(m_layout.image, &labCorrection, &changed))
        return;
    if (changed) {
        // Photos live as long as the registry's: areas and undo steps only point at them.
        changed->setParent(ETItemRegistry::instance());
        setImage(changed);
    }
    // The setter does not notify, so the call after it is what announces a change of the flag
    // alone.
    setAutoCorrection(labCorrection);
    notifyChange();
}

double ETPhotoFunImageBackground::effectiveResolution() const
{
    const QSize shown = m_layout.scaledSize();
    if (!m_layout.isUsable() || shown.isEmpty())
        return -1;
    return m_layout.image->scaleRatio(shown);
}

bool ETPhotoFunImageBackground::isQualityOk() const
{
    // The -1 of a missing or unusable photo passes as fine: -1 and 0.25 are ok, 0.24 is not.
    const double resolution = effectiveResolution();
    return resolution < 0 || resolution >= 0.25;
}

bool ETPhotoFunImageBackground::isEmpty() const
{
    return !m_layout.image;
}

bool ETPhotoFunImageBackground::isEmptyImageBackground() const
{
    return isEmpty();
}

bool ETPhotoFunImageBackground::isImageBackground() const
{
    return true;
}

ETMementoPtr ETPhotoFunImageBackground::createMemento()
{
    return std::make_shared<ETMementoImageBackground>(this, position(), parentPage(), isResizable(), m_layout.image,
                                                      m_layout.offset, m_layout.zoom, m_autoCorrection, m_onSpread);
}

void ETPhotoFunImageBackground::applyMemento(const ETMemento *memento)
{
    const auto *background = dynamic_cast<const ETMementoImageBackground *>(memento);
    if (!background)
        return;
    // Taken before the base's restore, whose notification then reaches the page.
    m_page = background->page();
    // setImage() would fit the photo and so overwrite the restored zoom and offset; takeImage()
    // leaves both alone.
    takeImage(background->image());
    m_layout.offset = background->offset();
    m_layout.zoom = background->zoom();
    m_autoCorrection = background->autoCorrection();
    m_onSpread = background->wholeBundle();
    ETPhotoFunArea::applyMemento(memento);
}

void ETPhotoFunImageBackground::rotateContentCounterClockwise()
{
    turnPicture(ETPhotoFunPictureLayout::QuarterCounterClockwise);
}

void ETPhotoFunImageBackground::rotateContentClockwise()
{
    turnPicture(ETPhotoFunPictureLayout::QuarterClockwise);
}

ETImage *ETPhotoFunImageBackground::image() const
{
    return m_layout.image;
}

int ETPhotoFunImageBackground::areaType() const
{
    return ImageBackgroundType;
}

// Swaps in another object for the same picture, such as a copy made by a save or the original
// after a failed one. An empty background stays empty, and nobody is notified.
void ETPhotoFunImageBackground::showSamePicture(ETImage *picture)
{
    // The same pixels: zoom and offset stand.
    if (m_layout.image && picture)
        takeImage(picture);
}

ETPhotoFunAreaGeometry ETPhotoFunImageBackground::position() const
{
    if (!m_page) {
        qWarning() << " Fehler ETPhotoFunImageBackground::position(), konnte keine parentPage finden. ";
        return ETPhotoFunAreaGeometry();
    }
    const ETPhotoFunPageBundle bundle = m_page->pageBundle();
    ETPhotoFunPage *first = bundle.firstPage();
    ETPhotoFunAreaGeometry placement;
    if (m_onSpread && first) {
        // The rectangle starts above and left of the page's origin: a content offset of (30, 30)
        // puts its corner at (-30, -30).
        placement = ETPhotoFunAreaGeometry(first, QRect(-first->geometry().contentOffset(), bundle.sizeWithEndMargins()),
                                           0);
    } else {
        placement = ETPhotoFunAreaGeometry(m_page, QRect(-m_page->geometry().contentOffset(), m_page->outerSize()), 0);
    }
    // The geometry was built afresh, so the stacking order has to be carried over.
    placement.setZPosition(zPosition());
    return placement;
}

bool ETPhotoFunImageBackground::isDeletable() const
{
    return m_page && !m_page->isLocked() && ETPhotoFunArea::isDeletable();
}

void ETPhotoFunImageBackground::setImage(ETImage *image)
{
    if (image && image->isBroken()) {
        // The file was told about when it was read; the background stays as it was.
        qCDebug(lumoDocument) << "Kann kein kaputtes Bild einfügen";
        return;
    }
    if (image == m_layout.image)
        return;
    // The old photo is released before the new one is judged. One that proves unusable is let go
    // again, which leaves the background empty instead of bringing the old photo back.
    takeImage(image);
    if (m_layout.isUsable())
        setZoomToFit();
    else
        takeImage(nullptr);
    notifyChange();
}

void ETPhotoFunImageBackground::setContent(ETImage *image, int offsetX, int offsetY, double zoom,
                                           bool autoCorrection)
{
    m_layout.offset = QPoint(offsetX, offsetY);
    m_autoCorrection = autoCorrection;
    takeImage(image);
    m_layout.zoom = zoom;
    notifyChange();
}

bool ETPhotoFunImageBackground::intersects(ETPhotoFunPage *page) const
{
    if (!m_page) {
        qWarning() << " Fehler ETPhotoFunImageBackground::intersects(), konnte keine parentPage finden. ";
        return false;
    }
    const ETPhotoFunAreaGeometry placement = position();
    QRect rect = placement.rect();
    // Without the margins at the bundle's ends, a background reaches a neighbour only
    // when it really lies on it.
    const ETPhotoFunPageBundle bundle = m_page->pageBundle();
    if (const ETPhotoFunPage *first = bundle.firstPage())
        rect.adjust(first->margins().left, first->margins().top, 0, 0);
    if (const ETPhotoFunPage *last = bundle.lastPage())
        rect.adjust(0, 0, -last->margins().right, -last->margins().bottom);
    return ETPhotoFunAreaGeometry(placement.page(), rect, 0).overlapWithPage(page) != 0;
}

void ETPhotoFunImageBackground::setAutoCorrection(bool on)
{
    m_autoCorrection = on;
}

double ETPhotoFunImageBackground::fitZoom() const
{
    return m_layout.fitZoom(size(), mustCover());
}

void ETPhotoFunImageBackground::setZoomToFit()
{
    // The zoom must be set before centring, because the centred offset depends on the scaled size.
    m_layout.zoom = fitZoom();
    m_layout.centre(size());
    notifyChange();
}

void ETPhotoFunImageBackground::refitImage()
{
    if (m_layout.image && !m_layout.image->isBroken()) {
        setZoomToFit();
        return;
    }
    m_layout.zoom = 1.0;
    notifyChange();
}

void ETPhotoFunImageBackground::imageDataChanged(ETImage *image, ETImageCacheSizeDescription)
{
    if (image && image == m_layout.image)
        notifyChange();
}

bool ETPhotoFunImageBackground::mustCover() const
{
    const int category = m_page ? m_page->productCategory() : 0;
    return category == ETProductType::FotoBookCategory || category == ETProductType::CalendarCategory
        || category == ETProductType::GiftCategory;
}

void ETPhotoFunImageBackground::zoomBy(double factor)
{
    m_layout.zoomBy(factor, fitZoom(), size(), mustCover());
    notifyChange();
}

void ETPhotoFunImageBackground::turnPicture(int orientation)
{
    // A turn swaps width and height, 3000 × 2000 becoming 2000 × 3000, so setImage() fits the copy
    // anew and the former zoom and offset are lost. Without a copy nothing changes.
    if (ETImage *made = ETPhotoFunPictureLayout::turnedCopy(m_layout.image, orientation))
        setImage(made);
}

// Releases the old photo, then takes the new one; null only releases. It does not notify, which is
// left to the callers.
void ETPhotoFunImageBackground::takeImage(ETImage *image)
{
    // Taking the same photo twice would connect the slot a second time and repaint twice for each
    // arrival of pixels.
    if (image == m_layout.image)
        return;
    if (m_layout.image) {
        disconnect(m_layout.image, &ETImage::imageDataChanged, this, &ETPhotoFunImageBackground::imageDataChanged);
        m_layout.image->addUsage(-1);
    }
    m_layout.image = image;
    if (image) {
        connect(image, &ETImage::imageDataChanged, this, &ETPhotoFunImageBackground::imageDataChanged);
        image->addUsage(1);
    }
}
