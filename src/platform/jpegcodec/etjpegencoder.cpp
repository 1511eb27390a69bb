#include "platform/jpegcodec/etjpegencoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

// Tables K.1 and K.2 of the JPEG standard (ITU-T T.81), in natural order: libjpeg scales these for
// its quality settings too, but does not export them.
constexpr unsigned int kJpegEncoderLuminanceTable[DCTSIZE2] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr unsigned int kJpegEncoderChrominanceTable[DCTSIZE2] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

constexpr int kJpegEncoderMaxSide = 65500;
constexpr int kJpegEncoderMaxScale = 5000;

struct JpegEncoderErrorManager
{
    jpeg_error_mgr manager; // first: the library hands back a pointer to it
    std::jmp_buf jump;
};

void jpegEncoderErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegEncoderErrorManager *>(info->err)->jump, 1);
}

void jpegEncoderSilentOutput(j_common_ptr) {}

// The (horizontal, vertical) sampling factors of the luminance component per subsampling.
constexpr int kJpegEncoderSampling[4][2] = {{1, 1}, {2, 1}, {2, 2}, {4, 1}};

// The library leaves by a long jump on errors, so this function holds nothing with a
// destructor: the caller owns the image rows and frees the output buffer.
bool jpegEncoderRun(jpeg_compress_struct *info, JpegEncoderErrorManager *error, const QImage &rgb,
                    int luminanceScale, int chrominanceScale, int subsampling, const QByteArray &exif,
                    unsigned char **output, unsigned long *outputSize)
{
    if (setjmp(error->jump)) {
        jpeg_destroy_compress(info);
        return false;
    }
    jpeg_create_compress(info);
    jpeg_mem_dest(info, output, outputSize);
    info->image_width = JDIMENSION(rgb.width());
    info->image_height = JDIMENSION(rgb.height());
    if (rgb.format() == QImage::Format_RGB32) {
        // The library reads the 32-bit rows as they are, as it would the same colours in RGB888.
        info->input_components = 4;
        info->in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    } else {
        info->input_components = 3;
        info->in_color_space = JCS_RGB;
    }
    jpeg_set_defaults(info);
    jpeg_add_quant_table(info, 0, kJpegEncoderLuminanceTable, luminanceScale, TRUE);
    jpeg_add_quant_table(info, 1, kJpegEncoderChrominanceTable, chrominanceScale, TRUE);
    info->comp_info[0].h_samp_factor = kJpegEncoderSampling[subsampling][0];
    info->comp_info[0].v_samp_factor = kJpegEncoderSampling[subsampling][1];
    for (int c = 1; c < 3; ++c) {
        info->comp_info[c].h_samp_factor = 1;
        info->comp_info[c].v_samp_factor = 1;
    }
    info->dct_method = JDCT_ISLOW;
    info->optimize_coding = TRUE;
    jpeg_start_compress(info, TRUE);
    if (!exif.isEmpty())
        jpeg_write_marker(info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.constData()),
                          unsigned(exif.size()));
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    jpeg_destroy_compress(info);
    return true;
}

} // namespace

ETJpegEncoder::ETJpegEncoder()
{
    setQuality(75);
}

void ETJpegEncoder::setQuality(int quality)
{
    const int scale = jpeg_quality_scaling(std::clamp(quality, 1, 100));
    m_luminanceScale = scale;
    m_chrominanceScale = scale;
}

void ETJpegEncoder::setFactors(int luminanceFactor, int chrominanceFactor)
{
    m_luminanceScale = scaleForFactor(luminanceFactor);
    m_chrominanceScale = scaleForFactor(chrominanceFactor);
}

int ETJpegEncoder::scaleForFactor(int factor)
{
    return std::clamp(factor * 4, 1, kJpegEncoderMaxScale);
}

void ETJpegEncoder::setSubsampling(int subsampling)
{
    m_subsampling = std::clamp(subsampling, int(Subsampling444), int(Subsampling411));
}

void ETJpegEncoder::setExifSegment(const QByteArray &segment)
{
    m_exifSegment = segment;
}

QByteArray ETJpegEncoder::encode(const QImage &image) const
{
    if (image.isNull() || image.width() > kJpegEncoderMaxSide || image.height() > kJpegEncoderMaxSide)
        return QByteArray();
    // A segment's 16-bit length counts itself.
    if (m_exifSegment.size() > 65533)
        return QByteArray();
    // RGB32 goes in as it is; other formats (an alpha channel among them) as Qt converts them.
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return QByteArray();
    jpeg_compress_struct info{};
    JpegEncoderErrorManager error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegEncoderErrorExit;
    error.manager.output_message = jpegEncoderSilentOutput;
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    const bool written = jpegEncoderRun(&info, &error, rgb, m_luminanceScale, m_chrominanceScale, m_subsampling,
                                        m_exifSegment, &output, &outputSize);
    QByteArray result;
    if (written && output)
        result = QByteArray(reinterpret_cast<const char *>(output), qsizetype(outputSize));
    std::free(output);
    return result;
}
