#pragma once

#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"

#include <QAbstractListModel>
#include <QDebug>
#include <QFileInfo>
#include <QList>

// The schemas of one calendar schema file in file order, each shown by its name. The
// colour and the layout schema lists differ only in the schema class and the file read.
template<class Schema>
class ETCalendariumSchemaListModel : public QAbstractListModel
{
public:
    ~ETCalendariumSchemaListModel() override { qDeleteAll(m_schemas); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A list: its rows have no rows below them.
        return parent.isValid() ? 0 : int(m_schemas.size());
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!hasRow(index))
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_schemas.at(index.row())->name();
        return QVariant();
    }

    // The first schema of exactly that name (case counts); null when there is none.
    const Schema *findSchema(const QString &name) const
    {
        const int row = indexOfSchema(name);
        return row < 0 ? nullptr : m_schemas.at(row);
    }
    int indexOfSchema(const QString &name) const
    {
        for (int row = 0; row < m_schemas.size(); ++row) {
            if (m_schemas.at(row)->name() == name)
                return row;
        }
        return -1;
    }
    const Schema *schemaAt(int row) const { return m_schemas.at(row); }

    // Reads the schema file of the resource directory.
    void load() { readFile(ETPlatformIndependent::instance()->resolvePath(m_fileName)); }
    // Reads one schema file into the list; a later element of a known name is merged into
    // the schema of that name.
    void readFile(const QString &path)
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
            auto *schema = new Schema;
            schema->read(element);
            if (schema->name().isEmpty()) {
                delete schema;
                qWarning("Namenloses Schema in %s", qPrintable(m_fileName));
                continue;
            }
            m_schemas.append(schema);
        }
        endResetModel();
    }

protected:
    // fileName: the schema file's name in the resource directory.
    ETCalendariumSchemaListModel(const QString &fileName, QObject *parent)
        : QAbstractListModel(parent)
        , m_fileName(fileName)
    {
    }

    // The process's one list of that model class, loaded on first use.
    template<class Model>
    static Model *loadedOnce()
    {
        static Model *const model = [] {
            auto *created = new Model;
            created->load();
            return created;
        }();
        return model;
    }

    bool hasRow(const QModelIndex &index) const
    {
        return index.isValid() && index.row() >= 0 && index.row() < m_schemas.size();
    }

    QList<Schema *> m_schemas;

private:
    QString m_fileName;
};
