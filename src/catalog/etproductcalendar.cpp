/*
 * Fixes a calendar's product type at construction; typeText() can be used there because the base
 * is initialized before the members.
 */
#include "catalog/etproductcalendar.h"

ETProductCalendar::ETProductCalendar(int keyAccountId, const QString &visibleName)
    : ETProductSortedCollection(keyAccountId, visibleName)
    , m_productType(visibleName)
{
}

ETProductCalendar::ETProductCalendar(int keyAccountId, const ETXmlElement &productElement)
    : ETProductSortedCollection(keyAccountId, productElement)
    , m_productType(typeText())
{
}
