#pragma once

#include "core/etconfig.h"

#include <QColor>
#include <QFont>
#include <QString>

// The user's preferences for designing products: help lines and grid, fitting of image
// areas, the defaults of new areas and texts, live text editing, automatic optimisation
// of new order items and the options of the automatic photo book.
class ETConfigEditor : public ETConfig
{
    Q_OBJECT

public:
    // The one object, loaded on first use.
    static ETConfigEditor *instance();
    // Test-only: drops the object, so that the next instance() loads the store anew.
    static void resetForTests();

    void load();
    // Writes every field but the four automatic photo-book values.
    void save();

    // Emits helpLinesChanged at every call, also without a change.
    void setHelpLines(bool flag);
    // Emits defaultOptimizationChanged only for a change.
    void setDefaultOptimization(bool flag);
    // Sets and stores the automatic photo-book options.
    void setAutoFlags(int backgroundFlags, int layoutFlags, int filterFlags, const QString &theme);

    // Values read from the store on demand.
    QFont defaultFont();
    void setDefaultFont(const QFont &font);
    QColor defaultFontColor();
    void setDefaultFontColor(const QColor &color);
    // Qt::AlignLeft, AlignRight, AlignHCenter or AlignJustify; 0 for any other stored text.
    Qt::Alignment defaultTextAlignment();
    void setDefaultTextAlignment(Qt::Alignment alignment);
    bool dontShowAreaTooCloseToBorderWarning();
    void setDontShowAreaTooCloseToBorderWarning(bool flag);

    // Fields, with their keys.
    bool helpLines = true;                 // "helplinesInEditor"
    int gridSpacing = 5;                   // "gridspacing"
    bool adjustBoxesToFotos = true;        // "adjustBoxesToFotosInEditor"
    bool adjustBoxesToCalendar = false;    // "adjustBoxesToCalendarInEditor"
    bool autoBookWizardStartOnHelp = true; // "autoBookWizardStartOnHelp"
    int autoLayoutFlags = 7;               // "autolayoutflags"
    int autoBackgroundFlags = 1;           // "autobackgroundflags"
    int autoFilterFlags = 7;               // "autofilterflags"
    QString autoBackgroundTheme;           // "autobackgroundtheme"
    bool defaultOptimization = true;       // "ABK"
    bool enableAssistant = true;           // "enableAssistant"
    bool liveTextEditing = true;           // "livetextediting"
    QColor defaultBorderColor = QColor(0xbb, 0xbb, 0xbb); // "defaultBorderColor"
    int defaultBorderWidth = 0;            // "defaultBorderWidth"

public slots:
    void setLiveTextEditingOn(bool flag);

signals:
    void helpLinesChanged(bool on);
    void defaultOptimizationChanged(bool on);

private:
    friend class ETConfig;
    ETConfigEditor() = default;
};
