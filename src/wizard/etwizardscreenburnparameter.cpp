/*
 * Lets the customer choose a recorder and a writing speed and hands both to the wizard. On
 * showing, the burner box is filled first and the speeds afterwards, because fillSpeeds() reads
 * the chosen burner back from that box. Picking another burner refills the speeds and has the
 * wizard check its state again. A disabled burner box holds only a notice, and isComplete(),
 * leaveForward() and fillSpeeds() test for that before they use its index.
 */
#include "wizard/etwizardscreenburnparameter.h"

#include "transfer/etcdburner.h"
#include "wizard/etorderwizard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <memory>

ETWizardScreenBurnParameter::ETWizardScreenBurnParameter(const QString &name, ETOrderWizard *wizard,
                                                         bool networkBranch)
    : ETWizardScreenCDBranch(name, wizard)
    , m_networkBranch(networkBranch)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);

    auto *note = new QLabel(tr("<qt>Bitte beachten Sie, dass der Rohling im Zuge des Brennvorgangs abgeschlossen wird "
                               "und somit nicht mehr multisession-fähig ist.</qt>"),
                            page);
    note->setWordWrap(true);
    m_burnerBox = new QComboBox(page);
    m_burnerBox->setObjectName(QStringLiteral("burnerBox"));
    m_speedBox = new QComboBox(page);
    m_speedBox->setObjectName(QStringLiteral("speedBox"));

    grid->addWidget(note, 0, 1);
    grid->addWidget(new QLabel(tr("Bitte wählen Sie einen Brenner aus"), page), 1, 1);
    grid->addWidget(m_burnerBox, 2, 1);
    grid->addWidget(new QLabel(tr("Bitte wählen Sie die Schreibgeschwindigkeit aus"), page), 5, 1);
    grid->addWidget(m_speedBox, 6, 1);
    grid->setRowStretch(0, 2);
    grid->setRowStretch(4, 1);
    grid->setRowStretch(7, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);

    connect(m_burnerBox, &QComboBox::activated, this, &ETWizardScreenBurnParameter::burnerSelected);
    connect(m_speedBox, &QComboBox::activated, this, &ETWizardScreenBurnParameter::speedSelected);
}

bool ETWizardScreenBurnParameter::isComplete()
{
    // Index 0 of a disabled box is the notice and would otherwise be looked up as the first
    // burner. qMax() turns the index -1 of an empty selection into 0 before the cast, which would
    // make a huge number of it.
    return m_burnerBox->isEnabled() && ETCDBurner::burner(unsigned(qMax(0, m_burnerBox->currentIndex())));
}

bool ETWizardScreenBurnParameter::leaveForward()
{
    const int index = m_burnerBox->currentIndex();
    ETCDBurner *burner = index >= 0 && m_burnerBox->isEnabled() ? ETCDBurner::burner(unsigned(index)) : nullptr;
    if (burner) {
        // The notices in the speed box carry no number, so a disabled box gives 0.
        const int speed = m_speedBox->isEnabled() ? m_speedBox->currentData().toInt() : 0;
        wizard()->setBurner(burner->internalName(), speed);
    }
    return true;
}

bool ETWizardScreenBurnParameter::atShow()
{
    // Back here after a failed burn, the customer may still give up.
    enableCancel(true);
    m_burnerBox->clear();
    const std::unique_ptr<QStringList> names(ETCDBurner::externalNames());
    if (!names || names->isEmpty()) {
        m_burnerBox->addItem(tr("keine Brenner gefunden"));
        m_burnerBox->setEnabled(false);
    } else {
        m_burnerBox->addItems(*names);
        m_burnerBox->setEnabled(true);
    }
    // QComboBox::activated comes only from the customer's own choice, so filling the box by code
    // does not reach burnerSelected().
    fillSpeeds();
    return true;
}

bool ETWizardScreenBurnParameter::appropriate()
{
    return m_networkBranch ? isNetworkBranch() : isCDForStore();
}

void ETWizardScreenBurnParameter::burnerSelected(int)
{
    fillSpeeds();
    wizard()->checkIntegrity();
}

// Nothing to do: leaveForward() reads the speed, and isComplete() does not depend on it.
void ETWizardScreenBurnParameter::speedSelected(int)
{
}

void ETWizardScreenBurnParameter::fillSpeeds()
{
    m_speedBox->clear();
    const int index = m_burnerBox->currentIndex();
    ETCDBurner *burner = index >= 0 && m_burnerBox->isEnabled() ? ETCDBurner::burner(unsigned(index)) : nullptr;
    if (!burner) {
        m_speedBox->addItem(tr("kein Brenner ausgewählt"));
        m_speedBox->setEnabled(false);
        return;
    }
    const QList<int> speeds = burner->speedList();
    const int current = burner->currentSpeed();
    int preselected = -1;
    // Preselects the last listed speed that is not above the current one: with 4, 8 and 16 and a
    // current speed of 10 it is 8, at index 1. With a current speed of 4 or 2 the result is index
    // 0 or -1, and the box is locked.
    for (int i = 0; i < speeds.size(); ++i) {
        m_speedBox->addItem(tr("%1 fach").arg(speeds.at(i)), speeds.at(i));
        if (speeds.at(i) <= current)
            preselected = i;
    }
    // The drive's own speed is taken when it is the lowest one: there is nothing to choose.
    if (preselected <= 0) {
        m_speedBox->addItem(tr("keine Geschwindigkeiten verfügbar"));
        m_speedBox->setCurrentIndex(m_speedBox->count() - 1);
        m_speedBox->setEnabled(false);
        return;
    }
    m_speedBox->setCurrentIndex(preselected);
    m_speedBox->setEnabled(true);
}
