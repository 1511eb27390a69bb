#include "platform/memory/etlargeimage.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>

namespace {

// Below this the page faults do not matter next to the work on the pixels.
constexpr qint64 kLargeImageMinimumBytes = 8 << 20;
constexpr qint64 kLargeImageHugePage = 2 << 20;

int largeImageDepth(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 32;
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    default:
        return 0;
    }
}

void largeImageFree(void *data)
{
    std::free(data);
}

} // namespace

QImage ETLargeImage::create(const QSize &size, QImage::Format format)
{
    const int depth = largeImageDepth(format);
    if (size.isEmpty() || depth == 0)
        return QImage(size, format);
    // Rows aligned to 32 bits, as QImage lays them out.
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < kLargeImageMinimumBytes)
        return QImage(size, format);
    if (bytesPerLine > std::numeric_limits<int>::max() || bytes > std::numeric_limits<qint64>::max() / 2)
        return QImage();
    const qint64 reserved = (bytes + kLargeImageHugePage - 1) / kLargeImageHugePage * kLargeImageHugePage;
    void *data = nullptr;
    if (posix_memalign(&data, size_t(kLargeImageHugePage), size_t(reserved)) != 0)
        return QImage();
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off the picture gets ordinary ones.
    madvise(data, size_t(reserved), MADV_HUGEPAGE);
#endif
    QImage image(static_cast<uchar *>(data), size.width(), size.height(), qsizetype(bytesPerLine), format,
                 largeImageFree, data);
    if (image.isNull())
        std::free(data);
    return image;
}
