/*
 * Turns the reports of a burn in progress into a status text, a progress bar and a list of steps.
 * Each visit starts with atShow(), which clears the cancel flag and the displays and builds a new
 * step list; after that beginAction() and endAction() pass their codes on to this list. Cancelling
 * only raises a flag and does not stop anything by itself.
 */
#include "wizard/etwizardscreencollectdata.h"

#include "ui/etinfocheckboxstack.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

ETWizardScreenCollectData::ETWizardScreenCollectData(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
    , m_page(new QWidget)
    , m_grid(new QGridLayout(m_page))
    , m_progressBar(new QProgressBar(m_page))
    , m_statusLabel(new QLabel(m_page))
{
    setPage(m_page);
    setGrid(m_grid);
    m_grid->setSpacing(5);
    m_grid->setContentsMargins(5, 5, 5, 5);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_grid->addWidget(m_statusLabel, 1, 1);
    m_grid->addWidget(m_progressBar, 2, 0, 1, 3);
    m_grid->setRowStretch(1, 1);
    m_grid->setRowStretch(3, 1);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(2, 1);
}

bool ETWizardScreenCollectData::atShow()
{
    m_cancelled = false;
    m_statusLabel->clear();
    resetProgressBar();
    // On the first visit this deletes a null pointer, which does nothing. Later, deleting the old
    // list also takes it out of the grid, so the new one has the cell to itself.
    delete m_steps;
    m_steps = new ETInfoCheckBoxStack(m_page, QStringLiteral("checkBoxStack"));
    m_grid->addWidget(m_steps, 0, 1, Qt::AlignCenter);
    return true;
}

void ETWizardScreenCollectData::cancel()
{
    m_cancelled = true;
    m_statusLabel->setText(tr("Abbrechen..."));
}

void ETWizardScreenCollectData::beginAction(uint code)
{
    // Phases 2, 16 and 64 start the bar afresh; 4, 32 and 128 leave it as it stands. An unknown
    // code is logged and still goes to the step list.
    switch (code) {
    // Collecting the files (1) shows in the generator's task text and the step's line.
    case 0:
    case 1:
        break;
    case 2:
        m_statusLabel->setText(tr("Schreibe ISO-Image"));
        resetProgressBar();
        break;
    case 4:
        m_statusLabel->setText(tr("Kalibrierung des Lasers"));
        break;
    case 16:
        m_statusLabel->setText(tr("Schreibe Daten auf CD"));
        resetProgressBar();
        break;
    case 32:
        m_statusLabel->setText(tr("Schliesse Session. Dieser Vorgang kann einige Minuten dauern."));
        break;
    case 64:
        m_statusLabel->setText(tr("Die CD wird geprüft. Dieser Vorgang kann einige Minuten dauern."));
        resetProgressBar();
        break;
    case 128:
        m_statusLabel->setText(tr("Finalisiere CD. Dieser Vorgang kann einige Minuten dauern."));
        break;
    default:
        qWarning("unknown action %u", code);
        break;
    }
    if (m_steps)
        m_steps->beginAction(code);
}

void ETWizardScreenCollectData::endAction(uint code)
{
    switch (code) {
    case 2:
        m_statusLabel->setText(tr("ISO-Image geschrieben"));
        m_progressBar->setValue(100);
        break;
    case 16:
        m_progressBar->setValue(100);
        break;
    case 0:
    case 1:
    case 4:
    case 32:
    case 64:
    case 128:
        break;
    default:
        qWarning("unknown action %u", code);
        break;
    }
    if (m_steps)
        m_steps->endAction(code);
}

void ETWizardScreenCollectData::beginBurn()
{
    m_statusLabel->setText(tr("Starte Brennvorgang..."));
    resetProgressBar();
}

void ETWizardScreenCollectData::endBurn()
{
    m_statusLabel->setText(tr("CD-Brennen beendet."));
}

void ETWizardScreenCollectData::setLabelText(const QString &text)
{
    m_statusLabel->setText(text);
}

void ETWizardScreenCollectData::resetProgressBar()
{
    m_progressBar->reset();
}

void ETWizardScreenCollectData::setProgress(int value)
{
    m_progressBar->setValue(value);
    m_progressBar->update();
}

void ETWizardScreenCollectData::setProgressMaximum(int maximum)
{
    m_progressBar->setMaximum(maximum);
}

void ETWizardScreenCollectData::increaseProgress(int step)
{
    // After reset() the value lies one below the minimum, at -1 for a bar that starts at 0. qMax()
    // lifts it to 0, so that the first step of 1 shows 1 and not 0.
    m_progressBar->setValue(qMax(m_progressBar->value(), m_progressBar->minimum()) + step);
    // repaint() draws at once, while update() in setProgress() waits for the event loop to get its
    // turn.
    m_progressBar->repaint();
}

void ETWizardScreenCollectData::increaseProgress()
{
    // Goes through the virtual overload, so a subclass needs to override only that one.
    increaseProgress(1);
}
