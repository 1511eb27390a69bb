#include "items/etimagelist.h"

#include "core/etfolderentries.h"
#include "core/etlogging.h"
#include "core/etnamefilter.h"
#include "core/etuserreport.h"
#include "items/etimage.h"
#include "items/etimageloader.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"
#include "order/etorderitem.h"

#include <QDebug>
#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

const QSize kImageListPreviewSize(70, 70);

// Collects photos from outside input up to the bound.
class ETImageListBuilder
{
public:
    // Adds the photo of a picture file; false once the list is full. `listed`: the folder's
    // listing has just found it to be a file, which is not asked again.
    bool addFile(const QString &path, bool listed = false)
    {
        if (m_list.size() >= ETImageList::MostPictures) {
            if (!m_full) {
                qWarning().noquote() << QStringLiteral("ETImageList: more than %1 pictures at %2, the rest is skipped")
                                            .arg(ETImageList::MostPictures)
                                            .arg(path);
                m_full = true;
            }
            return false;
        }
        // A file that vanished (or is no regular file) has no photo and is skipped.
        ETImage *photo = listed ? ETItemRegistry::imageForListedFile(path) : ETItemRegistry::imageForFile(QFileInfo(path));
        if (!photo)
            return true;
        // Queues the thumbnail, so that the list shows it soon.
        photo->scaledImageEx(kImageListPreviewSize, Qt::SmoothTransformation, Qt::KeepAspectRatio, 2, 0, nullptr);
        m_list.append(photo);
        return true;
    }

    // Adds the picture files of the folder, not entering subfolders; those whose names are no
    // valid UTF-8 by their aliases. The wildcards are compiled once for all its names.
    bool addFolder(const QString &folder)
    {
        const ETNameFilter filter(ETImageLoader::nameFilters());
        ETFolderEntries::Request request;
        request.files = &filter;
        // One more than a list takes, so that it says it is full.
        request.maxFiles = int(ETImageList::MostPictures) + 1;
        const QStringList files = ETFolderEntries::read(folder, request).files(filter);
        for (const QString &file : files) {
            if (!addFile(file, true))
                return false;
        }
        return true;
    }

    ETImageList take() { return std::move(m_list); }

private:
    ETImageList m_list;
    bool m_full = false;
};

// The original file's name in lower case: a photo copied into the pool keeps its place.
QString imageListOriginalName(ETImage *photo)
{
    return photo->originalFileInfo().fileName().toLower();
}

} // namespace

ETImageList ETImageList::sorted(bool byDate) const
{
    ETImageList copy = *this;
    if (byDate) {
        std::stable_sort(copy.begin(), copy.end(),
                         [](ETImage *a, ETImage *b) { return a->dateTime() < b->dateTime(); });
    } else {
        std::stable_sort(copy.begin(), copy.end(), [](ETImage *a, ETImage *b) {
            return imageListOriginalName(a) < imageListOriginalName(b);
        });
    }
    return copy;
}

ETImageList ETImageList::copyItems(const ETOrderableItemList &items)
{
    ETImageList photos;
    for (ETOrderableItem *item : items) {
        if (auto *photo = qobject_cast<ETImage *>(item))
            photos.append(photo);
    }
    return photos;
}

ETOrderableItemList ETImageList::toOrderableItemList() const
{
    return ETOrderableItemList(begin(), end());
}

QMimeData *ETImageList::toMimeData() const
{
    QList<QUrl> urls;
    for (ETImage *photo : *this)
        urls.append(QUrl::fromLocalFile(photo->pictureFile()));
    auto *data = new QMimeData;
    data->setUrls(urls);
    qCDebug(lumoItems) << "ETImageList::toMimeData() " << urls;
    // A drop or paste places the photos at once when their sizes are known by then: those not
    // known yet are read away from the window's thread meanwhile.
    if (ETUserReport::canShowWidgets())
        ETPhotoLooks::instance()->whenFactsKnown(*this, nullptr, {});
    return data;
}

ETImageList ETImageList::fromListedFiles(const QStringList &paths)
{
    ETImageListBuilder builder;
    for (const QString &path : paths) {
        if (!builder.addFile(path, true))
            break;
    }
    return builder.take();
}

ETImageList ETImageList::loadableFiles(const QStringList &paths)
{
    const QStringList filters = ETImageLoader::nameFilters();
    ETImageListBuilder builder;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        bool more = true;
        if (file.isFile()) {
            const QString suffix = file.suffix().toLower();
            if (!filters.contains(QStringLiteral("*.") + suffix))
                continue;
            qCDebug(lumoItems).noquote() << suffix;
            more = builder.addFile(file.absoluteFilePath());
        } else if (file.isDir()) {
            more = builder.addFolder(file.absoluteFilePath());
        }
        if (!more)
            break;
    }
    return builder.take();
}

ETOrderableItemList toOrderableItems(const ETItemList &items)
{
    ETOrderableItemList orderable;
    for (ETAbstractItem *item : items) {
        if (auto *candidate = qobject_cast<ETOrderableItem *>(item))
            orderable.append(candidate);
    }
    return orderable;
}

ETImageList toImageList(const ETItemList &items)
{
    ETImageList photos;
    for (ETAbstractItem *item : items) {
        if (auto *photo = qobject_cast<ETImage *>(item))
            photos.append(photo);
    }
    return photos;
}

ETOrderItemList toOrderItemList(const ETItemList &items)
{
    ETOrderItemList lines;
    for (ETAbstractItem *item : items) {
        if (auto *line = qobject_cast<ETOrderItem *>(item))
            lines.append(line);
    }
    return lines;
}
