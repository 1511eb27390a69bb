#include "items/etdroppedpictures.h"

#include "items/etfolderpicturesreader.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// The local files and folders the data names, as absolute paths; other URLs are no drop.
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

} // namespace

ETDroppedPictures::Names ETDroppedPictures::names(const QMimeData *data)
{
    Names names;
    const QStringList paths = droppedLocalPaths(data);
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (ETImageList::isLoadablePictureFile(file))
            ++names.pictures;
        else if (file.isDir())
            ++names.folders;
    }
    return names;
}

void ETDroppedPictures::read(const QMimeData *data, QObject *context, Callback callback)
{
    if (names(data).folders == 0) {
        callback(ETImageList::fromMimeData(data));
        return;
    }
    // The reader goes with the context: an answer that comes after it is dropped.
    auto *reader = new ETFolderPicturesReader(context);
    QObject::connect(reader, &ETFolderPicturesReader::picturesRead, reader,
                     [reader, callback](quint64, const QList<ETFolderEntries::Pictures> &found) {
                         QStringList files;
                         for (const ETFolderEntries::Pictures &pictures : found)
                             files += pictures.files;
                         reader->deleteLater();
                         // A copy: the drop may open a box, and the context may go meanwhile.
                         const Callback call = callback;
                         call(ETImageList::fromListedFiles(files));
                     });
    reader->read(droppedLocalPaths(data), ETFolderPicturesReader::Dropped);
}
