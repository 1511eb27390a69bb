#include "platform/imaging/etpicturecoding.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"

#include <QtEndian>

#include <algorithm>

namespace {

// The fewest bytes of data that hold the picture by the densest coding the format allows,
// and the bytes of the file there are for them; -1 where the format sets no bound here.
struct PictureCodingNeed
{
    qint64 least = -1;
    qint64 available = -1;
    const char *coding = "";
};

qint64 pictureCodingUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step;
}

quint16 pictureCodingLittle16(const QByteArray &head, int at)
{
    return qFromLittleEndian<quint16>(head.constData() + at);
}

quint32 pictureCodingLittle32(const QByteArray &head, int at)
{
    return qFromLittleEndian<quint32>(head.constData() + at);
}

quint16 pictureCodingBig16(const QByteArray &head, int at)
{
    return qFromBigEndian<quint16>(head.constData() + at);
}

qint64 pictureCodingAfter(qint64 fileBytes, qint64 offset)
{
    return std::max<qint64>(0, fileBytes - offset);
}

PictureCodingNeed pictureCodingBmp(const QByteArray &head, qint64 fileBytes, const QSize &size)
{
    if (head.size() < 34)
        return {};
    const quint32 infoSize = pictureCodingLittle32(head, 14);
    quint32 bits = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        bits = pictureCodingLittle16(head, 24);
    } else if (infoSize >= 40) {
        bits = pictureCodingLittle16(head, 28);
        compression = pictureCodingLittle32(head, 30);
    } else {
        return {};
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 available = pictureCodingAfter(fileBytes, pictureCodingLittle32(head, 10));
    // The OS/2 header of version 2 numbers its codings otherwise; Qt reads none of those.
    const bool os2 = infoSize == 64;
    switch (compression) {
    case 1: // 8 bits a pixel, run-length coded
    case 2: // 4 bits a pixel, run-length coded
        // Two bytes for a run of at most 255 pixels.
        return {pictureCodingUp(pixels, 255) * 2, available, "BMP run-length data"};
    case 0:
    case 3: // bit fields
    case 6: // bit fields with alpha
        break;
    default:
        return {};
    }
    if (os2 && compression != 0)
        return {};
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return {};
    // Rows padded to 32 bits; a writer may leave the last row's padding out.
    const qint64 rowBits = qint64(size.width()) * bits;
    const qint64 stride = pictureCodingUp(rowBits, 32) * 4;
    return {stride * (size.height() - 1) + pictureCodingUp(rowBits, 8), available, "uncompressed BMP data"};
}

PictureCodingNeed pictureCodingTga(const QByteArray &head, qint64 fileBytes, const QSize &size)
{
    if (head.size() < 18)
        return {};
    const int type = uchar(head.at(2));
    const int mapEntryBits = uchar(head.at(7));
    const qint64 mapBytes = head.at(1) ? qint64(pictureCodingLittle16(head, 5)) * pictureCodingUp(mapEntryBits, 8) : 0;
    const qint64 available = pictureCodingAfter(fileBytes, 18 + qint64(uchar(head.at(0))) + mapBytes);
    const qint64 pixelBytes = pictureCodingUp(uchar(head.at(16)), 8);
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixelBytes == 0)
        return {};
    switch (type) {
    case 1:
    case 2:
    case 3:
        return {pixels * pixelBytes, available, "uncompressed TGA data"};
    case 9:
    case 10:
    case 11:
        // A packet of one byte and one pixel repeats it at most 128 times.
        return {pictureCodingUp(pixels, 128) * (1 + pixelBytes), available, "TGA run-length data"};
    default:
        return {};
    }
}

PictureCodingNeed pictureCodingPcx(const QByteArray &head, qint64 fileBytes, const QSize &size)
{
    if (head.size() < 128)
        return {};
    const qint64 bits = uchar(head.at(3));
    const qint64 planes = std::max(1, int(uchar(head.at(65))));
    const qint64 lineBytes = std::max<qint64>(pictureCodingLittle16(head, 66), pictureCodingUp(size.width() * bits, 8));
    const qint64 decoded = qint64(size.height()) * planes * lineBytes;
    const qint64 available = pictureCodingAfter(fileBytes, 128);
    if (head.at(2) != 1)
        return {decoded, available, "uncompressed PCX data"};
    // A byte of count (at most 63) and the byte it repeats.
    return {pictureCodingUp(decoded, 63) * 2, available, "PCX run-length data"};
}

PictureCodingNeed pictureCodingPsd(const QByteArray &head, qint64 fileBytes, const QSize &size)
{
    if (head.size() < 26)
        return {};
    const qint64 channels = pictureCodingBig16(head, 12);
    const int depth = pictureCodingBig16(head, 22);
    if (channels == 0 || depth == 0)
        return {};
    // Raw rows or PackBits, whichever the merged picture's data is in.
    const bool large = pictureCodingBig16(head, 4) == 2;
    const qint64 rows = qint64(size.height()) * channels;
    const qint64 least = std::min(ETPictureCoding::psdLeastBytes(0, size.width(), rows, depth, large),
                                  ETPictureCoding::psdLeastBytes(1, size.width(), rows, depth, large));
    return {least, pictureCodingAfter(fileBytes, 26), "PSD data"};
}

PictureCodingNeed pictureCodingText(const QByteArray &format, const QByteArray &head, qint64 fileBytes,
                                    const QSize &size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 packedRows = pictureCodingUp(size.width(), 8) * size.height();
    if (format == "xpm")
        return {pixels, fileBytes, "XPM text"};
    // "0x" and a digit for every eight pixels.
    if (format == "xbm")
        return {packedRows * 3, fileBytes, "XBM text"};
    if (head.size() < 2 || head.at(0) != 'P')
        return {};
    // Text samples need a digit and a blank each, but the bits of a plain bitmap may stand
    // side by side.
    switch (head.at(1)) {
    case '1':
        return {pixels, fileBytes, "plain PBM text"};
    case '2':
        return {pixels * 2 - 1, fileBytes, "plain PGM text"};
    case '3':
        return {pixels * 6 - 1, fileBytes, "plain PPM text"};
    case '4':
        return {packedRows, fileBytes, "PBM data"};
    case '5':
        return {pixels, fileBytes, "PGM data"};
    case '6':
        return {pixels * 3, fileBytes, "PPM data"};
    default:
        return {};
    }
}

PictureCodingNeed pictureCodingNeed(ETImaging::FileType type, const QByteArray &textFormat, const QByteArray &head,
                                    qint64 fileBytes, const QSize &size)
{
    switch (type) {
    case ETImaging::Bmp:
        return pictureCodingBmp(head, fileBytes, size);
    case ETImaging::Tga:
        return pictureCodingTga(head, fileBytes, size);
    case ETImaging::Pcx:
        return pictureCodingPcx(head, fileBytes, size);
    case ETImaging::Psd:
        return pictureCodingPsd(head, fileBytes, size);
    case ETImaging::Unknown:
        return pictureCodingText(textFormat, head, fileBytes, size);
    default:
        return {};
    }
}

} // namespace

qint64 ETPictureCoding::psdLeastBytes(int compression, qint64 width, qint64 rows, int depth, bool large)
{
    const qint64 rowBytes = depth == 1 ? pictureCodingUp(width, 8) : width * depth / 8;
    switch (compression) {
    case 0:
        return rows * rowBytes;
    case 1:
        // PackBits: a row's byte count in the table (four bytes in the large format), then
        // at most 128 bytes for every two.
        return rows * ((large ? 4 : 2) + pictureCodingUp(rowBytes, 128) * 2);
    case 2:
    case 3:
        // Deflate, with or without prediction: at most 1032 bytes for every one.
        return pictureCodingUp(rows * rowBytes, 1032);
    default:
        return -1;
    }
}

bool ETPictureCoding::holds(const QString &path, ETImaging::FileType type, const QByteArray &textFormat,
                            const QByteArray &head, qint64 fileBytes, const QSize &size)
{
    if (size.isEmpty())
        return true;
    const PictureCodingNeed need = pictureCodingNeed(type, textFormat, head, fileBytes, size);
    if (need.least < 0 || need.available >= need.least)
        return true;
    ETUnusableFileLog::report(path,
                              QStringLiteral("%1: damaged, %2 bytes of %3 cannot hold %4 x %5 pixels (%6 bytes at the least)")
                                  .arg(path, QString::number(need.available), QLatin1String(need.coding),
                                       QString::number(size.width()), QString::number(size.height()),
                                       QString::number(need.least)),
                              lumoPlatform);
    return false;
}
