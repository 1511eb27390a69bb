// The picture header reader on any bytes: the size of a file as its content shows it (one of
// no format the general library knows read as the XPM its name says). A size it answers lies
// within what the file's bytes can describe, and a refusal has no size.

#include "fuzzinputfile.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/picturebasics/etpicturefile.h"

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
        && (refused || stored.isEmpty()
            || qint64(stored.width()) * stored.height() > pictureFileMostPixels(qint64(size))))
        std::abort();
    return 0;
}
