#include "core/etfilehandler.h"

#include "core/etfiledigest.h"
#include "core/etfolderjournal.h"
#include "core/etlogging.h"
#include "core/etpicturenamefilters.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etxmlconfig.h"
#include "platform/digest/etsha256.h"
#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/jpegcodec/etexifparser.h"
#include "platform/jpegcodec/etpegasus.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kJpegQuality = 75;
constexpr int kJpegSubsampling = 2;
constexpr qint64 kFileCopyBlock = 1024 * 1024;

constexpr QFileDevice::Permissions kAllWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// Write protection is the owner's write bit, whoever runs the program.
bool isWriteProtected(const QFileInfo &info)
{
    return !(QFile::permissions(info.absoluteFilePath()) & QFileDevice::WriteOwner);
}

bool sameFile(const QFileInfo &a, const QFileInfo &b)
{
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

// Subfolders of a tree walk: no "CVS" folders and no links to folders.
QFileInfoList treeSubfolders(const QString &folder)
{
    QFileInfoList result;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() != QLatin1String("CVS"))
            result.append(entry);
    }
    return result;
}

QStringList matchingFiles(const QString &folder, const QStringList &nameFilters)
{
    return QDir(folder).entryList(nameFilters, QDir::Files, QDir::Unsorted);
}

// The EXIF facts a JPEG, TIFF or PNG picture carries apart from its size (a saved picture
// states its own); an empty record for other files.
ETExifInfo fileHandlerExifOf(const QFileInfo &picture)
{
    ETExifInfo exif;
    FILE *file = openPictureFileForReading(picture.absoluteFilePath());
    if (!file)
        return exif;
    ETExifParser parser(&exif);
    parser.readPicture(file);
    closePictureFile(file);
    exif.width = 0;
    exif.height = 0;
    if (!parser.refusal().isEmpty())
        qWarning().noquote() << QStringLiteral("%1: EXIF read stopped at a bound: %2")
                                    .arg(picture.absoluteFilePath(), QString::fromLatin1(parser.refusal()));
    return exif;
}

} // namespace

bool ETFileHandler::saveQImageAsJPEG(const QImage &image, const QFileInfo &target, const ETExifInfo &exif,
                                     ETWriteFailure *failure) const
{
    const QByteArray bytes = encodeQImage(image, target.fileName(), exif);
    return !bytes.isEmpty() && ETSafeFile::writeFile(target.absoluteFilePath(), bytes, failure);
}

QByteArray ETFileHandler::encodeQImage(const QImage &image, const QString &fileName, const ETExifInfo &exif) const
{
    if (image.isNull())
        return QByteArray();
    qCDebug(lumoCore).noquote() << QStringLiteral("ETFileHandler::encodeQImage size %1x%2 pixels")
                                       .arg(image.width())
                                       .arg(image.height());
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const bool jpeg2000 = suffix == QLatin1String("j2k") || suffix == QLatin1String("jp2");
    // The image loaders write JPEG and JPEG 2000 through this codec; the ground, below them,
    // uses it as they do. The size written is the saved picture's.
    ETExifInfo facts = exif;
    facts.width = image.width();
    facts.height = image.height();
    ETPegasus codec(image);
    return codec.encoded(fileName, jpeg2000 ? ETPegasus::CodecJpeg2000 : ETPegasus::CodecJpeg, kJpegQuality,
                         exif.isEmpty() ? nullptr : &facts, kJpegSubsampling);
}

bool ETFileHandler::convertToJpeg(const QFileInfo &source, const QFileInfo &target, ETWriteFailure *failure)
{
    const QString suffix = source.suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return copyFile(source, target, failure);
    // Regular files only: reading a FIFO would block.
    if (!source.isFile())
        return false;
    // The general picture library, then Qt's readers, as the image loaders try them. The
    // pixels stay as stored: the orientation kept with the EXIF facts turns them.
    QImage image = ETImaging::read(source.absoluteFilePath());
    if (image.isNull())
        image = ETPictureFileReader::readWithinPixelBound(source.absoluteFilePath());
    if (image.isNull())
        return false;
    return saveQImageAsJPEG(image, target, fileHandlerExifOf(source), failure);
}

bool ETFileHandler::writeFile(const QFileInfo &file, const QByteArray &bytes, QString *errorText) const
{
    return writeFiles({{file, bytes}}, nullptr, nullptr, errorText);
}

bool ETFileHandler::writeFiles(const QList<FileContent> &files, QStringList *made, QString *failedFile,
                               QString *errorText, ETFolderJournal *journal) const
{
    const auto refuse = [&](const QString &path, const QString &reason) {
        if (journal)
            journal->takeBack();
        if (failedFile)
            *failedFile = path;
        if (errorText)
            *errorText = reason;
        return false;
    };
    // A temporary file made with a name beside its target is the run's from its first byte on.
    if (journal) {
        for (const FileContent &content : files) {
            const QString path = content.file.absoluteFilePath();
            // A journal that cannot take the note is what failed.
            if (!journal->noteTarget(path)) {
                const ETWriteFailure failure = ETFolderJournal::noteFailure();
                return refuse(failure.path, failure.describe());
            }
        }
    }
    // A file not put in place is thrown away with the list.
    std::vector<std::unique_ptr<ETSafeFile>> written;
    for (const FileContent &content : files) {
        const QString path = content.file.absoluteFilePath();
        // Asked afresh, not from the caller's record: the safe file would write to the link's target.
        if (QFileInfo(path).isSymLink())
            return refuse(path, QStringLiteral("%1 is a link").arg(path));
        auto out = std::make_unique<ETSafeFile>(path);
        if (!out->open() || out->write(content.bytes) != content.bytes.size() || !out->verify()) {
            out->cancel(QStringLiteral("write error"));
            return refuse(out->failure().path, out->failure().describe());
        }
        written.push_back(std::move(out));
    }
    QList<ETSafeFile *> together;
    QStringList fresh;
    for (const std::unique_ptr<ETSafeFile> &out : written) {
        together.append(out.get());
        const QFileInfo target(out->path());
        if (!target.exists() && !target.isSymLink())
            fresh.append(out->path());
    }
    if (!ETSafeFile::commitTogether(together, journal)) {
        // The one that failed tells why.
        const auto failed = std::find_if(written.cbegin(), written.cend(), [](const std::unique_ptr<ETSafeFile> &out) {
            return out->failure().failed();
        });
        const ETSafeFile &told = failed != written.cend() ? **failed : *written.front();
        // The failure names its file: the target, or the journal that could not take a note.
        return refuse(told.failure().failed() ? told.failure().path : told.path(), told.failure().describe());
    }
    if (made)
        made->append(fresh);
    return true;
}

bool ETFileHandler::makePath(const QString &folder) const
{
    if (QFileInfo(folder).isDir())
        return true;
    return QDir().mkpath(folder);
}

bool ETFileHandler::makeOwnerOnlyPath(const QString &folder) const
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Made the owner's alone at once (a umask can only narrow it), never open to others for a
    // moment; one that is there already (made by an earlier version, or meanwhile by another
    // run) is narrowed, as is one whose owner's bits the umask took.
    const QFileInfo wanted(folder);
    if (!wanted.isDir() && !(makePath(wanted.absolutePath()) && QDir().mkdir(wanted.absoluteFilePath(), ownerOnly))
        && !QFileInfo(folder).isDir())
        return false;
    return QFile::setPermissions(folder, ownerOnly);
}

ETFileHandler::EntryKind ETFileHandler::entryKind(const QString &path, qint64 *size)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryKind::Missing;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    if (!S_ISREG(st.st_mode))
        return EntryKind::Other;
    if (size)
        *size = qint64(st.st_size);
    return EntryKind::File;
}

bool ETFileHandler::linkOrCopy(const QString &source, const QString &target, ETWriteFailure *failure) const
{
    if (ETSafeFile::addName(source, target) == 0)
        return true;
    ETWriteFailure copyFailure;
    if (copy(QFileInfo(source), QFileInfo(target), &copyFailure, {}, true))
        return true;
    // A source that could not be read leaves the copy's failure empty. It is not opened again
    // to ask why: a customer's file is read through one door.
    if (!copyFailure.failed())
        copyFailure = ETWriteFailure{target, QStringLiteral("%1 could not be read").arg(source)};
    if (failure)
        *failure = copyFailure;
    return false;
}

bool ETFileHandler::copyFile(const QFileInfo &source, const QFileInfo &target, ETWriteFailure *failure,
                             const std::function<bool()> &commit) const
{
    return copy(source, target, failure, commit, false);
}

bool ETFileHandler::copy(const QFileInfo &source, const QFileInfo &target, ETWriteFailure *failure,
                         const std::function<bool()> &commit, bool hashed) const
{
    if (sameFile(source, target))
        return true;
    if (!makePath(target.absolutePath())) {
        if (failure)
            *failure = ETWriteFailure{target.absoluteFilePath(), QStringLiteral("its folder cannot be made")};
        return false;
    }
    // Through the door of the customer's files: regular files only, and a file whose read
    // does not answer is not opened a second time.
    const std::unique_ptr<FILE, void (*)(FILE *)> in(openPictureFileForReading(source.absoluteFilePath()), &closePictureFile);
    struct stat status;
    if (!in || ::fstat(::fileno(in.get()), &status) != 0)
        return false;
    // A short name of its own: the target's name plus a suffix could pass the file system's
    // limit of 255 bytes per name.
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.lumo-copy-XXXXXX"));
    const auto writeFailed = [&](int error) {
        if (failure)
            *failure = ETSafeFile::failureOf(target.absoluteFilePath(), out, error);
        return false;
    };
    // The system's error of the refused file tells a folder the user may not write into.
    if (!out.open())
        return writeFailed(errno);
    // Qt gives the file its name only once asked for it, a change of the file that would come
    // after its note.
    const QByteArray copy = QFile::encodeName(out.fileName());
    // Straight to the file, past Qt's buffer: the error of the write that failed tells a full
    // disk, which the room the file system shows afterwards need not.
    QByteArray block(kFileCopyBlock, Qt::Uninitialized);
    // The copy holds the bytes of a source that shows the stamp known bytes were noted with
    // while it was copied; else, where asked, those hashed as they went.
    const ETFileDigest::Stamp stamp = ETFileDigest::stampOf(status);
    const std::optional<ETFileDigest::Bytes> known = ETFileDigest::known(stamp);
    std::optional<ETSha256> hash;
    if (!known && hashed)
        hash.emplace();
    qint64 copied = 0;
    for (;;) {
        const size_t n = std::fread(block.data(), 1, size_t(kFileCopyBlock), in.get());
        if (n == 0) {
            if (std::ferror(in.get()))
                return false;
            break;
        }
        const int error =
            ETSafeFile::writeCopy(out.handle(), target.absoluteFilePath(), copied, block.constData(), qint64(n));
        if (error != 0)
            return writeFailed(error);
        if (hash)
            hash->addData(QByteArrayView(block.constData(), qint64(n)));
        copied += qint64(n);
    }
    // Like a plain copy, the copy carries the source's permissions. It keeps the source's
    // modification time too: a picture without EXIF date is dated by its file.
    ::fchmod(out.handle(), status.st_mode & 0777);
    const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    if (::futimens(out.handle(), times) != 0)
        qWarning().noquote() << QStringLiteral("Could not keep the modification time of %1 on its copy %2")
                                    .arg(source.absoluteFilePath(), target.absoluteFilePath());
    if (hash) {
        ETFileDigest::noteWritten(out.handle(), hash->result());
    } else if (known && copied == known->size) {
        struct stat after {};
        if (::fstat(::fileno(in.get()), &after) == 0 && ETFileDigest::stampOf(after) == stamp)
            ETFileDigest::noteWritten(out.handle(), known->sha256);
    }
    out.close();
    if (commit && !commit())
        return false;
    // rename(2) replaces an existing target in one step.
    const bool renamed = [&copy, &target] {
        const ETFileDigest::NameChange change(copy);
        return std::rename(copy.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    }();
    if (!renamed)
        return writeFailed(errno);
    ETFileDigest::noteInPlace(target.absoluteFilePath());
    out.setAutoRemove(false);
    return true;
}

QFileInfo ETFileHandler::uniqueFileName(const QFileInfo &wanted) const
{
    if (!wanted.exists())
        return wanted;
    static const QRegularExpression numbered(QStringLiteral("^(.*)_(\\d+)$"));
    const QString suffix = wanted.suffix();
    QString base = wanted.completeBaseName().left(50);
    qint64 counter = 1;
    const QRegularExpressionMatch match = numbered.match(base);
    if (match.hasMatch()) {
        bool ok = false;
        const qint64 number = match.captured(2).toLongLong(&ok);
        if (ok) {
            counter = number;
            base = match.captured(1);
        }
    }
    const QDir folder = wanted.absoluteDir();
    for (;; ++counter) {
        const QFileInfo candidate(folder, QStringLiteral("%1_%2.%3").arg(base, QString::number(counter), suffix));
        if (!candidate.exists() && !candidate.isSymLink())
            return candidate;
    }
}

void ETFileHandler::setReadOnly(const QFileInfo &file, bool readOnly) const
{
    const QString path = file.absoluteFilePath();
    // One look at the file itself. A link's permissions are those of what it points to; leave
    // that alone. A file without write bits is read-only already, as the pictures of a side
    // folder are at every save after the first.
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return;
    if (readOnly && !(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    const QFileDevice::Permissions wanted = readOnly ? permissions & ~kAllWriteBits
                                                     : permissions | QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (wanted != permissions)
        QFile::setPermissions(path, wanted);
}

void ETFileHandler::setDirectoryReadOnly(const QDir &folder, bool readOnly) const
{
    if (!folder.exists())
        return;
    // "." and ".." would change the folder itself and its parent.
    QDir listing(folder);
    listing.setFilter(listing.filter() | QDir::NoDotAndDotDot);
    const QFileInfoList entries = listing.entryInfoList();
    for (const QFileInfo &entry : entries)
        setReadOnly(entry, readOnly);
}

QString ETFileHandler::readTextFile(const QFileInfo &file) const
{
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("Could not open file %1").arg(file.absoluteFilePath());
        return QString();
    }
    QTextStream stream(&in);
    stream.setEncoding(QStringConverter::System);
    QStringList lines;
    QString line;
    while (stream.readLineInto(&line))
        lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

QString ETFileHandler::readHtmlWithAbsolutePaths(const QFileInfo &file) const
{
    // Only relative references: an absolute path or a URL with a scheme stays as written.
    static const QRegularExpression reference(QStringLiteral("src=\\s*\"(?![A-Za-z][A-Za-z0-9+.-]*:|/)"));
    QString html = readTextFile(file);
    // Escaped, so that a folder name cannot end the attribute early.
    const QString folder = QDir::toNativeSeparators(file.absolutePath()).toHtmlEscaped();
    html.replace(reference, QStringLiteral("src=\"") + folder + QLatin1Char('/'));
    return html;
}

bool ETFileHandler::copyTreeWithProgress(const QString &source, const QString &target,
                                         const QStringList &nameFilters, QProgressDialog *dialog,
                                         int *failedFiles) const
{
    const int count = prepareTreeCopy(source, target, nameFilters);
    if (dialog)
        dialog->setMaximum(count);
    return copyTree(source, target, nameFilters, dialog, failedFiles);
}

int ETFileHandler::prepareTreeCopy(const QString &source, const QString &target,
                                   const QStringList &nameFilters) const
{
    if (!QFileInfo(source).isDir())
        return 0;
    QDir().mkdir(target);
    int count = int(matchingFiles(source, nameFilters).size());
    for (const QFileInfo &sub : treeSubfolders(source))
        count += prepareTreeCopy(sub.absoluteFilePath(), target + QLatin1Char('/') + sub.fileName(), nameFilters);
    return count;
}

bool ETFileHandler::copyTree(const QString &source, const QString &target, const QStringList &nameFilters,
                             QProgressDialog *dialog, int *failedFiles) const
{
    if (!QFileInfo(source).isDir())
        return true;
    for (const QString &name : matchingFiles(source, nameFilters)) {
        if (!copyFile(QFileInfo(source + QLatin1Char('/') + name), QFileInfo(target + QLatin1Char('/') + name))
            && failedFiles)
            ++*failedFiles;
        if (dialog) {
            dialog->setValue(dialog->value() + 1);
            QApplication::processEvents();
            if (dialog->wasCanceled())
                return false;
        }
    }
    for (const QFileInfo &sub : treeSubfolders(source)) {
        if (!copyTree(sub.absoluteFilePath(), target + QLatin1Char('/') + sub.fileName(), nameFilters, dialog,
                      failedFiles))
            return false;
    }
    return true;
}

void ETFileHandler::removeFiles(const QDir &folder) const
{
    // Folders are listed for the links among them; broken links are listed as system entries.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // A link goes as a link, whatever it points to.
        if (entry.isSymLink() || (entry.isFile() && !isWriteProtected(entry)))
            QFile::remove(entry.absoluteFilePath());
    }
}

void ETFileHandler::removeDirectoryRecursively(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return;
    const QString absolute = info.absoluteFilePath();
    const QByteArray encoded = QFile::encodeName(absolute);
    // Removing a name takes write permission on its folder, never on the file. The file's
    // mode stays as it is: the names here may be hard links to files that live on elsewhere
    // (the prepared pictures an order CD or a kept upload links to).
    struct stat status;
    if (::lstat(encoded.constData(), &status) != 0)
        return;
    const mode_t mode = status.st_mode & 07777;
    const bool granted = !(mode & S_IWUSR) && ::chmod(encoded.constData(), mode | S_IWUSR) == 0;
    const QDir folder(absolute);
    const QStringList pictures = ETPlatformIndependent::instance()->findFiles(absolute, pictureNameFilters());
    for (const QString &name : pictures)
        QFile::remove(folder.absoluteFilePath(name));
    removeFiles(folder);
    const QFileInfoList subfolders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &sub : subfolders) {
        if (!isWriteProtected(sub))
            removeDirectoryRecursively(sub.absoluteFilePath());
    }
    // A folder that stays (it still holds protected files) keeps the mode it had.
    if (!QDir().rmdir(absolute) && granted)
        ::chmod(encoded.constData(), mode);
}

QDomElement ETFileHandler::readXmlFileAtPath(const QString &path) const
{
    return readXmlFile(QFileInfo(path));
}
