#pragma once

#include "document/etphotofunrenderhints.h"

#include <QCoreApplication>
#include <QPixmap>

class ETPhotoFunArea;
class ETPhotoFunAreaList;
class ETPhotoFunPage;
class QPainter;

// Paints areas with a QPainter: pictures cropped to their frames, placeholders of empty
// frames, rich texts and calendar grids (made at 200 dots per inch and scaled, so that
// they look the same at every zoom), placeholder areas; texts and grids also as vector
// drawings for PDF. Over the contents it paints the editor's decorations: quality
// warnings, highlight and selection frames with their handles, labels and the frame of an
// image background being edited. On screen it keeps what pictures and texts drew, as
// device pixels for each area and size, and puts them down again until what they came
// from changes; print passes draw afresh. The scale is device pixels per area unit (tenth
// of a millimetre).
class ETPhotoFunAreaRenderer
{
    Q_DECLARE_TR_FUNCTIONS(ETPhotoFunAreaRenderer)

public:
    // The render flags read here; the page renderer sets others of its own.
    enum RenderFlag {
        // "Ihr Bild" and "Ihr Text" on empty image, image-background and text areas, and on
        // texts that hold only a placeholder. Without it such texts draw nothing.
        DrawPlaceholders = 4,
        // Pictures in full resolution instead of the 500 x 500 size class.
        FullResolution = 32,
        // Pictures loaded past the cache (print) instead of queued.
        Uncached = 256,
    };

    ETPhotoFunAreaRenderer() = delete;

    // One area at the painter's origin, in its unrotated frame (the caller translates and
    // rotates); the painter is restored afterwards.
    static void render(QPainter *painter, ETPhotoFunArea *area, double scale, ETPhotoFunRenderHints hints,
                       int flags);
    // The areas of the types in the mask that reach into the page, from every page of its
    // bundle, in z order; image backgrounds only where they lie on the page.
    static void renderPageAreas(QPainter *painter, ETPhotoFunPage *page, double scale, ETPhotoFunRenderHints hints,
                                int flags, int mask);
    // The texts and calendar grids of the list drawn straight onto the painter (vector
    // output for PDF), in z order; a text that only holds a placeholder ("Ihr Text",
    // "-- Ihr Text --") is left out.
    static void renderTextAreas(QPainter *painter, ETPhotoFunPage *page, const ETPhotoFunAreaList &areas,
                                double scale);

    // To the area's top-left corner on the page being drawn (the area may lie on another
    // page of the bundle), scaled and rounded.
    static void translateToArea(QPainter *painter, const ETPhotoFunArea *area, double scale, ETPhotoFunPage *page);
    // Turns the painter by the area's rotation about the centre of its scaled frame.
    static void rotateAboutCentre(QPainter *painter, const ETPhotoFunArea *area, double scale);
    static void unrotateAboutCentre(QPainter *painter, const ETPhotoFunArea *area, double scale);

    // The decorations of one area in its frame, placed as for render(). Screen only.
    static void renderDecorations(QPainter *painter, ETPhotoFunArea *area, double scale, ETPhotoFunRenderHints hints);
    // The decorations of every area reaching into the page, then the frame of an image
    // background being edited.
    static void renderPageDecorations(QPainter *painter, ETPhotoFunPage *page, double scale,
                                      ETPhotoFunRenderHints hints);
    // "icons/status/warning.png" no higher than the height, made once per height.
    static QPixmap qualityWarningPixmap(int height);
    // The area's label, upright and on white, when its frame is wider than 36 pixels.
    static void renderLabel(QPainter *painter, const ETPhotoFunArea *area, double scale);
};
