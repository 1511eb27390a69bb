#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads the picture formats that only ImageMagick knows here (PCX, PCD, PSD, WMF, and TGA
// without the version 2 footer that Qt's reader needs) through
// its MagickWand interface, as an opaque 32-bit image; of a layered PSD the merged picture.
// A file is read in the format named alone, never in another that its content may show.
//
// Bounds: a picture within what its file's bytes can describe and its data hold, a PSD's
// layers too (ETPictureHeader), of a PSD with a merged picture that one alone decoded, a
// metafile drawn no larger than the size asked for, at most kMaxPixels pixels and kMaxSide
// pixels a side, at most kMaxMemory bytes of pixel cache in memory and as much again on disk
// (the system policy may lower both), at most kMaxFrames frames in a file; one thread. The
// pixel cache on disk lives in the run directory (ETRunDirectory); without one nothing is
// read.
class ETMagickReader
{
public:
    static constexpr qint64 kMaxPixels = qint64(1) << 27;
    static constexpr qint64 kMaxSide = 32768;
    static constexpr qint64 kMaxMemory = qint64(1) << 30;
    static constexpr qint64 kMaxFrames = 256;

    // format: the ImageMagick name of the file's format ("PCX", "PCD", "PSD", "WMF", "TGA"), so that
    // nothing else is guessed from the file. drawInto: for a metafile, the size it is drawn to
    // fit when it states a larger one (empty: the size it states). Null when the file cannot
    // be read.
    static QImage read(const QString &path, const char *format, const QSize &drawInto = QSize());

    // The version of ImageMagick in use with its quantum depth ("6.9.11-60 Q16"), as the
    // library reports it.
    static QString libraryVersion();

    // Test-only: keeps at most this many bytes of pixel cache in memory, the rest on disk;
    // a negative value gives the bounds above back.
    static void setCacheMemoryForTests(qint64 bytes);
};
