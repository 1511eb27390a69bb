#pragma once

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

// What tells a changed file from the one looked at before without reading it: whether it
// exists, its size and its time of last change. A file that went away and came back, or
// was written anew, has another stamp.
class ETFileStamp
{
public:
    // The stamp of no file.
    ETFileStamp() = default;
    // The file as it stands now (a missing one has the stamp of no file).
    static ETFileStamp of(const QString &path);
    // The same of a file already looked at (its record as taken then).
    static ETFileStamp of(const QFileInfo &file);

    bool operator==(const ETFileStamp &other) const = default;
    // "<size>|<milliseconds since the epoch>", "-1|0" for a missing file.
    QString text() const;

private:
    qint64 m_size = -1;
    qint64 m_modified = 0;
};
