#include "core/cunzipper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

constexpr quint32 kUtf8NameFlag = 1u << 11;
constexpr quint32 kDosDirectoryAttribute = 0x10;
constexpr int kHostUnix = 3;
constexpr int kHostMacOsX = 19;
constexpr quint32 kUnixFileTypeMask = 0170000;
constexpr quint32 kUnixSymlink = 0120000;
constexpr qint64 kUnzipCopyBlock = 64 * 1024;

QString decodeEntryText(const QByteArray &bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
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
        for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String(".."))
                reason = "'..' in the name";
            else if (part != QLatin1String("."))
                parts.append(part);
        }
        if (!reason && parts.isEmpty())
            reason = "empty name";
    }
    if (reason) {
        qWarning().noquote() << QStringLiteral("CUnzipper: entry \"%1\" refused (%2)")
                                    .arg(info.name, QLatin1String(reason));
        return QString();
    }
    return parts.join(QLatin1Char('/'));
}

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Whether the path (existing or not) lies inside the root once every link of its existing
// part is resolved.
bool staysInside(const QString &canonicalRoot, const QString &path)
{
    QFileInfo probe(path);
    while (!probe.exists() && !probe.isSymLink()) {
        const QString parent = probe.absolutePath();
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
        missing.prepend(probe.absoluteFilePath());
        probe.setFile(probe.absolutePath());
    }
    if (!probe.isDir())
        return false;
    for (const QString &folder : std::as_const(missing)) {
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
    if (!archivePath.isEmpty())
        openZip(archivePath);
}

CUnzipper::~CUnzipper()
{
    closeZip();
}

void CUnzipper::closeZip()
{
    discard();
    if (m_zip)
        unzClose(zipHandle(m_zip));
    m_zip = nullptr;
    m_outputFolder.clear();
}

bool CUnzipper::openZip(const QString &archivePath)
{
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
    m_outputFolder = archive.absolutePath() + QLatin1Char('/') + archive.completeBaseName();
    return true;
}

int CUnzipper::fileCount() const
{
    if (!m_zip)
        return 0;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zipHandle(m_zip), &global) != UNZ_OK)
        return 0;
    return int(qMin<ZPOS64_T>(global.number_entry, INT_MAX));
}

bool CUnzipper::setOutputFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return false;
    m_outputFolder = info.absoluteFilePath();
    return QDir().mkpath(m_outputFolder);
}

bool CUnzipper::getFileInfo(FileInfo &info) const
{
    if (!m_zip)
        return false;
    unz_file_info64 raw{};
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
    info.uncompressedSize = qint64(raw.uncompressed_size);
    info.internalAttributes = quint32(raw.internal_fa);
    info.externalAttributes = quint32(raw.external_fa);
    info.isFolder = (info.externalAttributes & kDosDirectoryAttribute)
                    || info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
    const tm_unz &t = raw.tmu_date;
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
    fileName = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && fileName.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0;
}

bool CUnzipper::gotoFirstFileWithExt(const QString &extension)
{
    if (!m_zip || unzGoToFirstFile(zipHandle(m_zip)) != UNZ_OK)
        return false;
    if (extension.isEmpty() || extensionMatches(extension))
        return true;
    return gotoNextFileWithExt(extension);
}

bool CUnzipper::gotoNextFileWithExt(const QString &extension)
{
    if (!m_zip)
        return false;
    while (unzGoToNextFile(zipHandle(m_zip)) == UNZ_OK) {
        if (extension.isEmpty() || extensionMatches(extension))
            return true;
    }
    return false;
}

CUnzipper::Staging *CUnzipper::stagingFor(const QString &target)
{
    for (Staging &s : m_stagings) {
        if (s.target == target)
            return &s;
    }
    // Beside the target, so that committing is a rename on the same file system.
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(targetInfo.absolutePath() + QStringLiteral("/.")
                                               + targetInfo.fileName() + QStringLiteral("-unzip-XXXXXX"));
    if (!dir->isValid() || !QDir().mkpath(contentDir(*dir)) || !QDir().mkpath(replacedDir(*dir))) {
        qWarning().noquote() << QStringLiteral("CUnzipper: no staging folder beside %1").arg(target);
        return nullptr;
    }
    m_stagings.push_back(Staging{target, std::move(dir), {}});
    return &m_stagings.back();
}

bool CUnzipper::unzipCurrentFile(const QString &folder, bool ignorePath)
{
    if (!m_zip)
        return false;
    const bool ok = extractCurrent(folder, ignorePath);
    if (!ok)
        m_failed = true;
    return ok;
}

bool CUnzipper::extractCurrent(const QString &folder, bool ignorePath)
{
    const QString chosen = folder.isEmpty() ? m_outputFolder : folder;
    if (chosen.isEmpty())
        return false;
    const QFileInfo targetInfo(chosen);
    if (targetInfo.exists() && !targetInfo.isDir())
        return false;
    const QString target = QDir::cleanPath(targetInfo.absoluteFilePath());

    FileInfo info;
    if (!getFileInfo(info))
        return false;
    QString relative = safeRelativePath(info);
    if (relative.isEmpty())
        return false;
    if (!info.isFolder && ignorePath)
        relative = relative.section(QLatin1Char('/'), -1);
    if (target.size() + 1 + relative.size() >= PATH_MAX) {
        qWarning().noquote() << QStringLiteral("CUnzipper: path too long for %1").arg(info.name);
        return false;
    }

    Staging *staging = stagingFor(target);
    if (!staging)
        return false;
    const QString stagedRoot = contentDir(*staging->dir);
    const QString staged = stagedRoot + QLatin1Char('/') + relative;
    const auto alreadyStaged = [&] {
        for (const StagedEntry &e : staging->entries) {
            if (e.relativePath == relative)
                return true;
        }
        return false;
    };

    if (info.isFolder) {
        if (!QDir().mkpath(staged))
            return false;
        if (!alreadyStaged())
            staging->entries.push_back({relative, true});
        return true;
    }

    const QString parent = QFileInfo(staged).absolutePath();
    if (!QDir().mkpath(parent) || !staysInside(QFileInfo(stagedRoot).canonicalFilePath(), parent))
        return false;
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (unzOpenCurrentFile(zipHandle(m_zip)) != UNZ_OK) {
        out.remove();
        return false;
    }
    QByteArray block(kUnzipCopyBlock, Qt::Uninitialized);
    bool copied = true;
    for (;;) {
        const int n = unzReadCurrentFile(zipHandle(m_zip), block.data(), unsigned(block.size()));
        if (n == 0)
            break;
        if (n < 0 || out.write(block.constData(), n) != n) {
            copied = false;
            break;
        }
    }
    // Only a fully read entry has its CRC compared here.
    const int closed = unzCloseCurrentFile(zipHandle(m_zip));
    if (closed == UNZ_CRCERROR)
        qWarning().noquote() << QStringLiteral("CUnzipper: CRC error in %1").arg(info.name);
    copied = copied && closed == UNZ_OK && out.flush();
    if (copied && info.modified.isValid())
        out.setFileTime(info.modified, QFileDevice::FileModificationTime);
    out.close();
    if (!copied || out.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    if (!alreadyStaged())
        staging->entries.push_back({relative, false});
    return true;
}

void CUnzipper::discard()
{
    m_stagings.clear();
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
    if (m_failed) {
        qWarning() << "CUnzipper: not every entry could be extracted, nothing was installed";
        discard();
        return false;
    }
    CommitJournal journal;
    const auto fail = [&] {
        journal.rollback();
        discard();
        return false;
    };

    // Everything is checked before the first file moves.
    for (const Staging &s : m_stagings) {
        if (!makePathTracked(s.target, journal.createdFolders))
            return fail();
        const QString root = QFileInfo(s.target).canonicalFilePath();
        for (const StagedEntry &e : s.entries) {
            const QString destination = s.target + QLatin1Char('/') + e.relativePath;
            const QString checked = e.folder ? destination : QFileInfo(destination).absolutePath();
            if (!staysInside(root, checked) || (!e.folder && QFileInfo(destination).isDir())) {
                qWarning().noquote()
                    << QStringLiteral("CUnzipper: %1 would leave the target folder").arg(destination);
                return fail();
            }
        }
    }

    int backups = 0;
    for (const Staging &s : m_stagings) {
        for (const StagedEntry &e : s.entries) {
            const QString destination = s.target + QLatin1Char('/') + e.relativePath;
            if (e.folder) {
                if (!makePathTracked(destination, journal.createdFolders))
                    return fail();
                continue;
            }
            if (!makePathTracked(QFileInfo(destination).absolutePath(), journal.createdFolders))
                return fail();
            const QString staged = contentDir(*s.dir) + QLatin1Char('/') + e.relativePath;
            QString backup;
            const QFileInfo existing(destination);
            if (existing.exists() || existing.isSymLink()) {
                backup = replacedDir(*s.dir) + QLatin1Char('/') + QString::number(++backups);
                if (!replaceByRename(destination, backup))
                    return fail();
            }
            if (!replaceByRename(staged, destination)) {
                if (!backup.isEmpty())
                    replaceByRename(backup, destination);
                return fail();
            }
            journal.moves.push_back({staged, destination, backup});
        }
    }
    discard();
    return true;
}
