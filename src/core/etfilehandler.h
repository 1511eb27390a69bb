#pragma once

#include "platform/jpegcodec/etexifinfo.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class ETFolderJournal;
class QProgressDialog;
struct ETWriteFailure;

// The file and folder operations many parts of the program share. Holds no state: users
// create it as a local object.
class ETFileHandler
{
public:
    virtual ~ETFileHandler() = default;

    // Saves the image through the codec (ETPegasus) as JPEG with the codec's factors, 4:2:0,
    // and the picture's EXIF facts (written with the image's own size; none for an empty
    // record), or as JPEG 2000 at quality 75 without them when the target's suffix is "j2k"
    // or "jp2". The target is replaced only by a complete file; why a write failed goes to
    // `failure` when given.
    bool saveQImageAsJPEG(const QImage &image, const QFileInfo &target, const ETExifInfo &exif = ETExifInfo(),
                          ETWriteFailure *failure = nullptr) const;
    // The bytes saveQImageAsJPEG writes to a file of that name; empty when the image cannot be
    // encoded. Any thread may encode, one at a time.
    QByteArray encodeQImage(const QImage &image, const QString &fileName, const ETExifInfo &exif = ETExifInfo()) const;

    // The target becomes a JPEG copy of the source picture: a plain copy for JPEG sources,
    // otherwise the decoded pixels as they are stored, with the EXIF facts of a JPEG, TIFF or
    // PNG source (so its orientation still tells how to turn them). Why the target could not
    // be written goes to `failure` when given; a source that cannot be read leaves it empty.
    virtual bool convertToJpeg(const QFileInfo &source, const QFileInfo &target, ETWriteFailure *failure = nullptr);

    // True when the folder exists afterwards; missing parents are created.
    bool makePath(const QString &folder) const;
    // makePath, and the folder is the owner's alone (0700): the program's records of orders
    // name the customer's address.
    bool makeOwnerOnlyPath(const QString &folder) const;

    // What a name is, a link not followed: a link of any kind is Other. A file's size goes to
    // `size` when given.
    enum class EntryKind { Missing, Folder, File, Other };
    static EntryKind entryKind(const QString &path, qint64 *size = nullptr);

    // The target becomes a hard link to the source where the file system allows one (no
    // second copy of large pictures), a copy (copyFile) otherwise, whose bytes are hashed as
    // they are written where the source's are not known, so that the copy's are known
    // (ETFileDigest::known()) as a link's are where the source's are. Why the copy failed goes
    // to `failure` when given: the target's failure, or the source that could not be read.
    bool linkOrCopy(const QString &source, const QString &target, ETWriteFailure *failure = nullptr) const;

    // Copies the file, creating the target's folder. The copy is written under a temporary
    // name beside the target and renamed over it at the end, so a failed copy leaves an
    // existing target as it was. The source is opened as the customer's pictures are
    // (openPictureFileForReading): a regular file only. The copy keeps the source's
    // permissions and modification time. Copying a file onto itself succeeds without copying.
    // A copy of a file whose bytes are known (ETFileDigest::known()) is known with them.
    // Why the copy could not be written (a full disk named as such) goes to `failure` when
    // given. `commit`, when given, is asked just before the copy takes the target's name: false
    // leaves the target as it was, the copy goes, and the answer is false.
    bool copyFile(const QFileInfo &source, const QFileInfo &target, ETWriteFailure *failure = nullptr,
                  const std::function<bool()> &commit = {}) const;

    // Writes the bytes as the file's whole content; an existing file is replaced only by the
    // complete new one. A link of that name, also one leading nowhere, is refused and never
    // written through: files with fixed names land in folders where others may place links.
    // The reason of a failure ("the disk is full" for a full disk) goes to errorText when given.
    bool writeFile(const QFileInfo &file, const QByteArray &bytes, QString *errorText = nullptr) const;
    // One file of writeFiles: its target and its whole content.
    struct FileContent
    {
        QFileInfo file;
        QByteArray bytes;
    };
    // Writes the files as writeFile does, together: each is written whole beside its target
    // first, and they go in place together or not at all (ETSafeFile::commitTogether), so that
    // a failure at any step leaves the earlier files as they were. After success the targets
    // that did not exist before go to `made`; a failure names the file in `failedFile` (the
    // journal's, when it could not take a note) and its reason in `errorText`. A journal given
    // hears of the targets before anything is written beside them; it ends with the call, and
    // a failure takes back everything it holds.
    bool writeFiles(const QList<FileContent> &files, QStringList *made = nullptr, QString *failedFile = nullptr,
                    QString *errorText = nullptr, ETFolderJournal *journal = nullptr) const;

    // The wanted file when it does not exist; otherwise the first free "base_<n>.suffix" in its
    // folder, counting on from a number the base name already ends in ("card_3" → "card_4").
    QFileInfo uniqueFileName(const QFileInfo &wanted) const;

    // Clears all write bits, or adds the owner's; nothing for a missing file.
    void setReadOnly(const QFileInfo &file, bool readOnly) const;
    // setReadOnly on every entry of the folder (not entering subfolders).
    void setDirectoryReadOnly(const QDir &folder, bool readOnly) const;

    // The file's lines joined by line feeds; empty (with a warning) when it cannot be opened.
    QString readTextFile(const QFileInfo &file) const;
    // The HTML page with every src="…" reference pointing into the page's own folder.
    QString readHtmlWithAbsolutePaths(const QFileInfo &file) const;

    // Creates the target tree (all folders at once), then copies the matching files (all
    // when nameFilters is empty), advancing the dialog per file. Folders named "CVS" and
    // links to folders are skipped. False when the user cancelled the dialog. Files that
    // could not be copied are counted in `failedFiles` when given.
    bool copyTreeWithProgress(const QString &source, const QString &target, const QStringList &nameFilters,
                              QProgressDialog *dialog, int *failedFiles = nullptr) const;
    // The preparing step: creates the target folders and counts the files to copy.
    int prepareTreeCopy(const QString &source, const QString &target, const QStringList &nameFilters) const;
    bool copyTree(const QString &source, const QString &target, const QStringList &nameFilters,
                  QProgressDialog *dialog, int *failedFiles = nullptr) const;

    // Removes the folder's files that are not write-protected (and links); subfolders stay.
    void removeFiles(const QDir &folder) const;
    // Removes the folder with everything below it: pictures even when write-protected, other
    // write-protected files stay (and with them their folders). Links are removed, never
    // followed. No file's mode changes, as a name may be a hard link to a file that lives on;
    // the folder gets the write permission its removal needs and keeps its mode if it stays.
    void removeDirectoryRecursively(const QString &path) const;

    // The document element of the XML file at the path (null when it cannot be read).
    QDomElement readXmlFileAtPath(const QString &path) const;

private:
    // copyFile; `hashed`: the bytes of a source not known are hashed as they are copied, so
    // that the copy's are known.
    bool copy(const QFileInfo &source, const QFileInfo &target, ETWriteFailure *failure,
              const std::function<bool()> &commit, bool hashed) const;
};
