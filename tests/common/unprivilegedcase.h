#pragma once

#include <QObject>
#include <QString>

// Cases about what a user may not do (read a file closed to him, write into a folder he may
// only read) say nothing when the administrator runs them, who may do everything; CI runs
// the tests as root. Run as root, such a case runs again in a child of the test program, as
// the user "nobody" with a home of its own (`runuser`), and the child's verdict is the case's.
// Run as any other user, the case runs where it is.
namespace LumoTest {

class UnprivilegedCase
{
public:
    enum Outcome {
        RunHere,   // not root: the case goes on in this process
        Passed,    // the child ran the case and it passed
        Failed,    // the child ran the case and it failed; output() says why
        Skipped,   // the child skipped the case; output() holds its reason
        CannotRun, // no unprivileged child can run it here; output() says why
    };

    // Runs the current case (test function and data tag) of `test` as "nobody" when this
    // process runs as root.
    explicit UnprivilegedCase(const QObject *test);

    Outcome outcome() const { return m_outcome; }
    QString output() const { return m_output; }

private:
    Outcome m_outcome = RunHere;
    QString m_output;
};

} // namespace LumoTest

// At the start of a case (or of the rows that need it): as root, hands the case to an
// unprivileged child and ends it with the child's verdict; otherwise does nothing.
#define LUMO_RUN_UNPRIVILEGED()                                                                              \
    do {                                                                                                      \
        const LumoTest::UnprivilegedCase lumoUnprivileged(this);                                               \
        switch (lumoUnprivileged.outcome()) {                                                                 \
        case LumoTest::UnprivilegedCase::RunHere: break;                                                      \
        case LumoTest::UnprivilegedCase::Passed: return;                                                      \
        case LumoTest::UnprivilegedCase::Failed: QFAIL(qPrintable(lumoUnprivileged.output()));                \
        case LumoTest::UnprivilegedCase::Skipped:                                                             \
        case LumoTest::UnprivilegedCase::CannotRun: QSKIP(qPrintable(lumoUnprivileged.output()));             \
        }                                                                                                     \
    } while (false)
