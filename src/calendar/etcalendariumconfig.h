#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>

// One weekday, month or week label of a language: its short and long name and its place
// (1 = Monday or January; unused for week labels).
struct ETCalendariumNameEntry {
    QString language;
    QString country;
    QString shortName;
    QString longName;
    int index = 0;
};

// What the calendar grids of the whole program share: the weekday and month names and the
// calendar-week label per language from "international/CalendarWeekNames.xml", answered for
// the application's locale, and the families of layout types that may take each other's
// settings. One object, created on first use, never destroyed.
class ETCalendariumConfig : public QObject
{
    Q_OBJECT

public:
    static ETCalendariumConfig *instance();

    // The application's locale, the program's language from its configuration (the
    // calendar batch sets the one it draws in); the grids speak it, whatever the system's
    // locale is.
    static QLocale locale();

    // Names for the locale's language_country key; "unknown" for a long name that is not
    // there, "nn" for a short one, "KW" for the week label.
    QString dayName(int index) const;
    QString dayShortName(int index) const;
    QString monthName(int index) const;
    QString monthShortName(int index) const;
    QString weekLabel() const;

    // The first family holding the type: the week and day grids {1, 2, 4, 5, 8}, the month
    // only {3}, the two year layouts {6, 7}; empty for any other type (0 among them).
    QSet<int> layoutGroup(int layoutType) const;
    // A grid of layout a may take the settings of layout b: a has a family and b is in it.
    bool sameLayoutGroup(int a, int b) const;

    // Reads the names file of the resource directory.
    void load();
    // Replaces the names by those of one names file; a file that cannot be read leaves no
    // names.
    void readFile(const QString &path);

private:
    struct NameList {
        QString language;
        QString country;
        QList<ETCalendariumNameEntry> entries;
    };

    ETCalendariumConfig();
    QString lookUp(const QList<NameList> &lists, int index, bool longName, const QString &fallback) const;

    QList<QSet<int>> m_layoutGroups;
    QList<ETCalendariumNameEntry> m_weekLabels;
    QList<NameList> m_dayNames;
    QList<NameList> m_monthNames;
};
