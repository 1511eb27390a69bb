/*
 * Turns a file's metadata into a comparable stamp; a missing file keeps the defaults (-1, 0), so
 * it differs from an empty one, whose size is 0.
 */
#include "core/etfilestamp.h"

#include <QDateTime>
#include <QFileInfo>

ETFileStamp ETFileStamp::of(const QString &path)
{
    return of(QFileInfo(path));
}

ETFileStamp ETFileStamp::of(const QFileInfo &file)
{
    ETFileStamp stamp;
    if (file.exists()) {
        stamp.m_size = file.size();
        stamp.m_modified = file.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

QString ETFileStamp::text() const
{
    return QString::number(m_size) + QLatin1Char('|') + QString::number(m_modified);
}
