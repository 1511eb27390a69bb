/*
 * Lists the kinds of calendar cell that can be formatted, one per row, as the render flags call
 * for them. The constructor fixes the rows once, as numbers; the vertical header turns a number
 * into its display name, and the colour lookup uses the same number as its key. The cells
 * themselves carry no data.
 */
#include "calendar/etcalendariumcellinformationtablemodel.h"

#include "calendar/etcalendariumparameters.h"
#include "catalog/ethumanreadable.h"

#include <QSize>

ETCalendariumCellInformationTableModel::ETCalendariumCellInformationTableModel(const ETCalendariumParameters &parameters,
                                                                               QObject *parent)
    : QAbstractListModel(parent)
{
    const int flags = parameters.renderFlags();
    // The mask includes 0x1000, so that flag alone yields these eight rows and also row 16 below,
    // while 0x10 alone yields just row 15.
    if (flags & 0x1E00)
        m_rows << 2 << 9 << 3 << 10 << 4 << 11 << 12 << 14;
    if (flags & 0x70)
        m_rows << 15;
    if (flags & 0x1000)
        m_rows << 16;
    connect(this, &QAbstractItemModel::headerDataChanged, this,
            &ETCalendariumCellInformationTableModel::headerDataChangedDerived);
}

int ETCalendariumCellInformationTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ETCalendariumCellInformationTableModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

QVariant ETCalendariumCellInformationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return tr("Formatierung");
        return QVariant();
    }
    // The bounds check must precede at(), which requires a valid index.
    if (section < 0 || section >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return ETHumanReadable::instance()->addName(m_rows.at(section));
    if (role == Qt::SizeHintRole)
        return QSize(300, 50);
    return QVariant();
}

Qt::ItemFlags ETCalendariumCellInformationTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

ETCalendariumCellColors ETCalendariumCellInformationTableModel::cellColors(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Colours are keyed by the number in m_rows, not by row position, which shifts with the flags;
    // a number without an entry yields default colours.
    return m_cellColors.value(m_rows.at(index.row()));
}

void ETCalendariumCellInformationTableModel::headerDataChangedDerived(Qt::Orientation, int, int)
{
}
