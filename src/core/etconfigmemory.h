#pragma once

#include "core/etconfig.h"

// The budget of the image cache and whether previews render in high resolution.
class ETConfigMemory : public ETConfig
{
    Q_OBJECT

public:
    // The one object, loaded on first use.
    static ETConfigMemory *instance();
    // Test-only: drops the object, so that the next instance() loads the store anew.
    static void resetForTests();

    void load();
    void save();

    // The cache size in MB for a machine with that much physical memory (in KB).
    static int defaultImageCacheSize(int totalPhysicalMemoryKB);

    bool useHighResolution = true; // "useHighResolution"
    int imageCacheSize = 256;      // "imageCacheSize", in MB

private:
    friend class ETConfig;
    ETConfigMemory() = default;
};
