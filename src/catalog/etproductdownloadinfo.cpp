#include "catalog/etproductdownloadinfo.h"

#include "catalog/etproductdownloadjob.h"
#include "core/etconfiggeneral.h"

#include <QDebug>
#include <QDomElement>

#include <memory>

namespace {

QUrl downloadUrlAttribute(const QDomElement &element, const QString &name)
{
    const QString text = element.attribute(name);
    return text.isEmpty() ? QUrl() : QUrl(text);
}

// The address with the file name of its path made PNG.
QUrl downloadPngAddress(const QUrl &url)
{
    QUrl png = url;
    const QString path = url.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    png.setPath(path.left(slash + 1) + toPngFileName(path.mid(slash + 1)));
    return png;
}

} // namespace

QString toPngFileName(const QString &name)
{
    if (name.endsWith(QLatin1String(".jpg")))
        return name.left(name.size() - 4) + QStringLiteral(".png");
    if (name.endsWith(QLatin1String(".JPG")))
        return name.left(name.size() - 4) + QStringLiteral(".PNG");
    return name;
}

ETProductDownloadInfo::ETProductDownloadInfo(const QDomElement &downloadElement)
    : m_templateUrl(downloadUrlAttribute(downloadElement, QStringLiteral("template")))
    , m_thumbnailUrl(downloadUrlAttribute(downloadElement, QStringLiteral("thumbnail")))
    , m_descriptionUrl(downloadUrlAttribute(downloadElement, QStringLiteral("description")))
    , m_iconUrl(downloadUrlAttribute(downloadElement, QStringLiteral("icon")))
    , m_date(QDateTime::fromString(downloadElement.attribute(QStringLiteral("date")), Qt::ISODate))
{
}

QList<ETProductDownloadJob *> ETProductDownloadInfo::jobs() const
{
    if (!m_templateUrl.isValid()) {
        qWarning("ETProductDownloadInfo: myTemplateUrl invalid");
        return {};
    }
    const QString name = toPngFileName(m_templateUrl.fileName());
    auto description = std::make_unique<ETProductDownloadJobTemplateDescription>(
        m_descriptionUrl, ETConfigGeneral::categoriesDirectory(), name, m_date);
    if (!description->needsUpdate())
        return {};

    QList<ETProductDownloadJob *> jobs;
    jobs << new ETProductDownloadJob(downloadPngAddress(m_templateUrl), ETConfigGeneral::funProductsDirectory(), name)
         << new ETProductDownloadJob(downloadPngAddress(m_thumbnailUrl), ETConfigGeneral::thumbnailsDirectory(), name);
    if (!m_iconUrl.fileName().isEmpty())
        jobs << new ETProductDownloadJob(downloadPngAddress(m_iconUrl), ETConfigGeneral::iconsDirectory(),
                                         QStringLiteral("Icon_") + name);
    jobs << description.release();
    return jobs;
}
