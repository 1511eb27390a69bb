/*
 * Keeps two indexes, one of items by id and one of photos by absolute path, so that a file leads
 * to the same photo each time. The static lookups try the path index first and create a photo only
 * on a miss. Entries are QPointers, so a deleted item stays as a null entry, which readers skip or
 * return as null.
 */
#include "items/etitemregistry.h"

#include "items/etimage.h"

#include <memory>

namespace {

std::unique_ptr<ETItemRegistry> &itemRegistrySingleton()
{
    static std::unique_ptr<ETItemRegistry> registry;
    return registry;
}

} // namespace

ETItemRegistry *ETItemRegistry::instance()
{
    std::unique_ptr<ETItemRegistry> &registry = itemRegistrySingleton();
    if (!registry)
        registry.reset(new ETItemRegistry);
    return registry.get();
}

void ETItemRegistry::resetForTests()
{
    itemRegistrySingleton().reset();
}

ETImage *ETItemRegistry::imageForFile(const QFileInfo &file)
{
    ETItemRegistry *registry = instance();
    // Comes before the disk check, so a registered photo is returned even when its file has since
    // gone.
    if (ETImage *photo = registry->imageAt(file))
        return photo;
    // Folders, devices and FIFOs are no pictures.
    const QFileInfo current(file.absoluteFilePath());
    // Asked of a fresh QFileInfo, since the caller's may hold cached file details.
    if (!current.isFile())
        return nullptr;
    return registry->registerPhoto(current);
}

ETImage *ETItemRegistry::imageForListedFile(const QString &path)
{
    ETItemRegistry *registry = instance();
    const QFileInfo file(path);
    if (ETImage *photo = registry->imageAt(file))
        return photo;
    return registry->registerPhoto(file);
}

ETImage *ETItemRegistry::registerPhoto(const QFileInfo &file)
{
    auto *photo = new ETImage(file);
    // The parent makes the registry the owner, which deletes the photo with itself.
    photo->setParent(this);
    add(photo);
    mapImage(file, photo);
    return photo;
}

ETImage *ETItemRegistry::imageAt(const QFileInfo &file) const
{
    // Null both for an unknown path and for a photo already deleted.
    return m_images.value(file.absoluteFilePath()).data();
}

QSet<QString> ETItemRegistry::imagePathsIn(const QString &folder) const
{
    QSet<QString> paths;
    // The closing slash keeps sibling folders out: for /a/b, /a/b/x.jpg counts, but /a/bc/x.jpg
    // lacks the prefix and /a/b/c/x.jpg has a further slash.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        const QString &path = it.key();
        if (it.value() && path.startsWith(prefix) && path.indexOf(QLatin1Char('/'), prefix.size()) < 0)
            paths.insert(path);
    }
    return paths;
}

void ETItemRegistry::add(ETAbstractItem *item)
{
    if (item)
        m_items.insert(item->id(), item);
}

void ETItemRegistry::mapImage(const QFileInfo &file, ETImage *photo)
{
    if (!photo)
        return;
    // Other paths of the same photo stay entered, so it can be found under several.
    m_images.insert(file.absoluteFilePath(), photo);
    emit newImageMapped(file, photo);
}

void ETItemRegistry::remap(ETImage *photo)
{
    if (photo)
        mapImage(photo->fileInfo(), photo);
}

void ETItemRegistry::unmapImage(const QFileInfo &file, const ETImage *photo)
{
    const auto found = m_images.constFind(file.absoluteFilePath());
    // The path may meanwhile stand for another photo, whose entry must stay.
    if (found != m_images.cend() && found->data() == photo)
        m_images.remove(file.absoluteFilePath());
}

ETAbstractItem *ETItemRegistry::itemWithId(int id) const
{
    return m_items.value(id).data();
}

ETAbstractItem *ETItemRegistry::itemForId(int id)
{
    return instance()->itemWithId(id);
}

ETItemList ETItemRegistry::allItems() const
{
    ETItemList items;
    for (const QPointer<ETAbstractItem> &item : m_items) {
        if (item)
            items.append(item.data());
    }
    return items;
}

void ETItemRegistry::clearImageRefCountInFotoBook()
{
    for (const QPointer<ETAbstractItem> &item : m_items) {
        // The class check makes the static cast valid, as other items share this index.
        if (item && item->inherits("ETImage"))
            static_cast<ETImage *>(item.data())->resetUsage();
    }
}
