#pragma once

#include "items/etimagelist.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class QMimeData;
class QObject;

// The pictures of drag data (a drop or a paste) or of paths named at the start, without
// looking at the disk on the window's thread: a share that does not answer would hold the
// window at every move of a drag, and at the drop for as long as it takes. While dragging,
// the names alone answer; at the drop, what they name is looked at and the folders among them
// are listed one level deep on a thread of their own (ETFolderPicturesReader).
class ETDroppedPictures
{
    Q_DECLARE_TR_FUNCTIONS(ETDroppedPictures)

public:
    // What the data names, from its names alone.
    struct Names
    {
        // Photos the registry holds and names the picture filters match: pictures. Any other
        // local name: a folder, which may hold any number of pictures (or a file that is
        // none, which the drop finds out and tells).
        qsizetype pictures = 0;
        qsizetype folders = 0;

        // No local name at all: no drag data of pictures.
        bool isEmpty() const { return pictures == 0 && folders == 0; }
    };
    static Names names(const QMimeData *data);

    // The photos of the data when the registry holds a photo for every name of it (a drag
    // out of one of the program's own lists), in the data's order, each photo's thumbnail
    // queued; nothing otherwise. The disk is not asked.
    static std::optional<ETImageList> registered(const QMimeData *data);
    // The same, only when the facts of every photo are known as well (ETPhotoLooks), so that
    // a drop can place them at once without asking the disk.
    static std::optional<ETImageList> atHand(const QMimeData *data);

    using Callback = std::function<void(const ETImageList &pictures)>;
    // What the callback needs of the photos: their facts as well (a page places them by their
    // sizes), or their files alone (a list of prints takes them at once and learns their
    // sizes as it draws them, ETImage::knownImageSize).
    enum class Needs { Facts, Files };
    // Hands the callback the photos of the data's picture files and of the picture files in
    // its folders, in the data's order (a folder's in name order), at most
    // ETImageList::MostPictures, each photo's thumbnail queued; with Needs::Facts with their
    // facts (size, turn, capture time) known, so that the window's thread asks the disk
    // nothing of them. Data that atHand() answers (registered() for Needs::Files) is answered
    // at once, before read() returns; any other is looked at away from the window's thread,
    // and the answer comes later through the event loop of the window's thread, only while
    // `context` lives, without the photos that went meanwhile.
    static void read(const QMimeData *data, QObject *context, Callback callback, Needs needs = Needs::Facts);
    // The same for absolute paths.
    static void read(const QStringList &paths, QObject *context, Callback callback, Needs needs = Needs::Facts);

    // What the customer is told where a drop brought no picture at all.
    static QString noPictureText();

private:
    // Hands the photos to the callback, with Needs::Facts once their facts are known
    // (ETPhotoLooks).
    static void answer(const ETImageList &photos, QObject *context, const Callback &callback, Needs needs);
};
