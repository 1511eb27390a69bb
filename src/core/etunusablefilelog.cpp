#include "core/etunusablefilelog.h"

#include "core/etfailureline.h"
#include "core/etfilestamp.h"

#include <QDebug>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

namespace {

struct UnusableFileLogState
{
    QMutex mutex;
    QSet<QString> reported;
};

UnusableFileLogState &unusableFileLogState()
{
    // Never destroyed: a loader thread may still report while the program ends.
    static UnusableFileLogState *const state = new UnusableFileLogState;
    return *state;
}

// True for the first report of the file in this run.
bool unusableFileLogFirstReport(const QString &path)
{
    const QString key = QFileInfo(path).absoluteFilePath() + QLatin1Char('|') + ETFileStamp::of(path).text();
    UnusableFileLogState &state = unusableFileLogState();
    QMutexLocker lock(&state.mutex);
    if (state.reported.contains(key))
        return false;
    state.reported.insert(key);
    return true;
}

} // namespace

void ETUnusableFileLog::report(const QString &path, const QString &line, const QLoggingCategory &(*category)())
{
    const bool first = unusableFileLogFirstReport(path);
    if (!ETFailureLine::take(line) && first) {
        qWarning().noquote() << line;
        return;
    }
    qCDebug(category).noquote() << line;
}
