#pragma once

#include "items/etclusteritem.h"

#include <QCoreApplication>
#include <QList>

class ETUserProgress;

// A group of the cluster tree: the root (level 0), groups of pictures less than an hour
// apart (level 1) and, below those, groups less than ten minutes apart (level 2), which
// hold the leaves. Owns its children.
class ETClusterNode : public ETClusterItem
{
    Q_DECLARE_TR_FUNCTIONS(ETClusterNode)

public:
    ETClusterNode(ETClusterNode *parent, int level);
    ~ETClusterNode() override;

    // The tree of the pictures by capture time; the caller owns the root. The progress,
    // when given, counts the pictures placed.
    static ETClusterNode *fromItems(const ETImageList &pictures, ETUserProgress *progress);
    // The largest gap, in seconds, between neighbouring pictures of one group of the level.
    static int threshold(int level);

    bool isLeaf() const override { return false; }
    bool holdsLeaves() const override;
    ETImageList images() const override;
    QList<ETClusterLeaf *> leaves(bool onlyActive) const override;
    ETClusterNode *nodeOf(ETImage *picture) const override;
    void updateActive() override;

    int level() const { return m_level; }
    const QList<ETClusterItem *> &children() const { return m_children; }
    void appendChild(ETClusterItem *child);
    bool isJoinBlocked() const { return m_joinBlocked; }
    void setJoinBlocked(bool blocked) { m_joinBlocked = blocked; }

    // The lowest nodes below (this one when it holds leaves) that hold leaves, in time order.
    QList<ETClusterNode *> lowestNodes(bool onlyActive);
    // Moves the children, in their order, to the front of the other node's children; this
    // node stays in the tree empty.
    void mergeInto(ETClusterNode *other);

private:
    QList<ETClusterItem *> m_children;
    int m_level;
    bool m_joinBlocked = false;
};
