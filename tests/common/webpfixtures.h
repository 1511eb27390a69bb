#pragma once

// WebP files made byte by byte: lossless pictures of one colour whose codes take no bit a
// pixel (as an encoder writes a picture of one colour), wrapped in the chunks of the simple,
// extended and animated files; and what Qt's writer makes of a picture.

#include "picturefixtures.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

#include <utility>

namespace WebPFixture {

// Bits written least significant first, as the lossless bitstream wants them.
class LosslessBits
{
public:
    void put(quint32 value, int count)
    {
        for (int bit = 0; bit < count; ++bit) {
            m_byte |= ((value >> bit) & 1u) << m_count;
            if (++m_count == 8) {
                m_bytes.append(char(m_byte));
                m_byte = 0;
                m_count = 0;
            }
        }
    }
    QByteArray take()
    {
        if (m_count > 0)
            m_bytes.append(char(m_byte));
        m_byte = 0;
        m_count = 0;
        return std::exchange(m_bytes, QByteArray());
    }

private:
    QByteArray m_bytes;
    quint32 m_byte = 0;
    int m_count = 0;
};

// The header of a lossless bitstream of the size.
inline void losslessHeader(LosslessBits &bits, QSize size, bool alpha)
{
    bits.put(0x2F, 8);
    bits.put(quint32(size.width() - 1), 14);
    bits.put(quint32(size.height() - 1), 14);
    bits.put(alpha ? 1 : 0, 1);
    bits.put(0, 3);
}

// The codes of one group that make every pixel the colour (ARGB) without a bit: green, red,
// blue, alpha and distance, each a simple code of one symbol of eight bits.
inline void losslessOneColourCodes(LosslessBits &bits, QRgb colour)
{
    for (int symbol : {qGreen(colour), qRed(colour), qBlue(colour), qAlpha(colour), 0}) {
        bits.put(1, 1);
        bits.put(0, 1);
        bits.put(1, 1);
        bits.put(quint32(symbol), 8);
    }
}

// A picture within the bitstream (of a transform or of the choice of codes): no colour cache,
// one group of codes, every pixel the colour.
inline void losslessOneColourPicture(LosslessBits &bits, QRgb colour)
{
    bits.put(0, 1);
    losslessOneColourCodes(bits, colour);
}

// A lossless bitstream of the size in one colour: no transform, no colour cache, one group of
// codes each of a single symbol, so that no pixel takes a bit.
inline QByteArray oneColourLossless(QSize size, QColor colour)
{
    LosslessBits bits;
    losslessHeader(bits, size, colour.alpha() != 255);
    bits.put(0, 1); // no transform
    bits.put(0, 1); // no colour cache
    bits.put(0, 1); // one group of codes
    losslessOneColourCodes(bits, colour.rgba());
    return bits.take();
}

// A lossless bitstream of the size whose pixels take no bit but pass through a predictor (the
// costliest, which selects) and a colour transform, and whose codes are chosen for each block:
// three pictures of one value for every 4 x 4 pixels, the most a decoder keeps besides the
// pixels a back reference may reach.
inline QByteArray transformedLossless(QSize size)
{
    LosslessBits bits;
    losslessHeader(bits, size, false);
    for (quint32 transform : {0u, 1u}) {
        bits.put(1, 1);
        bits.put(transform, 2);
        bits.put(0, 3); // blocks of 4 x 4 pixels
        // The predictor's mode in green; the colour transform's factors in blue, green and red.
        losslessOneColourPicture(bits, transform == 0 ? qRgba(0, 0, 11, 255) : qRgba(8, 16, 32, 255));
    }
    bits.put(0, 1); // no further transform
    bits.put(0, 1); // no colour cache
    bits.put(1, 1); // a choice of codes
    bits.put(0, 3);
    losslessOneColourPicture(bits, qRgba(0, 0, 0, 255));
    losslessOneColourCodes(bits, qRgba(200, 40, 90, 255));
    return bits.take();
}

// The start of a lossy bitstream of the size: a key frame's tag and header, then the bytes
// of its first part (its data otherwise missing).
inline QByteArray lossyStart(QSize size, int partBytes = 100)
{
    const quint32 tag = (1u << 4) | (quint32(partBytes) << 5);
    QByteArray out;
    for (int i = 0; i < 3; ++i)
        out += char((tag >> (8 * i)) & 0xFF);
    out += QByteArray("\x9D\x01\x2A", 3);
    for (int side : {size.width(), size.height()})
        out += char(side & 0xFF) + QByteArray(1, char((side >> 8) & 0x3F));
    return out + QByteArray(partBytes, '\0');
}

inline QByteArray chunk(const char *tag, const QByteArray &payload)
{
    QByteArray out(tag, 4);
    PictureFixture::put32(out, quint32(payload.size()));
    out += payload;
    if (payload.size() % 2)
        out += '\0';
    return out;
}

// A WebP file of the chunks, each a tag and its payload.
inline QByteArray file(const QList<std::pair<const char *, QByteArray>> &chunks)
{
    QByteArray body("WEBP");
    for (const auto &[tag, payload] : chunks)
        body += chunk(tag, payload);
    QByteArray out("RIFF");
    PictureFixture::put32(out, quint32(body.size()));
    return out + body;
}

inline QByteArray le24(quint32 value)
{
    QByteArray out;
    for (int i = 0; i < 3; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// The extended header: its flags (0x10 alpha, 0x02 animation) and the canvas.
inline QByteArray extendedHeader(quint8 flags, QSize canvas)
{
    return QByteArray(1, char(flags)) + QByteArray(3, '\0') + le24(quint32(canvas.width() - 1))
           + le24(quint32(canvas.height() - 1));
}

// A simple lossless file of one colour.
inline QByteArray oneColour(QSize size, QColor colour)
{
    return file({{"VP8L", oneColourLossless(size, colour)}});
}

// An animation on the canvas whose first frame, of one colour, lies at the place given (even
// numbers) and a second frame of another colour covers the canvas.
inline QByteArray animation(QSize canvas, QPoint at, QSize frame, QColor colour)
{
    const auto frameChunk = [](QPoint place, QSize size, const QByteArray &bitstream) {
        const QByteArray header = le24(quint32(place.x() / 2)) + le24(quint32(place.y() / 2))
                                  + le24(quint32(size.width() - 1)) + le24(quint32(size.height() - 1))
                                  + le24(100) + QByteArray(1, '\0');
        return header + chunk("VP8L", bitstream);
    };
    return file({{"VP8X", extendedHeader(0x10 | 0x02, canvas)},
                 {"ANIM", QByteArray(4, '\0') + QByteArray(2, '\0')},
                 {"ANMF", frameChunk(at, frame, oneColourLossless(frame, colour))},
                 {"ANMF", frameChunk(QPoint(), canvas, oneColourLossless(canvas, Qt::white))}});
}

// The picture as Qt's writer encodes it: lossy at quality 75 (with its alpha in a chunk of
// its own), lossless at quality 100.
inline QByteArray encoded(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, "WEBP", quality) ? bytes : QByteArray();
}

} // namespace WebPFixture
