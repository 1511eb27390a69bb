/*
 * Reads files and judges paths so that only regular files are opened for their content. The type
 * and size rule sits in one helper, which open applies twice, first to the path and then to the
 * descriptor it got; read builds on open and fills a byte array until the end of the file. The
 * listing, isRegular and placement look at names and open no file; placement judges each step
 * without following links.
 */
#include "core/etregularfile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kRegularFileReadBlock = 64 * 1024;

ETRegularFile::Status regularFileStatus(const struct stat &st, qint64 maxBytes)
{
    // Type comes before size, since the size field says nothing useful for a device or FIFO.
    if (!S_ISREG(st.st_mode))
        return ETRegularFile::NotRegular;
    // A file of exactly maxBytes passes; a negative bound skips the test.
    if (maxBytes >= 0 && qint64(st.st_size) > maxBytes)
        return ETRegularFile::TooLarge;
    return ETRegularFile::Opened;
}

} // namespace

bool ETRegularFile::isRegular(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QSet<QString> ETRegularFile::regularNamesIn(const QString &folder, qsizetype limit)
{
    QSet<QString> names;
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return names;
    qsizetype entries = 0;
    while (const dirent *entry = ::readdir(listing)) {
        // The count includes the entries "." and "..", so three files need a limit of five. Past
        // it the set is emptied, so that a partial listing cannot pass for a whole one.
        if (++entries > limit) {
            names.clear();
            break;
        }
        if (entry->d_type == DT_REG)
            names.insert(QFile::decodeName(entry->d_name));
    }
    ::closedir(listing);
    return names;
}

ETRegularFile::Placement ETRegularFile::placement(const QString &folder, const QString &relative)
{
    // Cleaning folds inner steps first: "a/../b" becomes "b" and is accepted, "a/../../b" becomes
    // "../b" and is refused.
    const QString name = QDir::cleanPath(relative);
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || QDir::isAbsolutePath(name)
        || name == QLatin1String("..") || name.startsWith(QLatin1String("../")))
        return LinkOrOther;
    // A trailing slash would make lstat follow a link in the folder's place; cleaning takes it
    // off.
    QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? NoFile : LinkOrOther;
    if (!S_ISDIR(st.st_mode))
        return LinkOrOther;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += '/' + QFile::encodeName(parts.at(i));
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT ? NoFile : LinkOrOther;
        const bool last = i == parts.size() - 1;
        // For "a/b.jpg", "a" must be a real folder and "b.jpg" a regular file.
        if (last ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode))
            return LinkOrOther;
    }
    return PlainFile;
}

ETRegularFile::Status ETRegularFile::open(QFile &file, const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return Missing;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Missing : CannotOpen;
    const Status named = regularFileStatus(st, maxBytes);
    if (named != Opened)
        return named;

    // O_NONBLOCK keeps a FIFO put in place since the check from blocking the open; reading a
    // regular file ignores the flag.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return CannotOpen;
    struct stat opened;
    const Status status = ::fstat(fd, &opened) == 0 ? regularFileStatus(opened, maxBytes) : CannotOpen;
    if (status != Opened) {
        ::close(fd);
        return status;
    }
    // On success the QFile owns the descriptor and closes it; until then each failing path has to
    // close it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return CannotOpen;
    }
    return Opened;
}

ETRegularFile::Status ETRegularFile::read(const QString &path, qint64 maxBytes, QByteArray &content)
{
    content.clear();
    QFile file;
    const Status status = open(file, path, maxBytes);
    if (status != Opened)
        return status;
    // Straight into the content: room for the size the file has now and one byte more, so
    // that a file that does not grow ends with one read that finds nothing; a growing one
    // gets a block more each time.
    QByteArray data(qsizetype(std::max<qint64>(file.size(), 0)) + 1, Qt::Uninitialized);
    // A file of ten bytes gets a buffer of eleven: the first read fills ten, the second finds
    // nothing and the loop ends.
    qsizetype filled = 0;
    for (;;) {
        // A full buffer must grow before the read: asking for zero bytes would return 0 and look
        // like the end of the file.
        if (filled == data.size())
            data.resize(filled + kRegularFileReadBlock);
        const qint64 n = file.read(data.data() + filled, data.size() - filled);
        if (n < 0)
            return CannotOpen;
        if (n == 0)
            break;
        filled += qsizetype(n);
        if (maxBytes >= 0 && filled > maxBytes)
            return TooLarge;
    }
    data.resize(filled);
    content = std::move(data);
    return Opened;
}

QString ETRegularFile::describe(Status status, qint64 maxBytes)
{
    switch (status) {
    case Opened:
        return QString();
    case Missing:
        return QStringLiteral("missing");
    case NotRegular:
        return QStringLiteral("not a regular file");
    case TooLarge:
        return QStringLiteral("larger than %1 bytes").arg(maxBytes);
    case CannotOpen:
        break;
    }
    return QStringLiteral("cannot be opened");
}
