#include "catalog/etproductdownloadinfo.h"

#include <QDomElement>

namespace {

QUrl urlAttribute(const QDomElement &element, const QString &name)
{
    const QString text = element.attribute(name);
    return text.isEmpty() ? QUrl() : QUrl(text);
}

} // namespace

ETProductDownloadInfo::ETProductDownloadInfo(const QDomElement &downloadElement)
    : m_templateUrl(urlAttribute(downloadElement, QStringLiteral("template")))
    , m_thumbnailUrl(urlAttribute(downloadElement, QStringLiteral("thumbnail")))
    , m_descriptionUrl(urlAttribute(downloadElement, QStringLiteral("description")))
    , m_iconUrl(urlAttribute(downloadElement, QStringLiteral("icon")))
    , m_date(QDateTime::fromString(downloadElement.attribute(QStringLiteral("date")), Qt::ISODate))
{
}
