#pragma once

#include <QByteArray>
#include <QString>

// Names the file system holds that are no valid UTF-8: a Latin-1 "ä" another system wrote,
// bytes that are no characters at all. The program decodes every local name as
// QFile::decodeName does, which makes such bytes replacement characters (U+FFFD); a path with
// those leads nowhere, and Qt's own listings leave these names out.
//
// Each such name gets an alias: a symbolic link whose path the program opens, pointing at the
// real bytes. The aliases live in the folder "names" of the per-user data folder, one folder
// for each aliased path, named by a hash of its bytes, and in it the link under the decoded
// name, so that the customer sees "K\ufffdse.jpg". The alias of a path is the same in every
// run: a project that names it opens after a restart. Nothing in "names" is followed: an
// alias is reused only when it is a link to exactly the bytes, anything else in its place is
// replaced.
class ETNameAlias
{
public:
    // Whether the name decodes to a text that leads back to its bytes.
    static bool opens(const QByteArray &name);
    // The path the program opens the entry `name` (the file system's bytes) of the folder by:
    // the folder's path with the decoded name when that leads back to the bytes, else the
    // path of the entry's alias, made or reused. The folder is a path the program opens.
    // Empty when no alias can be made (logged once a run); `folderError` then says whether the
    // folder of the aliases is the cause (an errno value: it is no folder of the user's own,
    // cannot be made or written) or the name itself (0: too long once decoded).
    static QString pathOf(const QString &folder, const QByteArray &name, int *folderError = nullptr);
    // What the customer is told of the folder of the aliases that failed with the error.
    static QString folderProblem(int folderError);
    // The path the program opens a whole path given in bytes by (an argument of the command
    // line): the decoded path when that leads back to the bytes, else the path through the
    // alias of each name on the way that does not; a relative path then starts from the
    // working folder. The path need not exist. Empty when no alias can be made (logged).
    static QString pathOf(const QByteArray &path);

    // What an alias leads back to: the folder that holds the aliased entry, as pathOf()
    // names it, the entry's decoded name, and the path of the alias itself.
    struct Origin
    {
        QString folder;
        QString name;
        QString alias;
        bool isValid() const { return !alias.isEmpty(); }
    };
    // The origin of the alias the path is (or lies below); invalid for a path in no alias
    // this program made. Reads the link the first time an alias is asked in a run.
    static Origin originOf(const QString &path);
    // The folder that holds the path as the customer sees it: for an alias, the folder of the
    // aliased entry; else the folder the path names.
    static QString parentOf(const QString &path);
    // The path with its links resolved, as QFileInfo::canonicalFilePath() gives it, but in a
    // form the program opens: where the real path holds names in other bytes, through their
    // aliases (QFileInfo decodes those to replacement characters, which lead nowhere or to
    // another file). Empty when nothing is there.
    static QString canonicalPath(const QString &path);
    // The path as the customer knows it: an alias in it (also one inside another) stands for
    // the folder and name of its entry.
    static QString shownPath(const QString &path);

    // The folder of the aliases ("names" in the per-user data folder); empty without one.
    static QString folder();

    // Aliases whose entry has gone from a folder that is still there are removed, as are those
    // whose folder has gone as well once they are older than this: a disk that is away keeps
    // them a while.
    static constexpr int kKeepDays = 90;
    // The most folders of aliases one tidying looks at.
    static constexpr int kMostTidied = 100000;
    // Removes the aliases of names that are gone, so that the folder of the aliases does not
    // grow without end; how many were removed. It asks the disk of every alias's entry, which
    // may not answer: tidyInBackground() runs it on a thread of its own, once a run. Aliases
    // made or used in this run stay.
    static int tidy();
    static void tidyInBackground();
};
