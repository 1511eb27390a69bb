#pragma once

#include "browse/eteasycorrection.h"
#include "browse/eteditwindow.h"

#include <QPointer>

#include <functional>
#include <memory>

class ETCorrectionThread;
class ETImage;
class ETSlider;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class QTimer;

// The customer's correction of one picture: quarter turns, mirrors, and either a colour
// effect (tab "Effekte") or saturation, brightness and a tint (tab "Helligkeit und
// Sättigung"); only the settings of the tab shown count. It also asks whether the lab's
// automatic correction stays on, which it cannot be while the colours are changed here.
//
// With a photo set, accepting a change runs it on the full picture on a thread of its own:
// the window shows the progress and stays responsive, its controls wait, "Abbrechen" stops
// the work, and the window closes accepted once the changed photo is made. When the photo
// cannot be read or the changed picture cannot be stored, the customer is told and the
// window closes as cancelled: neither the picture nor the lab's correction changes.
//
// Opened on a photo (showPhoto), the window takes its picture from the image cache as every
// view does, read away from the window's thread: a picture not at hand yet is shown as the
// views show it meanwhile, and a line says why (its file does not answer, or it waits for its
// share, whose places files that do not answer take, or it cannot be read); nothing can be
// changed or accepted until it has come, and "Abbrechen" works all the while.
class ETEditWindowEasyCorrect : public ETEditWindow
{
    Q_OBJECT

public:
    enum Effect {
        OriginalColours = ETEasyCorrection::OriginalColours,
        Grey = ETEasyCorrection::Grey,
        Sepia = ETEasyCorrection::Sepia,
        FalseColours = ETEasyCorrection::FalseColours,
        Negative = ETEasyCorrection::Negative,
        Drawing1 = ETEasyCorrection::Drawing1,
        Relief = ETEasyCorrection::Relief,
        Drawing2 = ETEasyCorrection::Drawing2,
        Sharper = ETEasyCorrection::Sharper,
        XRay = ETEasyCorrection::XRay,
    };

    // How far the picture to be changed is.
    enum class Picture { Shown, Reading, NoAnswer, Unreadable };

    ETEditWindowEasyCorrect(QWidget *parent, const QImage &preview, bool labCorrection);
    ~ETEditWindowEasyCorrect() override;

    // The settings the controls show now.
    ETEasyCorrection correction() const;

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
    // read or written. Runs on the calling thread.
    ETImage *applyToPhoto(ETImage *photo);

    // The photo whose full picture an accepted change is run on in the background.
    void setPhoto(ETImage *photo) { m_photo = photo; }
    // Sets the photo and shows its 500 by 500 picture once the image cache has it.
    void showPhoto(ETImage *photo);
    Picture picture() const { return m_picture; }
    // The line that says why the picture is not shown; empty once it is.
    QString pictureNote() const;
    // Whether the change is being run on the full picture now.
    bool isApplying() const;
    // The progress of that run, 0 to 100.
    int applyProgress() const;
    QProgressBar *progressBar() const { return m_progress; }
    // After the window closed accepted: the changed photo made in the background (the
    // caller owns it); null when nothing was changed.
    ETImage *takeChangedPhoto();

    // The whole correction of a placed picture: the dialog opens modally on the photo's
    // 500 by 500 version with the lab-correction state. True when it was accepted; then
    // *labCorrection holds the box's state and *changed the new photo when the picture was
    // changed (null otherwise; the caller owns it). Where no dialog may be shown (batch
    // runs, other threads), and when the change could not be made, it counts as cancelled.
    static bool correctPhoto(ETImage *photo, bool *labCorrection, ETImage **changed, QWidget *parent = nullptr);
    // Test-only: instead of the user, the script works the dialog and answers whether it
    // accepts; an empty script restores the dialog.
    using Script = std::function<bool(ETEditWindowEasyCorrect &window)>;
    static void setScriptForTests(Script script);

public slots:
    // With a photo and a change: starts the run on the full picture instead of closing.
    void accept() override;
    // Stops a run first; nothing is changed.
    void reject() override;
    void rotateCW();
    void rotateCCW();
    void mirrorVertical();
    void mirrorHorizontal();
    void effectChanged(int effect);
    void modeChanged(int mode);
    void updatePreview() override;

signals:
    // The photo's picture was looked at again: it has come, or still not.
    void pictureLookedAt();

private slots:
    void showProgress();
    void applyFinished();
    // Takes the photo's picture once the cache has it, else says why it is not shown.
    void lookAtPicture();

private:
    QWidget *createEffectsPage();
    QWidget *createBrightnessPage();
    QWidget *createTransformPanel(bool labCorrection);
    void reportFailedChange(bool unreadable);
    // Whether the controls that change or accept the picture can be used.
    void setChangesPossible(bool possible);
    // Until the script's window has its picture or knows why not (test-only road).
    static void awaitPictureForScript(ETEditWindowEasyCorrect &window);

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
    QWidget *m_controls = nullptr;
    QLabel *m_pictureNote = nullptr;
    Picture m_picture = Picture::Shown;
    // The photo whose picture is awaited, and whether it was asked of the cache since its
    // file last did not answer.
    QPointer<ETImage> m_awaited;
    bool m_asked = false;
    qint64 m_waitingPreview = 0;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressTimer = nullptr;
    ETImage *m_photo = nullptr;
    ETCorrectionThread *m_applying = nullptr;
    std::unique_ptr<ETImage> m_changedPhoto;
};
