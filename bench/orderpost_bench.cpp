// Small protocol posts: N requests sent through the protocol client in one process, each on
// a fresh connection as the client does, against curl posting the same bodies to the same
// local order server from one process (one connection per request too, since the server
// closes each). Both verify the server's certificate against the test CA.
//
//   orderpost_bench [requests]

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

    BenchOrderServer server;
    if (!home.isValid() || !server.start()) {
        std::fprintf(stderr, "cannot start the order server\n");
        return 1;
    }
    const QString caFile = server.trustTestCa();
    const QString controller = QStringLiteral("https://127.0.0.1:%1/zaro2.0/controller").arg(server.port);

    qInstallMessageHandler(dropBenchMessages);
    ETNetworking *networking = ETNetworking::instance();
    QElapsedTimer timer;
    timer.start();
    int failures = 0;
    for (int i = 0; i < requests; ++i) {
        if (networking->sendRequest(QStringLiteral("session_request"), benchBody(i), controller).hasError())
            ++failures;
    }
    const double ownSeconds = timer.nsecsElapsed() / 1e9;
    qInstallMessageHandler(nullptr);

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
    const double curlSeconds = benchCurlSeconds(home.filePath(QStringLiteral("curl.config")), config);
    if (curlSeconds < 0)
        return 1;

    std::printf("%d posts: lumo %.3f s (%.2f ms each, %d failed), curl %.3f s (%.2f ms each), ratio lumo/curl %.2f\n",
                requests, ownSeconds, ownSeconds * 1000 / requests, failures, curlSeconds,
                curlSeconds * 1000 / requests, ownSeconds / curlSeconds);
    return failures == 0 ? 0 : 1;
}
