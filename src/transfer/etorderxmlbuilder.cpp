#include "transfer/etorderxmlbuilder.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etversionconfig.h"
#include "core/etxmlhelpers.h"

QDomDocument ETOrderXMLBuilder::newDocument(const QString &root, const QString &attributeName,
                                            const QString &attributeValue)
{
    QDomDocument document;
    QDomElement element = document.createElement(root);
    if (!attributeName.isEmpty() && !attributeValue.isNull())
        element.setAttribute(attributeName, attributeValue);
    document.appendChild(element);
    return document;
}

void ETOrderXMLBuilder::appendOcsidPlaceholder(QDomDocument &document)
{
    appendTextElement(document, document.documentElement(), QStringLiteral("ocsid"), QString());
}

QString ETOrderXMLBuilder::plainRequest(const QString &root, const QString &attributeName,
                                        const QString &attributeValue)
{
    QDomDocument document = newDocument(root, attributeName, attributeValue);
    appendOcsidPlaceholder(document);
    return text(document);
}

QString ETOrderXMLBuilder::text(const QDomDocument &document)
{
    return document.toString(1);
}

QString ETOrderXMLBuilder::sessionRequest(const QString &serverProtocol, int keyAccount) const
{
    const int id = keyAccount == 0 ? ETKeyAccountManager::instance()->defaultKeyAccount() : keyAccount;
    QDomDocument document = newDocument(QStringLiteral("session_request"), QStringLiteral("add_server_timestamp"),
                                        QStringLiteral("yes"));
    const QDomElement root = document.documentElement();
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    appendIntElement(document, root, QStringLiteral("keyacc_id"), id);
    appendTextElement(document, root, QStringLiteral("client_name"), config->programName());
    appendTextElement(document, root, QStringLiteral("client_version"), ETVersionConfig::instance()->version());
    appendTextElement(document, root, QStringLiteral("client_id"), config->clientId());
    appendTextElement(document, root, QStringLiteral("server_protocol"), serverProtocol);
    const QDomElement statistics = appendChildElement(document, root, QStringLiteral("statistics"));
    const ETConfigGeneral *general = ETConfigGeneral::instance();
    appendTextElement(document, statistics, QStringLiteral("software_source"), general->softwareSource);
    appendTextElement(document, statistics, QStringLiteral("distribution_channel"), general->distributionChannel);
    return text(document);
}

QString ETOrderXMLBuilder::endSessionRequest(const QString &mode) const
{
    return plainRequest(QStringLiteral("endsession_request"), QStringLiteral("mode"), mode);
}

QString ETOrderXMLBuilder::zaro2Request(const QString &serverProtocol) const
{
    QDomDocument document = newDocument(QStringLiteral("zaro2_request"));
    const QDomElement root = document.documentElement();
    appendTextElement(document, root, QStringLiteral("client_name"), ETApplicationConfig::instance()->programName());
    appendTextElement(document, root, QStringLiteral("client_version"), ETVersionConfig::instance()->version());
    appendTextElement(document, root, QStringLiteral("server_protocol"), serverProtocol);
    return text(document);
}

QString ETOrderXMLBuilder::countryListRequest() const
{
    return plainRequest(QStringLiteral("countrylist_request"), QStringLiteral("zip_pattern"), QStringLiteral("yes"));
}

QString ETOrderXMLBuilder::paymentInfoRequest() const
{
    return plainRequest(QStringLiteral("paymentinfo_request"), QString(), QString());
}

QString ETOrderXMLBuilder::articleListRequest(const QString &timestamp) const
{
    QDomDocument document = newDocument(QStringLiteral("articlelist_request"), QStringLiteral("advanced"),
                                        QStringLiteral("yes"));
    QDomElement root = document.documentElement();
    root.setAttribute(QStringLiteral("nonprint"), QStringLiteral("yes"));
    if (!timestamp.isEmpty())
        root.setAttribute(QStringLiteral("timestamp"), timestamp);
    appendOcsidPlaceholder(document);
    return text(document);
}

QString ETOrderXMLBuilder::transferListRequest(const QString &timestamp) const
{
    QDomDocument document = newDocument(QStringLiteral("transferlist_request"));
    QDomElement root = document.documentElement();
    if (!timestamp.isEmpty())
        root.setAttribute(QStringLiteral("timestamp"), timestamp);
    root.setAttribute(QStringLiteral("discountWanted"), QStringLiteral("yes"));
    appendOcsidPlaceholder(document);
    return text(document);
}

QString ETOrderXMLBuilder::versionRequest() const
{
    QDomDocument document = newDocument(QStringLiteral("version_request"));
    QDomElement root = document.documentElement();
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    QDomElement client = appendChildElement(document, root, QStringLiteral("client"));
    client.setAttribute(QStringLiteral("name"), config->programName());
    // The server knows the program by this fixed id, not by the configured client id.
    client.setAttribute(QStringLiteral("id"), QStringLiteral("41"));
    client.setAttribute(QStringLiteral("version"), ETVersionConfig::instance()->version());
    appendIntElement(document, root, QStringLiteral("keyacc_id"), ETKeyAccountManager::instance()->defaultKeyAccount());
    appendTextElement(document, root, QStringLiteral("os"), QStringLiteral("linux"));
    return text(document);
}
