#pragma once

#include "document/etphotofunrenderhints.h"
#include "document/etphotofunrenderoptions.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

struct ETWriteFailure;
class ETPhotoFunBackground;
class ETPhotoFunDoublePage;
class ETPhotoFunPage;
class QPainter;
class QPixmap;

// Paints one page of a photo product: the layered background and content templates, the
// areas (through the area renderer), the editing aids (grid, safety bands, selection
// frames), the page number, the barcode field and theme logo of a back cover, and the
// drawing that makes the page look like the real product (binding and gutter of a book,
// spine outline, calendar spiral, hook and hole). It serves the pages view, the
// thumbnails of the page and spread lists and the order preparation. A second pair of
// operations writes the texts and calendar grids of a page into a PDF file as vectors,
// fonts embedded.
//
// Page units are tenths of a millimetre; a scale is device pixels per page unit. The
// decoration pictures and the last composed spiral strip are kept for the whole run.
class ETPhotoFunPageRenderer
{
    Q_DECLARE_TR_FUNCTIONS(ETPhotoFunPageRenderer)

public:
    // Render flags read here; the others go on to the area renderer unchanged.
    enum RenderFlag {
        // The grid, on pages that offer it.
        PaintGrid = 1,
        // The translucent safety bands along the page's edges.
        PaintSafetyMargins = 2,
        // On-screen painting (placeholders, also for templates that are not installed, the
        // guide line at a background's outer edge); order output never sets it.
        ScreenPainting = 4,
        // No book, spine or calendar drawing around the page.
        WithoutDecoration = 64,
    };

    // Translucent fill of the safety bands and the barcode field.
    static QColor overlayColor() { return QColor(100, 100, 150, 55); }

    ETPhotoFunPageRenderer() = delete;

    // Open a painter on the image or pixmap and paint the page fitted into all of it.
    static void paintToImage(const ETPhotoFunRenderOptions &options, QImage *image, ETPhotoFunPage *page,
                             ETPhotoFunRenderHints hints, int flags);
    static void paintToPixmap(const ETPhotoFunRenderOptions &options, QPixmap *pixmap, ETPhotoFunPage *page,
                              ETPhotoFunRenderHints hints, int flags);
    // The page fitted into the rectangle of the painter.
    static void paintInRect(const ETPhotoFunRenderOptions &options, QPainter *painter, ETPhotoFunPage *page,
                            const QRect &rect, ETPhotoFunRenderHints hints, int flags);
    // Erases (0, 0, targetSize) and paints the page as large as fits, centred.
    static void paintFitted(const ETPhotoFunRenderOptions &options, QPainter *painter, ETPhotoFunPage *page,
                            const QSize &targetSize, ETPhotoFunRenderHints hints, int flags);
    // The page at the painter's origin, at the scale; a missing page paints nothing.
    static void paintPage(const ETPhotoFunRenderOptions &options, QPainter *painter, ETPhotoFunPage *page,
                          double scale, ETPhotoFunRenderHints hints, int flags);
    // Spreads: the pages side by side (stacked in upright products), left, spine, right.
    static void paintDoublePage(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                const ETPhotoFunDoublePage &doublePage, double scale, ETPhotoFunRenderHints hints,
                                int flags);
    static void paintDoublePageFitted(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                      const ETPhotoFunDoublePage &doublePage, const QSize &targetSize,
                                      ETPhotoFunRenderHints hints, int flags);
    static void paintDoublePageInRect(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                      const ETPhotoFunDoublePage &doublePage, const QRect &rect,
                                      ETPhotoFunRenderHints hints, int flags);
    static void paintDoublePageToImage(const ETPhotoFunRenderOptions &options, QImage *image,
                                       const ETPhotoFunDoublePage &doublePage, ETPhotoFunRenderHints hints, int flags);
    // One content layer of a page's background in its full form (spread pictures cut per
    // page, the page number). Nothing for a content type the background has no template of.
    static void paintBackground(QPainter *painter, ETPhotoFunBackground *background, int contentType, double scale);

    // The page's texts and calendar grids into a PDF file of A1 size, placed as the print
    // lab expects them; covers go to renderCoverToPdf. False when the file cannot be
    // written whole (why in `failure`, when given); an existing file then stays as it was.
    static bool renderToPdf(const QString &file, ETPhotoFunPage *page, ETWriteFailure *failure = nullptr);
    // The same for a cover: centred on the spread's first placeholder area, turned by -90
    // degrees when that area is at least as high as wide.
    static bool renderCoverToPdf(const QString &file, ETPhotoFunPage *page, ETWriteFailure *failure = nullptr);

    // How many spiral strips were composed since the start; for tests.
    static int spiralStripCompositions();
    // The strip of n spiral loops side by side, kept while n stays the same.
    static QImage spiralStrip(const ETPhotoFunRenderOptions &options, int count);

private:
    static void paintPageContent(const ETPhotoFunRenderOptions &options, QPainter *painter, ETPhotoFunPage *page,
                                 double scale, ETPhotoFunRenderHints hints, int flags);
    static void paintLayer(QPainter *painter, ETPhotoFunPage *page, int contentType, double scale, bool plain,
                           bool screen);
    // Stands on screen for a layer whose template is not installed.
    static void paintMissingTemplate(QPainter *painter, const ETPhotoFunPage *page, int contentType, double scale);
    static void paintPlainBackground(QPainter *painter, ETPhotoFunBackground *background, int contentType,
                                     double scale);
    static void paintFullBackground(QPainter *painter, ETPhotoFunBackground *background, int contentType,
                                    double scale, bool screen);
    static void paintGrid(QPainter *painter, ETPhotoFunPage *page, double scale);
    static void paintBarcodeAndLogo(QPainter *painter, ETPhotoFunPage *page);
    static void paintSafetyMargins(QPainter *painter, ETPhotoFunPage *page);
    static void paintDecoration(const ETPhotoFunRenderOptions &options, QPainter *painter, ETPhotoFunPage *page,
                                double scale);
    static void paintBookDrawing(QPainter *painter, const ETPhotoFunPage *page, int width, int height);
    static void paintCalendarBinding(const ETPhotoFunRenderOptions &options, QPainter *painter,
                                     ETPhotoFunPage *page, int width, int height);
    static bool writePdf(const QString &file, ETPhotoFunPage *page, bool cover, ETWriteFailure *failure);
};
