#pragma once

#include "catalog/etproductsortedcollection.h"

// A game made of the customer's pictures (the memory game "MEM1").
class ETProductGame : public ETProductSortedCollection
{
public:
    using ETProductSortedCollection::ETProductSortedCollection;
};
