#pragma once

#include "lumotestutil.h"

#include "platform/picturebasics/etfilesystemreads.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <sys/sysmacros.h>
#include <sys/types.h>

// Stands in for the kernel's files while it lives (ETFileSystemReads::setKernelFilesForTests):
// a mount table that names the device a file system of that type mounted on "/mnt/teil en",
// beside a root disk of a device no machine has (otherDisk), and a folder of control files of FUSE connections
// with the device's connection holding the files given. When it goes, the kernel's own count
// again.
class ShareKernelFiles
{
public:
    ShareKernelFiles(dev_t device, const QByteArray &type, const QHash<QString, QByteArray> &controlFiles)
        : m_connection(m_dir.filePath(QStringLiteral("connections/") + ETFileSystemReads::fuseConnectionName(device)))
    {
        const QString table = m_dir.filePath(QStringLiteral("mountinfo"));
        LumoTest::writeFile(table, "22 1 4095:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n36 22 "
                                       + QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device))
                                       + " / /mnt/teil\\040en rw,nosuid - " + type + " teilen rw\n");
        QDir().mkpath(m_connection);
        for (auto file = controlFiles.cbegin(); file != controlFiles.cend(); ++file)
            write(file.key(), file.value());
        ETFileSystemReads::setKernelFilesForTests(table, m_dir.filePath(QStringLiteral("connections")));
    }
    ~ShareKernelFiles() { ETFileSystemReads::setKernelFilesForTests(QString(), QString()); }
    ShareKernelFiles(const ShareKernelFiles &) = delete;
    ShareKernelFiles &operator=(const ShareKernelFiles &) = delete;

    // Writes a control file of the connection anew ("waiting" as the reads waiting change).
    bool write(const QString &name, const QByteArray &text) const
    {
        return LumoTest::writeFile(m_connection + QLatin1Char('/') + name, text);
    }

    static QString mountPoint() { return QStringLiteral("/mnt/teil en"); }
    static dev_t otherDisk() { return makedev(4095, 0); }

private:
    QTemporaryDir m_dir;
    QString m_connection;
};
