#pragma once

#include "document/etphotofunsvgrenderer.h"

#include <QFileInfo>
#include <QSet>
#include <QString>

class ETPhotoFunModel;
struct ETProjectReading;
struct ETWriteFailure;

// The one entry for saving a designed product as a project file and loading it again. A
// project file is an XML document (".qpb", also ".qpc" and ".qpg") with a side folder beside
// it that holds the pictures: for Reise.qpb "Reise_qpb-Dateien", in older saves
// "Reise-Dateien". Files whose suffix is "pbf" or "txt" are older photo-book formats and go
// to their imports.
class ETProjectFile
{
public:
    static ETProjectFile *instance();

    ETProjectFile(const ETProjectFile &) = delete;
    ETProjectFile &operator=(const ETProjectFile &) = delete;

    // Writes the model; "imagedir" gets the image folder text, and listed picture files
    // stand for their pictures. The previous file stays as "<name>~"; false, with the
    // previous file untouched (and the reason in `failure` when given), when writing fails.
    bool save(const QFileInfo &file, ETPhotoFunModel *model, const ETPreparedFiles *prepared,
              const QString &imageFolderText, const ETPictureFiles *pictureFiles = nullptr,
              ETWriteFailure *failure = nullptr);
    // Fills the model from a project file or an older photo-book file. False, with the model
    // untouched, for a file that cannot be read, is newer than the program or names no
    // product of the catalogue.
    bool load(const QFileInfo &file, ETPhotoFunModel *model);
    // The same from the file as read beforehand (ETProjectReading): the disk is asked for
    // nothing but what a picture's size needs (ETImage::imageSize).
    bool load(const ETProjectReading &reading, ETPhotoFunModel *model);

    // The side folder of a project file: complete base name, "_", last suffix, "-Dateien".
    static QString sideFolderPath(const QFileInfo &file);
    // Where the pictures of a project file are looked for when "imagedir" does not say:
    // the side folder, or the older "<base>-Dateien" when that does not exist.
    static QString loadSideFolderPath(const QFileInfo &file);
    // The files in a project file's side folder that its pictures name; none for a file
    // that is no readable project.
    static QSet<QString> sideFolderPictures(const QFileInfo &file);

private:
    ETProjectFile() = default;
};
