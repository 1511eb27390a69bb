#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class ETNameFilter;

// What a folder holds as the file system names it, read with readdir: also the names that are
// no valid UTF-8, which Qt's own listings leave out (see ETNameAlias).
class ETFolderEntries
{
public:
    enum Kind { Folder, Link, File };
    struct Entry
    {
        // The file system's bytes, and the name as the program decodes every local name.
        QByteArray bytes;
        QString name;
        Kind kind = File;
    };

    // The picture files of a folder, as pictures() finds them.
    struct Pictures
    {
        QString folder;
        // The paths they are opened by (an alias for a name that is no valid UTF-8), in the
        // order of their names.
        QStringList files;
        // The decoded names of those no alias could be made for, in name order.
        QStringList unopened;
        // Why those could not be opened when the cause is the folder of the aliases (an errno
        // value); 0 when it is their names (too long once decoded) or there are none.
        int aliasFolderError = 0;
        // 0, or the error the folder could not be opened or read to its end with.
        int error = 0;
        // The most entries it was read to when it held more; 0 when it was read whole.
        int cutAt = 0;
        // The most files taken when it held more pictures; 0 when all were taken.
        int mostFiles = 0;
    };

    // What a read takes; every bound -1 for none.
    struct Request
    {
        // The most entries looked at; the rest is not.
        int maxEntries = -1;
        // The most folders and links, and the most files taken; the rest is passed over (looked
        // at all the same).
        int maxFolders = -1;
        int maxFiles = -1;
        // Files are taken when they match (null: every file); devices, pipes and sockets never.
        const ETNameFilter *files = nullptr;
        // Counted up for every entry looked at; another thread may watch it.
        std::atomic<qint64> *progress = nullptr;
    };

    // Test hook: called on the reading thread with each folder before it is read, and with
    // each picture before pictures() takes it. The tests see there which thread reads, and
    // block as a disk that does not answer does. A number other than 0 is the error a folder's
    // read then fails with (ignored for a picture). Empty (the default): nothing is called.
    static void setDiskHook(std::function<int(const QString &path)> hook);

    // Lists the folder (a path the program opens) as the request says, "." and ".." left
    // out. The kind of each entry comes from the listing itself where the file system tells
    // it: a mount point in the folder is not asked, so a share that does not answer holds up
    // nothing here.
    static ETFolderEntries read(const QString &folder, const Request &request);

    const QList<Entry> &entries() const { return m_entries; }
    // 0, or the error the folder could not be opened or read to its end with.
    int error() const { return m_error; }
    // Whether it held more entries than were looked at.
    bool isCut() const { return m_cut; }
    // Whether it held more folders and links, or more files, than were taken.
    bool hasMoreFolders() const { return m_moreFolders; }
    bool hasMoreFiles() const { return m_moreFiles; }
    // The path the program opens the entry by (ETNameAlias::pathOf); empty when there is none.
    QString pathOf(const Entry &entry) const;
    // The files among the entries whose names match the filter, and the links among them that
    // lead to files (looked up here), in name order, each by the path the program opens it by
    // (an alias is made where the name needs one). Each one taken counts up `progress`.
    Pictures pictures(const ETNameFilter &filter, std::atomic<qint64> *progress = nullptr) const;
    // The paths of pictures() alone.
    QStringList files(const ETNameFilter &filter) const;

private:
    QString m_folder;
    QList<Entry> m_entries;
    Request m_request;
    int m_error = 0;
    bool m_cut = false;
    bool m_moreFolders = false;
    bool m_moreFiles = false;
};
