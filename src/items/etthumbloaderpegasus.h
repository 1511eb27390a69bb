#pragma once

#include "items/etthumbloader.h"

// Thumbnails of every file the JPEG and JPEG 2000 codec decodes, reduced while decoding;
// progressive JPEGs are declined. Priority 500. Its calls run side by side: each has a codec
// of its own, so that a file that takes long (on a share that does not answer) holds up no
// other.
class ETThumbLoaderPegasus : public ETThumbLoader
{
public:
    ETThumbLoaderPegasus();

    std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                      ETImageMetaData *metadata) override;
};
