#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>

class QFile;

// Opening files of outside input for reading. Only regular files are opened (also when a
// link leads to them): a device never ends and a FIFO blocks, so a name that a server or
// another user can set must never reach one.
class ETRegularFile
{
public:
    enum Status {
        Opened,
        Missing,     // nothing of that name, or a link that leads nowhere
        NotRegular,  // a folder, device, FIFO or socket
        TooLarge,    // larger than the bound the caller gave
        CannotOpen,  // a regular file that could not be opened (permissions)
    };

    // Whether the path names (after following links) a regular file.
    static bool isRegular(const QString &path);
    // The names of the regular files right in the folder as its listing tells them, without a
    // look at each file: links and entries of an unknown type are left out, so that the
    // caller asks isRegular() for a name not listed. Nothing when the folder cannot be read
    // or holds more than `limit` entries.
    static QSet<QString> regularNamesIn(const QString &folder, qsizetype limit);

    // Opens the file read-only when it is a regular file of at most maxBytes (no bound when
    // negative). The type is checked again on the opened file, so that a file replaced between
    // the check and the open is still refused. The file is closed unless the result is Opened.
    static Status open(QFile &file, const QString &path, qint64 maxBytes = -1);

    // The whole content of a regular file of at most maxBytes, read in blocks; the content
    // stays empty unless the result is Opened. A file that grows past the bound while it is
    // read counts as too large.
    static Status read(const QString &path, qint64 maxBytes, QByteArray &content);

    // Why a file was refused, for log lines: "not a regular file", "larger than 1024 bytes".
    static QString describe(Status status, qint64 maxBytes = -1);

    // How a file lies below a folder when no link may be followed: the folder itself, every
    // folder on the way and the file are looked at without following links. `relative` stays
    // below the folder (no ".." and not absolute), else the answer is LinkOrOther.
    enum Placement {
        PlainFile,   // a regular file, reached through real folders only
        NoFile,      // a name on the way (or the file) does not exist
        LinkOrOther, // a link on the way or at the end, or a name of the wrong type
    };
    static Placement placement(const QString &folder, const QString &relative);
};
