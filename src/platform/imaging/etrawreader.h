#pragma once

#include <QImage>
#include <QString>

// Reads camera RAW files through LibRaw as an opaque 32-bit image in sRGB with the camera's
// white balance: for a thumbnail the preview the camera embedded (or a half-size decode when
// there is none), otherwise the full decode.
//
// Bounds: a sensor within what the file's bytes can describe (pictureFileWithinBound); a
// preview of at most kMaxPreviewBytes.
class ETRawReader
{
public:
    static constexpr qint64 kMaxPreviewBytes = qint64(64) << 20;

    // Null when the file is no RAW file LibRaw knows or cannot be decoded.
    static QImage read(const QString &path, bool thumbnail);

    // The version of LibRaw in use, as the library reports it.
    static QString libraryVersion();
};
