#pragma once

#include "catalog/etproducttype.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplatelist.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QSize>

class ETCalendariumColorSchema;
class ETPhotoFunTemplate;

// The rows of a template grid: the templates of the registry that pass the model's filter
// (category, kind, product type, page type, image count, sub-category, cover binding and
// colour), refilled whenever a filter changes. Each row shows the template's preview as a
// thumbnail whose size follows the product's print format, and rows drag out as
// "text/template-list" data.
class ETPhotoFunTemplateListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ETPhotoFunTemplateListModel(QObject *parent = nullptr);

    // Set directly by the model's owner; none of them refills the model.
    QString category;
    // Template kind bits shown; with 0 nothing is found.
    int kindMask = 0;
    // Passed on to the registry query.
    bool flag = true;

    ETProductType productType() const { return m_productType; }
    int pageType() const { return m_pageType; }
    int countFilter() const { return m_countFilter; }
    QString subCategoryFilter() const { return m_subCategoryFilter; }
    int coverFilter() const { return m_coverFilter; }
    ETPhotoFunTemplateConfig config() const { return m_config; }

    // Refills the rows from the registry.
    void updateTemplates();
    ETPhotoFunTemplateList templates() const { return m_templates; }
    // Null for an invalid index or a row outside the rows.
    ETPhotoFunTemplate *templateAt(const QModelIndex &index) const;
    // The templates of the indexes inside the rows, in the order of the indexes.
    ETPhotoFunTemplateList templatesAt(const QModelIndexList &indexes) const;
    // Appends the templates (dropped on a list that takes drops); an empty list changes
    // nothing.
    void addTemplates(const ETPhotoFunTemplateList &list);
    // Removes every occurrence of each template of the list.
    void removeTemplates(const ETPhotoFunTemplateList &list);
    // Gives the calendar colour schema to every template of the rows; the rows stay.
    void applyColorSchema(const ETCalendariumColorSchema &schema);

    // The one thumbnail size of all rows.
    QSize thumbnailSize() const;
    // The template's preview fitted into thumbnailSize().
    QImage thumbnail(ETPhotoFunTemplate *photoFunTemplate) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

signals:
    void changeTemplate(ETPhotoFunTemplate *photoFunTemplate);

public slots:
    void setProductType(const ETProductType &productType, bool refresh);
    void setProductType(const ETProductType &productType) { setProductType(productType, true); }
    void setPageType(int pageType);
    void setCountFilter(int count);
    void setSubCategoryFilter(const QString &subCategory);
    void setCoverFilter(int binding);
    void templateConfigChanged(const ETPhotoFunTemplateConfig &config);
    void activated(const QModelIndex &index);

private:
    QImage renderThumbnail(const QImage &preview, const QSize &size) const;
    // The binding of the stored product type while the page type is a cover page type.
    int coverFilterForPageType() const;

    ETPhotoFunTemplateList m_templates;
    ETProductType m_productType = ETProductType(ETProductType::UnknownCode);
    int m_pageType = 16;
    int m_countFilter = 0;
    QString m_subCategoryFilter;
    int m_coverFilter = 0;
    ETPhotoFunTemplateConfig m_config = ETPhotoFunTemplateConfig(-1, -1);

    // Thumbnails already made, so that a refill or a repaint does not scale the previews
    // again; an entry is used only while the template's preview is the same. A template
    // keeps one per size, so switching between two products rescales nothing.
    struct CachedThumbnail
    {
        qint64 previewKey = 0;
        QSize size;
        QImage image;
    };
    mutable QHash<const ETPhotoFunTemplate *, QList<CachedThumbnail>> m_thumbnails;
    mutable int m_cachedThumbnailCount = 0;
};
