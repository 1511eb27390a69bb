#pragma once

#include "calendar/etcalendariumlayoutschema.h"
#include "calendar/etcalendariumschemalistmodel.h"

// The layout schemas of "calendar_layout.xml" in file order, read once and kept for the
// whole process.
class ETCalendariumLayoutSchemaListModel : public ETCalendariumSchemaListModel<ETCalendariumLayoutSchema>
{
    Q_OBJECT

public:
    // The program's list, read from the resource directory on first use.
    static ETCalendariumLayoutSchemaListModel *instance();

    // An empty list; readFile fills it.
    explicit ETCalendariumLayoutSchemaListModel(QObject *parent = nullptr);
};
