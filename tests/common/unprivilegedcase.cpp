/*
 * Runs the current test function again, in a child process under an unprivileged user, when the
 * tests run as root. It checks that the tools, the user and access to the test program are there,
 * gives the child a temporary folder, and reads the result from the log the child prints. The
 * result ends in m_outcome, with the log or the reason in m_output.
 */
#include "unprivilegedcase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {

const char *const kUnprivilegedUser = "nobody";

// Searches PATH first, then the system folders, which the PATH of a process may leave out.
QString unprivilegedTool(const QString &name)
{
    QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                     QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return tool;
}

} // namespace

LumoTest::UnprivilegedCase::UnprivilegedCase(const QObject *test)
{
    // This also ends the recursion: the child is not root, so the same constructor returns here
    // and the test body runs.
    if (::geteuid() != 0)
        return;
    const QString runuser = unprivilegedTool(QStringLiteral("runuser"));
    const QString testTool = unprivilegedTool(QStringLiteral("test"));
    const struct passwd *user = ::getpwnam(kUnprivilegedUser);
    const QString program = QCoreApplication::applicationFilePath();
    // Set ahead of the checks, so that the two early returns below need to fill in the reason
    // alone.
    m_outcome = CannotRun;
    if (runuser.isEmpty() || testTool.isEmpty() || !user) {
        m_output = QStringLiteral("run as root, and there is no runuser or no user \"%1\" to run the case without "
                                  "the administrator's rights")
                       .arg(QLatin1String(kUnprivilegedUser));
        return;
    }
    // The build may lie in a folder closed to other users (a home folder): then the case
    // truly cannot run here.
    if (QProcess::execute(runuser, {QStringLiteral("-u"), QLatin1String(kUnprivilegedUser), QStringLiteral("--"),
                                    testTool, QStringLiteral("-x"), program})
        != 0) {
        m_output = QStringLiteral("run as root, and the user \"%1\" cannot run %2 (a folder on its way is closed to "
                                  "other users): the case needs a user without the administrator's rights")
                       .arg(QLatin1String(kUnprivilegedUser), program);
        return;
    }

    // The child's temporary folder is its own; the test program makes its home in it.
    QTemporaryDir home(QStringLiteral("/tmp/lumo-unprivileged-XXXXXX"));
    // QTemporaryDir makes a folder open to its owner alone, so it must be given to the user before
    // the child can write there.
    if (!home.isValid() || ::chown(QFile::encodeName(home.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
        m_outcome = Failed;
        m_output = QStringLiteral("cannot make a folder for the user \"%1\" in /tmp").arg(QLatin1String(kUnprivilegedUser));
        return;
    }
    // Names the one function and data row to repeat: function "reads" with row "empty" becomes
    // "reads:empty".
    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        testCase += QLatin1Char(':') + QString::fromLocal8Bit(tag);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home.path());
    // One stream keeps the test log and the error output together for m_output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // runuser keeps the environment but for the user's own names (HOME, USER, SHELL).
    child.start(runuser, {QStringLiteral("-u"), QLatin1String(kUnprivilegedUser), QStringLiteral("--"), program,
                          QStringLiteral("-class"), QString::fromLatin1(test->metaObject()->className()), testCase});
    // Ten minutes. A killed child does not end with NormalExit, so it counts as failed below.
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
    }
    m_output = QString::fromLocal8Bit(child.readAll());
    const QString as = QStringLiteral("(run again as the user \"%1\")\n").arg(QLatin1String(kUnprivilegedUser));
    static const QRegularExpression totals(QStringLiteral("^Totals: (\\d+) passed, (\\d+) failed, (\\d+) skipped"),
                                           QRegularExpression::MultilineOption);
    // "Totals: 3 passed, 0 failed, 1 skipped" gives the captures 3, 0 and 1. A log without this
    // line counts as failed even with exit code 0, since nothing shows that the case ran.
    const QRegularExpressionMatch counts = totals.match(m_output);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !counts.hasMatch()
        || counts.captured(2).toInt() != 0) {
        m_outcome = Failed;
        m_output = as + m_output;
        return;
    }
    // Looked at after the failures, so a run with both a failure and a skip is Failed.
    if (counts.captured(3).toInt() != 0) {
        // Matches the first SKIP line and the line after it; without a match the whole log is kept
        // as the reason.
        static const QRegularExpression skip(QStringLiteral("^SKIP\\s*:.*$\\n?(.*)$"),
                                             QRegularExpression::MultilineOption);
        m_outcome = Skipped;
        const QRegularExpressionMatch reason = skip.match(m_output);
        m_output = as + (reason.hasMatch() ? reason.captured(0) : m_output);
        return;
    }
    m_outcome = Passed;
    // Said in the log, so that a run as root shows the case was not skipped.
    qInfo("passed when run again as the user \"%s\"", kUnprivilegedUser);
}
