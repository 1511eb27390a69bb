/*
 * Builds the three-level tree from the time gaps between neighbouring pictures and passes queries
 * and flag updates down to the leaves. fromItems works in one pass, keeping the group that took
 * the last picture and climbing from it when a gap is too large. Constructors attach each new item
 * to its parent, and deleting a node deletes everything below it.
 */
#include "items/etclusternode.h"

#include "core/etuserprogress.h"
#include "items/etclusterleaf.h"
#include "items/etimage.h"

#include <cstdlib>

ETClusterNode::ETClusterNode(ETClusterNode *parent, int level)
    : ETClusterItem(parent)
    , m_level(level)
{
}

ETClusterNode::~ETClusterNode()
{
    qDeleteAll(m_children);
}

int ETClusterNode::threshold(int level)
{
    switch (level) {
    case 0:
        return 14400;
    case 1:
        return 3600;
    case 2:
        return 600;
    default:
        return 60;
    }
}

ETClusterNode *ETClusterNode::fromItems(const ETImageList &pictures, ETUserProgress *progress)
{
    const ETImageList sorted = pictures.sorted(true);
    auto *root = new ETClusterNode(nullptr, 0);
    // Neither new node is lost: each one registers with its parent, which owns it from then on.
    ETClusterNode *group = new ETClusterNode(new ETClusterNode(root, 1), 2);
    if (progress) {
        progress->setLabelText(tr("Analyse des zeitlichen Ablaufs"));
        progress->setProgress(0);
        progress->setMaximum(int(sorted.size()));
    }
    // An empty list still yields the root with one empty group on each lower level.
    if (sorted.isEmpty())
        return root;

    QDateTime previousTime = sorted.first()->dateTime();
    new ETClusterLeaf(group, sorted.first());
    if (progress)
        progress->increaseProgress();
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        ETImage *picture = sorted.at(i);
        const QDateTime time = picture->dateTime();
        // The gap is measured from the previous picture, not from the group's first, so shots five
        // minutes apart stay together however long the series runs.
        const qint64 gap = std::llabs(previousTime.secsTo(time));
        previousTime = time;
        ETClusterNode *node = group;
        // Climbs until the level tolerates the gap. With 600 seconds the picture stays in the
        // group; 1800 stops at level 1, and 7200 goes up to the root, which accepts any gap
        // because it has no parent.
        while (threshold(node->level()) < gap && node->parent())
            node = node->parent();
        if (node->level() != 2) {
            // Fills in the levels below the stopping node, so that leaves hang on level 2 only:
            // one new node from level 1, two from the root.
            for (int level = node->level() + 1; level <= 2; ++level)
                node = new ETClusterNode(node, level);
        }
        group = node;
        new ETClusterLeaf(group, picture);
        if (progress)
            progress->increaseProgress();
    }
    return root;
}

bool ETClusterNode::holdsLeaves() const
{
    // The first child speaks for all, which holds as long as leaves and nodes are not mixed under
    // one parent.
    return m_children.isEmpty() || m_children.first()->isLeaf();
}

ETImageList ETClusterNode::images() const
{
    ETImageList pictures;
    for (ETClusterItem *child : m_children)
        pictures.append(child->images());
    return pictures;
}

QList<ETClusterLeaf *> ETClusterNode::leaves(bool onlyActive) const
{
    QList<ETClusterLeaf *> result;
    for (ETClusterItem *child : m_children)
        result.append(child->leaves(onlyActive));
    return result;
}

ETClusterNode *ETClusterNode::nodeOf(ETImage *picture) const
{
    for (ETClusterItem *child : m_children) {
        if (ETClusterNode *node = child->nodeOf(picture))
            return node;
    }
    return nullptr;
}

void ETClusterNode::updateActive()
{
    for (ETClusterItem *child : m_children)
        child->updateActive();
}

void ETClusterNode::appendChild(ETClusterItem *child)
{
    m_children.append(child);
}

QList<ETClusterNode *> ETClusterNode::lowestNodes(bool onlyActive)
{
    // An empty node also counts as holding leaves, so the check for leaves is what keeps it out of
    // the result, along with nodes whose leaves are all inactive when only active ones are wanted.
    if (holdsLeaves())
        return leaves(onlyActive).isEmpty() ? QList<ETClusterNode *>() : QList<ETClusterNode *>{this};
    QList<ETClusterNode *> result;
    for (ETClusterItem *child : m_children) {
        if (!child->isLeaf())
            result.append(static_cast<ETClusterNode *>(child)->lowestNodes(onlyActive));
    }
    return result;
}

void ETClusterNode::mergeInto(ETClusterNode *other)
{
    if (!other || other == this)
        return;
    for (ETClusterItem *child : std::as_const(m_children))
        child->setParent(other);
    // Merging [a, b] into [c, d] gives [a, b, c, d], which keeps time order only if this node
    // precedes the other.
    other->m_children = m_children + other->m_children;
    // Without this both nodes would own the children and delete them twice.
    m_children.clear();
}
