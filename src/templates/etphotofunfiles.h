#pragma once

#include "core/etxmltree.h"

#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// The files of the photo-product folders ("categories", "themes", "templates",
// "thumbnails", "decorations"): each folder is the shipped one below the resource directory
// together with the per-user one below the per-user data directory, a per-user file
// replacing a shipped file of the same name. Package and theme files arrive by download,
// so every name they carry is checked before it is joined to a folder, and every file is
// read within fixed bounds.
class ETPhotoFunFiles
{
public:
    // Bounds of the readers; past one, the file is refused with one log line.
    static constexpr qint64 MaxXmlBytes = 8 * 1024 * 1024;
    static constexpr int MaxXmlDepth = 32;
    static constexpr int MaxXmlElements = 250000;
    static constexpr int MaxListedFiles = 1000;
    static constexpr int MaxPictureSide = 16384;
    static constexpr qint64 MaxPicturePixels = 64 * 1024 * 1024;

    // "<resources>/photofun/<sub>" and the per-user "photofun/<sub>" (created when missing).
    static QString shippedDirectory(const QString &sub);
    static QString userDirectory(const QString &sub);

    // The regular files "*.xml" and "*.XML" of both folders, in name order, each name once:
    // the per-user file where both folders have one.
    static QList<QFileInfo> listXmlFiles(const QString &sub);

    // "\" becomes "/" and a leading "../funproducts/" of older packages is dropped.
    static QString cleanName(const QString &name);
    // A cleaned name that stays inside any folder it is joined to: not empty, not
    // absolute, no ".." part.
    static bool isSafeName(const QString &cleanedName);
    // Logs the refusal of a name read from `source` and answers whether it was safe.
    static bool checkName(const QString &name, const QString &source);

    // The file of a name inside a folder: an invalid file info when the name is unsafe, or
    // when the file exists but lies outside the folder (through a link) or is no regular
    // file. A safe name of a missing file gives that missing file.
    static QFileInfo resolveIn(const QString &directory, const QString &name);
    // The same in a photo-product folder: the per-user file when it exists, else the
    // shipped one.
    static QFileInfo resolve(const QString &sub, const QString &name);

    // Root element of an XML file within the bounds above, or a null element. Unreadable
    // and malformed files are reported as every configuration file is.
    static QDomElement readXml(const QFileInfo &file);
    // The same as the program's read-only tree.
    static ETXmlElement readXmlTree(const QFileInfo &file);

    // A picture file within the bounds above, scaled down to fit `fitInto` when that is
    // valid; a null image when the file is missing, unreadable or too large.
    static QImage readPicture(const QFileInfo &file, const QSize &fitInto = QSize());
};
