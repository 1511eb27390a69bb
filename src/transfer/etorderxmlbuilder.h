#pragma once

#include <QDomDocument>
#include <QString>

// Writes the body of a request of the order protocol; the client puts the envelope in
// front of it. Each operation returns the document as text, indented by one blank per
// level. Documents that carry a session get the placeholder "<ocsid></ocsid>" as the
// root's first child; the sending action fills it in. So far the requests of the product
// update: server probe, session, lists and end of session, and the version check.
class ETOrderXMLBuilder
{
public:
    // Root "session_request" with "add_server_timestamp"; the key account 0 means the
    // default key account. No session element.
    QString sessionRequest(const QString &serverProtocol, int keyAccount) const;
    QString endSessionRequest(const QString &mode) const;
    QString zaro2Request(const QString &serverProtocol) const;
    QString countryListRequest() const;
    QString paymentInfoRequest() const;
    // The time stamp of the stored list, when not empty, lets the server answer 533.
    QString articleListRequest(const QString &timestamp) const;
    QString transferListRequest(const QString &timestamp) const;
    // Root "version_request": the client's name and version, the default key account and
    // the operating system. No session element.
    QString versionRequest() const;

private:
    // A document whose root has the name and, when the value is not null, the attribute.
    static QDomDocument newDocument(const QString &root, const QString &attributeName = QString(),
                                    const QString &attributeValue = QString());
    static void appendOcsidPlaceholder(QDomDocument &document);
    static QString plainRequest(const QString &root, const QString &attributeName, const QString &attributeValue);
    static QString text(const QDomDocument &document);
};
