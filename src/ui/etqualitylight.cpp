/*
 * Loads the pictures of the levels once and swaps them on request, with -1 as the state at the
 * start.
 */
#include "ui/etqualitylight.h"

#include "core/etplatformindependent.h"

ETQualityLight::ETQualityLight(QWidget *parent)
    : QLabel(parent)
{
    const ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    for (int level = 0; level <= 4; ++level)
        m_pictures.insert(level, QPixmap(platform->resolvePath(QStringLiteral("icons/quality/%1.png").arg(level))));
    m_pictures.insert(-1, QPixmap(platform->resolvePath(QStringLiteral("icons/quality/disabled.png"))));
    setPixmap(m_pictures.value(-1));
}

void ETQualityLight::displayQuality(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    // A level without a picture, such as 5, yields a null pixmap and an empty light.
    setPixmap(m_pictures.value(level));
}
