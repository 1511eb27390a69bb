#include "transfer/etnetworkinganswer.h"

#include "core/etplatformindependent.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

constexpr int AnswerNotSent = 7777;
constexpr int AnswerNotSaved = 2000;

} // namespace

ETNetworkingAnswer::ETNetworkingAnswer()
    : m_error(AnswerNotSent)
{
}

ETNetworkingAnswer::ETNetworkingAnswer(const QDomDocument &document)
    : m_document(document)
{
    if (m_document.firstChild().isNull())
        return;
    const QString code = root().firstChildElement(QStringLiteral("head"))
                             .firstChildElement(QStringLiteral("errorcode"))
                             .text();
    m_error.raise(code.toInt());
}

ETNetworkingAnswer::ETNetworkingAnswer(int code)
    : m_error(code)
{
    if (code == 0)
        m_document = QDomDocument(QStringLiteral("bla"));
}

bool ETNetworkingAnswer::hasError() const
{
    return m_document.isNull() || m_error.isError();
}

QDomElement ETNetworkingAnswer::root() const
{
    return m_document.lastChild().toElement();
}

QDomElement ETNetworkingAnswer::content() const
{
    return root().firstChildElement(QStringLiteral("content"));
}

void ETNetworkingAnswer::copyServerTimestamp()
{
    const QString timestamp = root().attribute(QStringLiteral("server_timestamp"));
    if (!timestamp.isEmpty())
        content().setAttribute(QStringLiteral("timestamp"), timestamp);
}

void ETNetworkingAnswer::saveContent(const QString &fileName)
{
    if (hasError())
        return;
    saveNode(content(), fileName);
}

void ETNetworkingAnswer::saveContentChild(const QString &fileName, const QString &childName)
{
    if (hasError())
        return;
    const QDomElement child = content().firstChildElement(childName);
    if (!child.isNull())
        saveNode(child, fileName);
}

void ETNetworkingAnswer::saveNode(const QDomNode &node, const QString &fileName)
{
    const QString folder = ETPlatformIndependent::resourceDirectoryCopy();
    const QString path = QDir(folder).filePath(QFileInfo(fileName).fileName());
    QString text;
    QTextStream stream(&text);
    node.save(stream, 1);
    QSaveFile file(path);
    // A link would have the list written wherever it points.
    if (folder.isEmpty() || QFileInfo(path).isSymLink() || !file.open(QIODevice::WriteOnly)
        || file.write(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) < 0
        || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qWarning().noquote() << QStringLiteral("Cannot save the list %1: %2").arg(path, file.errorString());
        m_error.raise(AnswerNotSaved);
    }
}
