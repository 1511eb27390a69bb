#pragma once

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ETImageMetaData;
class QRecursiveMutex;

// A reader and writer of picture files with a priority, and (static members) the registry of
// all of them and the entry to all picture reading. For every suffix the registry keeps the
// loaders that serve it, highest priority first, and the best one; reading tries the
// loaders of a file's suffix in turn until one returns pixels, so a file one library rejects
// is still read by the next. Thumbnails come from a parallel chain (ETThumbLoader).
//
// The loaders are built on the first use of the registry, in a fixed order, and live until
// the process ends; after that the registry is only read, from any thread.
class ETImageLoader
{
public:
    explicit ETImageLoader(int priority);
    ETImageLoader(const ETImageLoader &) = delete;
    ETImageLoader &operator=(const ETImageLoader &) = delete;
    virtual ~ETImageLoader();

    int priority() const { return m_priority; }

    // A new picture, or null when this loader cannot read the file.
    virtual std::unique_ptr<QImage> loadFile(const QString &path, ETImageMetaData *metadata) = 0;
    virtual bool save(const QImage &image, const QString &path, int quality, ETImageMetaData *metadata) = 0;
    bool saveFileInfo(const QImage &image, const QFileInfo &file, int quality, ETImageMetaData *metadata);

    // Called by each loader's constructor for each of its suffixes.
    static void registerSuffix(const QString &suffix, ETImageLoader *loader);
    // Suffixes are compared in upper case.
    static QList<ETImageLoader *> loadersForSuffix(const QString &suffix);
    // The best loader of the suffix, else of its first three, else of its first four
    // characters ("jpeg2" finds the JPEG loader); null when none.
    static ETImageLoader *loaderForSuffix(const QString &suffix);
    // Whether exactly this suffix has a loader.
    static bool canLoad(const QString &suffix);
    // "*.bmp" … "*.xpm": one pattern per loadable suffix, in ascending order of the suffix.
    static QStringList nameFilters();

    // Through the loaders of the suffix (the file's own when empty). Null when none could
    // read the file; an empty image object for a file without a name.
    static std::unique_ptr<QImage> loadImage(const QFileInfo &file, const QString &suffix = QString(),
                                             ETImageMetaData *metadata = nullptr);
    // The picture, null when nothing could be read. The metadata takes the decoded size
    // (ETImageMetaData::takeDecodedSize).
    static QImage load(const QFileInfo &file, const QString &suffix = QString(), ETImageMetaData *metadata = nullptr);
    // A picture fitting the requested size, from the thumbnail loaders; fullSize gets the
    // picture's own size. Null when none could read the file; an empty image object for a file
    // without a name.
    static std::unique_ptr<QImage> loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                             ETImageMetaData *metadata = nullptr);
    static QImage loadThumbnail(const QFileInfo &file, const QSize &requested, QSize *fullSize = nullptr,
                                ETImageMetaData *metadata = nullptr);

    // The program's icon "icons/" + name of the resource directory (".jpg" added to a name
    // without suffix, then ".xpm" tried); null when missing or unreadable. GUI thread only.
    static std::unique_ptr<QPixmap> createPixmap(const QString &name);
    static QPixmap pixmap(const QString &name);

    // "jpg" or "jpeg" makes the general library's writer write JPEG, "j2k" JPEG 2000; other
    // suffixes change nothing.
    static void setSaveFormatForSuffix(const QString &suffix);
    enum SaveFormat { SaveJpeg = 0, SaveJpeg2000 = 1 };
    static SaveFormat saveFormat();

    // Held by the codec loader for each save.
    static QRecursiveMutex &sharedLoaderMutex();
    // Builds the image and thumbnail loaders once; every registry query does this first.
    static void ensureLoaders();

    // Told the path of every file loadImage reads, on the reading thread.
    using LoadHook = std::function<void(const QString &path)>;
    // Test-only: an empty hook removes it.
    static void setLoadHookForTests(const LoadHook &hook);

private:
    const int m_priority;
};
