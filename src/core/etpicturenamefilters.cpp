/*
 * Hands out one fixed list of wildcard patterns, built on the first call and shared by later ones.
 * Callers get an implicitly shared copy, so changing theirs leaves the list itself untouched.
 */
#include "core/etpicturenamefilters.h"

QStringList pictureNameFilters()
{
    static const QStringList filters = {
        QStringLiteral("*.bmp"), QStringLiteral("*.emf"), QStringLiteral("*.j2k"), QStringLiteral("*.jp2"),
        QStringLiteral("*.jpc"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpg"), QStringLiteral("*.mng"),
        QStringLiteral("*.pbm"), QStringLiteral("*.pcd"), QStringLiteral("*.pcx"), QStringLiteral("*.pgm"),
        QStringLiteral("*.png"), QStringLiteral("*.ppm"), QStringLiteral("*.tga"), QStringLiteral("*.tif"),
        QStringLiteral("*.tiff"), QStringLiteral("*.wmf"), QStringLiteral("*.xbm"), QStringLiteral("*.xpm"),
    };
    return filters;
}
