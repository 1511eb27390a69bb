#include "items/etdroppedpictures.h"

#include "core/etnamefilter.h"
#include "items/etfolderpicturesreader.h"
#include "items/etimageloader.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

// The local files and folders the data names, as absolute paths; other URLs are no drop.
// Made of the names alone: an absolute path is not looked up.
QStringList droppedLocalPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
    }
    return paths;
}

bool droppedPathIsRegistered(const QString &path)
{
    return ETItemRegistry::instance()->imageAt(QFileInfo(path)) != nullptr;
}

} // namespace

ETDroppedPictures::Names ETDroppedPictures::names(const QMimeData *data)
{
    Names names;
    const QStringList paths = droppedLocalPaths(data);
    if (paths.isEmpty())
        return names;
    const ETNameFilter filter(ETImageLoader::nameFilters());
    for (const QString &path : paths) {
        if (droppedPathIsRegistered(path) || filter.matches(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)))
            ++names.pictures;
        else
            ++names.folders;
    }
    return names;
}

std::optional<ETImageList> ETDroppedPictures::registered(const QMimeData *data)
{
    const QStringList paths = droppedLocalPaths(data);
    if (paths.isEmpty() || !std::all_of(paths.cbegin(), paths.cend(), droppedPathIsRegistered))
        return std::nullopt;
    // The registry hands out its photos without asking the disk.
    return ETImageList::fromListedFiles(paths);
}

std::optional<ETImageList> ETDroppedPictures::atHand(const QMimeData *data)
{
    std::optional<ETImageList> photos = registered(data);
    if (photos && !std::all_of(photos->cbegin(), photos->cend(), ETPhotoLooks::factsKnown))
        return std::nullopt;
    return photos;
}

void ETDroppedPictures::read(const QMimeData *data, QObject *context, Callback callback, Needs needs)
{
    read(droppedLocalPaths(data), context, std::move(callback), needs);
}

void ETDroppedPictures::read(const QStringList &paths, QObject *context, Callback callback, Needs needs)
{
    if (std::all_of(paths.cbegin(), paths.cend(), droppedPathIsRegistered)) {
        answer(ETImageList::fromListedFiles(paths), context, std::move(callback), needs);
        return;
    }
    // The reader goes with the context: an answer that comes after it is dropped.
    auto *reader = new ETFolderPicturesReader(context);
    QObject::connect(reader, &ETFolderPicturesReader::picturesRead, reader,
                     [reader, context, callback, needs](quint64, const QList<ETFolderEntries::Pictures> &found) {
                         QStringList files;
                         for (const ETFolderEntries::Pictures &pictures : found)
                             files += pictures.files;
                         reader->deleteLater();
                         answer(ETImageList::fromListedFiles(files), context, callback, needs);
                     });
    reader->read(paths, ETFolderPicturesReader::Dropped);
}

void ETDroppedPictures::answer(const ETImageList &photos, QObject *context, const Callback &callback, Needs needs)
{
    if (needs == Needs::Files) {
        // A copy: the answer may open a box, and the context may go meanwhile.
        const Callback call = callback;
        call(photos);
        return;
    }
    // The drop asks each picture's size: those not known yet are read away from the window's
    // thread first.
    const QList<QPointer<ETImage>> guarded(photos.cbegin(), photos.cend());
    ETPhotoLooks::instance()->whenFactsKnown(photos, context, [guarded, callback] {
        ETImageList alive;
        for (const QPointer<ETImage> &photo : guarded) {
            if (photo)
                alive.append(photo);
        }
        // A copy: the drop may open a box, and the context may go meanwhile.
        const Callback call = callback;
        call(alive);
    });
}

QString ETDroppedPictures::noPictureText()
{
    return tr("Unter den gezogenen Dateien ist kein Bild.");
}
