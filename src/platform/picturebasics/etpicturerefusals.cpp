/*
 * Keeps one table for the whole process, guarded by a mutex, from a file's identity to the words
 * of its refusal. The key from keyOf() serves both known() and remember(); a changed file yields
 * another key, so its old entry just stops matching.
 */
#include "platform/picturebasics/etpicturerefusals.h"

#include <QHash>
#include <QMutex>

#include <sys/stat.h>

namespace {

struct PictureRefusals
{
    QMutex mutex;
    QHash<QByteArray, QString> reasons;
};

PictureRefusals &pictureRefusals()
{
    // Never destroyed: a loader thread may still decode while the program ends.
    static PictureRefusals *const refusals = new PictureRefusals;
    return *refusals;
}

} // namespace

QByteArray ETPictureRefusals::keyOf(FILE *file)
{
    struct stat status;
    if (!file || ::fileno(file) < 0 || ::fstat(::fileno(file), &status) != 0)
        return QByteArray();
    // Seven qint64 values leave no padding, so an unchanged file gives the same 56 bytes.
    const qint64 numbers[] = {qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size),
                              qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec),
                              qint64(status.st_ctim.tv_sec), qint64(status.st_ctim.tv_nsec)};
    return QByteArray(reinterpret_cast<const char *>(numbers), sizeof numbers);
}

QString ETPictureRefusals::known(const QByteArray &key)
{
    if (key.isEmpty())
        return QString();
    PictureRefusals &refusals = pictureRefusals();
    QMutexLocker lock(&refusals.mutex);
    return refusals.reasons.value(key);
}

void ETPictureRefusals::remember(const QByteArray &key, const QString &reason)
{
    if (key.isEmpty())
        return;
    PictureRefusals &refusals = pictureRefusals();
    QMutexLocker lock(&refusals.mutex);
    // At the limit the whole table is emptied, not just its oldest entry.
    if (refusals.reasons.size() >= kMaxFiles)
        refusals.reasons.clear();
    // known() answers empty for "no refusal", so an empty reason needs a word of its own.
    refusals.reasons.insert(key, reason.isEmpty() ? QStringLiteral("damaged") : reason);
}
