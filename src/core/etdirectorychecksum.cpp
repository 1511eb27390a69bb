#include "core/etdirectorychecksum.h"

#include "core/etregularfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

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

quint16 crc16Iso3309Update(quint16 crc, const char *data, qsizetype length)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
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

quint16 fileChecksum(const QString &folder, const QString &fileName)
{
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
        if (n <= 0)
            break;
        crc = crc16Iso3309Update(crc, block.constData(), n);
    }
    return quint16(~crc);
}

quint16 directoryChecksum(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    quint16 value = 0;
    for (const QString &name : names) {
        if (name.compare(QLatin1String(kDirectoryChecksumFileName), Qt::CaseInsensitive) == 0)
            continue;
        value ^= fileChecksum(folder, name);
    }
    return value ^ kVerificationMask;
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
    const QByteArray text = checksumText(directoryChecksum(folder)).toLatin1();
    QFile file(checksumFilePath(folder));
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
              && file.write(text) == text.size();
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok)
        qWarning() << "konnte checksum.txt nicht schreiben";
    return ok;
}
