#pragma once

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QSize>
#include <QString>

class ETImage;
class ETPhotoFunArea;
class ETPhotoFunImage;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunPageListModel;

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

    bool loadPbfFile(const QFileInfo &file, ETPhotoFunModel *model);
    // False, with the model untouched, for a wrong root or a book size without product.
    bool loadPbfFotoBook(const QDomElement &root, ETPhotoFunModel *model, const QFileInfo &file);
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
    QString loadText(const QDomElement &textElement) const;

    bool m_unsupportedPictures = false;
    bool m_picturesOutsidePage = false;
    bool m_textsMayBeCut = false;
    // The inner pages of the file past the book's last one (0 when none), and the book's
    // number of inner pages.
    int m_firstPageNotTaken = 0;
    int m_lastPageNotTaken = 0;
    int m_bookPages = 0;
    // The file being read, for the log.
    QString m_path;
};
