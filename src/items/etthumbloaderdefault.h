#pragma once

#include "items/etthumbloader.h"

// The last resort: the whole picture through the image loaders, scaled smoothly. Priority 0.
// A picture whose format has a reduced road (JPEG, JPEG 2000, PNG, TIFF) is declined: the
// loaders before this one read it reduced, and what they refused stays refused.
class ETThumbLoaderDefault : public ETThumbLoader
{
public:
    ETThumbLoaderDefault();

    std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                      ETImageMetaData *metadata) override;
};
