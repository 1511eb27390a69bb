#include "document/etprojectfile.h"

#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "document/etitemfotobookloader.h"
#include "document/etitemfotobookloaderpbf.h"
#include "document/etphotofunmodel.h"

#include <QDebug>
#include <QDir>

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
                         const QString &imageFolderText, const ETPictureFiles *pictureFiles)
{
    if (!model)
        return false;
    qDebug().noquote() << file.absoluteFilePath();
    QDomDocument document;
    ETItemFotoBookLoader::instance()->writeFotoBook(document, model, file.absoluteDir(), prepared, imageFolderText,
                                                    pictureFiles);
    return saveXmlDocument(document, file);
}

QSet<QString> ETProjectFile::sideFolderPictures(const QFileInfo &file)
{
    QSet<QString> pictures;
    if (!file.isFile() || file.isSymLink())
        return pictures;
    // Every save reads the file it replaces; a stream reader finds the pictures without
    // building the document's tree.
    const QString folder = sideFolderPath(file);
    const QDir projectFolder = file.absoluteDir();
    bool project = false;
    const bool read = streamXmlFileWithoutReport(file, [&](QXmlStreamReader &reader) {
        if (!reader.readNextStartElement() || reader.qualifiedName() != QLatin1String("fotobook"))
            return;
        project = true;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.qualifiedName() != QLatin1String("image"))
                continue;
            const QString href = reader.attributes().value(QLatin1String("xlink:href")).toString();
            if (href.isEmpty())
                continue;
            // Only a name that lies directly in the side folder, without any way out of it.
            const QFileInfo picture(QDir::cleanPath(projectFolder.filePath(href)));
            if (picture.absolutePath() == folder)
                pictures.insert(picture.absoluteFilePath());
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
    const QString suffix = file.completeSuffix().toUpper();
    if (suffix == QLatin1String("PBF"))
        return ETItemFotoBookLoaderPBF::instance()->loadPbfFile(file, model);
    if (suffix == QLatin1String("TXT"))
        return ETItemFotoBookLoader::instance()->loadOrderFileFotoBook(file, model);

    // The one who opens the project tells the user why it cannot be read.
    const QDomElement root = readXmlFileWithoutReport(file);
    if (root.isNull()) {
        qWarning().noquote() << QStringLiteral("Could not open config file: %1").arg(file.absoluteFilePath());
        model->setLoadFailure(ETPhotoFunModel::FileUnreadable);
        return false;
    }
    return ETItemFotoBookLoader::instance()->loadFotoBook(root, model, file.absoluteDir(),
                                                          QDir(loadSideFolderPath(file)));
}
