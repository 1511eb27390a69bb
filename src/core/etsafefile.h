#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class ETFolderJournal;
class ETSha256;

// Why a file could not be written, for the caller's report.
struct ETWriteFailure
{
    QString path;   // the target
    QString reason; // the system's words, for the log
    bool diskFull = false;
    // The target is write-protected and was left as it was.
    bool readOnly = false;
    // The system's error number of the failure; 0 when none is known.
    int error = 0;

    bool failed() const { return !path.isEmpty(); }
    // "the disk is full", "the disk quota is used up" or the system's words: for log and
    // terminal lines.
    QString describe() const;
    // The user's share of the disk is used up (EDQUOT): the disk itself may have room.
    bool quotaExceeded() const { return error == EDQUOT; }
};

// The one way the program writes a file. The bytes go to a temporary file beside the target,
// which replaces the target only when every byte was taken, flushed and synced, the file on
// the disk has the size written and (where asked) ends as its format must; otherwise the
// temporary file goes and the old target stays as it was. As QSaveFile it writes through a
// link to the file a link names and gives a new file the permissions of the one it replaces;
// unlike it, it syncs once and checks that sync (QSaveFile's commit() answers true when the
// flush of its last buffer failed on a full disk, and syncs again after a caller's sync), and
// it syncs the folder once the file has its name. The names it makes beside a target (its
// temporary files and spares, "<target>.XXXXXX") fit the file system's limit for a name also
// where the target's name takes all of it: the target's part is cut then.
class ETSafeFile : public QIODevice
{
public:
    explicit ETSafeFile(const QString &path);
    // Not committed: nothing is written.
    ~ETSafeFile() override;

    ETSafeFile(const ETSafeFile &) = delete;
    ETSafeFile &operator=(const ETSafeFile &) = delete;

    // Write-only: any other mode is refused.
    bool open(OpenMode mode = WriteOnly) override;
    bool isSequential() const override { return true; }

    // The bytes the file must end with, white space after them allowed ("%%EOF" of a PDF); an
    // empty file never ends so.
    void setRequiredEnd(const QByteArray &end) { m_requiredEnd = end; }
    // An empty file counts as a failure (pictures, downloads).
    void setRequireContent(bool required) { m_requireContent = required; }
    // A PDF: its writer answers success for an empty or cut file, its end marker does not.
    void expectPdf() { setRequiredEnd(QByteArrayLiteral("%%EOF")); }
    // For a large file written once from start to end (a disc image): every `stride` bytes
    // the pages written go out to the disk while the file grows and then leave the page
    // cache, so that the sync before the commit is short and the cache is not flooded.
    // 0 (the default): everything is synced at the end. Set before writing.
    void setWriteBehind(qint64 stride) { m_writeBehindStride = std::max<qint64>(stride, 0); }
    // Whether the size and SHA-256 of the bytes are noted as they are written
    // (ETFileDigest::noteWritten()), so that a proof of the file later does not read it back
    // for them where the note holds: asked by the writers of the files a kept CD order
    // keeps, and always so for a file a journal notes. Hashing costs about as much as writing
    // the bytes several times over (safewrite_bench), so no other file is noted. Set before
    // opening.
    void setNoteBytes(bool note) { m_noteBytes = note; }
    // The SHA-256 of the bytes, where they are noted, once the file is whole (verify(),
    // commit()); empty before and where they are not.
    QByteArray sha256() const { return m_sha256; }
    // The caller's own reason to give up (a transfer that failed): the old file stays.
    void cancel(const QString &reason);

    // Flushes, syncs and checks what was written, without putting it in place yet: for
    // callers that do something only once the new content is known to be whole. Nothing more
    // may be written after it.
    bool verify();
    // Puts the file in place when all went well; false with failure() otherwise. Once the
    // file has its name, the folder is synced, so that the name survives a power loss as the
    // content does; a folder that cannot be synced is the failure of the run whose journal
    // noted the file, else the log says it.
    bool commit();
    // Files that belong together go in place together or not at all: every file is checked
    // first, then the earlier file of each target is kept aside under a spare name beside it,
    // every new file is named beside its target, and then they take their targets' names one
    // right after the other, with one sync of the folder after the last; a folder that cannot
    // be synced then, or could not be for a file the journal's run made before, fails them
    // (the first file's failure names the folder). On any failure every earlier file comes
    // back under its name and the targets that did not exist are gone again; the file that
    // failed tells why in its failure(), the others are thrown away without a failure of their
    // own. A journal given hears of every name before it is made, so that the next run can
    // take back what a killed one left (ETFolderJournal); it ends with the call, and a
    // failure takes back everything it holds.
    static bool commitTogether(const QList<ETSafeFile *> &files, ETFolderJournal *journal = nullptr);
    // Keeps the file at path aside under a spare name beside it until putBack() or its
    // removal: as a second name, so that path keeps its file, or, on a file system without
    // second names or one that shows a second name as another file (another inode), by
    // moving it. The spare's path; empty when nothing is at path, and empty
    // with *error set to the system's error when it could not be kept (else 0). A journal
    // hears of the spare before it is made; `journalFailed`, when given, tells whether it is
    // the journal that failed.
    static QString keepAside(const QString &path, int *error, ETFolderJournal *journal = nullptr,
                             bool *journalFailed = nullptr);
    // Puts a file kept aside back under its name, over whatever took that name since; a spare
    // that is a second name of the file in place just goes, and so does one whose bytes the
    // file in place holds where it cannot be put back. False, and the spare kept and named in
    // the log, when it could not.
    static bool putBack(const QString &spare, const QString &path);
    // Whether the name has the form of a name the safe writer makes beside the target.
    static bool isNameBeside(const QString &name, const QString &target);
    // Makes a new empty file at path, which must not exist: first without a name where the
    // file system can, so that `note` hears of the file (its open handle) before the file
    // takes the name; elsewhere `note` hears of the name (handle -1) before the file is made
    // and of the file right after. 0, or the system's error (EEXIST: the name was taken), or
    // the errno `note` left when it answered false. Mode 0666 less the umask.
    static int makeEmptyFile(const QString &path, const std::function<bool(int handle)> &note);
    // The longest name, in bytes, that the file system of the folder takes.
    static qsizetype nameLimit(const QString &folder);
    // Gives the file at path a second name; 0, or the system's error (a test's file system
    // without hard links holds).
    static int addName(const QString &path, const QString &name);
    // The same for the file open at handle, which may have no name yet.
    static int addNameOf(int handle, const QString &name);
    // Takes the name away from its file; 0, or the system's error.
    static int removeName(const QString &path);
    // Gives the file open at handle, named path, the mode; 0, or the system's error (a test's
    // file system without modes holds).
    static int changeMode(int handle, const QString &path, mode_t mode);
    // Whether a mode change failed because the file system keeps no modes (FAT, some shares):
    // no reason to refuse a file.
    static bool keepsNoModes(int error);
    // Syncs the folder of each path once, so that the names given or taken there survive a
    // power loss. The failure of the first folder that could not be synced (its path is the
    // folder's); none when each was.
    static ETWriteFailure syncFolders(const QStringList &paths);

    QString path() const { return m_path; }
    qint64 writtenBytes() const { return m_written; }
    const ETWriteFailure &failure() const { return m_failure; }

    // Opens, writes the bytes and commits. Where there is no file yet, also where a link
    // leads to no file yet, the new one gets `newFileMode` exactly as given (the umask does not
    // narrow it) when it is given, else 0666 less the umask; a file that is replaced keeps
    // its own permissions. `noteBytes`: as setNoteBytes().
    static bool writeFile(const QString &path, const QByteArray &bytes, ETWriteFailure *failure = nullptr,
                          std::optional<mode_t> newFileMode = std::nullopt, bool noteBytes = false);
    // The failure of a file another writer made for `target` (a copy written beside it): told
    // as the safe file tells its own. `error` is the system's error of the call that failed
    // (errno): ENOSPC and EDQUOT name a full disk. Without it (0) Qt's error of the file and
    // the room left on the disk tell.
    static ETWriteFailure failureOf(const QString &target, const QFileDevice &file, int error = 0);
    // Writes every byte through the handle of a file another writer makes for `target` (a copy
    // written beside it), which holds `offset` bytes before them; 0 when all went, else the
    // system's error of the write that failed. A test's fault for copies of the target holds.
    static int writeCopy(int handle, const QString &target, qint64 offset, const char *data, qint64 length);
    // Whether the file system of the folder has less room than the bytes still to be written
    // (at least one): what tells a full disk when the system's error says nothing.
    static bool noRoomFor(const QString &folder, qint64 pending);

    // Tests that cannot fill a file system: every file whose target path starts with
    // `pathPrefix` fails once `bytesBeforeFailure` bytes were written (never when negative),
    // with `error` (ENOSPC: as on a full disk). The program as it ships takes no fault; the
    // test program sets one from its environment (LUMO_TEST_WRITE_FAULT names the prefix, no
    // bytes, LUMO_TEST_WRITE_FAULT_ERROR the error).
    struct Fault
    {
        QString pathPrefix;
        qint64 bytesBeforeFailure = 0;
        int error = ENOSPC;
        // From 0 on: that many links and renames of the safe writer below the prefix go, the
        // next one fails with `error`, the ones after it go again unless the failure lasts.
        int nameChangesBeforeFailure = -1;
        bool failureLasts = false;
        // Every hard link below the prefix is refused (EPERM), as on a file system without
        // them; with named temporary files that is the road of a FAT stick.
        bool withoutHardLinks = false;
        // The bytes fail in the copies other writers make for a target below the prefix too.
        bool copiesToo = false;
        // Only the notes a journal takes of names below the prefix fail, with `error`, as
        // on a disk that has no room left for the journal; files are written as ever (the
        // test program's LUMO_TEST_JOURNAL_FAULT).
        bool journalNotes = false;
        // Only the next sync of a folder for a target below the prefix fails, with `error`
        // (every one when the failure lasts); files are written as ever (the test program's
        // LUMO_TEST_SYNC_FAULT).
        bool folderSyncs = false;
        // Every mode change below the prefix fails with `error` (ENOSYS: as on a file system
        // that keeps no modes); files are written as ever (the test program's
        // LUMO_TEST_MODE_FAULT).
        bool withoutModes = false;
        // Every hard link below the prefix is a copy of its file (its bytes, mode and times),
        // which shows another inode, as a second name does on a FUSE share that numbers each
        // name on its own; with named temporary files that is the road of such a share (the
        // test program's LUMO_TEST_OTHER_INODES).
        bool linksShowOtherInodes = false;
    };
    static void setFaultForTests(const std::optional<Fault> &fault);
    // Tests of a run killed half way: the process dies before its link, rename, removal of
    // a name, folder sync or journal note number n (from 0) below the prefix, as a program
    // killed there would (the test program's LUMO_TEST_KILL_AT="<n>:<prefix>"). Each of those
    // steps passes here first.
    static void killPointForTests(const QString &path);
    // Sets that step from now on; a negative step kills nowhere.
    static void setKillAtForTests(int step, const QString &prefix);
    // The error a journal's note of the name gets from a test's fault; 0: the note goes.
    static int journalFaultForTests(const QString &name);
    // Tests of the road file systems without nameless files take (FAT, network shares): every
    // temporary file is made with a name.
    static void setNamedTemporaryFilesForTests(bool named);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    void fail(const QString &reason, bool diskFull);
    // A failed write or flush of the file: `error` is the system's error of it (0 when unknown,
    // then Qt's error of the file and the free space left tell), looked at before the
    // temporary file goes.
    void failFromFile(const QString &reason, int error);
    // A failed flush or sync, by the system's error.
    void failFromError(int error);
    // A note of the journal failed: the journal tells why.
    void failFromJournal();
    // The temporary file made under its name is whole: the journals that heard of its name
    // hear of its file, once.
    bool noteTemporary();
    // Starts writing out what was written since the last time and waits for the stretch
    // before it, which then leaves the cache.
    void writeBehind();
    void checkBeforeCommit();
    // Gives the new content the target's name.
    bool putInPlace();
    // The two steps of putInPlace() for commitTogether(): a new file without a name gets one
    // beside a target that exists; then the file takes the target's name, without a sync.
    bool nameBeside();
    bool takePlace();
    void discard();

    QFile m_file;
    QString m_path;
    // Where the content goes: the path, or the file its links lead to.
    QString m_target;
    // The temporary file's name; empty while it has none (made without a name, it gets one
    // only when it is put in place).
    QString m_temporary;
    bool m_temporaryNoted = false;
    QByteArray m_requiredEnd;
    QByteArray m_tail;
    qint64 m_written = 0;
    qint64 m_writeBehindStride = 0;
    // Written out and waited for up to the first, under way up to the second.
    qint64 m_settled = 0;
    qint64 m_underWay = 0;
    qint64 m_faultAt = -1;
    int m_faultError = 0;
    // The mode of a file made where there was none; none: 0666 less the umask.
    std::optional<mode_t> m_newFileMode;
    bool m_requireContent = false;
    bool m_verified = false;
    ETWriteFailure m_failure;
    bool m_noteBytes = false;
    // The SHA-256 of the bytes written, noted with the file once it is whole.
    std::unique_ptr<ETSha256> m_digest;
    QByteArray m_sha256;
};
