#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct OrderServerSwitches;

// The server side of the order protocol as far as this server speaks it: the root name of
// a request picks the content of its answer from a table. Requests are read with a stream
// reader, which never fetches the document type the envelope names.
//
// Sessions remember their key account, so that a list request gets that key account's
// list; the lists are the files of a folder (the shipped resources by default). A list the
// folder does not hold is answered 533: nothing newer than what the client has.
class ZaroAnswers
{
public:
    // Largest list file served.
    static constexpr qint64 maxListBytes = 32 * 1024 * 1024;

    explicit ZaroAnswers(const QString &listFolder);

    // Root element name of the request body; empty when it is no XML.
    static QString rootName(const QByteArray &body);
    // Largest number of update files a version answer offers.
    static constexpr int maxUpdateLinks = 100;

    // The whole answer document to the request; the switches' head code, when not 0,
    // replaces the request's own.
    QByteArray answer(const QByteArray &body, const OrderServerSwitches &switches, const QString &controllerBase);
    // The answer to a received upload.
    static QByteArray uploadAnswer(const QString &uplid, const QString &fileName, qint64 size);

private:
    // The content of the answer; *code becomes the answer's own code (1009 for a request
    // this server does not speak).
    QString content(const QString &root, const QByteArray &body, const OrderServerSwitches &switches,
                    const QString &controllerBase, int *code);
    // The content of a version answer: what the switches offer to the requesting version.
    static QString versionContent(const QByteArray &body, const OrderServerSwitches &switches,
                                  const QString &controllerBase);
    QString listContent(const QString &root, const QByteArray &body, int *code) const;

    QString m_listFolder;
    QHash<QString, int> m_sessionKeyAccounts;
};
