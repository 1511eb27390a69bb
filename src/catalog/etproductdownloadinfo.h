#pragma once

#include <QDateTime>
#include <QUrl>

class QDomElement;

// The downloadable files of a product (its "download" element): a template image, its
// thumbnail, an icon and an XML description, with the date of that description.
class ETProductDownloadInfo
{
public:
    // Attributes "template", "thumbnail", "description", "icon" (URLs; empty ones give an
    // empty URL) and "date" (ISO 8601; invalid when absent).
    explicit ETProductDownloadInfo(const QDomElement &downloadElement);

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
