#pragma once

#include <QByteArray>
#include <QString>

// The server side of the order protocol as far as this server speaks it: the root name of
// a request picks the content of its answer from a table. Requests are read with a stream
// reader, which never fetches the document type the envelope names.
class ZaroAnswers
{
public:
    // Root element name of the request body; empty when it is no XML.
    static QString rootName(const QByteArray &body);
    // The whole answer document to the request, with the head's error code given.
    static QByteArray answer(const QByteArray &body, int headCode, const QString &controllerBase);
    // The answer to a received upload.
    static QByteArray uploadAnswer(const QString &uplid, const QString &fileName, qint64 size);
};
