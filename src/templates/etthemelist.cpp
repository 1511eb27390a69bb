/*
 * Keeps all themes in one list, which instance() creates and loads on its first call. load()
 * empties the list and lets readThemes() append the themes of one file after another. Lookups scan
 * from the front, so of two themes with the same id the one read first wins.
 */
#include "templates/etthemelist.h"

#include "templates/etphotofunfiles.h"

#include <QDebug>
#include <QDir>

namespace {

ETThemeList *s_themeList = nullptr;

} // namespace

ETThemeList *ETThemeList::instance()
{
    if (!s_themeList) {
        s_themeList = new ETThemeList;
        s_themeList->load();
    }
    return s_themeList;
}

void ETThemeList::resetForTests()
{
    // Pointers obtained from instance() before this call are dead afterwards. The new list is
    // stored at once, so instance() finds it and does not load it.
    delete s_themeList;
    s_themeList = new ETThemeList;
}

void ETThemeList::load()
{
    m_themes.clear();
    for (const QFileInfo &file : ETPhotoFunFiles::listXmlFiles(QStringLiteral("themes")))
        readThemes(file);
}

void ETThemeList::readThemes(const QFileInfo &file)
{
    const QDomElement root = ETPhotoFunFiles::readXml(file);
    // A file that fails here is skipped as a whole; load() goes on with the next one.
    if (root.isNull() || root.tagName().toLower() != QLatin1String("themes")) {
        qWarning().noquote() << QStringLiteral("Could not open config file: %1").arg(file.absoluteFilePath());
        return;
    }
    int read = 0;
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // Counted before the test, so 1000 children are read and the 1001st ends the file. The
        // themes already appended stay.
        if (++read > MaxThemesPerFile) {
            qWarning().noquote() << QStringLiteral("%1: mehr als %2 Themen, der Rest wird nicht gelesen")
                                        .arg(file.absoluteFilePath(), QString::number(MaxThemesPerFile));
            return;
        }
        m_themes.append(ETTheme(child));
    }
}

ETTheme ETThemeList::theme(const QString &id) const
{
    for (const ETTheme &candidate : m_themes) {
        // Themes store their ids in lower case, so an id asked for with capitals is not found.
        if (candidate.id() == id)
            return candidate;
    }
    return ETTheme();
}

bool ETThemeList::contains(const QString &id) const
{
    for (const ETTheme &candidate : m_themes) {
        if (candidate.id() == id)
            return true;
    }
    return false;
}
