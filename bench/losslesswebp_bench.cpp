// A lossless WebP photo of 12 megapixels (4000 by 3000, drawn here: sky and ground in smooth
// gradients, shapes with soft and hard edges, grass, and the grain of a camera over all of
// it), encoded by libwebp at several of its methods and qualities, read as the program reads
// it against libwebp on the same bytes in the same process in the same run:
// - the whole picture: ETWebPReader::read against WebPDecode into a picture of the same
//   format; the two must be equal to the pixel;
// - the thumbnail of 120 by 120: ETWebPReader::read with that size against WebPDecode
//   scaled to the fitted size while it decodes (what libwebp offers for it).
// Each side reads the file from its start (from the page cache). Times are the processor
// time of the reading thread (both decode on it alone), the median of the rounds, the two
// sides taking turns; the ratio ours / libwebp is the goal: FAIL over kLosslessGoalRatio.
// The peak memory of the thumbnail is that of a process of this program making it alone, less
// that of one that reads nothing; it is printed for both: ours must keep rows, not the whole
// picture (FAIL over the file's bytes, the window of the back references and a few megabytes:
// kLosslessKeptMegabytes).
//
//   losslesswebp_bench [rounds] [method:quality ...]   (default 5 rounds; 0:0 2:25 4:75 6:100)

#include "benchsetup.h"

#include "platform/imaging/etwebplossless.h"
#include "platform/imaging/etwebpreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr double kLosslessGoalRatio = 1.1;
constexpr QSize kLosslessPhotoSize(4000, 3000);
constexpr QSize kLosslessThumbnail(120, 120);
// What a thumbnail may keep besides the file's bytes: the pixels a back reference may reach and
// a few megabytes for rows, transforms and codes.
constexpr double kLosslessKeptMegabytes = ETWebPLossless::kWindowPixels * 4.0 / (1 << 20) + 4;

// The processor time of this thread in milliseconds.
double losslessThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A photograph of a landscape as a camera takes it: smooth sky, ground that grows darker and
// more textured towards the front, houses, trees and a sun with soft and hard edges, and a
// grain of a few levels in every pixel.
QImage losslessPhoto()
{
    const int width = kLosslessPhotoSize.width();
    const int height = kLosslessPhotoSize.height();
    QImage photo(kLosslessPhotoSize, QImage::Format_RGB32);
    const int horizon = height * 45 / 100;
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double hill = 60 * std::sin(x / 410.0) + 25 * std::sin(x / 97.0 + 1.3);
            if (y < horizon + hill) {
                const double t = double(y) / horizon;
                row[x] = qRgb(int(70 + 120 * t), int(120 + 90 * t), int(200 + 40 * t));
            } else {
                const double t = (y - horizon - hill) / double(height - horizon);
                const double shade = 0.5 + 0.25 * std::sin(x / 53.0 + y / 71.0) * std::sin(y / 29.0);
                row[x] = qRgb(int((90 - 40 * t) * (0.8 + shade * 0.4)), int((140 - 60 * t) * (0.8 + shade * 0.4)),
                              int((60 - 20 * t) * (0.8 + shade * 0.4)));
            }
        }
    }
    QRandomGenerator random(20240611);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sun(QPointF(3100, 500), 260);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.35, QColor(255, 235, 170));
    sun.setColorAt(1, QColor(255, 235, 170, 0));
    painter.fillRect(QRectF(2800, 200, 600, 600), sun);
    for (int house = 0; house < 14; ++house) {
        const QRectF wall(150 + house * 270 + random.bounded(60), horizon - 80 + random.bounded(120),
                          170 + random.bounded(80), 140 + random.bounded(120));
        QLinearGradient light(wall.topLeft(), wall.topRight());
        const QColor colour = QColor::fromHsv(int(random.bounded(40)), 60 + int(random.bounded(120)),
                                              150 + int(random.bounded(90)));
        light.setColorAt(0, colour);
        light.setColorAt(1, colour.darker(140));
        painter.fillRect(wall, light);
        QPainterPath roof;
        roof.moveTo(wall.left() - 15, wall.top());
        roof.lineTo(wall.center().x(), wall.top() - 70 - random.bounded(40));
        roof.lineTo(wall.right() + 15, wall.top());
        painter.fillPath(roof, QColor(120 + int(random.bounded(60)), 50, 40));
        for (int window = 0; window < 4; ++window)
            painter.fillRect(QRectF(wall.left() + 20 + (window % 2) * 80, wall.top() + 25 + (window / 2) * 60, 40, 35),
                             QColor(60, 70, 90));
    }
    for (int tree = 0; tree < 60; ++tree) {
        const QPointF at(random.bounded(width), horizon + 100 + random.bounded(height - horizon - 300));
        const double size = 60 + (at.y() - horizon) / 8 + random.bounded(60);
        painter.fillRect(QRectF(at.x() - size / 12, at.y(), size / 6, size * 0.9), QColor(80, 55, 35));
        QRadialGradient crown(at, size);
        crown.setColorAt(0, QColor(70, 130 + int(random.bounded(40)), 50));
        crown.setColorAt(1, QColor(25, 70, 30));
        painter.setBrush(crown);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(at, size * 0.8, size);
    }
    painter.end();
    // Grass in front, and the camera's grain everywhere: more in the dark parts.
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        const bool grass = y > height * 85 / 100;
        for (int x = 0; x < width; ++x) {
            const quint32 noise = random.generate();
            const int light = qGreen(row[x]);
            const int spread = light < 80 ? 9 : 5;
            int grain = int(noise % quint32(spread)) - spread / 2;
            if (grass && ((noise >> 8) & 7) == 0)
                grain += int((noise >> 12) % 40) - 20;
            const int tint = int((noise >> 20) % 3) - 1;
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain + tint, 0, 255), std::clamp(light + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain - tint, 0, 255));
        }
    }
    return photo;
}

// The photo as libwebp's encoder writes it losslessly at the method and quality.
QByteArray losslessEncoded(const QImage &photo, int method, int quality)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return QByteArray();
    config.lossless = 1;
    config.method = method;
    config.quality = float(quality);
    config.thread_level = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return QByteArray();
    picture.use_argb = 1;
    picture.width = photo.width();
    picture.height = photo.height();
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPPictureImportBGRA(&picture, photo.constBits(), int(photo.bytesPerLine()))
                    && WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    QByteArray bytes =
        ok ? QByteArray(reinterpret_cast<const char *>(writer.mem), qsizetype(writer.size)) : QByteArray();
    WebPMemoryWriterClear(&writer);
    return bytes;
}

// libwebp's decode of the file's bytes into a picture of the size (scaled while it decodes
// when it is not the picture's own), in the byte order of Format_RGB32.
QImage losslessLibwebp(const QString &path, QSize size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    QImage picture(size, QImage::Format_RGB32);
    WebPDecoderConfig config;
    WebPInitDecoderConfig(&config);
    config.options.use_threads = 0;
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = picture.bits();
    config.output.u.RGBA.stride = int(picture.bytesPerLine());
    config.output.u.RGBA.size = size_t(picture.sizeInBytes());
    if (size != kLosslessPhotoSize) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), &config);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK ? picture : QImage();
}

QImage losslessOurs(const QString &path, QSize fitInto)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return QImage();
    QImage picture = ETWebPReader::read(file, path, fitInto);
    std::fclose(file);
    return picture;
}

// The work's processor time added to the rounds.
void losslessRound(BenchSpread &rounds, const std::function<QImage()> &work)
{
    const double start = losslessThreadMilliseconds();
    const QImage picture = work();
    rounds.add(losslessThreadMilliseconds() - start);
    if (picture.isNull())
        std::printf("FAIL: a decode gave no picture\n");
}

// The peak resident memory of a process of this program that makes the file's thumbnail
// with `reader` ("ours", "libwebp" or "none" to start and end alone), in megabytes.
double losslessThumbnailPeak(const QString &reader, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--thumbnail"), reader, path});
    child.waitForFinished(-1);
    return child.exitCode() == 0 ? child.readAllStandardOutput().trimmed().toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    setBenchOffscreenUnlessSet();
    QCoreApplication app(argc, argv);
    // A child whose peak memory is the thumbnail's.
    if (argc == 4 && QByteArray(argv[1]) == "--thumbnail") {
        const QByteArray reader = argv[2];
        const QString path = QFile::decodeName(argv[3]);
        const QSize thumbnail = kLosslessPhotoSize.scaled(kLosslessThumbnail, Qt::KeepAspectRatio);
        QImage picture;
        if (reader == "ours")
            picture = losslessOurs(path, kLosslessThumbnail);
        else if (reader == "libwebp")
            picture = losslessLibwebp(path, thumbnail);
        std::printf("%.1f\n", benchPeakMegabytes());
        return picture.isNull() && reader != "none" ? 1 : 0;
    }
    const int rounds = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    QList<QPair<int, int>> settings;
    for (int i = 2; i < argc; ++i) {
        const QList<QByteArray> parts = QByteArray(argv[i]).split(':');
        settings.append({parts.value(0).toInt(), parts.value(1).toInt()});
    }
    if (settings.isEmpty())
        settings = {{0, 0}, {2, 25}, {4, 75}, {6, 100}};
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::printf("drawing the photo (%d x %d) ...\n", kLosslessPhotoSize.width(), kLosslessPhotoSize.height());
    const QImage photo = losslessPhoto();
    const QSize thumbnail = kLosslessPhotoSize.scaled(kLosslessThumbnail, Qt::KeepAspectRatio);
    const double wholeMegabytes = double(kLosslessPhotoSize.width()) * kLosslessPhotoSize.height() * 4 / (1 << 20);
    std::printf("libwebp %s, %d rounds, processor ms of the median round; peak MB of the thumbnail over that of a "
                "process of this program that reads nothing\n",
                qPrintable(ETWebPReader::libraryVersion()), rounds);
    std::printf("%-14s %9s  %9s %9s %6s  %9s %9s %6s  %7s %7s\n", "method:quality", "bytes", "whole", "libwebp",
                "ratio", "thumb", "libwebp", "ratio", "MB", "libwebp");
    bool within = true;
    for (const auto &[method, quality] : settings) {
        const QString path = folder.filePath(QStringLiteral("photo-%1-%2.webp").arg(method).arg(quality));
        const QByteArray bytes = losslessEncoded(photo, method, quality);
        if (bytes.isEmpty() || !benchWriteFile(path, bytes)) {
            std::printf("FAIL: libwebp could not encode at %d:%d\n", method, quality);
            within = false;
            continue;
        }
        const QImage ours = losslessOurs(path, QSize());
        if (ours.convertToFormat(QImage::Format_RGB32) != losslessLibwebp(path, kLosslessPhotoSize)) {
            std::printf("FAIL: %d:%d: the whole picture is not libwebp's\n", method, quality);
            within = false;
        }
        BenchSpread whole;
        BenchSpread wholeLibwebp;
        BenchSpread thumb;
        BenchSpread thumbLibwebp;
        // A first round unmeasured: the file is in the page cache and the code paged in.
        for (int round = -1; round < rounds; ++round) {
            BenchSpread dropped;
            losslessRound(round < 0 ? dropped : whole, [&] { return losslessOurs(path, QSize()); });
            losslessRound(round < 0 ? dropped : wholeLibwebp,
                          [&] { return losslessLibwebp(path, kLosslessPhotoSize); });
            losslessRound(round < 0 ? dropped : thumb, [&] { return losslessOurs(path, kLosslessThumbnail); });
            losslessRound(round < 0 ? dropped : thumbLibwebp, [&] { return losslessLibwebp(path, thumbnail); });
        }
        const double alone = losslessThumbnailPeak(QStringLiteral("none"), path);
        const double thumbMegabytes = losslessThumbnailPeak(QStringLiteral("ours"), path) - alone;
        const double thumbLibwebpMegabytes = losslessThumbnailPeak(QStringLiteral("libwebp"), path) - alone;
        const double wholeRatio = whole.median() / wholeLibwebp.median();
        const double thumbRatio = thumb.median() / thumbLibwebp.median();
        const double boundMegabytes = double(bytes.size()) / (1 << 20) + kLosslessKeptMegabytes;
        const bool small = thumbMegabytes <= boundMegabytes;
        const bool fast = wholeRatio <= kLosslessGoalRatio && thumbRatio <= kLosslessGoalRatio;
        std::printf("%6d:%-7d %9lld  %9.0f %9.0f %6.2f  %9.0f %9.0f %6.2f  %7.1f %7.1f%s\n", method, quality,
                    qint64(bytes.size()), whole.median(), wholeLibwebp.median(), wholeRatio, thumb.median(),
                    thumbLibwebp.median(), thumbRatio, thumbMegabytes, thumbLibwebpMegabytes,
                    fast && small ? "" : "  FAIL");
        const QByteArray what = QStringLiteral("%1:%2").arg(method).arg(quality).toUtf8();
        within = benchRatioWithinGoal(what + " whole", wholeRatio, kLosslessGoalRatio) && within;
        within = benchRatioWithinGoal(what + " thumbnail", thumbRatio, kLosslessGoalRatio) && within;
        if (!small) {
            std::printf("FAIL: %s: the thumbnail took %.1f MB, more than the file's bytes and %.0f MB (the whole "
                        "picture is %.1f MB)\n",
                        what.constData(), thumbMegabytes, kLosslessKeptMegabytes, wholeMegabytes);
            within = false;
        }
    }
    return within ? 0 : benchGoalMissedExitCode;
}
