#pragma once

#include "items/isarray.h"
#include "items/isfeature.h"

#include <QList>
#include <QPointer>

class ETImage;
class QMutex;

// The view a colour-sorting worker serves, as the worker thread sees it. The sorter view
// implements it on the screens' floor. The worker calls the three operations on its own
// thread, always with the sorter's mutex held and never together with its own.
class ISWorkerClient
{
public:
    virtual ~ISWorkerClient() = default;

    // Guards the positions of the view's pictures and its interaction flag.
    virtual QMutex *sorterMutex() = 0;
    // The view ignores clicks, double-clicks and tooltips while a run moves its pictures.
    virtual void setInteractive(bool interactive) = 0;
    // The pictures to sort, in the view's order. Guarded pointers: the worker reads the
    // pictures through the image cache and never keeps a bare pointer to one.
    virtual QList<QPointer<ETImage>> sortPictures() const = 0;
    // Record i gives picture i its grid cell.
    virtual void setPositions(const ISArray<ISFeature> &features) = 0;
};
