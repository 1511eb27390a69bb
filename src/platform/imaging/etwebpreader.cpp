/*
 * Finds the picture's chunks in a WebP file, checks that the sizes its headers state agree, and
 * decodes the picture into a QImage. size() and read() both go through webpHeader(), which has
 * webpWalk() fill a WebPLayout with file offsets and then reads the first bytes of the bitstream;
 * pixel memory is taken only after that. webpRead() then sends lossless pictures to
 * webpReadLossless(), while a lossy one is packed into a small WebP file in memory and handed to
 * libwebp. The helpers return an empty text for success or words for what is wrong, and the two
 * public readers log those words unless the bound check has set `named`.
 */
#include "platform/imaging/etwebpreader.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"
#include "platform/imaging/etpicturebands.h"
#include "platform/imaging/etwebplossless.h"
#include "platform/picturebasics/etlargeimage.h"
#include "platform/picturebasics/etpicturerefusals.h"

#include <QPoint>
#include <QRect>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <webp/decode.h>

namespace {

// The byte order of QImage::Format_ARGB32 (and RGB32) in memory, alpha not premultiplied.
constexpr WEBP_CSP_MODE kWebPArgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
// The bitstream's header: ten bytes of a lossy picture, five of a lossless one.
constexpr quint32 kWebPBitstreamHeaderBytes = 30;
// Bits of the first payload byte of a VP8X chunk, which webpWalk() keeps in WebPLayout::flags;
// webpCompactFile() also writes the alpha bit into the header it builds.
constexpr quint8 kWebPAlphaFlag = 0x10;
constexpr quint8 kWebPAnimationFlag = 0x02;

struct WebPChunk
{
    // Minus one marks a chunk that was not found. The size cannot mark it, as a chunk with an
    // empty payload still has a place in the file.
    qint64 offset = -1; // of the payload
    quint32 size = 0;
    bool isNull() const { return offset < 0; }
};

// Where the picture lies in the file and what its headers say of it.
struct WebPLayout
{
    // Without an extended header the flags stay 0, so animated() is false and size() is the
    // bitstream's own size, which is invalid until webpHeader() has read it.
    bool extended = false;
    quint8 flags = 0;
    QSize canvas;   // of the extended header
    QPoint frameAt; // the first frame's place on the canvas
    QSize frameSize;
    WebPChunk alpha;
    WebPChunk picture;
    bool lossless = false;
    QSize pictureSize; // the bitstream's own

    bool animated() const { return (flags & kWebPAnimationFlag) != 0; }
    QSize size() const { return extended ? canvas : pictureSize; }
    // The extended header's flag outranks what the bitstream says of itself; the latter counts
    // only in a file without such a header.
    bool hasAlpha(bool bitstreamAlpha) const { return extended ? (flags & kWebPAlphaFlag) != 0 : bitstreamAlpha; }
};

// Three bytes, lowest first: 7F 02 00 gives 639, which a caller reading a width raises by one to
// 640. The largest result, 16777215, still fits an int when doubled or raised by one.
quint32 webpLe24(const uchar *bytes)
{
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16);
}

// The size written is that of the payload alone; the byte that pads an odd payload is not counted
// in it.
void webpAppendChunkHeader(QByteArray &out, const char *tag, quint32 size)
{
    out.append(tag, 4);
    char number[4];
    qToLittleEndian<quint32>(size, number);
    out.append(number, 4);
}

// The sub-chunks of the first frame of an animation: its own alpha and picture.
QString webpFirstFrame(FILE *file, const WebPChunk &frame, int chunksLeft, WebPLayout *layout)
{
    // Four numbers of three bytes each are used: the place, stored halved, and the size, stored
    // less one. Stored 5, 0, 99 and 49 mean a frame of 100 x 50 pixels at (10, 0).
    uchar head[16];
    if (frame.size < sizeof head || !pictureFileReadAt(file, frame.offset, head, sizeof head))
        return QStringLiteral("its first frame has no header");
    layout->frameAt = QPoint(int(2 * webpLe24(head)), int(2 * webpLe24(head + 3)));
    layout->frameSize = QSize(int(1 + webpLe24(head + 6)), int(1 + webpLe24(head + 9)));
    const qint64 end = frame.offset + frame.size;
    // chunksLeft is what webpWalk() has left of its own bound, so chunks nested in a frame do not
    // begin a new count.
    for (qint64 at = frame.offset + sizeof head; chunksLeft > 0 && at + 8 <= end; --chunksLeft) {
        uchar chunk[8];
        if (!pictureFileReadAt(file, at, chunk, sizeof chunk))
            break;
        const quint32 size = qFromLittleEndian<quint32>(chunk + 4);
        const qint64 payload = at + 8;
        if (payload + size > end)
            return QStringLiteral("its first frame is cut short");
        // The walk goes on after the alpha plane and ends at the picture, so alpha is found only
        // when it comes before the picture.
        if (std::memcmp(chunk, "ALPH", 4) == 0) {
            layout->alpha = {payload, size};
        } else if (std::memcmp(chunk, "VP8 ", 4) == 0 || std::memcmp(chunk, "VP8L", 4) == 0) {
            layout->picture = {payload, size};
            layout->lossless = chunk[3] == 'L';
            return QString();
        }
        // Payloads are padded to an even length: one of 13 bytes at offset 100 puts the next chunk
        // at 114.
        at = payload + size + (size & 1);
    }
    return QStringLiteral("its first frame holds no picture");
}

// The chunks up to the picture's (or the first frame's): empty when they are sound, else what
// is wrong with them.
QString webpWalk(FILE *file, qint64 fileBytes, WebPLayout *layout)
{
    uchar riff[12];
    if (!pictureFileReadAt(file, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WEBP", 4) != 0)
        return QStringLiteral("no WebP file");
    // The RIFF size does not count its own eight-byte header. A chunk header must lie before the
    // lesser of this end and the file's end, while a payload is measured against the file's bytes.
    // The sums are 64-bit, so a size near 4 GB does not wrap.
    const qint64 end = std::min<qint64>(fileBytes, 8 + qint64(qFromLittleEndian<quint32>(riff + 4)));
    qint64 at = sizeof riff;
    for (int chunk = 0; chunk < ETWebPReader::kMaxChunks; ++chunk) {
        uchar head[8];
        if (at + 8 > end || !pictureFileReadAt(file, at, head, sizeof head))
            return QStringLiteral("no picture");
        const quint32 size = qFromLittleEndian<quint32>(head + 4);
        const qint64 payload = at + 8;
        if (payload + size > fileBytes)
            return QStringLiteral("cut short");
        if (std::memcmp(head, "VP8X", 4) == 0) {
            uchar extended[10];
            // The extended header is accepted as the first chunk only, so the flags are settled
            // before an alpha, picture or frame chunk is judged by them.
            if (chunk != 0 || size < sizeof extended || !pictureFileReadAt(file, payload, extended, sizeof extended))
                return QStringLiteral("a damaged extended header");
            layout->extended = true;
            layout->flags = extended[0];
            layout->canvas = QSize(int(1 + webpLe24(extended + 4)), int(1 + webpLe24(extended + 7)));
        } else if (std::memcmp(head, "ALPH", 4) == 0) {
            // In an animation the alpha plane belongs to a frame and is found by webpFirstFrame();
            // a file without the extended header has no use for this chunk, so it is passed over.
            if (layout->extended && !layout->animated())
                layout->alpha = {payload, size};
        } else if (std::memcmp(head, "VP8 ", 4) == 0 || std::memcmp(head, "VP8L", 4) == 0) {
            if (layout->animated())
                return QStringLiteral("an animation with a picture outside its frames");
            layout->picture = {payload, size};
            layout->lossless = head[3] == 'L';
            return QString();
        } else if (std::memcmp(head, "ANMF", 4) == 0 && layout->animated()) {
            // The first frame ends the walk whatever comes of it, so later frames are not looked
            // at. Without the animation flag this chunk is skipped like an unknown one.
            return webpFirstFrame(file, {payload, size}, ETWebPReader::kMaxChunks - chunk, layout);
        }
        at = payload + size + (size & 1);
    }
    return QStringLiteral("more than %1 chunks before its picture").arg(ETWebPReader::kMaxChunks);
}

// The first bytes of the chunk's payload, and the byte that pads a whole odd payload.
bool webpAppendPayload(FILE *file, const WebPChunk &chunk, quint32 bytes, QByteArray *out)
{
    const qsizetype at = out->size();
    out->resize(at + qsizetype(bytes));
    if (!pictureFileReadAt(file, chunk.offset, out->data() + at, bytes))
        return false;
    // A payload copied only in part gets no pad byte, since its end is missing anyway.
    if (bytes == chunk.size && (bytes & 1))
        out->append('\0');
    return true;
}

// A WebP file of the picture's chunks alone, the alpha plane among them when given; only the
// first `pictureBytes` of the picture's data when fewer are given.
bool webpCompactFile(FILE *file, const WebPLayout &layout, bool withAlpha, quint32 pictureBytes, QByteArray *out)
{
    const quint32 pictureSize = layout.picture.size;
    const auto padded = [](quint32 size) { return qint64(size) + (size & 1); };
    // Four bytes for the word WEBP, eight for the chunk header, then the padded payload: a picture
    // of 101 bytes gives 4 + 8 + 102 = 114. An alpha plane of 50 bytes adds 8 + 10 + 8 + 50 = 76.
    qint64 riffSize = 4 + 8 + padded(pictureSize);
    if (withAlpha)
        riffSize += 8 + 10 + 8 + padded(layout.alpha.size);
    out->clear();
    webpAppendChunkHeader(*out, "RIFF", quint32(riffSize));
    out->append("WEBP", 4);
    if (withAlpha) {
        webpAppendChunkHeader(*out, "VP8X", 10);
        // The canvas written here is the bitstream's own size, not that of the file's canvas,
        // because a frame of an animation is decoded alone and placed afterwards. So pictureSize
        // must be known before this is called with alpha.
        uchar extended[10] = {kWebPAlphaFlag};
        const quint32 width = quint32(layout.pictureSize.width() - 1);
        const quint32 height = quint32(layout.pictureSize.height() - 1);
        for (int i = 0; i < 3; ++i) {
            extended[4 + i] = uchar(width >> (8 * i));
            extended[7 + i] = uchar(height >> (8 * i));
        }
        out->append(reinterpret_cast<const char *>(extended), sizeof extended);
        webpAppendChunkHeader(*out, "ALPH", layout.alpha.size);
        if (!webpAppendPayload(file, layout.alpha, layout.alpha.size, out))
            return false;
    }
    // The header states the whole size even when fewer bytes follow. To libwebp such a file looks
    // like the start of a longer one, which is enough to read the picture's header.
    webpAppendChunkHeader(*out, layout.lossless ? "VP8L" : "VP8 ", pictureSize);
    return webpAppendPayload(file, layout.picture, std::min(pictureBytes, pictureSize), out);
}

// The layout of a sound file within the bound: empty, else what is wrong (the bound names its
// refusal itself: `named`).
QString webpHeader(FILE *file, const QString &path, WebPLayout *layout, bool *named, bool *bitstreamAlpha)
{
    const qint64 fileBytes = pictureFileBytes(file);
    if (QString wrong = webpWalk(file, fileBytes, layout); !wrong.isEmpty())
        return wrong;
    QByteArray head;
    WebPBitstreamFeatures features;
    // Only the first bytes of the picture's data are read here; they give its size and whether it
    // has alpha without decoding a pixel.
    if (!webpCompactFile(file, *layout, false, kWebPBitstreamHeaderBytes, &head)
        || WebPGetFeatures(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size()), &features)
               != VP8_STATUS_OK)
        return QStringLiteral("a damaged picture header");
    layout->pictureSize = QSize(features.width, features.height);
    *bitstreamAlpha = features.has_alpha != 0;
    if (layout->animated()) {
        // The readers below rely on this: webpReadLossless() copies as many pixels of each decoded
        // row as the frame is wide, so a frame wider than its bitstream would be read past the
        // row's end.
        if (layout->frameSize != layout->pictureSize)
            return QStringLiteral("a first frame unlike its picture");
        // The frame's pixels are later written into rows of the canvas at this place; a frame that
        // reached over the edge would be written beyond them.
        if (!QRect(QPoint(), layout->canvas).contains(QRect(layout->frameAt, layout->frameSize)))
            return QStringLiteral("a first frame beyond its canvas");
    } else if (layout->extended && layout->canvas != layout->pictureSize) {
        return QStringLiteral("a canvas unlike its picture");
    }
    // This comes last because it needs a size the headers agree on, and it comes before memory for
    // the pixels is taken.
    if (!pictureFileWithinBound(path, layout->size(), fileBytes)) {
        *named = true;
        return QStringLiteral("%1 x %2 pixels in a file of %3 bytes")
            .arg(QString::number(layout->size().width()), QString::number(layout->size().height()),
                 QString::number(fileBytes));
    }
    return QString();
}

QString webpStatusWords(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return QStringLiteral("not memory enough");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return QStringLiteral("a feature libwebp does not know");
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return QStringLiteral("its data cut short");
    default:
        return QStringLiteral("damaged data");
    }
}

// The picture's bitstream decoded into a picture of the size given (scaled when it is not the
// bitstream's own).
QString webpDecode(const QByteArray &data, QImage *into)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return QStringLiteral("no decoder");
    config.options.use_threads = 0;
    config.output.colorspace = kWebPArgb32;
    // libwebp writes straight into the image's own memory, so `into` must already be allocated
    // with four bytes per pixel in the byte order of kWebPArgb32.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = into->bits();
    config.output.u.RGBA.stride = into->bytesPerLine();
    config.output.u.RGBA.size = size_t(into->sizeInBytes());
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    if (WebPGetFeatures(bytes, size_t(data.size()), &config.input) != VP8_STATUS_OK)
        return QStringLiteral("a damaged picture header");
    // The image's size is the request: one that differs from the bitstream's makes libwebp scale
    // while it decodes, to exactly that width and height.
    if (into->size() != QSize(config.input.width, config.input.height)) {
        config.options.use_scaling = 1;
        config.options.scaled_width = into->width();
        config.options.scaled_height = into->height();
    }
    const VP8StatusCode status = WebPDecode(bytes, size_t(data.size()), &config);
    // This frees what libwebp took for itself; the pixels are marked as external memory and stay
    // with the image.
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK ? QString() : webpStatusWords(status);
}

// A lossless picture (of an animation, its first frame on the canvas) decoded by
// ETWebPLossless, reduced as its rows come and then scaled to the size wanted: libwebp would
// keep the whole picture while it decodes it.
QString webpReadLossless(FILE *file, const WebPLayout &layout, const QSize &fitInto, const QSize &target,
                         bool keepAlpha, QImage *picture)
{
    QByteArray data(qsizetype(layout.picture.size), Qt::Uninitialized);
    if (!pictureFileReadAt(file, layout.picture.offset, data.data(), size_t(data.size())))
        return QStringLiteral("cut short");
    const QSize full = layout.size();
    ETPictureBands bands(full, keepAlpha, fitInto);
    if (!bands.isValid())
        return QStringLiteral("not memory enough for %1 x %2 pixels")
            .arg(QString::number(full.width()), QString::number(full.height()));
    // Around the frame the canvas is transparent (black without alpha).
    const QRect frame = layout.animated() ? QRect(layout.frameAt, layout.frameSize) : QRect(QPoint(), full);
    const QRgb background = keepAlpha ? 0 : 0xFF000000u;
    // Or-ed into each pixel. With alpha dropped, 0x00123456 becomes 0xFF123456, so the colour
    // stored under a transparent pixel shows; with alpha kept the mask is 0 and changes nothing.
    const QRgb opaque = keepAlpha ? 0 : 0xFF000000u;
    const auto blankRows = [&](int count) {
        for (int y = 0; y < count; ++y) {
            QRgb *row = bands.nextRow();
            std::fill(row, row + full.width(), background);
            bands.rowDone();
        }
    };
    // Rows go into the bands strictly from top to bottom and must add up to the canvas height. For
    // a frame 50 high at row 20 of a canvas of 100 rows these are 20 blank rows, 50 decoded ones
    // and 30 blank ones.
    blankRows(frame.top());
    const QString wrong = ETWebPLossless::decode(data, [&](const QRgb *pixels) {
        QRgb *row = bands.nextRow();
        if (!row)
            return;
        std::fill(row, row + frame.left(), background);
        for (int x = 0; x < frame.width(); ++x)
            row[frame.left() + x] = pixels[x] | opaque;
        std::fill(row + frame.left() + frame.width(), row + full.width(), background);
        bands.rowDone();
    });
    if (!wrong.isEmpty())
        return wrong;
    // The compressed data is let go before the scaling below takes memory of its own.
    data = QByteArray();
    blankRows(full.height() - frame.top() - frame.height());
    QImage reduced = bands.take();
    if (reduced.size() != target) {
        // The bands may end at another size than the one wanted. Smooth scaling may also return
        // another pixel format, so the promised one is restored afterwards.
        reduced = reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        reduced.convertTo(keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    if (reduced.isNull())
        return QStringLiteral("not memory enough");
    *picture = std::move(reduced);
    return QString();
}

// Checks the headers, settles the target size and the alpha, then takes the lossless or the lossy
// path. fullSize is set as soon as the headers are sound, even if decoding fails later.
QString webpRead(FILE *file, const QString &path, const QSize &fitInto, PictureFileAlpha alpha, QImage *picture,
                 QSize *fullSize, bool *named)
{
    WebPLayout layout;
    bool bitstreamAlpha = false;
    if (QString wrong = webpHeader(file, path, &layout, named, &bitstreamAlpha); !wrong.isEmpty())
        return wrong;
    const QSize full = layout.size();
    *fullSize = full;
    QSize target = full;
    if (!fitInto.isEmpty()) {
        // 4000 x 3000 fitted into 200 x 200 gives 200 x 150. A picture of 3000 x 1 fitted into 100
        // x 100 would be 100 x 0, so each side is kept at 1 or more. A picture that would only
        // grow keeps its full size.
        const QSize fitted = full.scaled(fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (fitted.width() < full.width() || fitted.height() < full.height())
            target = fitted;
    }
    const bool keepAlpha = alpha == PictureFileAlpha::Kept && layout.hasAlpha(bitstreamAlpha);
    const QImage::Format format = keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (layout.lossless)
        return webpReadLossless(file, layout, fitInto, target, keepAlpha, picture);
    // A frame of an animation scaled as its canvas is.
    const double sx = double(target.width()) / full.width();
    const double sy = double(target.height()) / full.height();
    QPoint at;
    QSize frame = target;
    if (layout.animated()) {
        // The place is rounded down and the size kept between 1 and what is left of the canvas.
        // With a canvas of 1000 shrunk to 100, a frame 5 wide at 995 lands at 99 and is 1 wide.
        at = QPoint(int(layout.frameAt.x() * sx), int(layout.frameAt.y() * sy));
        frame = QSize(std::clamp(int(std::lround(layout.frameSize.width() * sx)), 1, target.width() - at.x()),
                      std::clamp(int(std::lround(layout.frameSize.height() * sy)), 1, target.height() - at.y()));
    }
    QByteArray data;
    if (!webpCompactFile(file, layout, keepAlpha && !layout.alpha.isNull(), layout.picture.size, &data))
        return QStringLiteral("cut short");
    QImage decoded = ETLargeImage::create(frame, format);
    if (decoded.isNull())
        return QStringLiteral("not memory enough for %1 x %2 pixels")
            .arg(QString::number(frame.width()), QString::number(frame.height()));
    if (QString wrong = webpDecode(data, &decoded); !wrong.isEmpty())
        return wrong;
    data = QByteArray();
    if (!layout.animated()) {
        *picture = std::move(decoded);
        return QString();
    }
    // The first frame on its canvas, which is transparent before it (black without alpha).
    QImage canvas = ETLargeImage::create(target, format);
    if (canvas.isNull())
        return QStringLiteral("not memory enough");
    if (!keepAlpha)
        canvas.fill(0xFF000000u);
    // Both images have the same format of four bytes per pixel, so rows can be copied as they are;
    // the clamping above keeps them within the canvas.
    for (int y = 0; y < decoded.height(); ++y)
        std::memcpy(canvas.scanLine(at.y() + y) + at.x() * 4, decoded.constScanLine(y), size_t(decoded.width()) * 4);
    *picture = std::move(canvas);
    return QString();
}

} // namespace

// Fewer than 12 bytes cannot show both marks, and the four bytes between them, the file's size,
// are not looked at.
bool ETWebPReader::isWebP(const QByteArray &head)
{
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

QSize ETWebPReader::size(FILE *file, const QString &path)
{
    WebPLayout layout;
    bool named = false;
    bool bitstreamAlpha = false;
    const QString wrong = webpHeader(file, path, &layout, &named, &bitstreamAlpha);
    // The file is rewound before the outcome is judged, so the caller finds it at its start after
    // a failure too.
    std::rewind(file);
    if (!wrong.isEmpty()) {
        if (!named)
            ETUnusableFileLog::report(path, QStringLiteral("%1: damaged WebP file (%2)").arg(path, wrong), lumoPlatform);
        return QSize();
    }
    return layout.size();
}

QImage ETWebPReader::read(FILE *file, const QString &path, const QSize &fitInto, QSize *fullSize,
                          PictureFileAlpha alpha)
{
    // A file refused before is turned away here without being parsed or logged again; fullSize is
    // then left as it was.
    const QByteArray key = ETPictureRefusals::keyOf(file);
    if (!ETPictureRefusals::known(key).isEmpty())
        return QImage();
    QImage picture;
    QSize full;
    bool named = false;
    const QString wrong = webpRead(file, path, fitInto, alpha, &picture, &full, &named);
    std::rewind(file);
    if (!wrong.isEmpty()) {
        if (!named)
            ETUnusableFileLog::report(
                path, QStringLiteral("%1: damaged WebP file (%2), the picture is not used").arg(path, wrong),
                lumoPlatform);
        // Failures already named by the bound check are remembered as well, not just those logged
        // here.
        ETPictureRefusals::remember(key, wrong);
        return QImage();
    }
    if (fullSize)
        *fullSize = full;
    return picture;
}

QString ETWebPReader::libraryVersion()
{
    // libwebp packs the version into one number, a byte for each part: 0x010203 reads as 1.2.3.
    const int version = WebPGetDecoderVersion();
    return QStringLiteral("%1.%2.%3")
        .arg(QString::number((version >> 16) & 0xFF), QString::number((version >> 8) & 0xFF),
             QString::number(version & 0xFF));
}
