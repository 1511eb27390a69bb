/*
 * Finds loaders for a picture file by its suffix and reads whole pictures, thumbnails and icons
 * through them. Loaders are registered under upper-cased suffixes; ensureLoaders() builds them
 * once, and the lookups call it before they touch the registry. loadImage() tries the loaders of a
 * suffix in turn until one delivers, loadThumb() leaves the choice to the thumbnail loaders, and
 * createPixmap() asks only the best loader for a suffix. The first two report a file that could
 * not be read, unless its door refused the thread meanwhile.
 */
#include "items/etimageloader.h"

#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/ettesthook.h"
#include "core/etunusablefilelog.h"
#include "items/etimageloaderisource3.h"
#include "items/etimageloaderpegasus.h"
#include "items/etimageloaderqt.h"
#include "items/etimagemetadata.h"
#include "items/etthumbloader.h"
#include "items/etthumbloaderdefault.h"
#include "items/etthumbloaderilluminator.h"
#include "items/etthumbloaderisource3.h"
#include "items/etthumbloaderjpeg.h"
#include "items/etthumbloaderpegasus.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMap>
#include <QRecursiveMutex>

#include <atomic>

namespace {

struct ImageLoaderRegistry
{
    QMap<QString, QList<ETImageLoader *>> loaders;
    // The loader that stands first in the suffix's list, kept separately for lookups that want
    // just one; registerSuffix() updates both together.
    QMap<QString, ETImageLoader *> best;
};

ImageLoaderRegistry &imageLoaderRegistry()
{
    // Never destroyed, like the loaders it lists.
    static ImageLoaderRegistry *const registry = new ImageLoaderRegistry;
    return *registry;
}

// An int holding a SaveFormat, one for the whole process; atomic because it may be set and read on
// different threads.
std::atomic<int> s_imageLoaderSaveFormat{ETImageLoader::SaveJpeg};

// A bare name gets the suffix, one with a suffix of its own keeps it: "cart" with "jpg" becomes
// icons/cart.jpg, while "cart.png" stays icons/cart.png.
QString imageLoaderIconPath(const QString &name, const QString &suffix)
{
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + QLatin1Char('.') + suffix : name;
    return ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/") + file);
}

ETTestHook<const QString &> &imageLoaderHook()
{
    static ETTestHook<const QString &> hook;
    return hook;
}

// Told once per file, whichever road found it unreadable first; not where the file's door
// refused the thread since `refusals` (ETPictureFileDoor): it was being read elsewhere.
void imageLoaderReportUnreadable(const QString &path, quint64 refusals)
{
    // The callers take the count before their first attempt to read, so a refusal during any of
    // the attempts shows here as a difference.
    if (ETPictureFileDoor::refusals() != refusals)
        return;
    ETUnusableFileLog::report(path,
                              QFileInfo::exists(path) ? QStringLiteral("Image %1 is definitely broken.").arg(path)
                                                      : QStringLiteral("File %1 does not exist.").arg(path),
                              lumoItems);
}

std::atomic<QLoggingCategory::CategoryFilter> s_imageLoaderPreviousFilter{nullptr};

// Qt's image plug-ins write a warning of their own for every reading of a damaged file, next
// to the one this program writes for the file; theirs show only when their debug lines are
// switched on (for example "qt.gui.imageio.jpeg.debug=true").
void imageLoaderReaderLogFilter(QLoggingCategory *category)
{
    // Null is expected at first: Qt runs a new filter over the existing categories inside
    // installFilter(), before the filter it returns can be stored. The previous filter goes first
    // because its rules decide whether debug lines are on, which is tested below.
    if (const QLoggingCategory::CategoryFilter previous = s_imageLoaderPreviousFilter.load())
        previous(category);
    const char *name = category->categoryName();
    // The lengths compare prefixes only, so that the categories below them, such as
    // qt.gui.imageio.jpeg, match as well.
    const bool reader = qstrncmp(name, "qt.gui.imageio", 14) == 0 || qstrncmp(name, "qt.imageformats", 15) == 0;
    if (reader && !category->isDebugEnabled())
        category->setEnabled(QtWarningMsg, false);
}

} // namespace

ETImageLoader::ETImageLoader(int priority) : m_priority(priority) {}

ETImageLoader::~ETImageLoader() = default;

// The static's initialiser runs once, and other threads arriving meanwhile wait for it, so a
// lookup never sees a half-filled registry. Nothing called while it runs may come back here, since
// that would enter the initialiser again; registerSuffix() therefore goes to the registry
// directly.
void ETImageLoader::ensureLoaders()
{
    // The order decides the lists of shared suffixes and of the thumbnail loaders. The
    // objects are never destroyed, so no thread can meet a dead one at exit.
    static const bool built = [] {
        new ETImageLoaderISource3;
        ETThumbLoader::registerLoader(new ETThumbLoaderISource3);
        sharedLoaderMutex();
        new ETImageLoaderPegasus;
        ETThumbLoader::registerLoader(new ETThumbLoaderPegasus);
        s_imageLoaderPreviousFilter = QLoggingCategory::installFilter(imageLoaderReaderLogFilter);
        new ETImageLoaderQt;
        ETThumbLoader::registerLoader(new ETThumbLoaderDefault);
        const QString viewerDirectory = ETThumbLoaderIlluminator::viewerThumbnailDirectory();
        if (!viewerDirectory.isEmpty())
            ETThumbLoader::registerLoader(new ETThumbLoaderIlluminator(viewerDirectory));
        ETThumbLoader::registerLoader(new ETThumbLoaderJPEG);
        return true;
    }();
    Q_UNUSED(built);
}

bool ETImageLoader::saveFileInfo(const QImage &image, const QFileInfo &file, int quality, ETImageMetaData *metadata)
{
    return save(image, file.absoluteFilePath(), quality, metadata);
}

// Adds the loader to the suffix's list and makes it the best one if its priority is at least that
// of the present best. On a tie the later loader wins in both places, so the best loader is always
// the list's first. With a loader of priority 5 present, one of priority 3 is appended and changes
// nothing else, while another of 5 goes to the front and becomes the best.
void ETImageLoader::registerSuffix(const QString &suffix, ETImageLoader *loader)
{
    ImageLoaderRegistry &registry = imageLoaderRegistry();
    const QString key = suffix.toUpper();
    QList<ETImageLoader *> &list = registry.loaders[key];
    // Only the first element is compared; with the construction order every list ends up
    // ordered by falling priority.
    if (list.isEmpty() || list.first()->priority() > loader->priority())
        list.append(loader);
    else
        list.prepend(loader);
    ETImageLoader *&best = registry.best[key];
    if (!best || loader->priority() >= best->priority())
        best = loader;
}

QList<ETImageLoader *> ETImageLoader::loadersForSuffix(const QString &suffix)
{
    ensureLoaders();
    return imageLoaderRegistry().loaders.value(suffix.toUpper());
}

ETImageLoader *ETImageLoader::loaderForSuffix(const QString &suffix)
{
    ensureLoaders();
    const QMap<QString, ETImageLoader *> &best = imageLoaderRegistry().best;
    const QString key = suffix.toUpper();
    // The full suffix goes first, then its first three letters, then its first four: "jpeg2" is
    // looked up as JPEG2, JPE and JPEG. canLoad() takes the full suffix only, so it can say no
    // where this still finds a loader.
    for (const QString &candidate : {key, key.left(3), key.left(4)}) {
        if (ETImageLoader *loader = best.value(candidate))
            return loader;
    }
    return nullptr;
}

bool ETImageLoader::canLoad(const QString &suffix)
{
    ensureLoaders();
    return imageLoaderRegistry().best.contains(suffix.toUpper());
}

QStringList ETImageLoader::nameFilters()
{
    ensureLoaders();
    // Built on the first call and fixed from then on; a suffix registered later would be missing.
    // The patterns are in lower case, "*.jpg" for the key JPG, and ETImageList::loadableFiles()
    // relies on that when it looks up a lower-cased suffix.
    static const QStringList filters = [] {
        QStringList patterns;
        for (const QString &key : imageLoaderRegistry().best.keys())
            patterns.append(QStringLiteral("*.%1").arg(key.toLower()));
        return patterns;
    }();
    return filters;
}

// A given suffix overrides the file's own in choosing the loaders. An empty file name yields a
// null image, a file that could not be read yields no pointer at all; a suffix without loaders
// ends in the second case and is reported too.
std::unique_ptr<QImage> ETImageLoader::loadImage(const QFileInfo &file, const QString &suffix,
                                                 ETImageMetaData *metadata)
{
    if (file.fileName().isEmpty()) {
        qWarning("ETImageLoader::loadImage(NULL, ...)");
        return std::make_unique<QImage>();
    }
    const QString path = file.absoluteFilePath();
    imageLoaderHook()(path);
    const quint64 refusals = ETPictureFileDoor::refusals();
    const QList<ETImageLoader *> loaders = loadersForSuffix(suffix.isEmpty() ? file.suffix() : suffix);
    for (ETImageLoader *loader : loaders) {
        if (!loader)
            continue;
        if (std::unique_ptr<QImage> image = loader->loadFile(path, metadata))
            return image;
        // A file that has gone would fail with the remaining loaders too. Leaving the loop rather
        // than returning still gets it reported, then as missing.
        if (!QFileInfo::exists(path))
            break;
        // A picture that one loader cannot read (a progressive JPEG, say) is often the next
        // one's; only the end of the list is worth a warning.
        qCDebug(lumoItems, "Imageloader fails to load, trying to use another one.");
    }
    imageLoaderReportUnreadable(path, refusals);
    return nullptr;
}

QImage ETImageLoader::load(const QFileInfo &file, const QString &suffix, ETImageMetaData *metadata)
{
    const std::unique_ptr<QImage> image = loadImage(file, suffix, metadata);
    if (!image)
        return QImage();
    // loadImage() does not pass the size on itself, so a caller who wants it in the metadata has
    // to come through here.
    if (metadata)
        metadata->takeDecodedSize(image->size());
    return *image;
}

std::unique_ptr<QImage> ETImageLoader::loadThumb(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                                 ETImageMetaData *metadata)
{
    if (file.fileName().isEmpty()) {
        qWarning("ETImageLoader::loadThumb(NULL, ...)");
        return std::make_unique<QImage>();
    }
    const quint64 refusals = ETPictureFileDoor::refusals();
    std::unique_ptr<QImage> image = ETThumbLoader::loadFirst(file, requested, fullSize, metadata);
    // The thumbnail loaders read no whole picture of the formats that have a reduced road,
    // so the image loaders' word for a file none could read is said here.
    if (!image)
        imageLoaderReportUnreadable(file.absoluteFilePath(), refusals);
    if (image && metadata)
        metadata->takeDecodedSize(image->size());
    return image;
}

QImage ETImageLoader::loadThumbnail(const QFileInfo &file, const QSize &requested, QSize *fullSize,
                                    ETImageMetaData *metadata)
{
    // An empty name and an unreadable file both come out as a null image here; only loadThumb()
    // tells them apart.
    const std::unique_ptr<QImage> image = loadThumb(file, requested, fullSize, metadata);
    return image ? *image : QImage();
}

// Loads an icon of the program. A bare name such as "cart" is tried as icons/cart.jpg and then as
// icons/cart.xpm. The loaders are called directly, so a failure is not reported and the test hook
// is not called; the caller just gets no pixmap.
std::unique_ptr<QPixmap> ETImageLoader::createPixmap(const QString &name)
{
    const QString ownSuffix = QFileInfo(name).suffix();
    const QString suffix = ownSuffix.isEmpty() ? QStringLiteral("jpg") : ownSuffix;
    std::unique_ptr<QImage> image;
    const QString path = imageLoaderIconPath(name, suffix);
    if (!path.isEmpty()) {
        ETImageLoader *loader = loaderForSuffix(suffix);
        if (!loader)
            return nullptr;
        image = loader->loadFile(path, nullptr);
    }
    if (!image) {
        const QString xpmPath = imageLoaderIconPath(name, QStringLiteral("xpm"));
        ETImageLoader *xpmLoader = loaderForSuffix(QStringLiteral("xpm"));
        if (xpmLoader && !xpmPath.isEmpty())
            image = xpmLoader->loadFile(xpmPath, nullptr);
    }
    if (!image || image->isNull())
        return nullptr;
    return std::make_unique<QPixmap>(QPixmap::fromImage(*image));
}

QPixmap ETImageLoader::pixmap(const QString &name)
{
    const std::unique_ptr<QPixmap> pixmap = createPixmap(name);
    return pixmap ? *pixmap : QPixmap();
}

// Any other suffix leaves the format as it was: after "j2k", a call with "png" keeps SaveJpeg2000.
void ETImageLoader::setSaveFormatForSuffix(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        s_imageLoaderSaveFormat = SaveJpeg;
    else if (lower == QLatin1String("j2k"))
        s_imageLoaderSaveFormat = SaveJpeg2000;
}

ETImageLoader::SaveFormat ETImageLoader::saveFormat()
{
    return SaveFormat(s_imageLoaderSaveFormat.load());
}

// loadImage() calls the hook with the absolute path before it looks for a loader, so it also hears
// of files that then fail to load.
void ETImageLoader::setLoadHookForTests(const LoadHook &hook)
{
    imageLoaderHook().set(hook);
}

// Recursive, so a thread that already holds it can take it again without blocking itself; it must
// unlock as often as it locked.
QRecursiveMutex &ETImageLoader::sharedLoaderMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}
