#include "templates/etphotofuntemplate.h"

#include <algorithm>

ETPhotoFunTemplate::ETPhotoFunTemplate() = default;

ETPhotoFunTemplate::~ETPhotoFunTemplate() = default;

void ETPhotoFunTemplate::addAreaDefinition(const ETPhotoFunTemplateAreaDefinition &area)
{
    m_areaDefinitions.append(area);
}

void ETPhotoFunTemplate::clearAreas()
{
    m_areaDefinitions.clear();
}

int ETPhotoFunTemplate::areaCount(int type) const
{
    return int(std::count_if(m_areaDefinitions.cbegin(), m_areaDefinitions.cend(),
                             [type](const ETPhotoFunTemplateAreaDefinition &area) { return area.type() == type; }));
}

void ETPhotoFunTemplate::setNextTemplate(ETPhotoFunTemplate *next)
{
    m_nextTemplate = next;
    if (next)
        next->m_previousTemplate = this;
}
