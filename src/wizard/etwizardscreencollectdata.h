#pragma once

#include "wizard/etwizardscreenorder.h"

class ETInfoCheckBoxStack;
class QLabel;
class QProgressBar;

// The base of the burn screen: a status text, the list of burn steps and a progress bar in
// the middle of the page, driven by the phases the CD writer reports as action codes
// (2 ISO image, 4 laser calibration, 16 writing, 32 closing the session, 64 checking the
// disc, 128 finalising). The list of steps is made anew on every visit.
class ETWizardScreenCollectData : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenCollectData(const QString &name, ETOrderWizard *wizard);

    bool atShow() override;

    QProgressBar *progressBar() const { return m_progressBar; }
    QLabel *statusLabel() const { return m_statusLabel; }
    // Null until the page was first shown.
    ETInfoCheckBoxStack *stepStack() const { return m_steps; }
    bool isCancelled() const { return m_cancelled; }

public slots:
    // The burn screen looks at the flag between its steps.
    void cancel() override;
    virtual void beginAction(uint code);
    virtual void endAction(uint code);
    virtual void beginBurn();
    virtual void endBurn();
    void setLabelText(const QString &text);
    void resetProgressBar();
    void setProgress(int value);
    void setProgressMaximum(int maximum);
    virtual void increaseProgress(int step);
    void increaseProgress();

private:
    QWidget *m_page;
    QGridLayout *m_grid;
    QProgressBar *m_progressBar;
    QLabel *m_statusLabel;
    ETInfoCheckBoxStack *m_steps = nullptr;
    bool m_cancelled = false;
};
