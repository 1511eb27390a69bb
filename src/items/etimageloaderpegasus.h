#pragma once

#include "items/etimageloader.h"

// The loader over the JPEG and JPEG 2000 codec (ETPegasus), priority 500. A progressive JPEG
// is left to the next loader of its suffix. Reads run side by side; each save holds the shared
// loader mutex.
class ETImageLoaderPegasus : public ETImageLoader
{
public:
    ETImageLoaderPegasus();

    // The metadata is filled from the file's EXIF items; the orientation counts only while
    // the setting "useExifOrientation" is on (-1 otherwise).
    std::unique_ptr<QImage> loadFile(const QString &path, ETImageMetaData *metadata) override;
    // JPEG 2000 for paths ending in JP2, JPC or J2K (the quality sets its compression), JPEG
    // otherwise (the codec's factors, 4:2:0); valid metadata is written as EXIF.
    bool save(const QImage &image, const QString &path, int quality, ETImageMetaData *metadata) override;
};
