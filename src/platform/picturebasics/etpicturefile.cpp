#include "platform/picturebasics/etpicturefile.h"

#include "core/etlogging.h"
#include "core/ettesthook.h"
#include "core/etunusablefilelog.h"

#include <QFile>
#include <QMutex>

#include <algorithm>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The doors of the files open now, by their streams.
struct OpenPictureFiles
{
    QMutex mutex;
    std::unordered_map<FILE *, ETPictureFileDoor::Pass> passes;
};

// Never destroyed: a reader left in a share at the program's end closes its file afterwards.
OpenPictureFiles &openPictureFiles()
{
    static auto *files = new OpenPictureFiles;
    return *files;
}

ETTestHook<const QString &, FILE *> &pictureStreamHook()
{
    static auto *hook = new ETTestHook<const QString &, FILE *>;
    return *hook;
}

} // namespace

FILE *openPictureFileForReading(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    ETPictureFileDoor::Pass pass = ETPictureFileDoor::enter(path);
    if (!pass.holds())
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
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    {
        OpenPictureFiles &files = openPictureFiles();
        const QMutexLocker lock(&files.mutex);
        files.passes.emplace(file, std::move(pass));
    }
    pictureStreamHook()(path, file);
    return file;
}

void closePictureFile(FILE *file)
{
    if (!file)
        return;
    // Left once the file is closed: the next reader opens it only then.
    ETPictureFileDoor::Pass pass;
    {
        OpenPictureFiles &files = openPictureFiles();
        const QMutexLocker lock(&files.mutex);
        const auto open = files.passes.find(file);
        if (open != files.passes.end()) {
            pass = std::move(open->second);
            files.passes.erase(open);
        }
    }
    std::fclose(file);
}

void setPictureStreamHookForTests(const std::function<void(const QString &path, FILE *stream)> &hook)
{
    pictureStreamHook().set(hook);
}

qint64 pictureFileMostPixels(qint64 fileBytes)
{
    if (fileBytes < 0)
        return 0;
    // Past this many bytes every picture within kPictureFileMaxPixels fits; the product
    // below cannot overflow.
    if (fileBytes >= kPictureFileMaxPixels / kPictureFilePixelsPerByte)
        return kPictureFileMaxPixels;
    return std::min(kPictureFileMaxPixels, kPictureFileFreePixels + fileBytes * kPictureFilePixelsPerByte);
}

bool pictureFileReadAt(FILE *file, qint64 offset, void *into, size_t bytes)
{
    return ::fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fread(into, 1, bytes, file) == bytes;
}

qint64 pictureFileBytes(FILE *file)
{
    if (!file)
        return -1;
    struct stat status;
    if (::fileno(file) >= 0)
        return ::fstat(::fileno(file), &status) == 0 ? qint64(status.st_size) : -1;
    // A stream over memory has no descriptor: its end tells its size.
    const off_t at = ::ftello(file);
    if (at < 0 || ::fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ::ftello(file);
    ::fseeko(file, at, SEEK_SET);
    return qint64(end);
}

bool pictureFileWithinBound(const QString &path, const QSize &size, qint64 fileBytes)
{
    const qint64 pixels = qint64(size.width()) * qint64(size.height());
    if (pixels <= kPictureFileMaxPixels && pixels <= pictureFileMostPixels(fileBytes))
        return true;
    const QString claim =
        QStringLiteral("%1 x %2 pixels").arg(QString::number(size.width()), QString::number(size.height()));
    const QString line =
        pixels > kPictureFileMaxPixels
            ? QStringLiteral("%1: %2 is past the bound of %3 pixels")
                  .arg(path, claim, QString::number(kPictureFileMaxPixels))
            : QStringLiteral("%1: damaged, %2 claimed by a file of %3 bytes, which can hold %4 at most")
                  .arg(path, claim, QString::number(fileBytes), QString::number(pictureFileMostPixels(fileBytes)));
    ETUnusableFileLog::report(path, line, lumoPlatform);
    return false;
}

bool pictureFileWithinBound(const QString &path, const QSize &size, FILE *file)
{
    return pictureFileWithinBound(path, size, pictureFileBytes(file));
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
