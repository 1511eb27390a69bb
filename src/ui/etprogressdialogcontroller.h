#pragma once

#include "core/etuserprogress.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

class QProgressDialog;

// The modal waiting dialog of a long task, one controller per task. The dialog can be
// closed for a while (to show a message box) and reopened with its last state. It sits on
// the main window once that exists, in the dialog colours of the appearance. Batch modes
// and worker threads get no dialog: every call is then ignored and wasCanceled answers false.
// The dialog keeps its size: a line of the label too wide for it is shortened in its middle,
// and the whole label is the dialog's tip.
// It is the progress (ETUserProgress) that the floors below the screens report to.
class ETProgressDialogController : public QObject, public ETUserProgress
{
    Q_OBJECT

public:
    ETProgressDialogController();
    ~ETProgressDialogController() override;

    // Callers open only while no dialog is shown.
    void open(const QString &label, int maximum, int value) override;
    void setMaximum(int maximum) override;
    // Processes pending events first, so a press of the cancel button is seen.
    bool wasCanceled() override;
    // With waitSeconds > 0 the full bar stays visible that long before the dialog goes.
    void close(int waitSeconds) override;
    // Opens a dialog with the state remembered by the last close.
    void reopen() override;
    bool isOpen() const override { return !m_dialog.isNull(); }
    // The shown dialog, null while none is shown.
    QProgressDialog *dialog() const;
    void setCancelHandler(const std::function<void()> &handler) override;

public slots:
    void increaseProgress(int step) override;
    void increaseProgress() override;
    void setProgress(int value) override;
    void setLabelText(const QString &text) override;
    void setCancelButtonText(const QString &text);

private:
    QRecursiveMutex m_mutex;
    QPointer<QProgressDialog> m_dialog;
    int m_maximum = 0;
    int m_value = 0;
    // The label as given, whole.
    QString m_label;
    std::function<void()> m_cancelHandler;
};
