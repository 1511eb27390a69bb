#pragma once

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>

#include <functional>
#include <utility>

// Runs a step once, the moment the first waiting dialog shows, or the moment each one shows.
// The step is queued, as a user's click on the new dialog would be: it is handled with the
// first events processed after the show, before the task behind the dialog has gone on,
// however fast the machine.
class WaitingDialogShown : public QObject
{
public:
    enum Steps { AtTheFirst, AtEach };

    explicit WaitingDialogShown(std::function<void(QProgressDialog *)> step, Steps steps = AtTheFirst)
        : m_step(std::move(step))
        , m_steps(steps)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (!dialog || event->type() != QEvent::Show)
            return false;
        ++m_shown;
        if (m_seen && m_steps == AtTheFirst)
            return false;
        m_seen = true;
        QMetaObject::invokeMethod(dialog, [this, dialog] { m_step(dialog); }, Qt::QueuedConnection);
        return false;
    }

    // How many times a waiting dialog showed while it lives.
    int shown() const { return m_shown; }

    // The waiting dialog shown now; null when none is.
    static QProgressDialog *visible()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Presses the dialog's Cancel as the user would.
    static void pressCancel(QProgressDialog *dialog)
    {
        if (auto *cancel = dialog ? dialog->findChild<QPushButton *>() : nullptr)
            cancel->click();
    }

private:
    std::function<void(QProgressDialog *)> m_step;
    Steps m_steps;
    bool m_seen = false;
    int m_shown = 0;
};
