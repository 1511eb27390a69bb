#pragma once

#include "document/etprojectpictures.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QSize>
#include <QString>
#include <QStringList>

class ETImage;
class ETPhotoFunArea;
class ETPhotoFunImage;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunPageListModel;
struct ETProjectReading;

// Imports the photo-book definition files (".pbf") of an older photo-book editor: a
// scrambled XML document with the root "photobook_def", one "page_def" per spread and in it
// the print areas with their photos and labels; the pictures lie in "<base>-Dateien" beside
// the file. What cannot be taken over is collected in three flags and the pages the book has
// no room for, and summed up for the user at the end.
class ETItemFotoBookLoaderPBF
{
public:
    static ETItemFotoBookLoaderPBF *instance();

    // Areas one page takes from a file: far beyond any real book; the rest of a page past it
    // is skipped.
    static constexpr int MaxAreasPerPage = 1000;

    ETItemFotoBookLoaderPBF(const ETItemFotoBookLoaderPBF &) = delete;
    ETItemFotoBookLoaderPBF &operator=(const ETItemFotoBookLoaderPBF &) = delete;

    // The book of a file read beforehand (ETProjectReading): its picture files are not looked
    // at again. A picture whose file has not answered a look at it yet (ETImage::sizeAwaited,
    // a share) is left out as a missing one is: the file keeps no size to place it by.
    bool loadPbfFile(const ETProjectReading &reading, ETPhotoFunModel *model);
    // False, with the model untouched, for a wrong root or a book size without product.
    bool loadPbfFotoBook(const QDomElement &root, ETPhotoFunModel *model, const QFileInfo &file);
    // The folder the pictures of the file lie in: "<base>-Dateien" beside it.
    static QDir pictureFolder(const QFileInfo &file);
    // On any thread: looks at the picture files the book's photos name, as reading them will
    // ask, and adds those that a photo takes to `photos`.
    static void lookAtPictures(const QDomElement &root, const QDir &pictureFolder, ETProjectPictures *pictures,
                               QStringList *photos);
    // One spread from the page index on; the index moves on to the next spread (0 to 3,
    // then by 2).
    bool loadPbfFotoPage(const QDomElement &pageDef, ETPhotoFunPageListModel *pageList, int &pageIndex,
                         const QDir &pictureFolder);

    bool unsupportedPictures() const { return m_unsupportedPictures; }
    bool picturesOutsidePage() const { return m_picturesOutsidePage; }
    bool textsMayBeCut() const { return m_textsMayBeCut; }
    // The summary shown at the end of an import; empty when no flag is set and every page
    // found its place.
    QString summaryText() const;

private:
    ETItemFotoBookLoaderPBF() = default;

    bool loadPrintDef(const QDomElement &printDef, ETPhotoFunPageListModel *pageList, int pageIndex,
                      const QSize &spreadSize, const QDir &pictureFolder);
    ETPhotoFunArea *loadPictureDef(const QDomElement &pictureDef, ETPhotoFunPage *page, const QPoint &offset,
                                   const QDir &pictureFolder);
    void loadPhotoDef(const QDomElement &photoDef, ETPhotoFunImage *area, const QSize &frameSize,
                      const QDir &pictureFolder);
    ETPhotoFunArea *loadLabelDef(const QDomElement &labelDef, ETPhotoFunPage *page, const QPoint &offset);
    void loadBackgroundPhotoDef(const QDomElement &photoDef, ETPhotoFunPage *page);
    ETImage *loadFileElement(const QDomElement &fileElement, const QDir &pictureFolder);
    // The picture file a "file" element stands for: its file in the folder, else its original
    // where that is an absolute path of a picture file; empty for none, and `unsupported` set
    // for a name no loader reads.
    static QString pictureFileOf(const QDomElement &fileElement, const QDir &pictureFolder,
                                 ETProjectPictures *pictures, bool *unsupported);
    bool loadPbfFotoBook(const QDomElement &root, ETPhotoFunModel *model, const QFileInfo &file,
                         const ETProjectPictures &pictures);
    QString loadText(const QDomElement &textElement) const;

    bool m_unsupportedPictures = false;
    bool m_picturesOutsidePage = false;
    bool m_textsMayBeCut = false;
    // The inner pages of the file past the book's last one (0 when none), and the book's
    // number of inner pages.
    int m_firstPageNotTaken = 0;
    int m_lastPageNotTaken = 0;
    int m_bookPages = 0;
    // The file being read, for the log, and its picture files as looked at.
    QString m_path;
    ETProjectPictures m_pictures;
};
