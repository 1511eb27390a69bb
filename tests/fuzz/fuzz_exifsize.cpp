// The EXIF reader's facts of a picture file on any bytes, as the photo asks them for its
// capture time: a PNG's, a TIFF's or a JPEG's by the first bytes. A PNG's size comes from its
// header chunk alone, which comes first: whenever the picture header reader tells a size,
// the EXIF reader's is the same.

#include "fuzzinputfile.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/jpegcodec/etexifparser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceFuzzLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzzInputPath(QStringLiteral("exif.tif"));
    if (!writeFuzzInput(path, data, size))
        return 0;
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return 0;
    ETExifInfo info;
    ETExifParser parser(&info);
    const ETExifParser::Container container = ETExifParser::containerOf(file);
    switch (container) {
    case ETExifParser::Container::Png:
        parser.readPng(file);
        break;
    case ETExifParser::Container::Tiff:
        parser.readTiff(file);
        break;
    default:
        parser.readJpeg(file);
        break;
    }
    std::fclose(file);
    if (container == ETExifParser::Container::Png) {
        const QSize header = ETPictureHeader::storedSize(path);
        if (header.isValid() && header != QSize(info.width, info.height))
            std::abort();
    }
    return 0;
}
