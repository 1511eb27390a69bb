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
    if (suffix == QLatin1String("PBF")) {
        reading.kind = OlderBook;
        reading.olderBook = readScrambledXmlFile(reading.file);
        reading.pictureFolder = ETItemFotoBookLoaderPBF::pictureFolder(reading.file);
        ETItemFotoBookLoaderPBF::lookAtPictures(reading.olderBook, reading.pictureFolder, &reading.pictures,
                                                &reading.photos);
    } else if (suffix == QLatin1String("TXT")) {
        reading.kind = OrderText;
        if (roots == Roots::OfEveryFile)
            reading.root = readXmlTreeFileWithoutReport(reading.file, &reading.parseError);
        reading.orderText = ETOrderTextKeyMap::read(reading.file);
        reading.pictureFolder = reading.file.absoluteDir();
        ETItemFotoBookLoader::lookAtOrderTextPictures(reading.orderText, reading.pictureFolder, &reading.pictures,
                                                      &reading.photos);
    } else {
        // The one who opens the project tells the user why it cannot be read.
        reading.root = readXmlTreeFileWithoutReport(reading.file, &reading.parseError);
        if (reading.root.isNull())
            return reading;
        reading.pictureFolder = ETItemFotoBookLoader::pictureFolder(
            reading.root, reading.file.absoluteDir(), QDir(ETProjectFile::loadSideFolderPath(reading.file)));
        ETPhotoFunSVGRenderer::lookAtPictures(reading.root, reading.pictureFolder, &reading.pictures,
                                              &reading.photos);
    }
    return reading;
}
