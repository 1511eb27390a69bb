#include "platform/picturebasics/etpicturefile.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"

#include <QFile>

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

bool pictureFileWithinBound(const QString &path, const QSize &size)
{
    const qint64 pixels = qint64(size.width()) * qint64(size.height());
    if (pixels <= kPictureFileMaxPixels)
        return true;
    ETUnusableFileLog::report(path,
                              QStringLiteral("%1: %2 x %3 pixels is past the bound of %4 pixels")
                                  .arg(path, QString::number(size.width()), QString::number(size.height()),
                                       QString::number(kPictureFileMaxPixels)),
                              lumoPlatform);
    return false;
}

int pictureFileCoveringHalvings(const QSize &full, const QSize &fitInto, int most)
{
    if (fitInto.isEmpty() || full.isEmpty())
        return 0;
    const QSize fitted = full.scaled(fitInto, Qt::KeepAspectRatio);
    const auto covers = [&](int halvings) {
        return ((full.width() - 1) >> halvings) + 1 >= fitted.width()
            && ((full.height() - 1) >> halvings) + 1 >= fitted.height();
    };
    int halvings = 0;
    while (halvings < most && covers(halvings + 1))
        ++halvings;
    return halvings;
}
