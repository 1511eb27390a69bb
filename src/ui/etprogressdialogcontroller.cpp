#include "ui/etprogressdialogcontroller.h"

#include "core/etappearancefactory.h"
#include "core/etplatformindependent.h"
#include "core/etshutdown.h"
#include "core/etuserreport.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMutexLocker>
#include <QProgressDialog>
#include <QThread>

namespace {

// The dialog's fixed size, and the width its label has within it.
constexpr int kProgressDialogWidth = 300;
constexpr int kProgressDialogHeight = 100;
constexpr int kProgressLabelWidth = kProgressDialogWidth - 24;

// Puts the label on the dialog: a line too wide for the fixed size (a folder's path) is
// shortened in its middle, and the whole text is the dialog's tip.
void showLabel(QProgressDialog *dialog, const QString &label)
{
    const QFontMetrics metrics(dialog->font());
    QStringList lines = label.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (metrics.horizontalAdvance(line) > kProgressLabelWidth)
            line = metrics.elidedText(line, Qt::ElideMiddle, kProgressLabelWidth);
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    dialog->setLabelText(shown);
    dialog->setToolTip(shown == label ? QString() : label);
}

} // namespace

ETProgressDialogController::ETProgressDialogController() = default;

ETProgressDialogController::~ETProgressDialogController()
{
    close(0);
}

void ETProgressDialogController::open(const QString &label, int maximum, int value)
{
    // A program that is ending shows no more waiting: the exit request closed the dialogs
    // that were open, and what still runs until the program ends runs without one.
    if (m_dialog || !ETUserReport::canShowWidgets() || ETShutdown::exitRequested())
        return;
    auto *dialog = new QProgressDialog(label, tr("Abbrechen"), 0, maximum, ETModeSwitchboard::existingMainWindow(),
                                       dialogWindowFlags() | Qt::WindowStaysOnTopHint);
    applyDialogColors(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(1);
    // The controller decides when the dialog goes, not a value that reaches the maximum.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setWindowTitle(tr("Bitte warten"));
    dialog->setValue(value);
    dialog->setFixedSize(kProgressDialogWidth, kProgressDialogHeight);
    showLabel(dialog, label);
    m_label = label;
    centerOverMainWindow(dialog);
    // After the dialog's own handling, which marks it cancelled.
    connect(dialog, &QProgressDialog::canceled, this, [this] {
        if (m_cancelHandler)
            m_cancelHandler();
    });
    m_dialog = dialog;
    dialog->show();
    QCoreApplication::processEvents();
}

QProgressDialog *ETProgressDialogController::dialog() const
{
    return m_dialog;
}

void ETProgressDialogController::setCancelHandler(const std::function<void()> &handler)
{
    m_cancelHandler = handler;
}

void ETProgressDialogController::setMaximum(int maximum)
{
    if (m_dialog)
        m_dialog->setMaximum(maximum);
}

void ETProgressDialogController::setLabelText(const QString &text)
{
    if (!m_dialog)
        return;
    showLabel(m_dialog, text);
    m_label = text;
}

void ETProgressDialogController::setCancelButtonText(const QString &text)
{
    if (m_dialog)
        m_dialog->setCancelButtonText(text);
}

void ETProgressDialogController::setProgress(int value)
{
    QMutexLocker lock(&m_mutex);
    if (m_dialog)
        m_dialog->setValue(value);
}

void ETProgressDialogController::increaseProgress(int step)
{
    QMutexLocker lock(&m_mutex);
    if (m_dialog)
        m_dialog->setValue(m_dialog->value() + step);
}

void ETProgressDialogController::increaseProgress()
{
    increaseProgress(1);
}

bool ETProgressDialogController::wasCanceled()
{
    if (!m_dialog)
        return false;
    QCoreApplication::processEvents();
    return m_dialog && m_dialog->wasCanceled();
}

void ETProgressDialogController::close(int waitSeconds)
{
    if (!m_dialog)
        return;
    if (waitSeconds > 0) {
        // A busy bar (no steps) ends full as well.
        if (m_dialog->maximum() == m_dialog->minimum())
            m_dialog->setRange(0, 1);
        m_dialog->setValue(m_dialog->maximum());
        m_dialog->repaint();
        QCoreApplication::processEvents();
        sleepSeconds(waitSeconds);
    }
    m_maximum = m_dialog->maximum();
    m_value = m_dialog->value();
    delete m_dialog;
}

void ETProgressDialogController::reopen()
{
    if (m_dialog)
        return;
    open(m_label, m_maximum, m_value);
    setLabelText(m_label);
}
