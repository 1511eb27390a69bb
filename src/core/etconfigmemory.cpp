#include "core/etconfigmemory.h"

#include "core/etplatformindependent.h"

#include <memory>

namespace {

std::unique_ptr<ETConfigMemory> s_configMemory;

const QString s_keyHighResolution = QStringLiteral("useHighResolution");
const QString s_keyImageCacheSize = QStringLiteral("imageCacheSize");

} // namespace

ETConfigMemory *ETConfigMemory::instance()
{
    return loadedInstance(s_configMemory);
}

void ETConfigMemory::resetForTests()
{
    resetInstance(s_configMemory);
}

int ETConfigMemory::defaultImageCacheSize(int totalPhysicalMemoryKB)
{
    return totalPhysicalMemoryKB / 1024 < 500 ? 128 : 256;
}

void ETConfigMemory::load()
{
    openSettings();
    useHighResolution = boolValue(s_keyHighResolution, true);
    imageCacheSize = intValue(s_keyImageCacheSize,
                              defaultImageCacheSize(ETPlatformIndependent::instance()->totalPhysicalMemory()));
    closeSettings();
}

void ETConfigMemory::save()
{
    openSettings();
    setBoolValue(s_keyHighResolution, useHighResolution);
    setIntValue(s_keyImageCacheSize, imageCacheSize);
    closeSettings();
}
