#pragma once

#include "calendar/etcalendariumcolorschema.h"
#include "calendar/etcalendariumschemalistmodel.h"

// The colour schemas of "calendar_schema.xml" in file order, read once and kept for the
// whole process. Also the item model of the schema choosers, which show each schema's
// name in its own weekday colours.
class ETCalendariumColorSchemaListModel : public ETCalendariumSchemaListModel<ETCalendariumColorSchema>
{
    Q_OBJECT

public:
    // The program's list, read from the resource directory on first use.
    static ETCalendariumColorSchemaListModel *instance();

    // An empty list; readFile fills it.
    explicit ETCalendariumColorSchemaListModel(QObject *parent = nullptr);

    // The name, shown in the schema's weekday colours.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The weekday background, or the day-of-week one when the weekday's is transparent.
    QColor schemaBackground(int row) const;
    // The weekday text colour; black when it is transparent.
    QColor schemaTextColor(int row) const;
    // Text and background alike, or white text on no background.
    bool isTextInvisible(int row) const;
};
