#pragma once

#include "core/etplatformindependent.h"
#include "lumotestutil.h"
#include "transfer/etnetworkingcurl.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

// A local order server of the test's own on a free loopback port, ended with the object, and
// with the test's process where that does not end by itself (a test function past its
// time-out aborts it, ctest kills a suite past its time). What the server writes is kept (its
// last 64 KiB) and shown where a test function failed or the server ended by itself: a server
// that went away shows otherwise only as a refused connection.
class OrderServerProcess
{
public:
    explicit OrderServerProcess(const QStringList &arguments = {})
    {
        // The kernel ends the server once the thread that started it has gone: the test
        // functions' thread, which lives as long as the process. Where the test's process went
        // before the server could ask for that, the server does not start.
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        m_process.setChildProcessModifier([test = ::getpid()] {
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test)
                ::_exit(127);
        });
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { keepOutput(); });
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this] {
            if (!m_stopping)
                qWarning().noquote() << QStringLiteral("The order server ended by itself (%1).").arg(exitText());
        });
        m_process.start(QStringLiteral(LUMO_ORDERSERVER_BINARY),
                        QStringList{QStringLiteral("--certs"), certificateFolder()} + arguments);
        // The server prints its port once it accepts connections.
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        while (m_port == 0 && m_process.waitForReadyRead(LumoTest::busyMachineWaitMs))
            m_port = listening.match(QString::fromLatin1(m_output)).captured(1).toUShort();
        if (m_port == 0) {
            showOutput(QStringLiteral("it did not start: %1").arg(exitText()));
            m_output.clear();
            m_endTold = true;
        }
    }
    ~OrderServerProcess()
    {
        showOutputIfFailed();
        stop();
        m_process.disconnect();
    }
    OrderServerProcess(const OrderServerProcess &) = delete;
    OrderServerProcess &operator=(const OrderServerProcess &) = delete;

    bool isListening() const { return m_port != 0; }
    // False once the server has ended, as far as the test's event loop or a wait has seen it.
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Ends the server as a test means it to go away: no word of its end follows.
    void stop()
    {
        m_stopping = true;
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(LumoTest::busyMachineWaitMs);
    }
    // At the end of a test function (its cleanup, or the object's end): what the server wrote
    // since the last call is shown when the function failed or the server ended by itself
    // meanwhile, and forgotten, so that the next function shows its own.
    void showOutputIfFailed()
    {
        while (isRunning() && m_process.waitForReadyRead(0)) {
        }
        const bool endedByItself = !isRunning() && !m_stopping && !m_endTold;
        if (endedByItself || (QTest::currentTestFailed() && !m_output.isEmpty())) {
            showOutput(isRunning() ? QStringLiteral("it runs") : QStringLiteral("it ended%1: %2").arg(
                           m_stopping ? QString() : QStringLiteral(" by itself"), exitText()));
            m_endTold = m_endTold || endedByItself;
        }
        m_output.clear();
        m_outputCut = false;
    }

    QString url(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path); }
    // The controller address for protocol 2.0 with the request switches as query.
    QString controller(const QString &query = QString()) const
    {
        return url(QStringLiteral("/zaro2.0/controller")) + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
    }

    // Control lines for the server ("reset", "inject <fault>", "expect <uplid> <size>");
    // true when it took them all.
    bool control(const QString &lines) const
    {
        ETNetworkingCurl post(url(QStringLiteral("/control")));
        return post.postString(lines) == 0 && post.httpCode() == 200;
    }
    // The files the server received for declarations: upload id -> declared path.
    QHash<QString, QString> received() const
    {
        ETNetworkingCurl get(url(QStringLiteral("/control/received")));
        QHash<QString, QString> files;
        if (get.get() != 0)
            return files;
        for (const QByteArray &line : get.responseData().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 3)
                files.insert(QString::fromUtf8(fields.at(0)), QString::fromUtf8(fields.at(2)));
        }
        return files;
    }

    // Every file post since the last reset, in order.
    struct UploadPost
    {
        QString uplid;
        // The session that declared the upload id; empty when none did.
        QString session;
        int code = 0;
    };
    QList<UploadPost> uploadPosts() const
    {
        ETNetworkingCurl get(url(QStringLiteral("/control/uploads")));
        QList<UploadPost> posts;
        if (get.get() != 0)
            return posts;
        for (const QByteArray &line : get.responseData().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 3)
                posts.append({QString::fromUtf8(fields.at(0)), QString::fromUtf8(fields.at(1)), fields.at(2).toInt()});
        }
        return posts;
    }

    // The requests the server read since its last reset, in order, each with the number of the
    // connection it came on (numbered as their handshakes ended) and its place among the
    // requests of that connection: the root name of a protocol request, "upload" for a file
    // post. The test's own control requests are left out, but count for the places.
    struct ConnectionRequest
    {
        int connection = 0;
        // 1: the connection's first request, opened for it.
        int place = 0;
        QString request;
    };
    QList<ConnectionRequest> connectionRequests() const
    {
        ETNetworkingCurl get(url(QStringLiteral("/control/connections")));
        QList<ConnectionRequest> requests;
        if (get.get() != 0 || get.httpCode() != 200)
            return requests;
        for (const QByteArray &line : get.responseData().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 3 && !fields.at(2).startsWith("/control"))
                requests.append({fields.at(0).toInt(), fields.at(1).toInt(), QString::fromUtf8(fields.at(2))});
        }
        return requests;
    }

    // The protocol requests the server received since its last reset, as they arrived; empty
    // unless it was started with --keep-requests.
    QList<QByteArray> requests() const
    {
        ETNetworkingCurl get(url(QStringLiteral("/control/requests")));
        QList<QByteArray> requests;
        if (get.get() != 0 || get.httpCode() != 200)
            return requests;
        for (const QByteArray &request : get.responseData().split('\x1e')) {
            if (!request.trimmed().isEmpty())
                requests.append(request);
        }
        return requests;
    }

    // The root names of requests, in their order.
    static QStringList requestNames(const QList<QByteArray> &requests)
    {
        static const QRegularExpression root(QStringLiteral("<([a-z0-9_]+_request)[\\s/>]"));
        QStringList names;
        for (const QByteArray &request : requests)
            names.append(root.match(QString::fromUtf8(request)).captured(1));
        return names;
    }

    // The index of the request of that name, after `skip` of them; -1 when there is none.
    static qsizetype requestIndex(const QList<QByteArray> &requests, const QString &name, int skip = 0)
    {
        const QStringList names = requestNames(requests);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names.at(i) == name && skip-- == 0)
                return i;
        }
        return -1;
    }

    // Once the server forgot its sessions before the request at forgottenAt, each id sent
    // until then is refused by the first request that carries it again: no later request
    // may carry it. Empty when none does, else which.
    static QString refusedSessionsSentAgain(const QList<QByteArray> &requests, qsizetype forgottenAt)
    {
        static const QRegularExpression ocsid(QStringLiteral("<ocsid>([^<]+)</ocsid>"));
        const auto sessionOf = [](const QByteArray &request) {
            return ocsid.match(QString::fromUtf8(request)).captured(1);
        };
        QStringList forgotten;
        for (qsizetype i = 0; i <= forgottenAt && i < requests.size(); ++i) {
            const QString session = sessionOf(requests.at(i));
            if (!session.isEmpty() && !forgotten.contains(session))
                forgotten.append(session);
        }
        QStringList refused;
        QStringList again;
        const QStringList names = requestNames(requests);
        for (qsizetype i = forgottenAt; i >= 0 && i < requests.size(); ++i) {
            const QString session = sessionOf(requests.at(i));
            if (!forgotten.contains(session))
                continue;
            if (refused.contains(session))
                again.append(QStringLiteral("%1 (request %2) with the refused session %3").arg(names.at(i)).arg(i).arg(session));
            refused.append(session);
        }
        return again.join(QLatin1Char('\n'));
    }

    // The ends of sessions among those requests, in order, each as "<mode> <session id>".
    QStringList sessionEnds() const
    {
        static const QRegularExpression end(
            QStringLiteral("<endsession_request mode=\"([^\"]*)\">\\s*<ocsid>([^<]*)</ocsid>"));
        QStringList ends;
        for (const QByteArray &request : requests()) {
            const QRegularExpressionMatch match = end.match(QString::fromUtf8(request));
            if (match.hasMatch())
                ends.append(match.captured(1) + QLatin1Char(' ') + match.captured(2));
        }
        return ends;
    }

    static QString certificateFolder() { return QStringLiteral(LUMO_ORDERSERVER_CERTS); }
    // Makes the test CA trusted, as the start script does for the user.
    static bool installCaBundle()
    {
        const QString bundle = ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt");
        QFile::remove(bundle);
        return QFile::copy(certificateFolder() + QStringLiteral("/ca.crt"), bundle);
    }

private:
    static constexpr qsizetype keptOutputBytes = 64 * 1024;

    void keepOutput()
    {
        m_output += m_process.readAllStandardOutput();
        if (m_output.size() > keptOutputBytes) {
            m_output.remove(0, m_output.size() - keptOutputBytes);
            m_outputCut = true;
        }
    }
    void showOutput(const QString &state) const
    {
        qWarning().noquote() << QStringLiteral("What the order server wrote (%1)%2:\n")
                                    .arg(state, m_outputCut ? QStringLiteral(", its last 64 KiB") : QString())
                + QString::fromLocal8Bit(m_output);
    }
    QString exitText() const
    {
        if (m_process.state() != QProcess::NotRunning)
            return QStringLiteral("still running");
        if (m_process.error() == QProcess::FailedToStart)
            return QStringLiteral("not started: ") + m_process.errorString();
        return m_process.exitStatus() == QProcess::CrashExit
            ? QStringLiteral("signal %1").arg(m_process.exitCode())
            : QStringLiteral("exit status %1").arg(m_process.exitCode());
    }

    QProcess m_process;
    quint16 m_port = 0;
    // The server's output since the last showOutputIfFailed(), its last keptOutputBytes.
    QByteArray m_output;
    bool m_outputCut = false;
    // The test ends the server; its end is no news.
    bool m_stopping = false;
    // Its end by itself was shown.
    bool m_endTold = false;
};

// Everything the program logs while it exists, kept instead of reaching stderr; the debug
// lines are switched on meanwhile, so a check for leaks looks at all of it.
class LogCapture
{
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QString text()
    {
        QMutexLocker lock(&mutex());
        return lines().join(QLatin1Char('\n'));
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&mutex());
        lines().append(message);
    }
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    static QMutex &mutex()
    {
        static QMutex captureMutex;
        return captureMutex;
    }

    LumoTest::DebugLinesOn m_debugLines;
    QtMessageHandler m_previous = nullptr;
};
