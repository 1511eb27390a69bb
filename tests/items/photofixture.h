#pragma once

// Photos for the tests of the photo item, the item registry, the image cache and the image
// lists: picture files written into a temporary folder, and a fresh start of the
// singletons that keep photos (the registry, the cache with its loader thread, the pool's
// id counter), so that ids and pool names of one test never meet another's.

#include "jpegfixtures.h"

#include "core/etconfiggeneral.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"
#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifwriter.h"
#include "platform/jpegcodec/etjpegencoder.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

namespace PhotoFixture {

// Waits until the looks at photos' files a case started (a tooltip, a drag) have answered:
// they read the general settings too.
inline void waitForLooks()
{
    if (!QTest::qWaitFor([] { return ETPhotoLooks::instance()->looksUnderWay() == 0; }, 10000))
        qWarning("looks at photos' files are still under way after 10 s");
}

// The general settings anew; the decoding thread stops first, as it reads them.
inline void resetSettings()
{
    waitForLooks();
    ETImageCache::resetForTests();
    ETConfigGeneral::resetForTests();
}

inline void restart()
{
    waitForLooks();
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    ETImageDiskHandlingPool::resetForTests();
    ETConfigGeneral::instance()->useExifOrientation = true;
}

// The program's loader thread starts afresh with these limits while the object lives, and
// afresh with the usual ones when it goes.
class DecodeLimits
{
public:
    explicit DecodeLimits(const ETImageDecodeLimits &limits)
    {
        ETImageCacheThread::setLimitsForTests(limits);
        restart();
    }
    ~DecodeLimits()
    {
        ETImageCacheThread::setLimitsForTests({});
        restart();
    }
    DecodeLimits(const DecodeLimits &) = delete;
    DecodeLimits &operator=(const DecodeLimits &) = delete;
};

// A picture of one colour with a black square in its top-left corner, so that a turn shows.
inline QImage markedPicture(const QSize &size, const QColor &colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const int mark = qMax(1, qMin(size.width(), size.height()) / 4);
    for (int y = 0; y < mark; ++y) {
        for (int x = 0; x < mark; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    }
    return picture;
}

// Writes the picture in the format of the name's suffix; the absolute path, empty on failure.
inline QString writePicture(const QTemporaryDir &folder, const QString &name, const QImage &picture)
{
    const QString path = folder.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path) ? path : QString();
}

inline QString writeBytes(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A JPEG of the picture with a camera's EXIF data (stating 4000 by 3000 pixels) that gives
// the orientation, with or without a capture time.
inline QByteArray cameraJpeg(const QImage &picture, int orientation,
                             JpegFixture::Encoding encoding = JpegFixture::Encoding::Baseline, bool captureTime = true)
{
    JpegFixture::ExifOptions options;
    options.orientation = orientation;
    if (!captureTime)
        options.dateTime.clear();
    const QByteArray exif = JpegFixture::exifPayload(JpegFixture::standardTiff(options));
    return JpegFixture::insertAfterSoi(JpegFixture::encodeJpeg(picture, encoding), JpegFixture::segment(0xE1, exif));
}

// A JPEG of the picture as a phone writes it, by the program's own JPEG and EXIF writers:
// a capture time, the orientation and, unless given otherwise, the picture's own size as
// EXIF pixel dimensions. Qt's writer makes the progressive ones.
inline QByteArray orientedJpeg(const QImage &picture, int orientation,
                               JpegFixture::Encoding encoding = JpegFixture::Encoding::Baseline,
                               QSize exifSize = QSize())
{
    ETExifInfo facts;
    facts.dateTime = "2024:05:17 09:41:00";
    facts.orientation = orientation;
    const QSize stated = exifSize.isValid() ? exifSize : picture.size();
    facts.width = stated.width();
    facts.height = stated.height();
    const QByteArray segment = ETExifWriter::exifSegment(facts);
    if (encoding == JpegFixture::Encoding::Progressive)
        return ETExifWriter::withExifSegment(JpegFixture::encodeJpeg(picture, encoding), segment);
    ETJpegEncoder encoder;
    encoder.setQuality(95);
    encoder.setExifSegment(segment);
    return encoder.encode(picture);
}

// A JPEG of the picture as a camera writes it, by the program's own JPEG and EXIF writers:
// the capture time as DateTimeOriginal, the picture's own size and the orientation.
inline QByteArray datedJpeg(const QImage &picture, const QDateTime &captured, int orientation = 1)
{
    ETExifInfo facts;
    facts.dateTime = captured.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
    facts.orientation = orientation;
    facts.width = picture.width();
    facts.height = picture.height();
    ETJpegEncoder encoder;
    encoder.setQuality(95);
    encoder.setExifSegment(ETExifWriter::exifSegment(facts));
    return encoder.encode(picture);
}

// A white picture with a black square of the side in its middle.
inline QImage centredSquare(const QSize &size, int side)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QRect square((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    }
    return picture;
}

// The bounding box of the dark pixels of the region; null when there are none.
inline QRect darkBox(const QImage &picture, const QRect &region = QRect())
{
    const QRect inside = region.isNull() ? picture.rect() : region & picture.rect();
    QRect box;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(picture.pixel(x, y)) < 80)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace PhotoFixture
