/*
 * Hands out one shared entry per file and keeps pairwise distances in nested maps, both guarded by
 * one mutex. A pair is sorted by name before storing and lookup, so both argument orders reach the
 * same cell. An entry that finds its file changed calls forgetFile, which clears the distances
 * computed from the old content.
 */
#include "items/etmetadataregistry.h"

#include "items/etmetadataentry.h"

namespace {

// The two file names in text order: distances are stored once per pair.
std::pair<QString, QString> metaDataRegistryOrderedNames(const QFileInfo &a, const QFileInfo &b)
{
    QString first = a.fileName();
    QString second = b.fileName();
    if (second < first)
        std::swap(first, second);
    return {first, second};
}

} // namespace

ETMetaDataRegistry *ETMetaDataRegistry::instance()
{
    // Never destroyed: the loader thread may still ask while static objects go away.
    static ETMetaDataRegistry *const registry = new ETMetaDataRegistry;
    return registry;
}

ETMetaDataEntry *ETMetaDataRegistry::entry(const QFileInfo &file)
{
    const QMutexLocker locker(&m_mutex);
    // The brackets create the folder map and an empty slot when missing. Nothing erases entries,
    // so the returned pointer stays valid after the lock is released.
    std::unique_ptr<ETMetaDataEntry> &slot = m_entries[file.absolutePath()][file.fileName()];
    if (!slot)
        slot = std::make_unique<ETMetaDataEntry>(QFileInfo(file.absoluteFilePath()));
    return slot.get();
}

double ETMetaDataRegistry::compareEntries(const QFileInfo &a, const QFileInfo &b)
{
    if (a.absolutePath() != b.absolutePath())
        return 0;
    const auto [first, second] = metaDataRegistryOrderedNames(a, b);
    const QMutexLocker locker(&m_mutex);
    // Unlike the brackets, value() adds no empty rows for unknown names.
    return m_distances.value(a.absolutePath()).value(first).value(second, 0);
}

void ETMetaDataRegistry::updateEntry(const QFileInfo &a, const QFileInfo &b, double value)
{
    if (a.absolutePath() != b.absolutePath())
        return;
    const auto [first, second] = metaDataRegistryOrderedNames(a, b);
    const QMutexLocker locker(&m_mutex);
    m_distances[a.absolutePath()][first][second] = value;
}

void ETMetaDataRegistry::forgetFile(const QFileInfo &file)
{
    const QMutexLocker locker(&m_mutex);
    const auto folder = m_distances.find(file.absolutePath());
    if (folder == m_distances.end())
        return;
    const QString name = file.fileName();
    // The file can be either name of a pair. With (a, b) and (b, c) stored, forgetting b removes
    // row b here, and the loop then takes b out of row a.
    folder->remove(name);
    for (auto &distances : *folder)
        distances.remove(name);
}
