#pragma once

#include "templates/ettheme.h"

#include <QList>
#include <QString>

// The themes in reading order; a process-wide singleton kept until the end. Reading the
// theme files is not part of this class yet: themes are added by whoever reads them.
class ETThemeList
{
public:
    static ETThemeList *instance();
    // Test-only: a fresh, empty list.
    static void resetForTests();

    void addTheme(const ETTheme &theme) { m_themes.append(theme); }
    // A copy of the first theme with exactly that id, else the default theme.
    ETTheme theme(const QString &id) const;
    bool contains(const QString &id) const;

private:
    ETThemeList() = default;

    QList<ETTheme> m_themes;
};
