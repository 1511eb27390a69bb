#pragma once

#include "items/etthumbloader.h"

// Thumbnails of every file the general picture library (ETImaging) reads (a camera RAW file
// gives its embedded preview), scaled smoothly. Priority 103; takes no lock.
class ETThumbLoaderISource3 : public ETThumbLoader
{
public:
    ETThumbLoaderISource3();

    std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                      ETImageMetaData *metadata) override;
};
