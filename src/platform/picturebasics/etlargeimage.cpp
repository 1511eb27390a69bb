#include "platform/picturebasics/etlargeimage.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

// Below this the page faults do not matter next to the work on the pixels.
constexpr qint64 kLargeImageMinimumBytes = 8 << 20;
constexpr size_t kLargeImageHugePage = size_t(2) << 20;

struct LargeImageMapping {
    void *address;
    size_t length;
};

void largeImageUnmap(void *info)
{
    auto *mapping = static_cast<LargeImageMapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

} // namespace

QImage ETLargeImage::create(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows aligned to 32 bits, as QImage lays them out.
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    if (bytesPerLine > kMaxBytes / size.height())
        return QImage();
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < kLargeImageMinimumBytes) {
        QImage image(size, format);
        if (!image.isNull())
            image.fill(0);
        return image;
    }
    // Room to start on a huge page's boundary; the kernel's pages come zeroed.
    const size_t length = size_t(bytes) + kLargeImageHugePage;
    void *address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return QImage();
    const auto aligned = (reinterpret_cast<std::uintptr_t>(address) + kLargeImageHugePage - 1) & ~(kLargeImageHugePage - 1);
    auto *pixels = reinterpret_cast<uchar *>(aligned);
    // Only advice: where huge pages are off the picture gets ordinary ones.
    madvise(pixels, size_t(bytes), MADV_HUGEPAGE);
    auto *mapping = new LargeImageMapping{address, length};
    QImage image(pixels, size.width(), size.height(), qsizetype(bytesPerLine), format, largeImageUnmap, mapping);
    if (image.isNull())
        largeImageUnmap(mapping);
    return image;
}
