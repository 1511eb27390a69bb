#pragma once

#include "items/etthumbloader.h"

#include <QRecursiveMutex>

// Thumbnails of every file the JPEG and JPEG 2000 codec decodes, reduced while decoding;
// progressive JPEGs are declined. Priority 500; its calls are serialised by its own mutex.
class ETThumbLoaderPegasus : public ETThumbLoader
{
public:
    ETThumbLoaderPegasus();

    std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                      ETImageMetaData *metadata) override;

private:
    QRecursiveMutex m_mutex;
};
