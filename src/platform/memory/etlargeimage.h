#pragma once

#include <QImage>
#include <QSize>

// New pictures of many megabytes (a camera's full picture, its changed copy) in memory that
// the kernel may back with huge pages. A fresh 48 MB picture is otherwise some 12 000 page
// faults on its first write; on some virtual machines they cost more than decoding the
// picture. The picture behaves as any QImage: its copies share it, a change detaches it.
class ETLargeImage
{
public:
    // A new, uninitialised picture; an ordinary QImage for small pictures and formats other
    // than the 8- and 32-bit ones without a colour table. Null when the memory is not there.
    static QImage create(const QSize &size, QImage::Format format);
};
