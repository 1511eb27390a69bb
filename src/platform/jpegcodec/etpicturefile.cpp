#include "platform/jpegcodec/etpicturefile.h"

#include "platform/jpegcodec/etjpeg.h"

#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE *openPictureFileForReading(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    // Non-blocking, so that opening a FIFO returns at once; the type is checked on the open
    // descriptor, so a file swapped after a check cannot slip through.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

QImage readPictureFileWithQt(const QString &path, const char *format)
{
    FILE *handle = openPictureFileForReading(path);
    if (!handle)
        return QImage();
    QImage image;
    {
        QFile file;
        if (file.open(handle, QIODevice::ReadOnly)) {
            QImageReader reader(&file, format);
            reader.setAutoTransform(false);
            // Qt's reader takes a JPEG cut short and fills the rest with grey without a word:
            // such a file counts as unreadable here as it does everywhere else.
            const QByteArray detected = reader.format();
            if ((detected != "jpeg" && detected != "jpg") || ETJpeg::isIntact(path))
                image = reader.read();
        }
    }
    std::fclose(handle);
    return image;
}
