#pragma once

#include "document/etprojectpictures.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class ETImage;
class ETXmlElement;
class ETXmlWriter;
class ETPhotoFunArea;
class ETPhotoFunBackground;
class ETPhotoFunPage;
class ETPhotoFunPageListModel;
class ETPhotoFunTemplate;

// Prepared pictures of an order copy: the file that replaces an area's picture.
using ETPreparedFiles = QHash<const ETPhotoFunArea *, QString>;
// The pictures of a copy of a project that lie elsewhere than the document's: the file that
// stands for a picture in the copy's side folder.
using ETPictureFiles = QHash<const ETImage *, QString>;

// Writes the content of a page as its element of a project file and builds pages and
// areas back from such elements. A page element looks like an SVG drawing: a clip path the
// size of the page, and a group clipped to it that holds one group per background template
// (in ascending content type) and one group per area (in ascending z position). The
// program's own data rides on extra attributes and on the elements "text" and
// "calendararea". Only what this grammar holds is stored; everything else is rebuilt from
// the product's template on loading.
//
// Numbers are written pinned: integers in decimal, scale factors with 6 significant digits,
// z positions in the shortest form that reads back exactly. A number read that is not
// finite or does not fit an int reads as the attribute's default. The one state is the
// counter of clip-path identifiers, which keeps counting over pages and saves.
class ETPhotoFunSVGRenderer
{
public:
    static ETPhotoFunSVGRenderer *instance();
    // Test-only: the clip counter starts again at 0.
    static void resetForTests();

    ETPhotoFunSVGRenderer(const ETPhotoFunSVGRenderer &) = delete;
    ETPhotoFunSVGRenderer &operator=(const ETPhotoFunSVGRenderer &) = delete;

    // Writes the page element "svg" with its clip path, backgrounds and areas. With prepared
    // files (the order copy) every picture is written to be fitted on reading, listed areas
    // name their prepared file, and no original's path is written. Listed picture files name
    // the file of a picture in place of the picture's own.
    void renderPage(ETXmlWriter &writer, const ETPhotoFunPage *page, const QDir &folder,
                    const ETPreparedFiles *prepared = nullptr, const ETPictureFiles *pictureFiles = nullptr);

    // Between these two calls the pages belong to one document: each template's file is looked
    // up in the folders once, not once per page that shows it, a picture file read is looked
    // for once however many frames show it, and the "xlink:href" of every image written is
    // added to writtenImages when given. Picture files the document's reading looked at
    // already (`pictures`) are not looked at again. Calls may nest; the outermost gives them.
    void beginDocument(QStringList *writtenImages = nullptr, const ETProjectPictures *pictures = nullptr);
    void endDocument();

    // On any thread: looks at the picture files the pages below the root name, in the image
    // folder, as reading them will ask (their originals included), and adds the ones that are
    // there and show in a frame or background to `photos` (their facts are what building the
    // pages asks of them).
    static void lookAtPictures(const ETXmlElement &root, const QDir &imageFolder, ETProjectPictures *pictures,
                               QStringList *photos);

    // The group of the background's template of one content type. An empty part of the
    // template's picture is written as scale(1,1) translate(0,0). With prepared files (the
    // order copy) the picture is named by the template's file name, not by a local path.
    void renderBackground(ETXmlWriter &writer, const ETPhotoFunBackground *background, int contentType,
                          const QDir &folder, const ETPreparedFiles *prepared = nullptr);
    void renderArea(ETXmlWriter &writer, const ETPhotoFunArea *area, const QDir &folder,
                    const ETPreparedFiles *prepared = nullptr, const ETPictureFiles *pictureFiles = nullptr);

    // Applies the page's templates from the element, then replaces the page's areas by the
    // element's. A missing element empties the page and changes no template.
    void readPageFromSvg(const ETXmlElement &pageElement, ETPhotoFunPageListModel *pageList, ETPhotoFunPage *page,
                         const QDir &projectFolder, const QDir &imageFolder);
    // A new area from an area group with its change notification off, or null for an empty
    // clip rectangle, an unknown type or a missing picture file. A picture whose file has not
    // answered a look at it yet (ETImage::sizeAwaited, a share) is placed with the size it was
    // saved with, which it keeps on the window's thread until its file has told its own: the
    // placement stays as saved.
    ETPhotoFunArea *createArea(const ETXmlElement &group, ETPhotoFunPage *page, const QDir &imageFolder);

    // The content-type attribute of a background group; empty for a value outside the ten.
    static QString contentTypeAttribute(int contentType);

    // Transform readers: "translate(x,y)", "rotate(a,...)" and "scale(s,...)" of the
    // element's "transform".
    static QPoint parseTranslate(const ETXmlElement &element);
    static double parseRotate(const ETXmlElement &element);
    static double parseScale(const ETXmlElement &element);

private:
    ETPhotoFunSVGRenderer() = default;

    // A "clipPath" with the next identifier and its "rect"; the identifier.
    int writeClipPath(ETXmlWriter &writer, int width, int height);
    // Starts a "g" clipped by the clip path of that identifier; the caller ends it.
    static void startClipGroup(ETXmlWriter &writer, int id);
    void writeImage(ETXmlWriter &writer, const QString &href, const QString &master, const QSize &pixelSize,
                    bool useABK, const char *onSpread = nullptr);
    void renderPictureGroup(ETXmlWriter &writer, const ETPhotoFunArea *area, const QDir &folder,
                            const ETPreparedFiles *prepared, const ETPictureFiles *pictureFiles);
    static QRect readClipRect(const ETXmlElement &clipPath);
    ETPhotoFunArea *createImageArea(const ETXmlElement &content, ETPhotoFunPage *page, const QRect &rect,
                                    double angle, const QDir &imageFolder);
    ETPhotoFunArea *createImageBackgroundArea(const ETXmlElement &content, ETPhotoFunPage *page,
                                              const QDir &imageFolder);
    ETPhotoFunArea *createTextArea(const ETXmlElement &content, ETPhotoFunPage *page, const QRect &rect,
                                   double angle);
    ETPhotoFunArea *createCalendarArea(const ETXmlElement &content, ETPhotoFunPage *page, const QRect &rect,
                                       double angle);
    ETPhotoFunArea *createDummyArea(ETPhotoFunPage *page, const QRect &rect, double angle);
    // The registered picture of the file named by the image's "xlink:href" in the image
    // folder, with the original its "xlink:href-master" names; null when the file is missing.
    ETImage *pictureOf(const ETXmlElement &image, const QDir &imageFolder, const char *reader);
    // The picture's size as the image element's reading takes it (see createArea).
    static QSize pictureSize(ETImage *picture, const ETXmlElement &image);

    // The template's file as renderBackground writes it, from the document's lookups.
    QString templateFilePath(const ETPhotoFunTemplate *photoFunTemplate);
    // QFileInfo::isFile(), asked once per path within a document (ETProjectPictures).
    bool isFile(const QFileInfo &file);

    int m_clipCounter = 0;
    int m_documentDepth = 0;
    QHash<const ETPhotoFunTemplate *, QString> m_templateFiles;
    ETProjectPictures m_pictures;
    QStringList *m_writtenImages = nullptr;
};
