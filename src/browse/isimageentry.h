#pragma once

#include <QPointer>
#include <QRect>

class ETImage;

// One picture of the colour sorter, in the order of its list: where the worker put it on
// the grid and where the last paint drew it. The grid wraps around, so a picture may be
// drawn twice in one paint; the second place is kept beside the first.
struct ISImageEntry
{
    QPointer<ETImage> photo;
    // Written by the worker under the sorter's mutex.
    qint32 gridX = 0;
    qint32 gridY = 0;
    QRect rect;
    QRect secondRect;
    // Cleared at the start of every paint.
    bool visible = false;
    bool drawnTwice = false;
    bool selected = false;
};
