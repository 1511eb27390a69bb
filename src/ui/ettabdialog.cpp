/*
 * Assembles a modal dialog from top to bottom: header, tabs, button row. The flags decide which
 * optional controls exist; the pointers of the others stay null, and the methods using them test
 * for that. Each change of the current tab runs checkWindowControls(), which also asks the virtual
 * isComplete() whether OK is enabled.
 */
#include "ui/ettabdialog.h"

#include "core/etappearanceconfig.h"
#include "core/etappearancefactory.h"
#include "ui/etdialogheader.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ETTabDialog::ETTabDialog(QWidget *parent, const QString &headerPicture, const QString &okText, unsigned flags)
    : QDialog(parent, dialogWindowFlags())
    , m_header(new ETDialogHeader(this, headerPicture, flags & HelpButton))
    , m_tabs(new QTabWidget)
{
    setModal(true);
    setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);

    auto *tabArea = new QWidget(this);
    auto *tabLayout = new QHBoxLayout(tabArea);
    tabLayout->setContentsMargins(5, 5, 5, 5);
    // m_tabs was made without a parent; adding it to this layout makes tabArea its parent and
    // owner.
    tabLayout->addWidget(m_tabs, 1);
    ETAppearanceConfig::instance()->setBackgroundColor(m_tabs, ETAppearanceConfig::MainBackgroundColor);
    // The first page added makes the current index go from -1 to 0 and fires this signal. No page
    // exists before the constructor ends, so m_ok is set by then. A subclass adding pages in its
    // own constructor must expect isComplete() to be called there already.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ETTabDialog::checkWindowControls);
    layout->addWidget(tabArea, 1);

    auto *buttonRow = new QWidget(this);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setSpacing(5);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addStretch();
    if (flags & PreviousNextButtons) {
        m_previous = new QPushButton(tr("< Zurück"), buttonRow);
        connect(m_previous, &QPushButton::clicked, this, &ETTabDialog::previousPressed);
        buttons->addWidget(m_previous);
        m_next = new QPushButton(tr("Weiter >"), buttonRow);
        connect(m_next, &QPushButton::clicked, this, &ETTabDialog::nextPressed);
        buttons->addWidget(m_next);
    }
    if (flags & SameTypeCheckBox) {
        m_sameType = new QCheckBox(tr("Für Kalendarien des gleichen Typs."), buttonRow);
        buttons->addWidget(m_sameType);
    }
    m_ok = new QPushButton(okText, buttonRow);
    connect(m_ok, &QPushButton::clicked, this, &ETTabDialog::okPressed);
    buttons->addWidget(m_ok);
    auto *cancel = new QPushButton(tr("Abbrechen"), buttonRow);
    connect(cancel, &QPushButton::clicked, this, &ETTabDialog::cancelPressed);
    buttons->addWidget(cancel);
    layout->addWidget(buttonRow);
}

void ETTabDialog::addTab(QWidget *page, const QString &label)
{
    m_tabs->addTab(page, label);
}

void ETTabDialog::setCurrentTab(QWidget *page)
{
    m_tabs->setCurrentWidget(page);
}

void ETTabDialog::setSameTypeCheckBoxEnabled(bool enabled)
{
    if (m_sameType)
        m_sameType->setEnabled(enabled);
}

bool ETTabDialog::applyToSameType() const
{
    return m_sameType && m_sameType->isChecked();
}

void ETTabDialog::cancelPressed()
{
    reject();
}

void ETTabDialog::okPressed()
{
    // Directly connected receivers run before accept() closes the dialog, so they can still read
    // its widgets.
    emit applyButtonPressed();
    accept();
}

bool ETTabDialog::isComplete()
{
    return true;
}

void ETTabDialog::showEvent(QShowEvent *event)
{
    centerOverMainWindow(this);
    QDialog::showEvent(event);
}

void ETTabDialog::nextPressed()
{
    if (m_tabs->currentIndex() < m_tabs->count() - 1)
        m_tabs->setCurrentIndex(m_tabs->currentIndex() + 1);
}

void ETTabDialog::previousPressed()
{
    if (m_tabs->currentIndex() > 0)
        m_tabs->setCurrentIndex(m_tabs->currentIndex() - 1);
}

void ETTabDialog::checkWindowControls()
{
    // Without pages the index is -1 and the count 0: -1 < -1 and -1 > 0 are both false, so both
    // buttons are disabled. With three pages, index 2 disables only next.
    const int current = m_tabs->currentIndex();
    if (m_next)
        m_next->setEnabled(current < m_tabs->count() - 1);
    if (m_previous)
        m_previous->setEnabled(current > 0);
    m_ok->setEnabled(isComplete());
}
