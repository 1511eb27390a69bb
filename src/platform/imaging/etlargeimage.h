#pragma once

#include <QImage>
#include <QSize>

// Pictures of tens of megabytes that are drawn once and thrown away (the calendar batch's
// PNG pages). Their pixels lie in memory the kernel may back with huge pages: filling fresh
// memory page by page costs one page fault every 4 KB, tens of thousands for one such
// picture, and on virtual machines each fault is dear.
class ETLargeImage
{
public:
    ETLargeImage() = delete;

    // The most bytes of pixels it makes: 2 GB, what Qt 5 allowed any image.
    static constexpr qint64 kMaxBytes = 0x7fffffff;

    // An image of the size and format whose pixels are all zero (transparent for the
    // premultiplied formats); a null image past kMaxBytes or when there is not memory
    // enough. Copies share the pixels as usual; the memory goes back when the last copy goes.
    static QImage create(const QSize &size, QImage::Format format);
};
