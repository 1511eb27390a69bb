/*
 * Gives the answers for a screen that overrides nothing, and deletes the page if no parent took it
 * over.
 */
#include "wizard/etwizardscreen.h"

#include <QWidget>

// No QObject parent is set here, so whoever holds the screen must delete it.
ETWizardScreen::ETWizardScreen(const QString &name, ETOrderWizard *wizard)
    : QObject(nullptr)
    , m_name(name)
    , m_wizard(wizard)
{
}

ETWizardScreen::~ETWizardScreen()
{
    // A page that never reached a page stack has no other owner.
    if (m_page && !m_page->parent())
        delete m_page;
}

bool ETWizardScreen::isComplete()
{
    return true;
}

bool ETWizardScreen::leaveForward()
{
    return true;
}

bool ETWizardScreen::leaveBackward()
{
    return true;
}

bool ETWizardScreen::atShow()
{
    return true;
}

bool ETWizardScreen::appropriate()
{
    return true;
}

bool ETWizardScreen::doWork()
{
    return false;
}

bool ETWizardScreen::cancelOnlyStopsWork() const
{
    return false;
}

void ETWizardScreen::cancel()
{
}
