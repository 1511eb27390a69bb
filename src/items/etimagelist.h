#pragma once

#include "items/etitemlist.h"
#include "items/etorderableitemlist.h"
#include "order/etorderitemlist.h"

#include <QList>
#include <QStringList>

class ETImage;
class QFileInfo;
class QMimeData;

// Photos handed from one screen to another (not owned), in the order they were added, with
// the conversions such a hand-over needs: sorting, the other item lists, drag data of
// local-file URLs and back, and the expansion of dropped paths into loadable pictures.
//
// Lists built from outside input (drag data, dropped or opened paths) take regular files
// (or links to them) whose name matches the image loaders' name filters; folders among
// opened paths are expanded one level deep (those of drag data by ETDroppedPictures);
// anything else, and files that vanished, are skipped. Such a list holds at most
// MostPictures photos: the rest is skipped with one log line.
class ETImageList : public QList<ETImage *>
{
public:
    static constexpr qsizetype MostPictures = 100000;

    ETImageList() = default;
    ETImageList(const QList<ETImage *> &photos) : QList<ETImage *>(photos) {}
    ETImageList(std::initializer_list<ETImage *> photos) : QList<ETImage *>(photos) {}

    // A sorted copy: by capture time, or by the original file's name compared in lower case.
    ETImageList sorted(bool byDate) const;
    // The photos among the items, in order.
    static ETImageList copyItems(const ETOrderableItemList &items);
    ETOrderableItemList toOrderableItemList() const;

    // New drag data, owned by the caller, carrying one local-file URL of each photo's
    // current file.
    QMimeData *toMimeData() const;
    // Whether the drag data names at least one loadable picture file or a folder.
    static bool canDecode(const QMimeData *data);
    // A regular file (or a link to one) whose name matches the image loaders' name filters.
    static bool isLoadablePictureFile(const QFileInfo &file);
    // The photos of the drag data's picture files; its folders are left to ETDroppedPictures,
    // which does not list them on the window's thread. Each photo's thumbnail is queued for
    // loading.
    static ETImageList fromMimeData(const QMimeData *data);
    // The photos of files a folder's listing has just found (not asked again), thumbnails
    // queued as by fromMimeData.
    static ETImageList fromListedFiles(const QStringList &paths);
    // The photos of the paths' picture files (suffix compared in lower case) and of the
    // picture files in their folders; thumbnails are queued as by fromMimeData.
    static ETImageList loadableFiles(const QStringList &paths);
};

// The orderable items among the items, in order.
ETOrderableItemList toOrderableItems(const ETItemList &items);
// The photos among the items, in order.
ETImageList toImageList(const ETItemList &items);
// The basket's lines among the items, in order.
ETOrderItemList toOrderItemList(const ETItemList &items);
