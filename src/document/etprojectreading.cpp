/*
 * Gathers in one pass what the disk can tell about a project, so that no document is needed yet.
 * The complete suffix picks one of three branches. Each fills its own content member and the
 * picture folder, then hands both to a look-up that fills the pictures and photos. Members of the
 * other branches keep their defaults, so a caller has to go by the kind first.
 */
#include "document/etprojectreading.h"

#include "core/etxmlconfig.h"
#include "document/etitemfotobookloader.h"
#include "document/etitemfotobookloaderpbf.h"
#include "document/etordertextkeymap.h"
#include "document/etphotofunsvgrenderer.h"
#include "document/etprojectfile.h"

ETProjectReading ETProjectReading::read(const QFileInfo &file, Roots roots)
{
    ETProjectReading reading;
    // A file information of its own: the caller's may share what it found out with others.
    reading.file = QFileInfo(file.filePath());
    reading.exists = QFileInfo::exists(reading.file.absoluteFilePath());
    const QString suffix = reading.file.completeSuffix().toUpper();
    // The complete suffix is all that follows the first dot: "a.pbf" is an older book, but
    // "a.old.pbf" gives "OLD.PBF" and counts as a project.
    reading.kind = suffix == QLatin1String("PBF") ? OlderBook : suffix == QLatin1String("TXT") ? OrderText : Project;
    // The one who opens the project tells the user why it cannot be read.
    if (reading.kind == Project || roots == Roots::OfEveryFile)
        reading.root = readXmlTreeFileWithoutReport(reading.file, &reading.parseError);
    switch (reading.kind) {
    case OlderBook:
        reading.olderBook = readScrambledXmlFile(reading.file);
        reading.pictureFolder = ETItemFotoBookLoaderPBF::pictureFolder(reading.file);
        ETItemFotoBookLoaderPBF::lookAtPictures(reading.olderBook, reading.pictureFolder, &reading.pictures,
                                                &reading.photos);
        break;
    case OrderText:
        reading.orderText = ETOrderTextKeyMap::read(reading.file);
        reading.pictureFolder = reading.file.absoluteDir();
        ETItemFotoBookLoader::lookAtOrderTextPictures(reading.orderText, reading.pictureFolder, &reading.pictures,
                                                      &reading.photos);
        break;
    case Project:
        // Without a root there is nothing to look up: folder and lists keep their defaults.
        if (reading.root.isNull())
            break;
        reading.pictureFolder = ETItemFotoBookLoader::pictureFolder(
            reading.root, reading.file.absoluteDir(), QDir(ETProjectFile::loadSideFolderPath(reading.file)));
        ETPhotoFunSVGRenderer::lookAtPictures(reading.root, reading.pictureFolder, &reading.pictures,
                                              &reading.photos);
        break;
    }
    return reading;
}
