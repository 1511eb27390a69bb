#pragma once

#include "items/etimageloader.h"

// The loader over Qt's own image readers, priority 0; takes no lock.
class ETImageLoaderQt : public ETImageLoader
{
public:
    ETImageLoaderQt();

    // Qt recognises the format; metadata is not read.
    std::unique_ptr<QImage> loadFile(const QString &path, ETImageMetaData *metadata) override;
    // Always JPEG, with the quality.
    bool save(const QImage &image, const QString &path, int quality, ETImageMetaData *metadata) override;
};
