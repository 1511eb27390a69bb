// The JPEG reader on any bytes: the header, and a decode at 1/8 when the picture is small
// enough to keep the runs fast.

#include "platform/jpegcodec/etjpeg.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

QString fuzzJpegPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/lumo-fuzz-jpeg-%1.jpg").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The readers' log lines would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *out = std::fopen(QFile::encodeName(fuzzJpegPath()).constData(), "wb");
    if (!out)
        return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (!written)
        return 0;
    ETJpeg jpeg(fuzzJpegPath());
    if (jpeg.readHeader() && qint64(jpeg.width()) * jpeg.height() <= (qint64(1) << 22)) {
        jpeg.setScaleDenominator(8);
        jpeg.decode();
    }
    return 0;
}
