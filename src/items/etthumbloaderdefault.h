#pragma once

#include "items/etthumbloader.h"

// The last resort: the whole picture through the image loaders, scaled smoothly. Priority 0.
class ETThumbLoaderDefault : public ETThumbLoader
{
public:
    ETThumbLoaderDefault();

    std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                      ETImageMetaData *metadata) override;
};
