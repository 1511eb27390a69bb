#pragma once

#include "items/etitemlist.h"
#include "items/etorderableitemlist.h"
#include "order/etorderitemlist.h"

#include <QList>
#include <QStringList>

class ETImage;
class QMimeData;

// Photos handed from one screen to another (not owned), in the order they were added, with
// the conversions such a hand-over needs: sorting, the other item lists, drag data of
// local-file URLs and back, and the expansion of dropped paths into loadable pictures.
//
// Lists built from outside input (dropped or opened paths) take regular files (or links to
// them) whose name matches the image loaders' name filters; folders among opened paths are
// expanded one level deep (those of drag data by ETDroppedPictures, away from the window's
// thread); anything else, and files that vanished, are skipped. Such a list holds at most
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
    // current file. The facts of the photos not known yet are read away from the window's
    // thread meanwhile, so that a drop can place them at once (ETDroppedPictures::atHand).
    QMimeData *toMimeData() const;
    // The photos of files a folder's listing has just found, or that the registry holds (the
    // disk is not asked again), each photo's thumbnail queued for loading.
    static ETImageList fromListedFiles(const QStringList &paths);
    // The photos of the paths' picture files (suffix compared in lower case) and of the
    // picture files in their folders; thumbnails are queued as by fromListedFiles. It looks at
    // the disk: not for the window's thread (ETDroppedPictures reads paths away from it).
    static ETImageList loadableFiles(const QStringList &paths);
};

// The orderable items among the items, in order.
ETOrderableItemList toOrderableItems(const ETItemList &items);
// The photos among the items, in order.
ETImageList toImageList(const ETItemList &items);
// The basket's lines among the items, in order.
ETOrderItemList toOrderItemList(const ETItemList &items);
