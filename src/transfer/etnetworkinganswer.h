#pragma once

#include "transfer/etnetworkingerror.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// One answer of the order server: the parsed document with its error record. The root is
// the document's last child; its "head" carries "errorcode" and "errortext", its
// "content" the payload. List answers are saved as files of the per-user resource folder.
class ETNetworkingAnswer
{
public:
    // Nothing was sent: code 7777.
    ETNetworkingAnswer();
    // Code 0, then the head error code of the document.
    explicit ETNetworkingAnswer(const QDomDocument &document);
    // The code; for 0 a placeholder document, so that the answer counts as success.
    explicit ETNetworkingAnswer(int code);

    int errorCode() const { return m_error.code(); }
    void raiseError(int code) { m_error.raise(code); }
    // A missing document or a code whose category is not 0.
    bool hasError() const;
    QDomElement content() const;

    // The root's "server_timestamp", when given, becomes the content's "timestamp".
    void copyServerTimestamp();
    // Nothing for an answer with an error. The file of that name (only the name counts) in
    // the per-user resource folder is replaced by the content as a whole, or, when it
    // cannot be written or is a link, kept and 2000 is raised.
    void saveContent(const QString &fileName);
    // The same for the content's child of that name; nothing when there is none.
    void saveContentChild(const QString &fileName, const QString &childName);

private:
    QDomElement root() const;
    void saveNode(const QDomNode &node, const QString &fileName);

    QDomDocument m_document;
    ETNetworkingError m_error;
};
