#include "lumotest.h"
#include "isolatedenvironment.h"

#include "app/etapplicationcontroller.h"
#include "autobook/etautobookbuilder.h"
#include "autobook/etautobookdialog.h"
#include "browse/etfiltersearch.h"
#include "browse/etfolderview.h"
#include "browse/etsortimgloader.h"
#include "core/etjobthread.h"
#include "items/etimagecachethread.h"
#include "ui/etselectbooktypedialog.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Registration {
    const char *name;
    LumoTest::Factory factory;
};

std::vector<Registration> &registrations()
{
    static std::vector<Registration> list;
    return list;
}

// The decodes, searches and copies a test class left running end before its log does: a
// warning of theirs written into a log that has just been closed ends the process. A thread
// held in a file for good is not waited for past half a minute.
void waitForThreadsLeftBehind()
{
    constexpr std::chrono::seconds most(30);
    const bool decodersEnded = QTest::qWaitFor([] { return ETImageCacheThread::decodersAlive() == 0; },
                                               int(std::chrono::milliseconds(most).count()));
    const bool searchesEnded = ETFilterSearch::waitForThreadsLeftBehind(most);
    const bool loadersEnded = ETSortImgLoader::waitForThreadsLeftBehind(most);
    const bool copiesEnded = ETJobThread::waitForJobsLeftBehind(most);
    if (!decodersEnded || !searchesEnded || !loadersEnded || !copiesEnded)
        std::fprintf(stderr,
                     "a decode, search, colour sorter load or picture copy of the test class is still under way\n");
}

// The temporary home goes also where the process does not end by itself: a test function
// past the test library's time-out aborts it, a suite past ctest's time is killed. A process
// of its own, no child of the test's (a kill of its tree does not reach it), waits until the
// test's process has gone, whichever way, and removes the home. Called before any thread runs.
void removeOnceGone(const QString &home)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (child == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        ::close(ends[1]);
        // Nothing of the test's output: ctest reads it until every holder has closed it.
        const int nothing = ::open("/dev/null", O_RDWR);
        for (int standard = 0; standard < 3 && nothing >= 0; ++standard)
            ::dup2(nothing, standard);
        // The last end that writes closes with the test's process.
        char byte = 0;
        while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
        }
        QDir(home).removeRecursively();
        ::_exit(0);
    }
    ::close(ends[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // ends[1] stays open for the life of the process; the programs it starts do not get it.
}

} // namespace

int LumoTest::registerTestClass(const char *name, Factory factory)
{
    registrations().push_back({name, factory});
    return int(registrations().size());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A test function may take 25 minutes, not the test library's five: what a sanitizer's
    // build or a machine whose processors are all busy ten times over needs; a hang is still
    // caught. Read by the test library when the first function starts.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1500000");

    // Every test process gets a fresh home, so settings, per-user data and temporary files
    // of one run never meet another's or the developer's own. Static, so that it goes also
    // where the test library ends the process itself (-help, -functions, an unknown option).
    static QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home for the tests\n");
        return 1;
    }
    removeOnceGone(root.path());
    isolateEnvironment(root.path());
    // The desktop's thumbnail cache exists, as on most desktops, so that its loader is in the
    // thumbnail chain; it stays empty unless a test puts a thumbnail there.
    QDir().mkpath(root.path() + QStringLiteral("/home/.cache/thumbnails"));

    // "-class Name" (may repeat) picks test classes; all other arguments go to QTest.
    QStringList only;
    std::vector<char *> testArgs;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && qstrcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only << QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        testArgs.push_back(argv[i]);
    }

    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Lumo Color"));
    app.setApplicationName(QStringLiteral("Tovalin"));
    // As the GUI start does: reports of the ground become boxes of the requester, and the
    // floors below the shell reach it through its hooks.
    ETRequesterController::installUserReport();
    ETApplicationController::installHooks();
    // Entering the photo-book editor may start the automatic photo book; no test waits at its
    // dialogs unless it answers them itself.
    ETAutoBookBuilder::setDialogRunnerForTests([](ETAutoBookDialog *) { return int(QDialog::Rejected); });
    ETAutoBookBuilder::setBookTypeRunnerForTests([](ETSelectBookTypeDialog *) { return int(QDialog::Rejected); });
    // The folder trees see a machine without mounts or removable media: what this machine has
    // mounted (a share that does not answer) is no part of any test.
    ETFolderView::setMachineHook([] { return ETFolderView::Machine(); });

    int failures = 0;
    for (const Registration &r : registrations()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(r.name)))
            continue;
        QObject *test = r.factory();
        QTest::qInit(test, int(testArgs.size()), testArgs.data());
        failures += QTest::qRun();
        waitForThreadsLeftBehind();
        QTest::qCleanup();
        delete test;
    }
    return failures == 0 ? 0 : 1;
}
