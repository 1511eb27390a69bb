/*
 * Extracts zip archives through minizip in two stages, so that a failed extraction installs
 * nothing. Opening walks the archive's directory once; the goto methods then move minizip's
 * current entry, and unzipCurrentFile() checks that entry and unpacks it into a staging folder
 * inside the target. commit() renames the staged files into place and takes its moves back when
 * one fails. A failed entry sets m_failed, which makes commit() refuse the whole selection.
 * Stagings, totals and that mark belong to the open archive, and closing it discards what was not
 * committed.
 */
#include "core/cunzipper.h"

#include "core/etfolderlock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <minizip/unzip.h>

#include <climits>
#include <cstdio>

namespace {

// Code page 437, the name encoding of zip entries without the UTF-8 flag: bytes 0x80 to 0xFF.
// The lower half is ASCII.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Bit 11 of an entry's flags says that both its name and its comment are UTF-8.
constexpr quint32 kUtf8NameFlag = 1u << 11;
constexpr quint32 kDosDirectoryAttribute = 0x10;
// The upper byte of "version made by" names the system that wrote the entry. For these two, the
// upper 16 bits of the external attributes hold the Unix file mode.
constexpr int kHostUnix = 3;
constexpr int kHostMacOsX = 19;
constexpr quint32 kUnixFileTypeMask = 0170000;
constexpr quint32 kUnixSymlink = 0120000;
constexpr qint64 kUnzipCopyBlock = 64 * 1024;
constexpr quint32 kEncryptedFlag = 1u << 0;
constexpr quint32 kMethodStored = 0;
constexpr quint32 kMethodDeflated = 8;
// Room kept free on the disk beyond the entries staged.
constexpr qint64 kFreeSpaceReserve = 64 * 1024 * 1024;

// extractCurrent() refuses entries whose path starts with this prefix, so an archive cannot place
// files in a staging folder.
const QLatin1String kStagingPrefix(".lumo-unzip-");
const QString kStagingTemplate = kStagingPrefix + QStringLiteral("XXXXXX");

// Only writes the log line; the caller still has to return its failure.
void refuseEntry(const QString &name, const QString &reason)
{
    qWarning().noquote() << QStringLiteral("CUnzipper: entry \"%1\" refused (%2)").arg(name, reason);
}

QString decodeEntryText(const QByteArray &bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, byte 0x81 would be negative and pass for ASCII without this cast.
        // As 0x81 it takes index 1 of the table, which is 0x00FC.
        const auto b = uchar(c);
        text.append(b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]));
    }
    return text;
}

unzFile zipHandle(void *zip)
{
    return static_cast<unzFile>(zip);
}

bool isSymlinkEntry(const CUnzipper::FileInfo &info)
{
    // Example: 0x0314 gives host 3. External attributes 0xA1FF0000 then give mode 0120777, whose
    // type bits are 0120000, a link. For other hosts the upper bits need not be a mode, so they
    // are not read.
    const int host = int(info.versionMadeBy >> 8);
    if (host != kHostUnix && host != kHostMacOsX)
        return false;
    return ((info.externalAttributes >> 16) & kUnixFileTypeMask) == kUnixSymlink;
}

// The entry's path below a target folder, or an empty text when the entry must not be
// extracted: a link, an absolute name, a drive letter, a NUL or a ".." component.
QString safeRelativePath(const CUnzipper::FileInfo &info)
{
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    QString name = info.name;
    // Done before the tests, so that "\x" counts as absolute and "..\x" as a ".." component. The
    // log still shows the name as it was stored.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const char *reason = nullptr;
    QStringList parts;
    if (isSymlinkEntry(info))
        reason = "symbolic link";
    else if (name.startsWith(QLatin1Char('/')))
        reason = "absolute name";
    else if (driveLetter.match(name).hasMatch())
        reason = "drive letter";
    else if (name.contains(QChar(0))) // would cut the path short in the system calls
        reason = "NUL in the name";
    else {
        // "a//./b" becomes "a/b". "a/../b" is refused although it would end inside the target,
        // since no ".." is ever resolved.
        for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String(".."))
                reason = "'..' in the name";
            else if (part != QLatin1String("."))
                parts.append(part);
        }
        // Names such as "" or "./" leave no component. Refusing them keeps the empty return value
        // free to mean refusal.
        if (!reason && parts.isEmpty())
            reason = "empty name";
    }
    if (reason) {
        refuseEntry(info.name, QLatin1String(reason));
        return QString();
    }
    return parts.join(QLatin1Char('/'));
}

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    // The added slash keeps "/data/outer" from counting as inside "/data/out".
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Whether the path (existing or not) lies inside the root once every link of its existing
// part is resolved.
bool staysInside(const QString &canonicalRoot, const QString &path)
{
    QFileInfo probe(path);
    // exists() follows links and is false for a broken one. Stopping at the link as well leads to
    // an empty canonical path below, and so to false, instead of stepping past it to its parent.
    while (!probe.exists() && !probe.isSymLink()) {
        const QString parent = probe.absolutePath();
        // A path that is its own parent is the top of the tree; without this the loop would not
        // end.
        if (parent == probe.absoluteFilePath())
            return false;
        probe.setFile(parent);
    }
    const QString canonical = probe.canonicalFilePath();
    return !canonical.isEmpty() && isInside(canonicalRoot, canonical);
}

// Creates the folder with its missing parents, recording each folder it made (outermost
// first) so that a rollback can take them away again.
bool makePathTracked(const QString &path, QStringList &created)
{
    QStringList missing;
    QFileInfo probe(path);
    while (!probe.exists()) {
        // Walking upwards and prepending puts the outermost folder first: for "/a/b/c" with only
        // "/a" present the list is "/a/b", "/a/b/c", the order in which mkdir() can make them.
        missing.prepend(probe.absoluteFilePath());
        probe.setFile(probe.absolutePath());
    }
    if (!probe.isDir())
        return false;
    for (const QString &folder : std::as_const(missing)) {
        // Folders made before a failure are already in the list, so the caller can remove them
        // even when this returns false.
        if (!QDir().mkdir(folder))
            return false;
        created.append(folder);
    }
    return true;
}

// rename(2) replaces an existing target atomically, which QFile::rename refuses to do.
bool replaceByRename(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A staging folder has two parts: "content" holds the unpacked entries under their relative paths,
// and "replaced" holds the files commit() moved out of the way, under plain numbers.
QString contentDir(const QTemporaryDir &dir)
{
    return dir.path() + QStringLiteral("/content");
}

QString replacedDir(const QTemporaryDir &dir)
{
    return dir.path() + QStringLiteral("/replaced");
}

} // namespace

CUnzipper::CUnzipper(const QString &archivePath)
{
    // A failure is not reported here; fileCount() is 0 afterwards and the extraction methods
    // return false.
    if (!archivePath.isEmpty())
        openZip(archivePath);
}

CUnzipper::~CUnzipper()
{
    closeZip();
}

void CUnzipper::closeZip()
{
    // Uncommitted stagings go with the archive, and m_failed is cleared with them.
    discard();
    if (m_zip)
        unzClose(zipHandle(m_zip));
    m_zip = nullptr;
    m_outputFolder.clear();
    m_entryCount = 0;
    m_archiveSize = 0;
    // discard() leaves this total alone, so the size limits hold for everything unpacked from one
    // open archive, over several commits too.
    m_unpackedBytes = 0;
}

bool CUnzipper::openZip(const QString &archivePath)
{
    // The archive that was open is closed even when the new path turns out to be unusable.
    closeZip();
    if (archivePath.isEmpty())
        return false;
    const QFileInfo archive(archivePath);
    const QString full = archive.absoluteFilePath();
    if (full.size() >= PATH_MAX)
        return false;
    m_zip = unzOpen64(QFile::encodeName(full).constData());
    if (!m_zip)
        return false;
    // On a refusal closeZip() drops the handle again, so an archive with a faulty directory never
    // counts as open.
    if (!verifyDirectory(full)) {
        closeZip();
        return false;
    }
    m_archiveSize = archive.size();
    // "/data/a.b.zip" gives "/data/a.b". The folder is not made here, only when an entry is
    // staged.
    m_outputFolder = archive.absolutePath() + QLatin1Char('/') + archive.completeBaseName();
    return true;
}

// Reads the whole directory once, so that an archive whose directory breaks off is an error
// at open rather than an extraction that ends early and installs part of it, or nothing.
bool CUnzipper::verifyDirectory(const QString &archivePath)
{
    const auto refuse = [&](const QString &reason) {
        qWarning().noquote() << QStringLiteral("CUnzipper: %1 refused: %2").arg(archivePath, reason);
        return false;
    };
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zipHandle(m_zip), &global) != UNZ_OK)
        return refuse(QStringLiteral("its directory cannot be read"));
    // The declared count is tested first, to refuse a huge directory without walking it. The walk
    // below counts for itself as well.
    if (global.number_entry > ZPOS64_T(maxEntries))
        return refuse(QStringLiteral("more than %1 entries").arg(maxEntries));
    int entries = 0;
    // An empty archive has no first entry to go to, so it starts at the end of the list and is
    // accepted with a count of 0.
    int step = global.number_entry == 0 ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(zipHandle(m_zip));
    while (step == UNZ_OK) {
        unz_file_info64 raw{};
        // Leaving the loop here keeps step at UNZ_OK, which is not the end of the list, so the
        // test below refuses the archive.
        if (unzGetCurrentFileInfo64(zipHandle(m_zip), &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        if (++entries > maxEntries)
            return refuse(QStringLiteral("more than %1 entries").arg(maxEntries));
        step = unzGoToNextFile(zipHandle(m_zip));
    }
    // Without a zip64 record an archive of 65535 entries or more gives the count as 65535, and
    // minizip walks on until the next record cannot be read.
    const bool cappedCount = global.number_entry == 0xFFFF && entries >= 0xFFFF && step == UNZ_BADZIPFILE;
    // A declared count of 3 passes only when the walk reached the regular end after exactly 3
    // entries.
    if (!cappedCount && (step != UNZ_END_OF_LIST_OF_FILE || ZPOS64_T(entries) != global.number_entry))
        return refuse(QStringLiteral("its directory cannot be read"));
    m_entryCount = entries;
    // The walk left minizip at the last entry; going back lets a caller extract the first one
    // right after opening.
    unzGoToFirstFile(zipHandle(m_zip));
    return true;
}

int CUnzipper::fileCount() const
{
    return m_zip ? m_entryCount : 0;
}

bool CUnzipper::setOutputFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // A refused name leaves the earlier output folder in force.
    if (info.exists() && !info.isDir())
        return false;
    m_outputFolder = info.absoluteFilePath();
    // This folder is made at once and not recorded for removal, so discard() does not take it
    // away.
    return QDir().mkpath(m_outputFolder);
}

bool CUnzipper::getFileInfo(FileInfo &info) const
{
    if (!m_zip)
        return false;
    unz_file_info64 raw{};
    // Called twice: the first call gives the lengths of name and comment, the second fills buffers
    // of just that size. No terminating NUL is needed, as QByteArray knows its length.
    if (unzGetCurrentFileInfo64(zipHandle(m_zip), &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray name(qsizetype(raw.size_filename), '\0');
    QByteArray comment(qsizetype(raw.size_file_comment), '\0');
    if (unzGetCurrentFileInfo64(zipHandle(m_zip), &raw, name.data(), uLong(name.size()), nullptr, 0,
                                comment.data(), uLong(comment.size()))
        != UNZ_OK)
        return false;
    const bool utf8 = raw.flag & kUtf8NameFlag;
    info.name = decodeEntryText(name, utf8);
    info.comment = decodeEntryText(comment, utf8);
    info.versionMadeBy = quint32(raw.version);
    info.versionNeeded = quint32(raw.version_needed);
    info.flags = quint32(raw.flag);
    info.compressionMethod = quint32(raw.compression_method);
    info.dosDate = quint32(raw.dosDate);
    info.crc32 = quint32(raw.crc);
    info.compressedSize = qint64(raw.compressed_size);
    // A size beyond the signed 64-bit range turns negative, which withinBounds() refuses.
    info.uncompressedSize = qint64(raw.uncompressed_size);
    info.internalAttributes = quint32(raw.internal_fa);
    info.externalAttributes = quint32(raw.external_fa);
    // The attribute or a trailing separator is enough, since not every archive sets both.
    info.isFolder = (info.externalAttributes & kDosDirectoryAttribute)
                    || info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
    const tm_unz &t = raw.tmu_date;
    // minizip counts months from 0 and QDate from 1. A date that does not exist gives an invalid
    // QDateTime, and copyCurrentEntry() then leaves the file's time alone.
    info.modified = QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                              QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
    return true;
}

bool CUnzipper::extensionMatches(const QString &extension) const
{
    FileInfo info;
    if (!getFileInfo(info))
        return false;
    QString fileName = info.name;
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the last component counts, so the dot in "dir.d/readme" is ignored. "a.tar.gz" matches
    // "gz" but not "tar.gz"; the extension is given without its dot.
    fileName = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && fileName.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0;
}

bool CUnzipper::gotoFirstFileWithExt(const QString &extension)
{
    if (!m_zip || unzGoToFirstFile(zipHandle(m_zip)) != UNZ_OK)
        return false;
    // An empty extension accepts any entry. On true the match is the current entry, ready for
    // getFileInfo() or unzipCurrentFile().
    if (extension.isEmpty() || extensionMatches(extension))
        return true;
    return gotoNextFileWithExt(extension);
}

bool CUnzipper::gotoNextFileWithExt(const QString &extension)
{
    if (!m_zip)
        return false;
    // Moves on before testing, so repeated calls visit one match after the other. A read error
    // ends the search just as the end of the list does.
    while (unzGoToNextFile(zipHandle(m_zip)) == UNZ_OK) {
        if (extension.isEmpty() || extensionMatches(extension))
            return true;
    }
    return false;
}

CUnzipper::Staging *CUnzipper::stagingFor(const QString &target)
{
    // Entries for the same folder share one staging. The comparison is by text, which works
    // because extractCurrent() passes a cleaned absolute path.
    for (Staging &s : m_stagings) {
        if (s.target == target)
            return &s;
    }
    // Inside the target: committing is a rename on the same file system, only the target
    // folder has to be writable, and a killed extraction leaves nothing outside it.
    Staging staging;
    staging.target = target;
    // The staging folder has to go before the folders made around it, and those go innermost
    // first, because rmdir() removes only empty folders.
    const auto fail = [&] {
        qWarning().noquote() << QStringLiteral("CUnzipper: no staging folder in %1").arg(target);
        staging.lock.reset();
        staging.dir.reset();
        for (auto it = staging.createdFolders.crbegin(); it != staging.createdFolders.crend(); ++it)
            QDir().rmdir(*it);
        return nullptr;
    };
    if (!makePathTracked(target, staging.createdFolders))
        return fail();
    // Runs before the new staging folder exists, as that one has no lock for a moment after it is
    // made.
    ETFolderLock::removeStale(target, kStagingTemplate);
    staging.dir = std::make_unique<QTemporaryDir>(target + QLatin1Char('/') + kStagingTemplate);
    staging.lock = std::make_unique<ETFolderLock>();
    if (!staging.dir->isValid() || !staging.lock->lock(staging.dir->path()) || !QDir().mkpath(contentDir(*staging.dir))
        || !QDir().mkpath(replacedDir(*staging.dir)))
        return fail();
    // Measured once, before this staging holds data; withinBounds() compares it with the running
    // total. With 100 MiB free and the 64 MiB reserve, the total may reach 36 MiB. A negative
    // value means the space is unknown and skips that test.
    staging.bytesAvailable = QStorageInfo(staging.dir->path()).bytesAvailable();
    m_stagings.push_back(std::move(staging));
    return &m_stagings.back();
}

bool CUnzipper::unzipCurrentFile(const QString &folder, bool ignorePath)
{
    if (!m_zip)
        return false;
    const bool ok = extractCurrent(folder, ignorePath);
    // The mark stays until discard(), so a caller may extract many entries without checking each
    // result and learn of a failure from commit().
    if (!ok)
        m_failed = true;
    return ok;
}

// Whether the entry may be unpacked at all: what it is and how much it would unpack to.
bool CUnzipper::withinBounds(const FileInfo &info, const Staging &staging) const
{
    QString reason;
    // The limits apply to the sum of everything unpacked so far plus this entry, not to the entry
    // alone.
    const qint64 unpacked = m_unpackedBytes + info.uncompressedSize;
    // The bound grows with the archive but never falls below ratioFreeBytes, which leaves small
    // archives that compress well some room.
    const qint64 ratioBound = qMax(ratioFreeBytes, maxRatio * m_archiveSize);
    if (info.flags & kEncryptedFlag)
        reason = QStringLiteral("encrypted");
    else if (info.isFolder && info.uncompressedSize > 0)
        reason = QStringLiteral("folder with data");
    else if (info.compressionMethod != kMethodStored && info.compressionMethod != kMethodDeflated)
        reason = QStringLiteral("compression method %1").arg(info.compressionMethod);
    else if (info.uncompressedSize < 0 || unpacked > maxUnpackedBytes)
        reason = QStringLiteral("the archive would unpack to more than %1 bytes").arg(maxUnpackedBytes);
    else if (unpacked > ratioBound)
        reason = QStringLiteral("the archive would unpack to more than %1 times its size").arg(maxRatio);
    else if (staging.bytesAvailable >= 0 && unpacked + kFreeSpaceReserve > staging.bytesAvailable)
        reason = QStringLiteral("not enough free space in %1").arg(staging.target);
    if (reason.isEmpty())
        return true;
    refuseEntry(info.name, reason);
    return false;
}

// Copies the current entry to the staged file: at most its declared size, and then only
// when exactly that many bytes with the declared CRC came out.
bool CUnzipper::copyCurrentEntry(const FileInfo &info, const QString &stagedPath)
{
    QFile out(stagedPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (unzOpenCurrentFile(zipHandle(m_zip)) != UNZ_OK) {
        qWarning().noquote() << QStringLiteral("CUnzipper: %1: unreadable data").arg(info.name);
        out.remove();
        return false;
    }
    QByteArray block(kUnzipCopyBlock, Qt::Uninitialized);
    qint64 written = 0;
    // This call gives zlib's start value; each block is then added to it in order.
    uLong crc = crc32(0, nullptr, 0);
    QString fault;
    for (;;) {
        const int n = unzReadCurrentFile(zipHandle(m_zip), block.data(), unsigned(block.size()));
        if (n == 0)
            break;
        if (n < 0) {
            fault = QStringLiteral("unreadable data");
            break;
        }
        // Tested before writing, so the disk never gets more than the size withinBounds() agreed
        // to: with 100 bytes declared, a first block of 120 is dropped whole.
        if (written + n > info.uncompressedSize) {
            fault = QStringLiteral("longer than declared");
            break;
        }
        if (out.write(block.constData(), n) != n) {
            fault = QStringLiteral("cannot write %1").arg(stagedPath);
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(n));
        written += n;
    }
    // Closed after a fault as well, because minizip keeps one entry open at a time. Its result
    // also carries minizip's own CRC check.
    const int closed = unzCloseCurrentFile(zipHandle(m_zip));
    // The first fault found is the one reported, so each later test runs only while there is none.
    // An empty entry passes with 0 bytes and CRC 0.
    if (fault.isEmpty() && written != info.uncompressedSize)
        fault = QStringLiteral("shorter than declared");
    else if (fault.isEmpty() && (closed == UNZ_CRCERROR || quint32(crc) != info.crc32))
        fault = QStringLiteral("CRC error");
    else if (fault.isEmpty() && (closed != UNZ_OK || !out.flush()))
        fault = QStringLiteral("cannot write %1").arg(stagedPath);
    // Comes after the flush above, since data written later would change the modification time
    // again.
    if (fault.isEmpty() && info.modified.isValid())
        out.setFileTime(info.modified, QFileDevice::FileModificationTime);
    out.close();
    // Closing can still bring up a write error, so success is decided only after it.
    if (fault.isEmpty() && out.error() != QFileDevice::NoError)
        fault = QStringLiteral("cannot write %1").arg(stagedPath);
    if (fault.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("CUnzipper: %1: %2").arg(info.name, fault);
    // No partial file stays in the staging folder.
    out.remove();
    return false;
}

bool CUnzipper::extractCurrent(const QString &folder, bool ignorePath)
{
    // A folder given here applies to this call only and does not change the output folder.
    const QString chosen = folder.isEmpty() ? m_outputFolder : folder;
    if (chosen.isEmpty())
        return false;
    const QFileInfo targetInfo(chosen);
    if (targetInfo.exists() && !targetInfo.isDir())
        return false;
    // "out", "out/" and "./out" become the same text, so stagingFor() finds one staging for all
    // three.
    const QString target = QDir::cleanPath(targetInfo.absoluteFilePath());

    FileInfo info;
    if (!getFileInfo(info))
        return false;
    QString relative = safeRelativePath(info);
    if (relative.isEmpty())
        return false;
    // "a/b.txt" becomes "b.txt", while folder entries keep their path. Entries that differ only in
    // their folder then share one staged file, and the last one extracted stays.
    if (!info.isFolder && ignorePath)
        relative = relative.section(QLatin1Char('/'), -1);
    if (relative.startsWith(kStagingPrefix)) {
        refuseEntry(info.name, QStringLiteral("name of the staging folder"));
        return false;
    }
    if (target.size() + 1 + relative.size() >= PATH_MAX) {
        qWarning().noquote() << QStringLiteral("CUnzipper: path too long for %1").arg(info.name);
        return false;
    }

    Staging *staging = stagingFor(target);
    // The bounds need the staging's free space, so the staging is made first. When the entry is
    // refused, the empty staging waits for discard().
    if (!staging || !withinBounds(info, *staging))
        return false;
    const QString stagedRoot = contentDir(*staging->dir);
    const QString staged = stagedRoot + QLatin1Char('/') + relative;

    if (info.isFolder) {
        if (!QDir().mkpath(staged))
            return false;
    } else {
        const QString parent = QFileInfo(staged).absolutePath();
        // The order matters: the parent must exist before its links can be resolved, and nothing
        // is written until it is known to lie inside the staged content.
        if (!QDir().mkpath(parent) || !staysInside(QFileInfo(stagedRoot).canonicalFilePath(), parent)
            || !copyCurrentEntry(info, staged))
            return false;
        m_unpackedBytes += info.uncompressedSize;
    }
    // A path extracted twice is recorded once. A second record would make commit() look for a
    // staged file it had already moved away.
    if (!staging->stagedPaths.contains(relative)) {
        staging->stagedPaths.insert(relative);
        staging->entries.push_back({relative, info.isFolder});
    }
    return true;
}

void CUnzipper::discard()
{
    for (Staging &s : m_stagings) {
        s.lock.reset();
        // QTemporaryDir deletes its folder with all content here, including files that were staged
        // but not committed.
        s.dir.reset();
        // Folders made only for the staging go again; rmdir keeps any that holds something.
        for (auto it = s.createdFolders.crbegin(); it != s.createdFolders.crend(); ++it)
            QDir().rmdir(*it);
    }
    m_stagings.clear();
    // With the mark cleared, entries of the same open archive can be extracted again from a fresh
    // start.
    m_failed = false;
}

namespace {

// What a commit changed so far, so that a failure can put everything back.
struct CommitJournal {
    struct Move {
        QString staged;
        QString destination;
        QString backup; // where a replaced file waits, empty when nothing was replaced
    };
    QStringList createdFolders;
    std::vector<Move> moves;

    void rollback()
    {
        // Undone newest first. Each installed file returns to its staged place, which frees the
        // destination for the backup. Only then can the new folders be empty enough for rmdir().
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            replaceByRename(it->destination, it->staged);
            if (!it->backup.isEmpty())
                replaceByRename(it->backup, it->destination);
        }
        for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
            QDir().rmdir(*it);
    }
};

} // namespace

bool CUnzipper::commit()
{
    if (!m_zip) {
        qWarning() << "CUnzipper: no archive is open, nothing was installed";
        return false;
    }
    // One failed entry rejects the entries that succeeded as well.
    if (m_failed) {
        qWarning() << "CUnzipper: not every entry could be extracted, nothing was installed";
        discard();
        return false;
    }
    CommitJournal journal;
    // The rollback has to come before discard(), which deletes the staging folders and with them
    // the backups the rollback moves back.
    const auto fail = [&] {
        journal.rollback();
        discard();
        return false;
    };

    // Everything is checked before the first file moves.
    for (const Staging &s : m_stagings) {
        // The target must exist before its canonical path is taken, because that path is empty for
        // a missing folder.
        if (!makePathTracked(s.target, journal.createdFolders))
            return fail();
        const QString root = QFileInfo(s.target).canonicalFilePath();
        for (const StagedEntry &e : s.entries) {
            const QString destination = s.target + QLatin1Char('/') + e.relativePath;
            // For a file the parent is checked and not the file itself: a link at the destination
            // is moved aside, not followed. An existing folder where a file should go is refused.
            const QString checked = e.folder ? destination : QFileInfo(destination).absolutePath();
            if (!staysInside(root, checked) || (!e.folder && QFileInfo(destination).isDir())) {
                qWarning().noquote()
                    << QStringLiteral("CUnzipper: %1 would leave the target folder").arg(destination);
                return fail();
            }
        }
    }

    // Counts on across all stagings, so no two backups in a staging folder get the same number.
    int backups = 0;
    for (const Staging &s : m_stagings) {
        for (const StagedEntry &e : s.entries) {
            const QString destination = s.target + QLatin1Char('/') + e.relativePath;
            if (e.folder) {
                // Staged folders are not moved. The destination is made if missing, and an
                // existing one is kept with its content.
                if (!makePathTracked(destination, journal.createdFolders))
                    return fail();
                continue;
            }
            if (!makePathTracked(QFileInfo(destination).absolutePath(), journal.createdFolders))
                return fail();
            const QString staged = contentDir(*s.dir) + QLatin1Char('/') + e.relativePath;
            QString backup;
            const QFileInfo existing(destination);
            // exists() is false for a broken link, hence the second test. The rename moves the
            // link itself and leaves what it points to untouched.
            if (existing.exists() || existing.isSymLink()) {
                backup = replacedDir(*s.dir) + QLatin1Char('/') + QString::number(++backups);
                if (!replaceByRename(destination, backup))
                    return fail();
            }
            if (!replaceByRename(staged, destination)) {
                // This move is not in the journal yet, so its backup is put back here; fail() then
                // undoes the earlier moves.
                if (!backup.isEmpty())
                    replaceByRename(backup, destination);
                return fail();
            }
            journal.moves.push_back({staged, destination, backup});
        }
    }
    // The folders now hold installed files and belong to them, so discard() must not try to remove
    // them.
    for (Staging &s : m_stagings)
        s.createdFolders.clear();
    // The backups of replaced files are deleted here, so there is no way back after this. A commit
    // without any staged entry also succeeds.
    discard();
    return true;
}
