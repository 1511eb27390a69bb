#pragma once

#include "document/etphotofunarea.h"
#include "document/etphotofunpicturelayout.h"
#include "items/etimagecachesizedescription.h"

class ETImage;

// A photo laid under a whole page, or under the whole page bundle, margins included. Its
// geometry always follows its page; zoom and offset work as in a picture frame, the photo
// covering the background for books, calendars and gifts.
class ETPhotoFunImageBackground : public ETPhotoFunArea
{
    Q_OBJECT

public:
    // Empty, without photo, zoom 1.0.
    ETPhotoFunImageBackground(ETPhotoFunPage *page, bool onSpread, bool autoCorrection);
    ~ETPhotoFunImageBackground() override;

    // The base's, then page and photo are let go; offset and zoom stay for the mementos.
    void detachFromPage() override;
    ETPhotoFunPage *parentPage() const override;
    void moveContent(const QPoint &delta) override;
    void zoomIn() override;
    void zoomOut() override;
    bool canZoomIn() const override;
    bool canZoomOut() const override;
    bool canRotateContent() const override;
    bool canEditContent() const override;
    void centerContent() override;
    void editContent() override;
    double effectiveResolution() const override;
    // No photo, or a resolution of at least 0.25.
    bool isQualityOk() const override;
    bool isEmpty() const override;
    bool isEmptyImageBackground() const override;
    bool isImageBackground() const override;
    ETMementoPtr createMemento() override;
    void applyMemento(const ETMemento *memento) override;
    void rotateContentCounterClockwise() override;
    void rotateContentClockwise() override;
    ETImage *image() const override;
    int areaType() const override;
    void showSamePicture(ETImage *picture) override;
    // The page's outer size from minus its content offset, or the bundle's size with the
    // margins at its ends from minus the first page's content offset; rotation 0.
    ETPhotoFunAreaGeometry position() const override;
    // While the page is not locked.
    bool isDeletable() const override;

    // A broken photo is refused, the present one changes nothing; a usable photo is fitted
    // to cover.
    void setImage(ETImage *image);
    // Everything as read from a project file, without fitting.
    void setContent(ETImage *image, int offsetX, int offsetY, double zoom, bool autoCorrection);
    // Whether the background, less the margins at the ends of its bundle, reaches onto the page.
    bool intersects(ETPhotoFunPage *page) const;
    bool isOnSpread() const { return m_onSpread; }
    QPoint offset() const { return m_layout.offset; }
    double zoom() const { return m_layout.zoom; }
    bool autoCorrection() const { return m_autoCorrection; }
    void setAutoCorrection(bool on);
    // The photo's pixel size times the zoom; invalid without a usable photo.
    QSize scaledPictureSize() const { return m_layout.scaledSize(); }
    double fitZoom() const;
    void setZoomToFit();
    // After the page changed its size: the filling zoom for a usable photo, else 1.
    void refitImage();

public slots:
    void imageDataChanged(ETImage *image, ETImageCacheSizeDescription sizeClass);

private:
    // Only books, calendars and gifts keep their backgrounds covered.
    bool mustCover() const;
    void zoomBy(double factor);
    void turnPicture(int orientation);
    void takeImage(ETImage *image);

    ETPhotoFunPictureLayout m_layout;
    bool m_autoCorrection;
    bool m_onSpread;
    ETPhotoFunPage *m_page;
};
