#include "core/etdirectorychecksum.h"

#include "core/etregularfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The verification mask of the checksum format. Checkers of order folders use the same value,
// so it must never change.
constexpr quint16 kVerificationMask = 0x4C5A;

constexpr char kVersionPrefix[] = "V1.0";

// Reading in large blocks keeps a gigabyte folder at disk speed.
constexpr qint64 kBlockSize = 1024 * 1024;

constexpr qint64 kMaxChecksumFileBytes = 1024;

// Slicing-by-8 tables of the bit-reflected CCITT polynomial (0x1021 reflected is 0x8408):
// table[0] is the classic byte table, table[k] advances a byte k further positions.
using CrcTables = std::array<std::array<quint16, 256>, 8>;

constexpr CrcTables makeTables()
{
    CrcTables t{};
    for (int b = 0; b < 256; ++b) {
        quint16 c = quint16(b);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? quint16((c >> 1) ^ 0x8408) : quint16(c >> 1);
        t[0][b] = c;
    }
    for (int k = 1; k < 8; ++k) {
        for (int b = 0; b < 256; ++b) {
            const quint16 prev = t[k - 1][b];
            t[k][b] = quint16((prev >> 8) ^ t[0][prev & 0xFF]);
        }
    }
    return t;
}

constexpr CrcTables kTables = makeTables();

QString checksumFilePath(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kDirectoryChecksumFileName);
}

// Reads the checksum file only when it is a small regular file. A larger one is never read:
// it cannot match, as the longest checksum text, "V1.0--32768", has 11 characters.
ETRegularFile::Status readChecksumFileBounded(const QString &folder, QString &text)
{
    text.clear();
    QByteArray bytes;
    const ETRegularFile::Status status = ETRegularFile::read(checksumFilePath(folder), kMaxChecksumFileBytes, bytes);
    if (status == ETRegularFile::TooLarge)
        qWarning().noquote() << QStringLiteral("checksum.txt refused: %1")
                                    .arg(ETRegularFile::describe(status, kMaxChecksumFileBytes));
    else if (status != ETRegularFile::Opened && status != ETRegularFile::Missing)
        qWarning() << "konnte checksum.txt nicht lesen";
    text = QString::fromLocal8Bit(bytes);
    return status;
}

} // namespace

namespace {

quint16 crc16Iso3309Tables(quint16 crc, const uchar *p, qsizetype length)
{
    while (length >= 8) {
        const quint16 c = crc ^ quint16(p[0] | (p[1] << 8));
        crc = kTables[7][c & 0xFF] ^ kTables[6][c >> 8] ^ kTables[5][p[2]] ^ kTables[4][p[3]]
            ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length-- > 0)
        crc = quint16((crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF]);
    return crc;
}

#if defined(__x86_64__)

// Carry-less multiplication folds 16-byte blocks of the message while keeping it congruent
// modulo the CRC polynomial; the tables then finish the last block and the tail. In the
// bit-reflected order of this CRC, bit i of a 128-bit little-endian block is the coefficient of
// x^(127 - i), and the product of two reflected 64-bit halves comes out one degree short, so
// each folding constant is x^(n - 1) mod P for a shift by x^n.
constexpr quint64 crcPowerOfX(int n)
{
    quint32 r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x11021;
    }
    // Reflected into a 64-bit half: the coefficient of x^d goes to bit 63 - d.
    quint64 reflected = 0;
    for (int d = 0; d < 16; ++d) {
        if (r & (1u << d))
            reflected |= quint64(1) << (63 - d);
    }
    return reflected;
}

// Multiplies the block by x^128 (or by x^512 for four blocks ahead) modulo P: the high-degree
// half (the low quadword) by x^(64 + shift), the other by x^shift.
constexpr quint64 kFold128High = crcPowerOfX(128 + 64 - 1);
constexpr quint64 kFold128Low = crcPowerOfX(128 - 1);
constexpr quint64 kFold512High = crcPowerOfX(512 + 64 - 1);
constexpr quint64 kFold512Low = crcPowerOfX(512 - 1);

__attribute__((target("pclmul"))) inline __m128i crcFold(__m128i block, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00),
                         _mm_clmulepi64_si128(block, constants, 0x11));
}

__attribute__((target("pclmul"))) quint16 crc16Iso3309Folded(quint16 crc, const uchar *p, qsizetype length)
{
    const __m128i fold128 = _mm_set_epi64x(qint64(kFold128Low), qint64(kFold128High));
    const __m128i fold512 = _mm_set_epi64x(qint64(kFold512Low), qint64(kFold512High));
    const auto load = [](const uchar *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };

    // The running register enters as the first two message bytes; four blocks are folded side
    // by side so that the multiplications overlap.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(crc));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    length -= 64;
    while (length >= 64) {
        x0 = _mm_xor_si128(crcFold(x0, fold512), load(p));
        x1 = _mm_xor_si128(crcFold(x1, fold512), load(p + 16));
        x2 = _mm_xor_si128(crcFold(x2, fold512), load(p + 32));
        x3 = _mm_xor_si128(crcFold(x3, fold512), load(p + 48));
        p += 64;
        length -= 64;
    }
    __m128i x = _mm_xor_si128(crcFold(x0, fold128), x1);
    x = _mm_xor_si128(crcFold(x, fold128), x2);
    x = _mm_xor_si128(crcFold(x, fold128), x3);
    while (length >= 16) {
        x = _mm_xor_si128(crcFold(x, fold128), load(p));
        p += 16;
        length -= 16;
    }
    alignas(16) uchar rest[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(rest), x);
    return crc16Iso3309Tables(crc16Iso3309Tables(0, rest, 16), p, length);
}

bool crcFoldingAvailable()
{
    static const bool available = __builtin_cpu_supports("pclmul");
    return available;
}

#endif

} // namespace

quint16 crc16Iso3309Update(quint16 crc, const char *data, qsizetype length)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
#if defined(__x86_64__)
    if (length >= 64 && crcFoldingAvailable())
        return crc16Iso3309Folded(crc, p, length);
#endif
    return crc16Iso3309Tables(crc, p, length);
}

namespace {

// The CRC-16 of one file; `read` tells whether the whole file could be read.
quint16 fileChecksumRead(const QString &folder, const QString &fileName, bool *read)
{
    *read = false;
    // Only regular files: a link to a device would be read without end, a FIFO blocks.
    QFile file;
    if (ETRegularFile::open(file, folder + QLatin1Char('/') + fileName) != ETRegularFile::Opened) {
        qWarning().noquote() << QStringLiteral("konnte %1 nicht öffnen").arg(fileName);
        return 0;
    }
    QByteArray block(kBlockSize, Qt::Uninitialized);
    quint16 crc = 0xFFFF;
    for (;;) {
        const qint64 n = file.read(block.data(), kBlockSize);
        if (n < 0) {
            qWarning().noquote() << QStringLiteral("konnte %1 nicht lesen").arg(fileName);
            return 0;
        }
        if (n == 0)
            break;
        crc = crc16Iso3309Update(crc, block.constData(), n);
    }
    *read = true;
    return quint16(~crc);
}

quint16 directoryChecksumRead(const QString &folder, bool *allRead)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    quint16 value = 0;
    *allRead = true;
    for (const QString &name : names) {
        if (name.compare(QLatin1String(kDirectoryChecksumFileName), Qt::CaseInsensitive) == 0)
            continue;
        bool read = false;
        value ^= fileChecksumRead(folder, name, &read);
        *allRead = *allRead && read;
    }
    return value ^ kVerificationMask;
}

} // namespace

quint16 fileChecksum(const QString &folder, const QString &fileName)
{
    bool read = false;
    return fileChecksumRead(folder, fileName, &read);
}

quint16 directoryChecksum(const QString &folder)
{
    bool allRead = false;
    return directoryChecksumRead(folder, &allRead);
}

QString checksumText(quint16 value)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(kVersionPrefix)).arg(qint16(value));
}

QString readChecksumFile(const QString &folder)
{
    QString text;
    readChecksumFileBounded(folder, text);
    return text;
}

bool verifyDirectoryChecksum(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qWarning() << "Verzeichnis existiert nicht";
        return false;
    }
    QString stored;
    if (readChecksumFileBounded(folder, stored) == ETRegularFile::TooLarge)
        return false;
    if (stored.isEmpty())
        return true;
    return checksumText(directoryChecksum(folder)) == stored;
}

bool writeDirectoryChecksum(const QString &folder)
{
    bool allRead = false;
    const QByteArray text = checksumText(directoryChecksumRead(folder, &allRead)).toLatin1();
    // A file counted as empty would make the value describe another folder: the check of
    // whoever receives the folder would fail.
    if (!allRead) {
        qWarning() << "konnte checksum.txt nicht schreiben";
        return false;
    }
    QFile file(checksumFilePath(folder));
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
              && file.write(text) == text.size();
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok)
        qWarning() << "konnte checksum.txt nicht schreiben";
    return ok;
}
