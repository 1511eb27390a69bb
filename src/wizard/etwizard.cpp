/*
 * Takes the customer through the pages by asking their screens. showPage() lets the page's screen
 * refuse to appear, then runs its work: a false result ends the move there, a true one goes on to
 * the screen the work named or, without a name, to the next appropriate page. next() and back()
 * first ask the current screen, and accept() and reject() pass through one guard before closing.
 */
#include "wizard/etwizard.h"

#include "ui/etmodeswitchboard.h"
#include "ui/etprogramupdatecontroller.h"
#include "wizard/etwizardscreen.h"

#include <QDebug>
#include <QHideEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>

// The main window exists whenever a customer can start a wizard; a wizard made without one
// (batch work, tests) stands alone rather than making one.
ETWizard::ETWizard()
    : ETWizardAbstract(ETModeSwitchboard::existingMainWindow(), QString(), tr("Fertig"), WithBackAndNext)
{
}

ETWizard::~ETWizard()
{
    // The pages are the stack's children and are destroyed after this body, so the screens go
    // first.
    qDeleteAll(m_screens);
}

void ETWizard::addPage(QWidget *page, const QString &)
{
    pageStack()->addWidget(page);
}

// The order of adding is the order of navigation, since next() and back() walk the stack by index.
void ETWizard::addScreen(ETWizardScreen *screen, bool backEnabled)
{
    m_screens.append(screen);
    addPage(screen->page(), screen->name());
    setBackEnabled(screen->page(), backEnabled);
    setNextEnabled(screen->page(), false);
}

void ETWizard::setNextScreenName(const QString &name)
{
    m_nextScreenName = name;
}

ETWizardScreen *ETWizard::screenOfPage(QWidget *page) const
{
    if (!page)
        return nullptr;
    for (ETWizardScreen *screen : m_screens) {
        if (screen->page() == page)
            return screen;
    }
    return nullptr;
}

ETWizardScreen *ETWizard::screenByName(const QString &name) const
{
    for (ETWizardScreen *screen : m_screens) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

void ETWizard::showPage(QWidget *page)
{
    ETWizardScreen *screen = screenOfPage(page);
    // A page whose screen refuses to be shown stays hidden, but its work still runs.
    const bool shown = !screen || screen->atShow();
    if (shown) {
        if (screen && screen->isFinal()) {
            // What lies behind a final page is dropped, which makes it the last one: with the page
            // at index 3 of 6, the widget at index 4 is removed twice, leaving a count of 4.
            const int index = pageStack()->indexOf(page);
            while (pageStack()->count() > index + 1)
                removePage(pageStack()->widget(index + 1));
            setFinishEnabled(page, true);
        }
        ETWizardAbstract::showPage(page);
        if (!screen) {
            checkIntegrity();
            return;
        }
        if (screen->isFinal()) {
            setNextEnabled(page, false);
            setBackEnabled(page, false);
            setCancelEnabled(false);
            for (QPushButton *button : {nextButton(), backButton(), cancelButton()}) {
                if (button)
                    button->hide();
            }
        }
    }

    // Cleared right before the work, so that a name left by an earlier screen cannot steer this
    // one.
    m_nextScreenName.clear();
    if (!screen->doWork()) {
        checkIntegrity();
        return;
    }
    if (m_nextScreenName.isEmpty()) {
        next();
        return;
    }
    // A named jump asks neither leaveForward() nor appropriate(), and it may go ahead or back.
    if (ETWizardScreen *following = screenByName(m_nextScreenName)) {
        showPage(following->page());
        return;
    }
    // No screen has that name: the wizard stays where it is, with Cancel usable.
    setCancelEnabled(true);
}

bool ETWizard::appropriate(QWidget *page)
{
    if (ETWizardScreen *screen = screenOfPage(page))
        return screen->appropriate();
    qWarning().noquote() << QStringLiteral("ETWizard::appropriate()  widget \"%1\" has no screen!?").arg(page->objectName());
    return false;
}

void ETWizard::next()
{
    ETWizardScreen *screen = currentScreen();
    if (screen && !screen->leaveForward())
        return;
    ETWizardAbstract::next();
}

void ETWizard::back()
{
    ETWizardScreen *screen = currentScreen();
    if (screen && !screen->leaveBackward())
        return;
    ETWizardAbstract::back();
}

void ETWizard::checkIntegrity()
{
    QWidget *page = currentPage();
    if (!page)
        return;
    ETWizardScreen *screen = screenOfPage(page);
    // A page without a screen has nobody to judge it, so Next is allowed; the frame still requires
    // a page to go to.
    setNextEnabled(page, screen ? screen->isComplete() : true);
}

void ETWizard::checkIntegrity(const QString &)
{
    checkIntegrity();
}

void ETWizard::beforeClose()
{
}

bool ETWizard::beginClosing()
{
    // Accepting hides the dialog, hideEvent() may call next(), and a screen asked there may close
    // again; the flag turns that second request away.
    if (m_closing)
        return false;
    m_closing = true;
    return true;
}

void ETWizard::closeAccepted()
{
    beforeClose();
    ETWizardAbstract::accept();
    if (m_updateCheck)
        ETProgramUpdateController::instance()->exec();
}

void ETWizard::closeRejected()
{
    beforeClose();
    ETWizardAbstract::reject();
}

void ETWizard::accept()
{
    if (beginClosing())
        closeAccepted();
}

void ETWizard::reject()
{
    if (beginClosing())
        closeRejected();
}

void ETWizard::hideEvent(QHideEvent *event)
{
    ETWizardAbstract::hideEvent(event);
    // The last screen is asked to leave forward also when the dialog closes on it.
    if (!event->spontaneous() && currentPage() && isLastPage())
        next();
}
