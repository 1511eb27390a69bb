#include "core/etfolderjournal.h"

#include "core/etnamealias.h"
#include "core/etsafefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString folderJournalName = QStringLiteral(".lumo-journal");

// The state letter stands at a fixed place, so that saying "done" takes no new room on a disk
// that may be full by then.
constexpr char kFolderJournalHeader[] = "lumo-journal 1 R\n";
constexpr qsizetype kFolderJournalHeaderSize = sizeof kFolderJournalHeader - 1;
constexpr qint64 kFolderJournalStateAt = 15;
constexpr char kFolderJournalRunning = 'R';
constexpr char kFolderJournalDone = 'D';
// A run notes a few lines for each file it makes; no order comes near it.
constexpr qint64 kFolderJournalMaxBytes = 4 * 1024 * 1024;

QString folderJournalWriteFailure(const QString &path, int error)
{
    ETWriteFailure failure;
    failure.path = path;
    failure.reason = QString::fromLocal8Bit(std::strerror(error));
    failure.diskFull = error == ENOSPC || error == EDQUOT;
    return QStringLiteral("cannot write %1: %2").arg(path, failure.describe());
}

bool folderJournalWriteAll(int handle, qint64 offset, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(handle, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return ::fdatasync(handle) == 0;
}

bool folderJournalExists(const QString &path)
{
    struct stat found {};
    return ::lstat(QFile::encodeName(path).constData(), &found) == 0;
}

// A name of the folder as the journal keeps it: its bytes, percent-encoded, so that blanks and
// line ends in it cannot be taken for the journal's own.
QByteArray folderJournalEncodedName(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).toPercentEncoding();
}

// The path of a name read back from the journal; empty for one that would lead out of the
// folder or to the journal itself.
QString folderJournalPath(const QString &folder, const QByteArray &encoded)
{
    const QByteArray name = QByteArray::fromPercentEncoding(encoded);
    if (name.isEmpty() || name.contains('/') || name.contains('\0') || name == "." || name == "..")
        return {};
    const QString decoded = QFile::decodeName(name);
    if (decoded == folderJournalName)
        return {};
    return folder + QLatin1Char('/') + decoded;
}

} // namespace

ETFolderJournal::~ETFolderJournal()
{
    close(false);
}

QString ETFolderJournal::fileName()
{
    return folderJournalName;
}

bool ETFolderJournal::begin(const QString &folder, QString *error)
{
    // Through the aliases of names in other bytes: the decoded real path may lead nowhere.
    const QString canonical = ETNameAlias::canonicalPath(folder);
    m_folder = canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
    m_path = m_folder + QLatin1Char('/') + folderJournalName;
    const QByteArray path = QFile::encodeName(m_path);
    // A journal taken away by the run that held it while this one waited for it is no
    // journal any more: the name is opened again.
    for (int attempt = 0; attempt < 3 && m_handle < 0; ++attempt) {
        // Never through a link placed in the folder, and never another user's file.
        const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0) {
            *error = folderJournalWriteFailure(m_path, errno);
            return false;
        }
        struct stat opened {};
        // A second name of a file elsewhere is no journal either: following it up would empty
        // that file.
        if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()
            || opened.st_nlink > 1) {
            ::close(handle);
            *error = QStringLiteral("%1 is no journal of this user's runs; it is left as it is").arg(m_path);
            return false;
        }
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            ::close(handle);
            *error = lockError == EWOULDBLOCK ? QStringLiteral("another run is writing in %1").arg(m_folder)
                                              : folderJournalWriteFailure(m_path, lockError);
            return false;
        }
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            m_handle = handle;
        else
            ::close(handle);
    }
    if (m_handle < 0) {
        *error = QStringLiteral("another run is writing in %1").arg(m_folder);
        return false;
    }
    if (!followUp(error)) {
        close(false);
        return false;
    }
    const QByteArray header(kFolderJournalHeader, kFolderJournalHeaderSize);
    // The program's own file, as one it makes anew, also where a killed run's is used again.
    if (::fchmod(m_handle, 0600) != 0 || ::ftruncate(m_handle, 0) != 0 || !folderJournalWriteAll(m_handle, 0, header)) {
        *error = folderJournalWriteFailure(m_path, errno);
        close(true);
        return false;
    }
    m_end = header.size();
    // The journal's own name must survive a power loss before anything it speaks of is made.
    ETSafeFile::syncFolders({m_path});
    return true;
}

bool ETFolderJournal::followUp(QString *error)
{
    struct stat found {};
    if (::fstat(m_handle, &found) != 0) {
        *error = folderJournalWriteFailure(m_path, errno);
        return false;
    }
    if (found.st_size == 0)
        return true;
    if (found.st_size > kFolderJournalMaxBytes) {
        *error = QStringLiteral("%1 is larger than %2 bytes; it is left as it is").arg(m_path).arg(kFolderJournalMaxBytes);
        return false;
    }
    QByteArray bytes(found.st_size, Qt::Uninitialized);
    qint64 read = 0;
    while (read < bytes.size()) {
        const ssize_t n = ::pread(m_handle, bytes.data() + read, size_t(bytes.size() - read), read);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        read += n;
    }
    bytes.truncate(read);
    const QByteArray header(kFolderJournalHeader, kFolderJournalStateAt);
    // Cut while its first line was written: nothing was made yet.
    if (bytes.size() < kFolderJournalHeaderSize && QByteArray(kFolderJournalHeader).startsWith(bytes))
        return true;
    const char state = bytes.size() >= kFolderJournalHeaderSize ? bytes.at(kFolderJournalStateAt) : 0;
    if (!bytes.startsWith(header) || bytes.at(kFolderJournalHeaderSize - 1) != '\n'
        || (state != kFolderJournalRunning && state != kFolderJournalDone)) {
        *error = QStringLiteral("%1 is no journal of this program; it is left as it is").arg(m_path);
        return false;
    }
    QList<Entry> entries;
    const QList<QByteArray> lines = bytes.mid(kFolderJournalHeaderSize).split('\n');
    // The last piece follows the last line end: a line cut by a power loss, whose name was
    // not made yet, or nothing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> words = lines.at(i).split(' ');
        const QByteArray &kind = words.first();
        const QString path = words.size() > 1 ? folderJournalPath(m_folder, words.at(1)) : QString();
        const QString spare = words.size() > 2 ? folderJournalPath(m_folder, words.at(2)) : QString();
        Entry entry{Entry::Target, path, spare};
        if (kind == "target" && words.size() == 2)
            entry.kind = Entry::Target;
        else if (kind == "made" && words.size() == 2)
            entry.kind = Entry::Made;
        // A spare is a name the run gave beside its target: a journal that would put any other
        // file of the folder in a target's place is not followed.
        else if (kind == "aside" && words.size() == 3 && !spare.isEmpty() && ETSafeFile::isNameBeside(spare, path))
            entry.kind = Entry::Aside;
        else if (kind == "foreign" && words.size() == 2)
            entry.kind = Entry::Foreign;
        else
            entry.path.clear();
        if (entry.path.isEmpty()) {
            *error = QStringLiteral("%1 is damaged at line %2; it is left as it is").arg(m_path).arg(i + 2);
            return false;
        }
        entries.append(entry);
    }
    // A run killed after its files were in place is taken back all the same while each of its
    // spares is still there: nothing of a run that did not end is left then. Only once a spare
    // has gone must the run be finished instead.
    const QSet<QString> foreign = foreignNames(entries);
    const bool done = state == kFolderJournalDone && std::any_of(entries.cbegin(), entries.cend(), [&](const Entry &entry) {
        return entry.kind == Entry::Aside && !foreign.contains(entry.spare) && !folderJournalExists(entry.spare);
    });
    if (!replay(entries, done)) {
        *error = QStringLiteral("what an unfinished run left in %1 could not all be taken back").arg(m_folder);
        return false;
    }
    if (!entries.isEmpty())
        qWarning().noquote() << (done ? QStringLiteral("An earlier run in %1 ended before its spares were gone; they are "
                                                       "gone now")
                                      : QStringLiteral("An earlier run in %1 did not end; what it left is taken back"))
                                        .arg(m_folder);
    return true;
}

bool ETFolderJournal::noteTarget(const QString &path)
{
    if (m_targets.contains(QFileInfo(path).absoluteFilePath()))
        return true;
    return note({Entry::Target, path, QString()});
}

bool ETFolderJournal::noteMade(const QString &path)
{
    return note({Entry::Made, path, QString()});
}

bool ETFolderJournal::noteAside(const QString &target, const QString &spare)
{
    return note({Entry::Aside, target, spare});
}

void ETFolderJournal::noteForeign(const QString &path)
{
    // Said to keep the name out of the run's way back; a journal that cannot take it any more
    // has told its failure at the note before.
    note({Entry::Foreign, path, QString()});
}

bool ETFolderJournal::note(const Entry &given)
{
    // One form of each path, so that the way back finds the names it was told of.
    Entry entry = given;
    entry.path = QFileInfo(given.path).absoluteFilePath();
    if (!given.spare.isEmpty())
        entry.spare = QFileInfo(given.spare).absoluteFilePath();
    QList<Entry> entries;
    // Names of the form the run gives names beside its targets that a folder held before the
    // run wrote there are someone else's: "order.txt.backup" stays whatever becomes of the run.
    const QString folder = QFileInfo(entry.path).absolutePath();
    if ((entry.kind == Entry::Target || entry.kind == Entry::Made) && !m_listedFolders.contains(folder)) {
        for (const QString &held : ETSafeFile::spareLikeNames(folder))
            entries.append({Entry::Foreign, held, QString()});
    }
    entries.append(entry);
    if (m_handle >= 0) {
        // A name elsewhere could not be found again from the folder.
        if (ETNameAlias::canonicalPath(folder) != m_folder) {
            errno = EXDEV;
            return false;
        }
        static const QByteArray kinds[] = {"target", "made", "aside", "foreign"};
        QByteArray lines;
        for (const Entry &noted : std::as_const(entries)) {
            lines += kinds[noted.kind] + ' ' + folderJournalEncodedName(noted.path);
            if (noted.kind == Entry::Aside)
                lines += ' ' + folderJournalEncodedName(noted.spare);
            lines += '\n';
        }
        if (!folderJournalWriteAll(m_handle, m_end, lines))
            return false;
        m_end += lines.size();
    }
    m_listedFolders.insert(folder);
    m_entries.append(entries);
    if (entry.kind == Entry::Target || entry.kind == Entry::Made)
        m_targets.insert(entry.path);
    return true;
}

bool ETFolderJournal::finish()
{
    if (m_ended)
        return true;
    if (m_handle >= 0 && !folderJournalWriteAll(m_handle, kFolderJournalStateAt, QByteArray(1, kFolderJournalDone)))
        return false;
    // Nothing but the spares is left beside the targets of a run that got its files in place.
    const QSet<QString> foreign = foreignNames(m_entries);
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.kind == Entry::Aside && !foreign.contains(entry.spare))
            ::unlink(QFile::encodeName(entry.spare).constData());
    }
    // The spares must be gone for good before the journal that names them.
    if (m_handle >= 0)
        ETSafeFile::syncFolders({m_path});
    close(true);
    return true;
}

bool ETFolderJournal::takeBack()
{
    if (m_ended)
        return true;
    const bool whole = replay(m_entries, false);
    close(whole);
    return whole;
}

void ETFolderJournal::close(bool remove)
{
    if (m_handle >= 0) {
        // The journal goes while it is still locked, so that no run takes it for its own.
        if (remove)
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_handle);
        m_handle = -1;
    }
    m_ended = true;
    m_entries.clear();
    m_targets.clear();
    m_listedFolders.clear();
}

QSet<QString> ETFolderJournal::foreignNames(const QList<Entry> &entries)
{
    QSet<QString> foreign;
    for (const Entry &entry : entries) {
        if (entry.kind == Entry::Foreign)
            foreign.insert(entry.path);
    }
    return foreign;
}

bool ETFolderJournal::replay(const QList<Entry> &entries, bool done)
{
    const QSet<QString> foreign = foreignNames(entries);
    QSet<QString> named;
    QStringList targets;
    for (const Entry &entry : entries) {
        if (entry.kind == Entry::Target || entry.kind == Entry::Made) {
            named.insert(entry.path);
            targets.append(entry.path);
        }
    }
    bool whole = true;
    // Spares that still hold an earlier file the folder lacks.
    QSet<QString> kept;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind != Entry::Aside || foreign.contains(it->spare) || !folderJournalExists(it->spare))
            continue;
        if (done) {
            ::unlink(QFile::encodeName(it->spare).constData());
        } else if (!ETSafeFile::putBack(it->spare, it->path)) {
            whole = false;
            kept.insert(it->spare);
        }
    }
    if (!done) {
        for (const Entry &entry : entries) {
            if (entry.kind == Entry::Made && !foreign.contains(entry.path))
                ::unlink(QFile::encodeName(entry.path).constData());
        }
    }
    // Temporary files and spares the journal did not name one by one.
    for (const QString &path : ETSafeFile::namesBeside(targets)) {
        if (!kept.contains(path) && !foreign.contains(path) && !named.contains(path))
            ::unlink(QFile::encodeName(path).constData());
    }
    ETSafeFile::syncFolders(targets);
    return whole;
}
