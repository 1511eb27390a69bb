#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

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
// run whose files were all in place is finished (its spares go); any other is taken back: what
// it made goes, every earlier file comes back under its name. Following a journal again does
// no harm, so a run killed while it follows one is followed up by the next.
//
// A name proves nothing: a journal that came along with a copied folder, or a file someone
// gave a noted name since, must not cost the customer a file. So the journal names the folder
// it was written in (its device and inode; one of another folder is not followed), and with
// each file the run made or kept aside that file itself, and taking back acts on a name only
// while it still names that very file. How that stays true through a crash, see note().
class ETFolderJournal
{
public:
    ETFolderJournal() = default;
    // A journal neither finished nor taken back stays on the disk for the next run.
    ~ETFolderJournal();

    ETFolderJournal(const ETFolderJournal &) = delete;
    ETFolderJournal &operator=(const ETFolderJournal &) = delete;

    // Follows up what an earlier run left in the folder, then starts this run's journal there.
    // False, with the reason in `error` for the user, when another run is writing there, the
    // earlier run's journal cannot be followed to its end (it stays), or no journal can be
    // written; nothing of this run has been noted then.
    bool begin(const QString &folder, QString *error);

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
    // A file of this process is about to take a name that a journal begun here noted as made
    // (a picture written over its empty placeholder): that journal notes the file first. True
    // where no journal noted the name; false with errno set when the journal could not take
    // the note: the name must not be taken then.
    static bool noteReplacing(const QString &path, int handle);
    // A name noted was someone else's first: taken back, it stays as it is. So does every
    // name of the form of a name beside a target that a folder held before the first note of
    // a name there.
    void noteForeign(const QString &path);

    // Every file is in place: the spares go and the journal ends. False with errno set when
    // the journal on the disk could not say so; nothing has changed then.
    bool finish();
    // Takes back everything noted and ends the journal. False when an earlier file could not
    // come back (the log names it and its spare): a journal on the disk then stays, so that
    // the next run tries again.
    bool takeBack();

    // The name of the journal in its folder.
    static QString fileName();

private:
    // A file by its device, inode and modification time: a file system gives the inode of a
    // file removed to the next file made, whose time tells it apart, as it tells a file
    // written over since. The run never writes a file again once it is noted. Unknown where
    // the file could not be looked at.
    struct FileId
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0;
        bool known = false;

        // Both known and the same file.
        bool is(const FileId &other) const
        {
            return known && other.known && device == other.device && inode == other.inode && modified == other.modified;
        }
    };

    struct Entry
    {
        enum Kind { Target, Made, Aside, Foreign };
        Kind kind;
        QString path;
        QString spare;
        // The file made or kept aside.
        FileId file;
    };

    static FileId fileAt(const QString &path);
    // The folder by its device and inode alone: its time changes with every name made in it.
    static FileId folderAt(const QString &path);
    static FileId fileOf(int handle);
    static QByteArray encodedFile(const FileId &file);
    static FileId decodedFile(const QByteArray &word);

    bool note(const Entry &entry);
    // The journal's file, locked and open in m_handle, holds what an earlier run left:
    // followed up. False with the reason in `error` when that could not be done to its end.
    bool followUp(QString *error);
    void close(bool remove);
    // What an ended run leaves: with `done` its spares go, else everything it did is undone.
    // False when an earlier file could not come back.
    static bool replay(const QList<Entry> &entries, bool done);
    // The names noted as someone else's.
    static QSet<QString> foreignNames(const QList<Entry> &entries);

    QString m_folder;
    // The folder the journal on the disk was begun in.
    FileId m_folderFile;
    QString m_path;
    int m_handle = -1;
    qint64 m_end = 0;
    QList<Entry> m_entries;
    QSet<QString> m_targets;
    // The names noted as made.
    QSet<QString> m_made;
    // The folders whose names were looked at before the run wrote there.
    QSet<QString> m_listedFolders;
    bool m_ended = false;
};
