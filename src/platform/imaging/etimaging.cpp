/*
 * Recognises a picture's format by its bytes, not by its file name, and hands the file to the
 * reader for that format; it also writes JPEG and JPEG 2000. read first has guessFileType look at
 * the head and, if need be, the last bytes, and then readFile chooses between Qt, the JPEG and
 * JPEG 2000 codecs, ETMagickReader and ETRawReader. A failed read shows as a null image, a failed
 * write as false. Both writers encode in memory first and pass through imagingWriteFile.
 */
#include "platform/imaging/etimaging.h"

#include "core/etsafefile.h"
#include "platform/imaging/etmagickreader.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/imaging/etrawreader.h"
#include "platform/imaging/etwebpreader.h"
#include "platform/jpegcodec/etjpeg.h"
#include "platform/jpegcodec/etjpeg2000.h"
#include "platform/jpegcodec/etjpegencoder.h"
#include "platform/picturebasics/etpicturefile.h"


#include <cstdio>

namespace {

constexpr int kImagingJpeg2000Ratio = 20;

// Low byte first: 0x2C 0x01 gives 0x012C = 300. The casts keep bytes above 0x7F from being read as
// negative. The caller has to make sure that at + 1 lies within the bytes.
quint16 imagingLittle16(const QByteArray &bytes, int at)
{
    return quint16(uchar(bytes.at(at)) | (uchar(bytes.at(at + 1)) << 8));
}

// A single leading byte, 0x0A, is too weak a sign, so the run-length flag, the version and the
// bits per plane must hold known values as well. The full 128-byte header has to be there.
bool imagingLooksLikePcx(const QByteArray &head)
{
    if (head.size() < 128 || head.at(0) != 0x0A || head.at(2) != 1)
        return false;
    const int version = head.at(1);
    const int bits = head.at(3);
    return (version == 0 || (version >= 2 && version <= 5)) && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

// A placeable metafile starts with a key of its own. A bare one has none, so its type, its header
// size of 9 words (18 bytes) and its version have to agree.
bool imagingLooksLikeWmf(const QByteArray &head)
{
    if (head.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)))
        return true;
    if (head.size() < 18)
        return false;
    const quint16 type = imagingLittle16(head, 0);
    const quint16 headerWords = imagingLittle16(head, 2);
    const quint16 version = imagingLittle16(head, 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0300 || version == 0x0100);
}

// TGA has no signature at its start: the footer of version 2, or else a header whose fields
// all hold values the format allows.
bool imagingLooksLikeTga(const QByteArray &head, const QByteArray &tail)
{
    // The length is given because the footer ends in a zero byte, which belongs to the 18 bytes
    // compared.
    if (tail.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18)))
        return true;
    if (head.size() < 18)
        return false;
    const int colourMap = uchar(head.at(1));
    const int type = uchar(head.at(2));
    const int bits = uchar(head.at(16));
    // Types 1 and 9 are the colour-mapped ones, plain and run-length coded, and must announce a
    // colour map; the other types must not. Bytes 12 to 15 hold width and height, neither of which
    // may be 0.
    const bool mapped = type == 1 || type == 9;
    const bool knownType = mapped || type == 2 || type == 3 || type == 10 || type == 11;
    const bool knownDepth = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    // The colour map type is 0 or 1; a Netpbm header ("P1" to "P6") would pass for one of
    // the other values.
    return knownType && colourMap == (mapped ? 1 : 0) && knownDepth && imagingLittle16(head, 12) > 0
           && imagingLittle16(head, 14) > 0;
}

// The order matters: clear signatures come first, and the tests that only weigh header fields come
// last, TGA as the loosest at the very end. Moved up, it could claim files that a later signature
// would name rightly.
ETImaging::FileType imagingTypeOf(const QByteArray &head, const QByteArray &tail)
{
    if (head.startsWith("BM"))
        return ETImaging::Bmp;
    if (head.startsWith("GIF8"))
        return ETImaging::Gif;
    if (head.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return ETImaging::Jpeg;
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        return ETImaging::Png;
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return ETImaging::Tiff;
    if (head.startsWith("8BPS"))
        return ETImaging::Psd;
    if (ETWebPReader::isWebP(head))
        return ETImaging::WebP;
    // mid gives an empty or shorter array when the head ends early, so a small file just fails the
    // comparison. The mark covers bytes 2048 to 2054, so a head under 2055 bytes could never show
    // it.
    if (head.mid(0x800, 7) == "PCD_IPI")
        return ETImaging::Pcd;
    if (head.size() >= 44 && imagingLittle16(head, 0) == 1 && head.mid(40, 4) == " EMF")
        return ETImaging::Emf;
    switch (ETJpeg2000::formatOf(head)) {
    case ETJpeg2000::Codestream:
        return ETImaging::Jpeg2000Codestream;
    case ETJpeg2000::Jp2:
        return ETImaging::Jp2;
    case ETJpeg2000::NoJpeg2000:
        break;
    }
    if (imagingLooksLikeWmf(head))
        return ETImaging::Wmf;
    if (imagingLooksLikePcx(head))
        return ETImaging::Pcx;
    if (imagingLooksLikeTga(head, tail))
        return ETImaging::Tga;
    return ETImaging::Unknown;
}

QImage imagingReadWithQt(const QString &path, const char *format, const QSize &fitInto = QSize(),
                         QSize *fullSize = nullptr)
{
    // PNG, TIFF and WebP come without alpha as read, reduced from what the whole picture
    // shows, and need no copy to drop it: a converted copy of a large picture is a second one.
    QImage image =
        ETPictureFileReader::readWithinPixelBound(path, format, fitInto, fullSize, PictureFileAlpha::Dropped);
    // Converts in place; an image already in this format is left as it is.
    if (!image.isNull())
        image.convertTo(QImage::Format_RGB32);
    return image;
}

// Skips the resolution levels a picture fitted into fitInto does not need: each level
// halves both sides, rounded up.
QImage imagingReadJpeg2000(const QString &path, const QSize &fitInto, QSize *fullSize)
{
    // The size is looked up beforehand only when there is a box to fit into; without one an empty
    // size is passed on.
    const QSize full = fitInto.isEmpty() ? QSize() : ETJpeg2000::readSize(path);
    return ETJpeg2000::read(path, pictureFileCoveringHalvings(full, fitInto, 30), fullSize);
}

bool imagingWriteFile(const QString &path, const QByteArray &bytes)
{
    // No bytes means that the encoder failed. Returning here keeps an existing file at the path
    // from being replaced by an empty one.
    if (bytes.isEmpty())
        return false;
    return ETSafeFile::writeFile(path, bytes);
}

} // namespace

// A file that cannot be opened gives Unknown, just like one whose bytes match no format.
ETImaging::FileType ETImaging::guessFileType(const QString &path)
{
    FILE *file = openPictureFileForReading(path);
    if (!file)
        return Unknown;
    const FileType type = guessFileType(file);
    closePictureFile(file);
    return type;
}

// Works from any position of the file and leaves it at the start, so the caller, who still owns
// it, can read on from there. On request the head is handed over to spare a second read.
ETImaging::FileType ETImaging::guessFileType(FILE *file, QByteArray *head)
{
    QByteArray first(kHeadBytes, '\0');
    std::rewind(file);
    // Cut to what was really read, so that the padding zeros of a short file are not tested as its
    // content.
    first.truncate(qsizetype(std::fread(first.data(), 1, size_t(first.size()), file)));
    // The footer only tells a TGA that its header does not: it is read for no other file.
    FileType type = imagingTypeOf(first, QByteArray());
    if (type == Unknown) {
        QByteArray tail(kTgaFooterBytes, '\0');
        // Seeking fails for a file shorter than the footer, and the type then stays Unknown.
        if (::fseeko(file, -kTgaFooterBytes, SEEK_END) == 0) {
            tail.truncate(qsizetype(std::fread(tail.data(), 1, size_t(tail.size()), file)));
            type = imagingTypeOf(first, tail);
        }
    }
    std::rewind(file);
    if (head)
        *head = std::move(first);
    return type;
}

QImage ETImaging::read(const QString &path, Purpose purpose, const QSize &fitInto, QSize *fullSize)
{
    const FileType type = guessFileType(path);
    QSize full;
    QImage image = readFile(path, type, purpose, fitInto, &full);
    // Readers that do not report a full size leave it invalid, and the size of the image as
    // returned is given instead. After a failed read the caller's value is left untouched.
    if (fullSize && !image.isNull())
        *fullSize = full.isValid() ? full : image.size();
    return image;
}

// Only PNG, TIFF, WebP, JPEG and JPEG 2000 take fitInto into account. For the other formats a
// caller must expect an image larger than the box.
QImage ETImaging::readFile(const QString &path, FileType type, Purpose purpose, const QSize &fitInto,
                           QSize *fullSize)
{
    switch (type) {
    case Bmp:
        return imagingReadWithQt(path, "bmp");
    case Png:
        return imagingReadWithQt(path, "png", fitInto, fullSize);
    case Tiff:
        return imagingReadWithQt(path, "tiff", fitInto, fullSize);
    case WebP:
        return imagingReadWithQt(path, "webp", fitInto, fullSize);
    case Tga: {
        // Qt reads only version 2 files (with their footer), uncompressed.
        const QImage image = imagingReadWithQt(path, "tga");
        return image.isNull() ? ETMagickReader::read(path, "TGA") : image;
    }
    case Jpeg:
        return ETJpeg::readCovering(path, fitInto, fullSize);
    case Pcx:
        return ETMagickReader::read(path, "PCX");
    case Psd:
        return ETMagickReader::read(path, "PSD");
    case Pcd:
        return ETMagickReader::read(path, "PCD");
    case Wmf: {
        const QImage drawn = ETMagickReader::read(path, "WMF", kMetafileSize);
        // A null image is returned before scaling, which would only print a warning for it.
        // Otherwise the drawing is fitted into kMetafileSize with its proportions kept, so one
        // side may be smaller.
        return drawn.isNull() ? drawn : drawn.scaled(kMetafileSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    case Jpeg2000Codestream:
    case Jp2:
        return imagingReadJpeg2000(path, fitInto, fullSize);
    // These two are recognised but not read. Naming them keeps them away from the raw reader,
    // which gets the Unknown ones.
    case Gif:
    case Emf:
        return QImage();
    case Unknown:
        // Raw camera files have no test of their own in imagingTypeOf and therefore arrive here.
        // It is the only place where the purpose makes a difference.
        return ETRawReader::read(path, purpose == Thumbnail);
    }
    return QImage();
}

bool ETImaging::writeJpeg(const QImage &image, const QString &path, int quality)
{
    ETJpegEncoder encoder;
    encoder.setQuality(quality);
    // A picture that could not be encoded arrives as empty bytes and makes the result false.
    return imagingWriteFile(path, encoder.encode(image));
}

bool ETImaging::writeJpeg2000(const QImage &image, const QString &path)
{
    // The suffix alone decides: "a.jp2" and "a.JP2" get the JP2 container, any other name the bare
    // codestream.
    const ETJpeg2000::Format format =
        path.endsWith(QLatin1String(".jp2"), Qt::CaseInsensitive) ? ETJpeg2000::Jp2 : ETJpeg2000::Codestream;
    return imagingWriteFile(path, ETJpeg2000::write(image, format, kImagingJpeg2000Ratio));
}
