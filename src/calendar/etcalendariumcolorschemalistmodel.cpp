/*
 * Presents each colour schema as a row painted in its own weekday colours, with substitutes where
 * these would be hard to see. data() checks the index before it asks the colour helpers; they take
 * a bare row and do not check it, so other callers must pass an existing one.
 */
#include "calendar/etcalendariumcolorschemalistmodel.h"

namespace {

constexpr int kColorSchemaWeekday = 2;
constexpr int kColorSchemaDayOfWeek = 13;

} // namespace

ETCalendariumColorSchemaListModel *ETCalendariumColorSchemaListModel::instance()
{
    return loadedOnce<ETCalendariumColorSchemaListModel>();
}

ETCalendariumColorSchemaListModel::ETCalendariumColorSchemaListModel(QObject *parent)
    : ETCalendariumSchemaListModel(QStringLiteral("calendar_schema.xml"), parent)
{
}

QVariant ETCalendariumColorSchemaListModel::data(const QModelIndex &index, int role) const
{
    if (!hasRow(index))
        return QVariant();
    switch (role) {
    case Qt::BackgroundRole:
        return schemaBackground(index.row());
    case Qt::ForegroundRole:
        return isTextInvisible(index.row()) ? QColor(Qt::black) : schemaTextColor(index.row());
    default:
        return ETCalendariumSchemaListModel::data(index, role);
    }
}

QColor ETCalendariumColorSchemaListModel::schemaBackground(int row) const
{
    const ETCalendariumColorSchema *schema = m_schemas.at(row);
    const QColor weekday = schema->backgroundColor(kColorSchemaWeekday);
    // Only a stored transparent weekday colour leads to the day-of-week one; a schema with no
    // weekday entry already answers opaque white.
    return weekday.alpha() == 0 ? schema->backgroundColor(kColorSchemaDayOfWeek) : weekday;
}

QColor ETCalendariumColorSchemaListModel::schemaTextColor(int row) const
{
    const QColor text = m_schemas.at(row)->textColor(kColorSchemaWeekday);
    return text.alpha() == 0 ? QColor(Qt::black) : text;
}

bool ETCalendariumColorSchemaListModel::isTextInvisible(int row) const
{
    const QColor background = schemaBackground(row);
    const QColor text = schemaTextColor(row);
    if (background == text)
        return true;
    // Transparent text has become black by now, so only white needs testing against an empty
    // background.
    return background.alpha() == 0 && text == QColor(Qt::white);
}
