/*
 * Takes an order log file apart, checking size and checksums before it hands out the text.
 * readOrderLog stops at the first check that fails and names it in failure; only a record that
 * passed them all is valid and has its text set.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

// Reads an order log file ("KVRZ", C, the zlib stream, its Adler-32, N, the text's Adler-32)
// as its layout says, without the writer's code.
struct OrderLogRecord
{
    bool valid = false;
    QString failure;
    QByteArray text;
    // Set before the last check, so it is also there when the text does not match it.
    quint32 textChecksum = 0;
};

// The caller makes sure that four bytes exist from offset on. Bytes 00 00 01 02 give 258.
inline quint32 bigEndianAt(const QByteArray &bytes, qsizetype offset)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData() + offset);
    return quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | quint32(data[3]);
}

inline OrderLogRecord readOrderLog(const QString &path)
{
    OrderLogRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        record.failure = QStringLiteral("cannot open");
        return record;
    }
    const QByteArray bytes = file.readAll();
    // The fixed fields alone take 20 bytes: the magic and four numbers of 4 bytes.
    if (bytes.size() < 20 || !bytes.startsWith("KVRZ")) {
        record.failure = QStringLiteral("no magic");
        return record;
    }
    const qint32 compressedSize = qint32(bigEndianAt(bytes, 4));
    // With C = 100 the file must have exactly 120 bytes; the later fields then start at 108, 112
    // and 116.
    if (compressedSize < 0 || bytes.size() != 20 + compressedSize) {
        record.failure = QStringLiteral("size %1 does not fit C %2").arg(bytes.size()).arg(compressedSize);
        return record;
    }
    const QByteArray compressed = bytes.mid(8, compressedSize);
    const uLong compressedChecksum =
        adler32(1L, reinterpret_cast<const Bytef *>(compressed.constData()), uInt(compressed.size()));
    if (compressedChecksum != bigEndianAt(bytes, 8 + compressedSize)) {
        record.failure = QStringLiteral("checksum of the compressed bytes");
        return record;
    }
    const qint32 textSize = qint32(bigEndianAt(bytes, 12 + compressedSize));
    // An empty text still gets a buffer of one byte, which truncate cuts off again. A negative N
    // gets one too, but fails the size comparison.
    QByteArray text(qMax(textSize, 1), Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    uLongf inflated = uLongf(text.size());
    if (uncompress(reinterpret_cast<Bytef *>(text.data()), &inflated,
                   reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size()))
            != Z_OK
        || qint64(inflated) != textSize) {
        record.failure = QStringLiteral("inflate");
        return record;
    }
    text.truncate(textSize);
    record.textChecksum = bigEndianAt(bytes, 16 + compressedSize);
    if (adler32(1L, reinterpret_cast<const Bytef *>(text.constData()), uInt(text.size())) != record.textChecksum) {
        record.failure = QStringLiteral("checksum of the text");
        return record;
    }
    record.text = text;
    record.valid = true;
    return record;
}

