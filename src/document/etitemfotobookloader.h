#pragma once

#include "document/etphotofunsvgrenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

class ETPhotoFunModel;
class ETProjectPictures;
class ETXmlElement;
struct ETProjectReading;
class ETXmlWriter;
class ETProductAbstract;
class ETProductType;

// Builds and reads the root element "fotobook" of a project file with its page elements,
// and imports photo books from order text files of an older ordering program.
class ETItemFotoBookLoader
{
public:
    static ETItemFotoBookLoader *instance();

    // Areas one page takes from an order text: far beyond any real book; the rest of a page
    // past it is skipped.
    static constexpr int MaxAreasPerPage = 1000;

    ETItemFotoBookLoader(const ETItemFotoBookLoader &) = delete;
    ETItemFotoBookLoader &operator=(const ETItemFotoBookLoader &) = delete;

    // Writes the root with the product's attributes and one page element per page; listed
    // picture files stand for their pictures (see ETPhotoFunSVGRenderer::renderPage). The
    // "xlink:href" of every image written is added to writtenImages when given.
    void writeFotoBook(ETXmlWriter &writer, ETPhotoFunModel *model, const QDir &projectFolder,
                       const ETPreparedFiles *prepared, const QString &imageFolderText,
                       const ETPictureFiles *pictureFiles = nullptr, QStringList *writtenImages = nullptr);
    // Lays the model out from the product's template and reads the pages. False, with the
    // model untouched, for a null root, a file of a newer program version or a product the
    // catalogue does not have.
    bool loadFotoBook(const ETXmlElement &root, ETPhotoFunModel *model, const QDir &projectFolder,
                      const QDir &imageFolder);
    // The same for a project read beforehand: its picture files are not looked at again.
    bool loadFotoBook(const ETProjectReading &reading, ETPhotoFunModel *model);
    // The folder the pictures of the project's root are looked for in: the one "imagedir"
    // names inside the project folder, else imageFolder. Asks the disk.
    static QDir pictureFolder(const ETXmlElement &root, const QDir &projectFolder, const QDir &imageFolder);

    // An order text file of an older ordering program as a photo book. False, with the model
    // untouched, without a TYPE or without a photo-book product of that type. The book grows
    // to the file's last page as far as its product allows; the pages past that, and a cover
    // with pictures or texts in a book without covers, are named to the customer. A picture
    // whose file has not answered a look at it yet (ETImage::sizeAwaited, a share) is left
    // out as a missing one is: the file keeps no size to place it by.
    bool loadOrderFileFotoBook(const QFileInfo &file, ETPhotoFunModel *model);
    // The same for an order text read beforehand.
    bool loadOrderFileFotoBook(const ETProjectReading &reading, ETPhotoFunModel *model);
    // On any thread: looks at the picture files the order text's keys name in the folder, and
    // adds those that are there to `photos`.
    static void lookAtOrderTextPictures(const QMap<QString, QString> &keys, const QDir &folder,
                                        ETProjectPictures *pictures, QStringList *photos);
    // The customer's note on the pages first to last of an older file that the book, at its
    // largest of bookPages pages, has no room for.
    static QString pagesNotTakenText(int first, int last, int bookPages);

    // The template that builds the product's pages: the catalogue product of the type's
    // category and its template; null when either is missing.
    static ETProductAbstract *productFor(const ETProductType &type);

private:
    ETItemFotoBookLoader() = default;

    bool buildFotoBook(const ETXmlElement &root, ETPhotoFunModel *model, const QDir &projectFolder,
                       const QDir &pictureFolder, const ETProjectPictures *pictures);
    bool buildOrderTextFotoBook(const QMap<QString, QString> &keys, const QFileInfo &file, ETPhotoFunModel *model,
                                ETProjectPictures *pictures);
};
