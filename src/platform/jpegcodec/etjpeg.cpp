#include "platform/jpegcodec/etjpeg.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"
#include "platform/picturebasics/etcmyk.h"
#include "platform/picturebasics/etlargeimage.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first; jerror.h after it lists the messages of the
// library's configuration (the arithmetic decoder's among them).
#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ETJpegErrorManager
{
    jpeg_error_mgr manager; // first: the library hands back a pointer to it
    std::jmp_buf jump;
    // The first warning that says the picture's data is corrupt or was needed beyond the
    // file's end; 0 for none.
    int damageCode = 0;
    char damageText[JMSG_LENGTH_MAX] = {};
    // The file ended without its closing marker; harmless when no data was missing.
    bool endedEarly = false;
    char endText[JMSG_LENGTH_MAX] = {};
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

// libjpeg goes on after these warnings and fills what it could not decode with grey; the
// picture it delivers is not the customer's photo.
bool etJpegIsDamage(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
        return true;
    default:
        return false;
    }
}

void etJpegEmitMessage(j_common_ptr info, int level)
{
    // Levels 0 and above are trace messages.
    if (level >= 0)
        return;
    auto *error = reinterpret_cast<ETJpegErrorManager *>(info->err);
    ++error->manager.num_warnings;
    const int code = error->manager.msg_code;
    if (code == JWRN_JPEG_EOF && !error->endedEarly) {
        error->endedEarly = true;
        error->manager.format_message(info, error->endText);
    } else if (error->damageCode == 0 && etJpegIsDamage(code)) {
        error->damageCode = code;
        error->manager.format_message(info, error->damageText);
    }
}

// Named once per file, however often it is read.
void etJpegLogDamage(const QString &fileName, const QString &reason)
{
    ETUnusableFileLog::report(
        fileName, QStringLiteral("%1: damaged JPEG data (%2), the picture is not used").arg(fileName, reason), lumoPlatform);
}

// The ink amounts the library decodes a CMYK picture to, as the colours they print.
QImage etJpegColoursOfCmyk(QImage samples)
{
    for (int y = 0; y < samples.height(); ++y) {
        uchar *p = samples.scanLine(y);
        auto *out = reinterpret_cast<QRgb *>(p);
        for (int x = 0; x < samples.width(); ++x, p += 4)
            out[x] = etRgbFromCmyk(p[0], p[1], p[2], p[3]);
    }
    samples.reinterpretAsFormat(QImage::Format_RGB32);
    return samples;
}

// The byte order of QImage::Format_RGB32 in memory; the library sets the unused byte to 0xFF,
// as the format wants it. Without an alpha channel the picture needs no conversion later.
constexpr J_COLOR_SPACE kETJpegRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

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
    bool damaged = false;

    bool storedCmyk() const { return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK; }
    bool decodesCmyk() const { return cmykSamples && storedCmyk(); }

    bool create()
    {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = etJpegErrorExit;
        error.manager.output_message = etJpegSilentOutput;
        error.manager.emit_message = etJpegEmitMessage;
        if (setjmp(error.jump))
            return false;
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = kMaxLibraryMemory;
        return true;
    }

    bool readHeader()
    {
        error.damageCode = 0;
        error.endedEarly = false;
        damaged = false;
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
        info.out_color_space = decodesCmyk() ? JCS_CMYK : kETJpegRgb32;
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
            // The rest of a damaged picture is grey: no use decoding it, however large the
            // frame header says the picture is.
            if (error.damageCode != 0) {
                damaged = true;
                return false;
            }
            // Adobe's writers store CMYK inverted and say so by their marker.
            if (decodesCmyk() && info.saw_Adobe_marker) {
                for (JDIMENSION i = 0; i < info.output_width * 4; ++i)
                    row[i] = JSAMPLE(255 - row[i]);
            }
        }
        // Every row is decoded now; a file that lacks only its closing marker is whole.
        damaged = error.damageCode != 0 || (error.endedEarly && scansMissing());
        if (damaged)
            return false;
        jpeg_finish_decompress(&info);
        return true;
    }

    // A progressive file brings each coefficient in scans of falling precision; one that
    // ended before the last of them is a blurred or grey picture. The library notes the
    // precision reached per coefficient, -1 for none.
    bool scansMissing() const
    {
        if (!info.progressive_mode || !info.coef_bits)
            return false;
        for (int component = 0; component < info.num_components; ++component) {
            for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
                if (info.coef_bits[component][coefficient] != 0)
                    return true;
            }
        }
        return false;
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
        ETUnusableFileLog::report(d->fileName,
                                  QStringLiteral("%1: %2 x %3 pixels, more than the %4 a picture may have")
                                      .arg(d->fileName, QString::number(d->info.output_width),
                                           QString::number(d->info.output_height), QString::number(kMaxPixels)),
                                  lumoPlatform);
        d->abort();
        return QImage();
    }
    if (!d->start()) {
        d->abort();
        return QImage();
    }
    // CMYK samples are four bytes a pixel too; the caller turns them into colours.
    QImage image = ETLargeImage::create(QSize(int(d->info.output_width), int(d->info.output_height)),
                                        d->decodesCmyk() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull() || !d->readRows(image.bits(), image.bytesPerLine())) {
        d->abort();
        if (isDamaged())
            etJpegLogDamage(d->fileName, damage());
        return QImage();
    }
    return image;
}

bool ETJpeg::isDamaged() const
{
    return d->damaged;
}

QString ETJpeg::damage() const
{
    if (!d->damaged)
        return QString();
    // A file cut short says so first; the corrupt data it then meets is its consequence.
    return QString::fromLatin1(d->error.endedEarly ? d->error.endText : d->error.damageText);
}

bool ETJpeg::isIntact(const QString &fileName, QString *damage)
{
    ETJpeg jpeg(fileName);
    if (!jpeg.readHeader())
        return false;
    // The smallest scale still reads every coefficient of the file.
    jpeg.setScaleDenominator(8);
    jpeg.setCmykSamples(true);
    const bool decoded = !jpeg.decode().isNull();
    if (damage)
        *damage = jpeg.damage();
    jpeg.close();
    return decoded;
}

QImage ETJpeg::readColours(const QString &fileName, int denominator)
{
    ETJpeg jpeg(fileName);
    if (!jpeg.readHeader())
        return QImage();
    return jpeg.decodeColours(denominator);
}

QImage ETJpeg::readCovering(const QString &fileName, const QSize &fitInto, QSize *fullSize)
{
    ETJpeg jpeg(fileName);
    if (!jpeg.readHeader())
        return QImage();
    const QSize full(jpeg.width(), jpeg.height());
    if (fullSize)
        *fullSize = full;
    // The library scales by 1/2, 1/4 and 1/8 at the most.
    return jpeg.decodeColours(1 << pictureFileCoveringHalvings(full, fitInto, 3));
}

QImage ETJpeg::decodeColours(int denominator)
{
    setScaleDenominator(denominator);
    setCmykSamples(true);
    setAccurate(true);
    QImage image = decode();
    const bool cmyk = isCmyk();
    close();
    return cmyk && !image.isNull() ? etJpegColoursOfCmyk(std::move(image)) : image;
}

void ETJpeg::close()
{
    d->abort();
    if (d->file) {
        std::fclose(d->file);
        d->file = nullptr;
    }
}
