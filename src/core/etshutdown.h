#pragma once

#include <functional>

class ETQuitHandler;

// The one way the program ends. Whatever ends it (the main window's close, a termination
// request of the system, a fatal configuration error, the end of a batch run), the same
// shut-down steps run, once: the readers waiting at a picture file's door are let go (no one
// waits there from then on), the quit handlers run in the order they registered, then the job
// thread is stopped and joined, then the run directory is removed for good. The thread
// goes first so that no queued copy writes into the run directory after it is gone; a copy
// under way in a customer's file is left behind on a thread of its own (ETJobThread), as a
// share that does not answer may hold it for good.
//
// An exit request asks the program to end with an exit code. The GUI installs the handler
// that carries it out (it closes its boxes and the main window and ends the event loop);
// without a handler, as in batch runs, the steps run and the process ends with the code
// at once (endWhileThreadsAreLeftBehind first). From the request on, the program starts no transfer to a server and ends the one
// under way, and opens no waiting dialog: what still runs until the event loop ends runs
// without them.
class ETShutdown
{
public:
    // Not owned; registered from the GUI thread. A handler registered already stays where it is.
    static void addQuitHandler(ETQuitHandler *handler);

    // Runs the shut-down steps. Any later call, also one from a quit handler, does nothing.
    static void runSteps();

    // Asks the program to end with the code; only the first request counts. Callable from
    // any thread: the handler runs on the application's thread.
    static void requestExit(int code);
    static bool exitRequested();
    // The code of the first request; 0 without one.
    static int exitCode();

    // Called once the program's own files are written and closed. Where a thread left behind
    // in a customer's file (ETThreadCount::leftBehind) may still run, the process ends here with
    // the code, standard output and standard error flushed first (no other stream, and no lock
    // such a thread may hold), without destroying the application object and the static
    // objects that thread may be using; otherwise it returns and the process ends as ever.
    static void endWhileThreadsAreLeftBehind(int code);

    using ExitHandler = std::function<void(int code)>;
    // The shell's way of carrying out an exit request; an empty handler restores the end
    // without a GUI.
    static void setExitHandler(ExitHandler handler);

    // Test-only: replaces std::exit at the end without a GUI; an empty function restores it.
    static void setProcessExitForTests(ExitHandler processExit);
    // Test-only: forgets the quit handlers, the exit handler and any request; the steps may
    // run again, and a fresh job thread and run directory are made on demand, as is what the
    // renewals forget. The picture files' doors reopen last; the readers the end left behind
    // stay refused there.
    static void resetForTests();
    // Test-only: `renew` runs at every later resetForTests, so that what the steps ended for
    // good on a floor above (the image loader) is made anew on demand, as at a new start.
    static void renewAtResetForTests(void (*renew)());
};
