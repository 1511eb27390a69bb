// The JPEG and JPEG 2000 codec on any bytes: classification, the EXIF record by the codec's
// own mapping and a reduced decode fitted to a thumbnail, as the thumbnail chain asks for it.

#include "platform/jpegcodec/etpegasus.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

QString fuzzPegasusPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/lumo-fuzz-pegasus-%1").arg(::getpid());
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
    FILE *out = std::fopen(QFile::encodeName(fuzzPegasusPath()).constData(), "wb");
    if (!out)
        return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (!written)
        return 0;
    ETPegasus codec(fuzzPegasusPath());
    ETExifInfo record;
    QSize full;
    codec.loadImage(QSize(64, 64), &full, &record);
    return 0;
}
