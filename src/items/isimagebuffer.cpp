/*
 * Manages one block of pixel bytes and a rectangular window into it. Create checks everything
 * before it changes a member, and release returns the object to its empty state so that create can
 * be used again. Region changes end in applyRegion, which derives the start pointer and row skip
 * that meanColor walks with.
 */
#include "items/isimagebuffer.h"

#include <limits>
#include <new>

ISImageBuffer::~ISImageBuffer()
{
    release();
}

bool ISImageBuffer::create(quint32 width, quint32 height, quint32 channels, quint32 leadingBytes,
                           quint32 trailingBytes, bool borrowed, uchar *pixels)
{
    if (m_valid || width == 0 || height == 0 || channels == 0 || channels > 4)
        return false;
    if (borrowed && !pixels)
        return false;
    if (width > kMaximumSide || height > kMaximumSide)
        return false;
    // Summed in 64 bits, since leading and trailing bytes are arbitrary 32-bit values that could
    // wrap.
    const quint64 bytesPerPixel = quint64(leadingBytes) + channels + trailingBytes;
    if (bytesPerPixel > std::numeric_limits<quint32>::max())
        return false;

    uchar *owned = nullptr;
    if (!borrowed) {
        // At most 2^28 pixels of at most 2^32 bytes: the product fits into 64 bits.
        const quint64 bytes = quint64(width) * height * bytesPerPixel;
        if (bytes > quint64(PTRDIFF_MAX))
            return false;
        owned = new (std::nothrow) uchar[bytes];
        if (!owned)
            return false;
    }

    m_borrowed = borrowed;
    // Stays null for borrowed bytes, so release can call delete[] without asking who owns them.
    m_owned = owned;
    m_pixels = borrowed ? pixels : owned;
    m_channels = channels;
    m_leading = leadingBytes;
    m_trailing = trailingBytes;
    m_bytesPerPixel = quint32(bytesPerPixel);
    m_full = ISRect{0, 0, width, height};
    m_colorModel = channels == 1 ? GreyModel : channels == 3 ? RgbModel : OtherModel;
    m_valid = true;
    // Needs the pixel pointer, pixel size and full rectangle set above.
    applyRegion(m_full);
    return true;
}

void ISImageBuffer::release()
{
    delete[] m_owned;
    m_valid = false;
    m_borrowed = false;
    m_pixels = nullptr;
    m_owned = nullptr;
    m_channels = 0;
    m_leading = 0;
    m_trailing = 0;
    m_bytesPerPixel = 0;
    m_colorModel = OtherModel;
    m_full = ISRect();
    m_region = ISRect();
    m_regionStart = nullptr;
    m_rowSkip = 0;
    m_regionStack.clear();
}

bool ISImageBuffer::setLeadingBytes(quint32 count)
{
    // The subtraction cannot wrap, because at least one channel always remains. With 4 bytes and
    // no trailing ones, a count of 1 leaves 3 channels and a count of 4 is refused.
    if (!m_valid || count >= m_bytesPerPixel - m_trailing)
        return false;
    // The colour model is not touched, so a split is set before setColorModel, which checks the
    // new channel count.
    m_leading = count;
    m_channels = m_bytesPerPixel - m_trailing - count;
    return true;
}

bool ISImageBuffer::setTrailingBytes(quint32 count)
{
    if (!m_valid || count >= m_bytesPerPixel - m_leading)
        return false;
    m_trailing = count;
    m_channels = m_bytesPerPixel - m_leading - count;
    return true;
}

bool ISImageBuffer::setColorModel(int model)
{
    if (!m_valid)
        return false;
    switch (model) {
    case OtherModel:
        break;
    case GreyModel:
        if (m_channels != 1)
            return false;
        break;
    case RgbModel:
    case BgrModel:
        if (m_channels != 3)
            return false;
        break;
    default:
        return false;
    }
    m_colorModel = model;
    return true;
}

bool ISImageBuffer::setRegion(const ISRect &region)
{
    if (!m_valid || region.width == 0 || region.height == 0)
        return false;
    if (region.x >= m_full.width || region.y >= m_full.height)
        return false;
    // In 64 bits, so that a huge width cannot wrap around past the edge.
    if (quint64(region.x) + region.width > m_full.width || quint64(region.y) + region.height > m_full.height)
        return false;
    applyRegion(region);
    return true;
}

bool ISImageBuffer::setRegion(quint32 x, quint32 y, quint32 width, quint32 height)
{
    return setRegion(ISRect{x, y, width, height});
}

void ISImageBuffer::resetRegion()
{
    if (m_valid)
        applyRegion(m_full);
}

bool ISImageBuffer::pushRegion()
{
    try {
        // Growing the vector may throw; the catch turns that into the false this class reports.
        m_regionStack.push_back(m_region);
    } catch (...) {
        return false;
    }
    return true;
}

bool ISImageBuffer::popRegion()
{
    if (m_regionStack.empty())
        return false;
    // A copy, since pop_back destroys the element.
    const ISRect saved = m_regionStack.back();
    m_regionStack.pop_back();
    return setRegion(saved);
}

// The caller sizes the output beforehand, and a count other than the current channel count is
// refused.
bool ISImageBuffer::meanColor(ISArray<uchar> &mean) const
{
    if (!m_valid || mean.isNull() || mean.count() != m_channels)
        return false;
    // A changed split of the pixel may leave more than four channels: the sums live on the heap.
    ISArray<double> sums(m_channels, 0.0);
    if (sums.isNull())
        return false;
    const uchar *byte = m_regionStart;
    for (quint32 y = 0; y < m_region.height; ++y) {
        for (quint32 x = 0; x < m_region.width; ++x) {
            byte += m_leading;
            for (quint32 k = 0; k < m_channels; ++k)
                sums[k] += *byte++;
            byte += m_trailing;
        }
        // Jumps over the pixels right of the region and those left of it in the next row.
        byte += m_rowSkip;
    }
    // Not zero, as a valid buffer never has an empty region. The sums are exact too: 2^28 pixels
    // of 255 stay far below 2^53.
    const double pixels = double(m_region.width) * double(m_region.height);
    for (quint32 k = 0; k < m_channels; ++k)
        mean[k] = uchar(sums[k] / pixels);
    return true;
}

// Checks nothing: callers pass a rectangle that lies inside the buffer.
void ISImageBuffer::applyRegion(const ISRect &region)
{
    m_region = region;
    // For a buffer 10 wide with 4 bytes per pixel, a region at (2, 3) starts at byte (30 + 2) × 4
    // = 128. If it is 4 wide, the row skip is 24.
    m_regionStart = m_pixels + (quint64(m_full.width) * region.y + region.x) * m_bytesPerPixel;
    m_rowSkip = quint64(m_bytesPerPixel) * (m_full.width - region.width);
}
