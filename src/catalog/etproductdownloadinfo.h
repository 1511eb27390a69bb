#pragma once

#include <QDateTime>
#include <QList>
#include <QUrl>

class ETXmlElement;

// The name with a final ".jpg" replaced by ".png" and a final ".JPG" by ".PNG": templates
// are fetched as PNG pictures whatever the list names.
QString toPngFileName(const QString &name);
// The address with the file name of its path made PNG.
QUrl downloadPngAddress(const QUrl &url);

// The downloadable files of a product (its "download" element): a template image, its
// thumbnail, an icon and an XML description, with the date of that description. The jobs
// that fetch them are the transfer's (ETProductDownloadJob::jobsFor).
class ETProductDownloadInfo
{
public:
    // Attributes "template", "thumbnail", "description", "icon" (URLs; empty ones give an
    // empty URL) and "date" (ISO 8601; invalid when absent).
    explicit ETProductDownloadInfo(const ETXmlElement &downloadElement);

    QUrl templateUrl() const { return m_templateUrl; }
    QUrl thumbnailUrl() const { return m_thumbnailUrl; }
    QUrl descriptionUrl() const { return m_descriptionUrl; }
    QUrl iconUrl() const { return m_iconUrl; }
    QDateTime date() const { return m_date; }

private:
    QUrl m_templateUrl;
    QUrl m_thumbnailUrl;
    QUrl m_descriptionUrl;
    QUrl m_iconUrl;
    QDateTime m_date;
};
