#pragma once

#include <QFileInfo>
#include <QString>

class ETImage;

// The file part of a photo: its current file (the original, or its copy in the temporary
// pool once copied) and the original's suffix. The current file is read and replaced under
// the owning photo's item mutex, since worker threads read it too.
class ETImageData
{
public:
    // The file must have a name; a photo without one is a programming error.
    ETImageData(ETImage *owner, const QFileInfo &file);

    ETImage *owner() const { return m_owner; }
    // The original file's suffix in lower case.
    QString suffix() const { return m_suffix; }

    // The current file. Without a stored file name it is first pointed at the pool file.
    QFileInfo poolFileInfo();
    // Absolute path of the photo's pool file: "%08d" of the photo's id, a dot and the suffix.
    QString poolFileName() const;
    bool isInPool();
    // Puts the file into the pool: at once (true when the copy worked) or through the job
    // thread (answers true at once; the job points the photo at its copy when done).
    bool copyToPool(bool inBackground);
    // The current file becomes the pool file.
    void switchToPool();
    qint64 fileSize();

private:
    ETImage *m_owner;
    QFileInfo m_file;
    QString m_suffix;
};
