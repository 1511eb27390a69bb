#pragma once

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

class ETImageMetaData;

// A reader of thumbnails with a priority, and (static members) the chain of all of them,
// highest priority first. Each loader may decline a file; ETImageLoader::loadThumb asks the
// chain.
class ETThumbLoader
{
public:
    explicit ETThumbLoader(int priority);
    ETThumbLoader(const ETThumbLoader &) = delete;
    ETThumbLoader &operator=(const ETThumbLoader &) = delete;
    virtual ~ETThumbLoader();

    int priority() const { return m_priority; }

    // A new picture that fits the requested size, fullSize set to the picture's own size;
    // null when this loader declines or fails.
    virtual std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                              ETImageMetaData *metadata) = 0;

    // Puts the loader into the chain by its priority (priorities are distinct).
    static void registerLoader(ETThumbLoader *loader);
    // The chain, highest priority first.
    static QList<ETThumbLoader *> loaders();
    // The first picture a loader of the chain returns; null when all decline.
    static std::unique_ptr<QImage> loadFirst(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                             ETImageMetaData *metadata);

private:
    const int m_priority;
};
