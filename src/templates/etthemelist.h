#pragma once

#include "templates/ettheme.h"

#include <QList>
#include <QString>

// The themes in reading order (theme files by name, themes in document order); a
// process-wide singleton read on first use and kept until the end. The theme files are
// those of the shipped and the per-user "photofun/themes" folders.
class ETThemeList
{
public:
    // Themes read from one file; the rest of a longer file is ignored.
    static constexpr int MaxThemesPerFile = 1000;

    static ETThemeList *instance();
    // Test-only: a fresh, empty list that reads nothing until load() is called.
    static void resetForTests();

    // Forgets the themes and reads the theme files anew.
    void load();

    void addTheme(const ETTheme &theme) { m_themes.append(theme); }
    QList<ETTheme> themes() const { return m_themes; }
    // A copy of the first theme with exactly that id, else the default theme.
    ETTheme theme(const QString &id) const;
    bool contains(const QString &id) const;

private:
    ETThemeList() = default;
    void readThemes(const QFileInfo &file);

    QList<ETTheme> m_themes;
};
