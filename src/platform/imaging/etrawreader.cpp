/*
 * Turns a camera RAW file into a QImage by way of LibRaw. The file is first opened just to learn
 * its byte count, then LibRaw opens it by name, and the sensor size is checked against that count
 * before any pixels are unpacked. A thumbnail request tries the embedded preview and falls through
 * to a half-size decode when that yields nothing. Bitmaps from either route pass through one
 * converter, and failure at any step gives a null image.
 */
#include "platform/imaging/etrawreader.h"

#include "platform/jpegcodec/etjpeg.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QFile>

#include <cstdio>
#include <memory>

#include <libraw/libraw.h>

namespace {

// Owns a block LibRaw allocated, so that every early return frees it.
struct RawReaderMemoryImage
{
    libraw_processed_image_t *image = nullptr;
    ~RawReaderMemoryImage()
    {
        if (image)
            LibRaw::dcraw_clear_mem(image);
    }
};

QImage rawReaderFromBitmap(const libraw_processed_image_t &bitmap)
{
    if (bitmap.type != LIBRAW_IMAGE_BITMAP || bitmap.bits != 8 || (bitmap.colors != 3 && bitmap.colors != 1))
        return QImage();
    // Counted in 64 bits, since two 16-bit sides times three can overflow an int: 6000 x 4000 x 3
    // needs 72,000,000 bytes, and a shorter block is refused before the loop reads it.
    const qint64 expected = qint64(bitmap.width) * bitmap.height * bitmap.colors;
    if (expected > qint64(bitmap.data_size))
        return QImage();
    QImage image(int(bitmap.width), int(bitmap.height), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Runs on from row to row, as the rows are packed without padding.
    const uchar *in = bitmap.data;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, in += bitmap.colors)
            line[x] = bitmap.colors == 3 ? qRgb(in[0], in[1], in[2]) : qRgb(in[0], in[0], in[0]);
    }
    return image;
}

QImage rawReaderPreview(LibRaw &raw, const QString &path)
{
    if (raw.unpack_thumb() != LIBRAW_SUCCESS || qint64(raw.imgdata.thumbnail.tlength) > ETRawReader::kMaxPreviewBytes)
        return QImage();
    int error = 0;
    // Must outlive the JPEG reading below, which borrows these bytes without copying them.
    RawReaderMemoryImage thumb;
    thumb.image = raw.dcraw_make_mem_thumb(&error);
    if (!thumb.image || error != LIBRAW_SUCCESS)
        return QImage();
    // The preview is read as every JPEG is, within what its bytes can describe.
    if (thumb.image->type == LIBRAW_IMAGE_JPEG)
        return ETJpeg::readColours(QByteArray::fromRawData(reinterpret_cast<const char *>(thumb.image->data),
                                                           qsizetype(thumb.image->data_size)),
                                   path);
    return rawReaderFromBitmap(*thumb.image);
}

} // namespace

QImage ETRawReader::read(const QString &path, bool thumbnail)
{
    // LibRaw opens the file by its name: only a regular file is handed over, and its door
    // is held until LibRaw is done with it.
    const ETPictureFileDoor::Pass pass = ETPictureFileDoor::enter(path);
    FILE *probe = pass.holds() ? openPictureFileForReading(path) : nullptr;
    if (!probe)
        return QImage();
    const qint64 bytes = pictureFileBytes(probe);
    closePictureFile(probe);

    // Declared after pass, so it is destroyed first, while the door is still held.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
        return QImage();
    const QSize sensor(raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height);
    if (!pictureFileWithinBound(path, sensor, bytes))
        return QImage();
    if (thumbnail) {
        const QImage preview = rawReaderPreview(*raw, path);
        if (!preview.isNull())
            return preview;
        // Has to be set before dcraw_process(), which halves each side: 6000 x 4000 becomes about
        // 3000 x 2000.
        raw->imgdata.params.half_size = 1;
    }
    raw->imgdata.params.use_camera_wb = 1;
    // The converter refuses any depth but 8 bits.
    raw->imgdata.params.output_bps = 8;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return QImage();
    int error = 0;
    RawReaderMemoryImage processed;
    processed.image = raw->dcraw_make_mem_image(&error);
    if (!processed.image || error != LIBRAW_SUCCESS)
        return QImage();
    return rawReaderFromBitmap(*processed.image);
}

QString ETRawReader::libraryVersion()
{
    return QString::fromLatin1(LibRaw::version());
}
