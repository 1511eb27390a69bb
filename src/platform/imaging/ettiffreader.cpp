#include "platform/imaging/ettiffreader.h"

#include "core/etlogging.h"
#include "core/ettesthook.h"
#include "platform/imaging/etpicturebands.h"
#include "platform/picturebasics/etcmyk.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/stat.h>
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

// Told of each strip or tile as its decoding starts.
ETTestHook<quint32> &tiffReaderBlockHook()
{
    static ETTestHook<quint32> hook;
    return hook;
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
        if (y % layout.bandRows == 0)
            tiffReaderBlockHook()(TIFFComputeStrip(tiff, y, 0));
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0)
            return QImage();
        tiffReaderConvertRow(layout, line.data(), bands.nextRow());
        bands.rowDone();
    }
    return bands.take();
}

// How libtiff's raster holds the colours of a picture with alpha.
enum TiffRasterAlpha { RasterOpaque, RasterMultiplied, RasterStraight };

// One row of libtiff's raster (R, G, B, A bytes) as QRgb, in place where the two are the same.
void tiffReaderRasterRow(const quint32 *raster, QRgb *row, quint32 width, TiffRasterAlpha alpha, bool alphaKept)
{
    if (alpha == RasterOpaque) {
        // Red and blue change places: a loop the compiler makes fast.
        for (quint32 x = 0; x < width; ++x) {
            const quint32 word = raster[x];
            row[x] = 0xFF000000u | ((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu);
        }
        return;
    }
    for (quint32 x = 0; x < width; ++x) {
        const quint32 word = raster[x];
        const int opacity = int(TIFFGetA(word));
        // A file's colours may pass its alpha; multiplied by alpha they cannot.
        QRgb colour = alpha == RasterStraight
                          ? qRgba(int(TIFFGetR(word)), int(TIFFGetG(word)), int(TIFFGetB(word)), opacity)
                          : qUnpremultiply(qRgba(qMin(int(TIFFGetR(word)), opacity), qMin(int(TIFFGetG(word)), opacity),
                                                 qMin(int(TIFFGetB(word)), opacity), opacity));
        if (!alphaKept)
            colour |= 0xFF000000u;
        row[x] = colour;
    }
}

// The file as libtiff reads it, at an offset of each handle's own on the shared descriptor:
// the planes of a picture are read side by side, each by a handle of its own, without moving
// each other's place.
struct TiffReaderFile
{
    int descriptor = -1;
    quint64 offset = 0;
};

tmsize_t tiffReaderFileRead(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *file = static_cast<TiffReaderFile *>(handle);
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(file->descriptor, static_cast<char *>(buffer) + done, size_t(size - done),
                                    off_t(file->offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
        file->offset += quint64(got);
    }
    return done;
}

tmsize_t tiffReaderFileWrite(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t tiffReaderFileSize(thandle_t handle)
{
    struct stat status;
    if (::fstat(static_cast<TiffReaderFile *>(handle)->descriptor, &status) != 0)
        return 0;
    return toff_t(status.st_size);
}

toff_t tiffReaderFileSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<TiffReaderFile *>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = qint64(file->offset);
    else if (whence == SEEK_END)
        base = qint64(tiffReaderFileSize(handle));
    else if (whence != SEEK_SET)
        return toff_t(-1);
    // As lseek takes it: the offset counts with its sign from where whence says, and no place
    // lies before the start.
    qint64 target = 0;
    if (__builtin_add_overflow(base, qint64(offset), &target) || target < 0)
        return toff_t(-1);
    file->offset = quint64(target);
    return toff_t(target);
}

int tiffReaderFileClose(thandle_t)
{
    return 0;
}

int tiffReaderFileMap(thandle_t, void **, toff_t *)
{
    return 0;
}

void tiffReaderFileUnmap(thandle_t, void *, toff_t)
{
}

// First directory of the file; the errors libtiff tells go to message (the first of them).
TIFF *tiffReaderOpen(TiffReaderFile *file, const QString &path, QByteArray *message)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(ETTiffReader::kMaxAllocation));
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffReaderError, message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffReaderWarning, nullptr);
    // "m": no mapping, so that a file cut short while it is read gives an error, not a signal.
    TIFF *tiff = TIFFClientOpenExt(QFile::encodeName(path).constData(), "rm", file, tiffReaderFileRead,
                                   tiffReaderFileWrite, tiffReaderFileSeek, tiffReaderFileClose, tiffReaderFileSize,
                                   tiffReaderFileMap, tiffReaderFileUnmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Codecs whose strips libtiff decodes row after row, each row once, however few rows are
// asked at a time; the others (old-style JPEG, JBIG) decode a strip at once.
bool tiffReaderDecodesRows(quint16 compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_NEXT:
    case COMPRESSION_THUNDERSCAN:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PIXARLOG:
    case COMPRESSION_SGILOG:
    case COMPRESSION_SGILOG24:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
    case COMPRESSION_WEBP:
        return true;
    default:
        return false;
    }
}

// A further handle on the file for one plane of strips read row by row; null, with the
// reason, when it cannot be had.
TIFF *tiffReaderPlaneHandle(TIFF *first, TiffReaderFile *file, const QString &path, QByteArray *message)
{
    TIFF *tiff = tiffReaderOpen(file, path, message);
    if (!tiff)
        return nullptr;
    // The same file read again differs only where it changed meanwhile: its rows must still
    // fit the memory they are read into.
    if (TIFFIsTiled(tiff) || TIFFScanlineSize(tiff) != TIFFScanlineSize(first)) {
        TIFFClose(tiff);
        *message = "the file changed while it was read";
        return nullptr;
    }
    return tiff;
}

struct TiffReaderClose
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// One plane of samples as libtiff's conversion takes them (all samples of a pixel together
// make one plane): the handle that reads it and its samples of the rows in hand.
struct TiffReaderPlane
{
    TIFF *tiff = nullptr;
    quint16 sample = 0;
    std::vector<uchar> samples;
    // A handle of the plane's own, and its place in the file.
    std::unique_ptr<TiffReaderFile> file;
    std::unique_ptr<TIFF, TiffReaderClose> own;
};

// Through libtiff's conversion to 8-bit RGBA (palette, bilevel, YCbCr, tiles, planes), the
// rows as stored, each strip or tile decoded once: strips row by row where the codec allows
// it, else a strip at once; tiles one at a time, the reduced picture taking their pieces of
// rows as they come. The rows converted at once (their samples and their colours) take at
// most kMaxBandBytes, unless a row or a row of YCbCr blocks needs more; a strip or tile
// decoded at once at most kMaxAllocation. Any error ends the reading: a tile or a plane that
// cannot be read is damage, never a black part.
class TiffRgbaReader
{
public:
    TiffRgbaReader(TIFF *tiff, int descriptor, const QString &path, const TiffLayout &layout, QByteArray &message)
        : m_tiff(tiff), m_descriptor(descriptor), m_path(path), m_layout(layout), m_message(message)
    {
    }
    ~TiffRgbaReader()
    {
        if (m_begun)
            TIFFRGBAImageEnd(&m_rgba);
    }
    TiffRgbaReader(const TiffRgbaReader &) = delete;
    TiffRgbaReader &operator=(const TiffRgbaReader &) = delete;

    QImage read(const QSize &fitInto, bool &unsupported)
    {
        if (!begin(unsupported) || !openPlanes())
            return QImage();
        ETPictureBands bands(QSize(int(m_layout.width), int(m_layout.height)), m_alpha && m_layout.alphaKept, fitInto,
                             m_tiled ? ETPictureBands::InPasses : ETPictureBands::RowByRow);
        // The whole picture's rows of strips take libtiff's colours in place.
        m_inPlace = !m_tiled && bands.factor() == 1;
        const quint32 rasterWidth = m_tiled ? m_blockWidth : m_layout.width;
        const qint64 rowBytes = qint64(m_planes.size()) * m_lineBytes + (m_inPlace ? 0 : qint64(rasterWidth) * 4);
        const qint64 groupedHeight = (qint64(m_blockHeight) + m_group - 1) / m_group * m_group;
        m_chunk = quint32(std::clamp<qint64>(ETTiffReader::kMaxBandBytes / rowBytes, m_group, groupedHeight));
        m_chunk -= m_chunk % m_group;
        bool room = bands.isValid();
        try {
            if (room && !m_inPlace)
                m_raster.resize(size_t(rasterWidth) * m_chunk);
        } catch (const std::bad_alloc &) {
            room = false;
        }
        if (!room) {
            m_message = "no memory for the picture";
            return QImage();
        }
        return (m_tiled ? readTiles(bands) : readStrips(bands)) ? bands.take() : QImage();
    }

private:
    // libtiff's conversion, and how its samples come: every size is asked after Begin, which
    // may change how they are decoded (JPEG's colours, LogLuv's bits).
    bool begin(bool &unsupported)
    {
        char reason[1024] = {};
        if (!TIFFRGBAImageOK(m_tiff, reason)) {
            unsupported = true;
            m_message = reason;
            return false;
        }
        if (!TIFFRGBAImageBegin(&m_rgba, m_tiff, 1, reason)) {
            m_message = reason;
            return false;
        }
        m_begun = true;
        if (!m_rgba.put.any) {
            m_message = "no conversion for these samples";
            return false;
        }
        m_tiled = TIFFIsTiled(m_tiff);
        m_contig = m_rgba.isContig != 0;
        // libtiff takes the fourth ink of CMYK in planes for an alpha plane: it reads it as
        // one, though the picture has none.
        m_extraPlane = m_rgba.alpha != 0;
        m_alpha = m_extraPlane && (m_contig || m_rgba.photometric != PHOTOMETRIC_SEPARATED);
        const bool grey = m_rgba.photometric == PHOTOMETRIC_MINISWHITE || m_rgba.photometric == PHOTOMETRIC_MINISBLACK;
        // Every conversion multiplies the colours by alpha but that of grey with alpha of 8
        // bits together, which takes them as they are stored.
        const bool straight =
            m_contig && grey && m_rgba.bitspersample == 8 && m_rgba.alpha == EXTRASAMPLE_UNASSALPHA;
        m_rasterAlpha = !m_alpha ? RasterOpaque : straight ? RasterStraight : RasterMultiplied;
        m_colourPlanes = grey || m_rgba.photometric == PHOTOMETRIC_PALETTE ? 1 : 3;
        if (m_tiled) {
            TIFFGetField(m_tiff, TIFFTAG_TILEWIDTH, &m_blockWidth);
            TIFFGetField(m_tiff, TIFFTAG_TILELENGTH, &m_blockHeight);
            m_lineBytes = TIFFTileRowSize(m_tiff);
            m_blockBytes = TIFFTileSize(m_tiff);
        } else {
            m_blockWidth = m_layout.width;
            m_blockHeight = m_layout.bandRows;
            m_lineBytes = TIFFScanlineSize(m_tiff);
            m_blockBytes = TIFFStripSize(m_tiff);
        }
        if (m_blockWidth == 0 || m_blockHeight == 0 || m_lineBytes <= 0 || m_blockBytes <= 0) {
            m_message = "no size of a strip or tile";
            return false;
        }
        // YCbCr in blocks (of 8 bits, the only ones converted): the rows of a block come
        // together, a row of blocks of m_groupBytes in m_group rows of libtiff's.
        m_groupBytes = m_lineBytes;
        if (m_contig && m_rgba.photometric == PHOTOMETRIC_YCBCR) {
            quint16 across = 1;
            quint16 down = 1;
            TIFFGetFieldDefaulted(m_tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
            if (across == 0 || down == 0) {
                m_message = "no YCbCr subsampling";
                return false;
            }
            m_group = down;
            m_groupBytes = (qint64(m_blockWidth) + across - 1) / across * (qint64(across) * down + 2);
        }
        quint16 compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_COMPRESSION, &compression);
        m_rowByRow = !m_tiled && tiffReaderDecodesRows(compression);
        return true;
    }

    // The planes libtiff's conversion takes: the colours (one or three) and alpha, or the
    // fourth ink; all in one where a pixel's samples lie together.
    bool openPlanes()
    {
        const int count = m_contig ? 1 : m_colourPlanes + (m_extraPlane ? 1 : 0);
        if (count > m_layout.samples) {
            m_message = "fewer planes than the colours need";
            return false;
        }
        m_planes.resize(size_t(count));
        for (int p = 0; p < count; ++p) {
            TiffReaderPlane &plane = m_planes[size_t(p)];
            plane.sample = quint16(p);
            plane.tiff = m_tiff;
            // The further planes of strips read row by row each on a handle of their own: one
            // handle reading the planes by turns would decode each strip again from its start.
            if (p > 0 && m_rowByRow) {
                plane.file = std::make_unique<TiffReaderFile>(TiffReaderFile{m_descriptor, 0});
                plane.own.reset(tiffReaderPlaneHandle(m_tiff, plane.file.get(), m_path, &m_message));
                plane.tiff = plane.own.get();
                if (!plane.tiff)
                    return false;
            }
        }
        return true;
    }

    // Where the samples of a row of a block decoded at once begin (a first row of a group).
    tmsize_t rowAt(quint32 row) const { return tmsize_t(row / m_group) * tmsize_t(m_groupBytes); }

    // Room for the samples of a block decoded at once, or of the rows converted at once.
    bool holdSamples(qint64 bytes)
    {
        if (qint64(m_planes.size()) * bytes > ETTiffReader::kMaxAllocation) {
            m_message = "a strip or tile larger than the reader takes";
            return false;
        }
        try {
            for (TiffReaderPlane &plane : m_planes)
                plane.samples.resize(size_t(bytes));
        } catch (const std::bad_alloc &) {
            m_message = "no memory for a strip or tile";
            return false;
        }
        return true;
    }

    // libtiff's conversion of the samples from `at` on of rows (of width pixels) into raster
    // rows. A row (or a row of YCbCr blocks) at a time: where a tile is cut at the picture's
    // edge, some of libtiff's conversions step to the next row by too little.
    void convert(quint32 *into, quint32 y, quint32 width, quint32 rows, tmsize_t at)
    {
        const int32_t fromskew = int32_t(m_blockWidth - width);
        for (quint32 row = 0; row < rows; row += m_group) {
            const quint32 count = qMin(m_group, rows - row);
            quint32 *colours = into + size_t(row) * width;
            const auto samplesOf = [&](int p) { return m_planes[size_t(p)].samples.data() + at + rowAt(row); };
            if (m_contig) {
                m_rgba.put.contig(&m_rgba, colours, 0, y + row, width, count, fromskew, 0, samplesOf(0));
                continue;
            }
            unsigned char *red = samplesOf(0);
            unsigned char *green = m_colourPlanes > 1 ? samplesOf(1) : red;
            unsigned char *blue = m_colourPlanes > 1 ? samplesOf(2) : red;
            m_rgba.put.separate(&m_rgba, colours, 0, y + row, width, count, fromskew, 0, red, green, blue,
                                m_extraPlane ? samplesOf(m_colourPlanes) : nullptr);
        }
    }

    bool readTiles(ETPictureBands &bands)
    {
        if (!holdSamples(m_blockBytes))
            return false;
        for (quint32 top = 0; top < m_layout.height; top += m_blockHeight) {
            const quint32 rows = qMin(m_blockHeight, m_layout.height - top);
            for (quint32 left = 0; left < m_layout.width; left += m_blockWidth) {
                const quint32 width = qMin(m_blockWidth, m_layout.width - left);
                for (TiffReaderPlane &plane : m_planes) {
                    const quint32 tile = TIFFComputeTile(m_tiff, left, top, 0, plane.sample);
                    tiffReaderBlockHook()(tile);
                    if (TIFFReadEncodedTile(m_tiff, tile, plane.samples.data(), m_blockBytes) < 0)
                        return false;
                }
                for (quint32 done = 0; done < rows; done += m_chunk) {
                    const quint32 count = qMin(m_chunk, rows - done);
                    convert(m_raster.data(), top + done, width, count, rowAt(done));
                    for (quint32 row = 0; row < count; ++row) {
                        tiffReaderRasterRow(m_raster.data() + size_t(row) * width, bands.nextRow(), width,
                                            m_rasterAlpha, m_layout.alphaKept);
                        bands.passRowDone(int(top + done + row), int(left), 1, int(width));
                    }
                }
            }
        }
        return true;
    }

    bool readStrips(ETPictureBands &bands)
    {
        // Where a row of YCbCr blocks does not divide into libtiff's rows, only the whole
        // strip holds them.
        const bool groupsDivide = qint64(m_lineBytes) * m_group == m_groupBytes;
        bool wholeStrips = false;
        for (quint32 top = 0; top < m_layout.height; top += m_blockHeight) {
            const quint32 rows = qMin(m_blockHeight, m_layout.height - top);
            // A strip whose rows end inside a row of YCbCr blocks, or of a codec that gives no
            // rows, is decoded at once.
            const bool whole = !m_rowByRow || !groupsDivide || rows % m_group != 0;
            if (whole != wholeStrips || m_planes[0].samples.empty()) {
                if (!holdSamples(whole ? m_blockBytes : tmsize_t(m_chunk) * m_lineBytes))
                    return false;
                wholeStrips = whole;
            }
            for (TiffReaderPlane &plane : m_planes) {
                const quint32 strip = TIFFComputeStrip(m_tiff, top, plane.sample);
                tiffReaderBlockHook()(strip);
                if (whole && TIFFReadEncodedStrip(m_tiff, strip, plane.samples.data(), m_blockBytes) < 0)
                    return false;
            }
            for (quint32 done = 0; done < rows; done += m_chunk) {
                const quint32 count = qMin(m_chunk, rows - done);
                if (!whole && !readRows(top + done, count))
                    return false;
                auto *into = m_inPlace ? reinterpret_cast<quint32 *>(bands.nextRow()) : m_raster.data();
                convert(into, top + done, m_layout.width, count, whole ? rowAt(done) : 0);
                for (quint32 row = 0; row < count; ++row) {
                    tiffReaderRasterRow(into + size_t(row) * m_layout.width, bands.nextRow(), m_layout.width,
                                        m_rasterAlpha, m_layout.alphaKept);
                    bands.rowDone();
                }
            }
        }
        return true;
    }

    // The samples of so many rows from the first on, of every plane, as they come.
    bool readRows(quint32 first, quint32 count)
    {
        for (TiffReaderPlane &plane : m_planes) {
            for (quint32 row = 0; row < count; ++row) {
                if (TIFFReadScanline(plane.tiff, plane.samples.data() + tmsize_t(row) * m_lineBytes, first + row,
                                     plane.sample)
                    < 0)
                    return false;
            }
        }
        return true;
    }

    TIFF *m_tiff;
    int m_descriptor;
    const QString &m_path;
    const TiffLayout &m_layout;
    QByteArray &m_message;
    TIFFRGBAImage m_rgba = {};
    bool m_begun = false;
    bool m_tiled = false;
    bool m_contig = true;
    bool m_extraPlane = false;
    bool m_alpha = false;
    TiffRasterAlpha m_rasterAlpha = RasterOpaque;
    int m_colourPlanes = 1;
    bool m_rowByRow = false;
    quint32 m_blockWidth = 0;
    quint32 m_blockHeight = 0;
    tmsize_t m_lineBytes = 0;
    tmsize_t m_blockBytes = 0;
    quint32 m_group = 1;
    qint64 m_groupBytes = 0;
    std::vector<TiffReaderPlane> m_planes;
    bool m_inPlace = false;
    quint32 m_chunk = 1;
    std::vector<quint32> m_raster;
};

} // namespace

QImage ETTiffReader::read(FILE *file, const QString &path, const QSize &fitInto, QSize *fullSize, Outcome *outcome,
                          PictureFileAlpha alpha)
{
    if (outcome)
        *outcome = Unreadable;
    tiffReaderQuietLibrary();
    QByteArray message;
    TiffReaderFile source{::fileno(file), 0};
    TIFF *tiff = tiffReaderOpen(&source, path, &message);
    if (!tiff) {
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
                                               : TiffRgbaReader(tiff, source.descriptor, path, layout, message)
                                                     .read(fitInto, unsupported);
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

void ETTiffReader::setDecodeHookForTests(const std::function<void(quint32)> &hook)
{
    tiffReaderBlockHook().set(hook);
}

QString ETTiffReader::libraryVersion()
{
    // "LIBTIFF, Version 4.5.0" and the copyright lines.
    const QString text = QString::fromLatin1(TIFFGetVersion());
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    return first.section(QStringLiteral("Version "), 1).trimmed();
}
