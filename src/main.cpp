#include "app/etcommandline.h"
#include "app/lumoapplication.h"
#include "core/etshutdown.h"

#include <QStringList>

// A build type meant to be optimised that reaches the compiler without optimisation flags
// (a stale or overridden cache) would ship a program many times slower than it should be.
#if defined(LUMO_EXPECT_OPTIMISED) && !defined(__OPTIMIZE__)
#error "This build type must be optimised, but the compiler got no optimisation flag"
#endif

namespace {

// Batch runs are started from scripts and cron jobs without a desktop; they never show a
// window, so without a display they draw on the offscreen platform instead of aborting.
void chooseHeadlessPlatformForBatchRuns(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (ETCommandLine::requestsBatchRun(arguments))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char **argv)
{
    chooseHeadlessPlatformForBatchRuns(argc, argv);
    LumoApplication application(argc, argv);
    const int result = application.run();
    // Everything of the program's own is written by now; a thread still in a customer's file
    // must not meet the application object and the static objects going.
    ETShutdown::endWhileThreadsAreLeftBehind(result);
    return result;
}
