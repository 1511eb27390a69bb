#include "document/etprojectfile.h"

#include "core/etlogging.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "core/etxmlwriter.h"
#include "document/etitemfotobookloader.h"
#include "document/etitemfotobookloaderpbf.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etprojectreading.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The pictures of the project file this program wrote last, with what identified the file
// then: a save over an unchanged file need not read it again.
struct ProjectFilePictures
{
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;
    QSet<QString> pictures;
};

QMutex projectFilePicturesMutex;
ProjectFilePictures projectFileLastPictures;

ProjectFilePictures projectFileStamp(const QString &path)
{
    const QFileInfo info(path);
    ProjectFilePictures stamp;
    stamp.path = info.absoluteFilePath();
    stamp.size = info.size();
    stamp.modified = info.lastModified();
    stamp.changed = info.metadataChangeTime();
    return stamp;
}

bool projectFileSameStamp(const ProjectFilePictures &a, const ProjectFilePictures &b)
{
    return a.path == b.path && a.size == b.size && a.modified.isValid() && a.modified == b.modified
        && a.changed == b.changed;
}

// The side-folder file a picture's "xlink:href" names, or an empty text: only a name that lies
// directly in the side folder, without any way out of it.
QString projectFileSidePicture(const QDir &projectFolder, const QString &sideFolder, const QString &href)
{
    if (href.isEmpty())
        return QString();
    // The project folder is absolute, so the cleaned name is too: its folder part is all
    // before the last "/".
    const QString picture = QDir::cleanPath(projectFolder.filePath(href));
    const qsizetype slash = picture.lastIndexOf(QLatin1Char('/'));
    return slash > 0 && QStringView(picture).first(slash) == sideFolder ? picture : QString();
}


} // namespace

ETProjectFile *ETProjectFile::instance()
{
    static ETProjectFile *const projectFile = new ETProjectFile;
    return projectFile;
}

QString ETProjectFile::sideFolderPath(const QFileInfo &file)
{
    return file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QLatin1Char('_') + file.suffix()
        + QStringLiteral("-Dateien");
}

QString ETProjectFile::loadSideFolderPath(const QFileInfo &file)
{
    const QString folder = sideFolderPath(file);
    if (QFileInfo(folder).isDir())
        return folder;
    return file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("-Dateien");
}

bool ETProjectFile::save(const QFileInfo &file, ETPhotoFunModel *model, const ETPreparedFiles *prepared,
                         const QString &imageFolderText, const ETPictureFiles *pictureFiles,
                         ETWriteFailure *failure)
{
    if (!model)
        return false;
    qCDebug(lumoDocument).noquote() << file.absoluteFilePath();
    // About 600 bytes an area; the buffer grows when a book needs more.
    qsizetype areas = 0;
    for (const ETPhotoFunPage *page : model->pages())
        areas += page->areas().size();
    ETXmlWriter writer(1024 + 1024 * model->pages().size() + 640 * areas);
    QStringList images;
    ETItemFotoBookLoader::instance()->writeFotoBook(writer, model, file.absoluteDir(), prepared, imageFolderText,
                                                    pictureFiles, &images);
    if (!saveXmlBytes(writer.finish(), file, failure))
        return false;
    ProjectFilePictures written = projectFileStamp(file.absoluteFilePath());
    const QDir projectFolder = file.absoluteDir();
    const QString sideFolder = sideFolderPath(file);
    for (const QString &href : std::as_const(images)) {
        const QString picture = projectFileSidePicture(projectFolder, sideFolder, href);
        if (!picture.isEmpty())
            written.pictures.insert(picture);
    }
    QMutexLocker lock(&projectFilePicturesMutex);
    projectFileLastPictures = written;
    return true;
}

QSet<QString> ETProjectFile::sideFolderPictures(const QFileInfo &file)
{
    QSet<QString> pictures;
    if (!file.isFile() || file.isSymLink())
        return pictures;
    const QString folder = sideFolderPath(file);
    const QDir projectFolder = file.absoluteDir();
    {
        // A file as this program wrote it last is not read again.
        const ProjectFilePictures stamp = projectFileStamp(file.absoluteFilePath());
        QMutexLocker lock(&projectFilePicturesMutex);
        if (projectFileSameStamp(stamp, projectFileLastPictures))
            return projectFileLastPictures.pictures;
    }
    // Any other file is read with a stream reader, which finds the pictures without building
    // the document's tree.
    bool project = false;
    const bool read = streamXmlFileWithoutReport(file, [&](QXmlStreamReader &reader) {
        if (!reader.readNextStartElement() || reader.qualifiedName() != QLatin1String("fotobook"))
            return;
        project = true;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.qualifiedName() != QLatin1String("image"))
                continue;
            const QString picture = projectFileSidePicture(
                projectFolder, folder, reader.attributes().value(QLatin1String("xlink:href")).toString());
            if (!picture.isEmpty())
                pictures.insert(picture);
        }
    });
    if (!read || !project)
        return QSet<QString>();
    return pictures;
}

bool ETProjectFile::load(const QFileInfo &file, ETPhotoFunModel *model)
{
    if (!model)
        return false;
    return load(ETProjectReading::read(file), model);
}

bool ETProjectFile::load(const ETProjectReading &reading, ETPhotoFunModel *model)
{
    if (!model)
        return false;
    switch (reading.kind) {
    case ETProjectReading::OlderBook:
        return ETItemFotoBookLoaderPBF::instance()->loadPbfFile(reading, model);
    case ETProjectReading::OrderText:
        return ETItemFotoBookLoader::instance()->loadOrderFileFotoBook(reading, model);
    case ETProjectReading::Project:
        break;
    }
    if (reading.root.isNull()) {
        qWarning().noquote()
            << QStringLiteral("Could not open config file: %1").arg(reading.file.absoluteFilePath());
        model->setLoadFailure(ETPhotoFunModel::FileUnreadable);
        return false;
    }
    return ETItemFotoBookLoader::instance()->loadFotoBook(reading, model);
}
