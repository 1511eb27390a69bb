#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QTemporaryDir;

// Unpacks zip archives (minizip over zlib) onto the disk.
//
// Extraction is all or nothing: unzipCurrentFile() writes each entry into a private staging
// folder beside its target folder, and commit() moves the staged files into place only when
// every extraction since the archive was opened (or since the last commit) succeeded. Entries
// with an absolute name, a drive letter, a ".." component or a symbolic link are refused, the
// CRC of every entry is checked, and a target reached through a link that leads out of the
// target folder is refused at commit. Whatever is not committed is discarded when the archive
// is closed, another one opened or the object destroyed.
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

    // Without a path no archive is opened.
    explicit CUnzipper(const QString &archivePath = QString());
    virtual ~CUnzipper();

    CUnzipper(const CUnzipper &) = delete;
    CUnzipper &operator=(const CUnzipper &) = delete;

    // Closes an open archive (discarding what was not committed) and opens the given one. The
    // output folder becomes the archive's folder and base name: "/x/update.zip" gives "/x/update".
    bool openZip(const QString &archivePath);
    void closeZip();

    // Number of entries; 0 without archive.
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

    // Moves everything staged into the target folders. Only when every extraction since the
    // last commit succeeded; on any failure nothing changes in the targets (existing files that
    // would have been replaced are restored) and false is returned. The staging area is
    // removed either way.
    bool commit();

    // Drops everything staged so far without touching the targets.
    void discard();

private:
    struct StagedEntry {
        QString relativePath;
        bool folder = false;
    };
    struct Staging {
        QString target; // absolute path of the target folder
        std::unique_ptr<QTemporaryDir> dir;
        std::vector<StagedEntry> entries;
    };

    bool extensionMatches(const QString &extension) const;
    bool extractCurrent(const QString &folder, bool ignorePath);
    Staging *stagingFor(const QString &target);
    static bool commitStaging(Staging &staging);

    void *m_zip = nullptr; // minizip's unzFile
    QString m_outputFolder;
    std::vector<Staging> m_stagings;
    bool m_failed = false;
};
