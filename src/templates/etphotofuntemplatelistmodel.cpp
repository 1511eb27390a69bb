/*
 * Shows the registry's templates that match the current filters as a flat list with thumbnails.
 * The filter setters store their value and call updateTemplates, which queries the registry and
 * resets the model; setProductType can leave that query out. Views then fetch thumbnails through
 * data, which caches them by template, size and preview. Dragging writes the same key stream that
 * ETPhotoFunTemplateList reads on a drop. Thumbnail size follows the product's print format and
 * the category.
 */
#include "templates/etphotofuntemplatelistmodel.h"

#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDataStream>
#include <QMimeData>
#include <QPainter>

namespace {
// Page-type bits of the cover pages.
constexpr int templateListCoverPageTypes = 3919;
// Front cover, cromolinen and leather covers: their templates are not told apart by
// sub-category.
constexpr int templateListUnsortedCovers = 0xc02;
// Thumbnails kept at most; more are made again on request.
constexpr int templateListMaxCachedThumbnails = 1024;
} // namespace

ETPhotoFunTemplateListModel::ETPhotoFunTemplateListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// A cover filter overrides the page type. The bits are tested in order and the first match wins,
// so a filter of 5 (bits 1 and 4) asks for page type 2. A filter of 0 leaves the page type as set.
void ETPhotoFunTemplateListModel::updateTemplates()
{
    int pageType = m_pageType;
    if (m_coverFilter & 1)
        pageType = 2;
    else if (m_coverFilter & (2 | 4))
        pageType = 64;
    else if (m_coverFilter & 8)
        pageType = 8;
    else if (m_coverFilter & 512)
        pageType = 1024;
    else if (m_coverFilter & 1024)
        pageType = 2048;
    // Page types 2, 1024 and 2048 fall under the mask and ignore the sub-category, while 8 and 64
    // keep it.
    const QString subCategory = pageType & templateListUnsortedCovers ? QString() : m_subCategoryFilter;

    // Every change of the list's rows has to lie between the begin and end calls, or views keep
    // indexes to rows that no longer exist.
    beginResetModel();
    m_templates = ETPhotoFunTemplateRegistry::instance()->getTemplates(category, kindMask, m_productType, flag,
                                                                       m_countFilter, subCategory, pageType, m_config);
    endResetModel();
}

// Null for an index that is invalid or past the end; data, mimeData and templatesAt rely on this
// instead of checking rows themselves.
ETPhotoFunTemplate *ETPhotoFunTemplateListModel::templateAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_templates.size())
        return nullptr;
    return m_templates.at(index.row());
}

ETPhotoFunTemplateList ETPhotoFunTemplateListModel::templatesAt(const QModelIndexList &indexes) const
{
    ETPhotoFunTemplateList list;
    for (const QModelIndex &index : indexes)
        list.append(templateAt(index));
    return list;
}

// Duplicates are not filtered out, and the added templates last only until the next
// updateTemplates replaces the list.
void ETPhotoFunTemplateListModel::addTemplates(const ETPhotoFunTemplateList &list)
{
    if (list.isEmpty())
        return;
    beginResetModel();
    m_templates.append(list);
    endResetModel();
}

// Drops every occurrence from the view's list; the templates themselves are not deleted, and the
// next updateTemplates can bring them back.
void ETPhotoFunTemplateListModel::removeTemplates(const ETPhotoFunTemplateList &list)
{
    ETPhotoFunTemplateList kept;
    for (ETPhotoFunTemplate *t : m_templates) {
        if (!list.contains(t))
            kept.append(t);
    }
    beginResetModel();
    m_templates = kept;
    endResetModel();
}

void ETPhotoFunTemplateListModel::applyColorSchema(const ETCalendariumColorSchema &schema)
{
    beginResetModel();
    // The schema is set on the template objects themselves, so other lists that hold the same
    // pointers see it too.
    for (ETPhotoFunTemplate *t : m_templates)
        t->setCalendarColorSchema(schema);
    endResetModel();
}

QSize ETPhotoFunTemplateListModel::thumbnailSize() const
{
    const QString lowerCategory = category.toLower();
    if (!m_templates.isEmpty() && lowerCategory == QLatin1String("themeninhalt"))
        return QSize(184, 100);
    if (m_productType == ETProductType(ETProductType::UnknownCode) || m_productType == ETProductType(ETProductType::GiftCode))
        return QSize(100, 100);
    const QSize printSize = m_productType.usablePrintSize();
    // A format without a usable size has no ratio to follow.
    if (printSize.width() <= 0 || printSize.height() <= 0)
        return QSize(100, 100);
    // The width as a percentage of the height, computed in 64 bits so that the product cannot
    // overflow. A 300 x 200 format gives 150 and thus a thumbnail of 210 x 140, or 420 x 140 where
    // the multiplier is 2.
    const int ratio = int(qint64(printSize.width()) * 100 / printSize.height());
    const int multiplier = lowerCategory == QLatin1String("hintergrund") && kindMask != 1 && kindMask != 256 ? 2 : 1;
    const double factor = lowerCategory == QLatin1String("calendarium") ? 1.7 : 1.4;
    return QSize(int(factor * ratio * multiplier), int(factor * 100));
}

// Serves a cached thumbnail only when both the size and the preview's cache key match. A null
// preview gives a null thumbnail, which is cached as well and replaced once a preview with another
// key arrives.
QImage ETPhotoFunTemplateListModel::thumbnail(ETPhotoFunTemplate *photoFunTemplate) const
{
    if (!photoFunTemplate)
        return QImage();
    const QImage preview = photoFunTemplate->previewImage();
    const QSize size = thumbnailSize();
    QList<CachedThumbnail> &cached = m_thumbnails[photoFunTemplate];
    for (qsizetype i = 0; i < cached.size(); ++i) {
        if (cached.at(i).size != size)
            continue;
        if (cached.at(i).previewKey == preview.cacheKey())
            return cached.at(i).image;
        // The template's preview changed: its thumbnails of every size are stale.
        m_cachedThumbnailCount -= int(cached.size());
        cached.clear();
        break;
    }

    const QImage image = renderThumbnail(preview, size);
    // At the limit the whole cache is emptied instead of single entries. This leaves the reference
    // "cached" dangling, which is why the entry is looked up again below.
    if (m_cachedThumbnailCount >= templateListMaxCachedThumbnails) {
        m_thumbnails.clear();
        m_cachedThumbnailCount = 0;
    }
    m_thumbnails[photoFunTemplate].append(CachedThumbnail{preview.cacheKey(), size, image});
    ++m_cachedThumbnailCount;
    return image;
}

// Layouts are stretched to the full size. Other previews keep their proportions: they are fitted
// to the longer side of the thumbnail and centred along the other, where the excess is cut off. A
// 400 x 400 preview for 210 x 140 becomes 210 x 210 and is drawn at y = -35.
QImage ETPhotoFunTemplateListModel::renderThumbnail(const QImage &preview, const QSize &size) const
{
    if (preview.isNull() || size.isEmpty())
        return QImage();
    if (category == tr("Layouts"))
        return preview.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage image(size, preview.format());
    // A new QImage holds undefined pixels, and a preview that is too flat would leave some of them
    // uncovered.
    image.fill(0);
    const bool narrow = size.width() < size.height();
    const QImage scaled = narrow ? preview.scaledToHeight(size.height(), Qt::FastTransformation)
                                 : preview.scaledToWidth(size.width(), Qt::FastTransformation);
    QPainter painter(&image);
    if (narrow)
        painter.drawImage(QPoint(-((scaled.width() - size.width()) / 2), 0), scaled);
    else
        painter.drawImage(QPoint(0, -((scaled.height() - size.height()) / 2)), scaled);
    painter.setPen(QColor(QStringLiteral("#080808")));
    // drawRect's outline reaches one pixel beyond the given width and height, so the size is
    // reduced by one to keep it inside the image.
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    return image;
}

int ETPhotoFunTemplateListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_templates.size());
}

QVariant ETPhotoFunTemplateListModel::data(const QModelIndex &index, int role) const
{
    ETPhotoFunTemplate *t = templateAt(index);
    if (!t)
        return QVariant();
    switch (role) {
    case Qt::DecorationRole:
        return thumbnail(t);
    case Qt::ToolTipRole:
        return t->contentDescription();
    case Qt::SizeHintRole:
        return thumbnailSize();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ETPhotoFunTemplateListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QStringList ETPhotoFunTemplateListModel::mimeTypes() const
{
    return {ETPhotoFunTemplateList::MimeType};
}

// Must write the same format as ETPhotoFunTemplateList::toMimeData, since fromMimeData reads both.
QMimeData *ETPhotoFunTemplateListModel::mimeData(const QModelIndexList &indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex &index : indexes) {
        if (const ETPhotoFunTemplate *t = templateAt(index))
            stream << t->key();
    }
    auto *data = new QMimeData;
    data->setData(ETPhotoFunTemplateList::MimeType, bytes);
    return data;
}

// Only cover pages take the product's binding as their filter; 0 turns the override in
// updateTemplates off.
int ETPhotoFunTemplateListModel::coverFilterForPageType() const
{
    return m_pageType & templateListCoverPageTypes ? m_productType.binding() : 0;
}

// The product type is stored first because the cover filter is taken from its binding. Without a
// refresh the old templates stay listed, while thumbnailSize already follows the new product.
void ETPhotoFunTemplateListModel::setProductType(const ETProductType &productType, bool refresh)
{
    m_productType = productType;
    m_coverFilter = coverFilterForPageType();
    if (refresh)
        updateTemplates();
}

void ETPhotoFunTemplateListModel::setPageType(int pageType)
{
    m_pageType = pageType;
    m_coverFilter = coverFilterForPageType();
    updateTemplates();
}

// The count, sub-category and cover filters exclude one another: setting one clears the other two.
// setPageType and setProductType recompute only the cover filter and leave the other two as they
// are.
void ETPhotoFunTemplateListModel::setCountFilter(int count)
{
    m_countFilter = count;
    m_coverFilter = 0;
    m_subCategoryFilter.clear();
    updateTemplates();
}

void ETPhotoFunTemplateListModel::setSubCategoryFilter(const QString &subCategory)
{
    m_subCategoryFilter = subCategory;
    m_coverFilter = 0;
    m_countFilter = 0;
    updateTemplates();
}

void ETPhotoFunTemplateListModel::setCoverFilter(int binding)
{
    m_coverFilter = binding;
    m_subCategoryFilter.clear();
    m_countFilter = 0;
    updateTemplates();
}

void ETPhotoFunTemplateListModel::templateConfigChanged(const ETPhotoFunTemplateConfig &config)
{
    m_config = config;
    updateTemplates();
}

void ETPhotoFunTemplateListModel::activated(const QModelIndex &index)
{
    if (index.isValid())
        emit changeTemplate(templateAt(index));
}
