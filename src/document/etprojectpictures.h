#pragma once

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>

// Which of the picture files a project names are there. The pictures of a project mostly lie
// in a few folders: each folder is listed once instead of a look at every picture, which
// costs on a slow disk or share; a file its folder's listing names as a regular file is not
// looked at itself. A folder of very many entries is looked at file by file.
//
// It touches no photo and no singleton, so it is filled on any thread: the opening of a
// project fills it away from the window's thread (ETProjectReading), and the document is
// then built on the window's thread from its answers without asking the disk again.
class ETProjectPictures
{
public:
    // Whether the file is a regular file, as found out the first time it was asked.
    bool isFile(const QFileInfo &file);

private:
    QHash<QString, bool> m_regularFiles;
    QHash<QString, QSet<QString>> m_listedFiles;
};
