/*
 * Gives the rest of the program access to the mode switching through one interface, with neutral
 * answers when no real switchboard is available. instance() asks the registered lookup on each
 * call and falls back to an idle board, whose base-class methods do nothing or return null, empty
 * or a fixed value. Callers therefore get an object in either case but must check the pointers and
 * results it returns.
 */
#include "ui/etmodeswitchboard.h"

#include "document/etphotofunmodel.h"
#include "ui/etfactorybuttons.h"
#include "ui/etprogrammodeid.h"

#include <QApplication>
#include <QMainWindow>

namespace {

// A function-local static is built on first use, so a lookup can be set even during static
// initialisation.
ETModeSwitchboard::Lookup &switchboardLookup()
{
    static ETModeSwitchboard::Lookup s_lookup;
    return s_lookup;
}

// Overrides nothing, so each call ends in the base class's answer.
class ETIdleSwitchboard : public ETModeSwitchboard
{
};

} // namespace

// The result is not cached: a board that appears or goes later is noticed at the next call.
ETModeSwitchboard *ETModeSwitchboard::instance()
{
    const Lookup &lookup = switchboardLookup();
    if (lookup) {
        if (ETModeSwitchboard *board = lookup())
            return board;
    }
    static ETIdleSwitchboard s_idle;
    return &s_idle;
}

// An empty lookup brings back the idle board.
void ETModeSwitchboard::setLookup(const Lookup &lookup)
{
    switchboardLookup() = lookup;
}

ETProgramMode *ETModeSwitchboard::mode(int)
{
    return nullptr;
}

bool ETModeSwitchboard::changeToMode(ETProgramMode *)
{
    return false;
}

void ETModeSwitchboard::setModeChangeAllowed(bool)
{
}

bool ETModeSwitchboard::isModeChangeAllowed() const
{
    return true;
}

int ETModeSwitchboard::currentModeId() const
{
    return ModeNone;
}

ETController *ETModeSwitchboard::currentController() const
{
    return nullptr;
}

QStackedWidget *ETModeSwitchboard::mainStack()
{
    return nullptr;
}

void ETModeSwitchboard::addMainPage(QWidget *)
{
}

void ETModeSwitchboard::addModeWidget(QWidget *)
{
}

QStackedWidget *ETModeSwitchboard::modeStack() const
{
    return nullptr;
}

void ETModeSwitchboard::showPages(QWidget *, QWidget *, QWidget *)
{
}

// Takes ownership: with no editor to receive it the document is deleted, so the caller must not
// use it afterwards.
void ETModeSwitchboard::openModelInEditor(ETPhotoFunModel *document)
{
    delete document;
}

void ETModeSwitchboard::enterPhotoFunMode(ETPhotoFunTemplate *, ETProductAbstract *, const QString &)
{
}

// Answers true so that the caller may go on although there is no basket to prepare.
bool ETModeSwitchboard::prepareBasketForBudget(bool)
{
    return true;
}

ETPhotoFunModel *ETModeSwitchboard::createDocument(int, const ETProjectReading &)
{
    return nullptr;
}

QStringList ETModeSwitchboard::startImages() const
{
    return {};
}

void ETModeSwitchboard::setStartImages(const QStringList &)
{
}

QString ETModeSwitchboard::selectionDirectory() const
{
    return {};
}

void ETModeSwitchboard::setSelectionDirectory(const QString &)
{
}

QMainWindow *ETModeSwitchboard::mainWindow()
{
    // Without a shell, the main window a test built itself is still the one to attach to.
    return existingMainWindow();
}

QMainWindow *ETModeSwitchboard::existingMainWindow()
{
    // By class name: the main window is the shell's.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // inherits() compares meta-object names, so subclasses match too and the shell's header is
        // not needed here.
        if (widget->inherits("ETMainWindow"))
            return qobject_cast<QMainWindow *>(widget);
    }
    return nullptr;
}

// One static factory is shared by all callers, who must not delete it.
ETFactoryButtonsAbstract *ETModeSwitchboard::buttonsFactory()
{
    static ETFactoryButtons s_buttons;
    return &s_buttons;
}

ETWizardFactory *ETModeSwitchboard::wizardFactory()
{
    return nullptr;
}

bool ETModeSwitchboard::raiseHomePage()
{
    return false;
}

bool ETModeSwitchboard::raiseOrderFinishScreen()
{
    return false;
}

bool ETModeSwitchboard::gotoOrderMode()
{
    return false;
}

bool ETModeSwitchboard::gotoBudgetOrderMode()
{
    return false;
}

void ETModeSwitchboard::addList(const ETOrderableItemList &)
{
}

void ETModeSwitchboard::loadProjectFromFile()
{
}
