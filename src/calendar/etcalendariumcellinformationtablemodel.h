#pragma once

#include "calendar/etcalendariumcolorschema.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>

class ETCalendariumParameters;

// The kinds of cells that one calendar layout draws, a row each, for the formatting table
// of the calendar detail dialog: weekday, Saturday and Sunday dates with their headings,
// the empty heading and the calendar week when the layout shows days, the month name when
// it spells the month, the year when it shows years. The rows show no text of their own;
// their headers name the cell types.
class ETCalendariumCellInformationTableModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ETCalendariumCellInformationTableModel(const ETCalendariumParameters &parameters,
                                                    QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The cell type of each row.
    QList<int> cellTypes() const { return m_rows; }
    // The colours kept for the row's cell type; three invalid colours when none are.
    ETCalendariumCellColors cellColors(const QModelIndex &index) const;

public slots:
    void headerDataChangedDerived(Qt::Orientation orientation, int first, int last);

private:
    QMap<int, ETCalendariumCellColors> m_cellColors;
    QList<int> m_rows;
};
