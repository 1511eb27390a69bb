/*
 * Serves the cached facts of one picture file under a single mutex. The getters and setters for
 * size, time, scores and colour first compare the file with its recorded time and size, once per
 * entry. A mismatch records the new state, drops the file's distances from the registry and clears
 * the facts. EXIF data and orientation take a separate path that skips this comparison and reads
 * the file on demand. Methods ending in Locked expect the mutex to be held already.
 */
#include "items/etmetadataentry.h"

#include "items/etexifreader.h"
#include "items/etimage.h"
#include "items/etmetadataregistry.h"

ETMetaDataEntry::ETMetaDataEntry(const QFileInfo &file) : m_file(file)
{
    // No lock is needed, as no other thread can know the object yet. The registry builds entries
    // while holding its own mutex, so calling back into it from here would deadlock.
    resetLocked();
}

void ETMetaDataEntry::ensureLoaded()
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
}

bool ETMetaDataEntry::knownFacts(QSize *size, QDateTime *dateTime) const
{
    const QMutexLocker locker(&m_mutex);
    // On false the outputs are left untouched, so the caller must check the result before using
    // them.
    if (!m_examined)
        return false;
    *size = m_size;
    *dateTime = m_dateTime;
    return true;
}

void ETMetaDataEntry::ensureLoadedLocked()
{
    if (m_examined)
        return;
    // A fresh QFileInfo is needed because m_file may hold cached values from an earlier look at
    // the disk.
    const QFileInfo current(m_file.absoluteFilePath());
    // A new entry has no valid stored time, so its text is empty and differs from that of an
    // existing file. ISODate text stops at whole seconds: 12:00:00.250 and 12:00:00.900 count as
    // equal.
    const bool unchanged = current.lastModified().toString(Qt::ISODate) == m_lastModified.toString(Qt::ISODate)
                           && current.size() == m_fileSize;
    if (!unchanged) {
        refreshLocked();
        resetLocked();
    }
    m_examined = true;
}

void ETMetaDataEntry::refreshLocked()
{
    const QFileInfo current(m_file.absoluteFilePath());
    m_lastModified = current.lastModified();
    m_fileSize = current.size();
    // Takes the registry's mutex while the entry's is held. Registry code must therefore not call
    // a locking method of an entry under its own mutex, or two threads could block each other.
    ETMetaDataRegistry::instance()->forgetFile(m_file);
}

void ETMetaDataEntry::resetLocked()
{
    // m_exifData and m_originalPhoto are not part of the reset.
    m_sharpnessScore = 0;
    m_exposureScore = 0;
    m_evaluationScore = 0;
    m_size = QSize(0, 0);
    m_dateTime = QDateTime();
    m_averageColor = QColor();
    m_orientation = 0;
}

QSize ETMetaDataEntry::size()
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    return m_size;
}

void ETMetaDataEntry::setSize(const QSize &size)
{
    const QMutexLocker locker(&m_mutex);
    // The check has to come before storing; otherwise the first getter could find the file changed
    // and wipe the value just set.
    ensureLoadedLocked();
    m_size = size;
}

QDateTime ETMetaDataEntry::dateTime()
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    return m_dateTime;
}

void ETMetaDataEntry::setDateTime(const QDateTime &dateTime)
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    m_dateTime = dateTime;
}

double ETMetaDataEntry::sharpnessScore()
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    return m_sharpnessScore;
}

void ETMetaDataEntry::setSharpnessScore(double score)
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    m_sharpnessScore = score;
}

double ETMetaDataEntry::exposureScore()
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    return m_exposureScore;
}

void ETMetaDataEntry::setExposureScore(double score)
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    m_exposureScore = score;
}

QColor ETMetaDataEntry::averageColor()
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    return m_averageColor;
}

void ETMetaDataEntry::setAverageColor(const QColor &colour)
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    m_averageColor = colour;
}

double ETMetaDataEntry::evaluationScore()
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    return m_evaluationScore;
}

void ETMetaDataEntry::setEvaluationScore(double score)
{
    const QMutexLocker locker(&m_mutex);
    ensureLoadedLocked();
    m_evaluationScore = score;
}

ETImage *ETMetaDataEntry::originalPhoto() const
{
    const QMutexLocker locker(&m_mutex);
    return m_originalPhoto.data();
}

void ETMetaDataEntry::setOriginalPhoto(ETImage *photo)
{
    const QMutexLocker locker(&m_mutex);
    m_originalPhoto = photo;
}

ETImageMetaData ETMetaDataEntry::exifData()
{
    {
        const QMutexLocker locker(&m_mutex);
        if (m_exifData.isValid())
            return m_exifData;
    }
    // Read without the lock: the other thread need not wait for the file.
    const ETImageMetaData read{ETExifReader(m_file)};
    // Two threads may both have read the file by now; the later one stores its result over the
    // other's.
    const QMutexLocker locker(&m_mutex);
    m_exifData = read;
    return m_exifData;
}

int ETMetaDataEntry::orientation()
{
    {
        const QMutexLocker locker(&m_mutex);
        if (m_orientation != 0)
            return m_orientation;
    }
    // exifData() locks the mutex itself and QMutex is not recursive, so it has to run between the
    // two locked sections.
    const ETImageMetaData exif = exifData();
    const QMutexLocker locker(&m_mutex);
    // Tested again, since another thread may have filled it in while the lock was free.
    if (m_orientation == 0 && exif.isValid())
        m_orientation = exif.orientation();
    return m_orientation;
}
