#include "platform/imaging/etwebplossless.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr quint32 kLosslessSignature = 0x2F;
constexpr int kLiteralSymbols = 256;
constexpr int kLengthSymbols = 24;
constexpr int kDistanceSymbols = 40;
constexpr int kMaxCacheBits = 11;
constexpr int kMaxCodeLength = 15;
constexpr int kCodeLengthSymbols = 19;
constexpr int kRootBits = 8;
constexpr quint32 kOpaqueBlack = 0xFF000000u;
constexpr int kMaxAlphabet = kLiteralSymbols + kLengthSymbols + (1 << kMaxCacheBits);
// The distances of 120 and less name one of the places around the pixel instead.
constexpr int kPlaneCodes = 120;

enum LosslessTransform { Predictor = 0, CrossColour = 1, SubtractGreen = 2, ColourIndexing = 3 };
// The five prefix codes of a group, in the order they come.
enum LosslessCode { Green = 0, Red = 1, Blue = 2, Alpha = 3, Distance = 4 };

constexpr std::array<int, kCodeLengthSymbols> kCodeLengthOrder = {17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                                   7,  8,  9, 10, 11, 12, 13, 14, 15};

// The places of the distance codes 1 to 120, rows up in the high four bits, and eight less
// the columns left in the low four.
constexpr std::array<quint8, kPlaneCodes> kPlaneDistances = {
    0x18, 0x07, 0x17, 0x19, 0x28, 0x06, 0x27, 0x29, 0x16, 0x1a, 0x26, 0x2a, 0x38, 0x05, 0x37, 0x39, 0x15, 0x1b,
    0x36, 0x3a, 0x25, 0x2b, 0x48, 0x04, 0x47, 0x49, 0x14, 0x1c, 0x35, 0x3b, 0x46, 0x4a, 0x24, 0x2c, 0x58, 0x45,
    0x4b, 0x34, 0x3c, 0x03, 0x57, 0x59, 0x13, 0x1d, 0x56, 0x5a, 0x23, 0x2d, 0x44, 0x4c, 0x55, 0x5b, 0x33, 0x3d,
    0x68, 0x02, 0x67, 0x69, 0x12, 0x1e, 0x66, 0x6a, 0x22, 0x2e, 0x54, 0x5c, 0x43, 0x4d, 0x65, 0x6b, 0x32, 0x3e,
    0x78, 0x01, 0x77, 0x79, 0x53, 0x5d, 0x11, 0x1f, 0x64, 0x6c, 0x42, 0x4e, 0x76, 0x7a, 0x21, 0x2f, 0x75, 0x7b,
    0x31, 0x3f, 0x63, 0x6d, 0x52, 0x5e, 0x00, 0x74, 0x7c, 0x41, 0x4f, 0x10, 0x20, 0x62, 0x6e, 0x30, 0x73, 0x7d,
    0x51, 0x5f, 0x40, 0x72, 0x7e, 0x61, 0x6f, 0x50, 0x71, 0x7f, 0x60, 0x70};

int losslessSubsampled(int size, int bits)
{
    return (size + (1 << bits) - 1) >> bits;
}

// The bits of the stream, least significant first. Past its end come zeros, counted, so that
// a stream that needs them shows as cut short (libwebp holds at least eight bytes at once and
// reads a shorter stream's missing ones as zeros too).
class LosslessBits
{
public:
    explicit LosslessBits(const QByteArray &data)
        : m_data(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size()),
          m_available(std::max<qint64>(qint64(data.size()) * 8, 64))
    {
    }

    // At most 24 bits.
    quint32 read(int count)
    {
        const quint32 value = peek() & ((1u << count) - 1);
        skip(count);
        return value;
    }
    // At least 32 bits ahead.
    quint32 peek()
    {
        if (m_held < 32)
            fill();
        return quint32(m_window);
    }
    void skip(int count)
    {
        m_window >>= count;
        m_held -= count;
        m_used += count;
    }
    bool overrun() const { return m_used > m_available; }

private:
    void fill()
    {
        while (m_held <= 56) {
            const quint64 byte = m_at < m_size ? m_data[m_at] : 0;
            ++m_at;
            m_window |= byte << m_held;
            m_held += 8;
        }
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_available;
    qint64 m_at = 0;
    qint64 m_used = 0;
    quint64 m_window = 0;
    int m_held = 0;
};

// A canonical prefix code as a table: the first kRootBits bits (fewer for a shorter code)
// give a symbol and its length, or for a longer code a second table for the bits after them.
class PrefixCode
{
public:
    void single(int symbol)
    {
        m_root = 0;
        m_table.assign(1, {quint16(symbol), 0, 0});
    }
    // Two symbols of one bit each, the first for 0.
    void pair(int first, int second)
    {
        m_root = 1;
        m_table = {{quint16(first), 1, 0}, {quint16(second), 1, 0}};
    }
    bool isSingle() const { return m_root == 0; }
    int firstSymbol() const { return m_table.front().value; }

    // Empty when the lengths of the alphabet's symbols (0: not in the code) make a complete
    // code or name one symbol alone, which then takes no bit.
    QString build(const quint8 *lengths, int alphabet)
    {
        std::array<int, kMaxCodeLength + 1> count{};
        int used = 0;
        int last = 0;
        for (int symbol = 0; symbol < alphabet; ++symbol) {
            if (lengths[symbol] > 0) {
                ++count[lengths[symbol]];
                ++used;
                last = symbol;
            }
        }
        if (used == 0)
            return QStringLiteral("a prefix code without symbols");
        if (used == 1) {
            single(last);
            return QString();
        }
        qint64 left = 1;
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            left = left * 2 - count[length];
            if (left < 0)
                return QStringLiteral("an over-full prefix code");
        }
        if (left != 0)
            return QStringLiteral("an incomplete prefix code");
        int longest = kMaxCodeLength;
        while (count[longest] == 0)
            --longest;
        m_root = std::min(kRootBits, longest);
        std::array<int, kMaxCodeLength + 1> next{};
        for (int length = 1, code = 0; length <= kMaxCodeLength; ++length) {
            code = (code + count[length - 1]) << 1;
            next[length] = code;
        }
        // The codes come most significant bit first: the table is indexed by them reversed.
        std::vector<quint16> reversed(size_t(alphabet), 0);
        for (int symbol = 0; symbol < alphabet; ++symbol) {
            const int length = lengths[symbol];
            if (length == 0)
                continue;
            const int code = next[length]++;
            int turned = 0;
            for (int bit = 0; bit < length; ++bit)
                turned |= ((code >> bit) & 1) << (length - 1 - bit);
            reversed[size_t(symbol)] = quint16(turned);
        }
        const int rootSize = 1 << m_root;
        const quint32 rootMask = quint32(rootSize - 1);
        m_table.assign(size_t(rootSize), {});
        std::array<int, 1 << kRootBits> subBits{};
        for (int symbol = 0; symbol < alphabet; ++symbol) {
            if (lengths[symbol] > m_root) {
                int &bits = subBits[reversed[size_t(symbol)] & rootMask];
                bits = std::max(bits, lengths[symbol] - m_root);
            }
        }
        for (int index = 0; index < rootSize; ++index) {
            if (subBits[size_t(index)] > 0) {
                m_table[size_t(index)] = {quint16(m_table.size()), 0, quint8(subBits[size_t(index)])};
                m_table.resize(m_table.size() + (size_t(1) << subBits[size_t(index)]));
            }
        }
        for (int symbol = 0; symbol < alphabet; ++symbol) {
            const int length = lengths[symbol];
            if (length == 0)
                continue;
            const int code = reversed[size_t(symbol)];
            if (length <= m_root) {
                for (int index = code; index < rootSize; index += 1 << length)
                    m_table[size_t(index)] = {quint16(symbol), quint8(length), 0};
                continue;
            }
            const Entry sub = m_table[size_t(code) & rootMask];
            for (int index = code >> m_root; index < (1 << sub.sub); index += 1 << (length - m_root))
                m_table[size_t(sub.value) + size_t(index)] = {quint16(symbol), quint8(length - m_root), 0};
        }
        return QString();
    }

    int read(LosslessBits &bits) const
    {
        const quint32 ahead = bits.peek();
        const Entry *entry = &m_table[ahead & ((1u << m_root) - 1)];
        if (entry->sub > 0) {
            bits.skip(m_root);
            entry = &m_table[size_t(entry->value) + ((ahead >> m_root) & ((1u << entry->sub) - 1))];
        }
        bits.skip(entry->bits);
        return entry->value;
    }

private:
    struct Entry
    {
        quint16 value = 0; // the symbol, or where the second table starts
        quint8 bits = 0;
        quint8 sub = 0; // the bits of the second table, 0 for a symbol
    };
    std::vector<Entry> m_table;
    int m_root = 0;
};

// Reads a prefix code of the alphabet; `lengths` has room for kMaxAlphabet symbols.
QString losslessReadCode(LosslessBits &bits, int alphabet, PrefixCode *code, quint8 *lengths)
{
    if (bits.read(1)) {
        // One or two symbols stated as they are, of one bit each.
        const int count = int(bits.read(1)) + 1;
        int first = int(bits.read(bits.read(1) ? 8 : 1));
        int second = count == 2 ? int(bits.read(8)) : -1;
        if (bits.overrun())
            return QStringLiteral("cut short");
        // A symbol past the alphabet is none.
        if (first >= alphabet)
            std::swap(first, second);
        if (second >= alphabet || second == first)
            second = -1;
        if (first < 0 || first >= alphabet)
            return QStringLiteral("a prefix code without symbols");
        if (code && second < 0)
            code->single(first);
        else if (code)
            code->pair(std::min(first, second), std::max(first, second));
        return QString();
    }
    {
        std::array<quint8, kCodeLengthSymbols> codeLengths{};
        const int stated = int(bits.read(4)) + 4;
        for (int i = 0; i < stated; ++i)
            codeLengths[size_t(kCodeLengthOrder[size_t(i)])] = quint8(bits.read(3));
        PrefixCode lengthCode;
        if (QString wrong = lengthCode.build(codeLengths.data(), kCodeLengthSymbols); !wrong.isEmpty())
            return wrong;
        int left = alphabet;
        if (bits.read(1)) {
            const int width = 2 + 2 * int(bits.read(3));
            left = 2 + int(bits.read(width));
            if (left > alphabet)
                return QStringLiteral("more code lengths than symbols");
        }
        std::fill(lengths, lengths + alphabet, 0);
        int previous = 8;
        for (int symbol = 0; symbol < alphabet && left-- > 0;) {
            const int length = lengthCode.read(bits);
            if (length < 16) {
                lengths[symbol++] = quint8(length);
                if (length != 0)
                    previous = length;
                continue;
            }
            // 16 repeats the last length that was not 0, 17 and 18 repeat 0.
            static constexpr int kExtraBits[] = {2, 3, 7};
            static constexpr int kLeast[] = {3, 3, 11};
            const int repeat = int(bits.read(kExtraBits[length - 16])) + kLeast[length - 16];
            if (symbol + repeat > alphabet)
                return QStringLiteral("code lengths past the alphabet");
            std::fill(lengths + symbol, lengths + symbol + repeat, quint8(length == 16 ? previous : 0));
            symbol += repeat;
        }
    }
    if (bits.overrun())
        return QStringLiteral("cut short");
    PrefixCode unused;
    return (code ? code : &unused)->build(lengths, alphabet);
}

// The five codes that decode a part of the picture.
struct PrefixGroup
{
    std::array<PrefixCode, 5> codes;
    // Red, blue and alpha each of one symbol: `literal` holds them; with green's too, every
    // pixel is `literal` and takes no bit.
    bool fixedLiteral = false;
    bool fixedPixel = false;
    quint32 literal = 0;
};

// The groups of codes numbered 0 to mapping.size() - 1; of those the pixels use (mapping to
// their place among the groups kept, -1 for none) the codes are kept, of the others only
// checked.
QString losslessReadGroups(LosslessBits &bits, int cacheBits, const std::vector<int> &mapping, int kept,
                           std::vector<PrefixGroup> *groups)
{
    std::vector<quint8> lengths(kMaxAlphabet);
    try {
        groups->assign(size_t(kept), PrefixGroup());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("not memory enough for its codes");
    }
    for (int index : mapping) {
        PrefixGroup unused;
        PrefixGroup &group = index < 0 ? unused : (*groups)[size_t(index)];
        for (int which = Green; which <= Distance; ++which) {
            int alphabet = which == Green    ? kLiteralSymbols + kLengthSymbols + (cacheBits > 0 ? 1 << cacheBits : 0)
                           : which == Distance ? kDistanceSymbols
                                               : kLiteralSymbols;
            if (QString wrong = losslessReadCode(bits, alphabet, &group.codes[size_t(which)], lengths.data());
                !wrong.isEmpty())
                return wrong;
        }
        const auto &codes = group.codes;
        group.fixedLiteral = codes[Red].isSingle() && codes[Blue].isSingle() && codes[Alpha].isSingle();
        if (group.fixedLiteral) {
            group.literal = (quint32(codes[Alpha].firstSymbol()) << 24) | (quint32(codes[Red].firstSymbol()) << 16)
                            | quint32(codes[Blue].firstSymbol());
            group.fixedPixel = codes[Green].isSingle() && codes[Green].firstSymbol() < kLiteralSymbols;
            if (group.fixedPixel)
                group.literal |= quint32(codes[Green].firstSymbol()) << 8;
        }
    }
    return QString();
}

// A length or distance from its prefix symbol and the extra bits that follow it.
int losslessPrefixValue(int symbol, LosslessBits &bits)
{
    if (symbol < 4)
        return symbol + 1;
    const int extra = (symbol - 2) >> 1;
    const int offset = (2 + (symbol & 1)) << extra;
    return offset + int(bits.read(extra)) + 1;
}

qint64 losslessDistance(int width, int code)
{
    if (code > kPlaneCodes)
        return code - kPlaneCodes;
    const int place = kPlaneDistances[size_t(code - 1)];
    const qint64 distance = qint64(place >> 4) * width + (8 - (place & 0xF));
    return std::max<qint64>(distance, 1);
}

// Decodes the pixels of one entropy-coded picture and hands over its rows, each as soon as
// its last pixel is in. The pixels a back reference may still reach are kept in a window.
class LosslessPixels
{
public:
    LosslessPixels(LosslessBits &bits, int width, int height) : m_bits(bits), m_width(width), m_height(height) {}

    // The colour cache, and the picture that chooses a group for each block of 2^bits pixels
    // a side (none: the first group for every pixel).
    void setCache(int bits) { m_cacheBits = bits; }
    void setGroups(const std::vector<PrefixGroup> *groups, const std::vector<quint16> *choice, int bits)
    {
        m_groups = groups;
        m_choice = choice;
        m_choiceBits = bits;
    }

    QString run(const std::function<void(const quint32 *)> &row)
    {
        const qint64 total = qint64(m_width) * m_height;
        qint64 window = 1;
        while (window < std::min<qint64>(total, ETWebPLossless::kWindowPixels))
            window <<= 1;
        try {
            m_window.assign(size_t(window), 0);
            m_row.resize(size_t(m_width));
            if (m_cacheBits > 0)
                m_cache.assign(size_t(1) << m_cacheBits, 0);
        } catch (const std::bad_alloc &) {
            return QStringLiteral("not memory enough");
        }
        m_mask = window - 1;
        const int tileMask = m_choice ? (1 << m_choiceBits) - 1 : -1;
        const int choiceWidth = m_choice ? losslessSubsampled(m_width, m_choiceBits) : 0;
        const auto groupAt = [&](int x, int y) -> const PrefixGroup & {
            if (!m_choice)
                return m_groups->front();
            return (*m_groups)[(*m_choice)[size_t(y >> m_choiceBits) * size_t(choiceWidth) + size_t(x >> m_choiceBits)]];
        };
        qint64 at = 0;
        int x = 0;
        int y = 0;
        const PrefixGroup *group = &groupAt(0, 0);
        while (at < total) {
            if ((x & tileMask) == 0)
                group = &groupAt(x, y);
            bool moved = false;
            if (group->fixedPixel) {
                // Every pixel up to the block's end takes no bit.
                const int end = m_choice ? std::min(m_width, (x | tileMask) + 1) : m_width;
                for (int i = x; i < end; ++i)
                    m_window[size_t((at + i - x) & m_mask)] = group->literal;
                cache(group->literal);
                at += end - x;
                x = end;
            } else {
                const int symbol = group->codes[Green].read(m_bits);
                if (symbol < kLiteralSymbols) {
                    quint32 pixel = group->literal | (quint32(symbol) << 8);
                    if (!group->fixedLiteral) {
                        const quint32 red = quint32(group->codes[Red].read(m_bits));
                        const quint32 blue = quint32(group->codes[Blue].read(m_bits));
                        const quint32 alpha = quint32(group->codes[Alpha].read(m_bits));
                        pixel = (alpha << 24) | (red << 16) | (quint32(symbol) << 8) | blue;
                    }
                    put(at++, pixel);
                    ++x;
                } else if (symbol < kLiteralSymbols + kLengthSymbols) {
                    const int length = losslessPrefixValue(symbol - kLiteralSymbols, m_bits);
                    const int code = losslessPrefixValue(group->codes[Distance].read(m_bits), m_bits);
                    const qint64 distance = losslessDistance(m_width, code);
                    if (distance > at)
                        return QStringLiteral("a reference before the first pixel");
                    if (length > total - at)
                        return QStringLiteral("a reference past the last pixel");
                    for (int i = 0; i < length; ++i)
                        put(at + i, m_window[size_t((at + i - distance) & m_mask)]);
                    at += length;
                    x += length;
                    moved = true;
                } else {
                    put(at++, m_cache[size_t(symbol - kLiteralSymbols - kLengthSymbols)]);
                    ++x;
                }
            }
            while (x >= m_width) {
                x -= m_width;
                if (m_bits.overrun())
                    return QStringLiteral("cut short");
                handOver(y++, row);
            }
            if (moved && at < total)
                group = &groupAt(x, y);
        }
        return m_bits.overrun() ? QStringLiteral("cut short") : QString();
    }

private:
    void cache(quint32 pixel)
    {
        if (m_cacheBits > 0)
            m_cache[size_t((pixel * 0x1E35A7BDu) >> (32 - m_cacheBits))] = pixel;
    }
    void put(qint64 at, quint32 pixel)
    {
        m_window[size_t(at & m_mask)] = pixel;
        cache(pixel);
    }
    void handOver(int y, const std::function<void(const quint32 *)> &row)
    {
        const qint64 start = (qint64(y) * m_width) & m_mask;
        if (start + m_width <= qint64(m_window.size())) {
            row(m_window.data() + start);
            return;
        }
        for (int i = 0; i < m_width; ++i)
            m_row[size_t(i)] = m_window[size_t((start + i) & m_mask)];
        row(m_row.data());
    }

    LosslessBits &m_bits;
    int m_width;
    int m_height;
    int m_cacheBits = 0;
    const std::vector<PrefixGroup> *m_groups = nullptr;
    const std::vector<quint16> *m_choice = nullptr;
    int m_choiceBits = 0;
    std::vector<quint32> m_window;
    qint64 m_mask = 0;
    std::vector<quint32> m_row;
    std::vector<quint32> m_cache;
};

// The colour cache of a picture, or what is wrong with it.
QString losslessReadCache(LosslessBits &bits, int *cacheBits)
{
    *cacheBits = 0;
    if (!bits.read(1))
        return QString();
    *cacheBits = int(bits.read(4));
    return *cacheBits >= 1 && *cacheBits <= kMaxCacheBits ? QString() : QStringLiteral("a colour cache out of range");
}

// A picture of the transforms or of the groups' choice: its colour cache, one group of codes
// and its pixels, which come row by row.
QString losslessSubPicture(LosslessBits &bits, int width, int height, const std::function<void(const quint32 *)> &row)
{
    int cacheBits = 0;
    if (QString wrong = losslessReadCache(bits, &cacheBits); !wrong.isEmpty())
        return wrong;
    std::vector<PrefixGroup> groups;
    if (QString wrong = losslessReadGroups(bits, cacheBits, {0}, 1, &groups); !wrong.isEmpty())
        return wrong;
    LosslessPixels pixels(bits, width, height);
    pixels.setCache(cacheBits);
    pixels.setGroups(&groups, nullptr, 0);
    return pixels.run(row);
}

quint32 losslessAdd(quint32 a, quint32 b)
{
    return (((a & 0xFF00FF00u) + (b & 0xFF00FF00u)) & 0xFF00FF00u) | (((a & 0x00FF00FFu) + (b & 0x00FF00FFu)) & 0x00FF00FFu);
}

quint32 losslessAverage(quint32 a, quint32 b)
{
    return (((a ^ b) & 0xFEFEFEFEu) >> 1) + (a & b);
}

int losslessChannel(quint32 pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

quint32 losslessClamp(int value)
{
    return quint32(std::clamp(value, 0, 255));
}

// Left or top, whichever lies nearer to left + top - top left.
quint32 losslessSelect(quint32 top, quint32 left, quint32 topLeft)
{
    int towardsTop = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int t = losslessChannel(top, shift);
        const int l = losslessChannel(left, shift);
        const int c = losslessChannel(topLeft, shift);
        towardsTop += std::abs(l - c) - std::abs(t - c);
    }
    return towardsTop <= 0 ? top : left;
}

quint32 losslessAddSubtractFull(quint32 a, quint32 b, quint32 c)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= losslessClamp(losslessChannel(a, shift) + losslessChannel(b, shift) - losslessChannel(c, shift)) << shift;
    return out;
}

quint32 losslessAddSubtractHalf(quint32 a, quint32 b)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int mean = losslessChannel(a, shift);
        out |= losslessClamp(mean + (mean - losslessChannel(b, shift)) / 2) << shift;
    }
    return out;
}

// Adds to each pixel from `from` to `to` its prediction from the pixel left of it and those
// above it (top[x - 1], top[x], top[x + 1]).
template <typename Predict>
void losslessPredictRun(quint32 *pixels, const quint32 *top, int from, int to, Predict predict)
{
    for (int x = from; x < to; ++x)
        pixels[x] = losslessAdd(pixels[x], predict(pixels[x - 1], top[x - 1], top[x], top[x + 1]));
}

void losslessPredict(int mode, quint32 *pixels, const quint32 *top, int from, int to)
{
    using P = quint32;
    switch (mode) {
    case 1:
        return losslessPredictRun(pixels, top, from, to, [](P l, P, P, P) { return l; });
    case 2:
        return losslessPredictRun(pixels, top, from, to, [](P, P, P t, P) { return t; });
    case 3:
        return losslessPredictRun(pixels, top, from, to, [](P, P, P, P tr) { return tr; });
    case 4:
        return losslessPredictRun(pixels, top, from, to, [](P, P tl, P, P) { return tl; });
    case 5:
        return losslessPredictRun(pixels, top, from, to, [](P l, P, P t, P tr) {
            return losslessAverage(losslessAverage(l, tr), t);
        });
    case 6:
        return losslessPredictRun(pixels, top, from, to, [](P l, P tl, P, P) { return losslessAverage(l, tl); });
    case 7:
        return losslessPredictRun(pixels, top, from, to, [](P l, P, P t, P) { return losslessAverage(l, t); });
    case 8:
        return losslessPredictRun(pixels, top, from, to, [](P, P tl, P t, P) { return losslessAverage(tl, t); });
    case 9:
        return losslessPredictRun(pixels, top, from, to, [](P, P, P t, P tr) { return losslessAverage(t, tr); });
    case 10:
        return losslessPredictRun(pixels, top, from, to, [](P l, P tl, P t, P tr) {
            return losslessAverage(losslessAverage(l, tl), losslessAverage(t, tr));
        });
    case 11:
        return losslessPredictRun(pixels, top, from, to, [](P l, P tl, P t, P) { return losslessSelect(t, l, tl); });
    case 12:
        return losslessPredictRun(pixels, top, from, to,
                                  [](P l, P tl, P t, P) { return losslessAddSubtractFull(l, t, tl); });
    case 13:
        return losslessPredictRun(pixels, top, from, to, [](P l, P tl, P t, P) {
            return losslessAddSubtractHalf(losslessAverage(l, t), tl);
        });
    default:
        return losslessPredictRun(pixels, top, from, to, [](P, P, P, P) { return kOpaqueBlack; });
    }
}

int losslessColourDelta(quint8 multiplier, quint8 colour)
{
    return (int(qint8(multiplier)) * int(qint8(colour))) >> 5;
}

// A transform as it was read, and what it needs to be undone a row at a time.
struct LosslessStep
{
    LosslessTransform type = SubtractGreen;
    int width = 0; // of the picture it gives back
    int bits = 0;
    int blocksPerRow = 0;
    std::vector<quint8> modes;       // of the predictor: one a block
    std::vector<quint8> multipliers; // of the colour transform: three a block
    std::array<quint32, 256> colours{};
    std::vector<quint32> above; // the predictor's row before, and one pixel before it
    int row = 0;

    // The row in `pixels` (of the coded width) undone in place, now `width` pixels.
    void undo(quint32 *pixels)
    {
        switch (type) {
        case Predictor:
            undoPredictor(pixels);
            break;
        case CrossColour: {
            const quint8 *blockFactors = multipliers.data() + size_t(row >> bits) * size_t(blocksPerRow) * 3;
            for (int x = 0; x < width; blockFactors += 3) {
                // Green to red, green to blue, red to blue.
                const quint8 *m = blockFactors;
                for (const int end = std::min(width, x + (1 << bits)); x < end; ++x) {
                    const quint32 argb = pixels[x];
                    const quint8 green = quint8(argb >> 8);
                    const quint8 red = quint8((argb >> 16) + losslessColourDelta(m[0], green));
                    const quint8 blue = quint8(argb + losslessColourDelta(m[1], green) + losslessColourDelta(m[2], red));
                    pixels[x] = (argb & 0xFF00FF00u) | (quint32(red) << 16) | blue;
                }
            }
            break;
        }
        case SubtractGreen:
            for (int x = 0; x < width; ++x) {
                const quint32 green = (pixels[x] >> 8) & 0xFF;
                pixels[x] = (pixels[x] & 0xFF00FF00u) | (((pixels[x] & 0x00FF00FFu) + ((green << 16) | green)) & 0x00FF00FFu);
            }
            break;
        case ColourIndexing: {
            // Several indices to a pixel where the colours are few: from the end, as each
            // pixel given back lies at or after the one it comes from.
            const int perPixelShift = bits;
            const int indexBits = 8 >> bits;
            const quint32 indexMask = (1u << indexBits) - 1;
            for (int x = width - 1; x >= 0; --x) {
                const quint32 packed = (pixels[x >> perPixelShift] >> 8) & 0xFF;
                const int shift = (x & ((1 << perPixelShift) - 1)) * indexBits;
                pixels[x] = colours[(packed >> shift) & indexMask];
            }
            break;
        }
        }
        ++row;
    }

    void undoPredictor(quint32 *pixels)
    {
        // The row before, between a pixel before it and one after it: the last pixel of a row
        // has the first of its own row above right.
        quint32 *top = above.data() + 1;
        if (row == 0) {
            pixels[0] = losslessAdd(pixels[0], kOpaqueBlack);
            losslessPredict(1, pixels, top, 1, width);
        } else {
            pixels[0] = losslessAdd(pixels[0], top[0]);
            top[width] = pixels[0];
            const quint8 *blockModes = modes.data() + size_t(row >> bits) * size_t(blocksPerRow);
            for (int x = 1; x < width;) {
                const int end = std::min(width, ((x >> bits) + 1) << bits);
                losslessPredict(blockModes[x >> bits], pixels, top, x, end);
                x = end;
            }
        }
        std::memcpy(top, pixels, size_t(width) * sizeof(quint32));
    }
};

QString losslessReadTransform(LosslessBits &bits, int *codedWidth, int height, unsigned *seen, LosslessStep *step)
{
    step->type = LosslessTransform(bits.read(2));
    if (*seen & (1u << step->type))
        return QStringLiteral("a transform twice");
    *seen |= 1u << step->type;
    step->width = *codedWidth;
    try {
        switch (step->type) {
        case Predictor:
        case CrossColour: {
            step->bits = int(bits.read(3)) + 2;
            step->blocksPerRow = losslessSubsampled(step->width, step->bits);
            const int blockRows = losslessSubsampled(height, step->bits);
            const bool predictor = step->type == Predictor;
            std::vector<quint8> &data = predictor ? step->modes : step->multipliers;
            data.resize(size_t(step->blocksPerRow) * size_t(blockRows) * (predictor ? 1 : 3));
            if (predictor)
                step->above.assign(size_t(step->width) + 2, 0);
            quint8 *into = data.data();
            return losslessSubPicture(bits, step->blocksPerRow, blockRows, [&](const quint32 *row) {
                for (int x = 0; x < step->blocksPerRow; ++x) {
                    if (predictor) {
                        *into++ = quint8((row[x] >> 8) & 0xF);
                    } else {
                        // Green to red, green to blue, red to blue.
                        *into++ = quint8(row[x]);
                        *into++ = quint8(row[x] >> 8);
                        *into++ = quint8(row[x] >> 16);
                    }
                }
            });
        }
        case SubtractGreen:
            return QString();
        case ColourIndexing: {
            const int count = int(bits.read(8)) + 1;
            step->bits = count > 16 ? 0 : count > 4 ? 1 : count > 2 ? 2 : 3;
            *codedWidth = losslessSubsampled(step->width, step->bits);
            // Each colour is stated as its difference to the one before, channel by channel.
            return losslessSubPicture(bits, count, 1, [&](const quint32 *row) {
                for (int i = 0; i < count; ++i)
                    step->colours[size_t(i)] = i == 0 ? row[0] : losslessAdd(row[i], step->colours[size_t(i) - 1]);
            });
        }
        }
    } catch (const std::bad_alloc &) {
        return QStringLiteral("not memory enough for its transforms");
    }
    return QString();
}

// The picture that chooses a group of codes for each block, as the numbers of the groups kept;
// mapping: for each group the stream states, its place among those kept or -1.
QString losslessReadChoice(LosslessBits &bits, int width, int height, std::vector<quint16> *choice, int *choiceBits,
                           std::vector<int> *mapping, int *kept)
{
    *choiceBits = int(bits.read(3)) + 2;
    const int choiceWidth = losslessSubsampled(width, *choiceBits);
    const int choiceHeight = losslessSubsampled(height, *choiceBits);
    try {
        choice->resize(size_t(choiceWidth) * size_t(choiceHeight));
        quint16 *into = choice->data();
        QString wrong = losslessSubPicture(bits, choiceWidth, choiceHeight, [&](const quint32 *row) {
            for (int x = 0; x < choiceWidth; ++x)
                *into++ = quint16(row[x] >> 8);
        });
        if (!wrong.isEmpty())
            return wrong;
        int groups = 1;
        for (quint16 group : *choice)
            groups = std::max(groups, int(group) + 1);
        mapping->assign(size_t(groups), -1);
        *kept = 0;
        for (quint16 &group : *choice) {
            int &place = (*mapping)[group];
            if (place < 0)
                place = (*kept)++;
            group = quint16(place);
        }
    } catch (const std::bad_alloc &) {
        return QStringLiteral("not memory enough for its choice of codes");
    }
    return QString();
}

} // namespace

QString ETWebPLossless::decode(const QByteArray &data, const std::function<void(const QRgb *)> &row)
{
    LosslessBits bits(data);
    if (data.size() < 5 || bits.read(8) != kLosslessSignature)
        return QStringLiteral("no lossless bitstream");
    const int width = int(bits.read(14)) + 1;
    const int height = int(bits.read(14)) + 1;
    bits.read(1); // whether alpha is used: the pixels tell
    if (bits.read(3) != 0)
        return QStringLiteral("a version of the bitstream unknown");
    std::vector<LosslessStep> steps;
    int codedWidth = width;
    unsigned seen = 0;
    while (bits.read(1)) {
        steps.emplace_back();
        if (QString wrong = losslessReadTransform(bits, &codedWidth, height, &seen, &steps.back()); !wrong.isEmpty())
            return wrong;
    }
    int cacheBits = 0;
    if (QString wrong = losslessReadCache(bits, &cacheBits); !wrong.isEmpty())
        return wrong;
    std::vector<quint16> choice;
    int choiceBits = 0;
    std::vector<int> mapping{0};
    int kept = 1;
    const bool chosen = bits.read(1) != 0;
    if (chosen) {
        if (QString wrong = losslessReadChoice(bits, codedWidth, height, &choice, &choiceBits, &mapping, &kept);
            !wrong.isEmpty())
            return wrong;
    }
    std::vector<PrefixGroup> groups;
    if (QString wrong = losslessReadGroups(bits, cacheBits, mapping, kept, &groups); !wrong.isEmpty())
        return wrong;
    std::vector<quint32> line;
    try {
        line.resize(size_t(width));
    } catch (const std::bad_alloc &) {
        return QStringLiteral("not memory enough");
    }
    LosslessPixels pixels(bits, codedWidth, height);
    pixels.setCache(cacheBits);
    pixels.setGroups(&groups, chosen ? &choice : nullptr, choiceBits);
    // The transforms are undone in the order opposite to the one they came in.
    return pixels.run([&](const quint32 *coded) {
        std::memcpy(line.data(), coded, size_t(codedWidth) * sizeof(quint32));
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            step->undo(line.data());
        row(line.data());
    });
}
