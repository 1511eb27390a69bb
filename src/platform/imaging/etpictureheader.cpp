#include "platform/imaging/etpictureheader.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"
#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpicturecoding.h"
#include "platform/imaging/etpictureframes.h"
#include "platform/imaging/etwebpreader.h"
#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifparser.h"
#include "platform/jpegcodec/etjpeg.h"
#include "platform/jpegcodec/etjpeg2000.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QBuffer>
#include <QByteArrayList>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <climits>
#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace {

// The longest of the fixed headers read here: the PNG signature and the header chunk, which
// a PNG file must have first.
constexpr int kPictureHeaderFixedBytes = 33;

QSize pictureHeaderSize(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return QSize();
    return QSize(int(width), int(height));
}

QSize pictureHeaderPng(const uchar *head, qsizetype size)
{
    if (size < kPictureHeaderFixedBytes || qFromBigEndian<quint32>(head + 8) != 13
        || std::memcmp(head + 12, "IHDR", 4) != 0)
        return QSize();
    // libpng refuses a header chunk whose check sum is wrong, and with it the picture.
    const uLong crc = crc32(0, head + 12, 17);
    if (crc != qFromBigEndian<quint32>(head + 29))
        return QSize();
    return pictureHeaderSize(qFromBigEndian<quint32>(head + 16), qFromBigEndian<quint32>(head + 20));
}

QSize pictureHeaderBmp(const uchar *head, qsizetype size)
{
    if (size < 26)
        return QSize();
    const quint32 infoSize = qFromLittleEndian<quint32>(head + 14);
    // The OS/2 header of version 1 holds 16-bit sizes; every later one 32-bit sizes, the
    // height negative for rows stored from the top.
    if (infoSize == 12)
        return pictureHeaderSize(qFromLittleEndian<quint16>(head + 18), qFromLittleEndian<quint16>(head + 20));
    if (infoSize < 40)
        return QSize();
    const qint64 height = qFromLittleEndian<qint32>(head + 22);
    return pictureHeaderSize(qFromLittleEndian<qint32>(head + 18), height < 0 ? -height : height);
}

QSize pictureHeaderTga(const uchar *head, qsizetype size)
{
    if (size < 16)
        return QSize();
    return pictureHeaderSize(qFromLittleEndian<quint16>(head + 12), qFromLittleEndian<quint16>(head + 14));
}

QSize pictureHeaderPcx(const uchar *head, qsizetype size)
{
    if (size < 12)
        return QSize();
    const qint64 left = qFromLittleEndian<quint16>(head + 4);
    const qint64 top = qFromLittleEndian<quint16>(head + 6);
    const qint64 right = qFromLittleEndian<quint16>(head + 8);
    const qint64 bottom = qFromLittleEndian<quint16>(head + 10);
    return pictureHeaderSize(right - left + 1, bottom - top + 1);
}

QSize pictureHeaderPsd(const uchar *head, qsizetype size)
{
    if (size < 22)
        return QSize();
    return pictureHeaderSize(qFromBigEndian<quint32>(head + 18), qFromBigEndian<quint32>(head + 14));
}

QSize pictureHeaderFixed(const QByteArray &head, ETImaging::FileType type)
{
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    const qsizetype got = head.size();
    switch (type) {
    case ETImaging::Png:
        return pictureHeaderPng(bytes, got);
    case ETImaging::Bmp:
        return pictureHeaderBmp(bytes, got);
    case ETImaging::Tga:
        return pictureHeaderTga(bytes, got);
    case ETImaging::Pcx:
        return pictureHeaderPcx(bytes, got);
    case ETImaging::Psd:
        return pictureHeaderPsd(bytes, got);
    default:
        return QSize();
    }
}

QSize pictureHeaderJpeg(FILE *file, const QString &path)
{
    ETJpeg jpeg(path);
    return jpeg.readHeader(file) ? pictureHeaderSize(jpeg.width(), jpeg.height()) : QSize();
}

// The reader takes the first picture of a TIFF file: the size of its first directory.
QSize pictureHeaderTiff(FILE *file)
{
    std::rewind(file);
    ETExifInfo info;
    ETExifParser parser(&info);
    parser.readTiff(file);
    return pictureHeaderSize(info.width, info.height);
}

// Icons, which only Qt's readers read, may hold PNG pictures that Qt decodes at the size their
// own header states, whatever the icon's directory says: each is held to the largest icon of
// its format.
constexpr int kPictureHeaderIcoSide = 256;
constexpr int kPictureHeaderIcnsSide = 1024;
constexpr int kPictureHeaderMaxIcons = 1000;

bool pictureHeaderIsIco(const QByteArray &head)
{
    return head.size() >= 22 && qFromLittleEndian<quint16>(head.constData()) == 0
           && (qFromLittleEndian<quint16>(head.constData() + 2) == 1
               || qFromLittleEndian<quint16>(head.constData() + 2) == 2)
           && qFromLittleEndian<quint16>(head.constData() + 4) > 0;
}

// The size of a PNG icon at the offset, or of none there (empty); invalid when the icon is
// damaged or larger than `side` a side, named once.
QSize pictureHeaderPngIcon(FILE *file, const QString &path, qint64 offset, int side, bool *png)
{
    QByteArray bytes(kPictureHeaderFixedBytes, '\0');
    *png = pictureFileReadAt(file, offset, bytes.data(), size_t(bytes.size())) && bytes.startsWith("\x89PNG\r\n\x1A\n");
    if (!*png)
        return QSize();
    const QSize size = pictureHeaderPng(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    if (size.isValid() && size.width() <= side && size.height() <= side)
        return size;
    ETUnusableFileLog::report(path,
                              size.isValid() ? QStringLiteral("%1: damaged icon file (an icon of %2 x %3, past the %4 x %4 "
                                                              "an icon of its format has at the most)")
                                                   .arg(path, QString::number(size.width()),
                                                        QString::number(size.height()), QString::number(side))
                                             : QStringLiteral("%1: damaged icon file (an icon of a damaged PNG header)")
                                                   .arg(path),
                              lumoPlatform);
    return QSize();
}

// An ICO or CUR file: the size of its first icon, the one Qt's reader decodes.
QSize pictureHeaderIco(FILE *file, const QString &path, const QByteArray &head)
{
    const auto *entry = reinterpret_cast<const uchar *>(head.constData()) + 6;
    bool png = false;
    const QSize size = pictureHeaderPngIcon(file, path, qFromLittleEndian<quint32>(entry + 12), kPictureHeaderIcoSide, &png);
    if (png)
        return size;
    // A bitmap of the size its directory states, 0 standing for 256 (Qt reads no larger one).
    return QSize(entry[0] ? entry[0] : kPictureHeaderIcoSide, entry[1] ? entry[1] : kPictureHeaderIcoSide);
}

// An ICNS file, whose icons Qt's reader tells no size of: whether each of them lies within the
// largest icon of the format. Icons in JPEG 2000, whose size the program does not read here,
// are refused.
bool pictureHeaderIcnsFits(FILE *file, const QString &path)
{
    static const QByteArray jpeg2000("\x00\x00\x00\x0CjP  \r\n\x87\n", 12);
    const qint64 end = pictureFileBytes(file);
    qint64 at = 8;
    for (int icon = 0; at + 8 <= end; ++icon) {
        QByteArray entry(8, '\0');
        if (!pictureFileReadAt(file, at, entry.data(), size_t(entry.size())))
            break;
        const qint64 length = qFromBigEndian<quint32>(entry.constData() + 4);
        if (length < 8)
            break;
        if (icon == kPictureHeaderMaxIcons) {
            ETUnusableFileLog::report(
                path, QStringLiteral("%1: damaged icon file (more than %2 parts)").arg(path).arg(kPictureHeaderMaxIcons),
                lumoPlatform);
            return false;
        }
        QByteArray magic(12, '\0');
        if (length >= 20 && pictureFileReadAt(file, at + 8, magic.data(), size_t(magic.size())) && magic == jpeg2000) {
            ETUnusableFileLog::report(path, QStringLiteral("%1: an icon file holding a picture in JPEG 2000").arg(path),
                                      lumoPlatform);
            return false;
        }
        bool png = false;
        if (!pictureHeaderPngIcon(file, path, at + 8, kPictureHeaderIcnsSide, &png).isValid() && png)
            return false;
        at += length;
    }
    return true;
}

// What a header tells: the size (invalid for none), whether the file's format states it in
// a header at all, and for the formats only Qt reads the one it was read as.
struct PictureHeaderAnswer
{
    QSize size;
    bool statesSize = true;
    QByteArray textFormat = QByteArray();
};

QSize pictureHeaderTextSize(QByteArray head, const QByteArray &format)
{
    QBuffer prefix(&head);
    if (!prefix.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&prefix, format);
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

// A file of no format the general library knows may be one of those that only Qt's readers
// read: as Qt's readers tell it by the content (the image loaders read it so), else as the
// suffix names it. Qt's reader of exactly that format reads its header, a line or two of text,
// from the file's first bytes only.
PictureHeaderAnswer pictureHeaderFromQt(FILE *file, const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    QByteArray head(ETPictureHeader::kTextHeaderBytes, Qt::Uninitialized);
    std::rewind(file);
    head.truncate(qsizetype(std::fread(head.data(), 1, size_t(head.size()), file)));
    QBuffer probe(&head);
    probe.open(QIODevice::ReadOnly);
    QByteArray format = QImageReader::imageFormat(&probe);
    if (!ETPictureHeader::isTextFormat(format))
        format = suffix;
    if (!ETPictureHeader::isTextFormat(format))
        return {QSize(), false};
    const QSize size = pictureHeaderTextSize(head, format);
    return {pictureHeaderSize(size.width(), size.height()), true, format};
}

PictureHeaderAnswer pictureHeaderOf(FILE *file, const QString &path, ETImaging::FileType type,
                                    const QByteArray &head)
{
    switch (type) {
    case ETImaging::Png:
    case ETImaging::Bmp:
    case ETImaging::Tga:
    case ETImaging::Pcx:
        return {pictureHeaderFixed(head, type)};
    case ETImaging::Psd: {
        // Its layers are decoded on the way to its picture.
        const QSize canvas = pictureHeaderFixed(head, type);
        return {canvas.isValid() && ETPictureFrames::psdLayersFit(file, path, canvas) ? canvas : QSize()};
    }
    case ETImaging::Jpeg:
        return {pictureHeaderJpeg(file, path)};
    case ETImaging::Tiff:
        return {pictureHeaderTiff(file)};
    case ETImaging::Jpeg2000Codestream:
    case ETImaging::Jp2:
        return {ETJpeg2000::readSize(file, path)};
    case ETImaging::WebP:
        return {ETWebPReader::size(file, path)};
    case ETImaging::Unknown:
        // An MNG, which only Qt reads, decodes its frames' pictures on the way to its first frame.
        if (ETPictureFrames::isMng(head))
            return {ETPictureFrames::mngSize(file, path)};
        if (pictureHeaderIsIco(head))
            return {pictureHeaderIco(file, path, head)};
        // Qt tells no size of an ICNS: one whose icons fit states none, one whose icons do not
        // is refused.
        if (head.startsWith("icns"))
            return {QSize(), !pictureHeaderIcnsFits(file, path)};
        return pictureHeaderFromQt(file, path);
    case ETImaging::Gif:
    case ETImaging::Wmf:
    case ETImaging::Emf:
    case ETImaging::Pcd:
        break;
    }
    return {QSize(), false};
}

} // namespace

QSize ETPictureHeader::storedSize(const QString &path, bool *refused)
{
    FILE *file = openPictureFileForReading(path);
    if (!file) {
        if (refused)
            *refused = isTextFormat(QFileInfo(path).suffix().toLatin1());
        return QSize();
    }
    const QSize size = storedSize(file, path, refused);
    closePictureFile(file);
    return size;
}

QSize ETPictureHeader::storedSize(FILE *file, const QString &path, bool *refused)
{
    QByteArray head;
    const ETImaging::FileType type = ETImaging::guessFileType(file, &head);
    PictureHeaderAnswer answer = pictureHeaderOf(file, path, type, head);
    const qint64 bytes = pictureFileBytes(file);
    if (answer.size.isValid()
        && (!pictureFileWithinBound(path, answer.size, bytes)
            || !ETPictureCoding::holds(path, type, answer.textFormat, head, bytes, answer.size)))
        answer.size = QSize();
    std::rewind(file);
    if (refused)
        *refused = !answer.size.isValid() && answer.statesSize;
    return answer.size;
}

bool ETPictureHeader::isTextFormat(const QByteArray &format)
{
    static const QByteArrayList formats{"pbm", "pgm", "ppm", "xbm", "xpm"};
    return formats.contains(format.toLower());
}
