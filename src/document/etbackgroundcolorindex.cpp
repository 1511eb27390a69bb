/*
 * Picks the photo book background whose brightness comes closest to that of a set of pictures,
 * among the backgrounds of a similar hue. The constructor files templates into hue buckets; a
 * lookup then averages the pictures' colours, turns the mean into a bucket key and compares the
 * brightness of the templates filed there. Pictures and template previews go through the same
 * nine-pixel sampling. A picture's colour is stored on the picture itself, so later lookups can
 * skip the sampling.
 */
#include "document/etbackgroundcolorindex.h"

#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <cstdlib>

ETBackgroundColorIndex::ETBackgroundColorIndex(int flags)
    : m_flags(flags)
{
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    if (flags & (Subtle | MediumBright | Vivid)) {
        for (ETPhotoFunTemplate *background : registry->multicolorBackgrounds()) {
            const int fading = background->backgroundFading();
            // Fading 0 is filed for Vivid, 1 for MediumBright and 2 for Subtle. The template's hue
            // is used as the key unrounded, so templateFor only finds it under a multiple of 30
            // from 0 to 330.
            const bool wanted = ((flags & Subtle) && fading == 2) || ((flags & Vivid) && fading == 0)
                || ((flags & MediumBright) && fading == 1);
            if (wanted)
                m_buckets[background->backgroundHue()].append(background);
        }
    }
    // Black goes in ahead of white, and both after the coloured backgrounds; this filing order
    // decides ties in templateFor.
    if (flags & Black)
        fileEverywhere(registry->findByMulticolorId(BlackVariant));
    if (flags & White)
        fileEverywhere(registry->findByMulticolorId(WhiteVariant));
}

ETBackgroundColorIndex::ETBackgroundColorIndex(const QMap<int, QList<ETPhotoFunTemplate *>> &buckets)
    : m_flags(0)
    , m_buckets(buckets)
{
}

void ETBackgroundColorIndex::fileEverywhere(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return;
    for (int key = 0; key < 360; key += 30)
        m_buckets[key].append(photoFunTemplate);
}

// Hue 44 gives 59 / 30 = 1 and so key 30, hue 45 gives key 60, and hue 350 gives 12 * 30 = 360,
// which wraps to 0. Qt reports hue -1 for colours without one.
int ETBackgroundColorIndex::keyFor(const QColor &colour)
{
    const int hue = colour.hsvHue();
    if (hue < 0)
        return 0;
    // Reds from 345 degrees on belong with those from 0 to 14: nothing is filed under 360.
    return ((hue + 15) / 30) * 30 % 360;
}

ETPhotoFunTemplate *ETBackgroundColorIndex::templateFor(const QColor &colour) const
{
    const auto bucket = m_buckets.constFind(keyFor(colour));
    if (bucket == m_buckets.constEnd())
        return nullptr;
    const int value = colour.value();
    ETPhotoFunTemplate *nearest = nullptr;
    // Brightness runs from 0 to 255, so the first candidate always beats this start value.
    int smallest = 10000000;
    for (ETPhotoFunTemplate *candidate : bucket.value()) {
        const int distance = std::abs(templateColour(candidate).value() - value);
        if (distance < smallest) {
            smallest = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

ETPhotoFunTemplate *ETBackgroundColorIndex::templateForImages(const QList<ETImage *> &pictures) const
{
    if (pictures.isEmpty())
        return nullptr;
    return templateFor(meanColour(pictures));
}

QColor ETBackgroundColorIndex::meanColour(const QList<ETImage *> &pictures)
{
    if (pictures.isEmpty())
        return QColor(Qt::black);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (ETImage *picture : pictures) {
        const QColor colour = pictureColour(picture);
        red += colour.red();
        green += colour.green();
        blue += colour.blue();
    }
    // The division truncates: reds of 10 and 13 give 11. A null picture adds black and still
    // counts in the divisor.
    const qint64 count = pictures.size();
    return QColor(int(red / count), int(green / count), int(blue / count), 255);
}

QColor ETBackgroundColorIndex::pictureColour(ETImage *picture)
{
    if (!picture)
        return QColor(Qt::black);
    const QColor kept = picture->backgroundColor();
    if (kept.isValid())
        return kept;
    return keepColour(picture, picture->smallImage(CopySide));
}

QColor ETBackgroundColorIndex::keepColour(ETImage *picture, const QImage &copy)
{
    if (!picture || copy.isNull())
        return QColor(Qt::black);
    const QColor colour = dominantColour(copy);
    picture->setBackgroundColor(colour);
    return colour;
}

QColor ETBackgroundColorIndex::templateColour(const ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return QColor(Qt::black);
    // The fixed grey has brightness 80, so this variant wins where 80 is the nearest value in the
    // bucket.
    if (photoFunTemplate->multicolorId() == BlackVariant)
        return QColor(QStringLiteral("#505050"));
    return dominantColour(photoFunTemplate->previewImage());
}

QColor ETBackgroundColorIndex::dominantColour(const QImage &image)
{
    QColor brightest(Qt::black);
    if (image.isNull())
        return brightest;
    const QImage samples = image.scaled(3, 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int greatest = 0;
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            const QColor sample = samples.pixelColor(x, y);
            if (sample.value() > greatest) {
                greatest = sample.value();
                brightest = sample;
            }
        }
    }
    return brightest;
}
