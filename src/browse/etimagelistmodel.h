#pragma once

#include "items/etimage.h"
#include "items/etimagecachesizedescription.h"
#include "items/etimagelist.h"

#include <QAbstractListModel>
#include <QImage>
#include <QItemSelection>
#include <QSize>
#include <QString>

class ETAbstractItem;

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
    // their aliases (ETNameAlias); the folder is remembered even when it holds none or cannot
    // be read. The pictures that have no alias are named in the notice.
    void loadDirectory(const QString &path);
    // The loadable pictures among the files; the remembered folder stays.
    void setFiles(const QStringList &paths);
    void setImages(const ETImageList &photos);
    // The list of a folder that cannot be shown: no pictures, no remembered folder (the next
    // one chosen is read), and the notice that says why.
    void showUnavailable(const QString &notice);
    // A line that the list's place shows with the pictures: why a folder is not shown, or what
    // of it is left out (the folder's notice, set here, and the pictures loadDirectory() could
    // not open). Empty: none. Filling the list anew takes it away.
    QString notice() const;
    void setNotice(const QString &notice);
    void addImage(ETImage *photo);
    void addImages(const ETImageList &photos);
    void removeImages(const ETImageList &photos);
    ETImageList images() const { return m_images; }
    // The photos of the rows, in model order, each once; rows outside the list are ignored.
    ETImageList imagesAt(const QModelIndexList &indexes) const;
    QModelIndex indexOf(ETImage *photo) const;
    QItemSelection selectAll() const;

    // The information text of the tooltip and the view's information box.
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
    void sortByDate();
    void itemChanged(ETAbstractItem *item);
    void imageDataChanged(ETImage *photo, ETImageCacheSizeDescription sizeClass);

signals:
    void iconsResized(const QSize &size);
    void noticeChanged(const QString &notice);

private:
    void replaceContent(const ETImageList &photos);
    void setNotices(const QString &folder, const QString &unopened);
    // Names the pictures of a folder that cannot be opened.
    static QString unopenedNotice(const QStringList &names);
    // Appends the photos not yet listed and watches them; whether one was appended.
    bool appendNew(const ETImageList &photos);
    void unwatch(ETImage *photo);
    QImage decoratedThumbnail(ETImage *photo) const;
    // Queues the photo's thumbnail so that the loader works ahead of the view.
    static void requestThumbnail(ETImage *photo);

    ETImageList m_images;
    QString m_lastDirectory;
    QString m_notice;
    QString m_unopenedNotice;
    int m_options;
    QSize m_iconSize{70, 70};
};
