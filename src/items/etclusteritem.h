#pragma once

#include "items/etimagelist.h"

#include <QList>

class ETClusterLeaf;
class ETClusterNode;
class ETImage;

// An item of the capture-time cluster tree: a node that groups pictures taken close
// together, or a leaf that stands for one picture with its scores. The tree is a plain
// structure for one build of a photo book or one filter run on the GUI thread; a node owns
// its children.
class ETClusterItem
{
public:
    // With a parent, the item appends itself to the end of the parent's children.
    explicit ETClusterItem(ETClusterNode *parent);
    virtual ~ETClusterItem();

    ETClusterItem(const ETClusterItem &) = delete;
    ETClusterItem &operator=(const ETClusterItem &) = delete;

    virtual bool isLeaf() const = 0;
    // False for a leaf; for a node true when it is empty or its first child is a leaf.
    virtual bool holdsLeaves() const = 0;
    // The pictures of the leaves below, in tree order.
    virtual ETImageList images() const = 0;
    virtual QList<ETClusterLeaf *> leaves(bool onlyActive) const = 0;
    // The node that directly holds the picture's leaf; null when it is not below this item.
    virtual ETClusterNode *nodeOf(ETImage *picture) const = 0;
    // Recomputes the active flags of the leaves below.
    virtual void updateActive() = 0;

    ETClusterNode *parent() const { return m_parent; }
    void setParent(ETClusterNode *parent) { m_parent = parent; }

    int imageCount() const;
    ETImage *firstImage() const;
    ETImage *lastImage() const;
    // Seconds from this item's last picture to the other's first, positive when the other
    // follows and negative when it precedes; 0 when the time spans overlap, SecondsUnknown
    // when either side has no picture.
    int secondsTo(const ETClusterItem *other) const;
    int activeLeafCount() const;
    ETImageList activeImages() const;
    // The picture of the active leaf with the highest total score, the earlier leaf on equal
    // scores; null without an active leaf.
    ETImage *bestImage() const;
    // The same among pictures of the orientation (1 portrait, 2 landscape, 4 square), else
    // among all.
    ETImage *bestImage(int orientation) const;

    static constexpr int SecondsUnknown = 2000000000;

private:
    ETClusterNode *m_parent;
};
