#include "core/etfolderjournal.h"

#include "core/etnamealias.h"
#include "core/etsafefile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString folderJournalName = QStringLiteral(".lumo-journal");

// The first line: this word, the state letter and the folder the journal was begun in. The
// state letter stands at a fixed place, so that saying "done" takes no new room on a disk that
// may be full by then.
constexpr char kFolderJournalWord[] = "lumo-journal 2 ";
constexpr qint64 kFolderJournalStateAt = sizeof kFolderJournalWord - 1;
constexpr char kFolderJournalRunning = 'R';
constexpr char kFolderJournalDone = 'D';
// A run notes a few lines for each file it makes; no order comes near it.
constexpr qint64 kFolderJournalMaxBytes = 4 * 1024 * 1024;

ETWriteFailure folderJournalFailure(const QString &path, int error)
{
    ETWriteFailure failure;
    failure.path = path;
    failure.reason = QString::fromLocal8Bit(std::strerror(error));
    failure.diskFull = error == ENOSPC || error == EDQUOT;
    failure.error = error;
    return failure;
}

QString folderJournalWriteFailure(const QString &path, int error)
{
    return QStringLiteral("cannot write %1: %2").arg(path, folderJournalFailure(path, error).describe());
}

// Why the last note of the thread failed.
thread_local ETWriteFailure folderJournalNoteFailure;

bool folderJournalWriteAll(const QString &path, int handle, qint64 offset, const QByteArray &bytes, bool sync)
{
    ETSafeFile::killPointForTests(path);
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
    return !sync || ::fdatasync(handle) == 0;
}

// A name of the folder as the journal keeps it: its bytes, percent-encoded, so that blanks and
// line ends in it cannot be taken for the journal's own.
QByteArray folderJournalEncodedName(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).toPercentEncoding();
}

qint64 folderJournalModified(const struct stat &found)
{
    return qint64(found.st_mtim.tv_sec) * 1000000000 + found.st_mtim.tv_nsec;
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

// Notes come from the jobs' threads too; one lock serves every journal and the list of the
// journals begun, which ETFolderJournal::noteReplacing() looks through.
QMutex folderJournalMutex;
QList<ETFolderJournal *> folderJournalsBegun;

} // namespace

ETFolderJournal::~ETFolderJournal()
{
    QMutexLocker lock(&folderJournalMutex);
    close(false);
}

QString ETFolderJournal::fileName()
{
    return folderJournalName;
}

QString ETFolderJournal::nameFor(const QString &path)
{
    // The bytes of the name, as the file system holds them, tell the journal of the file.
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    return folderJournalName + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(16));
}

bool ETFolderJournal::begin(const QString &folder, QString *error, const QString &name, Notes notes)
{
    m_synced = notes == Notes::Synced;
    // Through the aliases of names in other bytes: the decoded real path may lead nowhere.
    const QString canonical = ETNameAlias::canonicalPath(folder);
    m_folder = canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
    m_path = m_folder + QLatin1Char('/') + name;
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
    m_folderFile = folderAt(m_folder);
    if (!m_folderFile.known) {
        *error = folderJournalWriteFailure(m_folder, errno);
        close(false);
        return false;
    }
    if (!followUp(error)) {
        close(false);
        return false;
    }
    const QByteArray header = kFolderJournalWord + QByteArray(1, kFolderJournalRunning) + ' ' + encodedFile(m_folderFile) + '\n';
    // The program's own file, as one it makes anew, also where a killed run's is used again.
    if (::fchmod(m_handle, 0600) != 0 || ::ftruncate(m_handle, 0) != 0
        || !folderJournalWriteAll(m_path, m_handle, 0, header, m_synced)) {
        *error = folderJournalWriteFailure(m_path, errno);
        close(true);
        return false;
    }
    m_end = header.size();
    // The journal's own name must survive a power loss before anything it speaks of is made.
    if (m_synced)
        ETSafeFile::syncFolders({m_path});
    QMutexLocker lock(&folderJournalMutex);
    folderJournalsBegun.append(this);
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
    const qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArray expected = kFolderJournalWord + QByteArray(1, kFolderJournalRunning) + ' ' + encodedFile(m_folderFile);
    // Cut while its first line was written: nothing was made yet.
    if (firstEnd < 0 && expected.startsWith(bytes))
        return true;
    const QByteArray first = bytes.left(firstEnd);
    const char state = first.size() > kFolderJournalStateAt ? first.at(kFolderJournalStateAt) : 0;
    const QList<QByteArray> header = first.split(' ');
    if (firstEnd < 0 || !first.startsWith(kFolderJournalWord) || header.size() != 4 || header.at(2).size() != 1
        || (state != kFolderJournalRunning && state != kFolderJournalDone) || !decodedFile(header.at(3)).known) {
        *error = QStringLiteral("%1 is no journal of this program; it is left as it is").arg(m_path);
        return false;
    }
    // A journal copied along from another folder speaks of names that are not the run's here;
    // so does one of a folder made anew in the place of the one it was written in, or of a
    // disk mounted since under another device, whose files it could not tell either. It goes
    // without being followed.
    if (!decodedFile(header.at(3)).is(m_folderFile)) {
        qWarning().noquote() << QStringLiteral("%1 was written in another folder; it is not followed").arg(m_path);
        return true;
    }
    QList<Entry> entries;
    const QList<QByteArray> lines = bytes.mid(firstEnd + 1).split('\n');
    // The last piece follows the last line end: a line cut by a power loss, whose name was
    // not made yet, or nothing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> words = lines.at(i).split(' ');
        const QByteArray &kind = words.first();
        const QString path = words.size() > 1 ? folderJournalPath(m_folder, words.at(1)) : QString();
        const QString spare = words.size() > 2 ? folderJournalPath(m_folder, words.at(2)) : QString();
        Entry entry{Entry::Target, path, spare, {}};
        if (kind == "target" && words.size() == 2) {
            entry.kind = Entry::Target;
        } else if (kind == "made" && (words.size() == 2 || words.size() == 3)) {
            entry.kind = Entry::Made;
            entry.spare.clear();
            entry.file = words.size() == 3 ? decodedFile(words.at(2)) : FileId();
            if (words.size() == 3 && !entry.file.known)
                entry.path.clear();
        // A spare is a name the run gave beside its target: a journal that would put any other
        // file of the folder in a target's place is not followed.
        } else if (kind == "aside" && words.size() == 4 && !spare.isEmpty() && ETSafeFile::isNameBeside(spare, path)) {
            entry.kind = Entry::Aside;
            entry.file = decodedFile(words.at(3));
            if (!entry.file.known)
                entry.path.clear();
        } else if (kind == "foreign" && words.size() == 2) {
            entry.kind = Entry::Foreign;
        } else {
            entry.path.clear();
        }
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
        return entry.kind == Entry::Aside && !foreign.contains(entry.spare) && !fileAt(entry.spare).is(entry.file);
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
    QMutexLocker lock(&folderJournalMutex);
    if (m_targets.contains(QFileInfo(path).absoluteFilePath()))
        return true;
    return note({Entry::Target, path, QString(), {}});
}

bool ETFolderJournal::noteMade(const QString &path, int handle)
{
    QMutexLocker lock(&folderJournalMutex);
    return note({Entry::Made, path, QString(), handle >= 0 ? fileOf(handle) : FileId()});
}

bool ETFolderJournal::noteAside(const QString &target, const QString &spare)
{
    QMutexLocker lock(&folderJournalMutex);
    const FileId earlier = fileAt(target);
    if (!earlier.known) {
        // Nothing to keep aside: the target is what failed.
        const int error = errno;
        folderJournalNoteFailure = folderJournalFailure(QFileInfo(target).absoluteFilePath(), error);
        errno = error;
        return false;
    }
    return note({Entry::Aside, target, spare, earlier});
}

void ETFolderJournal::noteForeign(const QString &path)
{
    QMutexLocker lock(&folderJournalMutex);
    // Said to keep the name out of the run's way back; a journal that cannot take it any more
    // has told its failure at the note before.
    note({Entry::Foreign, path, QString(), {}});
}

bool ETFolderJournal::noteNaming(const QString &target, const QString &name, int handle)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const FileId file = handle >= 0 ? fileOf(handle) : FileId();
    QMutexLocker lock(&folderJournalMutex);
    for (ETFolderJournal *journal : std::as_const(folderJournalsBegun)) {
        if (journal->m_targets.contains(absolute) && !journal->note({Entry::Made, name, QString(), file}))
            return false;
    }
    return true;
}

bool ETFolderJournal::covers(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&folderJournalMutex);
    return std::any_of(folderJournalsBegun.cbegin(), folderJournalsBegun.cend(),
                       [&absolute](const ETFolderJournal *journal) { return journal->m_targets.contains(absolute); });
}

ETWriteFailure ETFolderJournal::noteFailure()
{
    return folderJournalNoteFailure;
}

// Every note reaches the disk before the name it speaks of is made, so that after a crash the
// journal holds at least what was done. A file the run makes is noted with the name where it
// is known before the name is given: a new file written without a name and linked to its
// name, the file that takes the place of the run's own placeholder or goes to a temporary
// name beside its target, the earlier file a spare is made for (the target names it as the
// note is written). Where only the creation of the name makes the file (a temporary file made
// under its name where the file system makes no file without one), the name is noted first
// and the file once it is whole; a crash between leaves a name whose file the journal does
// not know, and that name stays.
bool ETFolderJournal::note(const Entry &given)
{
    // One form of each path, so that the way back finds the names it was told of.
    Entry entry = given;
    entry.path = QFileInfo(given.path).absoluteFilePath();
    if (!given.spare.isEmpty())
        entry.spare = QFileInfo(given.spare).absoluteFilePath();
    if (m_handle >= 0) {
        // A name elsewhere could not be found again from the folder.
        if (ETNameAlias::canonicalPath(QFileInfo(entry.path).absolutePath()) != m_folder) {
            folderJournalNoteFailure = folderJournalFailure(m_path, EXDEV);
            errno = EXDEV;
            return false;
        }
        static const QByteArray kinds[] = {"target", "made", "aside", "foreign"};
        QByteArray line = kinds[entry.kind] + ' ' + folderJournalEncodedName(entry.path);
        if (entry.kind == Entry::Aside)
            line += ' ' + folderJournalEncodedName(entry.spare);
        if (entry.file.known)
            line += ' ' + encodedFile(entry.file);
        line += '\n';
        // A test's fault stands for a disk without room for the note.
        const int fault = ETSafeFile::journalFaultForTests(entry.path);
        if (fault != 0 || !folderJournalWriteAll(m_path, m_handle, m_end, line, m_synced)) {
            const int error = fault != 0 ? fault : errno;
            folderJournalNoteFailure = folderJournalFailure(m_path, error);
            errno = error;
            return false;
        }
        m_end += line.size();
    }
    m_entries.append(entry);
    if (entry.kind == Entry::Target || entry.kind == Entry::Made)
        m_targets.insert(entry.path);
    return true;
}

bool ETFolderJournal::finish()
{
    QMutexLocker lock(&folderJournalMutex);
    if (m_ended)
        return true;
    if (m_handle >= 0
        && !folderJournalWriteAll(m_path, m_handle, kFolderJournalStateAt, QByteArray(1, kFolderJournalDone), m_synced)) {
        const int error = errno;
        folderJournalNoteFailure = folderJournalFailure(m_path, error);
        errno = error;
        return false;
    }
    // Nothing but the spares is left beside the targets of a run that got its files in place.
    const QSet<QString> foreign = foreignNames(m_entries);
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.kind == Entry::Aside && !foreign.contains(entry.spare) && fileAt(entry.spare).is(entry.file))
            ETSafeFile::removeName(entry.spare);
    }
    // The spares must be gone for good before the journal that names them.
    if (m_handle >= 0 && m_synced)
        ETSafeFile::syncFolders({m_path});
    close(true);
    return true;
}

bool ETFolderJournal::takeBack()
{
    QMutexLocker lock(&folderJournalMutex);
    if (m_ended)
        return true;
    const bool whole = replay(m_entries, false);
    close(whole);
    return whole;
}

void ETFolderJournal::close(bool remove)
{
    folderJournalsBegun.removeAll(this);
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
    QStringList targets;
    // The files the run gave each name it made, and the earlier files it kept aside of each.
    QHash<QString, QList<FileId>> made;
    QHash<QString, QList<FileId>> earlier;
    for (const Entry &entry : entries) {
        if (entry.kind == Entry::Target || entry.kind == Entry::Made)
            targets.append(entry.path);
        if (entry.kind == Entry::Made && entry.file.known)
            made[entry.path].append(entry.file);
        if (entry.kind == Entry::Aside)
            earlier[entry.path].append(entry.file);
    }
    const auto holds = [](const QList<FileId> &files, const FileId &file) {
        return std::any_of(files.cbegin(), files.cend(), [&file](const FileId &one) { return one.is(file); });
    };
    bool whole = true;
    // Targets whose earlier file was looked after: back, or as good as back (the file in place
    // holds its bytes), or kept aside still, while the run's file keeps the name till it comes.
    QSet<QString> settled;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind != Entry::Aside || foreign.contains(it->spare))
            continue;
        const FileId spare = fileAt(it->spare);
        if (!spare.known)
            continue;
        if (!spare.is(it->file)) {
            qWarning().noquote() << QStringLiteral("%1 is not the earlier file of %2 that was kept aside; it is left as it is")
                                        .arg(it->spare, it->path);
            continue;
        }
        if (done) {
            ::unlink(QFile::encodeName(it->spare).constData());
            continue;
        }
        settled.insert(it->path);
        // The earlier file comes back over the run's file only, never over one the run did not make.
        const FileId inPlace = fileAt(it->path);
        if (inPlace.known && !inPlace.is(spare) && !holds(made.value(it->path), inPlace)) {
            qWarning().noquote() << QStringLiteral("The earlier file %1 is kept as %2: %1 holds a file the run did not "
                                                   "make")
                                        .arg(it->path, it->spare);
        } else if (!ETSafeFile::putBack(it->spare, it->path)) {
            whole = false;
        }
    }
    if (!done) {
        QSet<QString> looked;
        for (const Entry &entry : entries) {
            if (entry.kind != Entry::Made || foreign.contains(entry.path) || settled.contains(entry.path)
                || looked.contains(entry.path))
                continue;
            looked.insert(entry.path);
            const FileId there = fileAt(entry.path);
            // Gone, or the earlier file back in its place.
            if (!there.known || holds(earlier.value(entry.path), there))
                continue;
            if (holds(made.value(entry.path), there))
                ::unlink(QFile::encodeName(entry.path).constData());
            else
                qWarning().noquote() << QStringLiteral("%1 is not known as a file the run made; it is left as it is")
                                            .arg(entry.path);
        }
    }
    ETSafeFile::syncFolders(targets);
    return whole;
}

ETFolderJournal::FileId ETFolderJournal::fileAt(const QString &path)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0)
        return {};
    return {quint64(found.st_dev), quint64(found.st_ino), folderJournalModified(found), true};
}

ETFolderJournal::FileId ETFolderJournal::folderAt(const QString &path)
{
    // Followed: the path of a folder named in other bytes ends in the program's own alias.
    struct stat found {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0)
        return {};
    return {quint64(found.st_dev), quint64(found.st_ino), 0, true};
}

ETFolderJournal::FileId ETFolderJournal::fileOf(int handle)
{
    struct stat found {};
    if (::fstat(handle, &found) != 0)
        return {};
    return {quint64(found.st_dev), quint64(found.st_ino), folderJournalModified(found), true};
}

QByteArray ETFolderJournal::encodedFile(const FileId &file)
{
    return QByteArray::number(file.device) + ':' + QByteArray::number(file.inode) + ':'
        + QByteArray::number(file.modified);
}

ETFolderJournal::FileId ETFolderJournal::decodedFile(const QByteArray &word)
{
    const QList<QByteArray> parts = word.split(':');
    if (parts.size() != 3)
        return {};
    bool device = false;
    bool inode = false;
    bool modified = false;
    const FileId file{parts.at(0).toULongLong(&device), parts.at(1).toULongLong(&inode), parts.at(2).toLongLong(&modified),
                      true};
    return device && inode && modified ? file : FileId();
}
