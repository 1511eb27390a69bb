// The JPEG reader on any bytes: the header, and a decode at 1/8 when the picture is small
// enough to keep the runs fast.

#include "fuzzinputfile.h"
#include "platform/jpegcodec/etjpeg.h"

#include <QByteArray>

#include <cstdint>

namespace {

QString fuzzJpegPath()
{
    static const QString path = fuzzInputPath(QStringLiteral("jpeg.jpg"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceFuzzLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!writeFuzzInput(fuzzJpegPath(), data, size))
        return 0;
    ETJpeg jpeg(fuzzJpegPath());
    if (jpeg.readHeader() && qint64(jpeg.width()) * jpeg.height() <= (qint64(1) << 22)) {
        jpeg.setScaleDenominator(8);
        jpeg.decode();
    }
    return 0;
}
