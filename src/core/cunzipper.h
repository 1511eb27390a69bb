#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class ETFolderLock;
class QTemporaryDir;

// Unpacks zip archives (minizip over zlib) onto the disk.
//
// Extraction is all or nothing: unzipCurrentFile() writes each entry into a private staging
// folder, a hidden folder ".lumo-unzip-XXXXXX" inside its target folder, and commit() moves the
// staged files into place only when every extraction since the archive was opened (or since the
// last commit) succeeded. Staging folders that a killed process left behind are removed by the
// next extraction into the same target.
//
// An archive is refused at open when its directory cannot be read to the end or lists more
// than maxEntries entries. An entry is refused when its name is absolute, has a drive letter or
// a ".." component or starts with the staging folder's name, when it is a symbolic link, a
// folder with data or encrypted, when it is compressed by another method than stored (0) or
// deflated (8), when it would carry the archive past maxUnpackedBytes or past maxRatio times the
// archive's size, when the disk has no room for it, and when its data is longer or shorter than
// declared or fails its CRC. A target reached through a link that leads out of the target
// folder is refused at commit. Whatever is not committed is discarded when the archive is
// closed, another one opened or the object destroyed.
//
// Entry names use "/" as separator ("\" in a name is taken as a separator too); they are
// decoded as UTF-8 when the entry's flag bit 11 says so, otherwise as code page 437.
class CUnzipper
{
public:
    // The facts of one entry as the archive stores them.
    struct FileInfo {
        QString name;
        QString comment;
        quint32 versionMadeBy = 0;
        quint32 versionNeeded = 0;
        quint32 flags = 0;
        quint32 compressionMethod = 0;
        quint32 dosDate = 0;
        quint32 crc32 = 0;
        qint64 compressedSize = 0;
        qint64 uncompressedSize = 0;
        quint32 internalAttributes = 0;
        quint32 externalAttributes = 0;
        bool isFolder = false; // directory attribute (bit 4) or a name ending in "/"
        QDateTime modified;    // the stored DOS date and time, as local time
    };

    // The bounds of one archive.
    static constexpr int maxEntries = 200000;
    static constexpr qint64 maxUnpackedBytes = qint64(2) << 30;
    // An archive unpacks to at most maxRatio times its own size; below ratioFreeBytes the ratio
    // is not looked at, so small archives of text may compress as well as they can.
    static constexpr qint64 maxRatio = 200;
    static constexpr qint64 ratioFreeBytes = 16 << 20;

    // Without a path no archive is opened.
    explicit CUnzipper(const QString &archivePath = QString());
    virtual ~CUnzipper();

    CUnzipper(const CUnzipper &) = delete;
    CUnzipper &operator=(const CUnzipper &) = delete;

    // Closes an open archive (discarding what was not committed) and opens the given one. The
    // output folder becomes the archive's folder and base name: "/x/update.zip" gives "/x/update".
    // False, with a log line, for an archive beyond maxEntries or whose directory cannot be read.
    bool openZip(const QString &archivePath);
    void closeZip();

    // Number of entries, as the directory lists them; 0 without archive.
    int fileCount() const;

    // False when the path exists and is no folder (the output folder then stays unchanged);
    // otherwise the folder is stored, created, and the result is whether it exists.
    bool setOutputFolder(const QString &folder);
    QString outputFolder() const { return m_outputFolder; }

    // Move the current entry; with an extension (without dot, any letter case) only entries
    // whose file name has that extension count. False at the end or without archive.
    bool gotoFirstFileWithExt(const QString &extension = QString());
    bool gotoNextFileWithExt(const QString &extension = QString());

    bool getFileInfo(FileInfo &info) const;

    // Extracts the current entry into the staging area of the folder (the output folder when
    // empty). With ignorePath the entry's own folders are dropped. False when the entry is
    // refused, unreadable or fails its CRC; the whole extraction then cannot be committed.
    bool unzipCurrentFile(const QString &folder = QString(), bool ignorePath = false);

    // Moves everything staged into the target folders. Only when an archive is open and every
    // extraction since the last commit succeeded; on any failure nothing changes in the targets
    // (existing files that would have been replaced are restored, target folders that the
    // extraction created are removed) and false is returned. The staging area is removed
    // either way.
    bool commit();

    // Drops everything staged so far without touching the targets.
    void discard();

private:
    struct StagedEntry {
        QString relativePath;
        bool folder = false;
    };
    struct Staging {
        QString target;               // absolute path of the target folder
        QStringList createdFolders;   // the target and its parents made for the staging, outermost first
        std::unique_ptr<QTemporaryDir> dir;
        std::unique_ptr<ETFolderLock> lock; // released before the folder is removed
        std::vector<StagedEntry> entries;
        QSet<QString> stagedPaths;
        qint64 bytesAvailable = -1;   // free space when the staging began; -1 when unknown
    };

    bool verifyDirectory(const QString &archivePath);
    bool extensionMatches(const QString &extension) const;
    bool extractCurrent(const QString &folder, bool ignorePath);
    bool withinBounds(const FileInfo &info, const Staging &staging) const;
    bool copyCurrentEntry(const FileInfo &info, const QString &stagedPath);
    Staging *stagingFor(const QString &target);

    void *m_zip = nullptr; // minizip's unzFile
    QString m_outputFolder;
    int m_entryCount = 0; // counted when the archive was opened
    qint64 m_archiveSize = 0;
    qint64 m_unpackedBytes = 0; // declared sizes of the entries staged since the archive was opened
    std::vector<Staging> m_stagings;
    bool m_failed = false;
};
