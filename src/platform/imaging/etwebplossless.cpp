#include "platform/imaging/etwebplossless.h"

#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
// reads a shorter stream's missing ones as zeros too). The loop over the pixels takes a copy
// of its own, so that its state stays in registers while pixels are stored, and gives it back.
class LosslessBits
{
public:
    explicit LosslessBits(const QByteArray &data)
        : m_data(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size()),
          m_available(std::max<qint64>(qint64(data.size()) * 8, 64))
    {
    }

    // At most 32 bits.
    Q_ALWAYS_INLINE quint32 read(int count)
    {
        fill();
        const quint32 value = quint32(m_window) & quint32((quint64(1) << count) - 1);
        skip(count);
        return value;
    }
    // At least 32 bits ahead once filled.
    Q_ALWAYS_INLINE void fill()
    {
        if (m_held < 32)
            refill();
    }
    Q_ALWAYS_INLINE quint32 peek() const { return quint32(m_window); }
    Q_ALWAYS_INLINE void skip(int count)
    {
        m_window >>= count;
        m_held -= count;
    }
    bool overrun() const { return m_at * 8 - m_held > m_available; }

private:
    Q_ALWAYS_INLINE void refill()
    {
        if (m_at + 8 <= m_size) {
            // Eight bytes at once: those that fit are kept, the rest read again next time.
            quint64 bytes;
            std::memcpy(&bytes, m_data + m_at, sizeof bytes);
            m_window |= qFromLittleEndian(bytes) << m_held;
            m_at += (63 - m_held) >> 3;
            m_held |= 56;
            return;
        }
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
        m_rootMask = 0;
        m_table.assign(1, {quint16(symbol), 0, 0});
    }
    // Two symbols of one bit each, the first for 0.
    void pair(int first, int second)
    {
        m_root = 1;
        m_rootMask = 1;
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
        m_rootMask = rootMask;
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

    Q_ALWAYS_INLINE int read(LosslessBits &bits) const
    {
        bits.fill();
        const quint32 ahead = bits.peek();
        const Entry *entry = &m_table[ahead & m_rootMask];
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
    quint32 m_rootMask = 0;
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
    // `literal` holds those of red, blue and alpha whose code is of one symbol (and takes no
    // bit), the others are read; with green's too, every pixel is `literal` and takes no bit.
    bool readRed = true;
    bool readBlue = true;
    bool readAlpha = true;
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
        group.readRed = !codes[Red].isSingle();
        group.readBlue = !codes[Blue].isSingle();
        group.readAlpha = !codes[Alpha].isSingle();
        group.literal = (group.readAlpha ? 0 : quint32(codes[Alpha].firstSymbol()) << 24)
                        | (group.readRed ? 0 : quint32(codes[Red].firstSymbol()) << 16)
                        | (group.readBlue ? 0 : quint32(codes[Blue].firstSymbol()));
        group.fixedPixel = !group.readRed && !group.readBlue && !group.readAlpha && codes[Green].isSingle()
                           && codes[Green].firstSymbol() < kLiteralSymbols;
        if (group.fixedPixel)
            group.literal |= quint32(codes[Green].firstSymbol()) << 8;
    }
    return QString();
}

// A length or distance from its prefix symbol and the extra bits that follow it.
Q_ALWAYS_INLINE int losslessPrefixValue(int symbol, LosslessBits &bits)
{
    if (symbol < 4)
        return symbol + 1;
    const int extra = (symbol - 2) >> 1;
    const int offset = (2 + (symbol & 1)) << extra;
    return offset + int(bits.read(extra)) + 1;
}

Q_ALWAYS_INLINE qint64 losslessDistance(int width, int code)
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
        LosslessBits bits = m_bits;
        const QString wrong = decode(bits, row);
        m_bits = bits;
        return wrong;
    }

private:
    QString decode(LosslessBits &bits, const std::function<void(const quint32 *)> &row)
    {
        const qint64 total = qint64(m_width) * m_height;
        const int width = m_width;
        const qint64 mask = m_mask;
        quint32 *const window = m_window.data();
        const int tileMask = m_choice ? (1 << m_choiceBits) - 1 : -1;
        const int choiceWidth = m_choice ? losslessSubsampled(m_width, m_choiceBits) : 0;
        const auto groupAt = [&](int x, int y) -> const PrefixGroup * {
            if (!m_choice)
                return m_groups->data();
            return m_groups->data()
                   + (*m_choice)[size_t(y >> m_choiceBits) * size_t(choiceWidth) + size_t(x >> m_choiceBits)];
        };
        // The colour cache takes the pixels as they are needed: before a pixel is taken from
        // it, and at the end of each row, all pixels up to there.
        quint32 *const cache = m_cache.data();
        const int cacheShift = 32 - m_cacheBits;
        qint64 cached = 0;
        const auto cacheUpTo = [&](qint64 end) {
            for (; cached < end; ++cached) {
                const quint32 pixel = window[cached & mask];
                cache[(pixel * 0x1E35A7BDu) >> cacheShift] = pixel;
            }
        };
        qint64 at = 0;
        int x = 0;
        int y = 0;
        const PrefixGroup *group = groupAt(0, 0);
        while (at < total) {
            if ((x & tileMask) == 0)
                group = groupAt(x, y);
            if (group->fixedPixel) {
                // Every pixel up to the block's end takes no bit.
                const int end = m_choice ? std::min(width, (x | tileMask) + 1) : width;
                for (int i = x; i < end; ++i)
                    window[(at + i - x) & mask] = group->literal;
                at += end - x;
                x = end;
            } else {
                const int symbol = group->codes[Green].read(bits);
                if (symbol < kLiteralSymbols) {
                    quint32 pixel = group->literal | (quint32(symbol) << 8);
                    if (group->readRed)
                        pixel |= quint32(group->codes[Red].read(bits)) << 16;
                    if (group->readBlue)
                        pixel |= quint32(group->codes[Blue].read(bits));
                    if (group->readAlpha)
                        pixel |= quint32(group->codes[Alpha].read(bits)) << 24;
                    window[at & mask] = pixel;
                    ++at;
                    ++x;
                } else if (symbol < kLiteralSymbols + kLengthSymbols) {
                    const int length = losslessPrefixValue(symbol - kLiteralSymbols, bits);
                    const int code = losslessPrefixValue(group->codes[Distance].read(bits), bits);
                    const qint64 distance = losslessDistance(width, code);
                    if (distance > at)
                        return QStringLiteral("a reference before the first pixel");
                    if (length > total - at)
                        return QStringLiteral("a reference past the last pixel");
                    copy(at, distance, length);
                    at += length;
                    x += length;
                    if (x < width && at < total)
                        group = groupAt(x, y);
                } else {
                    if (cached < at)
                        cacheUpTo(at);
                    window[at & mask] = cache[size_t(symbol - kLiteralSymbols - kLengthSymbols)];
                    ++at;
                    ++x;
                }
            }
            if (x >= width) {
                if (m_cacheBits > 0)
                    cacheUpTo(at);
                while (x >= width) {
                    x -= width;
                    if (bits.overrun())
                        return QStringLiteral("cut short");
                    handOver(y++, row);
                }
                if (at < total)
                    group = groupAt(x, y);
            }
        }
        return bits.overrun() ? QStringLiteral("cut short") : QString();
    }

    // The pixels from `distance` back, as many as `length`, one after the other: those
    // copied may be copied again when the distance is shorter.
    void copy(qint64 at, qint64 distance, int length)
    {
        quint32 *const window = m_window.data();
        const qint64 from = (at - distance) & m_mask;
        const qint64 to = at & m_mask;
        if (std::max(from, to) + length <= qint64(m_window.size())) {
            if (distance >= length) {
                std::memcpy(window + to, window + from, size_t(length) * sizeof(quint32));
            } else {
                for (int i = 0; i < length; ++i)
                    window[to + i] = window[from + i];
            }
            return;
        }
        for (int i = 0; i < length; ++i)
            window[size_t((at + i) & m_mask)] = window[size_t((at + i - distance) & m_mask)];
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

// The channels of two pixels added, each modulo 256.
Q_ALWAYS_INLINE quint32 losslessAdd(quint32 a, quint32 b)
{
    return (((a & 0xFF00FF00u) + (b & 0xFF00FF00u)) & 0xFF00FF00u) | (((a & 0x00FF00FFu) + (b & 0x00FF00FFu)) & 0x00FF00FFu);
}

// The mean of each channel, rounded down.
Q_ALWAYS_INLINE quint32 losslessAverage(quint32 a, quint32 b)
{
    return (((a ^ b) & 0xFEFEFEFEu) >> 1) + (a & b);
}

Q_ALWAYS_INLINE int losslessChannel(quint32 pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

Q_ALWAYS_INLINE quint32 losslessClamp(int value)
{
    return quint32(std::clamp(value, 0, 255));
}

// Left or top, whichever lies nearer to left + top - top left.
Q_ALWAYS_INLINE quint32 losslessSelect(quint32 top, quint32 left, quint32 topLeft)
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

Q_ALWAYS_INLINE quint32 losslessAddSubtractFull(quint32 a, quint32 b, quint32 c)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= losslessClamp(losslessChannel(a, shift) + losslessChannel(b, shift) - losslessChannel(c, shift)) << shift;
    return out;
}

Q_ALWAYS_INLINE quint32 losslessAddSubtractHalf(quint32 a, quint32 b)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int mean = losslessChannel(a, shift);
        out |= losslessClamp(mean + (mean - losslessChannel(b, shift)) / 2) << shift;
    }
    return out;
}

// The prediction of a mode from the pixel left of it (l) and those above it: top[-1], top[0]
// and top[1]. Modes 14 and 15 predict black, as 0 does.
template <int Mode>
Q_ALWAYS_INLINE quint32 losslessPrediction(quint32 l, const quint32 *top)
{
    const quint32 tl = top[-1];
    const quint32 t = top[0];
    const quint32 tr = top[1];
    switch (Mode) {
    case 1:
        return l;
    case 2:
        return t;
    case 3:
        return tr;
    case 4:
        return tl;
    case 5:
        return losslessAverage(losslessAverage(l, tr), t);
    case 6:
        return losslessAverage(l, tl);
    case 7:
        return losslessAverage(l, t);
    case 8:
        return losslessAverage(tl, t);
    case 9:
        return losslessAverage(t, tr);
    case 10:
        return losslessAverage(losslessAverage(l, tl), losslessAverage(t, tr));
    case 11:
        return losslessSelect(t, l, tl);
    case 12:
        return losslessAddSubtractFull(l, t, tl);
    case 13:
        return losslessAddSubtractHalf(losslessAverage(l, t), tl);
    default:
        return kOpaqueBlack;
    }
}

// Adds to each pixel from `from` to `to` its prediction from the pixel left of it and those
// above it (top[x - 1], top[x], top[x + 1]).
template <int Mode>
void losslessPredictPlain(quint32 *pixels, const quint32 *top, int from, int to)
{
    for (int x = from; x < to; ++x)
        pixels[x] = losslessAdd(pixels[x], losslessPrediction<Mode>(pixels[x - 1], top + x));
}

#ifdef __SSE2__

// Four pixels at once where the prediction does not need the pixel left, one at a time in the
// low lane where it does; what is left over by the fours is done plainly.
Q_ALWAYS_INLINE __m128i losslessLoad4(const quint32 *pixels)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels));
}

Q_ALWAYS_INLINE __m128i losslessLoad1(const quint32 *pixel)
{
    return _mm_cvtsi32_si128(int(*pixel));
}

Q_ALWAYS_INLINE __m128i losslessAverage(__m128i a, __m128i b)
{
    // _mm_avg_epu8 rounds up: those whose sum is odd come one less.
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

template <int Mode>
void losslessPredictFours(quint32 *pixels, const quint32 *top, int from, int to)
{
    int x = from;
    if (Mode == 1) {
        // The sums of the pixels along the four, and the last of the four before added to all.
        __m128i left = _mm_shuffle_epi32(losslessLoad1(pixels + x - 1), 0);
        for (; x + 4 <= to; x += 4) {
            __m128i four = losslessLoad4(pixels + x);
            four = _mm_add_epi8(four, _mm_slli_si128(four, 4));
            four = _mm_add_epi8(four, _mm_slli_si128(four, 8));
            four = _mm_add_epi8(four, left);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + x), four);
            left = _mm_shuffle_epi32(four, 0xFF);
        }
    } else {
        for (; x + 4 <= to; x += 4) {
            __m128i prediction;
            switch (Mode) {
            case 2:
                prediction = losslessLoad4(top + x);
                break;
            case 3:
                prediction = losslessLoad4(top + x + 1);
                break;
            case 4:
                prediction = losslessLoad4(top + x - 1);
                break;
            case 8:
                prediction = losslessAverage(losslessLoad4(top + x - 1), losslessLoad4(top + x));
                break;
            case 9:
                prediction = losslessAverage(losslessLoad4(top + x), losslessLoad4(top + x + 1));
                break;
            default:
                prediction = _mm_set1_epi32(int(kOpaqueBlack));
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + x),
                             _mm_add_epi8(losslessLoad4(pixels + x), prediction));
        }
    }
    losslessPredictPlain<Mode>(pixels, top, x, to);
}

// The modes that start from a mean of the pixel left and pixels above. A mean rounded down is
// the complement of _mm_avg_epu8's mean (rounded up) of the complements, so the loop carries
// the complement of the pixel left: a pixel's complement is that of its prediction less its
// residual, a few instructions after the one before it.
template <int Mode>
void losslessPredictMeans(quint32 *pixels, const quint32 *top, int from, int to)
{
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i half = _mm_set1_epi8(char(0x80));
    const auto inverse = [&](const quint32 *pixel) { return _mm_xor_si128(losslessLoad1(pixel), ones); };
    __m128i notLeft = inverse(pixels + from - 1);
    for (int x = from; x < to; ++x) {
        __m128i notPrediction;
        switch (Mode) {
        case 5:
            notPrediction = _mm_avg_epu8(_mm_avg_epu8(notLeft, inverse(top + x + 1)), inverse(top + x));
            break;
        case 6:
            notPrediction = _mm_avg_epu8(notLeft, inverse(top + x - 1));
            break;
        case 7:
            notPrediction = _mm_avg_epu8(notLeft, inverse(top + x));
            break;
        case 10:
            notPrediction = _mm_avg_epu8(_mm_avg_epu8(notLeft, inverse(top + x - 1)),
                                         _mm_avg_epu8(inverse(top + x), inverse(top + x + 1)));
            break;
        default: {
            // The mean of left and top and half its distance d to top left, rounded towards
            // the mean, within 0 and 255: 128 + d / 2 rounded down is _mm_avg_epu8 of the
            // mean and the complement of top left, 128 - d / 2 rounded up that of their
            // complements; the halves up and down (one of them 0) taken from the complement
            // of the mean and added to it.
            const __m128i notMean = _mm_avg_epu8(notLeft, inverse(top + x));
            const __m128i mean = _mm_xor_si128(notMean, ones);
            const __m128i up = _mm_subs_epu8(_mm_avg_epu8(mean, inverse(top + x - 1)), half);
            const __m128i down = _mm_subs_epu8(_mm_avg_epu8(notMean, losslessLoad1(top + x - 1)), half);
            notPrediction = _mm_adds_epu8(_mm_subs_epu8(notMean, up), down);
            break;
        }
        }
        notLeft = _mm_sub_epi8(notPrediction, losslessLoad1(pixels + x));
        pixels[x] = ~quint32(_mm_cvtsi128_si32(notLeft));
    }
}

// Select, and the sum of left and top less top left: one pixel at a time in the low lane.
template <int Mode>
void losslessPredictSums(quint32 *pixels, const quint32 *top, int from, int to)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i l = losslessLoad1(pixels + from - 1);
    for (int x = from; x < to; ++x) {
        const __m128i residual = losslessLoad1(pixels + x);
        const __m128i tl = losslessLoad1(top + x - 1);
        const __m128i t = losslessLoad1(top + x);
        if (Mode == 11) {
            // Left where the sum of its channels' distances to top left is larger than top's.
            const __m128i withTop = _mm_add_epi8(residual, t);
            const __m128i towardsLeft = _mm_cmpgt_epi32(_mm_sad_epu8(l, tl), _mm_sad_epu8(t, tl));
            l = _mm_xor_si128(withTop, _mm_and_si128(towardsLeft, _mm_xor_si128(_mm_add_epi8(residual, l), withTop)));
        } else {
            const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi8(l, zero),
                                              _mm_sub_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(tl, zero)));
            l = _mm_add_epi8(residual, _mm_packus_epi16(sum, sum));
        }
        pixels[x] = quint32(_mm_cvtsi128_si32(l));
    }
}

using LosslessPredictRun = void (*)(quint32 *, const quint32 *, int, int);
constexpr std::array<LosslessPredictRun, 16> kLosslessPredictRuns = {
    losslessPredictFours<0>,      losslessPredictFours<1>,      losslessPredictFours<2>,
    losslessPredictFours<3>,      losslessPredictFours<4>,      losslessPredictMeans<5>,
    losslessPredictMeans<6>,      losslessPredictMeans<7>,      losslessPredictFours<8>,
    losslessPredictFours<9>,      losslessPredictMeans<10>,     losslessPredictSums<11>,
    losslessPredictSums<12>,      losslessPredictMeans<13>,     losslessPredictFours<14>,
    losslessPredictFours<15>};

#else

using LosslessPredictRun = void (*)(quint32 *, const quint32 *, int, int);
constexpr std::array<LosslessPredictRun, 16> kLosslessPredictRuns = {
    losslessPredictPlain<0>,  losslessPredictPlain<1>,  losslessPredictPlain<2>,  losslessPredictPlain<3>,
    losslessPredictPlain<4>,  losslessPredictPlain<5>,  losslessPredictPlain<6>,  losslessPredictPlain<7>,
    losslessPredictPlain<8>,  losslessPredictPlain<9>,  losslessPredictPlain<10>, losslessPredictPlain<11>,
    losslessPredictPlain<12>, losslessPredictPlain<13>, losslessPredictPlain<14>, losslessPredictPlain<15>};

#endif

Q_ALWAYS_INLINE int losslessColourDelta(quint8 multiplier, quint8 colour)
{
    return (int(qint8(multiplier)) * int(qint8(colour))) >> 5;
}

// The colour transform of one block undone: m holds green to red, green to blue and red to
// blue.
void losslessUndoColours(quint32 *pixels, int from, int to, const quint8 *m)
{
    int x = from;
#ifdef __SSE2__
    // A factor times eight against a channel in the high byte of 16 bits: the high 16 bits of
    // the product are the factor times the channel divided by 32, rounded down.
    const auto factor = [](quint8 multiplier) { return quint32(quint16(qint16(qint8(multiplier)) * 8)); };
    const __m128i fromGreen = _mm_set1_epi32(int((factor(m[0]) << 16) | factor(m[1])));
    const __m128i fromRed = _mm_set1_epi32(int(factor(m[2])));
    const __m128i greenBytes = _mm_set1_epi32(0x0000FF00);
    const __m128i redAndBlueBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i blueByte = _mm_set1_epi32(0x000000FF);
    for (; x + 4 <= to; x += 4) {
        __m128i four = losslessLoad4(pixels + x);
        __m128i green = _mm_and_si128(four, greenBytes);
        green = _mm_shufflehi_epi16(_mm_shufflelo_epi16(green, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
        four = _mm_add_epi8(four, _mm_and_si128(_mm_mulhi_epi16(green, fromGreen), redAndBlueBytes));
        const __m128i red = _mm_and_si128(_mm_srli_epi32(four, 8), greenBytes);
        four = _mm_add_epi8(four, _mm_and_si128(_mm_mulhi_epi16(red, fromRed), blueByte));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + x), four);
    }
#endif
    for (; x < to; ++x) {
        const quint32 argb = pixels[x];
        const quint8 green = quint8(argb >> 8);
        const quint8 red = quint8((argb >> 16) + losslessColourDelta(m[0], green));
        const quint8 blue = quint8(argb + losslessColourDelta(m[1], green) + losslessColourDelta(m[2], red));
        pixels[x] = (argb & 0xFF00FF00u) | (quint32(red) << 16) | blue;
    }
}

void losslessAddGreen(quint32 *pixels, int width)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i greenByte = _mm_set1_epi32(0xFF);
    for (; x + 4 <= width; x += 4) {
        const __m128i four = losslessLoad4(pixels + x);
        const __m128i green = _mm_and_si128(_mm_srli_epi32(four, 8), greenByte);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + x),
                         _mm_add_epi8(four, _mm_or_si128(green, _mm_slli_epi32(green, 16))));
    }
#endif
    for (; x < width; ++x) {
        const quint32 green = (pixels[x] >> 8) & 0xFF;
        pixels[x] = (pixels[x] & 0xFF00FF00u) | (((pixels[x] & 0x00FF00FFu) + ((green << 16) | green)) & 0x00FF00FFu);
    }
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
            for (int x = 0; x < width; x += 1 << bits, blockFactors += 3)
                losslessUndoColours(pixels, x, std::min(width, x + (1 << bits)), blockFactors);
            break;
        }
        case SubtractGreen:
            losslessAddGreen(pixels, width);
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
            kLosslessPredictRuns[1](pixels, top, 1, width);
        } else {
            pixels[0] = losslessAdd(pixels[0], top[0]);
            top[width] = pixels[0];
            const quint8 *blockModes = modes.data() + size_t(row >> bits) * size_t(blocksPerRow);
            for (int x = 1; x < width;) {
                const int end = std::min(width, ((x >> bits) + 1) << bits);
                kLosslessPredictRuns[blockModes[x >> bits]](pixels, top, x, end);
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
