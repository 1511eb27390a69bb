#pragma once

#include "transfer/etnetworkingerror.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// One answer of the order protocol: the parsed document and its error record. The root is
// the document's last child; its "head" holds "errorcode" and "errortext", its "content"
// the payload. List answers are saved as files of the resource directory's second base,
// where the lists are read: the per-user data directory, or the -R directory.
class ETNetworkingAnswer
{
public:
    // Nothing was sent: no document, code 7777.
    ETNetworkingAnswer();
    // Code 0, then the head's error code of the document.
    explicit ETNetworkingAnswer(const QDomDocument &document);
    // That code; for 0 a placeholder document, so that the answer counts as a success.
    explicit ETNetworkingAnswer(int code);

    int errorCode() const { return m_error.code(); }
    ETNetworkingError error() const { return m_error; }
    // Turns the answer into a failure with that code (an action refusing what it received).
    void raiseError(int code) { m_error.raise(code); }
    // True without a document or for a code whose category is not 0.
    bool hasError() const;
    QDomDocument document() const { return m_document; }

    QDomElement content() const;
    QString errorText() const;
    // Copies the root's "server_timestamp", when not empty, to the content as "timestamp".
    void copyServerTimestamp();
    // Only the file's name counts: the file of that name in the second base is replaced.
    // Nothing is saved for an answer with an error; 2000 when the file cannot be written or
    // is a link, and the old file stays.
    void saveContent(const QString &file);
    void saveContentChild(const QString &file, const QString &name);
    void saveNode(const QDomNode &node, const QString &file);
    // The update of a list file: code 533 (nothing new) leaves the old file; otherwise the
    // server's time stamp is copied and the content saved.
    void saveListContent(const QString &file);

private:
    QDomElement root() const;

    QDomDocument m_document;
    ETNetworkingError m_error;
};
