/*
 * Stands for one picture at the bottom of the cluster tree and ranks it against look-alikes and
 * siblings. Pairs are entered with addSimilar and evaluation scores set first;
 * computeSimilarityScore then reads both, and its result feeds the total score used for the
 * placings. A later change to either input does not update the similarity score until it is
 * computed again.
 */
#include "items/etclusterleaf.h"

#include "items/etclusternode.h"
#include "items/etimage.h"

#include <algorithm>

ETClusterLeaf::ETClusterLeaf(ETClusterNode *parent, ETImage *picture)
    : ETClusterItem(parent)
    , m_picture(picture)
{
}

ETClusterLeaf::~ETClusterLeaf() = default;

ETImageList ETClusterLeaf::images() const
{
    return m_picture ? ETImageList{m_picture} : ETImageList();
}

QList<ETClusterLeaf *> ETClusterLeaf::leaves(bool onlyActive) const
{
    if (onlyActive && !m_active)
        return {};
    return {const_cast<ETClusterLeaf *>(this)};
}

ETClusterNode *ETClusterLeaf::nodeOf(ETImage *picture) const
{
    return picture && picture == m_picture ? parent() : nullptr;
}

void ETClusterLeaf::updateActive()
{
    m_active = m_picture && m_picture->isValid();
}

void ETClusterLeaf::setActive(bool on)
{
    m_active = on && m_picture && m_picture->isValid();
}

void ETClusterLeaf::addSimilar(ETClusterLeaf *other, double distance)
{
    // Both leaves are always entered together, so looking in this leaf's index alone is enough to
    // recognise a known pair.
    if (!other || other == this || m_similarIndex.contains(other))
        return;
    // The size before the append is the position the new entry will take in the list.
    m_similarIndex.insert(other, m_similar.size());
    m_similar.append({other, distance});
    other->m_similarIndex.insert(this, other->m_similar.size());
    other->m_similar.append({this, distance});
}

bool ETClusterLeaf::winsAgainst(const ETClusterLeaf *other) const
{
    if (m_evaluationScore != other->m_evaluationScore)
        return m_evaluationScore > other->m_evaluationScore;
    // Of equally rated look-alikes the first shot is kept; shots of the same second lose
    // against each other.
    if (!m_picture || !other->m_picture)
        return false;
    return m_picture->dateTime() < other->m_picture->dateTime();
}

void ETClusterLeaf::computeSimilarityScore()
{
    m_similarityScore = 0;
    if (m_similar.isEmpty())
        return;
    double raw = 0;
    double similarities = 0;
    for (const auto &[other, distance] : std::as_const(m_similar)) {
        const double similarity = 1.0 - distance;
        const bool wins = winsAgainst(other);
        // Near-copies count ten times when won and twenty times when lost, so a beaten duplicate
        // drops further than its winner rises.
        if (similarity > 0.9)
            raw += wins ? 10.0 * similarity : -20.0 * similarity;
        else
            raw += wins ? similarity : -similarity;
        similarities += similarity;
    }
    // Distances above 1 give negative similarities, so the sum can cancel out to 0 even with
    // entries in the list.
    if (similarities == 0)
        return;
    // Lists shorter than ten count as ten. One look-alike at distance 0.05 gives 9.5 * 200 / 0.95
    // * 10 = 20000 when won and -40000 when lost; at distance 0.2 it is 2000 or -2000.
    const int entries = std::max<int>(int(m_similar.size()), 10);
    m_similarityScore = raw * 200.0 / similarities * entries;
}

QList<ETClusterLeaf *> ETClusterLeaf::siblings() const
{
    ETClusterNode *node = parent();
    if (!node || !node->holdsLeaves())
        return {};
    QList<ETClusterLeaf *> result;
    // The list includes this leaf itself, which the placings below rely on.
    for (ETClusterItem *child : node->children()) {
        if (child->isLeaf())
            result.append(static_cast<ETClusterLeaf *>(child));
    }
    return result;
}

int ETClusterLeaf::countLower(const QList<ETClusterLeaf *> &leaves) const
{
    const double own = totalScore();
    return int(std::count_if(leaves.cbegin(), leaves.cend(),
                             [own](const ETClusterLeaf *leaf) { return leaf->totalScore() < own; }));
}

bool ETClusterLeaf::isInTopFraction(double fraction) const
{
    const QList<ETClusterLeaf *> others = siblings();
    // The best of four has three lower, so its place is 0.25; it is in the top 0.3 but not in the
    // top 0.25, as the comparison is strict. Two tied for best each have two lower and get 0.5.
    const double place = others.isEmpty() ? 0.5 : 1.0 - double(countLower(others)) / others.size();
    return place < fraction;
}

int ETClusterLeaf::placeAmongSiblings() const
{
    const QList<ETClusterLeaf *> others = siblings();
    if (others.isEmpty())
        return 1;
    return int(others.size()) - countLower(others);
}
