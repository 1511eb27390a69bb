#pragma once

#include "document/etphotofunarea.h"
#include "document/etphotofunpicturelayout.h"
#include "items/etimagecachesizedescription.h"

#include <QPoint>
#include <QSize>

class ETImage;

// A picture frame: one photo cropped by the frame, at a zoom (page units per picture
// pixel) and an offset (the scaled picture's top-left corner from the frame's), with a
// flag for automatic image correction. The photo belongs to the item registry; the frame
// counts itself as one use of it while it holds it, and listens to the photo's arriving
// pixels only then.
class ETPhotoFunImage : public ETPhotoFunArea
{
    Q_OBJECT

public:
    ETPhotoFunImage(ETPhotoFunPage *page, const QRect &rect, int rotation, bool resizable);
    ETPhotoFunImage(const ETPhotoFunAreaGeometry &geometry, bool resizable);
    // Lets go of the photo.
    ~ETPhotoFunImage() override;

    // The base's, then the photo is let go; offset and zoom stay for the undo mementos.
    void detachFromPage() override;
    // Moves the picture inside the frame; a move that would uncover the frame is tried
    // axis by axis.
    void moveContent(const QPoint &delta) override;
    void zoomIn() override;
    void zoomOut() override;
    // Until the print resolution falls to 0.05.
    bool canZoomIn() const override;
    // While the zoom is not the cover zoom.
    bool canZoomOut() const override;
    bool canRotateContent() const override;
    bool canEditContent() const override;
    void centerContent() override;
    // The cover zoom, centred.
    void optiFillContent() override;
    // Takes the photo out.
    void clearContent() override;
    void editContent() override;
    // The photo's scale ratio against its printed size; -1 without a usable photo.
    double effectiveResolution() const override;
    bool isEmpty() const override;
    bool isEmptyImageFrame() const override;
    bool isImage() const override;
    ETMementoPtr createMemento() override;
    // The base's restore, then photo, offset, zoom and correction flag, without fitting.
    void applyMemento(const ETMemento *memento) override;
    // A turned copy of the photo, pooled and linked to it, takes its place.
    void rotateContentCounterClockwise() override;
    void rotateContentClockwise() override;
    ETImage *image() const override;
    int areaType() const override;
    void showSamePicture(ETImage *picture) override;
    // The rectangle, then the zoom by the larger factor.
    void scaleBy(const QPointF &factors) override;
    // After a resize step: the picture is made to cover the frame again.
    void assureContentFills() override;

    // Puts a photo in (null takes it out). A broken photo and the present one change
    // nothing. mayAdjustFrame lets the frame take the photo's proportions where the editor
    // settings want it; applyDefaultBorder gives a filled frame the editor's border.
    void setETImage(ETImage *image, bool mayAdjustFrame, bool applyDefaultBorder);
    void copyPictureFrom(const ETPhotoFunImage *other);
    // Everything as read from a project file, without fitting.
    void setContent(ETImage *image, int offsetX, int offsetY, double zoom, bool autoCorrection);
    QPoint offset() const { return m_layout.offset; }
    double zoom() const { return m_layout.zoom; }
    bool autoCorrection() const { return m_autoCorrection; }
    void setAutoCorrection(bool on);
    // The photo's pixel size times the zoom; invalid without a usable photo.
    QSize scaledPictureSize() const;
    // With cover, the zoom at which the picture covers the frame, for books, calendars
    // and gifts; otherwise the zoom at which it fits in whole. 1.0 without a usable photo.
    double fitZoom(bool cover) const;
    void setZoomToFit(bool cover);
    // The zoom times the factor, the picture's centre kept; never below the cover zoom
    // but for gifts.
    void zoomBy(double factor);
    // A frame of poor quality becomes three times the photo's pixel size around its
    // centre, or loses the photo.
    void shrinkFrameForQuality(bool removePicture);
    // Turns the whole frame by quarter turns; false for another angle.
    bool setSpecialBatchRotation(int degrees);
    // One more use of the photo, for the page list model's recount.
    void registerPictureUse();

public slots:
    // Pixels of the own photo arrived: the frame repaints.
    void imageDataChanged(ETImage *image, ETImageCacheSizeDescription sizeClass);

private:
    // The frame takes the photo's proportions about its centre.
    void adjustFrameToPicture();
    // A copy of the photo turned by the EXIF orientation takes its place.
    void turnPicture(int orientation);
    // Changes the photo: uses and signal connection follow it.
    void takeImage(ETImage *image);

    ETPhotoFunPictureLayout m_layout;
    bool m_autoCorrection = false;
};
