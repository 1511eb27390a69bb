#include "catalog/etproductdownloadinfo.h"

#include "core/etxmltree.h"

#include <memory>

namespace {

QUrl downloadUrlAttribute(const ETXmlElement &element, const QString &name)
{
    const QString text = element.attribute(name);
    return text.isEmpty() ? QUrl() : QUrl(text);
}

} // namespace

QUrl downloadPngAddress(const QUrl &url)
{
    // The path as the list encodes it: decoded, an encoded "/" would become a separator and
    // the server would be asked for another file than the one announced.
    QUrl png = url;
    const QString path = url.path(QUrl::FullyEncoded);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    png.setPath(path.left(slash + 1) + toPngFileName(path.mid(slash + 1)), QUrl::TolerantMode);
    return png;
}

QString toPngFileName(const QString &name)
{
    if (name.endsWith(QLatin1String(".jpg")))
        return name.left(name.size() - 4) + QStringLiteral(".png");
    if (name.endsWith(QLatin1String(".JPG")))
        return name.left(name.size() - 4) + QStringLiteral(".PNG");
    return name;
}

ETProductDownloadInfo::ETProductDownloadInfo(const ETXmlElement &downloadElement)
    : m_templateUrl(downloadUrlAttribute(downloadElement, QStringLiteral("template")))
    , m_thumbnailUrl(downloadUrlAttribute(downloadElement, QStringLiteral("thumbnail")))
    , m_descriptionUrl(downloadUrlAttribute(downloadElement, QStringLiteral("description")))
    , m_iconUrl(downloadUrlAttribute(downloadElement, QStringLiteral("icon")))
    , m_date(QDateTime::fromString(downloadElement.attribute(QStringLiteral("date")), Qt::ISODate))
{
}
