#pragma once

#include "items/etitemlist.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class ETAbstractItem;
class ETImage;

// One picture file is one photo object: whoever meets a file (folder lists, drops, the
// automatic photo book, the project reader) asks here, and the photo is created on first
// contact and handed out again afterwards. A photo that was copied into the pool or into a
// folder is found under the copy's path as well. The registry also finds every registered
// item by its id (photos and the basket's orders).
//
// It owns the photos it created; other items it only names, and forgets them when they are
// deleted. Used from the GUI thread only.
class ETItemRegistry : public QObject
{
    Q_OBJECT

public:
    static ETItemRegistry *instance();
    // Test-only: deletes the registry with the photos it created; the next instance() is
    // empty.
    static void resetForTests();

    // The photo registered under the file's absolute path. Without one, a photo is created
    // for a regular file (or a link to one) and entered by id and by path; null for a path
    // that names no such file, and nothing is registered then.
    static ETImage *imageForFile(const QFileInfo &file);
    // The same for a path that a reader of its folder has just found to be a regular file (or
    // a link to one), away from the GUI thread: the disk is not asked again here, so that a
    // folder's list is taken without waiting on its disk. The path is absolute and clean.
    static ETImage *imageForListedFile(const QString &path);
    // The photo registered under the file's absolute path; never creates one.
    ETImage *imageAt(const QFileInfo &file) const;
    // The absolute paths right in the folder (an absolute path) that photos are registered
    // under, for a look at the folder away from the GUI thread.
    QSet<QString> imagePathsIn(const QString &folder) const;
    // Enters the item by its id; a null item is ignored.
    void add(ETAbstractItem *item);
    // Enters the photo under the file's absolute path, replacing an earlier entry of that path.
    void mapImage(const QFileInfo &file, ETImage *photo);
    // mapImage under the photo's current file.
    void remap(ETImage *photo);
    // Forgets the path when it is entered for that photo (a copy whose file was taken back),
    // so that a new photo of a file of that name starts afresh; the photo itself stays.
    void unmapImage(const QFileInfo &file, const ETImage *photo);
    ETAbstractItem *itemWithId(int id) const;
    static ETAbstractItem *itemForId(int id);
    // The registered items still alive, in ascending order of id.
    ETItemList allItems() const;

public slots:
    // Sets the usage counts of all registered photos, and of their originals, to 0; the
    // editors count them again when they load or replace a document.
    void clearImageRefCountInFotoBook();

signals:
    void newImageMapped(const QFileInfo &file, ETImage *photo);

private:
    // A new photo of the file, owned and entered by id and by path.
    ETImage *registerPhoto(const QFileInfo &file);
    ETItemRegistry() = default;

    QMap<int, QPointer<ETAbstractItem>> m_items;
    // By absolute path: a folder of many thousand pictures asks once for each.
    QHash<QString, QPointer<ETImage>> m_images;
};
