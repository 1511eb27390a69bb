#include "templates/ettheme.h"

ETTheme::ETTheme(const QString &id)
    : m_id(id.toLower())
{
}

ETTheme::~ETTheme() = default;
