#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class ETImage;

// Where a photo lies in a frame: the photo, its zoom (page units per picture pixel) and
// the offset of the scaled picture's top-left corner from the frame's. Picture frames and
// image backgrounds keep one and leave the arithmetic of fitting, zooming and shifting to
// it; the frame is given as a size, its top-left corner being (0, 0). With mustCover a
// placement never leaves part of the frame uncovered (one unit of tolerance each side).
class ETPhotoFunPictureLayout
{
public:
    // The EXIF orientations that turn a picture, for turnedCopy.
    enum Turn {
        HalfTurn = 3,
        QuarterClockwise = 6,
        QuarterCounterClockwise = 8,
    };

    // The turn that keeps a picture's look in a frame turned by the degrees against the one
    // it came from: none (0) below 75 and above 285 degrees.
    static int turnForRotation(int degrees);

    ETImage *image = nullptr;
    QPoint offset;
    double zoom = 1.0;

    // A photo with a known pixel size that is not broken.
    bool isUsable() const;
    // Whether a frame can show the photo: isUsable for a layout of it.
    static bool canShow(ETImage *picture);
    // The pixel size times the zoom; invalid without a usable photo.
    QSize scaledSize() const;
    // The zoom at which the picture covers the frame (cover) or fits into it whole; 1.0
    // without a usable photo.
    double fitZoom(const QSize &frame, bool cover) const;
    // The picture of the size at the offset holds the frame but a one-unit border.
    static bool covers(const QPoint &offset, const QSize &scaled, const QSize &frame);
    bool acceptsOffset(const QPoint &candidate, const QSize &frame, bool mustCover) const;

    // The offset centring the picture; false without a usable photo.
    bool centre(const QSize &frame);
    // The whole move, else its horizontal and its vertical part on their own; false when
    // nothing moved.
    bool moveBy(const QPoint &delta, const QSize &frame, bool mustCover);
    // Zooms about the picture's centre, never below minZoom (0: no floor); a picture that
    // then leaves the frame uncovered is centred.
    void zoomBy(double factor, double minZoom, const QSize &frame, bool mustCover);
    // Shifts the picture unit by unit, each axis towards the frame's corner, until it holds
    // the frame or neither axis moves.
    void shiftOntoFrame(const QSize &frame);

    // A placement read from a project file that stored the picture with width and height
    // exchanged (older files kept the size of a photo turned by its EXIF orientation as the
    // file stores it) is moved onto the picture's size: the zoom and the picture's centre
    // stay, and a picture that covered the frame covers it again. A stored size that is not
    // valid or is not the exchanged picture size, or a zoom that is not positive, changes
    // nothing.
    static void reconcileStoredSize(const QSize &stored, const QSize &picture, const QSize &frame, QPoint *offset,
                                    double *zoom);

    // A new photo of the photo's full-resolution pixels turned by the one orientation helper,
    // pooled in the run directory and linked to the photo; null when the pixels cannot be
    // had or written.
    static ETImage *turnedCopy(ETImage *photo, int turn);
};
