/*
 * Declares a settings tab whose slider value is in megabytes and reaches the configuration and the
 * image cache through applySettings().
 */
#pragma once

#include "ui/etpreferencestab.h"

class QCheckBox;
class QLabel;
class QSlider;

// "Speicher": the size of the picture cache and the high-resolution book preview.
class ETPreferencesMemory : public ETPreferencesTab
{
    Q_OBJECT

public:
    explicit ETPreferencesMemory(QWidget *parent = nullptr);

    QSlider *cacheSlider() const { return m_cacheSize; }
    QLabel *cacheLabel() const { return m_cacheLabel; }
    QCheckBox *highResolutionCheckBox() const { return m_highResolution; }

public slots:
    void applySettings(bool store) override;
    void readSettings() override;
    // Writes the slider's current value into the label; it runs on slider changes and once in the
    // constructor.
    void updateShowMemoryLabel();

private:
    QSlider *m_cacheSize;
    QLabel *m_cacheLabel;
    QCheckBox *m_highResolution;
};
