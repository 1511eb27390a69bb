#pragma once

#include "core/etquithandler.h"

// Counts how often the shut-down called it.
class CountingQuitHandler : public ETQuitHandler
{
public:
    void aboutToQuit() override { ++calls; }
    int calls = 0;
};
