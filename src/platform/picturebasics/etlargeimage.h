#pragma once

#include <QImage>
#include <QSize>

// New pictures of many megabytes (a camera's full picture, its changed copy, a calendar
// page drawn for its PNG) in memory the kernel may back with huge pages. Filling fresh
// memory otherwise costs one page fault every 4 KB, some 12 000 for a 48 MB picture, and on
// virtual machines each fault is dear. The picture behaves as any QImage: its copies share
// it, a change detaches it, the memory goes back when the last copy goes.
class ETLargeImage
{
public:
    ETLargeImage() = delete;

    // The most bytes of pixels it makes: 2 GB, what Qt 5 allowed any image.
    static constexpr qint64 kMaxBytes = 0x7fffffff;

    // A picture of the size and format whose pixels are all zero (transparent for the
    // premultiplied formats). Small pictures are ordinary QImages. Null for an empty size,
    // an invalid format, past kMaxBytes or when there is not memory enough.
    static QImage create(const QSize &size, QImage::Format format);
};
