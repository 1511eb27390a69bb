#include "platform/imaging/ettiffreader.h"

#include "core/etlogging.h"
#include "platform/imaging/etlargeimage.h"
#include "platform/imaging/etpicturebands.h"
#include "platform/jpegcodec/etcmyk.h"
#include "platform/jpegcodec/etpicturefile.h"

#include <QDebug>

#include <QFile>

#include <cstdarg>
#include <climits>
#include <mutex>
#include <vector>

#include <tiffio.h>
#include <unistd.h>

namespace {

// The first error libtiff tells about a file, for the debug line.
int tiffReaderError(TIFF *, void *user, const char *module, const char *format, va_list arguments)
{
    auto *message = static_cast<QByteArray *>(user);
    if (message->isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        *message = QByteArray(module ? module : "libtiff") + ": " + text;
    }
    return 1;
}

int tiffReaderWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// libtiff writes what no handler took to the terminal; Qt's TIFF reader uses it as well.
void tiffReaderQuietLibrary()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

quint8 tiffReaderSample(const uchar *samples, int index, bool sixteen)
{
    if (!sixteen)
        return samples[index];
    const quint32 value = reinterpret_cast<const quint16 *>(samples)[index];
    return quint8((value * 255u + 32767u) / 65535u);
}

struct TiffLayout
{
    quint32 width = 0;
    quint32 height = 0;
    quint16 bits = 0;
    quint16 samples = 0;
    quint16 photometric = 0;
    quint16 planar = 0;
    quint16 format = 0;
    quint16 inks = 0;
    int colours = 0; // samples that make the colour: 3, 1 or 4
    int colourSamples = 0; // the samples before the extra ones, at least the colours in a sound file
    int alphaAt = -1; // the sample that is alpha, -1 for none
    bool associated = false;
};

// Rows as stored, converted one by one: RGB, grey and CMYK of 8 or 16 bits in strips of
// interleaved samples, the files of cameras and scanners. Every sample the conversion reads
// lies within the pixel's samples.
bool tiffReaderByRows(const TiffLayout &layout)
{
    if (layout.planar != PLANARCONFIG_CONTIG || layout.format != SAMPLEFORMAT_UINT
        || (layout.bits != 8 && layout.bits != 16))
        return false;
    return layout.colours > 0 && layout.colours <= layout.colourSamples && layout.alphaAt < layout.samples;
}

TiffLayout tiffReaderLayout(TIFF *tiff)
{
    TiffLayout layout;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &layout.inks);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (TIFFIsTiled(tiff))
        return layout;
    switch (layout.photometric) {
    case PHOTOMETRIC_RGB:
        layout.colours = 3;
        break;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        layout.colours = 1;
        break;
    case PHOTOMETRIC_SEPARATED:
        layout.colours = layout.inks == INKSET_CMYK ? 4 : 0;
        break;
    default:
        break;
    }
    // The extra samples follow the colour ones; a file may declare more than it has.
    quint16 extraCount = 0;
    quint16 *extra = nullptr;
    layout.colourSamples = layout.samples;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0) {
        layout.colourSamples = int(layout.samples) - int(extraCount);
        if (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA) {
            layout.alphaAt = layout.colourSamples;
            layout.associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
        }
    } else if (layout.photometric == PHOTOMETRIC_RGB && layout.samples == 4) {
        // Four samples without a word about the fourth: libtiff takes it for alpha too.
        layout.colourSamples = 3;
        layout.alphaAt = 3;
        layout.associated = true;
    }
    return layout;
}

template<bool Sixteen>
void tiffReaderConvertRowOf(const TiffLayout &layout, const uchar *samples, QRgb *row)
{
    const int step = layout.samples;
    const auto sample = [samples](int index) { return tiffReaderSample(samples, index, Sixteen); };
    for (quint32 x = 0; x < layout.width; ++x) {
        const int at = int(x) * step;
        QRgb colour;
        switch (layout.colours) {
        case 3:
            colour = qRgb(sample(at), sample(at + 1), sample(at + 2));
            break;
        case 4:
            colour = etRgbFromCmyk(sample(at), sample(at + 1), sample(at + 2), sample(at + 3));
            break;
        default: {
            int grey = sample(at);
            if (layout.photometric == PHOTOMETRIC_MINISWHITE)
                grey = 255 - grey;
            colour = qRgb(grey, grey, grey);
            break;
        }
        }
        if (layout.alphaAt >= 0) {
            const int alpha = sample(at + layout.alphaAt);
            if (layout.associated && alpha > 0 && alpha < 255) {
                const auto straight = [alpha](int value) { return qMin(255, (value * 255 + alpha / 2) / alpha); };
                colour = qRgb(straight(qRed(colour)), straight(qGreen(colour)), straight(qBlue(colour)));
            }
            colour = (colour & 0x00FFFFFFu) | (QRgb(alpha) << 24);
        }
        row[x] = colour;
    }
}

void tiffReaderConvertRow(const TiffLayout &layout, const uchar *samples, QRgb *row)
{
    // The files of cameras and scanners, in the loop the compiler makes fastest.
    if (layout.bits == 8 && layout.colours == 3 && layout.alphaAt < 0) {
        const int step = layout.samples;
        for (quint32 x = 0; x < layout.width; ++x, samples += step)
            row[x] = qRgb(samples[0], samples[1], samples[2]);
        return;
    }
    if (layout.bits == 16)
        tiffReaderConvertRowOf<true>(layout, samples, row);
    else
        tiffReaderConvertRowOf<false>(layout, samples, row);
}

QImage tiffReaderRows(TIFF *tiff, const TiffLayout &layout, const QSize &fitInto, QByteArray &message)
{
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0 || lineBytes < tmsize_t(layout.width) * layout.samples * (layout.bits / 8))
        return QImage();
    std::vector<uchar> line;
    try {
        line.resize(size_t(lineBytes));
    } catch (const std::bad_alloc &) {
        message = "no memory for a row";
        return QImage();
    }
    ETPictureBands bands(QSize(int(layout.width), int(layout.height)), layout.alphaAt >= 0, fitInto);
    if (!bands.isValid()) {
        message = "no memory for the picture";
        return QImage();
    }
    for (quint32 y = 0; y < layout.height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0)
            return QImage();
        tiffReaderConvertRow(layout, line.data(), bands.nextRow());
        bands.rowDone();
    }
    return bands.take();
}

// Whole, through libtiff's conversion to 8-bit RGBA; its rows as stored. Any error ends the
// reading: a tile or a plane that cannot be read is damage, never a black part.
QImage tiffReaderWhole(TIFF *tiff, const TiffLayout &layout, QByteArray &message, bool &unsupported)
{
    char reason[1024] = {};
    if (!TIFFRGBAImageOK(tiff, reason)) {
        unsupported = true;
        message = reason;
        return QImage();
    }
    TIFFRGBAImage rgba;
    if (!TIFFRGBAImageBegin(&rgba, tiff, 1, reason)) {
        message = reason;
        return QImage();
    }
    rgba.req_orientation = rgba.orientation;
    // Rows of RGBA8888 have no padding: libtiff's raster of A, B, G, R words on this
    // little-endian machine.
    QImage picture = ETLargeImage::create(QSize(int(layout.width), int(layout.height)), QImage::Format_RGBA8888);
    const bool read = !picture.isNull()
                      && TIFFRGBAImageGet(&rgba, reinterpret_cast<uint32_t *>(picture.bits()), layout.width,
                                          layout.height);
    const bool alpha = rgba.alpha != 0;
    TIFFRGBAImageEnd(&rgba);
    if (!read) {
        if (picture.isNull())
            message = "no memory for the picture";
        return QImage();
    }
    picture.reinterpretAsFormat(alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    picture.convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return picture;
}

} // namespace

QImage ETTiffReader::read(FILE *file, const QString &path, const QSize &fitInto, QSize *fullSize, Outcome *outcome)
{
    if (outcome)
        *outcome = Unreadable;
    tiffReaderQuietLibrary();
    const int descriptor = ::dup(::fileno(file));
    if (descriptor < 0)
        return QImage();
    ::lseek(descriptor, 0, SEEK_SET);
    QByteArray message;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxAllocation));
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffReaderError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffReaderWarning, nullptr);
    // "m": no mapping, so that a file cut short while it is read gives an error, not a signal.
    TIFF *tiff = TIFFFdOpenExt(descriptor, QFile::encodeName(path).constData(), "rm", options);
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        ::close(descriptor);
        qCDebug(lumoPlatform).noquote() << QStringLiteral("%1: not read as TIFF: %2")
                                               .arg(path, QString::fromLocal8Bit(message));
        return QImage();
    }
    const TiffLayout layout = tiffReaderLayout(tiff);
    const QSize size(int(qMin<quint32>(layout.width, INT_MAX)), int(qMin<quint32>(layout.height, INT_MAX)));
    QImage picture;
    bool unsupported = false;
    if (size.isEmpty()) {
        message = "no picture size";
    } else {
        if (fullSize)
            *fullSize = size;
        if (pictureFileWithinBound(path, size)) {
            picture = tiffReaderByRows(layout) ? tiffReaderRows(tiff, layout, fitInto, message)
                                               : tiffReaderWhole(tiff, layout, message, unsupported);
        }
    }
    TIFFClose(tiff);
    if (picture.isNull() && !message.isEmpty())
        qCDebug(lumoPlatform).noquote() << QStringLiteral("%1: not read as TIFF: %2")
                                               .arg(path, QString::fromLocal8Bit(message));
    if (outcome)
        *outcome = !picture.isNull() ? Read : unsupported ? Unsupported : Unreadable;
    return picture;
}
