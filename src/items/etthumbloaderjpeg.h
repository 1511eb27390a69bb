#pragma once

#include "items/etthumbloader.h"

// Thumbnails of JPEG files (by suffix) decoded at 1/2, 1/4 or 1/8 of their size by libjpeg's
// DCT scaling, then scaled smoothly. Priority 200; takes no lock.
class ETThumbLoaderJPEG : public ETThumbLoader
{
public:
    ETThumbLoaderJPEG();

    std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                      ETImageMetaData *metadata) override;
};
