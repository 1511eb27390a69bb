#pragma once

#include "calendar/etcalendariumcolorschema.h"

#include <QAbstractListModel>
#include <QList>

// The colour schemas of "calendar_schema.xml" in file order, read once and kept for the
// whole process. Also the item model of the schema choosers, which show each schema's
// name in its own weekday colours.
class ETCalendariumColorSchemaListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The program's list, read from the resource directory on first use.
    static ETCalendariumColorSchemaListModel *instance();

    // An empty list; readFile fills it.
    explicit ETCalendariumColorSchemaListModel(QObject *parent = nullptr);
    ~ETCalendariumColorSchemaListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The first schema of exactly that (translated) name; null when there is none.
    const ETCalendariumColorSchema *findSchema(const QString &name) const;
    int indexOfSchema(const QString &name) const;
    const ETCalendariumColorSchema *schemaAt(int row) const { return m_schemas.at(row); }
    // The weekday background, or the day-of-week one when the weekday's is transparent.
    QColor schemaBackground(int row) const;
    // The weekday text colour; black when it is transparent.
    QColor schemaTextColor(int row) const;
    // Text and background alike, or white text on no background.
    bool isTextInvisible(int row) const;

    // Reads "calendar_schema.xml" of the resource directory.
    void load();
    // Reads one schema file into the list; a later element of a known name is merged into
    // the schema of that name.
    void readFile(const QString &path);

private:
    QList<ETCalendariumColorSchema *> m_schemas;
};
