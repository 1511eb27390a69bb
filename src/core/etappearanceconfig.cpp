/*
 * Turns the edition's XML file into a colour table and font settings, shared through one object.
 * instance() makes that object under a mutex; its constructor and load() both run readColors(),
 * which maps the role names in the file to ids and fills m_colors. color() answers from that
 * table, so its results change only with a load(), while the font and cart settings are looked up
 * in the document on each call.
 */
#include "core/etappearanceconfig.h"

#include "core/etappearancefactory.h"

#include <QDomElement>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <array>

namespace {

// The position of a name is its role id, so the order must stay that of the Role enum: "tile" at
// index 10 belongs to Tile = 10. A new role needs its entry here and a larger RoleCount; an entry
// left out would end the array with a null pointer.
constexpr std::array<const char *, ETAppearanceConfig::RoleCount> roleNames = {
    "surround",
    "outer",
    "inner",
    "dialogbackground",
    "text",
    "buttontext",
    "outertext",
    "linktext",
    "highlight",
    "light",
    "tile",
    "wizardtitlebackground",
    "wizardtitleforeground",
    "default-gradient-start",
    "default-gradient-end",
    "pricelist-color1",
    "pricelist-color2",
    "pricelist-color-text1",
    "pricelist-color-text2",
    "splashscreen-color-textoutline",
    "splashscreen-color-textbackground",
    "main-background-color",
};

constexpr int defaultFontSize = 9;

// Recursive: see instance().
QRecursiveMutex appearanceMutex;
ETAppearanceConfig *appearanceInstance = nullptr;

} // namespace

ETAppearanceConfig::ETAppearanceConfig()
    : ETXMLConfig(QStringLiteral("appearance.xml"), true)
{
    // The override of load() cannot be reached while the base class is being constructed, so the
    // first colours are read here.
    readColors();
}

ETAppearanceConfig *ETAppearanceConfig::instance()
{
    QMutexLocker lock(&appearanceMutex);
    if (!appearanceInstance) {
        auto *created = new ETAppearanceConfig;
        // A parse-error box during the read runs a nested event loop on this thread, which
        // may have asked for (and made) the object already: the first one made stays.
        if (appearanceInstance)
            delete created;
        else
            appearanceInstance = created;
    }
    return appearanceInstance;
}

// Pointers obtained from instance() before this call are no longer valid.
void ETAppearanceConfig::resetForTests()
{
    QMutexLocker lock(&appearanceMutex);
    delete appearanceInstance;
    appearanceInstance = nullptr;
}

void ETAppearanceConfig::load()
{
    ETXMLConfig::load();
    readColors();
}

QString ETAppearanceConfig::roleName(int role)
{
    if (role < 0 || role >= RoleCount)
        return QString();
    return QString::fromLatin1(roleNames[role]);
}

int ETAppearanceConfig::roleForName(const QString &name)
{
    for (int role = 0; role < RoleCount; ++role) {
        if (name == QLatin1String(roleNames[role]))
            return role;
    }
    return -1;
}

// Nodes that are no "config" element and unknown roles are skipped. When a role appears twice, the
// later valid colour wins, since insert() replaces the earlier one.
void ETAppearanceConfig::readColors()
{
    const QDomNode colors = element(QStringLiteral("colors"));
    for (QDomNode node = colors.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement config = node.toElement();
        if (config.tagName() != QLatin1String("config"))
            continue;
        const int role = roleForName(config.attribute(QStringLiteral("role")));
        if (role < 0)
            continue;
        const QString colorText = config.attribute(QStringLiteral("color"));
        const QColor color = QColor::fromString(colorText);
        // An unreadable colour would paint black; the role keeps what it had instead.
        if (!color.isValid()) {
            qWarning().noquote() << QStringLiteral("appearance.xml: role %1 has no colour \"%2\"")
                                        .arg(roleName(role), colorText);
            continue;
        }
        m_colors.insert(role, color);
    }
}

QColor ETAppearanceConfig::color(int role) const
{
    return m_colors.value(role, QColor(Qt::white));
}

void ETAppearanceConfig::setBackgroundColor(QWidget *widget, int role) const
{
    setWidgetBackground(widget, color(role));
}

QString ETAppearanceConfig::fontFamily() const
{
    return text(QStringLiteral("fontfamily"), QStringLiteral("Arial"));
}

// " 12 " gives 12 and "12pt" gives 0. A negative number is returned as it is; font() replaces both
// 0 and negative sizes.
int ETAppearanceConfig::fontSize() const
{
    return text(QStringLiteral("fontsize"), QString::number(defaultFontSize)).trimmed().toInt();
}

QFont ETAppearanceConfig::font() const
{
    const int size = fontSize();
    return QFont(fontFamily(), size > 0 ? size : defaultFontSize);
}

bool ETAppearanceConfig::cartWarningPositionIsAbove() const
{
    return boolAttribute(QStringLiteral("cart"), QStringLiteral("warningPositionIsAbove"), false);
}
