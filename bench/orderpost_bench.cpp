// Small protocol posts: N requests sent through the protocol client in one process, against
// curl posting the same bodies to the same local order server from one process. Both keep
// the connection open between requests (the client's handle of its thread, curl's connection
// cache) and verify the server's certificate against the test CA. The rounds alternate
// between the two, so that load coming and going on the machine meets both alike; the best
// round of each is compared, and the processor time of all rounds.
//
//   orderpost_bench [requests] [rounds]

#include "benchorderserver.h"
#include "benchsetup.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The client logs every post; the benchmark measures the posts, not a terminal.
void dropBenchMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

QString benchBody(int i)
{
    return QStringLiteral("<session_request><client>bench</client><n>%1</n></session_request>").arg(i);
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and per-user data of its own, for the trace and the trusted CA.
    QTemporaryDir home;
    setBenchHome(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")));
    QCoreApplication application(argc, argv);
    const int requests = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 5;

    BenchOrderServer server;
    if (!home.isValid() || !server.start()) {
        std::fprintf(stderr, "cannot start the order server\n");
        return 1;
    }
    const QString caFile = server.trustTestCa();
    const QString controller = QStringLiteral("https://127.0.0.1:%1/zaro2.0/controller").arg(server.port);

    // curl: one process, one config entry per request with the same envelope and body.
    QString config;
    for (int i = 0; i < requests; ++i) {
        const QString bodyFile = home.filePath(QStringLiteral("body%1.xml").arg(i));
        QFile body(bodyFile);
        if (!body.open(QIODevice::WriteOnly)
            || body.write(ETNetworking::buildRequest(QStringLiteral("session_request"), benchBody(i)).toUtf8()) < 0)
            return 1;
        config += QStringLiteral("url = \"%1\"\ndata-binary = \"@%2\"\nheader = \"Content-Type: text/xml\"\n"
                                 "cacert = \"%3\"\noutput = \"/dev/null\"\n%4")
                      .arg(controller, bodyFile, caFile, i + 1 < requests ? QStringLiteral("next\n") : QString());
    }

    ETNetworking *networking = ETNetworking::instance();
    int failures = 0;
    double ownBest = 1e30;
    double curlBest = 1e30;
    double ownCpu = 0;
    double curlCpu = 0;
    QString roundRatios;
    for (int round = 0; round < rounds; ++round) {
        qInstallMessageHandler(dropBenchMessages);
        const double cpuBefore = benchCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < requests; ++i) {
            if (networking->sendRequest(QStringLiteral("session_request"), benchBody(i), controller,
                                        ETNetworking::Request::OnlyAsks)
                    .hasError())
                ++failures;
        }
        const double ownSeconds = timer.nsecsElapsed() / 1e9;
        ownCpu += benchCpuSeconds() - cpuBefore;
        qInstallMessageHandler(nullptr);

        double curlRoundCpu = 0;
        const double curlSeconds = benchCurlSeconds(home.filePath(QStringLiteral("curl.config")), config, &curlRoundCpu);
        if (curlSeconds < 0)
            return 1;
        curlCpu += curlRoundCpu;
        ownBest = qMin(ownBest, ownSeconds);
        curlBest = qMin(curlBest, curlSeconds);
        roundRatios += QStringLiteral(" %1").arg(ownSeconds / curlSeconds, 0, 'f', 2);
    }

    std::printf("%d posts, best of %d rounds: lumo %.3f s (%.2f ms each, %d failed), curl %.3f s (%.2f ms each), "
                "ratio lumo/curl %.2f\n",
                requests, rounds, ownBest, ownBest * 1000 / requests, failures, curlBest, curlBest * 1000 / requests,
                ownBest / curlBest);
    std::printf("processor time of all rounds: lumo %.3f s, curl %.3f s, ratio %.2f; ratio per round:%s\n", ownCpu,
                curlCpu, ownCpu / curlCpu, qPrintable(roundRatios));
    return failures == 0 ? 0 : 1;
}
