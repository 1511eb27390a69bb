/*
 * Keeps one process-wide list of thumbnail readers and asks them in turn. Each registration sorts
 * the list again by falling priority, and loadFirst stops at the first reader that returns a
 * picture, so one of priority 400 is asked before one of 0.
 */
#include "items/etthumbloader.h"

#include "items/etimageloader.h"

#include <algorithm>

namespace {

QList<ETThumbLoader *> &thumbLoaderChain()
{
    // Never destroyed, like the loaders it lists.
    static QList<ETThumbLoader *> *const chain = new QList<ETThumbLoader *>;
    return *chain;
}

} // namespace

ETThumbLoader::ETThumbLoader(int priority) : m_priority(priority) {}

ETThumbLoader::~ETThumbLoader() = default;

void ETThumbLoader::registerLoader(ETThumbLoader *loader)
{
    QList<ETThumbLoader *> &chain = thumbLoaderChain();
    chain.append(loader);
    std::sort(chain.begin(), chain.end(),
              [](const ETThumbLoader *a, const ETThumbLoader *b) { return a->priority() > b->priority(); });
}

QList<ETThumbLoader *> ETThumbLoader::loaders()
{
    // Comes before the copy is taken, so that loaders registered by this call are in it.
    ETImageLoader::ensureLoaders();
    return thumbLoaderChain();
}

std::unique_ptr<QImage> ETThumbLoader::loadFirst(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                                 ETImageMetaData *metadata)
{
    for (ETThumbLoader *loader : loaders()) {
        if (std::unique_ptr<QImage> image = loader->loadThumb(file, requested, fullSize, metadata))
            return image;
    }
    return nullptr;
}
