#include "templates/etphotofuntemplateconfig.h"

ETPhotoFunTemplateConfig::ETPhotoFunTemplateConfig(int hue, int fading)
    : m_hue(hue)
    , m_fading(fading)
{
}
