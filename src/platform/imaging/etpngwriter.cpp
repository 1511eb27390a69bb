#include "platform/imaging/etpngwriter.h"

#include "core/etrowbands.h"
#include "core/etsafefile.h"

#include <QIODevice>
#include <QThread>

#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// IDAT chunks of this size: small enough that their memory is reused from file to file.
constexpr int kPngWriterChunkBytes = 1 << 16;
// Bands of rows compressed apart, of at least so many rows and at most so many bands, by
// the calling thread and at most so many helpers.
constexpr int kPngWriterBandRows = 128;
constexpr int kPngWriterMostBands = 64;
constexpr int kPngWriterMostHelpers = 3;
// Adler-32: its modulus, and the most bytes after which its sums must be reduced so that
// they cannot overflow 32 bits (zlib's NMAX).
constexpr quint32 kPngWriterAdlerBase = 65521;
constexpr int kPngWriterAdlerRun = 5552;

struct PngWriterCode {
    quint32 bits;
    quint32 length;
};

constexpr quint32 pngWriterReversed(quint32 code, quint32 length)
{
    quint32 reversed = 0;
    for (quint32 i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// A symbol of the fixed literal/length code, its bits in the order deflate sends them.
constexpr PngWriterCode pngWriterSymbol(int symbol)
{
    if (symbol < 144)
        return {pngWriterReversed(quint32(0x30 + symbol), 8), 8};
    if (symbol < 256)
        return {pngWriterReversed(quint32(0x190 + symbol - 144), 9), 9};
    if (symbol < 280)
        return {pngWriterReversed(quint32(symbol - 256), 7), 7};
    return {pngWriterReversed(quint32(0xC0 + symbol - 280), 8), 8};
}

struct PngWriterCodes {
    // Bytes 0 to 255 and 256, the end of a block.
    PngWriterCode literal[257];
    // A copy of 3 to 258 bytes from distance 1: length symbol, its extra bits and the
    // five zero bits of distance code 0.
    PngWriterCode repeat[259];
};

constexpr PngWriterCodes pngWriterMakeCodes()
{
    constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    PngWriterCodes codes{};
    for (int symbol = 0; symbol <= 256; ++symbol)
        codes.literal[symbol] = pngWriterSymbol(symbol);
    for (int length = 3; length <= 258; ++length) {
        int index = 28;
        while (base[index] > length)
            --index;
        const PngWriterCode symbol = pngWriterSymbol(257 + index);
        codes.repeat[length] = {symbol.bits | (quint32(length - base[index]) << symbol.length),
                                symbol.length + quint32(extra[index]) + 5};
    }
    return codes;
}

constexpr PngWriterCodes kPngWriterCodes = pngWriterMakeCodes();

void pngWriterPut32(uchar *at, quint32 value)
{
    at[0] = uchar(value >> 24);
    at[1] = uchar(value >> 16);
    at[2] = uchar(value >> 8);
    at[3] = uchar(value);
}

bool pngWriterWrite(QIODevice *device, const QByteArray &bytes)
{
    return device->write(bytes) == bytes.size();
}

// A PNG chunk of the type around the data, with its length and checksum.
QByteArray pngWriterChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(8, Qt::Uninitialized);
    pngWriterPut32(reinterpret_cast<uchar *>(chunk.data()), quint32(data.size()));
    std::memcpy(chunk.data() + 4, type, 4);
    chunk += data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(chunk.constData() + 4), uInt(chunk.size() - 4));
    chunk.resize(chunk.size() + 4);
    pngWriterPut32(reinterpret_cast<uchar *>(chunk.data() + chunk.size() - 4), quint32(crc));
    return chunk;
}

// The compressed bytes of a band of rows, as IDAT chunks. A band is a deflate block of its
// own that ends on a byte boundary (an empty stored block follows it; the last band ends the
// stream instead), so that bands compressed apart join into one zlib stream; each keeps
// the Adler-32 of its bytes, which the writer combines.
class PngWriterBand
{
public:
    QList<QByteArray> chunks;
    uLong adler = 1;
    qint64 length = 0;

    void begin(bool first)
    {
        newChunk();
        if (first) {
            // zlib header: deflate with a 32 KB window, no dictionary, check bits.
            m_chunk[8] = 0x78;
            m_chunk[9] = 0x01;
            m_used = 2;
        }
        put({2, 3});
    }

    void literal(quint32 byte)
    {
        put(kPngWriterCodes.literal[byte]);
        m_adlerA += byte;
        m_adlerB += m_adlerA;
        ++length;
        if (++m_adlerPending == kPngWriterAdlerRun)
            reduceAdler();
    }

    void zeros(qint64 count)
    {
        if (count <= 0)
            return;
        reduceAdler();
        m_adlerB = quint32((m_adlerB + quint64(m_adlerA) * quint64(count % kPngWriterAdlerBase)) % kPngWriterAdlerBase);
        length += count;
        // One zero written, the rest copied from the byte before.
        put(kPngWriterCodes.literal[0]);
        --count;
        while (count >= 3) {
            const qint64 run = std::min<qint64>(count, 258);
            put(kPngWriterCodes.repeat[run]);
            count -= run;
        }
        for (; count > 0; --count)
            put(kPngWriterCodes.literal[0]);
    }

    void end(bool last)
    {
        put(kPngWriterCodes.literal[256]);
        if (last) {
            // An empty last block.
            put({3, 3});
            put(kPngWriterCodes.literal[256]);
        } else {
            // An empty stored block: to the byte boundary, then its length 0 and the complement.
            put({0, 3});
        }
        while (m_count > 0) {
            m_chunk[8 + m_used++] = char(m_bits);
            m_bits >>= 8;
            m_count = m_count > 8 ? m_count - 8 : 0;
        }
        if (!last) {
            for (const char byte : {'\x00', '\x00', '\xff', '\xff'})
                m_chunk[8 + m_used++] = byte;
        }
        sealChunk();
        reduceAdler();
        adler = (m_adlerB << 16) | m_adlerA;
    }

private:
    void put(PngWriterCode code)
    {
        m_bits |= quint64(code.bits) << m_count;
        m_count += code.length;
        if (m_count < 32)
            return;
        char *at = m_chunk.data() + 8 + m_used;
        at[0] = char(m_bits);
        at[1] = char(m_bits >> 8);
        at[2] = char(m_bits >> 16);
        at[3] = char(m_bits >> 24);
        m_used += 4;
        m_bits >>= 32;
        m_count -= 32;
        if (m_used >= kPngWriterChunkBytes) {
            sealChunk();
            newChunk();
        }
    }

    void reduceAdler()
    {
        m_adlerA %= kPngWriterAdlerBase;
        m_adlerB %= kPngWriterAdlerBase;
        m_adlerPending = 0;
    }

    // Room for the length and type, the data and what the band's end adds, and the crc.
    void newChunk()
    {
        m_chunk = QByteArray(8 + kPngWriterChunkBytes + 16, Qt::Uninitialized);
        m_used = 0;
    }

    void sealChunk()
    {
        auto *bytes = reinterpret_cast<uchar *>(m_chunk.data());
        pngWriterPut32(bytes, quint32(m_used));
        std::memcpy(bytes + 4, "IDAT", 4);
        pngWriterPut32(bytes + 8 + m_used, quint32(crc32(0, bytes + 4, uInt(4 + m_used))));
        m_chunk.truncate(12 + m_used);
        chunks.append(m_chunk);
        m_chunk = QByteArray();
    }

    QByteArray m_chunk;
    int m_used = 0;
    quint64 m_bits = 0;
    quint32 m_count = 0;
    quint32 m_adlerA = 1;
    quint32 m_adlerB = 0;
    int m_adlerPending = 0;
};

// The first pixel from x on that differs from the value, or the width.
int pngWriterRunEnd(const quint32 *pixels, int x, int width, quint32 value)
{
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi32(int(value));
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + x));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi32(four, wanted)));
        if (same != 0xffff)
            return x + std::countr_one(same) / 4;
    }
#endif
    while (x < width && pixels[x] == value)
        ++x;
    return x;
}

// The bytes of a row after the "Sub" filter, its pixels stored as R, G, B, A: zeros are
// counted and written when a byte other than zero comes. Opaque and empty pixels are the same
// premultiplied or not; a row with any other is unpremultiplied whole by Qt, which rounds as
// its PNG writer does.
void pngWriterSubRow(PngWriterBand &band, const uchar *row, int width, bool premultiplied, qint64 &pendingZeros)
{
    QImage straight;
    const auto *pixels = reinterpret_cast<const quint32 *>(row);
    quint32 left = 0;
    int x = 0;
    while (x < width) {
        const int runEnd = pngWriterRunEnd(pixels, x, width, left);
        pendingZeros += 4 * qint64(runEnd - x);
        x = runEnd;
        if (x == width)
            break;
        quint32 pixel = pixels[x];
        if (premultiplied && straight.isNull() && pixel != 0 && (pixel >> 24) != 0xff) {
            straight = QImage(row, width, 1, qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied)
                           .convertToFormat(QImage::Format_ARGB32);
            pixels = reinterpret_cast<const quint32 *>(straight.constScanLine(0));
            pixel = pixels[x];
            if (pixel == left)
                continue;
        }
        const quint32 bytes[4] = {((pixel >> 16) - (left >> 16)) & 0xff, ((pixel >> 8) - (left >> 8)) & 0xff,
                                  (pixel - left) & 0xff, ((pixel >> 24) - (left >> 24)) & 0xff};
        for (quint32 byte : bytes) {
            if (byte == 0) {
                ++pendingZeros;
                continue;
            }
            band.zeros(pendingZeros);
            pendingZeros = 0;
            band.literal(byte);
        }
        left = pixel;
        ++x;
    }
}

// The rows from first to end (exclusive) of a picture in ARGB32, premultiplied or not.
void pngWriterEncodeBand(PngWriterBand &band, const QImage &source, int first, int end)
{
    const int width = source.width();
    const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
    const size_t rowBytes = size_t(width) * 4;
    band.begin(first == 0);
    qint64 pendingZeros = 0;
    for (int y = first; y < end; ++y) {
        const uchar *row = source.constScanLine(y);
        band.zeros(pendingZeros);
        pendingZeros = 0;
        // A repeated row is the same after unpremultiplying: "Up" leaves only zeros.
        if (y > 0 && std::memcmp(row, source.constScanLine(y - 1), rowBytes) == 0) {
            band.literal(2);
            pendingZeros = qint64(rowBytes);
            continue;
        }
        band.literal(1);
        pngWriterSubRow(band, row, width, premultiplied, pendingZeros);
    }
    band.zeros(pendingZeros);
    band.end(end == source.height());
}

QByteArray pngWriterTwoWords(quint32 first, quint32 second, int extraBytes)
{
    QByteArray data(8 + extraBytes, '\0');
    pngWriterPut32(reinterpret_cast<uchar *>(data.data()), first);
    pngWriterPut32(reinterpret_cast<uchar *>(data.data() + 4), second);
    return data;
}

} // namespace

bool ETPngWriter::write(const QImage &image, QIODevice *device)
{
    if (image.isNull() || !device)
        return false;
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();

    // Large pictures are compressed in bands side by side: reading 60 MB from memory is
    // most of the work, and several cores read faster than one. Each thread takes the next
    // band left until none is, so a helper that gets no processor delays nothing.
    const int bandCount = std::clamp(height / kPngWriterBandRows, 1, kPngWriterMostBands);
    std::vector<PngWriterBand> bands(static_cast<size_t>(bandCount));
    ETRowBands::runEach(bandCount, std::min(kPngWriterMostHelpers + 1, QThread::idealThreadCount()),
                        [&source, &bands, bandCount, height](int index) {
                            pngWriterEncodeBand(bands[size_t(index)], source, int(qint64(height) * index / bandCount),
                                                int(qint64(height) * (index + 1) / bandCount));
                            return true;
                        });

    QByteArray header = pngWriterTwoWords(quint32(width), quint32(height), 5);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    if (device->write("\x89PNG\r\n\x1a\n", 8) != 8 || !pngWriterWrite(device, pngWriterChunk("IHDR", header)))
        return false;
    if (source.dotsPerMeterX() > 0 || source.dotsPerMeterY() > 0) {
        QByteArray density = pngWriterTwoWords(quint32(std::max(0, source.dotsPerMeterX())),
                                               quint32(std::max(0, source.dotsPerMeterY())), 1);
        density[8] = 1; // per metre
        if (!pngWriterWrite(device, pngWriterChunk("pHYs", density)))
            return false;
    }
    uLong adler = bands.front().adler;
    for (size_t index = 0; index < bands.size(); ++index) {
        if (index > 0)
            adler = adler32_combine(adler, bands[index].adler, z_off_t(bands[index].length));
        for (const QByteArray &chunk : std::as_const(bands[index].chunks)) {
            if (!pngWriterWrite(device, chunk))
                return false;
        }
    }
    QByteArray check(4, Qt::Uninitialized);
    pngWriterPut32(reinterpret_cast<uchar *>(check.data()), quint32(adler));
    return pngWriterWrite(device, pngWriterChunk("IDAT", check)) && pngWriterWrite(device, pngWriterChunk("IEND", {}));
}

bool ETPngWriter::write(const QImage &image, const QString &path, ETWriteFailure *failure)
{
    ETSafeFile file(path);
    // A PNG ends with its IEND chunk and that chunk's CRC.
    file.setRequiredEnd(QByteArray::fromHex("49454e44ae426082"));
    const bool written = file.open() && write(image, &file) && file.commit();
    if (!written) {
        file.cancel(QStringLiteral("the picture could not be encoded"));
        if (failure)
            *failure = file.failure();
    }
    return written;
}
