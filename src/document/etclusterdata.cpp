/*
 * Fills a group's record once, from its nodes' state at construction; a missing node or neighbour
 * leaves the gap at NoNeighbour.
 */
#include "document/etclusterdata.h"

#include "items/etclusternode.h"

ETClusterData::ETClusterData(ETClusterNode *node, ETClusterNode *previous, ETClusterNode *next)
    : node(node)
    , previous(previous)
    , next(next)
    , activeCount(node ? node->activeLeafCount() : 0)
    , gapBefore(node && previous ? previous->secondsTo(node) : NoNeighbour)
    , gapAfter(node && next ? node->secondsTo(next) : NoNeighbour)
{
}
