#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A resource directory of its own for one test: both resource bases point at a fresh
// folder, and the configuration singletons of the catalogue read from it anew. Leaving
// the scope restores the default resource directory.
class CatalogResources
{
public:
    CatalogResources();
    ~CatalogResources();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Writes a file of the resource directory; false on failure.
    bool write(const QString &name, const QByteArray &bytes);
    // Copies a file of the shipped resources into the directory.
    bool copyShipped(const QString &name);

    // Forgets what the singletons read, so that the next instance() reads the folder.
    static void resetSingletons();

private:
    QTemporaryDir m_dir;
};
