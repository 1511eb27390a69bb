#include "platform/imaging/etpicturefilereader.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"
#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpictureframes.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/imaging/etpngreader.h"
#include "platform/imaging/ettiffreader.h"
#include "platform/imaging/etwebpreader.h"
#include "platform/jpegcodec/etjpeg.h"

#include <QFile>
#include <QImageReader>

#include <mutex>

namespace {

// Qt refuses any picture of more than 128 MiB by default, which an ordinary 8000 x 6000
// picture passes. Its limit is one for the whole process, which every reader on every thread
// shares: it is set once to what the largest picture within the pixel bound needs, with room
// for 16 bits a channel, and the bounds below keep each picture to its own. A picture whose
// size its header tells is read only within what the file's bytes can describe and its data
// hold (ETPictureHeader), and one whose header it refuses is not read at all (a header of
// lines of text that does not lie within a bounded prefix among them: Qt's readers take a line
// of any length). A picture of a format the header reader does not know keeps to what its
// bytes can describe by Qt's word of its size.
bool pictureFileFitsTheBound(QImageReader &reader, FILE *handle, const QString &path)
{
    static std::once_flag limited;
    std::call_once(limited, [] { QImageReader::setAllocationLimit(int((kPictureFileMaxPixels * 8) >> 20)); });
    bool refused = false;
    const QSize size = ETPictureHeader::storedSize(handle, path, &refused);
    if (refused)
        return false;
    if (size.isValid())
        return true;
    const QSize claimed = reader.size();
    return !claimed.isValid() || pictureFileWithinBound(path, claimed, handle);
}

// Qt's readers go by the content whatever they are asked for, and the header bounds hold for
// the format the general picture library tells from the same content: a picture is read only
// in a format whose header the bounds know, and only as the format its content shows to both.
// A drawing costs what its content asks, not what its size claims: an SVG of two kilobytes
// whose groups use each other over and over takes seconds at a size its bytes may claim. It is
// drawn only where one is asked for by its format's name, never for a picture that turns out
// to be one.
bool pictureFileFormatRefused(QImageReader &reader, const char *format, ETImaging::FileType type,
                              const QString &path)
{
    const QByteArray found = reader.format();
    bool bounded = found.isEmpty();
    if (found == "svg" || found == "svgz")
        bounded = QByteArray(format).toLower() == found;
    else if (found == "bmp")
        bounded = type == ETImaging::Bmp;
    else if (found == "tga")
        bounded = type == ETImaging::Tga;
    else if (found == "gif")
        bounded = type == ETImaging::Gif;
    else if (found == "tiff")
        bounded = type == ETImaging::Tiff;
    else if (ETPictureHeader::isTextFormat(found) || found == "ico" || found == "icns" || found == "wbmp")
        bounded = type == ETImaging::Unknown;
    if (bounded)
        return false;
    const QString words = found == "svg" || found == "svgz"
                              ? QStringLiteral("%1: a drawing (SVG), not a picture").arg(path)
                              : QStringLiteral("%1: not read, Qt's readers take it for %2, which its header is not")
                                    .arg(path, QString::fromLatin1(found));
    ETUnusableFileLog::report(path, words, lumoPlatform);
    return true;
}

enum PictureFileKind { OtherPicture, JpegPicture, PngPicture, TiffPicture, WebPPicture, MngPicture };

// By the content, as the general picture library tells formats; a named format other
// than these leaves the file to Qt. A JPEG is the JPEG reader's whatever format is named:
// Qt's readers would hand it to Qt's own JPEG reader, which the program does not use. So is
// a WebP the WebP reader's: Qt's reader would decode it whole for a thumbnail.
PictureFileKind pictureFileKind(FILE *file, const char *format)
{
    char head[12] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    const QByteArray bytes(head, qsizetype(got));
    const QByteArray named = QByteArray(format).toLower();
    if (bytes.startsWith("\xFF\xD8"))
        return JpegPicture;
    if (ETWebPReader::isWebP(bytes))
        return WebPPicture;
    if (ETPictureFrames::isMng(bytes))
        return MngPicture;
    if (bytes.startsWith("\x89PNG\r\n\x1A\n") && (named.isEmpty() || named == "png"))
        return PngPicture;
    if ((bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        && (named.isEmpty() || named == "tif" || named == "tiff"))
        return TiffPicture;
    return OtherPicture;
}

QImage pictureFileReadWithQt(FILE *handle, const QString &path, const char *format)
{
    const ETImaging::FileType type = ETImaging::guessFileType(handle);
    QImage image;
    QFile file;
    if (file.open(handle, QIODevice::ReadOnly)) {
        QImageReader reader(&file, format);
        reader.setAutoTransform(false);
        if (!pictureFileFormatRefused(reader, format, type, path) && pictureFileFitsTheBound(reader, handle, path))
            image = reader.read();
    }
    return image;
}

// An MNG is read without its loops: its first frame, all the program shows of it, is the
// same, and a loop of many rounds within that frame would take hours.
QImage pictureFileReadMng(FILE *handle, const QString &path)
{
    const std::unique_ptr<QIODevice> chunks = ETPictureFrames::mngWithoutLoops(handle);
    QImageReader reader(chunks.get(), "mng");
    reader.setAutoTransform(false);
    return pictureFileFitsTheBound(reader, handle, path) ? reader.read() : QImage();
}

} // namespace

QImage ETPictureFileReader::readWithinPixelBound(const QString &path, const char *format, const QSize &fitInto,
                                                 QSize *fullSize, PictureFileAlpha alpha)
{
    FILE *handle = openPictureFileForReading(path);
    if (!handle)
        return QImage();
    QImage image;
    QSize full;
    switch (pictureFileKind(handle, format)) {
    case JpegPicture:
        image = ETJpeg::readCovering(path, fitInto, &full);
        break;
    case PngPicture:
        image = ETPngReader::read(handle, path, fitInto, &full, alpha);
        break;
    case WebPPicture:
        image = ETWebPReader::read(handle, path, fitInto, &full, alpha);
        break;
    case MngPicture:
        image = pictureFileReadMng(handle, path);
        break;
    case TiffPicture: {
        ETTiffReader::Outcome outcome = ETTiffReader::Unreadable;
        image = ETTiffReader::read(handle, path, fitInto, &full, &outcome, alpha);
        // Samples libtiff cannot turn into colours (floating point) Qt's reader may know.
        if (outcome == ETTiffReader::Unsupported && std::fseek(handle, 0, SEEK_SET) == 0)
            image = pictureFileReadWithQt(handle, path, format);
        break;
    }
    case OtherPicture:
        image = pictureFileReadWithQt(handle, path, format);
        break;
    }
    closePictureFile(handle);
    if (fullSize && !image.isNull())
        *fullSize = full.isValid() ? full : image.size();
    return image;
}
