#pragma once

class ETClusterNode;

// What the page distribution of the automatic photo book knows of one capture-time group:
// its node, its neighbours in time order, how many of its pictures are in the book, the
// gaps to the neighbours and the pages given to or taken from the group's own need.
class ETClusterData
{
public:
    // A gap to a neighbour that does not exist.
    static constexpr int NoNeighbour = 2000000000;

    ETClusterData(ETClusterNode *node, ETClusterNode *previous, ETClusterNode *next);

    ETClusterNode *node = nullptr;
    ETClusterNode *previous = nullptr;
    ETClusterNode *next = nullptr;
    int activeCount = 0;
    // Seconds from the previous group's last picture to this group's first, and from this
    // group's last to the next group's first.
    int gapBefore = NoNeighbour;
    int gapAfter = NoNeighbour;
    // Pages added to (or, negative, taken from) the group's computed need.
    int extraPages = 0;
};
