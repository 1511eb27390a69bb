#include "platform/imaging/ettiffreader.h"

#include "core/etlogging.h"
#include "platform/imaging/etpicturebands.h"
#include "platform/picturebasics/etcmyk.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>

#include <QFile>

#include <algorithm>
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

// Chosen when the loop is compiled: a call a sample costs as much as the rest of the row.
template<bool Sixteen>
inline quint8 tiffReaderSample(const uchar *samples, int index)
{
    if constexpr (!Sixteen)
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
    bool tiled = false;
    quint32 bandRows = 0; // the rows libtiff decodes at once: a strip's, or a row of tiles'
    int colours = 0;  // samples that make the colour: 3, 1 or 4
    int colourSamples = 0; // the samples before the extra ones, at least the colours in a sound file
    int alphaAt = -1; // the sample that is alpha, -1 for none
    bool associated = false;
    bool alphaKept = true; // else the colours as the picture shows them without alpha
};

// Rows as stored, converted one by one: RGB, grey and CMYK of 8 or 16 bits in strips of
// interleaved samples, the files of cameras and scanners. Every sample the conversion reads
// lies within the pixel's samples.
bool tiffReaderByRows(const TiffLayout &layout)
{
    if (layout.tiled || layout.planar != PLANARCONFIG_CONTIG || layout.format != SAMPLEFORMAT_UINT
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
    layout.tiled = TIFFIsTiled(tiff);
    if (layout.tiled)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.bandRows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout.bandRows);
    layout.bandRows = qBound<quint32>(1, layout.bandRows, qMax<quint32>(1, layout.height));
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
    const auto sample = [samples](int index) { return tiffReaderSample<Sixteen>(samples, index); };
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
            if (layout.alphaKept)
                colour = (colour & 0x00FFFFFFu) | (QRgb(alpha) << 24);
        }
        row[x] = colour;
    }
}

void tiffReaderConvertRow(const TiffLayout &layout, const uchar *samples, QRgb *row)
{
    // The files of cameras and scanners, in the loop the compiler makes fastest; an alpha
    // that is not kept and not multiplied into the colours changes nothing.
    if (layout.bits == 8 && layout.colours == 3
        && (layout.alphaAt < 0 || (!layout.alphaKept && !layout.associated))) {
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
    ETPictureBands bands(QSize(int(layout.width), int(layout.height)), layout.alphaAt >= 0 && layout.alphaKept,
                         fitInto);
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

// The rows of a band of a reduced picture: see tiffReaderRgba.
quint32 tiffReaderBandRows(const TiffLayout &layout, int factor)
{
    const qint64 fitting = ETTiffReader::kMaxBandBytes / (qint64(layout.width) * qint64(sizeof(quint32)));
    return quint32(std::clamp<qint64>(fitting, factor, std::max<qint64>(factor, layout.bandRows)));
}

// One row of libtiff's raster (R, G, B, A bytes, the colours multiplied by alpha) as QRgb,
// in place where the two are the same.
void tiffReaderRasterRow(const quint32 *raster, QRgb *row, quint32 width, bool alpha, bool alphaKept)
{
    for (quint32 x = 0; x < width; ++x) {
        const quint32 word = raster[x];
        const int opacity = int(TIFFGetA(word));
        if (!alpha) {
            row[x] = qRgb(int(TIFFGetR(word)), int(TIFFGetG(word)), int(TIFFGetB(word)));
            continue;
        }
        // A file's colours may pass its alpha; multiplied by alpha they cannot.
        QRgb colour = qUnpremultiply(qRgba(qMin(int(TIFFGetR(word)), opacity), qMin(int(TIFFGetG(word)), opacity),
                                           qMin(int(TIFFGetB(word)), opacity), opacity));
        if (!alphaKept)
            colour |= 0xFF000000u;
        row[x] = colour;
    }
}

// Through libtiff's conversion to 8-bit RGBA (palette, bilevel, YCbCr, tiles, planes), its
// rows as stored, a band of rows at a time: the rows libtiff decodes at once. Any error ends
// the reading: a tile or a plane that cannot be read is damage, never a black part.
QImage tiffReaderRgba(TIFF *tiff, const TiffLayout &layout, const QSize &fitInto, QByteArray &message,
                      bool &unsupported)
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
    const bool alpha = rgba.alpha != 0;
    ETPictureBands bands(QSize(int(layout.width), int(layout.height)), alpha && layout.alphaKept, fitInto);
    // The whole picture's rows take libtiff's raster in place; a reduced one needs a band:
    // the rows libtiff decodes at once where they fit kMaxBandBytes, else fewer, but never
    // fewer than a row of the reduced picture needs. The rows a strip claims never size it.
    const quint32 bandRows = bands.factor() > 1 ? tiffReaderBandRows(layout, bands.factor()) : layout.bandRows;
    std::vector<quint32> band;
    bool room = bands.isValid();
    try {
        if (room && bands.factor() > 1)
            band.resize(size_t(layout.width) * bandRows);
    } catch (const std::bad_alloc &) {
        room = false;
    }
    if (!room) {
        TIFFRGBAImageEnd(&rgba);
        message = "no memory for the picture";
        return QImage();
    }
    bool read = true;
    for (quint32 y = 0; read && y < layout.height; y += bandRows) {
        const quint32 rows = qMin(bandRows, layout.height - y);
        auto *raster = band.empty() ? reinterpret_cast<quint32 *>(bands.nextRow()) : band.data();
        rgba.row_offset = int(y);
        read = TIFFRGBAImageGet(&rgba, raster, layout.width, rows) != 0;
        for (quint32 row = 0; read && row < rows; ++row) {
            tiffReaderRasterRow(raster + size_t(row) * layout.width, bands.nextRow(), layout.width, alpha,
                                layout.alphaKept);
            bands.rowDone();
        }
    }
    TIFFRGBAImageEnd(&rgba);
    return read ? bands.take() : QImage();
}

} // namespace

QImage ETTiffReader::read(FILE *file, const QString &path, const QSize &fitInto, QSize *fullSize, Outcome *outcome,
                          PictureFileAlpha alpha)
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
    TiffLayout layout = tiffReaderLayout(tiff);
    layout.alphaKept = alpha == PictureFileAlpha::Kept;
    const QSize size(int(qMin<quint32>(layout.width, INT_MAX)), int(qMin<quint32>(layout.height, INT_MAX)));
    QImage picture;
    bool unsupported = false;
    if (size.isEmpty()) {
        message = "no picture size";
    } else {
        if (fullSize)
            *fullSize = size;
        if (pictureFileWithinBound(path, size, file)) {
            picture = tiffReaderByRows(layout) ? tiffReaderRows(tiff, layout, fitInto, message)
                                               : tiffReaderRgba(tiff, layout, fitInto, message, unsupported);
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

QString ETTiffReader::libraryVersion()
{
    // "LIBTIFF, Version 4.5.0" and the copyright lines.
    const QString text = QString::fromLatin1(TIFFGetVersion());
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    return first.section(QStringLiteral("Version "), 1).trimmed();
}
