#pragma once

#include "items/etimageloader.h"

// The loader over the general picture library (ETImaging): the common bitmap formats, JPEG
// and, by the file's content, PSD and camera RAW. Priority 103; takes no lock.
class ETImageLoaderISource3 : public ETImageLoader
{
public:
    ETImageLoaderISource3();

    // Metadata is not read.
    std::unique_ptr<QImage> loadFile(const QString &path, ETImageMetaData *metadata) override;
    // JPEG with the quality, or JPEG 2000, as setSaveFormatForSuffix chose last.
    bool save(const QImage &image, const QString &path, int quality, ETImageMetaData *metadata) override;
};
