#include "core/etfiledigest.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<ETFileDigest::Bytes> ETFileDigest::ofFile(const QString &path)
{
    // Not blocking on the open: a FIFO in the file's place is refused by its type below.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat found {};
    std::optional<Bytes> bytes;
    if (::fstat(descriptor, &found) == 0 && S_ISREG(found.st_mode))
        bytes = ofDescriptor(descriptor);
    ::close(descriptor);
    return bytes;
}

std::optional<ETFileDigest::Bytes> ETFileDigest::ofDescriptor(int descriptor)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(64 * 1024, Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        const ssize_t n = ::pread(descriptor, block.data(), size_t(block.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
        at += n;
    }
    return Bytes{at, hash.result()};
}
