// The hooks of the program that the tests and the start-up benchmark run: the shipped
// program's own code, with what they need set from its environment before the program starts.
// The program that is installed, and the one scripts/run starts, hold none of these names.
//
//   LUMO_TEST_WRITE_FAULT=<prefix>    every file written below the prefix fails at once
//   LUMO_TEST_JOURNAL_FAULT=<prefix>  every journal note of a name below the prefix fails
//   LUMO_TEST_SYNC_FAULT=<prefix>     the next sync of a folder for a file below it fails
//   LUMO_TEST_MODE_FAULT=<prefix>     every mode change below it fails, as on FAT
//   LUMO_TEST_OTHER_INODES=<prefix>   every hard link below it shows another inode than its file
//                                     (a copy), and temporary files are made by their names, as
//                                     on a FUSE share that numbers each name on its own
//   LUMO_TEST_WRITE_FAULT_ERROR=<n>   the error of those faults (ENOSPC; ENOSYS for modes)
//   LUMO_TEST_KILL_AT=<n>:<prefix>    the run dies before its step n below the prefix
//   LUMO_EXIT_AFTER_FIRST_FRAME=1     the GUI ends once its main window painted a frame
//   LUMO_TEST_HOLD_START=<n>          the GUI's start holds at its step n (where it asks for a
//                                     termination request: each step before its window shows,
//                                     then one after) until a termination signal has come
//                                     ("start held at step <n>" on stderr); "main window shown"
//                                     on stderr once the main window shows
//   LUMO_TEST_HOLD_PICTURES=<folder>  a picture file in the folder opened away from the window's
//                                     thread waits, as on a share that does not answer ("held: "
//                                     and its path on stderr), until the application object goes:
//                                     then it answers, and what read it runs on while the rest of
//                                     the program goes; an end through exit() that destroys the
//                                     static objects while such threads live says so on stderr
//   LUMO_TEST_HOLD_PICTURE_STREAMS=<folder>  a picture file in the folder opened away from the
//                                     window's thread takes its stream's lock and waits in it for
//                                     good, as a reader blocked in a read of a share that does
//                                     not answer does ("held stream: " and its path on stderr)
//   LUMO_TEST_CLOSE_WHEN_HELD=<n>     once n picture streams are held so, the main window is
//                                     closed as the customer closes it ("Beenden", its close
//                                     button)

#include "app/etapplicationcontroller.h"
#include "app/etmainwindow.h"
#include "app/lumoapplication.h"
#include "core/etsafefile.h"
#include "core/etshutdown.h"
#include "core/etthreadcount.h"
#include "platform/picturebasics/etpicturefile.h"
#include "platform/picturebasics/etpicturefiledoor.h"
#include "platform/signals/etterminationnotifier.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

std::optional<ETSafeFile::Fault> lumoTestFault()
{
    const QString notes = qEnvironmentVariable("LUMO_TEST_JOURNAL_FAULT");
    const QString syncs = qEnvironmentVariable("LUMO_TEST_SYNC_FAULT");
    const QString modes = qEnvironmentVariable("LUMO_TEST_MODE_FAULT");
    const QString inodes = qEnvironmentVariable("LUMO_TEST_OTHER_INODES");
    const QString files = qEnvironmentVariable("LUMO_TEST_WRITE_FAULT");
    ETSafeFile::Fault fault;
    if (!notes.isEmpty()) {
        fault.pathPrefix = notes;
        fault.journalNotes = true;
    } else if (!syncs.isEmpty()) {
        fault.pathPrefix = syncs;
        fault.folderSyncs = true;
    } else if (!modes.isEmpty()) {
        fault.pathPrefix = modes;
        fault.withoutModes = true;
        fault.error = ENOSYS;
    } else if (!inodes.isEmpty()) {
        fault.pathPrefix = inodes;
        fault.bytesBeforeFailure = -1;
        fault.linksShowOtherInodes = true;
        ETSafeFile::setNamedTemporaryFilesForTests(true);
    } else if (!files.isEmpty()) {
        fault.pathPrefix = files;
    } else {
        return std::nullopt;
    }
    bool given = false;
    const int error = qEnvironmentVariableIntValue("LUMO_TEST_WRITE_FAULT_ERROR", &given);
    if (given && error > 0)
        fault.error = error;
    return fault;
}

// Whether the held picture files answer: once the application object goes.
std::atomic_bool s_heldAnswer{false};
std::atomic_int s_heldStreams{0};

// Closes the main window on the application's thread, as the customer does.
void closeMainWindow()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<ETMainWindow *>(window) && window->isVisible())
                    window->close();
            }
        },
        Qt::QueuedConnection);
}

void holdPictureStreams(const QString &folder)
{
    const int closeWhen = qEnvironmentVariableIntValue("LUMO_TEST_CLOSE_WHEN_HELD");
    setPictureStreamHookForTests([below = QDir::cleanPath(folder) + QLatin1Char('/'), closeWhen](const QString &path,
                                                                                               FILE *stream) {
        const QCoreApplication *application = QCoreApplication::instance();
        if (!path.startsWith(below) || !application || QThread::currentThread() == application->thread())
            return;
        // As the C library holds it while a read of the stream waits in the kernel.
        ::flockfile(stream);
        std::fprintf(stderr, "held stream: %s\n", qPrintable(path));
        if (++s_heldStreams == closeWhen)
            closeMainWindow();
        for (;;)
            ::pause();
    });
}

// Says when the main window shows.
class MainWindowShown : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ETMainWindow *>(watched))
            std::fprintf(stderr, "main window shown\n");
        return false;
    }
};

void holdTheStartAt(int held)
{
    ETApplicationController::setStartStepHookForTests([held](int step) {
        if (step == 1)
            QCoreApplication::instance()->installEventFilter(new MainWindowShown(QCoreApplication::instance()));
        if (step != held)
            return;
        std::fprintf(stderr, "start held at step %d\n", step);
        // A signal the event loop delivered at a splash message has been taken already.
        while (!ETTerminationNotifier::pendingForTests() && !ETShutdown::exitRequested())
            ::usleep(1000);
    });
}

struct LumoTestHooks
{
    LumoTestHooks()
    {
        ETSafeFile::setFaultForTests(lumoTestFault());
        const QString killAt = qEnvironmentVariable("LUMO_TEST_KILL_AT");
        const qsizetype colon = killAt.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int step = colon > 0 ? killAt.left(colon).toInt(&ok) : -1;
        if (ok && step >= 0)
            ETSafeFile::setKillAtForTests(step, killAt.mid(colon + 1));
        LumoApplication::setExitAfterFirstFrame(qEnvironmentVariableIntValue("LUMO_EXIT_AFTER_FIRST_FRAME") == 1);
        const QString streams = qEnvironmentVariable("LUMO_TEST_HOLD_PICTURE_STREAMS");
        if (!streams.isEmpty())
            holdPictureStreams(streams);
        bool holdStart = false;
        const int startStep = qEnvironmentVariableIntValue("LUMO_TEST_HOLD_START", &holdStart);
        if (holdStart && startStep > 0)
            holdTheStartAt(startStep);
        const QString held = qEnvironmentVariable("LUMO_TEST_HOLD_PICTURES");
        if (held.isEmpty())
            return;
        setPictureFileOpenHookForTests([below = QDir::cleanPath(held) + QLatin1Char('/')](const QString &path) {
            const QCoreApplication *application = QCoreApplication::instance();
            if (!path.startsWith(below) || !application || QThread::currentThread() == application->thread())
                return;
            std::fprintf(stderr, "held: %s\n", qPrintable(path));
            while (!s_heldAnswer.load())
                ::usleep(1000);
        });
        // Run as the application object goes, before the rest of the program goes.
        qAddPostRoutine([] { s_heldAnswer = true; });
        // Registered before anything of the program's or Qt's, so run after those went.
        std::atexit([] {
            if (const int threads = ETThreadCount::leftBehind())
                std::fprintf(stderr, "static objects went under %d threads left behind\n", threads);
        });
    }
};

// Before main: the faults and the kill point hold from the program's first file on. What
// they set is initialised before any code runs.
const LumoTestHooks lumoTestHooks;

} // namespace
