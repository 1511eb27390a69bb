#include "platform/jpegcodec/etjpeg.h"

#include "platform/jpegcodec/etpicturefile.h"

#include <QDebug>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

struct ETJpegErrorManager
{
    jpeg_error_mgr manager; // first: the library hands back a pointer to it
    std::jmp_buf jump;
};

void etJpegErrorExit(j_common_ptr info)
{
    // An unsupported marker is passed over: when this returns, the library goes on with the
    // next marker.
    if (info->err->msg_code == JERR_UNKNOWN_MARKER) {
        info->err->msg_code = 0;
        return;
    }
    std::longjmp(reinterpret_cast<ETJpegErrorManager *>(info->err)->jump, 1);
}

void etJpegSilentOutput(j_common_ptr) {}

// The byte order of QImage::Format_ARGB32 in memory.
constexpr J_COLOR_SPACE kETJpegArgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

} // namespace

// The library reports fatal errors by a long jump back into the function that called it;
// each step that calls the library is therefore a function of its own that holds no object
// with a destructor.
struct ETJpeg::Private
{
    QString fileName;
    jpeg_decompress_struct info{};
    ETJpegErrorManager error{};
    bool created = false;
    FILE *file = nullptr;
    int scaleDenominator = 1;
    bool cmykSamples = false;
    bool accurate = false;

    bool storedCmyk() const { return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK; }
    bool decodesCmyk() const { return cmykSamples && storedCmyk(); }

    bool create()
    {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = etJpegErrorExit;
        error.manager.output_message = etJpegSilentOutput;
        if (setjmp(error.jump))
            return false;
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = kMaxLibraryMemory;
        return true;
    }

    bool readHeader()
    {
        if (setjmp(error.jump))
            return false;
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        return true;
    }

    bool prepare()
    {
        if (setjmp(error.jump))
            return false;
        info.out_color_space = decodesCmyk() ? JCS_CMYK : kETJpegArgb32;
        info.scale_num = 1;
        info.scale_denom = unsigned(scaleDenominator);
        info.dct_method = accurate ? JDCT_ISLOW : JDCT_IFAST;
        info.do_fancy_upsampling = accurate ? TRUE : FALSE;
        info.do_block_smoothing = FALSE;
        info.quantize_colors = FALSE;
        jpeg_calc_output_dimensions(&info);
        return true;
    }

    bool start()
    {
        if (setjmp(error.jump))
            return false;
        return jpeg_start_decompress(&info) && info.output_components == 4;
    }

    bool readRows(uchar *bits, qsizetype bytesPerLine)
    {
        if (setjmp(error.jump))
            return false;
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = bits + qsizetype(info.output_scanline) * bytesPerLine;
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                return false;
            // Adobe's writers store CMYK inverted and say so by their marker.
            if (decodesCmyk() && info.saw_Adobe_marker) {
                for (JDIMENSION i = 0; i < info.output_width * 4; ++i)
                    row[i] = JSAMPLE(255 - row[i]);
            }
        }
        jpeg_finish_decompress(&info);
        return true;
    }

    void abort()
    {
        if (created)
            jpeg_abort_decompress(&info);
    }
};

ETJpeg::ETJpeg(const QString &fileName) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    d->created = d->create();
}

ETJpeg::~ETJpeg()
{
    close();
    if (d->created)
        jpeg_destroy_decompress(&d->info);
}

int ETJpeg::width() const
{
    return int(d->info.image_width);
}

int ETJpeg::height() const
{
    return int(d->info.image_height);
}

bool ETJpeg::isCmyk() const
{
    return d->storedCmyk();
}

void ETJpeg::setScaleDenominator(int denominator)
{
    d->scaleDenominator = std::max(1, denominator);
}

void ETJpeg::setCmykSamples(bool samples)
{
    d->cmykSamples = samples;
}

void ETJpeg::setAccurate(bool accurate)
{
    d->accurate = accurate;
}

bool ETJpeg::readHeader()
{
    close();
    if (!d->created)
        return false;
    d->file = openPictureFileForReading(d->fileName);
    if (!d->file)
        return false;
    if (!d->readHeader()) {
        close();
        return false;
    }
    return true;
}

QImage ETJpeg::decode()
{
    if (!d->file)
        return QImage();
    if (!d->prepare()) {
        d->abort();
        return QImage();
    }
    const qint64 pixels = qint64(d->info.output_width) * qint64(d->info.output_height);
    if (pixels > kMaxPixels) {
        qWarning().noquote() << QStringLiteral("%1: %2 x %3 pixels, more than the %4 a picture may have")
                                    .arg(d->fileName)
                                    .arg(d->info.output_width)
                                    .arg(d->info.output_height)
                                    .arg(kMaxPixels);
        d->abort();
        return QImage();
    }
    if (!d->start()) {
        d->abort();
        return QImage();
    }
    QImage image(int(d->info.output_width), int(d->info.output_height), QImage::Format_ARGB32);
    if (image.isNull() || !d->readRows(image.bits(), image.bytesPerLine())) {
        d->abort();
        return QImage();
    }
    return image;
}

void ETJpeg::close()
{
    d->abort();
    if (d->file) {
        std::fclose(d->file);
        d->file = nullptr;
    }
}
