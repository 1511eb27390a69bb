#pragma once

#include "items/etimagelist.h"

#include <QtGlobal>

#include <functional>

class QMimeData;
class QObject;

// The pictures of drag data (a drop or a paste) without waiting on a folder on the window's
// thread: the picture files the data names are looked at once each, as the data is taken;
// the folders it names are listed one level deep on a thread of their own
// (ETFolderPicturesReader), since a share that does not answer would hold the window for as
// long as it takes.
class ETDroppedPictures
{
public:
    // What the data names, as one look at each name tells it; no folder is listed.
    struct Names
    {
        // Loadable picture files, and folders, which may hold any number of pictures.
        qsizetype pictures = 0;
        qsizetype folders = 0;

        // Nothing of pictures: what ETImageList::canDecode refuses.
        bool isEmpty() const { return pictures == 0 && folders == 0; }
    };
    static Names names(const QMimeData *data);

    using Callback = std::function<void(const ETImageList &pictures)>;
    // Hands the callback the photos of the data's picture files and of the picture files in
    // its folders, in the data's order (a folder's in name order), at most
    // ETImageList::MostPictures, each photo's thumbnail queued. Data that names no folder is
    // answered at once, before read() returns; otherwise the answer comes later through the
    // event loop of the window's thread, and only while `context` lives.
    static void read(const QMimeData *data, QObject *context, Callback callback);
};
