#pragma once

#include "browse/eteditwindow.h"

#include <functional>

class ETImage;
class ETSlider;
class QButtonGroup;
class QCheckBox;
class QTabWidget;

// The customer's correction of one picture: quarter turns, mirrors, and either a colour
// effect (tab "Effekte") or saturation, brightness and a tint (tab "Helligkeit und
// Sättigung"); only the settings of the tab shown count. It also asks whether the lab's
// automatic correction stays on, which it cannot be while the colours are changed here.
class ETEditWindowEasyCorrect : public ETEditWindow
{
    Q_OBJECT

public:
    enum Effect {
        OriginalColours = 0,
        Grey = 1,
        Sepia = 2,
        FalseColours = 3,
        Negative = 4,
        Drawing1 = 5,
        Relief = 6,
        Drawing2 = 7,
        Sharper = 10,
        XRay = 11,
    };

    ETEditWindowEasyCorrect(QWidget *parent, const QImage &preview, bool labCorrection);

    QImage applyChanges(const QImage &image) override;
    QColor transformColor(const QColor &colour) override;
    bool hasChanges() override;
    bool hasColourChanges() const;

    void setLabCorrectionVisible(bool visible);
    bool labCorrection() const;

    int mode() const { return m_mode; }
    int effect() const { return m_effect; }
    int quarterTurns() const { return m_quarterTurns; }
    ETSlider *saturationSlider() const { return m_saturation; }
    ETSlider *brightnessSlider() const { return m_brightness; }
    ETSlider *hueSlider() const { return m_hue; }
    ETSlider *intensitySlider() const { return m_intensity; }
    QTabWidget *tabs() const { return m_tabs; }
    QCheckBox *labCorrectionBox() const { return m_labCorrection; }

    // After an accepted dialog with changes: the full picture of the photo, changed once,
    // as a new photo in the run directory linked to the photo (the caller owns it). The
    // photo's own file is never written. Null without changes or when the picture cannot be
    // read or written.
    ETImage *applyToPhoto(ETImage *photo);

    // The whole correction of a placed picture: the dialog opens modally on the photo's
    // 500 by 500 version with the lab-correction state. True when it was accepted; then
    // *labCorrection holds the box's state and *changed the new photo when the picture was
    // changed (null otherwise; the caller owns it). Where no dialog may be shown (batch
    // runs, other threads) it counts as cancelled.
    static bool correctPhoto(ETImage *photo, bool *labCorrection, ETImage **changed, QWidget *parent = nullptr);
    // Test-only: instead of the user, the script works the dialog and answers whether it
    // accepts; an empty script restores the dialog.
    using Script = std::function<bool(ETEditWindowEasyCorrect &window)>;
    static void setScriptForTests(Script script);

public slots:
    void rotateCW();
    void rotateCCW();
    void mirrorVertical();
    void mirrorHorizontal();
    void effectChanged(int effect);
    void modeChanged(int mode);
    void updatePreview() override;

private:
    QWidget *createEffectsPage();
    QWidget *createBrightnessPage();
    QWidget *createTransformPanel(bool labCorrection);

    int m_mode = 0;
    int m_effect = OriginalColours;
    int m_quarterTurns = 0;
    bool m_mirrorTopBottom = false;
    bool m_mirrorLeftRight = false;
    QTabWidget *m_tabs = nullptr;
    QButtonGroup *m_effects = nullptr;
    ETSlider *m_saturation = nullptr;
    ETSlider *m_brightness = nullptr;
    ETSlider *m_hue = nullptr;
    ETSlider *m_intensity = nullptr;
    QCheckBox *m_labCorrection = nullptr;
};
