#pragma once

#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class ETMetaDataEntry;

// The process-wide store of metadata entries, one per picture file, keyed by absolute folder
// and file name, together with the similarity distances between pictures of one folder that
// the automatic photo book computes. Nothing of it is written to disk. Entries live until
// the process ends; photo items on the GUI thread and the loader thread use the registry at
// the same time, so it is locked.
class ETMetaDataRegistry
{
public:
    static ETMetaDataRegistry *instance();

    // The file's entry, created on first request.
    ETMetaDataEntry *entry(const QFileInfo &file);

    // The distance stored for the two files (in either order); 0 when none is stored or the
    // files lie in different folders.
    double compareEntries(const QFileInfo &a, const QFileInfo &b);
    // Stores the distance of two files of one folder; nothing for files of different folders.
    void updateEntry(const QFileInfo &a, const QFileInfo &b, double value);
    // Drops every distance to and from the file.
    void forgetFile(const QFileInfo &file);

private:
    ETMetaDataRegistry() = default;

    QMutex m_mutex;
    std::map<QString, std::map<QString, std::unique_ptr<ETMetaDataEntry>>> m_entries;
    // Folder, then file names A and B with A not after B in text order.
    QMap<QString, QMap<QString, QMap<QString, double>>> m_distances;
};
