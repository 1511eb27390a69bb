#pragma once

// Pictures for the tests of the area renderer and its decorations: a photo that records
// every picture request and answers it from a picture it was given (fitted into the size
// class, as the image cache would), without loading anything; a gradient whose colour
// tells where a pixel came from; and transparent canvases to paint on.

#include "items/etimage.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

struct PictureRequest
{
    int sizeClass;
    int mode;
    int effects;

    bool operator==(const PictureRequest &other) const = default;
};

inline QDebug operator<<(QDebug debug, const PictureRequest &request)
{
    return debug << "class" << request.sizeClass << "mode" << request.mode << "effects" << request.effects;
}

class RecordingPhoto : public ETImage
{
public:
    RecordingPhoto(const QString &path, const QImage &picture)
        : ETImage(QFileInfo(path))
        , m_picture(picture)
    {
    }

    QImage image(ETImageCacheSizeDescription sizeClass, int requestMode, ETImageFXs effects,
                 ETImageMetaData *) override
    {
        requests.append({int(sizeClass), requestMode, int(effects)});
        if (sizeClass == ETImageCacheFullRes)
            return m_picture;
        const int side = sizeClass == ETImageCacheThumbnail ? 120 : 500;
        return m_picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QList<PictureRequest> requests;

private:
    QImage m_picture;
};

namespace RenderFixture {

// Red grows from left to right, green from top to bottom, blue is 128 everywhere.
inline QImage gradient(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), 128));
    }
    return picture;
}

// The colour the gradient has at a pixel.
inline QColor gradientAt(const QSize &size, const QPoint &pixel)
{
    return QColor(pixel.x() * 255 / (size.width() - 1), pixel.y() * 255 / (size.height() - 1), 128);
}

// The picture is written as PNG so that the photo knows its pixel size.
inline std::unique_ptr<RecordingPhoto> photo(const QTemporaryDir &folder, const QString &name, const QImage &picture)
{
    const QString path = folder.filePath(name);
    if (!picture.save(path, "PNG"))
        return nullptr;
    return std::make_unique<RecordingPhoto>(path, picture);
}

inline QImage canvas(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline int colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How far apart two colours are for the eye: the ratio of their relative luminances (each
// plus 0.05), from 1 (alike) to 21 (black on white); 4.5 reads as normal text.
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return first > second ? first / second : second / first;
}

// The letters in a region: the rows from the first to the last pixel that stands out from
// the colour around them by at least the ratio, and the strongest contrast found.
struct Ink {
    int top = 0;
    int bottom = -1;
    double strongest = 1;
    int height() const { return bottom - top + 1; }
};

inline Ink ink(const QImage &image, const QRect &region, const QColor &around, double ratio)
{
    Ink found;
    const QRect inside = region & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const double contrast = contrastRatio(image.pixelColor(x, y), around);
            found.strongest = std::max(found.strongest, contrast);
            if (contrast < ratio)
                continue;
            if (found.height() <= 0)
                found.top = y;
            found.bottom = y;
        }
    }
    return found;
}

} // namespace RenderFixture
