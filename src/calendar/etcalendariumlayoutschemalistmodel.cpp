#include "calendar/etcalendariumlayoutschemalistmodel.h"

#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"

#include <QDebug>

ETCalendariumLayoutSchemaListModel *ETCalendariumLayoutSchemaListModel::instance()
{
    static ETCalendariumLayoutSchemaListModel *const model = [] {
        auto *created = new ETCalendariumLayoutSchemaListModel;
        created->load();
        return created;
    }();
    return model;
}

ETCalendariumLayoutSchemaListModel::ETCalendariumLayoutSchemaListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

ETCalendariumLayoutSchemaListModel::~ETCalendariumLayoutSchemaListModel()
{
    qDeleteAll(m_schemas);
}

int ETCalendariumLayoutSchemaListModel::rowCount(const QModelIndex &parent) const
{
    // A list: its rows have no rows below them.
    return parent.isValid() ? 0 : int(m_schemas.size());
}

int ETCalendariumLayoutSchemaListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ETCalendariumLayoutSchemaListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_schemas.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_schemas.at(index.row())->name();
    return QVariant();
}

const ETCalendariumLayoutSchema *ETCalendariumLayoutSchemaListModel::findSchema(const QString &name) const
{
    for (const ETCalendariumLayoutSchema *schema : m_schemas) {
        if (schema->name() == name)
            return schema;
    }
    return nullptr;
}

void ETCalendariumLayoutSchemaListModel::load()
{
    readFile(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("calendar_layout.xml")));
}

void ETCalendariumLayoutSchemaListModel::readFile(const QString &path)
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
        bool merged = false;
        for (ETCalendariumLayoutSchema *known : std::as_const(m_schemas)) {
            if (known->name() == name) {
                known->read(element);
                merged = true;
                break;
            }
        }
        if (merged)
            continue;
        auto *schema = new ETCalendariumLayoutSchema;
        schema->read(element);
        if (schema->name().isEmpty()) {
            delete schema;
            qWarning("Namenloses Schema in calendar_layout.xml");
            continue;
        }
        m_schemas.append(schema);
    }
    endResetModel();
}
