/*
 * Wraps one server reply as an XML tree plus an error record, and writes parts of that tree to
 * disk as list files. The constructors set both, and the readers walk down from root() each time
 * instead of caching elements. The save methods funnel into saveNode(), which picks the target
 * path and reports trouble by raising a code on the same record, so callers check the answer again
 * after saving.
 */
#include "transfer/etnetworkinganswer.h"

#include "core/etfailureline.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etxmlhelpers.h"

#include <QFileInfo>

namespace {

constexpr int answerCodeNotSent = 7777;
constexpr int answerCodeListNotWritable = 2000;
constexpr int answerCodeNothingNew = 533;

} // namespace

ETNetworkingAnswer::ETNetworkingAnswer()
    : m_error(answerCodeNotSent)
{
}

ETNetworkingAnswer::ETNetworkingAnswer(const QDomDocument &document)
    : m_document(document)
{
    // A missing head or an errorcode that is no number reads as 0, because toInt() then gives 0.
    if (!document.firstChild().isNull())
        m_error.raise(root().firstChildElement(QStringLiteral("head"))
                          .firstChildElement(QStringLiteral("errorcode"))
                          .text()
                          .trimmed()
                          .toInt());
}

ETNetworkingAnswer::ETNetworkingAnswer(int code)
    : m_error(code)
{
    // A default QDomDocument is null, which hasError() counts as an error; giving it a name makes
    // it non-null, though root() still finds no element in it.
    if (code == 0)
        m_document = QDomDocument(QStringLiteral("bla"));
}

bool ETNetworkingAnswer::hasError() const
{
    return m_document.isNull() || m_error.isError();
}

QDomElement ETNetworkingAnswer::root() const
{
    // An XML declaration or comment may come before the root element, so the first child would not
    // do.
    return m_document.lastChild().toElement();
}

QDomElement ETNetworkingAnswer::content() const
{
    return root().firstChildElement(QStringLiteral("content"));
}

QString ETNetworkingAnswer::errorText() const
{
    return root().firstChildElement(QStringLiteral("head")).firstChildElement(QStringLiteral("errortext")).text();
}

void ETNetworkingAnswer::copyServerTimestamp()
{
    const QString timestamp = root().attribute(QStringLiteral("server_timestamp"));
    if (!timestamp.isEmpty())
        content().setAttribute(QStringLiteral("timestamp"), timestamp);
}

void ETNetworkingAnswer::saveContent(const QString &file)
{
    if (hasError())
        return;
    saveNode(content(), file);
}

void ETNetworkingAnswer::saveContentChild(const QString &file, const QString &name)
{
    if (hasError())
        return;
    // A missing child writes no file and raises no code.
    const QDomElement child = content().firstChildElement(name);
    if (child.isNull())
        return;
    saveNode(child, file);
}

void ETNetworkingAnswer::saveListContent(const QString &file)
{
    if (errorCode() == answerCodeNothingNew)
        return;
    // Must precede the save: DOM elements share their nodes, so the attribute set here is in the
    // content that saveContent() fetches.
    copyServerTimestamp();
    saveContent(file);
}

void ETNetworkingAnswer::saveNode(const QDomNode &node, const QString &file)
{
    // "/tmp/a/list.xml" gives "list.xml"; a path ending in a slash gives an empty name, refused
    // below.
    const QString name = QFileInfo(file).fileName();
    // Where the readers of the lists look: the per-user data directory, or the -R directory.
    const QString directory = ETPlatformIndependent::resourceDirectoryCopy();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || directory.isEmpty()) {
        ETFailureLine::warn(QStringLiteral("no place to save %1").arg(file), lumoTransfer);
        m_error.raise(answerCodeListNotWritable);
        return;
    }
    const QString path = directory + QLatin1Char('/') + name;
    // The safe file writes through a link to wherever it points.
    if (QFileInfo(path).isSymLink()) {
        ETFailureLine::warn(QStringLiteral("cannot write %1 through a link").arg(path), lumoTransfer);
        m_error.raise(answerCodeListNotWritable);
        return;
    }

    // The deep copy leaves the node in m_document; appending the node itself would move it out.
    QDomDocument document;
    document.appendChild(document.importNode(node, true));
    ETWriteFailure failure;
    if (!ETSafeFile::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xmlDocumentBytes(document), &failure)) {
        ETFailureLine::warn(QStringLiteral("cannot write %1: %2").arg(path, failure.describe()), lumoTransfer);
        m_error.raise(failure.diskFull ? ETNetworkingError::diskFullCode : answerCodeListNotWritable);
    }
}
