#pragma once

#include "core/etfilestamp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <QString>

#include <optional>

class ETImage;
class ETMetaDataEntry;

// The file part of a photo: its current file (the original, or its copy in the temporary
// pool or in another folder once copied), the original's suffix and the original's metadata
// entry, which keeps the pixel size and capture time. The current file is read and replaced
// under the owning photo's item mutex.
class ETImageData
{
public:
    // The file must have a name; a photo without one is a programming error.
    ETImageData(ETImage *owner, const QFileInfo &file);

    ETImage *owner() const { return m_owner; }
    // The original file's suffix in lower case.
    QString suffix() const { return m_suffix; }
    // The original file's entry in the metadata registry; it outlives the photo.
    ETMetaDataEntry *metaDataEntry() const { return m_entry; }

    // The current file, looked at afresh. Without a stored file name it is first pointed at
    // the pool file.
    QFileInfo poolFileInfo();
    // The current file's absolute path, without looking at the file: what a writer of many
    // photos asks.
    QString poolFilePath();
    // Absolute path of the photo's pool file: "%08d" of the photo's id, a dot and the suffix.
    QString poolFileName() const;
    bool isInPool();
    // Puts the file into the pool: at once (true when the copy worked) or through the job
    // thread (answers true at once; the job points the photo at its copy when done).
    bool copyToPool(bool inBackground);
    // The current file becomes the pool file.
    void switchToPool();
    qint64 fileSize();

    // The size of the pixels the photo delivers: the size as the file stores it (storedSize)
    // turned by displayTurn.
    QSize imageSize();
    // The pixel size as the file stores it: the entry's, else the picture header's (within
    // the pixel bound), else, for a format whose size shows only once it is read and away
    // from the window's thread and while the photo is not marked broken, the decoded
    // picture's; 0 by 0 when nothing tells it. A file that told nothing is not read again
    // until it changes (ETFileStamp). The file is opened once for the header, and that open
    // also gives the turn (displayTurn) and the capture time (dateTime) that a tooltip asks
    // next.
    QSize storedSize();
    // The EXIF orientation by which the photo's whole pixels are turned when they are
    // delivered (ETImageCacheThread::displayTurn); 0 for files other than JPEG.
    int displayTurn();
    // The entry's capture time; without one the EXIF time, else the earlier of the file's
    // creation and modification time: the original file's while it exists, else the
    // current file's (copies keep the modification time). On the window's thread a file that a
    // look (lookAtFacts) found without any of them is not asked again: invalid.
    QDateTime dateTime();
    // 1 portrait, 2 landscape (height below width), 4 square.
    int orientation();

    // What a look at the current file away from the photo's thread found that the photo
    // keeps itself (the entry takes the rest).
    struct Look
    {
        QString path;
        ETFileStamp stamp;
        // Whether the header told the size; the turn then is the file's.
        bool sized = false;
        int turn = 0;
        // Whether the file's EXIF data was read.
        bool exifRead = false;
    };
    // On any thread, touching no photo: reads the file's header into the entry (its size and
    // capture time, as storedSize and dateTime read them) and answers the rest for takeLook.
    static Look lookAtFacts(ETMetaDataEntry *entry, const QString &path, const QString &suffix);
    // On the photo's thread: the look's answer, while the photo still reads that file.
    void takeLook(const Look &look);
    // On the photo's thread: a look at the facts of the file, which is the current one, has
    // begun; it is under way until takeLook has its answer.
    void lookBegun(const QString &path);
    // Whether a look at the current file's facts is under way.
    bool lookUnderWay();
    // While that look is under way, imageSize answers this size on the window's thread
    // without reading the file (ETImage::assumeImageSize).
    void assumeSize(const QSize &size);
    // The size as imageSize gives it and the capture time, as far as they are known without
    // asking the disk: false while the current file was neither looked at (lookAtFacts) nor
    // told all of them otherwise. What the window's thread asks.
    bool knownFacts(QSize *shown, QDateTime *captured);
    // The same for the size alone: once it is known, imageSize asks the disk nothing either.
    bool knownSize(QSize *shown);

private:
    // knownFacts, the capture time only where asked for.
    bool known(QSize *shown, QDateTime *captured);
    // Stores the capture time of a valid EXIF header in the entry, unless the headers of
    // the file as it stands were read already.
    bool readHeader();
    // The size from the picture header, and with it the file's turn and capture time: one
    // open of the file. notAnswering tells that the file's door refused the thread.
    QSize readHeaders(const QString &path, const ETFileStamp &stamp, bool *refused, bool *notAnswering);
    // Notes that the headers of the file, as it stood, were read and gave that turn; under
    // the item's lock.
    void noteHeaders(const QString &path, const ETFileStamp &stamp, int turn);
    void setCurrentFile(const QFileInfo &file);

    ETImage *m_owner;
    QFileInfo m_file;
    QString m_suffix;
    ETMetaDataEntry *m_entry;
    // The file turn of the current file, known for the file named.
    QString m_turnOf;
    int m_turn = 0;
    // The file whose EXIF header readHeaders read, as it stood then.
    QString m_headersOf;
    ETFileStamp m_headersStamp;
    // The file a look away from the photo's thread found the facts of (takeLook).
    QString m_lookedAt;
    // The file a look is under way at (lookBegun), and the size assumed for it meanwhile.
    QString m_lookingAt;
    std::optional<QSize> m_assumed;
    // The current file as it stood when its size was asked and nothing told it; final when
    // no reader is to be asked again, else only the window's thread skips it.
    struct Unsized
    {
        QString path;
        ETFileStamp stamp;
        bool final = false;
    };
    Unsized m_unsized;
};
