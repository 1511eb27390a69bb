// Writes the seed corpus of the fuzz targets: the JPEG, TIFF, PNG, JPEG 2000 and text-header
// fixtures of the tests.
//
//   fuzz_seed_corpus <folder>

#include "hostilepictures.h"
#include "jpegfixtures.h"
#include "layeredpictures.h"
#include "tifffixtures.h"
#include "webpfixtures.h"

#include "platform/imaging/etpictureheader.h"
#include "platform/jpegcodec/etjpeg2000.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace JpegFixture;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_corpus <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;
    QList<QPair<QString, QByteArray>> seeds;
    const QByteArray thumbnail = encodeJpeg(colourPicture(16, 8));
    for (bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            ExifOptions options;
            options.bigEndian = bigEndian;
            options.orientation = orientation;
            options.thumbnail = orientation == 1 ? thumbnail : QByteArray();
            seeds.append({QStringLiteral("exif-%1-%2.jpg").arg(bigEndian ? "mm" : "ii").arg(orientation),
                          standardJpeg(options)});
        }
        ExifOptions options;
        options.bigEndian = bigEndian;
        seeds.append({QStringLiteral("tiff-%1.tif").arg(bigEndian ? "mm" : "ii"), standardTiff(options)});
    }
    QImage grey(30, 20, QImage::Format_Grayscale8);
    grey.fill(90);
    const QByteArray exif = segment(0xE1, exifPayload(standardTiff()));
    seeds.append({QStringLiteral("progressive.jpg"),
                  insertAfterSoi(encodeJpeg(colourPicture(50, 30), Encoding::Progressive), exif)});
    seeds.append({QStringLiteral("grey.jpg"), insertAfterSoi(encodeJpeg(grey), exif)});
    seeds.append({QStringLiteral("cmyk.jpg"), insertAfterSoi(cmykJpeg(24, 16), exif)});
    seeds.append({QStringLiteral("plain.jpg"), encodeJpeg(colourPicture(40, 24))});
    // Short texts go into tEXt chunks, longer ones into zTXt.
    QImage texted = colourPicture(30, 20);
    texted.setText(QStringLiteral("Creation Time"), QStringLiteral("2001:02:03 04:05:06"));
    texted.setText(QStringLiteral("Description"), QString(60, QLatin1Char('d')));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    texted.save(&buffer, "PNG");
    seeds.append({QStringLiteral("texts.png"), png});
    // 16 bits a channel with alpha, and a TIFF of Qt's writer, for the PNG and TIFF readers.
    const auto written = [](const QImage &picture, const char *format) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        picture.save(&out, format);
        return bytes;
    };
    seeds.append(
        {QStringLiteral("deep.png"), written(colourPicture(30, 20).convertToFormat(QImage::Format_RGBA64), "PNG")});
    seeds.append({QStringLiteral("plain.tif"), written(colourPicture(30, 20), "TIFF")});
    // The TIFF shapes the fuzzer found, an alpha declared past the samples a pixel has, and
    // tiles and planes past the end of the file.
    {
        using namespace TiffFixture;
        Shape tiles;
        tiles.tile = QSize(16, 16);
        tiles.deflated = true;
        tiles.pastTheEnd = {3, 4, 5};
        Shape planes;
        planes.planes = true;
        planes.pastTheEnd = {6, 7, 8};
        const QList<std::pair<const char *, Shape>> tiffs = {
            {"alpha-past-rgb.tif", alphaPastTheSamples(Rgb, 8)},
            {"alpha-past-rgb16.tif", alphaPastTheSamples(Rgb, 16)},
            {"associated-alpha-past-rgb.tif", alphaPastTheSamples(Rgb, 8, AssociatedAlpha)},
            {"alpha-past-grey.tif", alphaPastTheSamples(MinIsBlack, 8)},
            {"alpha-past-cmyk.tif", alphaPastTheSamples(Separated, 8)},
            {"tiles-past-the-end.tif", tiles},
            {"plane-past-the-end.tif", planes},
        };
        for (const auto &[name, shape] : tiffs)
            seeds.append({QString::fromLatin1(name), tiff(shape, flatSamples(shape))});
    }
    seeds.append(
        {QStringLiteral("codestream.j2k"), ETJpeg2000::write(colourPicture(40, 24), ETJpeg2000::Codestream, 8)});
    seeds.append({QStringLiteral("file.jp2"), ETJpeg2000::write(colourPicture(40, 24), ETJpeg2000::Jp2, 1)});
    seeds.append({QStringLiteral("tile-bomb.j2k"), jpeg2000TileBomb()});
    // Headers that lie or come late, and the formats whose headers are text.
    seeds.append({QStringLiteral("comments-no-data.jpg"), HostilePicture::commentsWithoutScan(300)});
    seeds.append({QStringLiteral("claims-16383.jpg"), HostilePicture::claimingJpeg()});
    seeds.append({QStringLiteral("second-header.png"), HostilePicture::secondHeaderPng()});
    seeds.append({QStringLiteral("claims-2p31.png"), HostilePicture::datedPng(0x80000000u, 0x80000000u)});
    seeds.append({QStringLiteral("claims-ffffffff.tif"), HostilePicture::datedTiff(0xFFFFFFFFu)});
    // Pictures that claim more than their bytes can describe, and the inputs that were slow
    // once: the replay fails on any that takes long again.
    seeds.append({QStringLiteral("claims-16383-progressive.jpg"), HostilePicture::claimingProgressiveJpeg()});
    {
        HostilePicture::ProgressiveShape empty;
        empty.width = 8192;
        empty.height = 8192;
        empty.acScans = 2000;
        empty.withData = false;
        seeds.append({QStringLiteral("scans-2000-without-data.jpg"), HostilePicture::progressiveJpeg(empty)});
        HostilePicture::ProgressiveShape runs;
        runs.width = 2048;
        runs.height = 2048;
        runs.acScans = 2000;
        seeds.append({QStringLiteral("scans-2000-end-of-band-runs.jpg"), HostilePicture::progressiveJpeg(runs)});
        HostilePicture::ProgressiveShape many;
        many.width = 32;
        many.height = 32;
        many.sampling = {4, 1, 1};
        many.interleavedDc = false;
        many.acComponent = 1;
        many.acScans = 10000;
        seeds.append({QStringLiteral("scans-10000-of-a-small-component.jpg"), HostilePicture::progressiveJpeg(many)});
    }
    const QByteArray arithmetic = HostilePicture::arithmeticJpeg(QSize(4096, 4096));
    if (!arithmetic.isEmpty()) {
        seeds.append({QStringLiteral("arithmetic-4096.jpg"), arithmetic});
        seeds.append({QStringLiteral("arithmetic-4096-commented.jpg"), HostilePicture::paddedJpeg(arithmetic, 700)});
    }
    const QByteArray progressiveGrey = HostilePicture::arithmeticJpeg(QSize(4096, 4096), true);
    if (!progressiveGrey.isEmpty())
        seeds.append({QStringLiteral("arithmetic-progressive-4096-commented.jpg"),
                      HostilePicture::paddedJpeg(progressiveGrey, 700)});
    seeds.append({QStringLiteral("run-length-16000.bmp"),
                  HostilePicture::bitmap(16000, 16000, QByteArray("\x00\x01", 2), true)});
    seeds.append({QStringLiteral("run-length-lines-16384.bmp"),
                  HostilePicture::bitmap(16384, 16384, HostilePicture::emptyRunLengthLines(7000), true)});
    seeds.append({QStringLiteral("old-jpeg-one-strip.tif"), HostilePicture::oldJpegTiff(16383, 16384, 16384)});
    seeds.append({QStringLiteral("metafile-100-inches.wmf"), PictureFixture::wmf(Qt::red, QSize(30000, 30000), 300)});
    seeds.append({QStringLiteral("run-length.bmp"),
                  HostilePicture::bitmap(64, 48, QByteArray("\x40\x5A\x00\x00", 4).repeated(48) + QByteArray("\x00\x01", 2),
                                         true)});
    seeds.append({QStringLiteral("picture.xpm"), HostilePicture::paddedXpm(0)});
    seeds.append({QStringLiteral("late-values.xpm"), HostilePicture::paddedXpm(int(ETPictureHeader::kTextHeaderBytes))});
    const QImage mono = colourPicture(12, 8).convertToFormat(QImage::Format_Mono);
    seeds.append({QStringLiteral("picture.pbm"), written(mono, "PBM")});
    seeds.append({QStringLiteral("picture.ppm"), written(colourPicture(12, 8), "PPM")});
    seeds.append({QStringLiteral("picture.xbm"), written(mono, "XBM")});
    // TIFFs of one strip of many rows, whose thumbnails once read the strip again from its
    // start for every band of rows: a palette, bilevel, and YCbCr in blocks. Of a size whose
    // whole picture, which the picture target reads twice, stays well within the replay's
    // time; the hostile-picture benchmark has them at 16384 x 16384.
    {
        using namespace TiffFixture;
        seeds.append({QStringLiteral("one-strip-palette-16384x1024.tif"),
                      zeroTiff(oneStrip(Palette, QSize(16384, 1024)))});
        seeds.append({QStringLiteral("one-strip-bilevel-16384x1024.tif"),
                      zeroTiff(oneStrip(MinIsWhite, QSize(16384, 1024)))});
        seeds.append(
            {QStringLiteral("one-strip-ycbcr-8192x1024.tif"), zeroTiff(oneStrip(YCbCr, QSize(8192, 1024)))});
    }
    for (const auto &[name, bytes] : HostilePicture::claimingInEveryFormat())
        seeds.append({QStringLiteral("claims-16384-") + name, bytes});
    seeds.append({QStringLiteral("nested-drawing.png"), HostilePicture::nestedDrawing()});
    // WebP read by its content whatever it is called, the pictures of MNG frames, PSD layers and
    // icons, progressive JPEGs read at 1/8 from their DC scans, and a file whose content is of two
    // formats; the MNG and PSD files took seconds to hours once, or never ended.
    {
        using namespace LayeredPicture;
        QImage half(40, 24, QImage::Format_ARGB32);
        half.fill(QColor(200, 40, 90, 128));
        // Padded to the bytes that its pixels may claim: Qt's reader decoded it whole for its
        // size and its thumbnail, seconds each.
        QByteArray webpWithinTheBound = WebPFixture::oneColour(QSize(8192, 8192), Qt::red);
        webpWithinTheBound += QByteArray(3200 - webpWithinTheBound.size(), '\0');
        // Sixteen colours: their indices packed two to a pixel.
        QImage palettePicture(61, 37, QImage::Format_RGB32);
        for (int y = 0; y < palettePicture.height(); ++y) {
            for (int x = 0; x < palettePicture.width(); ++x)
                palettePicture.setPixel(x, y, qRgb(((x / 5 + y) % 4) * 60, ((x + y / 3) % 4) * 70, 90));
        }
        QList<std::pair<const char *, QByteArray>> chunks(65, {"XTRA", QByteArray("x")});
        chunks.append({"VP8L", WebPFixture::oneColourLossless(QSize(16, 16), Qt::red)});
        const QSize huge(16384, 16384);
        const QByteArray eightK = qCompress(QByteArray(8192 * 8192, '\0'), 9).mid(4);
        HostilePicture::ProgressiveShape grey;
        grey.width = 4096;
        grey.height = 4096;
        const QList<std::pair<const char *, QByteArray>> pictures = {
            {"webp-lossless.jpg", WebPFixture::encoded(colourPicture(40, 24), 100)},
            {"webp-lossy.png", WebPFixture::encoded(colourPicture(40, 24), 75)},
            {"webp-alpha.bmp", WebPFixture::encoded(half, 75)},
            {"webp-animation.jpg", WebPFixture::animation(QSize(64, 48), QPoint(8, 6), QSize(20, 10), Qt::red)},
            {"webp-one-colour-2048.png", WebPFixture::oneColour(QSize(2048, 2048), Qt::red)},
            {"webp-one-colour-8192.jpg", webpWithinTheBound},
            {"webp-transformed-2048.jpg",
             WebPFixture::file({{"VP8L", WebPFixture::transformedLossless(QSize(2048, 2048))}})},
            {"webp-lossless-palette.png", WebPFixture::encoded(palettePicture, 100)},
            {"webp-after-65-chunks.png", WebPFixture::file(chunks)},
            // Every transform, the colour cache, references and groups of codes.
            {"webp-random-lossless-1.png", WebPFixture::randomLossless(QSize(67, 45), 1)},
            {"webp-random-lossless-2.jpg", WebPFixture::randomLossless(QSize(130, 70), 2)},
            {"webp-random-lossless-3.png", WebPFixture::randomLossless(QSize(17, 40), 3)},
            {"webp-random-lossless-4.bmp", WebPFixture::randomLossless(QSize(31, 31), 4)},
            {"mng-frame-past-its-canvas.mng", mng(QSize(16, 16), pngPicture(huge, Qt::black, blackRows(huge)))},
            {"mng-frame-of-2p32.mng", mng(QSize(), QByteArray()).replace(16, 8, QByteArray(8, '\xFF'))},
            {"mng-loop-in-its-first-frame.mng",
             mng(QSize(40, 30), mngOneFrame() + mngLoop(0x7FFFFFFF, pngPicture(QSize(40, 30), Qt::red)))},
            {"mng-magnified-1000.mng", mng(QSize(16, 16), mngMagnified(1000) + pngPicture(QSize(16, 16), Qt::red))},
            {"mng-magnified-to-65535.mng",
             mng(QSize(16, 16), mngMagnified(1, 65535) + pngPicture(QSize(16, 16), Qt::red))},
            {"mng-magnified-to-its-frame.mng",
             mng(QSize(64, 48), mngMagnified(4) + pngPicture(QSize(16, 12), Qt::red))},
            {"psd-layer-8192-deflated.psd", psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 8192, 8192), 2, eightK}})},
            {"psd-layer-8192-without-merged.psd",
             psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 8192, 8192), 2, eightK}}, false)},
            {"psd-layer-past-its-canvas.psd",
             psd(QSize(40, 30), Qt::red, {{QRect(-10, -10, 100, 100), 0, QByteArray(100 * 100, '\x40')}})},
            {"progressive-4096-grey.jpg", HostilePicture::progressiveJpeg(grey)},
            {"ico-png-past-an-icon.png", ico(pngFile(huge, Qt::black, blackRows(huge)), QSize(16, 16))},
            {"ico-png.jpg", ico(pngFile(QSize(48, 32), Qt::red), QSize(48, 32))},
            {"ico-bitmap.bmp", PictureFixture::encoded(colourPicture(40, 30), "ICO")},
            {"icns-png.png", icns(pngFile(QSize(128, 128), Qt::red))},
            {"icns-png-past-an-icon.jpg", icns(pngFile(huge, Qt::black, blackRows(huge)))},
            {"ppm-with-a-tga-footer.tga",
             QByteArray("P6\n#########\x14\x00\x0B\x00\x08\n20 11\n255\n", 28)
                 + QByteArray("\x40\x80\xC0", 3).repeated(220) + QByteArray(50008, '\0')
                 + QByteArray("TRUEVISION-XFILE.\0", 18)},
        };
        for (const auto &[name, bytes] : pictures)
            seeds.append({QString::fromLatin1(name), bytes});
    }
    for (const auto &[name, bytes] : seeds) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
