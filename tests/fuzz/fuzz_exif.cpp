// The EXIF parser on any bytes: read as a picture file (JPEG, TIFF or PNG by its first bytes) and
// as the data of an EXIF segment.

#include "platform/jpegcodec/etexifparser.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The readers' log lines would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (FILE *file = fmemopen(bytes.data(), size_t(bytes.size()), "rb")) {
        ETExifParser parser;
        parser.readPicture(file);
        std::fclose(file);
    }
    // Straight into the TIFF structure, past the header check.
    const QByteArray segment = QByteArray("Exif\0\0", 6) + bytes;
    ETExifParser parser;
    parser.parseExifSegment(reinterpret_cast<const uchar *>(segment.constData()), segment.size());
    return 0;
}
