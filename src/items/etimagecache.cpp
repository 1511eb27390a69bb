#include "items/etimagecache.h"

#include "core/etconfigmemory.h"

#include <memory>

namespace {

std::unique_ptr<ETImageCache> &imageCacheSingleton()
{
    static std::unique_ptr<ETImageCache> cache;
    return cache;
}

constexpr int SizeClasses[] = {1, 2, 4};

bool isSizeClass(int sizeClass)
{
    return sizeClass == 1 || sizeClass == 2 || sizeClass == 4;
}

} // namespace

ETImageCache *ETImageCache::instance()
{
    if (!imageCacheSingleton())
        imageCacheSingleton().reset(new ETImageCache);
    return imageCacheSingleton().get();
}

void ETImageCache::resetForTests()
{
    imageCacheSingleton().reset();
}

ETImageCache::ETImageCache()
{
    setBudget(ETConfigMemory::instance()->imageCacheSize * 1024);
}

void ETImageCache::setMaxCost(int sizeClass, int kilobytes)
{
    if (isSizeClass(sizeClass))
        m_maxCost.insert(sizeClass, kilobytes);
}

int ETImageCache::maxCost(int sizeClass) const
{
    return m_maxCost.value(sizeClass);
}

void ETImageCache::setBudget(int kilobytes)
{
    for (int sizeClass : SizeClasses)
        setMaxCost(sizeClass, kilobytes / 3);
}
