#pragma once

#include "transfer/etnetworkinganswer.h"

#include <QObject>
#include <QString>

class ETNetworkingCurl;

// The client of the order protocol: turns a server base into the controller and DTD
// addresses, puts the envelope (declaration and document type) in front of a request
// document, posts it through a fresh connection and reads the answer. Failures are answer
// codes: 3000 + an HTTP status of 300 or more, 3000 + libcurl's result, 1014 for an answer
// that is no protocol document. One object for the program, created on first use.
class ETNetworking : public QObject
{
    Q_OBJECT

public:
    // Appended to a bare host name without a dot.
    static constexpr const char *ServiceDomain = ".lumo-color.example";
    // The code of an answer that has no readable head.
    static constexpr int UnreadableAnswer = 1014;

    static ETNetworking *instance();

    // A base starting with "http://" or "https://" is used as it is; a bare host name
    // becomes "https://" + host (+ ServiceDomain without a dot) + "/zaro%p/" + suffix.
    // "%p" becomes the protocol version's first "<digits>.<digits>".
    static QString buildServerUrl(const QString &base, const QString &suffix);
    static QString controllerUrl(const QString &base);
    static QString dtdUrl(const QString &base);
    static QString protocolVersion();

    // The declaration and the document type line naming ServerDTD + "/" + root + ".dtd".
    static QString requestHeader(const QString &root);
    static QString buildRequest(const QString &root, const QString &body);

    // A connection to the base (ServerURL when empty) with the configured proxy; the
    // caller owns it.
    ETNetworkingCurl *createCurlConnection(const QString &base) const;
    // Posts the request to the server (ServerURL when empty) and reads the answer.
    ETNetworkingAnswer sendRequest(const QString &root, const QString &body, const QString &server);

    // The controller address of the index-th server of "zaro_servers.xml"; its DTD base
    // becomes ServerDTD. Without that list (or with fewer servers) indexes 0 and 1 are the
    // built-in servers of "default.xml"; any other index gives an empty text.
    QString chooseServer(int index) const;

private:
    ETNetworking() = default;
};
