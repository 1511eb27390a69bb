// The JPEG and JPEG 2000 codec on any bytes: classification, the EXIF record by the codec's
// own mapping and a reduced decode fitted to a thumbnail, as the thumbnail chain asks for it.

#include "fuzzinputfile.h"
#include "platform/jpegcodec/etpegasus.h"

#include <QByteArray>

#include <cstdint>

namespace {

QString fuzzPegasusPath()
{
    static const QString path = fuzzInputPath(QStringLiteral("pegasus"));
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
    if (!writeFuzzInput(fuzzPegasusPath(), data, size))
        return 0;
    ETPegasus codec(fuzzPegasusPath());
    ETExifInfo record;
    QSize full;
    codec.loadImage(QSize(64, 64), &full, &record);
    return 0;
}
