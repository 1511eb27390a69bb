#include "core/etshutdown.h"

#include "core/etjobthread.h"
#include "core/etlogging.h"
#include "core/etquithandler.h"
#include "core/etrundirectory.h"
#include "core/etthreadcount.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

QMutex s_shutdownMutex;
QList<ETQuitHandler *> s_quitHandlers;
bool s_stepsStarted = false;
bool s_exitRequested = false;
int s_exitCode = 0;
ETShutdown::ExitHandler s_exitHandler;
ETShutdown::ExitHandler s_processExit;
// Kept across resets.
QList<void (*)()> s_renewals;

ETQuitHandler *quitHandlerAt(qsizetype index)
{
    QMutexLocker lock(&s_shutdownMutex);
    return index < s_quitHandlers.size() ? s_quitHandlers.at(index) : nullptr;
}

} // namespace

void ETShutdown::addQuitHandler(ETQuitHandler *handler)
{
    if (!handler)
        return;
    QMutexLocker lock(&s_shutdownMutex);
    if (!s_quitHandlers.contains(handler))
        s_quitHandlers.append(handler);
}

void ETShutdown::runSteps()
{
    {
        QMutexLocker lock(&s_shutdownMutex);
        if (s_stepsStarted)
            return;
        s_stepsStarted = true;
    }
    // A thread the steps join may wait at a picture file's door behind a share that does not
    // answer: it is let go.
    ETPictureFileDoor::endWaits();
    // By index and without the lock: a handler may still register another one.
    for (qsizetype i = 0; ETQuitHandler *handler = quitHandlerAt(i); ++i)
        handler->aboutToQuit();
    ETJobThread::shutDownInstance();
    // The picture pool's folders and the "image" folder all live in this process's run
    // directory; removing it removes them and touches nothing else.
    ETRunDirectory::remove();
}

void ETShutdown::requestExit(int code)
{
    ExitHandler handler;
    ExitHandler processExit;
    {
        QMutexLocker lock(&s_shutdownMutex);
        if (s_exitRequested)
            return;
        s_exitRequested = true;
        s_exitCode = code;
        handler = s_exitHandler;
        processExit = s_processExit;
    }
    qCDebug(lumoCore, "The program ends with exit code %d", code);
    if (!handler) {
        runSteps();
        if (processExit) {
            processExit(code);
        } else {
            endWhileThreadsAreLeftBehind(code);
            std::exit(code);
        }
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(application, [handler, code] { handler(code); }, Qt::QueuedConnection);
        return;
    }
    handler(code);
}

void ETShutdown::endWhileThreadsAreLeftBehind(int code)
{
    if (ETThreadCount::leftBehind() == 0)
        return;
    qCDebug(lumoCore, "%d threads are left behind in pictures' files; the process ends without them",
            ETThreadCount::leftBehind());
    // A decode left behind runs on in Qt's and the program's static objects (its thread pool,
    // the loaders): destroying them under it would crash the end. Only what the program writes
    // to the terminal is flushed: flushing every stream would take the lock of each picture
    // stream too, which a reader blocked in a read of a share that does not answer holds for
    // as long as its read waits. The program's own files are written and closed by now.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

bool ETShutdown::exitRequested()
{
    QMutexLocker lock(&s_shutdownMutex);
    return s_exitRequested;
}

int ETShutdown::exitCode()
{
    QMutexLocker lock(&s_shutdownMutex);
    return s_exitCode;
}

void ETShutdown::setExitHandler(ExitHandler handler)
{
    QMutexLocker lock(&s_shutdownMutex);
    s_exitHandler = std::move(handler);
}

void ETShutdown::setProcessExitForTests(ExitHandler processExit)
{
    QMutexLocker lock(&s_shutdownMutex);
    s_processExit = std::move(processExit);
}

void ETShutdown::resetForTests()
{
    {
        QMutexLocker lock(&s_shutdownMutex);
        s_quitHandlers.clear();
        s_stepsStarted = false;
        s_exitRequested = false;
        s_exitCode = 0;
        s_exitHandler = nullptr;
        s_processExit = nullptr;
    }
    ETJobThread::resetForTests();
    ETRunDirectory::resetForTests();
    QList<void (*)()> renewals;
    {
        QMutexLocker lock(&s_shutdownMutex);
        renewals = s_renewals;
    }
    for (void (*renew)() : std::as_const(renewals))
        renew();
    ETPictureFileDoor::reopen();
}

void ETShutdown::renewAtResetForTests(void (*renew)())
{
    QMutexLocker lock(&s_shutdownMutex);
    if (renew && !s_renewals.contains(renew))
        s_renewals.append(renew);
}
