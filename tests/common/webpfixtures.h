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
#include <QRandomGenerator>
#include <QSize>

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <utility>
#include <vector>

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

// A prefix code of the lossless bitstream: the lengths of the symbols of its alphabet (0: not
// in the code), the canonical code they make, and how the bitstream states them.
class LosslessCode
{
public:
    LosslessCode() = default;
    explicit LosslessCode(std::vector<int> lengths) : m_lengths(std::move(lengths)), m_codes(m_lengths.size())
    {
        for (size_t symbol = 0; symbol < m_lengths.size(); ++symbol) {
            if (m_lengths[symbol] > 0)
                m_symbols.push_back(int(symbol));
        }
        // Shorter codes first, and of a length in the order of the symbols; most significant
        // bit first, so written turned round.
        quint32 code = 0;
        for (int length = 1; length <= 15; ++length) {
            for (int symbol : m_symbols) {
                if (m_lengths[size_t(symbol)] != length)
                    continue;
                quint32 turned = 0;
                for (int bit = 0; bit < length; ++bit)
                    turned |= ((code >> bit) & 1u) << (length - 1 - bit);
                m_codes[size_t(symbol)] = turned;
                ++code;
            }
            code <<= 1;
        }
    }

    const std::vector<int> &symbols() const { return m_symbols; }

    // One or two symbols below 256 as they are, any other code by its lengths, each in four
    // bits of a code of the code lengths 0 to 15.
    void state(LosslessBits &bits, bool asTheyAre) const
    {
        if (asTheyAre && m_symbols.size() <= 2 && m_symbols.back() < 256) {
            bits.put(1, 1);
            bits.put(quint32(m_symbols.size() - 1), 1);
            const bool oneBit = m_symbols.front() < 2;
            bits.put(oneBit ? 0 : 1, 1);
            bits.put(quint32(m_symbols.front()), oneBit ? 1 : 8);
            if (m_symbols.size() == 2)
                bits.put(quint32(m_symbols.back()), 8);
            return;
        }
        static constexpr int order[] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        bits.put(0, 1);
        bits.put(15, 4);
        for (int symbol : order)
            bits.put(symbol <= 15 ? 4 : 0, 3);
        bits.put(0, 1);
        for (int length : m_lengths) {
            const quint32 l = quint32(length);
            bits.put(((l & 1) << 3) | ((l & 2) << 1) | ((l & 4) >> 1) | ((l & 8) >> 3), 4);
        }
    }

    // A code of one symbol takes no bit.
    void put(LosslessBits &bits, int symbol) const
    {
        if (m_symbols.size() > 1)
            bits.put(m_codes[size_t(symbol)], m_lengths[size_t(symbol)]);
    }

private:
    std::vector<int> m_lengths;
    std::vector<quint32> m_codes;
    std::vector<int> m_symbols;
};

// A lossless bitstream of random pixels through every means the format has, drawn from the
// seed: transforms (a predictor of every mode by blocks, a colour transform of random
// factors, subtract green, colour indexing of 1 to 256 colours) in a random order; a colour
// cache of 1 to 11 bits; back references near and far; groups of codes chosen by blocks;
// codes of one symbol, of two stated as they are, and of lengths up to 15 bits. The pictures
// within (of the transforms' data) are coded with the same means.
class RandomLossless
{
public:
    RandomLossless(QSize size, quint32 seed) : m_size(size), m_random(seed) {}

    // The payload of a "VP8L" chunk.
    QByteArray bitstream()
    {
        losslessHeader(m_bits, m_size, true);
        std::vector<int> transforms{0, 1, 2, 3};
        std::shuffle(transforms.begin(), transforms.end(), m_random);
        int width = m_size.width();
        for (int transform : transforms) {
            if (!chance(transform == 0 ? 80 : 50))
                continue;
            m_bits.put(1, 1);
            m_bits.put(quint32(transform), 2);
            if (transform == 3) {
                const int colours = 1 + int(m_random.bounded(chance(50) ? 16 : 256));
                m_bits.put(quint32(colours - 1), 8);
                picture(colours, 1);
                const int perPixel = colours > 16 ? 0 : colours > 4 ? 1 : colours > 2 ? 2 : 3;
                width = (width + (1 << perPixel) - 1) >> perPixel;
            } else if (transform != 2) {
                const int bits = int(m_random.bounded(4));
                m_bits.put(quint32(bits), 3);
                const int side = 1 << (bits + 2);
                picture((width + side - 1) / side, (m_size.height() + side - 1) / side);
            }
        }
        m_bits.put(0, 1);
        const int cacheBits = cache();
        // The groups chosen by blocks: the picture of their numbers, literals alone.
        std::vector<int> choice;
        int choiceBits = 0;
        int groupCount = 1;
        const bool chosen = chance(40);
        m_bits.put(chosen ? 1 : 0, 1);
        if (chosen) {
            choiceBits = 2 + int(m_random.bounded(4));
            m_bits.put(quint32(choiceBits - 2), 3);
            const int side = 1 << choiceBits;
            const int stated = 1 + int(m_random.bounded(6));
            choice.resize(size_t((width + side - 1) / side) * size_t((m_size.height() + side - 1) / side));
            for (int &group : choice)
                group = int(m_random.bounded(stated));
            groupCount = *std::max_element(choice.begin(), choice.end()) + 1;
            m_bits.put(0, 1);
            std::vector<int> numbers(static_cast<size_t>(groupCount));
            std::iota(numbers.begin(), numbers.end(), 0);
            const Group codes = {code(280, numbers), code(256, {0}), code(256, {0}), code(256, {255}), code(40, {0})};
            for (const LosslessCode &c : codes)
                c.state(m_bits, chance(50));
            for (int group : choice)
                codes[0].put(m_bits, group);
        }
        std::vector<Group> groups;
        for (int i = 0; i < groupCount; ++i)
            groups.push_back(group(cacheBits));
        pixels(width, m_size.height(), groups, choice, choiceBits);
        return m_bits.take();
    }

private:
    using Group = std::array<LosslessCode, 5>;

    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }
    template <typename T>
    const T &any(const std::vector<T> &values)
    {
        return values[size_t(m_random.bounded(quint32(values.size())))];
    }

    int cache()
    {
        if (!chance(60)) {
            m_bits.put(0, 1);
            return 0;
        }
        const int bits = chance(70) ? 1 + int(m_random.bounded(6)) : 7 + int(m_random.bounded(5));
        m_bits.put(1, 1);
        m_bits.put(quint32(bits), 4);
        return bits;
    }

    // The lengths of a complete code of so many symbols, at most 15 bits each: leaves of a
    // tree split at random, often the last one again, so that some codes grow long.
    std::vector<int> lengths(int count)
    {
        std::vector<int> depths{0};
        while (int(depths.size()) < count) {
            size_t at = chance(30) ? depths.size() - 1 : size_t(m_random.bounded(quint32(depths.size())));
            while (depths[at] >= 15)
                at = size_t(m_random.bounded(quint32(depths.size())));
            ++depths[at];
            depths.push_back(depths[at]);
        }
        std::shuffle(depths.begin(), depths.end(), m_random);
        return depths;
    }

    // A code of the alphabet over the symbols given (one alone: it takes no bit).
    LosslessCode code(int alphabet, const std::vector<int> &symbols)
    {
        std::vector<int> all(size_t(alphabet), 0);
        const std::vector<int> depths = symbols.size() == 1 ? std::vector<int>{1} : lengths(int(symbols.size()));
        for (size_t i = 0; i < symbols.size(); ++i)
            all[size_t(symbols[i])] = depths[i];
        return LosslessCode(std::move(all));
    }

    // Some of the symbols from `from` to `to` (exclusive): one, two, or any number of them.
    std::vector<int> some(int from, int to)
    {
        std::vector<int> symbols(size_t(to - from));
        std::iota(symbols.begin(), symbols.end(), from);
        std::shuffle(symbols.begin(), symbols.end(), m_random);
        const int roll = int(m_random.bounded(100));
        const size_t count = roll < 15 ? 1 : roll < 30 ? 2 : 1 + m_random.bounded(quint32(symbols.size()));
        symbols.resize(std::min(count, symbols.size()));
        return symbols;
    }

    // Green holds at least one literal; lengths of references and colours of the cache may
    // come besides.
    Group group(int cacheBits)
    {
        std::vector<int> green = some(0, 256);
        if (chance(70)) {
            for (int symbol : some(256, 280))
                green.push_back(symbol);
        }
        if (cacheBits > 0 && chance(70)) {
            for (int symbol : some(280, 280 + (1 << cacheBits)))
                green.push_back(symbol);
        }
        Group codes = {code(280 + (cacheBits > 0 ? 1 << cacheBits : 0), green), code(256, some(0, 256)),
                       code(256, some(0, 256)), code(256, some(0, 256)), code(40, some(0, 40))};
        for (const LosslessCode &c : codes)
            c.state(m_bits, chance(50));
        return codes;
    }

    // A picture within the bitstream: its colour cache, one group of codes and its pixels.
    void picture(int width, int height)
    {
        const int cacheBits = cache();
        pixels(width, height, {group(cacheBits)}, {}, 0);
    }

    // A length or distance of a prefix symbol: its value and the extra bits that follow it.
    struct Prefix
    {
        int value = 0;
        quint32 bits = 0;
        int count = 0;
    };
    Prefix prefix(int symbol)
    {
        if (symbol < 4)
            return {symbol + 1, 0, 0};
        const int extra = (symbol - 2) >> 1;
        const quint32 bits = m_random.bounded(1u << extra);
        return {((2 + (symbol & 1)) << extra) + int(bits) + 1, bits, extra};
    }

    void pixels(int width, int height, const std::vector<Group> &groups, const std::vector<int> &choice,
                int choiceBits)
    {
        const qint64 total = qint64(width) * height;
        const int choiceWidth = (width + (1 << choiceBits) - 1) >> choiceBits;
        for (qint64 at = 0; at < total;) {
            const int x = int(at % width);
            const int y = int(at / width);
            const Group &codes = groups[size_t(
                choice.empty() ? 0 : choice[size_t((y >> choiceBits) * choiceWidth + (x >> choiceBits))])];
            const std::vector<int> &green = codes[0].symbols();
            // Every pixel of the group one colour: the rest of its block takes no bit.
            if (green.size() == 1 && green[0] < 256 && codes[1].symbols().size() == 1
                && codes[2].symbols().size() == 1 && codes[3].symbols().size() == 1) {
                at += (choice.empty() ? width : std::min(width, (x | ((1 << choiceBits) - 1)) + 1)) - x;
                continue;
            }
            int symbol = any(green);
            if (symbol >= 256 && symbol < 280) {
                // A reference: the places around the pixel reach up to 7 rows and 8 pixels back.
                const Prefix length = prefix(symbol - 256);
                const int distanceSymbol = any(codes[4].symbols());
                const Prefix distance = prefix(distanceSymbol);
                const qint64 reach = distance.value > 120 ? distance.value - 120 : 7 * qint64(width) + 8;
                if (reach <= at && length.value <= total - at) {
                    codes[0].put(m_bits, symbol);
                    m_bits.put(length.bits, length.count);
                    codes[4].put(m_bits, distanceSymbol);
                    m_bits.put(distance.bits, distance.count);
                    at += length.value;
                    continue;
                }
                std::vector<int> literals;
                std::copy_if(green.begin(), green.end(), std::back_inserter(literals), [](int s) { return s < 256; });
                symbol = any(literals);
            }
            codes[0].put(m_bits, symbol);
            if (symbol < 256) {
                for (int channel = 1; channel <= 3; ++channel)
                    codes[size_t(channel)].put(m_bits, any(codes[size_t(channel)].symbols()));
            }
            ++at;
        }
    }

    QSize m_size;
    QRandomGenerator m_random;
    LosslessBits m_bits;
};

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

// A file of RandomLossless's bitstream.
inline QByteArray randomLossless(QSize size, quint32 seed)
{
    return file({{"VP8L", RandomLossless(size, seed).bitstream()}});
}

// A lossless file of the size (more pixels than 2^21, what a decoder keeps for back
// references) whose first pixel comes back from a colour cache of 11 bits as its last: the
// cache must hold a colour its decoder's window has long let go.
inline QByteArray cachedPastTheWindow(QSize size)
{
    constexpr int cacheBits = 11;
    const auto slot = [](QRgb colour) { return int((colour * 0x1E35A7BDu) >> (32 - cacheBits)); };
    const QRgb first = qRgb(0, 10, 0);
    int green = 11;
    while (slot(qRgb(0, green, 0)) == slot(first))
        ++green;
    LosslessBits bits;
    losslessHeader(bits, size, false);
    bits.put(0, 1); // no transform
    bits.put(1, 1);
    bits.put(cacheBits, 4);
    bits.put(0, 1); // one group of codes
    std::vector<int> lengths(280 + (1 << cacheBits), 0);
    lengths[10] = 2;
    lengths[size_t(green)] = 1;
    lengths[size_t(280 + slot(first))] = 2;
    const LosslessCode greens(lengths);
    greens.state(bits, false);
    for (int symbol : {0, 0, 255, 0}) {
        bits.put(1, 1);
        bits.put(0, 1);
        bits.put(1, 1);
        bits.put(quint32(symbol), 8);
    }
    greens.put(bits, 10);
    for (qint64 i = 2; i < qint64(size.width()) * size.height(); ++i)
        greens.put(bits, green);
    greens.put(bits, 280 + slot(first));
    return file({{"VP8L", bits.take()}});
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
