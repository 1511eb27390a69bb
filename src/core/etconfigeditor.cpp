/*
 * Keeps the design preferences as plain fields over the shared settings store. load() fills the
 * fields and save() writes most of them back, each within one opening of the store. Some setters
 * only change the field and emit a signal, so their value is lost unless save() follows; others
 * write at once. The font, font colour, text alignment and border warning have no field: each call
 * goes to the store, so they need neither load() nor save().
 */
#include "core/etconfigeditor.h"

#include "core/etapplicationconfig.h"

#include <memory>

namespace {

std::unique_ptr<ETConfigEditor> s_configEditor;

// These texts are the keys in the user's file: with a changed one, the stored value is no longer
// found and the default applies.
const QString s_keyHelpLines = QStringLiteral("helplinesInEditor");
const QString s_keyGridSpacing = QStringLiteral("gridspacing");
const QString s_keyAdjustToFotos = QStringLiteral("adjustBoxesToFotosInEditor");
const QString s_keyAdjustToCalendar = QStringLiteral("adjustBoxesToCalendarInEditor");
const QString s_keyStartOnHelp = QStringLiteral("autoBookWizardStartOnHelp");
const QString s_keyLayoutFlags = QStringLiteral("autolayoutflags");
const QString s_keyBackgroundFlags = QStringLiteral("autobackgroundflags");
const QString s_keyFilterFlags = QStringLiteral("autofilterflags");
const QString s_keyBackgroundTheme = QStringLiteral("autobackgroundtheme");
const QString s_keyOptimization = QStringLiteral("ABK");
const QString s_keyAssistant = QStringLiteral("enableAssistant");
const QString s_keyLiveTextEditing = QStringLiteral("livetextediting");
const QString s_keyBorderColor = QStringLiteral("defaultBorderColor");
const QString s_keyBorderWidth = QStringLiteral("defaultBorderWidth");
const QString s_keyFontName = QStringLiteral("defaultFontName");
const QString s_keyFontColor = QStringLiteral("defaultFontColor");
const QString s_keyTextAlignment = QStringLiteral("defaultTextAlignment");
// The key's spelling is what stored settings use.
const QString s_keyBorderWarning = QStringLiteral("dontShowAreaToCloseToBorderWarning");

struct AlignmentName {
    Qt::Alignment alignment;
    const char *name;
};

// Used in both directions, by name when reading and by flag when writing. The names are what the
// store holds, so a renamed entry makes older settings read as no alignment.
constexpr AlignmentName s_alignmentNames[] = {
    {Qt::AlignLeft, "left"},
    {Qt::AlignRight, "right"},
    {Qt::AlignHCenter, "hcenter"},
    {Qt::AlignJustify, "justify"},
};

} // namespace

ETConfigEditor *ETConfigEditor::instance()
{
    return loadedInstance(s_configEditor);
}

void ETConfigEditor::resetForTests()
{
    // Deletes the object, so pointers from earlier instance() calls must not be used afterwards.
    resetInstance(s_configEditor);
}

void ETConfigEditor::load()
{
    // Holds the store open for the whole block; otherwise every read below would open the file and
    // read it again.
    openSettings();
    // These flags were written as "1"/"0" and are read back as numbers, so only "1" is on.
    helpLines = intValue(s_keyHelpLines, 1) == 1;
    adjustBoxesToFotos = intValue(s_keyAdjustToFotos, 1) == 1;
    adjustBoxesToCalendar = intValue(s_keyAdjustToCalendar, 0) == 1;
    autoFilterFlags = intValue(s_keyFilterFlags, 7);
    autoBackgroundFlags = intValue(s_keyBackgroundFlags, 1);
    autoLayoutFlags = intValue(s_keyLayoutFlags, 7);
    autoBackgroundTheme = stringValue(s_keyBackgroundTheme);
    autoBookWizardStartOnHelp = intValue(s_keyStartOnHelp, 1) == 1;
    // Unlike the flags compared with 1 above, these take any text but an empty one, "0" and
    // "false" as on: a stored "2" turns this on but would turn helpLines off.
    enableAssistant = boolValue(s_keyAssistant, true);
    liveTextEditing = boolValue(s_keyLiveTextEditing, true);
    // The edition only supplies the default; once save() has written the key, the user's value
    // wins.
    defaultOptimization = boolValue(s_keyOptimization, ETApplicationConfig::instance()->abkEnabled());
    defaultBorderWidth = intValue(s_keyBorderWidth, 0);
    defaultBorderColor = QColor(stringValue(s_keyBorderColor, QStringLiteral("#bbbbbb")));
    gridSpacing = intValue(s_keyGridSpacing, 5);
    closeSettings();
}

void ETConfigEditor::save()
{
    openSettings();
    setBoolValue(s_keyHelpLines, helpLines);
    setBoolValue(s_keyAdjustToFotos, adjustBoxesToFotos);
    setBoolValue(s_keyAdjustToCalendar, adjustBoxesToCalendar);
    setBoolValue(s_keyStartOnHelp, autoBookWizardStartOnHelp);
    setBoolValue(s_keyAssistant, enableAssistant);
    setBoolValue(s_keyLiveTextEditing, liveTextEditing);
    setIntValue(s_keyOptimization, defaultOptimization ? 1 : 0);
    setIntValue(s_keyGridSpacing, gridSpacing);
    setIntValue(s_keyBorderWidth, defaultBorderWidth);
    setStringValue(s_keyBorderColor, defaultBorderColor.name());
    closeSettings();
}

void ETConfigEditor::setHelpLines(bool flag)
{
    helpLines = flag;
    emit helpLinesChanged(flag);
}

// The early return also ends the loop when a listener answers the signal by setting the same value
// again.
void ETConfigEditor::setDefaultOptimization(bool flag)
{
    if (flag == defaultOptimization)
        return;
    defaultOptimization = flag;
    emit defaultOptimizationChanged(flag);
}

// Goes through save(), so changes to the other saved fields that were still only in memory are
// stored along with it.
void ETConfigEditor::setLiveTextEditingOn(bool flag)
{
    liveTextEditing = flag;
    save();
}

void ETConfigEditor::setAutoFlags(int backgroundFlags, int layoutFlags, int filterFlags, const QString &theme)
{
    autoBackgroundFlags = backgroundFlags;
    autoLayoutFlags = layoutFlags;
    autoFilterFlags = filterFlags;
    autoBackgroundTheme = theme;
    // The only place that writes these four keys, as save() leaves them out.
    openSettings();
    setIntValue(s_keyFilterFlags, filterFlags);
    setIntValue(s_keyBackgroundFlags, backgroundFlags);
    setIntValue(s_keyLayoutFlags, layoutFlags);
    setStringValue(s_keyBackgroundTheme, theme);
    closeSettings();
}

QFont ETConfigEditor::defaultFont()
{
    QFont font;
    // The default names only a family, so size and style stay those of the application's default
    // font.
    font.fromString(stringValue(s_keyFontName, QStringLiteral("Arial")));
    return font;
}

void ETConfigEditor::setDefaultFont(const QFont &font)
{
    setStringValue(s_keyFontName, font.toString());
}

QColor ETConfigEditor::defaultFontColor()
{
    return QColor(stringValue(s_keyFontColor, QStringLiteral("#000000")));
}

void ETConfigEditor::setDefaultFontColor(const QColor &color)
{
    // name() gives "#rrggbb" without the alpha channel, so a half-transparent red is stored as
    // "#ff0000" and read back opaque.
    setStringValue(s_keyFontColor, color.name());
}

Qt::Alignment ETConfigEditor::defaultTextAlignment()
{
    const QString text = stringValue(s_keyTextAlignment, QStringLiteral("left"));
    for (const AlignmentName &entry : s_alignmentNames) {
        if (text == QLatin1String(entry.name))
            return entry.alignment;
    }
    // Reached only by a stored text that is not in the table; a missing key has already become
    // "left".
    return {};
}

void ETConfigEditor::setDefaultTextAlignment(Qt::Alignment alignment)
{
    QString text;
    for (const AlignmentName &entry : s_alignmentNames) {
        // Compares the whole value, so the flag must stand alone to find its name.
        if (alignment == entry.alignment)
            text = QLatin1String(entry.name);
    }
    setStringValue(s_keyTextAlignment, text);
}

bool ETConfigEditor::dontShowAreaTooCloseToBorderWarning()
{
    return boolValue(s_keyBorderWarning, false);
}

void ETConfigEditor::setDontShowAreaTooCloseToBorderWarning(bool flag)
{
    setBoolValue(s_keyBorderWarning, flag);
}
