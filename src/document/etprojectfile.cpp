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
    const QDomElement root = readXmlFileWithoutReport(file);
    if (root.isNull() || root.tagName() != QLatin1String("fotobook"))
        return pictures;
    const QString folder = sideFolderPath(file);
    const QDomNodeList images = root.elementsByTagName(QStringLiteral("image"));
    for (int i = 0; i < images.size(); ++i) {
        const QString href = images.at(i).toElement().attribute(QStringLiteral("xlink:href"));
        if (href.isEmpty())
            continue;
        // Only a name that lies directly in the side folder, without any way out of it.
        const QFileInfo picture(QDir::cleanPath(file.absoluteDir().filePath(href)));
        if (picture.absolutePath() == folder)
            pictures.insert(picture.absoluteFilePath());
    }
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
