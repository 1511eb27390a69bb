/*
 * Decodes JPEG 2000 pictures into 32-bit images and encodes images back, driving OpenJPEG through
 * stream callbacks: a stdio file when reading, a growing byte array when writing. Every read goes
 * through one header step, which detects the format, checks the size marker against the bounds,
 * and only then creates the codec and stream. The size queries stop there, while a full read goes
 * on to choose a reduction, decode and convert the samples. One handle struct holds the library
 * objects and the file, so any early return releases what was made so far.
 */
#include "platform/jpegcodec/etjpeg2000.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include <openjpeg.h>

namespace {

// The buffer size the library gives each stream, for reading and writing alike, so that many small
// accesses to the code stream become few callbacks.
constexpr OPJ_SIZE_T kJpeg2000StreamChunk = 64 * 1024;

// OpenJPEG talks through callbacks; it prints nothing unless asked.
void jpeg2000Quiet(const char *, void *) {}

// OpenJPEG takes a count of -1, not 0, as the end of the stream, so an empty read is translated; a
// short read returns the bytes it got.
OPJ_SIZE_T jpeg2000FileRead(void *buffer, OPJ_SIZE_T count, void *data)
{
    const size_t read = std::fread(buffer, 1, count, static_cast<FILE *>(data));
    return read == 0 ? OPJ_SIZE_T(-1) : read;
}

// Returns the distance skipped, or -1 on failure, as the library expects. The skip is relative to
// the current position, while the seek callback takes offsets from the file's start.
OPJ_OFF_T jpeg2000FileSkip(OPJ_OFF_T count, void *data)
{
    FILE *file = static_cast<FILE *>(data);
    return ::fseeko(file, off_t(count), SEEK_CUR) == 0 ? count : -1;
}

OPJ_BOOL jpeg2000FileSeek(OPJ_OFF_T offset, void *data)
{
    return ::fseeko(static_cast<FILE *>(data), off_t(offset), SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

// The growing file of an encode and the place of the next write. The position can lie before the
// end, because the encoder goes back to fill in lengths it learns late, such as that of the JP2
// code stream box.
struct Jpeg2000Output
{
    QByteArray bytes;
    qsizetype position = 0;
};

// Grows the array only when the write passes its end, so bytes written after a seek back replace
// old ones. With 100 bytes held and the position at 40, writing 8 changes bytes 40 to 47 and the
// size stays 100.
OPJ_SIZE_T jpeg2000BufferWrite(void *buffer, OPJ_SIZE_T count, void *data)
{
    auto *out = static_cast<Jpeg2000Output *>(data);
    if (out->bytes.size() < out->position + qsizetype(count))
        out->bytes.resize(out->position + qsizetype(count));
    std::memcpy(out->bytes.data() + out->position, buffer, count);
    out->position += qsizetype(count);
    return count;
}

// A skip past the end fills the gap with zeros, so that the bytes exist even if nothing is written
// there later.
OPJ_OFF_T jpeg2000BufferSkip(OPJ_OFF_T count, void *data)
{
    auto *out = static_cast<Jpeg2000Output *>(data);
    out->position += qsizetype(count);
    if (out->bytes.size() < out->position)
        out->bytes.resize(out->position, '\0');
    return count;
}

OPJ_BOOL jpeg2000BufferSeek(OPJ_OFF_T offset, void *data)
{
    auto *out = static_cast<Jpeg2000Output *>(data);
    out->position = qsizetype(offset);
    if (out->bytes.size() < out->position)
        out->bytes.resize(out->position, '\0');
    return OPJ_TRUE;
}

// Owner of everything one read or write acquires. Each member may still be null when the struct
// goes, and the stream is destroyed before the file that its callbacks use.
struct Jpeg2000Handles
{
    FILE *file = nullptr;
    // Set to false when the caller lends the file, which then stays open after the destructor.
    bool ownsFile = true;
    opj_codec_t *codec = nullptr;
    opj_stream_t *stream = nullptr;
    opj_image_t *image = nullptr;

    ~Jpeg2000Handles()
    {
        if (image)
            opj_image_destroy(image);
        if (stream)
            opj_stream_destroy(stream);
        if (codec)
            opj_destroy_codec(codec);
        if (file && ownsFile)
            closePictureFile(file);
    }
};

void jpeg2000Silence(opj_codec_t *codec)
{
    opj_set_info_handler(codec, jpeg2000Quiet, nullptr);
    opj_set_warning_handler(codec, jpeg2000Quiet, nullptr);
    opj_set_error_handler(codec, jpeg2000Quiet, nullptr);
}

// A sample brought to 8 bits.
int jpeg2000Sample(const opj_image_comp_t &component, int x, int y, int ratioX, int ratioY)
{
    // A subsampled component holds one sample for several pixels: with a ratio of 2, pixels 4 and
    // 5 both read column 2. The limit to the last column and row keeps the index inside components
    // smaller than the ratio implies.
    const int cx = std::min(x / ratioX, int(component.w) - 1);
    const int cy = std::min(y / ratioY, int(component.h) - 1);
    int value = component.data[qsizetype(cy) * component.w + cx];
    const int precision = int(component.prec);
    // Signed samples are centred on zero; adding half the range moves them to start at 0, so at 8
    // bits -128 to 127 becomes 0 to 255.
    if (component.sgnd)
        value += 1 << (precision - 1);
    // Deeper samples lose their low bits (12 bits: 4095 >> 4 is 255), while shallower ones are
    // stretched so that their maximum reaches 255 (4 bits: 7 becomes 7 * 255 / 15 = 119).
    if (precision > 8)
        value >>= precision - 8;
    else if (precision < 8)
        value = value * 255 / ((1 << precision) - 1);
    return std::clamp(value, 0, 255);
}

// Needs a picture that passed jpeg2000UsableComponents. The first component sets the image size;
// one or two components give grey from the first, and three or more give colour from the first
// three, the rest being ignored.
QImage jpeg2000ToImage(const opj_image_t &picture)
{
    const opj_image_comp_t *comps = picture.comps;
    const int width = int(comps[0].w);
    const int height = int(comps[0].h);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const bool colour = picture.numcomps >= 3;
    // Only a picture declared as SYCC is converted; three components in any other colour space are
    // taken as red, green and blue.
    const bool ycc = colour && picture.color_space == OPJ_CLRSPC_SYCC;
    int ratios[3][2];
    for (int c = 0; c < (colour ? 3 : 1); ++c) {
        // Sampling steps are taken relative to the first component: steps of 1 and 2 give a ratio
        // of 2. The inner limit prevents a division by zero, the outer one a ratio of 0 when a
        // component is finer than the first.
        ratios[c][0] = std::max(1, int(comps[c].dx / std::max(1u, comps[0].dx)));
        ratios[c][1] = std::max(1, int(comps[c].dy / std::max(1u, comps[0].dy)));
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int first = jpeg2000Sample(comps[0], x, y, ratios[0][0], ratios[0][1]);
            if (!colour) {
                line[x] = qRgb(first, first, first);
                continue;
            }
            const int second = jpeg2000Sample(comps[1], x, y, ratios[1][0], ratios[1][1]);
            const int third = jpeg2000Sample(comps[2], x, y, ratios[2][0], ratios[2][1]);
            if (!ycc) {
                line[x] = qRgb(first, second, third);
                continue;
            }
            // Chroma is neutral at 128, and adding 0.5 rounds the truncating conversion. Luminance
            // 100 with Cb 128 and Cr 228 gives red 240, green 29 and blue 100.
            const double cb = second - 128.0;
            const double cr = third - 128.0;
            line[x] = qRgb(std::clamp(int(first + 1.402 * cr + 0.5), 0, 255),
                           std::clamp(int(first - 0.344136 * cb - 0.714136 * cr + 0.5), 0, 255),
                           std::clamp(int(first + 1.772 * cb + 0.5), 0, 255));
        }
    }
    return image;
}

// Checks just the components that jpeg2000ToImage will read, by the same rule of three or one. A
// precision of 1 to 31 keeps the shifts in jpeg2000Sample within an int and its divisor above
// zero.
bool jpeg2000UsableComponents(const opj_image_t &picture)
{
    if (picture.numcomps < 1 || !picture.comps)
        return false;
    const OPJ_UINT32 used = picture.numcomps >= 3 ? 3 : 1;
    for (OPJ_UINT32 c = 0; c < used; ++c) {
        const opj_image_comp_t &component = picture.comps[c];
        if (!component.data || component.w == 0 || component.h == 0 || component.prec < 1 || component.prec > 31)
            return false;
    }
    return true;
}

// The number in count bytes, the most significant first.
quint32 jpeg2000BigEndian(const unsigned char *bytes, int count)
{
    // Holds at most four bytes; 00 00 01 2C gives 300. Longer numbers are put together from two
    // calls.
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Moves the file to the code stream inside a JP2 file: the contents of its "jp2c" box.
bool jpeg2000SeekCodestream(FILE *file, off_t length)
{
    // Limits the walk through a file made of very many tiny boxes.
    constexpr int maxBoxes = 1000;
    off_t at = 0;
    for (int box = 0; box < maxBoxes && at + 8 <= length; ++box) {
        unsigned char header[16];
        if (::fseeko(file, at, SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8)
            return false;
        // A box starts with a 32-bit length, which counts the header too, and a four-byte type.
        // Length 1 means that a 64-bit length follows, making the header 16 bytes; length 0 means
        // that the box runs to the end of the file.
        quint64 boxLength = jpeg2000BigEndian(header, 4);
        off_t contents = at + 8;
        if (boxLength == 1) {
            if (std::fread(header + 8, 1, 8, file) != 8)
                return false;
            boxLength = (quint64(jpeg2000BigEndian(header + 8, 4)) << 32) | jpeg2000BigEndian(header + 12, 4);
            contents += 8;
        } else if (boxLength == 0) {
            boxLength = quint64(length - at);
        }
        // Tested before the length is checked, so a code stream box that claims more bytes than
        // the file has is still found.
        if (std::memcmp(header + 4, "jp2c", 4) == 0)
            return ::fseeko(file, contents, SEEK_SET) == 0;
        // A length below the header's own size would stall the walk or land inside the header, and
        // one beyond the file would leave it. Comparing with the remaining bytes avoids adding an
        // unchecked 64-bit length to the offset.
        if (boxLength < quint64(contents - at) || boxLength > quint64(length - at))
            return false;
        at += off_t(boxLength);
    }
    return false;
}

// OpenJPEG keeps coding parameters for every tile from the header on, some kilobytes each,
// and a 200-byte stream may announce 65535 tiles of one pixel. The tile grid and the picture's
// size, which its bytes must be able to describe, are taken from the size marker before the
// library sees the stream.
bool jpeg2000WithinBounds(FILE *file, ETJpeg2000::Format format, off_t length, const QString &path)
{
    // A bare code stream needs no search: the caller has already placed the file at its start.
    if (format == ETJpeg2000::Jp2 && !jpeg2000SeekCodestream(file, length))
        return false;
    // SOC, then SIZ: marker, length, capabilities, then eight 32-bit sizes and offsets.
    unsigned char siz[4 + 2 + 2 + 32];
    if (std::fread(siz, 1, sizeof siz, file) != sizeof siz || std::memcmp(siz, "\xFF\x4F\xFF\x51", 4) != 0)
        return false;
    // These are the far edges of the reference grid, not the picture's size, which is what remains
    // after the image offset is subtracted.
    const quint64 width = jpeg2000BigEndian(siz + 8, 4);
    const quint64 height = jpeg2000BigEndian(siz + 12, 4);
    const quint64 tileWidth = jpeg2000BigEndian(siz + 24, 4);
    const quint64 tileHeight = jpeg2000BigEndian(siz + 28, 4);
    const quint64 tileOffsetX = jpeg2000BigEndian(siz + 32, 4);
    const quint64 tileOffsetY = jpeg2000BigEndian(siz + 36, 4);
    // Ensures that the tile count below neither divides by zero nor wraps around in its unsigned
    // subtraction.
    if (tileWidth == 0 || tileHeight == 0 || tileOffsetX >= width || tileOffsetY >= height)
        return false;
    const quint64 imageOffsetX = jpeg2000BigEndian(siz + 16, 4);
    const quint64 imageOffsetY = jpeg2000BigEndian(siz + 20, 4);
    if (imageOffsetX >= width || imageOffsetY >= height)
        return false;
    // QSize holds ints, so a larger claim is capped at INT_MAX instead of turning negative.
    const QSize picture(int(std::min<quint64>(width - imageOffsetX, INT_MAX)),
                        int(std::min<quint64>(height - imageOffsetY, INT_MAX)));
    if (!pictureFileWithinBound(path, picture, qint64(length)))
        return false;
    // Each direction rounds up, since a partly filled tile counts: 1000 wide with tiles of 300
    // gives 1299 / 300 = 4. The 64-bit type holds the product of two 32-bit counts.
    const quint64 tiles = ((width - tileOffsetX + tileWidth - 1) / tileWidth)
                          * ((height - tileOffsetY + tileHeight - 1) / tileHeight);
    if (tiles > quint64(ETJpeg2000::kMaxTiles)) {
        ETUnusableFileLog::report(path,
                                  QStringLiteral("%1: %2 tiles, more than the %3 tiles a JPEG 2000 picture may have")
                                      .arg(path, QString::number(tiles), QString::number(ETJpeg2000::kMaxTiles)),
                                  lumoPlatform);
        return false;
    }
    // The library parses from the first byte, boxes included, so the file goes back to its start.
    return ::fseeko(file, 0, SEEK_SET) == 0;
}

// Reads the stream's main header into the handles, from the handles' file or else from the
// file opened at the path.
bool jpeg2000ReadHeader(const QString &path, Jpeg2000Handles &h)
{
    if (!h.file)
        h.file = openPictureFileForReading(path);
    if (!h.file || ::fseeko(h.file, 0, SEEK_SET) != 0)
        return false;
    QByteArray head(12, '\0');
    // Cut to the bytes really read, so that the zeros of the initial fill are never compared as
    // file content.
    head.truncate(qsizetype(std::fread(head.data(), 1, size_t(head.size()), h.file)));
    const ETJpeg2000::Format format = ETJpeg2000::formatOf(head);
    if (format == ETJpeg2000::NoJpeg2000 || ::fseeko(h.file, 0, SEEK_END) != 0)
        return false;
    const off_t length = ::ftello(h.file);
    if (length <= 0 || ::fseeko(h.file, 0, SEEK_SET) != 0 || !jpeg2000WithinBounds(h.file, format, length, path))
        return false;

    h.codec = opj_create_decompress(format == ETJpeg2000::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!h.codec)
        return false;
    // Done before the setup and header calls, which may already report messages.
    jpeg2000Silence(h.codec);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(h.codec, &parameters))
        return false;
    h.stream = opj_stream_create(kJpeg2000StreamChunk, OPJ_TRUE);
    if (!h.stream)
        return false;
    // No release function is given, so destroying the stream leaves the file to the handles or the
    // lender.
    opj_stream_set_user_data(h.stream, h.file, nullptr);
    // The library works out how many bytes are left from this length; the callbacks alone do not
    // tell it.
    opj_stream_set_user_data_length(h.stream, OPJ_UINT64(length));
    opj_stream_set_read_function(h.stream, jpeg2000FileRead);
    opj_stream_set_skip_function(h.stream, jpeg2000FileSkip);
    opj_stream_set_seek_function(h.stream, jpeg2000FileSeek);
    // Requiring a non-empty extent lets jpeg2000FullSize subtract unsigned values without
    // wrapping.
    return opj_read_header(h.stream, h.codec, &h.image) && h.image && h.image->x1 > h.image->x0
           && h.image->y1 > h.image->y0;
}

QSize jpeg2000FullSize(const opj_image_t &image)
{
    return QSize(int(std::min<OPJ_UINT32>(image.x1 - image.x0, INT_MAX)),
                 int(std::min<OPJ_UINT32>(image.y1 - image.y0, INT_MAX)));
}

} // namespace

ETJpeg2000::Format ETJpeg2000::formatOf(const QByteArray &head)
{
    static const QByteArray codestream("\xFF\x4F\xFF\x51", 4);
    // The length is passed explicitly because the signature contains zero bytes, at which a plain
    // C string would end. A head shorter than the signature cannot match.
    static const QByteArray signature("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);
    if (head.startsWith(codestream))
        return Codestream;
    if (head.startsWith(signature))
        return Jp2;
    return NoJpeg2000;
}

QSize ETJpeg2000::readSize(const QString &path)
{
    Jpeg2000Handles h;
    return jpeg2000ReadHeader(path, h) ? jpeg2000FullSize(*h.image) : QSize();
}

QSize ETJpeg2000::readSize(FILE *file, const QString &path)
{
    Jpeg2000Handles h;
    h.file = file;
    h.ownsFile = false;
    // The null test comes first because jpeg2000ReadHeader would otherwise open the path itself,
    // and with ownsFile false nothing would close that file. The lent file's position is changed.
    return file && jpeg2000ReadHeader(path, h) ? jpeg2000FullSize(*h.image) : QSize();
}

QImage ETJpeg2000::read(const QString &path, int reduction, QSize *fullSize)
{
    Jpeg2000Handles h;
    if (!jpeg2000ReadHeader(path, h))
        return QImage();
    const QSize full = jpeg2000FullSize(*h.image);
    if (fullSize)
        *fullSize = full;
    // Counts the full size as one level, so 6 resolutions allow reductions of 0 to 5. Without the
    // stream's information it stays 1, and the picture is decoded in full.
    int levels = 1;
    if (opj_codestream_info_v2_t *info = opj_get_cstr_info(h.codec)) {
        if (info->m_default_tile_info.tccp_info)
            levels = int(info->m_default_tile_info.tccp_info[0].numresolutions);
        opj_destroy_cstr_info(&info);
    }
    reduction = std::clamp(reduction, 0, std::max(0, levels - 1));
    // The bound applies to the reduced size: 16384 x 16384 is too big in full, but at reduction 1
    // it is 8192 x 8192, exactly kMaxPixels, and passes.
    const qint64 pixels = qint64(full.width() >> reduction) * qint64(full.height() >> reduction);
    if (pixels > kMaxPixels || h.image->numcomps > OPJ_UINT32(kMaxComponents)) {
        ETUnusableFileLog::report(path,
                                  QStringLiteral("%1: %2 x %3 pixels in %4 components, more than the %5 pixels and %6 "
                                                 "components a JPEG 2000 picture may have")
                                      .arg(path, QString::number(full.width()), QString::number(full.height()),
                                           QString::number(h.image->numcomps), QString::number(kMaxPixels),
                                           QString::number(kMaxComponents)),
                                  lumoPlatform);
        return QImage();
    }
    // The factor has to be set after the header is read and before decoding starts.
    if (reduction > 0 && !opj_set_decoded_resolution_factor(h.codec, OPJ_UINT32(reduction)))
        return QImage();
    // Both steps must succeed, so a stream that fails only while being finished gives a null image
    // too.
    if (!opj_decode(h.codec, h.stream, h.image) || !opj_end_decompress(h.codec, h.stream))
        return QImage();
    if (!jpeg2000UsableComponents(*h.image))
        return QImage();
    return jpeg2000ToImage(*h.image);
}

QByteArray ETJpeg2000::write(const QImage &source, Format format, int compressionRatio)
{
    // Widening the first factor keeps the product from overflowing an int.
    if (source.isNull() || format == NoJpeg2000 || qint64(source.width()) * source.height() > kMaxPixels)
        return QByteArray();
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();

    // Declared before the handles: the stream writes into it until they are gone.
    Jpeg2000Output output;
    opj_image_cmptparm_t components[3];
    std::memset(components, 0, sizeof components);
    for (opj_image_cmptparm_t &component : components) {
        component.dx = 1;
        component.dy = 1;
        component.w = OPJ_UINT32(width);
        component.h = OPJ_UINT32(height);
        component.prec = 8;
        component.sgnd = 0;
    }
    Jpeg2000Handles h;
    h.image = opj_image_create(3, components, OPJ_CLRSPC_SRGB);
    if (!h.image)
        return QByteArray();
    // Creating the image sizes the component planes but leaves the picture's extent to the caller,
    // and the encoder takes the size from it.
    h.image->x0 = 0;
    h.image->y0 = 0;
    h.image->x1 = OPJ_UINT32(width);
    h.image->y1 = OPJ_UINT32(height);
    // The library keeps each colour in its own plane of ints without row padding, so the index
    // uses the width and not the bytes per line.
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        const qsizetype row = qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            h.image->comps[0].data[row + x] = qRed(line[x]);
            h.image->comps[1].data[row + x] = qGreen(line[x]);
            h.image->comps[2].data[row + x] = qBlue(line[x]);
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Makes the encoder distribute the data by the rate set below, for the single quality layer.
    parameters.cp_disto_alloc = 1;
    parameters.tcp_mct = 1;
    // A ratio of 20 asks for about a twentieth of the raw size and uses the irreversible wavelet.
    // Rate 0 means no limit, which with the default reversible wavelet loses nothing.
    if (compressionRatio > 1) {
        parameters.tcp_rates[0] = float(compressionRatio);
        parameters.irreversible = 1;
    } else {
        parameters.tcp_rates[0] = 0;
    }
    // Every resolution level halves the picture; a small one has fewer of them.
    while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > std::min(width, height))
        --parameters.numresolution;

    h.codec = opj_create_compress(format == Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!h.codec)
        return QByteArray();
    jpeg2000Silence(h.codec);
    if (!opj_setup_encoder(h.codec, &parameters, h.image))
        return QByteArray();
    h.stream = opj_stream_create(kJpeg2000StreamChunk, OPJ_FALSE);
    if (!h.stream)
        return QByteArray();
    opj_stream_set_user_data(h.stream, &output, nullptr);
    opj_stream_set_write_function(h.stream, jpeg2000BufferWrite);
    opj_stream_set_skip_function(h.stream, jpeg2000BufferSkip);
    opj_stream_set_seek_function(h.stream, jpeg2000BufferSeek);
    // The three calls must run in this order, and the bytes are handed out only when all succeed,
    // so a partial file never reaches the caller.
    if (!opj_start_compress(h.codec, h.image, h.stream) || !opj_encode(h.codec, h.stream)
        || !opj_end_compress(h.codec, h.stream))
        return QByteArray();
    return output.bytes;
}

QString ETJpeg2000::libraryVersion()
{
    return QString::fromLatin1(opj_version());
}
