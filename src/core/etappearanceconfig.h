#pragma once

#include "core/etxmlconfig.h"

#include <QColor>
#include <QFont>
#include <QMap>

class QWidget;

// The edition's colours and font from "appearance.xml" of the resource directory
// ("default.xml" when that file is missing or malformed). Colours are kept by role id;
// a role the file does not name is white.
class ETAppearanceConfig : public ETXMLConfig
{
public:
    // Colour role ids; the file names each role by the text of roleName().
    enum Role {
        Surround = 0,
        Outer = 1,
        Inner = 2,
        DialogBackground = 3,
        Text = 4,
        ButtonText = 5,
        OuterText = 6,
        LinkText = 7,
        Highlight = 8,
        Light = 9,
        Tile = 10,
        WizardTitleBackground = 11,
        WizardTitleForeground = 12,
        DefaultGradientStart = 13,
        DefaultGradientEnd = 14,
        PriceListColor1 = 15,
        PriceListColor2 = 16,
        PriceListColorText1 = 17,
        PriceListColorText2 = 18,
        SplashScreenColorTextOutline = 19,
        SplashScreenColorTextBackground = 20,
        MainBackgroundColor = 21,
    };
    static constexpr int RoleCount = 22;

    // The one object, created on first use; it reads the file and its colours then.
    static ETAppearanceConfig *instance();
    // Test-only: drops the object, so the next instance() reads the file again.
    static void resetForTests();

    // Re-reads the file, then its colours into the table; roles the new file no longer
    // names keep their colours.
    void load() override;

    // The colour of a role; white for a role without entry.
    QColor color(int role) const;
    void setBackgroundColor(QWidget *widget, int role) const;

    QString fontFamily() const;
    // The point size as written; a text that is no number gives 0.
    int fontSize() const;
    // The application font: fontFamily() at fontSize() points (9 when that is no size).
    QFont font() const;
    bool cartWarningPositionIsAbove() const;

    // The name of a role in the file, empty for an id that is no role.
    static QString roleName(int role);
    // The role id of a name (exact case), -1 when no role has it.
    static int roleForName(const QString &name);

private:
    ETAppearanceConfig();
    void readColors();

    QMap<int, QColor> m_colors;
};
