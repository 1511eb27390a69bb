#pragma once

#include "items/isarray.h"
#include "items/isrect.h"

#include <QtGlobal>

#include <vector>

// Interleaved pixel bytes for the colour sorter, owned or borrowed from the caller, with the
// layout of one pixel (leading bytes, 1 to 4 channels, trailing bytes), a colour model and a
// region of interest that all work is restricted to. Regions can be saved on a stack and
// restored. Rows follow each other without padding: the stride is width × bytes per pixel.
//
// Every operation reports failure by returning false and then leaves the buffer as it was;
// nothing throws, a failed allocation included.
class ISImageBuffer
{
public:
    enum ColorModel { OtherModel = 0, GreyModel = 1, RgbModel = 2, BgrModel = 3 };

    static constexpr quint32 kMaximumSide = 16384;

    ISImageBuffer() = default;
    ~ISImageBuffer();
    ISImageBuffer(const ISImageBuffer &) = delete;
    ISImageBuffer &operator=(const ISImageBuffer &) = delete;

    static quint32 maximumWidth() { return kMaximumSide; }
    static quint32 maximumHeight() { return kMaximumSide; }
    static int bitsPerChannel() { return 8; }

    // Refused for a buffer that is valid already, a side or the channels 0, more than 4
    // channels, a side above 16384, or borrowed without pixel bytes. Unless borrowed, the
    // bytes are allocated (not cleared). The region becomes the whole buffer; the colour
    // model grey for 1 channel, RGB for 3, other otherwise.
    bool create(quint32 width, quint32 height, quint32 channels, quint32 leadingBytes, quint32 trailingBytes,
                bool borrowed, uchar *pixels);
    // Frees owned bytes (borrowed ones are only forgotten) and empties the buffer, its region
    // and its region stack.
    void release();

    bool isValid() const { return m_valid; }
    bool isBorrowed() const { return m_borrowed; }
    quint32 width() const { return m_full.width; }
    quint32 height() const { return m_full.height; }
    quint32 channels() const { return m_channels; }
    quint32 leadingBytes() const { return m_leading; }
    quint32 trailingBytes() const { return m_trailing; }
    quint32 bytesPerPixel() const { return m_bytesPerPixel; }
    int colorModel() const { return m_colorModel; }
    uchar *pixels() const { return m_pixels; }

    // The split of a pixel into leading bytes, channels and trailing bytes changes; its
    // size does not. Refused when no channel would be left.
    bool setLeadingBytes(quint32 count);
    bool setTrailingBytes(quint32 count);
    // Refused for an invalid buffer and for a model that does not fit the channel count
    // (grey needs 1 channel, RGB and BGR need 3).
    bool setColorModel(int model);

    ISRect fullRect() const { return m_full; }
    ISRect region() const { return m_region; }
    // Refused for an invalid buffer and a region that is empty or reaches outside.
    bool setRegion(const ISRect &region);
    bool setRegion(quint32 x, quint32 y, quint32 width, quint32 height);
    void resetRegion();
    // The region is not the whole buffer.
    bool hasRegion() const { return m_valid && !(m_region == m_full); }
    // Saves the region; false when the stack cannot grow.
    bool pushRegion();
    // Restores the region saved last; false, with the region kept, when none is saved.
    bool popRegion();
    int savedRegionCount() const { return int(m_regionStack.size()); }

    // The first byte of the region's first pixel.
    uchar *regionStart() const { return m_regionStart; }
    // Bytes from the end of one region row to the start of the next.
    quint64 rowSkip() const { return m_rowSkip; }
    quint64 rowStride() const { return quint64(m_full.width) * m_bytesPerPixel; }
    // Pixel (x, y) of the region and channel k of it.
    uchar *pixel(quint32 x, quint32 y) const
    {
        return m_regionStart + (quint64(x) + quint64(y) * m_full.width) * m_bytesPerPixel;
    }
    uchar *channel(quint32 x, quint32 y, quint32 k) const { return pixel(x, y) + m_leading + k; }

    // The mean of each channel over the region, truncated toward zero; the output needs one
    // element per channel.
    bool meanColor(ISArray<uchar> &mean) const;

private:
    void applyRegion(const ISRect &region);

    bool m_valid = false;
    bool m_borrowed = false;
    uchar *m_pixels = nullptr;
    uchar *m_owned = nullptr;
    quint32 m_channels = 0;
    quint32 m_leading = 0;
    quint32 m_trailing = 0;
    quint32 m_bytesPerPixel = 0;
    int m_colorModel = OtherModel;
    ISRect m_full;
    ISRect m_region;
    uchar *m_regionStart = nullptr;
    quint64 m_rowSkip = 0;
    std::vector<ISRect> m_regionStack;
};
