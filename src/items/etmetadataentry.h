#pragma once

#include "items/etimagemetadata.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSize>

class ETImage;

// What the program knows about one picture file apart from its pixels and would rather not
// compute twice: the EXIF facts, the pixel size, the capture time assigned to it, the
// scores of the image evaluators, an average colour, and the photo the picture was made
// from. Every photo item of the file shares it through the metadata registry.
//
// The facts are reset the first time the entry is used in a run, unless the file still has
// the stored time and size. Photo items on the GUI thread and the image cache's loader
// thread use an entry at the same time, so every access is locked.
class ETMetaDataEntry
{
public:
    explicit ETMetaDataEntry(const QFileInfo &file);

    QFileInfo fileInfo() const { return m_file; }

    // Compares the file with the stored time and size once; the getters and setters below
    // call it first.
    void ensureLoaded();
    // The size and capture time as they stand, without looking at the file: false while the
    // entry has not been compared with it yet (what the window's thread asks).
    bool knownFacts(QSize *size, QDateTime *dateTime) const;

    QSize size();
    void setSize(const QSize &size);
    QDateTime dateTime();
    void setDateTime(const QDateTime &dateTime);
    double sharpnessScore();
    void setSharpnessScore(double score);
    double exposureScore();
    void setExposureScore(double score);
    QColor averageColor();
    void setAverageColor(const QColor &colour);
    double evaluationScore();
    void setEvaluationScore(double score);

    // The photo this file's picture was derived from; null for an original.
    ETImage *originalPhoto() const;
    void setOriginalPhoto(ETImage *photo);

    // The file's EXIF facts, read from the file while no valid ones are known (so a file
    // without EXIF is read again on each call).
    ETImageMetaData exifData();
    // The EXIF orientation, 0 while unknown.
    int orientation();

private:
    void ensureLoadedLocked();
    void refreshLocked();
    void resetLocked();

    mutable QMutex m_mutex;
    QSize m_size;
    QDateTime m_dateTime;
    double m_sharpnessScore = 0;
    double m_exposureScore = 0;
    QColor m_averageColor;
    double m_evaluationScore = 0;
    QPointer<ETImage> m_originalPhoto;
    ETImageMetaData m_exifData;
    int m_orientation = 0;
    const QFileInfo m_file;
    QDateTime m_lastModified;
    qint64 m_fileSize = 0;
    bool m_examined = false;
};
