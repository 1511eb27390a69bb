/*
 * Keeps four button pictures complete by falling back on the normal one, which therefore has to be
 * set first, as fromName() does before it loads the other states.
 */
#include "ui/etpushbuttonimages.h"

#include "core/etplatformindependent.h"
#include "core/etresourcepicture.h"

void ETPushButtonImages::setNormal(const QImage &image)
{
    normal = image;
    // Just the null pictures are filled, so a second setNormal() leaves earlier copies as they
    // are.
    if (disabled.isNull())
        disabled = image;
    if (down.isNull())
        down = image;
    if (over.isNull())
        over = image;
}

void ETPushButtonImages::setDown(const QImage &image)
{
    down = image.isNull() ? normal : image;
}

void ETPushButtonImages::setOver(const QImage &image)
{
    over = image.isNull() ? normal : image;
}

ETPushButtonImages ETPushButtonImages::fromName(const QString &name)
{
    const auto load = [&name](const char *suffix) {
        return ETResourcePicture::read(ETPlatformIndependent::instance()->resolvePath(
            QStringLiteral("icons/head/buttons/%1%2").arg(name, QLatin1String(suffix))));
    };
    ETPushButtonImages images;
    images.setNormal(load("_normal.png"));
    images.setDown(load("_down.png"));
    images.setOver(load("_over.png"));
    return images;
}
