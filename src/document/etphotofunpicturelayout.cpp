/*
 * Works out where a photo lies in a frame from three values: the photo, its zoom and its offset.
 * Fitting yields a zoom, centring derives the offset from it, and moving or zooming tests the
 * result against the frame. The scaled size is computed anew from photo and zoom at each use, so
 * nothing needs updating after a zoom change. Two static helpers deal with pictures whose
 * orientation differs from the stored or wanted one.
 */
#include "document/etphotofunpicturelayout.h"

#include "core/etmath.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "items/imageeffects.h"

#include <algorithm>

int ETPhotoFunPictureLayout::turnForRotation(int degrees)
{
    // The second remainder lifts negative angles into 0 to 359, so -90 becomes 270 and gives
    // QuarterCounterClockwise. The limits 75 and 285 already turn a quarter, while 135 and 225
    // both give HalfTurn.
    const int d = ((degrees % 360) + 360) % 360;
    if (d < 75 || d > 285)
        return 0;
    if (d < 135)
        return QuarterClockwise;
    return d > 225 ? QuarterCounterClockwise : HalfTurn;
}

bool ETPhotoFunPictureLayout::isUsable() const
{
    return canShow(image);
}

bool ETPhotoFunPictureLayout::canShow(ETImage *picture)
{
    if (!picture || picture->isBroken())
        return false;
    const QSize size = picture->imageSize();
    return size.width() > 0 && size.height() > 0;
}

QSize ETPhotoFunPictureLayout::scaledSize() const
{
    if (!isUsable())
        return QSize();
    const QSize size = image->imageSize();
    return QSize(qRound(size.width() * zoom), qRound(size.height() * zoom));
}

double ETPhotoFunPictureLayout::fitZoom(const QSize &frame, bool cover) const
{
    if (!isUsable())
        return 1.0;
    const QSize size = image->imageSize();
    // isUsable has ruled out a zero width or height, so neither division can fail. A 4000 by 3000
    // picture in an 800 by 800 frame gives 0.2 and about 0.267: the larger covers, the smaller
    // fits whole.
    const double sx = double(frame.width()) / size.width();
    const double sy = double(frame.height()) / size.height();
    return cover ? std::max(sx, sy) : std::min(sx, sy);
}

bool ETPhotoFunPictureLayout::covers(const QPoint &offset, const QSize &scaled, const QSize &frame)
{
    // For a 100 by 50 frame the tested part runs from (1, 1) to (98, 48), which absorbs the
    // rounding of scaledSize.
    return QRect(offset, scaled).contains(QRect(1, 1, frame.width() - 2, frame.height() - 2));
}

bool ETPhotoFunPictureLayout::acceptsOffset(const QPoint &candidate, const QSize &frame, bool mustCover) const
{
    const QSize scaled = scaledSize();
    if (!scaled.isValid())
        return false;
    return !mustCover || covers(candidate, scaled, frame);
}

bool ETPhotoFunPictureLayout::centre(const QSize &frame)
{
    if (!isUsable())
        return false;
    offset = ETMath::centerInRect(QRect(QPoint(0, 0), frame), scaledSize());
    return true;
}

bool ETPhotoFunPictureLayout::moveBy(const QPoint &delta, const QSize &frame, bool mustCover)
{
    if (acceptsOffset(offset + delta, frame, mustCover)) {
        offset += delta;
        return !delta.isNull();
    }
    // A drag into a corner still moves the picture along the axis that stays covered.
    bool moved = false;
    // The vertical part is tested from the offset the horizontal part may already have changed.
    // With a 200 by 100 picture at (0, 0) in a 100 by 100 frame, a move by (-30, 5) keeps the -30
    // and drops the 5.
    for (const QPoint &part : {QPoint(delta.x(), 0), QPoint(0, delta.y())}) {
        if (!part.isNull() && acceptsOffset(offset + part, frame, mustCover)) {
            offset += part;
            moved = true;
        }
    }
    return moved;
}

void ETPhotoFunPictureLayout::zoomBy(double factor, double minZoom, const QSize &frame, bool mustCover)
{
    if (!isUsable())
        return;
    if (zoom * factor < minZoom)
        factor = minZoom / zoom;
    const QSize before = scaledSize();
    zoom *= factor;
    const QSize after = scaledSize();
    // The picture's centre stays where it was.
    offset += QPoint(qRound((before.width() - after.width()) / 2.0), qRound((before.height() - after.height()) / 2.0));
    if (mustCover && !covers(offset, after, frame))
        centre(frame);
}

void ETPhotoFunPictureLayout::shiftOntoFrame(const QSize &frame)
{
    const QSize scaled = scaledSize();
    if (!scaled.isValid())
        return;
    const QRect target(QPoint(0, 0), frame);
    // Each pass brings a non-zero coordinate one unit nearer to 0, so the loop ends at (0, 0) at
    // the latest, even when the picture is too small to hold the frame.
    while (!QRect(offset, scaled).contains(target)) {
        const int dx = offset.x() < 0 ? 1 : (offset.x() > 0 ? -1 : 0);
        const int dy = offset.y() < 0 ? 1 : (offset.y() > 0 ? -1 : 0);
        if (dx == 0 && dy == 0)
            return;
        offset += QPoint(dx, dy);
    }
}

void ETPhotoFunPictureLayout::reconcileStoredSize(const QSize &stored, const QSize &picture, const QSize &frame,
                                                   QPoint *offset, double *zoom)
{
    // The negated comparison also refuses a zoom that is not a number.
    if (!(*zoom > 0) || stored.width() <= 0 || stored.height() <= 0 || stored == picture
        || stored.transposed() != picture)
        return;
    const auto scaled = [](const QSize &size, double factor) {
        return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
    };
    const QSize before = scaled(stored, *zoom);
    const QPointF centre = QPointF(*offset) + QPointF(before.width() / 2.0, before.height() / 2.0);
    const bool covered = covers(*offset, before, frame);
    // Exchanging the sides can uncover the frame at the old zoom. Stored 4000 by 3000 at 0.1 fills
    // a 400 by 300 frame; as 3000 by 4000 it would be 300 wide, so the zoom rises to 400 / 3000.
    if (covered)
        *zoom = std::max({*zoom, double(frame.width()) / picture.width(), double(frame.height()) / picture.height()});
    const QSize after = scaled(picture, *zoom);
    QPoint moved = (centre - QPointF(after.width() / 2.0, after.height() / 2.0)).toPoint();
    if (covered) {
        // Capping the lower bound at 0 keeps the bounds in the order std::clamp requires.
        moved.setX(std::clamp(moved.x(), std::min(0, frame.width() - after.width()), 0));
        moved.setY(std::clamp(moved.y(), std::min(0, frame.height() - after.height()), 0));
    }
    *offset = moved;
}

ETImage *ETPhotoFunPictureLayout::turnedCopy(ETImage *photo, int turn)
{
    if (!photo)
        return nullptr;
    const QImage turned = applyExifOrientation(photo->fullImage(), turn);
    if (turned.isNull())
        return nullptr;
    ETImage *copy = ETImage::createFromQImage(turned, photo);
    // Photos live as long as the registry's: areas and undo steps only point at them.
    if (copy)
        copy->setParent(ETItemRegistry::instance());
    return copy;
}
