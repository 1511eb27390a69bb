/*
 * Declares a settings tab that edits a copy of the editor options in its own widgets. The
 * constructor creates them, so the accessors can be used at once, but they show the stored options
 * only after readSettings(). Qt's parent-child tree owns the widgets, and the pointers here must
 * not be deleted.
 */
#pragma once

#include "ui/etpreferencestab.h"

class ETColorEdit;
class QCheckBox;
class QComboBox;
class QSpinBox;

// "Editor": help-line grid, automatic correction, how pictures fill frames, the default
// picture border and the photo-book assistant.
class ETPreferencesEditor : public ETPreferencesTab
{
    Q_OBJECT

public:
    explicit ETPreferencesEditor(QWidget *parent = nullptr);

    QCheckBox *helpLinesCheckBox() const { return m_helpLines; }
    QSpinBox *gridSpacingBox() const { return m_gridSpacing; }
    QCheckBox *optimizationCheckBox() const { return m_optimization; }
    QComboBox *fotoBookFrameBox() const { return m_fotoBookFrames; }
    QComboBox *calendarFrameBox() const { return m_calendarFrames; }
    QSpinBox *borderWidthBox() const { return m_borderWidth; }
    ETColorEdit *borderColorEdit() const { return m_borderColor; }
    QCheckBox *borderWarningCheckBox() const { return m_borderWarning; }
    QCheckBox *assistantCheckBox() const { return m_assistant; }

public slots:
    void applySettings(bool store) override;
    void readSettings() override;
    // The width is in tenths of a millimetre. Besides being a slot of the width box, it is called
    // by readSettings().
    void enableBorderColor(int width);

private:
    QCheckBox *m_helpLines;
    QSpinBox *m_gridSpacing;
    QCheckBox *m_optimization;
    QComboBox *m_fotoBookFrames;
    QComboBox *m_calendarFrames;
    QSpinBox *m_borderWidth;
    ETColorEdit *m_borderColor;
    QCheckBox *m_borderWarning;
    QCheckBox *m_assistant;
};
