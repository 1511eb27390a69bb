// The JPEG reader on any bytes: the header, a decode at 1/8 and a whole one, whatever size
// the header claims: the reader's bounds keep each within what the bytes describe.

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
    for (int denominator : {8, 1}) {
        ETJpeg jpeg(fuzzJpegPath());
        if (!jpeg.readHeader())
            return 0;
        jpeg.setScaleDenominator(denominator);
        jpeg.decode();
    }
    return 0;
}
