// Every picture reader on any bytes: the size a header tells; PNG and TIFF (and whatever else
// Qt's readers know) as the image loaders read them, whole and reduced as the thumbnail
// chain asks for them; and the general library's road for each format its content shows
// (BMP and TGA through Qt, PCX, PSD and TGA through ImageMagick, JPEG 2000, camera RAW).

#include "fuzzinputfile.h"
#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/imaging/etpictureheader.h"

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
    ETPictureHeader::storedSize(fuzzPicturePath());
    ETPictureFileReader::readWithinPixelBound(fuzzPicturePath());
    QSize full;
    ETPictureFileReader::readWithinPixelBound(fuzzPicturePath(), nullptr, QSize(64, 64), &full);
    ETImaging::read(fuzzPicturePath(), ETImaging::Thumbnail, QSize(160, 160), &full);
    ETImaging::read(fuzzPicturePath());
    return 0;
}
