/*
 * Gives new DVD options a translatable default title.
 */
#include "wizard/etdvdoptions.h"

ETDVDOptions::ETDVDOptions()
    : m_title(tr("Meine Bilder"))
{
}
