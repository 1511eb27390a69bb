// PNG and TIFF (and whatever else Qt's readers know) on any bytes: the whole picture as the
// image loaders read it, and a reduced one as the thumbnail chain asks for it.

#include "fuzzinputfile.h"
#include "platform/imaging/etpicturefilereader.h"

#include <cstdint>

namespace {

QString fuzzPicturePath()
{
    static const QString path = fuzzInputPath(QStringLiteral("picture"));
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
    if (!writeFuzzInput(fuzzPicturePath(), data, size))
        return 0;
    ETPictureFileReader::readWithinPixelBound(fuzzPicturePath());
    QSize full;
    ETPictureFileReader::readWithinPixelBound(fuzzPicturePath(), nullptr, QSize(64, 64), &full);
    return 0;
}
