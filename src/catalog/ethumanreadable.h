#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The German display names of the numeric codes of bindings, calendar cell types, calendar
// layouts and product groups. Built and translated once, on first use; a later change of
// the key accounts or the language does not change the texts.
class ETHumanReadable : public QObject
{
    Q_OBJECT

public:
    static ETHumanReadable *instance();
    // Test-only: the next instance() builds the tables anew.
    static void resetForTests();

    QString bindingName(int code) const;
    QString bindingDescription(int code) const;
    // Calendar cell types.
    QString addName(int code) const;
    QString calendarLayoutName(int code) const;
    QString productGroupName(int code) const;

    // The lowest binding code whose name equals the text exactly; 0 when none does.
    int bindingFromName(const QString &name) const;

private:
    struct Table {
        QMap<int, QString> names;
        int defaultCode = 0;
        QString defaultText;

        QString text(int code) const { return names.value(code, defaultText); }
    };

    ETHumanReadable();

    Table m_bindings;
    Table m_bindingDescriptions;
    Table m_cellTypes;
    Table m_calendarLayouts;
    Table m_productGroups;
};
