#pragma once

#include <QString>

// A named design line under which templates are offered; "normal" stands for no theme.
// A value: copied out of the theme list.
class ETTheme
{
public:
    // The default theme, built when no theme of a requested id exists.
    ETTheme() = default;
    explicit ETTheme(const QString &id);
    virtual ~ETTheme();

    ETTheme(const ETTheme &) = default;
    ETTheme &operator=(const ETTheme &) = default;

    QString id() const { return m_id; }
    bool isNormal() const { return m_id.toLower() == QLatin1String("normal"); }

    // Themes are the same theme when their identifiers are equal.
    bool operator==(const ETTheme &other) const { return m_id == other.m_id; }

private:
    QString m_id = QStringLiteral("unbekannt");
};
