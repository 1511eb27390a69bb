#pragma once

#include "core/etfolderentries.h"
#include "items/etimage.h"
#include "items/etimagecachesizedescription.h"
#include "items/etimagelist.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QItemSelection>
#include <QSize>
#include <QString>

#include <optional>

class ETAbstractItem;
class ETFolderPicturesReader;

Q_DECLARE_METATYPE(ETImage *)

// The list behind every thumbnail list: photos of the item registry (not owned), each at
// most once, filled from a folder, a list of files or a list of photos. It keeps no
// pixels: a thumbnail is asked from the image cache whenever a view paints it, and the
// cache's later answer comes back as the photo's imageDataChanged, which repaints that one
// row. Every change of the content resets the model.
class ETImageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Option {
        AcceptsDrops = 1, // a collection: takes dropped photos, no folder commands
        DragEnabled = 2,
        DragMoves = 4, // a successful drag out removes the photos from the list
    };
    enum Role { ImageRole = Qt::UserRole + 34 };

    explicit ETImageListModel(int options);
    ~ETImageListModel() override;

    int options() const { return m_options; }
    QSize iconSize() const { return m_iconSize; }
    QString lastLoadedDirectory() const { return m_lastDirectory; }

    // The folder's loadable pictures in name order, those whose names are no valid UTF-8 by
    // their aliases (ETNameAlias); the folder is remembered at once, even when it holds none or
    // cannot be read. The folder is read away from the window's thread: the list is filled
    // when the answer comes (directoryLoaded() says so), and holds no pictures of another
    // folder meanwhile. The pictures that have no alias are named in the notice.
    void loadDirectory(const QString &path);
    // The same from a list of the folder's pictures read elsewhere (the folder tree's reader);
    // at once, without asking the disk.
    void showFolder(const ETFolderEntries::Pictures &pictures);
    // Whether a read of loadDirectory() has not answered yet, or its answer is still being
    // taken.
    bool isLoading() const { return m_request != 0 || m_taking.has_value(); }
    // The loadable pictures among the files; the remembered folder stays.
    void setFiles(const QStringList &paths);
    void setImages(const ETImageList &photos);
    // The list of a folder that cannot be shown: no pictures, no remembered folder (the next
    // one chosen is read), and the notice that says why.
    void showUnavailable(const QString &notice);
    // A line that the list's place shows with the pictures: why a folder is not shown, or what
    // of it is left out. Empty: none. Filling the list anew sets it.
    QString notice() const { return m_notice; }
    void addImage(ETImage *photo);
    void addImages(const ETImageList &photos);
    void removeImages(const ETImageList &photos);
    ETImageList images() const { return m_images; }
    // The photos of the rows, in model order, each once; rows outside the list are ignored.
    ETImageList imagesAt(const QModelIndexList &indexes) const;
    QModelIndex indexOf(ETImage *photo) const;
    QItemSelection selectAll() const;

    // The information text of the tooltip and the view's information box, from the facts
    // known without asking the disk; empty while they are not (ETPhotoLooks::whenFactsKnown
    // reads them away from the window's thread).
    static QString informationText(ETImage *photo);
    // The badge of photos in use ("icons/shared/image_in_fotobook.png"); null while missing.
    static QImage usedImageBadge();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void resizeIcons(int size);
    void reloadLastLoadedDirectory();
    void sortByName();
    // Sorts by capture time once the photos' capture times are known (ETPhotoLooks reads them
    // away from the window's thread): at once when they are, else later, and not at all when
    // the list changes or is sorted otherwise meanwhile.
    void sortByDate();
    void itemChanged(ETAbstractItem *item);
    void imageDataChanged(ETImage *photo, ETImageCacheSizeDescription sizeClass);

signals:
    void iconsResized(const QSize &size);
    void noticeChanged(const QString &notice);
    // The list holds the pictures of the folder now.
    void directoryLoaded(const QString &path);

private:
    void picturesRead(quint64 request, const QList<ETFolderEntries::Pictures> &pictures);
    // Makes the photos of the folder's pictures and then shows them. A folder of many
    // thousand is taken a slice at a time, each in a turn of the event loop of its own, so
    // that the window stays free meanwhile; anything that fills the list anew drops a take
    // still under way.
    void takePictures(const ETFolderEntries::Pictures &pictures);
    void takeSlice(quint64 take);
    void replaceContent(const ETImageList &photos);
    void setNotice(const QString &notice);
    // What of the folder the list leaves out: what lies past the entry bound, the pictures
    // that cannot be opened, and why.
    static QString folderNotice(const ETFolderEntries::Pictures &pictures);
    // Appends the photos not yet listed and watches them; whether one was appended.
    bool appendNew(const ETImageList &photos);
    void unwatch(ETImage *photo);
    QImage decoratedThumbnail(ETImage *photo) const;
    // Queues the photo's thumbnail so that the loader works ahead of the view.
    static void requestThumbnail(ETImage *photo);

    ETImageList m_images;
    // The row of each picture: every thumbnail that arrives asks for its row, and a folder may
    // hold many thousand.
    QHash<ETImage *, int> m_rows;
    QString m_lastDirectory;
    ETFolderPicturesReader *m_reader = nullptr;
    // The request of loadDirectory() whose answer is awaited; 0 for none.
    quint64 m_request = 0;
    // A folder's pictures being taken, the photos made of them so far, and the number of
    // the take, which a new one (or a list filled otherwise) raises.
    std::optional<ETFolderEntries::Pictures> m_taking;
    ETImageList m_taken;
    quint64 m_takes = 0;
    // Raised by every change of the list's content or order (a folder's take begun included),
    // so that a sort by date that waited for the capture times knows whether it still holds.
    quint64 m_changes = 0;
    QString m_notice;
    int m_options;
    QSize m_iconSize{70, 70};
};
