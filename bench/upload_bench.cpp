// Upload of an order: N files of 2 MB sent by the upload thread (declaration, upload
// control, one multipart post per file, order finish) against the same files posted by
// curl ("curl -F uplid=… -F upload=@file", one process, the connection kept) to the same
// local order server. The thread runs without its pauses; the time with the pauses (one
// second before each file) is reported beside it, measured with --pauses, else added up.
// The processor time of both is reported too, and how many connections each order took (the
// server counts them): curl keeps one; the upload thread opens one for the declaration and
// one for the finish, which act, and the upload control and the files keep the first. Five
// runs, the two taking turns; the median, the slowest and the fastest round are printed. A
// round of either that takes more than three times the median of its rounds is a stall: a
// FAIL line says so and the exit status is 3. The goal: the upload thread without its pauses
// takes no longer than curl, run by run (the median of the ratios); a FAIL line and exit
// status 4 otherwise.
//
//   upload_bench [files] [--pauses]

#include "benchorderserver.h"
#include "benchsetup.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void dropUploadBenchMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

constexpr int uploadBenchWarmUps = 8;
constexpr int uploadBenchRuns = 5;
constexpr double uploadBenchGoalRatio = 1.0;

QString uploadBenchChild(const ETNetworkingAnswer &answer, const char *name)
{
    return ETNetworking::childText(answer.content(), QString::fromLatin1(name));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHome(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")));
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const bool pauses = arguments.contains(QStringLiteral("--pauses"));
    const int files = qMax(1, arguments.size() > 1 && arguments.at(1) != QLatin1String("--pauses") ? arguments.at(1).toInt() : 200);
    constexpr qint64 fileBytes = 2 * 1024 * 1024;

    BenchOrderServer server;
    if (!home.isValid() || !server.start({QStringLiteral("--discard-uploads")})) {
        std::fprintf(stderr, "cannot start the order server\n");
        return 1;
    }
    const QString caFile = server.trustTestCa();
    const QString controller = QStringLiteral("https://127.0.0.1:%1/zaro2.0/controller").arg(server.port);

    // The pool: files of random bytes.
    const QString pool = home.filePath(QStringLiteral("pool"));
    QDir().mkpath(pool);
    QStringList paths;
    QByteArray bytes(fileBytes, Qt::Uninitialized);
    for (int i = 0; i < files; ++i) {
        QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString path = pool + QStringLiteral("/print_%1.jpg").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        paths.append(path);
    }

    // Both meet a warm server: its first connection and uploads pay for its start.
    QStringList warmFiles;
    for (int i = 0; i < uploadBenchWarmUps; ++i)
        warmFiles.append(paths.at(i % files));
    if (benchCurlUploadSeconds(server, caFile, home.filePath(QStringLiteral("warm.config")), QStringLiteral("w"),
                               warmFiles)
        < 0)
        return 1;

    qInstallMessageHandler(dropUploadBenchMessages);
    ETNetworking *networking = ETNetworking::instance();
    if (!pauses)
        ETNetworking::setUploadPauses(0, 0, 0);
    QString parts;
    for (int i = 0; i < files; ++i)
        parts += QStringLiteral("<part><order_part_id>%1</order_part_id><type>file</type><filename>%2</filename>"
                                "<filesize>%3</filesize></part>")
                     .arg(i)
                     .arg(paths.at(i))
                     .arg(fileBytes);

    // One order through the upload thread, in a session of its own: its wall-clock and
    // processor seconds and the connections it took, or false.
    const auto uploadOnce = [&](double *seconds, double *cpu, int *connections) -> bool {
        const ETNetworkingAnswer session = networking->sendRequest(
            QStringLiteral("session_request"),
            QStringLiteral("<session_request><keyacc_id>1</keyacc_id></session_request>"), controller);
        ETUploadOrder order;
        order.keyAccount = 1;
        order.sessionId = uploadBenchChild(session, "ocsid");
        order.poolDirectory = pool;
        order.controllerUrl = controller;
        networking->sendRequest(QStringLiteral("login_request"),
                                QStringLiteral("<login_request><ocsid>%1</ocsid><login>kunde@lumo.example</login>"
                                               "<pwd>lumo</pwd></login_request>")
                                    .arg(order.sessionId),
                                controller);
        order.declaration = QStringLiteral("<orderdeclaration_request><ocsid>%1</ocsid><orderposition><parts>%2"
                                           "</parts></orderposition></orderdeclaration_request>")
                                .arg(order.sessionId, parts);
        if (!benchControl(server, QStringLiteral("reset")))
            return false;
        const double cpuBefore = benchCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        ETNetworkingThread *thread = ETNetworkingThread::create(order, nullptr, false);
        thread->start();
        thread->waitProcessingEvents();
        const bool ok = thread->result();
        const int code = thread->error().code();
        delete thread;
        *seconds = timer.nsecsElapsed() / 1e9;
        *cpu = benchCpuSeconds() - cpuBefore;
        *connections = benchConnectionsSinceReset(server);
        if (!ok)
            std::fprintf(stderr, "the upload thread failed with code %d\n", code);
        return ok;
    };

    // curl: the same files, each as its own form post, under upload ids of the run.
    const auto curlOnce = [&](int run, double *cpu, int *connections) -> double {
        if (!benchControl(server, QStringLiteral("reset")))
            return -1;
        const double seconds = benchCurlUploadSeconds(server, caFile, home.filePath(QStringLiteral("curl.config")),
                                                      QStringLiteral("c%1_").arg(run), paths, cpu);
        *connections = benchConnectionsSinceReset(server);
        return seconds;
    };

    // The two alternate, so that a busy moment of the machine meets both alike; with the
    // pauses one run is long enough.
    const int runs = pauses ? 1 : uploadBenchRuns;
    BenchSpread ownTimes;
    BenchSpread ownCpus;
    BenchSpread curlTimes;
    BenchSpread curlCpus;
    BenchSpread ratios;
    BenchSpread ownConnections;
    BenchSpread curlConnections;
    for (int run = 0; run < runs; ++run) {
        double ownSeconds = 0;
        double ownCpu = 0;
        double curlCpu = 0;
        int ownConnectionCount = 0;
        int curlConnectionCount = 0;
        if (!uploadOnce(&ownSeconds, &ownCpu, &ownConnectionCount)) {
            qInstallMessageHandler(nullptr);
            return 1;
        }
        const double curlSeconds = curlOnce(run, &curlCpu, &curlConnectionCount);
        if (curlSeconds < 0) {
            qInstallMessageHandler(nullptr);
            return 1;
        }
        const double withoutPauses = pauses ? ownSeconds - files * 1.0 : ownSeconds;
        ownTimes.add(withoutPauses);
        ownCpus.add(ownCpu);
        curlTimes.add(curlSeconds);
        curlCpus.add(curlCpu);
        ratios.add(withoutPauses / curlSeconds);
        ownConnections.add(ownConnectionCount);
        curlConnections.add(curlConnectionCount);
    }
    qInstallMessageHandler(nullptr);

    const double withPauses = ownTimes.median() + files * 1.0;
    std::printf("%d files of 2 MB, %d runs, each the upload thread then curl\n", files, runs);
    std::printf("upload thread: median %.3f s, slowest round %.3f (%.2f x the median), fastest %.3f without pauses; "
                "%.3f s with them (%s)\n",
                ownTimes.median(), ownTimes.max(), ownTimes.max() / ownTimes.median(), ownTimes.min(), withPauses,
                pauses ? "measured" : "added up");
    std::printf("curl:          median %.3f s, slowest round %.3f (%.2f x the median), fastest %.3f\n",
                curlTimes.median(), curlTimes.max(), curlTimes.max() / curlTimes.median(), curlTimes.min());
    std::printf("ratio thread/curl, run by run: median %.2f, min %.2f, max %.2f without pauses; %.2f with them\n",
                ratios.median(), ratios.min(), ratios.max(), withPauses / curlTimes.median());
    std::printf("processor time, median: upload thread %.3f s, curl %.3f s, ratio %.2f\n", ownCpus.median(),
                curlCpus.median(), ownCpus.median() / curlCpus.median());
    std::printf("connections per order, most of any run: upload thread %.0f, curl %.0f\n", ownConnections.max(),
                curlConnections.max());
    const bool threadSteady = benchRoundsWithoutStall("upload thread", ownTimes);
    const bool curlSteady = benchRoundsWithoutStall("curl", curlTimes);
    if (!threadSteady || !curlSteady)
        return benchStalledExitCode;
    // Without its pauses the upload thread is no slower than curl keeping its connection.
    return benchRatioWithinGoal("upload thread against curl, without pauses", ratios.median(), uploadBenchGoalRatio)
        ? 0
        : benchGoalMissedExitCode;
}
