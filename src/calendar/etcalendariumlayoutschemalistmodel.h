#pragma once

#include "calendar/etcalendariumlayoutschema.h"

#include <QAbstractListModel>
#include <QList>

// The layout schemas of "calendar_layout.xml" in file order, read once and kept for the
// whole process.
class ETCalendariumLayoutSchemaListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The program's list, read from the resource directory on first use.
    static ETCalendariumLayoutSchemaListModel *instance();

    // An empty list; readFile fills it.
    explicit ETCalendariumLayoutSchemaListModel(QObject *parent = nullptr);
    ~ETCalendariumLayoutSchemaListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The first schema of exactly that name (case counts); null when there is none.
    const ETCalendariumLayoutSchema *findSchema(const QString &name) const;
    const ETCalendariumLayoutSchema *schemaAt(int row) const { return m_schemas.at(row); }

    // Reads "calendar_layout.xml" of the resource directory.
    void load();
    // Reads one layout file into the list; a later element of a known name is merged into
    // the schema of that name, its month offset added.
    void readFile(const QString &path);

private:
    QList<ETCalendariumLayoutSchema *> m_schemas;
};
