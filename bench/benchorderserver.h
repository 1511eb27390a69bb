#pragma once

// The local order server the network benchmarks talk to, and curl against it.

#include "benchsetup.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "transfer/etnetworkingcurl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>

// The order server on 127.0.0.1, killed with the object.
struct BenchOrderServer
{
    QProcess process;
    quint16 port = 0;

    // Starts the server with the test certificates and the extra arguments; false when it
    // did not say its port.
    bool start(const QStringList &arguments = QStringList())
    {
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral(LUMO_ORDERSERVER_BINARY),
                      QStringList{QStringLiteral("--certs"), QStringLiteral(LUMO_ORDERSERVER_CERTS)} + arguments);
        while (port == 0 && process.waitForReadyRead(10000)) {
            const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"))
                                                      .match(QString::fromLatin1(process.readAllStandardOutput()));
            if (match.hasMatch())
                port = match.captured(1).toUShort();
        }
        return port != 0;
    }
    ~BenchOrderServer()
    {
        process.kill();
        process.waitForFinished();
    }

    // Lets the program trust the server's test CA, without a proxy; the CA file.
    QString trustTestCa() const
    {
        const QString caFile = QStringLiteral(LUMO_ORDERSERVER_CERTS) + QStringLiteral("/ca.crt");
        QFile::copy(caFile, ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
        ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
        ETConfigNetwork::instance()->serverDtd = QStringLiteral("http://127.0.0.1/zaro2.0/dtd");
        return caFile;
    }
};

// Posts control lines ("reset", "expect …") to the server; false when it refused them.
inline bool benchControl(const BenchOrderServer &server, const QString &lines)
{
    ETNetworkingCurl post(QStringLiteral("https://127.0.0.1:%1/control").arg(server.port));
    return post.postString(lines) == 0 && post.httpCode() == 200;
}

// How many connections the requests the server read since its last reset came on, the
// benchmark's own control requests left out; -1 when the server did not say.
inline int benchConnectionsSinceReset(const BenchOrderServer &server)
{
    ETNetworkingCurl get(QStringLiteral("https://127.0.0.1:%1/control/connections").arg(server.port));
    if (get.get() != 0 || get.httpCode() != 200)
        return -1;
    QSet<QByteArray> connections;
    for (const QByteArray &line : get.responseData().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3 && !fields.at(2).startsWith("/control"))
            connections.insert(fields.at(0));
    }
    return int(connections.size());
}

// Writes the curl config to the file and runs curl on it; the seconds curl took, or a
// negative number (with a message when curl failed) when the file or curl failed. The
// processor seconds curl used go to cpuSeconds when given.
inline double benchCurlSeconds(const QString &configFile, const QString &config, double *cpuSeconds = nullptr)
{
    QFile configOut(configFile);
    if (!configOut.open(QIODevice::WriteOnly) || configOut.write(config.toUtf8()) < 0)
        return -1;
    configOut.close();
    QProcess curl;
    const double cpuBefore = benchCpuSeconds(true);
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("-K"), configFile});
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed (exit %d)\n", curl.exitCode());
        return -1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (cpuSeconds)
        *cpuSeconds = benchCpuSeconds(true) - cpuBefore;
    return seconds;
}

// curl posting the files to the server's upload address, each as its own form post
// ("curl -F uplid=<prefix><n> -F upload=@file", one process, the connection kept), after the
// server was told to expect them: the seconds curl took, or a negative number when the
// server or curl refused. The processor seconds curl used go to cpuSeconds when given.
inline double benchCurlUploadSeconds(const BenchOrderServer &server, const QString &caFile, const QString &configFile,
                                     const QString &idPrefix, const QStringList &files, double *cpuSeconds = nullptr)
{
    const QString upload = QStringLiteral("https://127.0.0.1:%1/zaro2.0/upload").arg(server.port);
    QString control;
    QString config;
    for (int i = 0; i < files.size(); ++i) {
        const QString uplid = idPrefix + QString::number(i);
        control += QStringLiteral("expect %1 %2\n").arg(uplid).arg(QFileInfo(files.at(i)).size());
        config += QStringLiteral("url = \"%1\"\nform = \"uplid=%2\"\nform = \"upload=@%3\"\ncacert = \"%4\"\n"
                                 "output = \"/dev/null\"\n%5")
                      .arg(upload, uplid, files.at(i), caFile, i + 1 < files.size() ? QStringLiteral("next\n") : QString());
    }
    ETNetworkingCurl expect(QStringLiteral("https://127.0.0.1:%1/control").arg(server.port));
    if (expect.postString(control) != 0)
        return -1;
    return benchCurlSeconds(configFile, config, cpuSeconds);
}
