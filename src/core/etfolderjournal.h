#pragma once

#include "core/etfiledigest.h"
#include "core/etsafefile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What a run that writes files which belong together has done so far, so that they go in
// place together or not at all, also when the run is killed half way: the names it makes
// (its files, and beside their targets its temporary files and spares), the earlier files it
// keeps aside, and whether every file is in place. Each is noted before the name it speaks of
// is made.
//
// Without begin() the journal lives in memory and serves one process's own way back
// (ETSafeFile::commitTogether). Begun on a folder, it is also kept there as the hidden file
// ".lumo-journal", synced after every note, and held under a lock: no second run starts in the
// folder meanwhile, and the next run follows a journal a killed run left before it starts. A
// run that did not get its files in place is taken back: what it made goes, every earlier file
// comes back under its name. One killed once they were is taken back too while each of its
// spares is still there, and else finished (its spares go). The first follow-up decides so,
// and notes its decision in the journal before it changes any name: a follow-up killed half
// way is carried on by the next as it began, so that a take-back never ends as a finish (one
// run's files beside another's), and what a follow-up told kept is kept and told again.
//
// A name proves nothing, nor does its form: a journal that came along with a copied folder, a
// file someone gave a noted name since, or a copy the customer made beside a target
// ("order.txt.backup") must not cost him a file. So the journal names the folder it was
// written in (its device and inode; one of another folder is not followed), and with each
// file the run made or kept aside that file itself, noted before the file takes its name or,
// where only taking the name makes the file, right after; taking back acts on a name only
// while it still names that very file. Nor does a file's inode and time prove it, where the
// file system gives the inode of a file removed to the next file made and keeps whole
// seconds: the run holds a second name of each file it notes in a hidden folder of its own
// beside the journal (".lumo-journal-held-" and six letters, the user's alone), so that the
// inode stays taken while the journal speaks of it, and a name proves the run's file only
// while it names the inode of that second name. Bytes written into the file within one step
// of the clock (a second on some file systems), or with its time set back, change neither:
// the file's size and bytes as written are noted too and must still be there, and where the
// second name has gone since, they prove the file with its inode and time. The bytes of a
// file the program writes are noted as its writer wrote them (ETFileDigest::noteWritten()),
// never read back for the note; only an earlier file kept aside whose note does not hold (the
// process did not write it, or noted it within a tick of the file system's clock of its last
// change) is read for it, once. Where the file system gives no second names (FAT), shows a
// second name with another inode than its file's (a FUSE share that numbers each name on its
// own) or keeps no modes, the size and bytes are the proof. A name it cannot tell so stays,
// and the log names it once, in words the customer can act on, with what becomes of it when
// the run after the follow-up writes its files anew; so does anything in the hold folder but
// the second names the journal noted, and a spare that is a second name of the file in place
// but no longer holds the bytes noted of it (written into through either name). A follow-up
// always ends with the journal gone, save where a name or the journal itself cannot be
// changed at all now (a folder made read-only, a disk that fails): a journal kept for a file
// it cannot prove would refuse every later run in the folder.
class ETFolderJournal
{
public:
    // How a note reaches the disk before the name it speaks of is made: synced, so that the
    // journal survives a power loss as the names do (a batch run's), or written, which a
    // process killed after the note cannot take back any more, at no cost of time (a save's,
    // which a power loss leaves as a save without a journal would).
    enum class Notes { Synced, Written };

    ETFolderJournal() = default;
    // A journal neither finished nor taken back stays on the disk for the next run.
    ~ETFolderJournal();

    ETFolderJournal(const ETFolderJournal &) = delete;
    ETFolderJournal &operator=(const ETFolderJournal &) = delete;

    // Follows up what an earlier run left in the folder, then starts this run's journal there.
    // False, with the reason in `error` for the user, when another run is writing there, the
    // earlier run's journal cannot be followed to its end (it stays), or no journal can be
    // written; nothing of this run has been noted then.
    // `name` is the journal's name in the folder: one per folder for a run that writes
    // several files there, one per file (nameFor()) for the saves of that file.
    bool begin(const QString &folder, QString *error, const QString &name = fileName(), Notes notes = Notes::Synced);

    // False with errno set when the journal on the disk could not take the note: the name must
    // not be made then. Every path of a journal begun on a folder lies in that folder.
    // A name the run writes: what it makes beside it is the run's.
    bool noteTarget(const QString &path);
    // A name the run makes. With the handle of the file that has the name or is about to take
    // it, taken back, the name goes while it still names that file. Without one the file is not
    // known yet (the name is about to be created): taken back, the name stays unless a later
    // note tells its file.
    bool noteMade(const QString &path, int handle = -1);
    // The earlier file of the target, as the target names it now, is kept under the spare
    // name: taken back, it comes back while the spare still names it.
    bool noteAside(const QString &target, const QString &spare);
    // A file of this process that writes `target` is about to take `name`: the target itself
    // (a picture written over its empty placeholder) or a temporary name beside it. Every
    // journal begun here that noted the target notes the name first, with the file open at
    // handle, or, with -1, as a name about to be created, whose file a second call tells once
    // it is whole. True where no journal noted the target; false with errno set when a journal
    // could not take the note: the name must not be taken then.
    static bool noteNaming(const QString &target, const QString &name, int handle);
    // Whether a journal begun here noted the path as a name the run writes.
    static bool covers(const QString &path);
    // A name noted was someone else's first: taken back, it stays as it is.
    void noteForeign(const QString &path);
    // Why the last note that failed on this thread failed: the journal could not be written,
    // or (noteAside()) the target to keep aside was gone.
    static ETWriteFailure noteFailure();
    // The folder of `target` could not be synced after the file took its name: a journal
    // begun here that noted the target keeps the failure for its run, whose files then have
    // not all reached the disk. False where no journal noted the target.
    static bool noteUnsynced(const QString &target, const ETWriteFailure &failure);
    // The first folder of the run that could not be synced, also once the run has ended:
    // none when every one was.
    ETWriteFailure unsynced() const;

    // Every file is in place: the spares go and the journal ends. False with errno set when
    // the journal on the disk could not say so; nothing has changed then. Where the folder
    // cannot be synced once the spares went, unsynced() tells it.
    bool finish();
    // Takes back everything noted and ends the journal. False when an earlier file could not
    // come back (the log names it and its spare), a name of the run's could not go or the
    // folder could not be synced: a journal on the disk then stays, so that the next run tries
    // again. A spare the run cannot prove its own stays under its name, and the log says so.
    bool takeBack();

    // The name of the journal of a run in its folder.
    static QString fileName();
    // The name of the journal of the saves of the file at path, in its folder: hidden, of one
    // length whatever the file's name, so that it fits where the file's own name just does.
    static QString nameFor(const QString &path);
    // The journal on the disk; empty before begin().
    QString path() const { return m_path; }

private:
    // A file by its device, inode and modification time. Unknown where the file could not be
    // looked at.
    struct FileId
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0;
        bool known = false;
        // The size and change time the look found; not part of what a journal keeps of the
        // file.
        qint64 size = -1;
        qint64 changed = 0;

        // Both known, the same inode and not written since: the run never writes a file
        // again once it is noted.
        bool is(const FileId &other) const { return sameInode(other) && modified == other.modified; }
        bool sameInode(const FileId &other) const
        {
            return known && other.known && device == other.device && inode == other.inode;
        }
        // What a note of its bytes holds to (ETFileDigest); none where it was not looked at.
        ETFileDigest::Stamp stamp() const
        {
            return known ? ETFileDigest::Stamp{device, inode, modified, changed, size} : ETFileDigest::Stamp();
        }
    };

    // What tells, beside the inode and time, that a name still names the file noted.
    struct Proof
    {
        enum Kind {
            // Nothing: the name stays.
            None,
            // The run's second name `number` in its hold folder still names the inode, and
            // where `withBytes` the file still has its bytes; with the second name gone, the
            // bytes alone.
            Held,
            // A journal without a file holds the file open at handle `number`.
            Open,
            // The file still has `size` bytes whose SHA-256 is `digest`.
            Bytes,
            // A journal of the earlier kind, which held nothing: a time with a fraction of a
            // second, which a file made in the inode since would not have to the nanosecond.
            FineTime,
        };
        Kind kind = None;
        qint64 number = 0;
        bool withBytes = false;
        qint64 size = 0;
        QByteArray digest;
    };

    struct Entry
    {
        // Hold: the folder of the second names, noted before it is made and again with
        // the folder once made.
        enum Kind { Target, Made, Aside, Foreign, Hold };
        Kind kind;
        QString path;
        QString spare;
        // The file made or kept aside; the hold folder.
        FileId file;
        Proof proof;
    };

    // The file a stat of it tells.
    static FileId fileOfStat(const struct stat &found);
    static FileId fileAt(const QString &path);
    // The folder by its device and inode alone: its time changes with every name made in it.
    static FileId folderAt(const QString &path);
    static FileId fileOf(int handle);
    static QByteArray encodedFile(const FileId &file);
    static FileId decodedFile(const QByteArray &word);
    static QByteArray encodedProof(const Proof &proof);
    // The proof of a line from its words after the file's: none, "held:<n>", "bytes:…" or both.
    static std::optional<Proof> decodedProof(const QList<QByteArray> &words);
    // The size and SHA-256 of the regular file `file`, read through the handle or, without
    // one, at path; false where it cannot be read or is another file.
    static bool contentOf(int handle, const QString &path, const FileId &file, qint64 *size, QByteArray *digest);
    // Whether the name still names the file of the entry, by the entry's proof; `hold` is the
    // hold folder of the run that noted it, empty where there is none. With `recall`, bytes
    // this process was told or read for a note stand for the file's while it shows the time
    // and size it had then (the run's own end, moments after its notes); else they are read.
    static bool proven(const QString &path, const Entry &entry, const QString &hold, bool recall = false);
    // Whether the file there is the one the entry noted, by its inode and time, or by its inode
    // alone where its bytes prove it.
    static bool stillNoted(const FileId &there, const Entry &entry);
    // The log names the spare of the entry, the file `spare`, as left where it is;
    // `beforeRun`: by a follow-up, after which the run writes the target anew.
    static void tellSpareLeft(const Entry &entry, const FileId &spare, bool beforeRun);

    bool note(const Entry &entry, int handle = -1);
    // Writes the entry's line at the journal's end; false with errno set.
    bool writeLine(const Entry &entry);
    // The proof of a file made or kept aside, chosen before its note: the next second name in
    // the hold folder, with the bytes; without a hold folder, the bytes.
    void prove(Entry &entry, int handle);
    // The size and bytes of the entry's file (open at handle, else at its name) join its proof:
    // as its writer told them (ETFileDigest::noteWritten()) or a note before read them, else
    // read once; false where they cannot be read.
    bool proveByBytes(Entry &entry, int handle);
    // Whether the file at path (the entry's file or its spare) holds the bytes the journal
    // noted of the entry's file, read from it.
    static bool holdsNotedBytes(const QString &path, const Entry &entry);
    // Makes the second name the entry's note promised, of the file open at handle or, without
    // one, of the file the entry's name names. Where the file system gives none, or shows it
    // with another inode than the file's, the entry is noted again with its bytes. False with
    // errno set when the name could not be made or synced for another reason.
    bool holdNoted(Entry &entry, int handle);
    // In memory: the file open at handle, or the one the entry's name names, stays open.
    void holdOpen(Entry &entry, int handle);
    // The hold folder of the run, made at its start. False with the reason in `error`.
    bool makeHoldFolder(QString *error);
    // Takes the hold folder away: the second names `held` (the names the journal noted, with
    // the file each names) first. Anything else in it stays, and so does the folder then; the
    // log names them. False when a second name of the run's, or the emptied folder, stays;
    // `journalStays`: the journal stays for it then, so that a later run removes it.
    static bool clearHold(const QString &path, const QHash<QString, FileId> &held, bool journalStays);
    // The second names the entries noted, with their files.
    static QHash<QString, FileId> heldNames(const QList<Entry> &entries);
    // The journal's file, locked and open in m_handle, holds what an earlier run left:
    // followed up. False with the reason in `error` when that could not be done to its end.
    bool followUp(QString *error);
    void close(bool remove);
    // What an ended run leaves: with `done` its spares go, else everything it did is undone.
    // False when a proven earlier file could not come back or a name of the run's could not
    // go; a spare it cannot prove stays and is named. `beforeRun`: a follow-up, after which
    // the run writes its targets anew, which the lines say. The folders' syncs tell
    // `unsynced`.
    static bool replay(const QList<Entry> &entries, bool done, const QString &hold, bool beforeRun,
                       ETWriteFailure *unsynced);
    // The names noted as someone else's.
    static QSet<QString> foreignNames(const QList<Entry> &entries);

    QString m_folder;
    // The folder the journal on the disk was begun in.
    FileId m_folderFile;
    QString m_path;
    bool m_synced = true;
    int m_handle = -1;
    qint64 m_end = 0;
    QList<Entry> m_entries;
    QSet<QString> m_targets;
    // The hold folder and the second names made in it so far; the handles a journal without
    // a file holds open.
    QString m_hold;
    qint64 m_held = 0;
    QList<int> m_openHandles;
    // The file system refused a second name of a file of the run's own, showed one with
    // another inode than its file's, or keeps no modes: the run holds no second names.
    bool m_withoutLinks = false;
    ETWriteFailure m_unsynced;
    bool m_ended = false;
};
