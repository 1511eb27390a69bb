#pragma once

#include <QDateTime>
#include <QList>
#include <QUrl>

class ETProductDownloadJob;
class QDomElement;

// The name with a final ".jpg" replaced by ".png" and a final ".JPG" by ".PNG": templates
// are fetched as PNG pictures whatever the list names.
QString toPngFileName(const QString &name);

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

    // The downloads that bring the product's template up to date, owned by the caller: none
    // while the description in the "categories" folder is as new as the date (or when the
    // template address is invalid); else the template picture (into "funproducts"), its
    // thumbnail ("thumbnails"), the icon when it has an address ("icons", "Icon_" + name),
    // and last the description. Each picture is fetched from its own address with the file
    // name made PNG; the name of every target is that of the template address.
    QList<ETProductDownloadJob *> jobs() const;

private:
    QUrl m_templateUrl;
    QUrl m_thumbnailUrl;
    QUrl m_descriptionUrl;
    QUrl m_iconUrl;
    QDateTime m_date;
};
