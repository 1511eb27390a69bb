#include "calendar/etcalendariumcolorschemalistmodel.h"

#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "core/etxmlenumregistry.h"

#include <QDebug>

namespace {

constexpr int kColorSchemaWeekday = 2;
constexpr int kColorSchemaDayOfWeek = 13;

} // namespace

ETCalendariumColorSchemaListModel *ETCalendariumColorSchemaListModel::instance()
{
    static ETCalendariumColorSchemaListModel *const model = [] {
        auto *created = new ETCalendariumColorSchemaListModel;
        created->load();
        return created;
    }();
    return model;
}

ETCalendariumColorSchemaListModel::ETCalendariumColorSchemaListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

ETCalendariumColorSchemaListModel::~ETCalendariumColorSchemaListModel()
{
    qDeleteAll(m_schemas);
}

int ETCalendariumColorSchemaListModel::rowCount(const QModelIndex &parent) const
{
    // A list: its rows have no rows below them.
    return parent.isValid() ? 0 : int(m_schemas.size());
}

int ETCalendariumColorSchemaListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ETCalendariumColorSchemaListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_schemas.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_schemas.at(index.row())->name();
    case Qt::BackgroundRole:
        return schemaBackground(index.row());
    case Qt::ForegroundRole:
        return isTextInvisible(index.row()) ? QColor(Qt::black) : schemaTextColor(index.row());
    default:
        return QVariant();
    }
}

const ETCalendariumColorSchema *ETCalendariumColorSchemaListModel::findSchema(const QString &name) const
{
    const int row = indexOfSchema(name);
    return row < 0 ? nullptr : m_schemas.at(row);
}

int ETCalendariumColorSchemaListModel::indexOfSchema(const QString &name) const
{
    for (int row = 0; row < m_schemas.size(); ++row) {
        if (m_schemas.at(row)->name() == name)
            return row;
    }
    return -1;
}

QColor ETCalendariumColorSchemaListModel::schemaBackground(int row) const
{
    const ETCalendariumColorSchema *schema = m_schemas.at(row);
    const QColor weekday = schema->backgroundColor(kColorSchemaWeekday);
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
    return background.alpha() == 0 && text == QColor(Qt::white);
}

void ETCalendariumColorSchemaListModel::load()
{
    readFile(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("calendar_schema.xml")));
}

void ETCalendariumColorSchemaListModel::readFile(const QString &path)
{
    const QDomElement root = readXmlFile(QFileInfo(path));
    if (root.isNull())
        return;
    beginResetModel();
    for (QDomElement element = root.firstChildElement(QStringLiteral("calendararea")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("calendararea"))) {
        const QString name = element.attribute(QStringLiteral("schema"));
        if (name.isEmpty())
            continue;
        // A later element of a known name adds to that schema.
        if (const int row = indexOfSchema(name); row >= 0) {
            m_schemas.at(row)->read(element);
            continue;
        }
        auto *schema = new ETCalendariumColorSchema;
        schema->read(element);
        if (schema->name().isEmpty()) {
            delete schema;
            qWarning("Namenloses Schema in calendar_schema.xml");
            continue;
        }
        m_schemas.append(schema);
    }
    endResetModel();
}
