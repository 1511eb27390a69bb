#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What a folder holds as the file system names it, read with readdir: also the names that are
// no valid UTF-8, which Qt's own listings leave out (see ETNameAlias).
class ETFolderEntries
{
public:
    enum Kind { Folder, Link, File, Other };
    struct Entry
    {
        // The file system's bytes, and the name as the program decodes every local name.
        QByteArray bytes;
        QString name;
        Kind kind = Other;
    };

    // Lists the folder (a path the program opens), at most `maxEntries` entries besides "."
    // and ".." (-1: all of them). The kind of each entry comes from the listing itself where
    // the file system tells it: a mount point in the folder is not asked, so a share that does
    // not answer holds up nothing here.
    static ETFolderEntries read(const QString &folder, int maxEntries = -1);

    const QList<Entry> &entries() const { return m_entries; }
    // 0, or the error the folder could not be opened or read to its end with.
    int error() const { return m_error; }
    // Whether it held more entries than were taken; the rest was not looked at.
    bool isCut() const { return m_cut; }
    // The path the program opens the entry by (ETNameAlias::pathOf); empty when there is none.
    QString pathOf(const Entry &entry) const;
    // The files and links among the entries whose names match one of the wildcards (in any
    // case, as QDir matches them), in name order, each by the path the program opens it by. A
    // link counts whatever it leads to: who opens it looks. The decoded names of those that
    // have no such path go to `unopened`, in name order.
    QStringList files(const QStringList &nameFilters, QStringList *unopened = nullptr) const;

private:
    QString m_folder;
    QList<Entry> m_entries;
    int m_error = 0;
    bool m_cut = false;
};
