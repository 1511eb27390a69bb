// The local order server: speaks the server side of the order protocol over HTTPS on
// 127.0.0.1, for tests, benchmarks and trying the program out. Prints the line
// "listening on 127.0.0.1:<port>" once it accepts connections.

#include "orderserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <malloc.h>

int main(int argc, char **argv)
{
    // A request takes a few megabytes (its body, the TLS records, the file part) and frees them
    // at its end. Under glibc's sliding thresholds that memory went back to the system after
    // every request for long stretches, and the next request touched each page anew: on a busy
    // machine an upload of 2 MB took tens of milliseconds instead of a few, a series of them
    // seconds longer. The heap keeps what it has; only a body of more than 32 MB is mapped on
    // its own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // The heap limits are set before this, so that they already hold for everything Qt allocates.
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local order server. Switches apply to every request; the query of a request's address "
        "(status, code, delay, cut, stall, redirect, body, fill, update, links, linkquery) overrides them for that request."));
    parser.addHelpOption();
    // With port 0 the system picks a free port, so several servers can run side by side; the line
    // printed at the end tells which one it was.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption certsOption(QStringLiteral("certs"),
                                         QStringLiteral("Folder made by make-test-certs.sh."), QStringLiteral("folder"));
    // The default is a macro that must expand to a plain string literal, because QStringLiteral
    // adds its prefix to it at compile time.
    const QCommandLineOption listsOption(QStringLiteral("lists"),
                                         QStringLiteral("Folder of the lists sent to list requests (default: the shipped ones)."),
                                         QStringLiteral("folder"), QStringLiteral(ORDERSERVER_LIST_FOLDER));
    const QCommandLineOption downloadsOption(
        QStringLiteral("downloads"),
        QStringLiteral("Folder of the files served under /downloads/ (default: the theme the shipped lists announce)."),
        QStringLiteral("folder"), QStringLiteral(ORDERSERVER_DOWNLOAD_FOLDER));
    // Without a value name this is a plain switch, read with isSet() and not with value().
    const QCommandLineOption foreignOption(QStringLiteral("foreign-certificate"),
                                           QStringLiteral("Present the certificate of the CA nobody trusts."));
    const QCommandLineOption statusOption(QStringLiteral("status"), QStringLiteral("Answer with this HTTP status."),
                                          QStringLiteral("status"));
    const QCommandLineOption codeOption(QStringLiteral("code"), QStringLiteral("Error code in every answer's head."),
                                        QStringLiteral("code"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Milliseconds before each answer."),
                                         QStringLiteral("ms"));
    const QCommandLineOption cutOption(QStringLiteral("cut"),
                                       QStringLiteral("Close the connection after this many bytes of the answer."),
                                       QStringLiteral("bytes"));
    const QCommandLineOption stallOption(QStringLiteral("stall"),
                                         QStringLiteral("Send this many bytes of the body, then nothing more."),
                                         QStringLiteral("bytes"));
    const QCommandLineOption redirectOption(QStringLiteral("redirect"), QStringLiteral("Answer 302 to this address."),
                                            QStringLiteral("url"));
    const QCommandLineOption refuseOption(QStringLiteral("refuse-handshakes"),
                                          QStringLiteral("Close this many first connections before TLS begins."),
                                          QStringLiteral("count"));
    const QCommandLineOption updateOption(
        QStringLiteral("update"),
        QStringLiteral("Version answer: none, minor (zip archives), major (installers) or deprecated."),
        QStringLiteral("kind"), QStringLiteral("none"));
    const QCommandLineOption linksOption(QStringLiteral("update-links"),
                                         QStringLiteral("Number of update files a version answer offers."),
                                         QStringLiteral("count"), QStringLiteral("2"));
    const QCommandLineOption injectOption(
        QStringLiteral("inject"),
        QStringLiteral("A fault to inject, \"target:kind[=value][*times][+skip]\" (target: a request name, upload or *; "
                       "kinds: code, status, delay, cut, never53, forget, forgetsessions, drop, filename, uplurl, "
                       "customerid). Repeatable."),
        QStringLiteral("fault"));
    const QCommandLineOption discardOption(QStringLiteral("discard-uploads"),
                                           QStringLiteral("Check received files but keep none (benchmarks)."));
    const QCommandLineOption keepRequestsOption(
        QStringLiteral("keep-requests"),
        QStringLiteral("Keep the protocol requests as they arrived, for GET /control/requests (tests only: they hold "
                       "passwords and payment data)."));
    // An option missing from this list is unknown to the parser, and using it would end the
    // program with an error.
    parser.addOptions({keepRequestsOption, discardOption, injectOption, updateOption, linksOption, refuseOption, portOption, certsOption, listsOption, downloadsOption, foreignOption, statusOption,
                       codeOption, delayOption, cutOption, stallOption, redirectOption});
    // process() ends the program itself on --help and on unknown options, so the code below sees
    // only options from the list.
    parser.process(application);

    // The parser has no notion of a required option, so this one is checked by hand. Exit code 2
    // stands for a wrong command line, 1 for a server that could not start.
    if (!parser.isSet(certsOption)) {
        QTextStream(stderr) << "orderserver: --certs is required\n";
        return 2;
    }
    OrderServerOptions options;
    options.port = quint16(parser.value(portOption).toUInt());
    // Certificate and key share this base name, so the switch changes both together:
    // foreign-server.crt goes with foreign-server.key. A mixed pair would not fit.
    const QString certificateName =
        parser.isSet(foreignOption) ? QStringLiteral("foreign-server") : QStringLiteral("server");
    const QDir certificates(parser.value(certsOption));
    options.certificateFile = certificates.filePath(certificateName + QStringLiteral(".crt"));
    options.keyFile = certificates.filePath(certificateName + QStringLiteral(".key"));
    // This option has no default; when it is not given, toInt() turns the empty value into 0 and
    // no connection is refused. Status, code and delay below work the same way.
    options.refusedHandshakes = parser.value(refuseOption).toInt();
    options.listFolder = parser.value(listsOption);
    options.discardUploads = parser.isSet(discardOption);
    options.keepRequests = parser.isSet(keepRequestsOption);
    options.downloadFolder = parser.value(downloadsOption);
    // A reference, so the assignments below land in options itself. They have to be done before
    // the server is built from it.
    OrderServerSwitches &switches = options.switches;
    switches.status = parser.value(statusOption).toInt();
    switches.headCode = parser.value(codeOption).toInt();
    switches.delayMs = parser.value(delayOption).toInt();
    // Cut and stall are set only when given. An absent option would read as 0, which is a byte
    // count of its own, and would replace the default the structure brings along.
    if (parser.isSet(cutOption))
        switches.cutAfter = parser.value(cutOption).toLongLong();
    if (parser.isSet(stallOption))
        switches.stallAfter = parser.value(stallOption).toLongLong();
    switches.redirect = parser.value(redirectOption);
    switches.update = parser.value(updateOption);
    switches.updateLinks = parser.value(linksOption).toInt();

    OrderServer server(options);
    // values() returns every --inject in the order given, where value() would return only the
    // last. One that does not parse ends the program before the server listens.
    for (const QString &text : parser.values(injectOption)) {
        ZaroInjection injection;
        if (!ZaroInjection::parse(text, &injection)) {
            QTextStream(stderr) << "orderserver: not an injection: " << text << "\n";
            return 2;
        }
        // Faults are added between building and starting the server, so they are in place before
        // the first request can arrive.
        server.answers().addInjection(injection);
    }
    // start() has already written its reason to stderr.
    if (!server.start())
        return 1;
    // The port is asked for only now, because with --port 0 it is not known before the server
    // listens. Qt::endl also flushes; through a pipe the line could otherwise stay in the buffer
    // while a test waits for it.
    QTextStream(stdout) << "listening on 127.0.0.1:" << server.port() << Qt::endl;
    // Connections are handled only inside the event loop. A client that connects right after
    // reading the line waits in the system's queue until then.
    return application.exec();
}
