#pragma once

#include "items/etthumbloader.h"

#include <QString>

// Thumbnails of JPEG files (by suffix) that the desktop's image viewers already made: the
// freedesktop thumbnail cache ("normal" 128 and "large" 256 pixel folders below its
// directory), a file named by the MD5 of the picture's URI and taken only when the
// modification time it records is the picture's own. Only for requests of at most 165 by
// 165. The thumbnails are upright: the metadata gets the picture's EXIF facts with
// orientation 1. Priority 400; takes no lock.
class ETThumbLoaderIlluminator : public ETThumbLoader
{
public:
    static constexpr int kMaxRequestedSide = 165;

    // The cache's directory; an empty one declines every file.
    explicit ETThumbLoaderIlluminator(const QString &thumbnailDirectory);

    std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                      ETImageMetaData *metadata) override;

    // "thumbnails" in the user's cache directory when it exists, else empty; found on the
    // first call and kept.
    static QString viewerThumbnailDirectory();
    // The cache's file name of a picture: the MD5 of its file URI in hexadecimal, ".png".
    static QString cacheFileName(const QFileInfo &file);
    // The hash by which the Windows viewer names its cached thumbnails, in decimal: over the
    // lower-cased text's 8-bit codes (sign-extended), h ^= c + (h << 5) + (h >> 2).
    static QString pathHash(const QString &text);

private:
    QString m_directory;
};
