#include "platform/imaging/etmagickreader.h"

#include "core/etlogging.h"
#include "core/etrundirectory.h"
#include "core/etunusablefilelog.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <wand/MagickWand.h>

namespace {

// The density ImageMagick draws a metafile at unless told otherwise.
constexpr double kMagickReaderMetafileDensity = 72;

void magickReaderStart()
{
    static std::once_flag started;
    std::call_once(started, [] {
        MagickWandGenesis();
        MagickSetResourceLimit(AreaResource, MagickSizeType(ETMagickReader::kMaxPixels));
        MagickSetResourceLimit(WidthResource, MagickSizeType(ETMagickReader::kMaxSide));
        MagickSetResourceLimit(HeightResource, MagickSizeType(ETMagickReader::kMaxSide));
        MagickSetResourceLimit(MemoryResource, MagickSizeType(ETMagickReader::kMaxMemory));
        MagickSetResourceLimit(MapResource, MagickSizeType(ETMagickReader::kMaxMemory));
        // The system policy keeps the pixel cache in memory small (256 MiB on Debian): a
        // PSD of 8000 x 6000 needs the rest on disk, in private temporary files.
        MagickSetResourceLimit(DiskResource, MagickSizeType(ETMagickReader::kMaxMemory));
        MagickSetResourceLimit(ListLengthResource, MagickSizeType(ETMagickReader::kMaxFrames));
        MagickSetResourceLimit(ThreadResource, 1);
    });
}

// The pixel cache of a large picture goes to disk. In the run directory it goes with it,
// also when the program is killed: the next start removes the folders of ended runs.
bool magickReaderUseRunDirectory(const QString &path)
{
    const QString folder = ETRunDirectory::subDirectory(QStringLiteral("magick"));
    if (folder.isEmpty()) {
        qCDebug(lumoPlatform).noquote() << QStringLiteral("%1: not read, no run folder for the pixel cache").arg(path);
        return false;
    }
    ExceptionInfo *exception = AcquireExceptionInfo();
    const bool set = SetImageRegistry(StringRegistryType, "temporary-path", QFile::encodeName(folder).constData(),
                                      exception)
                     == MagickTrue;
    DestroyExceptionInfo(exception);
    return set;
}

// ImageMagick tells a file's format by its content whatever format the wand is set to: a file
// the program reads as TGA (told by its footer alone) could be drawn as SVG or read as any
// other of its formats, past the bounds the program holds that format to. Named as the
// file name's prefix, the format is the one read. Of a PSD only the first picture: where the
// file holds a merged picture its layers are then passed over undecoded. (Of a Photo CD the
// first would be the smallest.)
void magickReaderSetFormat(MagickWand *wand, const char *format)
{
    MagickSetFormat(wand, format);
    const QByteArray name = QByteArray(format) + (qstrcmp(format, "PSD") == 0 ? ":[0]" : ":");
    MagickSetFilename(wand, name.constData());
}

// A metafile states its size in units and units an inch; drawn at that size, a hundred bytes
// may ask for a picture of gigabytes. Its size is asked first without drawing it, and it is
// drawn at the density that fits it into the size wanted; the wand is left empty and the
// file at its start.
void magickReaderDrawInto(MagickWand *wand, FILE *file, const char *format, const QSize &drawInto)
{
    double density = 0;
    if (MagickPingImageFile(wand, file) == MagickTrue && MagickGetNumberImages(wand) > 0) {
        const double width = double(MagickGetImageWidth(wand));
        const double height = double(MagickGetImageHeight(wand));
        double x = 0;
        double y = 0;
        MagickGetImageResolution(wand, &x, &y);
        const double scale = std::min(drawInto.width() / width, drawInto.height() / height);
        if (width > 0 && height > 0 && scale < 1)
            density = std::max(1.0, (x > 0 ? x : kMagickReaderMetafileDensity) * scale);
    }
    ClearMagickWand(wand);
    magickReaderSetFormat(wand, format);
    if (density > 0)
        MagickSetResolution(wand, density, density);
    std::rewind(file);
}

} // namespace

QImage ETMagickReader::read(const QString &path, const char *format, const QSize &drawInto)
{
    FILE *file = openPictureFileForReading(path);
    if (!file)
        return QImage();
    // ImageMagick allocates the picture its header claims before it reads the data.
    bool refused = false;
    ETPictureHeader::storedSize(file, path, &refused);
    if (refused) {
        closePictureFile(file);
        return QImage();
    }
    magickReaderStart();
    if (!magickReaderUseRunDirectory(path)) {
        closePictureFile(file);
        return QImage();
    }
    MagickWand *wand = NewMagickWand();
    QImage image;
    magickReaderSetFormat(wand, format);
    if (!drawInto.isEmpty())
        magickReaderDrawInto(wand, file, format, drawInto);
    if (MagickReadImageFile(wand, file) == MagickTrue && MagickGetNumberImages(wand) > 0) {
        MagickSetFirstIterator(wand);
        // Photo CD comes as YCC, PSD may be CMYK: the pixels are exported as they are held.
        MagickTransformImageColorspace(wand, sRGBColorspace);
        const size_t width = MagickGetImageWidth(wand);
        const size_t height = MagickGetImageHeight(wand);
        if (width > 0 && height > 0 && qint64(width) * qint64(height) <= kMaxPixels) {
            QImage rgba(int(width), int(height), QImage::Format_RGBA8888);
            // Rows of RGBA8888 have no padding, so the pixels go in as one block.
            if (!rgba.isNull()
                && MagickExportImagePixels(wand, 0, 0, width, height, "RGBA", CharPixel, rgba.bits()) == MagickTrue)
                image = rgba.convertToFormat(QImage::Format_RGB32);
        }
    } else {
        ExceptionType severity;
        char *description = MagickGetException(wand, &severity);
        ETUnusableFileLog::report(path,
                                  QStringLiteral("%1: not read as %2: %3")
                                      .arg(path, QLatin1String(format), QString::fromLocal8Bit(description)),
                                  lumoPlatform);
        MagickRelinquishMemory(description);
    }
    DestroyMagickWand(wand);
    closePictureFile(file);
    return image;
}

void ETMagickReader::setCacheMemoryForTests(qint64 bytes)
{
    magickReaderStart();
    const MagickSizeType limit = MagickSizeType(bytes < 0 ? kMaxMemory : bytes);
    MagickSetResourceLimit(MemoryResource, limit);
    MagickSetResourceLimit(MapResource, limit);
}

QString ETMagickReader::libraryVersion()
{
    // "ImageMagick 6.9.11-60 Q16 x86_64 2021-01-25 https://imagemagick.org"
    size_t number = 0;
    const QStringList words = QString::fromLatin1(MagickGetVersion(&number)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.mid(1, 2).join(QLatin1Char(' '));
}
