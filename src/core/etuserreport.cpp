/*
 * Keeps one process-wide handler, batch flag and batch option, and passes reports on to the
 * handler. One mutex guards the handler and the option; the flag is atomic and read without it. A
 * report is dropped off the GUI thread, otherwise it goes to a copy of the handler.
 */
#include "core/etuserreport.h"

#include "core/etnamealias.h"

#include <QApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {

std::atomic_bool s_batchMode{false};
QMutex s_handlerMutex;
ETUserReport::Handler s_handler;
// Guarded by s_handlerMutex too.
QString s_batchOption;

// Returns a copy, so the callback runs with the mutex released and may itself call setHandler() or
// batchLine() without deadlocking.
ETUserReport::Handler currentHandler()
{
    QMutexLocker lock(&s_handlerMutex);
    return s_handler;
}

bool onGuiThread()
{
    // The cast gives null without an application object or with a plain QCoreApplication, so the
    // thread test is then skipped.
    return qobject_cast<QApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void ETUserReport::setHandler(const Handler &handler)
{
    QMutexLocker lock(&s_handlerMutex);
    s_handler = handler;
}

void ETUserReport::setBatchMode(bool batch)
{
    s_batchMode = batch;
}

bool ETUserReport::batchMode()
{
    return s_batchMode;
}

void ETUserReport::setBatchOption(const QString &option)
{
    QMutexLocker lock(&s_handlerMutex);
    s_batchOption = option;
}

QString ETUserReport::batchLine(const QString &line)
{
    QMutexLocker lock(&s_handlerMutex);
    return s_batchOption.isEmpty() ? line : s_batchOption + QStringLiteral(": ") + line;
}

bool ETUserReport::canShowWidgets()
{
    return !s_batchMode && onGuiThread();
}

void ETUserReport::xmlError(const QString &path, int line, int column, const QString &message)
{
    if (!onGuiThread())
        return;
    const Handler handler = currentHandler();
    if (handler.xmlError)
        handler.xmlError(ETNameAlias::shownPath(path), line, column, message);
}

void ETUserReport::warning(const QString &title, const QString &text)
{
    if (!onGuiThread())
        return;
    const Handler handler = currentHandler();
    if (handler.warning)
        handler.warning(title, text);
}
