/*
 * Derives counts, end pictures, time gaps and best pictures for nodes and leaves alike, using only
 * the virtual images() and leaves(). Nothing is cached: each call walks the subtree again, so
 * results follow changes to the tree. The answers about active leaves depend on the flags, which
 * start out false, so updateActive or setActive has to run first.
 */
#include "items/etclusteritem.h"

#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etimage.h"

#include <algorithm>

ETClusterItem::ETClusterItem(ETClusterNode *parent)
    : m_parent(parent)
{
    // The derived part does not exist yet at this point; appendChild only stores the pointer and
    // calls nothing on it.
    if (parent)
        parent->appendChild(this);
}

ETClusterItem::~ETClusterItem() = default;

int ETClusterItem::imageCount() const
{
    return int(images().size());
}

ETImage *ETClusterItem::firstImage() const
{
    const ETImageList pictures = images();
    return pictures.isEmpty() ? nullptr : pictures.first();
}

ETImage *ETClusterItem::lastImage() const
{
    const ETImageList pictures = images();
    return pictures.isEmpty() ? nullptr : pictures.last();
}

int ETClusterItem::secondsTo(const ETClusterItem *other) const
{
    if (!other)
        return SecondsUnknown;
    ETImage *ownFirst = firstImage();
    ETImage *ownLast = lastImage();
    ETImage *otherFirst = other->firstImage();
    ETImage *otherLast = other->lastImage();
    // An item with a last picture also has a first one, so these two checks cover all four
    // pointers.
    if (!ownLast || !otherFirst)
        return SecondsUnknown;
    auto clamped = [](qint64 seconds) {
        return int(std::clamp<qint64>(seconds, -SecondsUnknown, SecondsUnknown));
    };
    // If this item ends at 10:05 and the other starts at 10:15, the result is 600. If the other
    // instead ended at 09:50 and this one starts at 10:00, forward is negative, backward is 600
    // and the result is -600.
    const qint64 forward = ownLast->dateTime().secsTo(otherFirst->dateTime());
    if (forward >= 0)
        return clamped(forward);
    const qint64 backward = otherLast->dateTime().secsTo(ownFirst->dateTime());
    if (backward >= 0)
        return clamped(-backward);
    // Spans that overlap have no gap; asking each side for the other's would never end.
    return 0;
}

int ETClusterItem::activeLeafCount() const
{
    return int(leaves(true).size());
}

ETImageList ETClusterItem::activeImages() const
{
    ETImageList pictures;
    for (ETClusterLeaf *leaf : leaves(true))
        pictures.append(leaf->picture());
    return pictures;
}

ETImage *ETClusterItem::bestImage() const
{
    ETClusterLeaf *best = nullptr;
    for (ETClusterLeaf *leaf : leaves(true)) {
        if (!best || leaf->totalScore() > best->totalScore())
            best = leaf;
    }
    return best ? best->picture() : nullptr;
}

ETImage *ETClusterItem::bestImage(int orientation) const
{
    ETClusterLeaf *best = nullptr;
    for (ETClusterLeaf *leaf : leaves(true)) {
        // No null check is needed: a leaf can only be active while it has a picture.
        if (leaf->picture()->orientation() != orientation)
            continue;
        if (!best || leaf->totalScore() > best->totalScore())
            best = leaf;
    }
    return best ? best->picture() : bestImage();
}
