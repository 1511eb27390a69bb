#pragma once

#include "core/etfolderentries.h"
#include "items/etimagelist.h"

#include <QListView>
#include <QMap>

class ETFolderPicturesReader;
class ETImageListModel;
class QLabel;
class QMenu;
class QMimeData;

// The thumbnail grid over an ETImageListModel. Drags photos out as "text/uri-list", takes
// dropped photos where the list is a collection, and offers a context menu: sorting,
// reloading the folder, the photo's information, its use in the current product and its
// use as a page background. Above the pictures it shows the list's notice, when it has one.
class ETImageListView : public QListView
{
    Q_OBJECT

public:
    // Only the AcceptsDrops bit of the options is used.
    ETImageListView(QWidget *parent, int options);

    ETImageListModel *imageListModel() const;
    void setModel(QAbstractItemModel *model) override;
    // The notice shown above the pictures; empty while none is.
    QString shownNotice() const;
    // The view's own drop bit; it matters only while no model is set.
    void setDropsAllowed(bool allowed);
    // The model's AcceptsDrops option, or without a model the view's own bit.
    bool acceptsDrops() const;
    void showImageInformation(ETImage *photo);

    // The context menu for a point of the viewport; the caller owns it. Its entries act
    // when triggered.
    QMenu *createContextMenu(const QPoint &position);
    // After a drag out of a list with DragMoves: a drop that copied or moved the photos
    // takes them off the list. When the drop put some of them into a product (their use
    // counts rose above usesBefore, one count per photo), only those leave: a picture the
    // product could not take (a damaged one, one too many) stays where it was.
    void finishDrag(const ETImageList &photos, Qt::DropAction result, const QList<int> &usesBefore = {});

public slots:
    void iconsResized(const QSize &size);
    void removeSelectedImages();

signals:
    void lastDraggedDirectory(const QString &path);
    // "Nach Farben sortieren..." was chosen: the left panel opens the colour sorter.
    void colourSorterRequested();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent *event) override;
    // The tooltip of a photo: its facts are read away from the window's thread when they are
    // not known yet, and the tip comes with them while the pointer stays on the photo.
    bool viewportEvent(QEvent *event) override;

private:
    void showInformationTip(const QModelIndex &index, const QPoint &globalPosition);
    // The absolute paths of the local files and folders of drag data, as they are named.
    static QStringList droppedPaths(const QMimeData *data);
    void dropRead(quint64 request, const QList<ETFolderEntries::Pictures> &pictures);
    void takeDrop(const QList<ETFolderEntries::Pictures> &pictures);
    void showNotice(const QString &notice);
    // The text with places to break it in every long run of characters without a blank.
    static QString breakableText(const QString &text);
    void placeNotice();

    void addBackgroundEntries(QMenu *menu, ETImage *photo);

    int m_options;
    QLabel *m_notice;
    QString m_noticeText;
    QMetaObject::Connection m_noticeConnection;
    ETFolderPicturesReader *m_dropReader = nullptr;
    // The photo the latest tooltip is for, while the pointer stays on it.
    QPersistentModelIndex m_tipIndex;
    // The answers to drops that wait for those of earlier ones, and the drop answered next.
    QMap<quint64, QList<ETFolderEntries::Pictures>> m_dropAnswers;
    quint64 m_nextDrop = 1;
};
