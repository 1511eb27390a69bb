/*
 * Binds the shared schema list to "calendar_layout.xml"; instance() obtains the process-wide list
 * through the base's loadedOnce.
 */
#include "calendar/etcalendariumlayoutschemalistmodel.h"

ETCalendariumLayoutSchemaListModel *ETCalendariumLayoutSchemaListModel::instance()
{
    return loadedOnce<ETCalendariumLayoutSchemaListModel>();
}

ETCalendariumLayoutSchemaListModel::ETCalendariumLayoutSchemaListModel(QObject *parent)
    : ETCalendariumSchemaListModel(QStringLiteral("calendar_layout.xml"), parent)
{
}
