// The picture header reader on any bytes: the size of a file as its content shows it (one of
// no format the general library knows read as the XPM its name says), and the text headers
// of Netpbm, XPM and XBM from the bytes themselves. A size it answers lies within the pixel
// bound, and a refusal has no size.

#include "fuzzinputfile.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceFuzzLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzzInputPath(QStringLiteral("header.xpm"));
    if (!writeFuzzInput(path, data, size))
        return 0;
    bool refused = false;
    const QSize stored = ETPictureHeader::storedSize(path, &refused);
    if (stored.isValid()
        && (refused || stored.isEmpty() || qint64(stored.width()) * stored.height() > kPictureFileMaxPixels))
        std::abort();
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    for (const char *format : {"pbm", "pgm", "ppm", "xbm", "xpm"}) {
        ETPictureHeader::textHeaderSize(&buffer, format);
        if (buffer.pos() != 0)
            std::abort();
    }
    return 0;
}
