#include "templates/etphotofunfiles.h"

#include "core/etconfiggeneral.h"
#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "core/etregularfile.h"
#include "core/etuserreport.h"
#include "core/etxmlbounds.h"
#include "items/etimageloader.h"
#include "platform/imaging/etpictureheader.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMap>

namespace {

const QLatin1StringView photoFunLegacyPrefix("../funproducts/");

void logPhotoFunRefusal(const QString &path, const QString &reason)
{
    qWarning().noquote() << QStringLiteral("%1: %2, nicht gelesen").arg(ETNameAlias::shownPath(path), reason);
}

} // namespace

QString ETPhotoFunFiles::shippedDirectory(const QString &sub)
{
    return ETPlatformIndependent::resourceDirectory() + QStringLiteral("/photofun/") + sub;
}

QString ETPhotoFunFiles::userDirectory(const QString &sub)
{
    return ETConfigGeneral::photofunDirectory(sub).absolutePath();
}

QList<QFileInfo> ETPhotoFunFiles::listXmlFiles(const QString &sub)
{
    // Name order rather than the file system's, so that templates come in the same order
    // on every machine.
    QMap<QString, QFileInfo> byName;
    for (const QString &directory : {shippedDirectory(sub), userDirectory(sub)}) {
        const QFileInfoList entries = QDir(directory).entryInfoList(
            {QStringLiteral("*.xml"), QStringLiteral("*.XML")}, QDir::Files, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.isFile())
                byName.insert(entry.fileName(), entry);
        }
    }
    QList<QFileInfo> files = byName.values();
    if (files.size() > MaxListedFiles) {
        qWarning().noquote() << QStringLiteral("photofun/%1: mehr als %2 Dateien, nur die ersten werden gelesen")
                                    .arg(sub)
                                    .arg(MaxListedFiles);
        files.resize(MaxListedFiles);
    }
    return files;
}

QString ETPhotoFunFiles::cleanName(const QString &name)
{
    QString cleaned = name;
    cleaned.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (cleaned.startsWith(photoFunLegacyPrefix))
        cleaned.remove(0, photoFunLegacyPrefix.size());
    return cleaned;
}

bool ETPhotoFunFiles::isSafeName(const QString &cleanedName)
{
    if (cleanedName.isEmpty() || cleanedName.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(cleanedName))
        return false;
    const QStringList parts = cleanedName.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

bool ETPhotoFunFiles::checkName(const QString &name, const QString &source)
{
    if (name.isEmpty() || isSafeName(cleanName(name)))
        return true;
    qWarning().noquote() << QStringLiteral("%1: Dateiname \"%2\" verlässt seinen Ordner und wird nicht verwendet")
                                .arg(source, name);
    return false;
}

QFileInfo ETPhotoFunFiles::resolveIn(const QString &directory, const QString &name)
{
    const QString cleaned = cleanName(name);
    if (!isSafeName(cleaned) || directory.isEmpty())
        return QFileInfo();
    const QFileInfo info(QDir::cleanPath(directory + QLatin1Char('/') + cleaned));
    if (!info.exists() && !info.isSymLink())
        return info;
    if (!info.isFile())
        return QFileInfo();
    // A link inside the folder may point anywhere; only what really lies inside counts.
    const QString canonicalDirectory = QFileInfo(directory).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    if (canonicalDirectory.isEmpty() || !canonical.startsWith(canonicalDirectory + QLatin1Char('/')))
        return QFileInfo();
    return info;
}

QFileInfo ETPhotoFunFiles::resolve(const QString &sub, const QString &name)
{
    if (!isSafeName(cleanName(name)))
        return QFileInfo();
    const QFileInfo own = resolveIn(userDirectory(sub), name);
    // An empty answer for a safe name is a per-user file that was refused: no fall-back.
    if (own.filePath().isEmpty() || own.exists())
        return own;
    return resolveIn(shippedDirectory(sub), name);
}

namespace {

// The file parsed into a DOM or, with tree set, into the read-only tree; every refusal and
// parse error is logged, and the result is then not Parsed.
ETXmlParseResult photoFunReadXml(const QFileInfo &file, bool tree)
{
    const QString path = file.absoluteFilePath();
    // Read through the regular-file check, which looks at the opened file again, so that a
    // file swapped for a link to a device after it was listed is still refused.
    QByteArray bytes;
    const ETRegularFile::Status status = ETRegularFile::read(path, ETPhotoFunFiles::MaxXmlBytes, bytes);
    if (status == ETRegularFile::Missing || status == ETRegularFile::CannotOpen) {
        qWarning().noquote() << QStringLiteral("Achtung: konnte Datei %1 nicht öffnen").arg(path);
        return ETXmlParseResult();
    }
    if (status == ETRegularFile::NotRegular) {
        logPhotoFunRefusal(path, QStringLiteral("keine reguläre Datei"));
        return ETXmlParseResult();
    }
    if (status == ETRegularFile::TooLarge) {
        logPhotoFunRefusal(path, QStringLiteral("größer als %1 Bytes").arg(ETPhotoFunFiles::MaxXmlBytes));
        return ETXmlParseResult();
    }
    // Tighter nesting and element limits than the program's common bounds, which still
    // refuse entity declarations and elements with an absurd number of attributes.
    ETXmlLimits limits;
    limits.maxDepth = ETPhotoFunFiles::MaxXmlDepth;
    limits.maxElements = ETPhotoFunFiles::MaxXmlElements;
    ETXmlParseResult parsed = tree ? parseBoundedXmlTree(bytes, limits) : parseBoundedXml(bytes, limits);
    if (parsed.status == ETXmlParseResult::Refused) {
        if (parsed.limit == ETXmlParseResult::DepthLimit)
            logPhotoFunRefusal(path, QStringLiteral("tiefer als %1 Ebenen").arg(ETPhotoFunFiles::MaxXmlDepth));
        else if (parsed.limit == ETXmlParseResult::ElementLimit)
            logPhotoFunRefusal(path, QStringLiteral("mehr als %1 Elemente").arg(ETPhotoFunFiles::MaxXmlElements));
        else
            logPhotoFunRefusal(path, parsed.refusal);
        return parsed;
    }
    if (parsed.status == ETXmlParseResult::Malformed) {
        qWarning().noquote() << QStringLiteral("Error parsing %1, line %2, column %3: %4")
                                    .arg(ETNameAlias::shownPath(path), QString::number(parsed.errorLine),
                                         QString::number(parsed.errorColumn), parsed.errorMessage);
        ETUserReport::xmlError(path, parsed.errorLine, parsed.errorColumn, parsed.errorMessage);
    }
    return parsed;
}

} // namespace

QDomElement ETPhotoFunFiles::readXml(const QFileInfo &file)
{
    return photoFunReadXml(file, false).document.documentElement();
}

ETXmlElement ETPhotoFunFiles::readXmlTree(const QFileInfo &file)
{
    return photoFunReadXml(file, true).tree;
}

QImage ETPhotoFunFiles::readPicture(const QFileInfo &file, const QSize &fitInto)
{
    if (file.filePath().isEmpty())
        return QImage();
    const QString path = file.absoluteFilePath();
    const QFileInfo info(path);
    if (!info.exists())
        return QImage();
    if (!info.isFile()) {
        logPhotoFunRefusal(path, QStringLiteral("keine reguläre Datei"));
        return QImage();
    }
    const QSize size = ETPictureHeader::storedSize(path);
    if (size.isValid()
        && (size.width() > MaxPictureSide || size.height() > MaxPictureSide
            || qint64(size.width()) * size.height() > MaxPicturePixels)) {
        logPhotoFunRefusal(path, QStringLiteral("Bild größer als %1 x %1 Pixel").arg(MaxPictureSide));
        return QImage();
    }
    const bool fits = !fitInto.isValid() || (size.isValid() && size.width() <= fitInto.width()
                                             && size.height() <= fitInto.height());
    // A picture too large for the box is reduced while decoding by the thumbnail loaders.
    QImage image = fits ? ETImageLoader::load(info) : ETImageLoader::loadThumbnail(info, fitInto);
    if (image.isNull())
        return image;
    if (fitInto.isValid() && (image.width() > fitInto.width() || image.height() > fitInto.height()))
        image = image.scaled(fitInto, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
