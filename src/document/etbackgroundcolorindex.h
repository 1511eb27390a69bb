#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>

class ETImage;
class ETPhotoFunTemplate;

// The page backgrounds the automatic photo book may use, filed under hue keys of 30
// degrees, with the answer to "which background suits these pictures": the filed template
// whose colour is as bright as the pictures' mean colour, among those of its hue. Made for
// one layout run; the templates belong to the registry.
class ETBackgroundColorIndex
{
public:
    // The background choice bits of the automatic photo book's options.
    enum Flag {
        White = 1,
        Black = 2,
        Subtle = 4,
        MediumBright = 8,
        Vivid = 16,
        OwnPictures = 32,
    };

    // Files the registry's templates the flags allow.
    explicit ETBackgroundColorIndex(int flags);
    // An index of the buckets as given (flags 0), for callers that choose the templates.
    explicit ETBackgroundColorIndex(const QMap<int, QList<ETPhotoFunTemplate *>> &buckets);

    int flags() const { return m_flags; }
    // The templates filed under the key, in filing order; empty for a key never filed.
    QList<ETPhotoFunTemplate *> bucket(int key) const { return m_buckets.value(key); }

    // The filed template of the colour's hue whose brightness is nearest, the first filed on
    // equal distance; null when none is filed there.
    ETPhotoFunTemplate *templateFor(const QColor &colour) const;
    // The same for the mean colour of the pictures; null for no pictures.
    ETPhotoFunTemplate *templateForImages(const QList<ETImage *> &pictures) const;

    // The hue key a colour is looked up under: hues to the nearest multiple of 30, the reds
    // just below 360 with those just above 0, greys under 0.
    static int keyFor(const QColor &colour);
    // The component-wise integer mean of the pictures' colours, opaque; black for none.
    static QColor meanColour(const QList<ETImage *> &pictures);
    // The picture's colour, computed once and kept with the picture.
    static QColor pictureColour(ETImage *picture);
    // The colour of the picture's small copy of CopySide (ETImage::smallImage), kept with the
    // picture; black, and nothing kept, without a copy (the picture may be read next time).
    static QColor keepColour(ETImage *picture, const QImage &copy);
    // The side of the small copy a picture's colour comes from.
    static constexpr int CopySide = 3;
    // The colour a template stands for: a dark grey for the black variant, else the
    // brightest colour of its preview.
    static QColor templateColour(const ETPhotoFunTemplate *photoFunTemplate);
    // The brightest of the nine pixels of the picture scaled to 3 x 3, the first visited
    // (column by column) of equally bright ones; black for a black or empty picture.
    static QColor dominantColour(const QImage &image);

    // Colour variants of the plain backgrounds.
    static constexpr int WhiteVariant = 201;
    static constexpr int BlackVariant = 212;

private:
    void fileEverywhere(ETPhotoFunTemplate *photoFunTemplate);

    int m_flags;
    QMap<int, QList<ETPhotoFunTemplate *>> m_buckets;
};
