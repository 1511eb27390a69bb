/*
 * Switches the GUI between program modes and routes global commands, project files and program end
 * through that switch. Modes are created on demand and kept in a map; changeToMode() alone sets
 * the current one, and save, undo or clipboard calls go to it. Opening a document fills the
 * matching editor controller first and switches to its mode afterwards. Project files are read
 * asynchronously, and the callback builds the document, which is then refused with a box or handed
 * to its editor. Exit requests depend on a file-wide flag saying whether the event loop runs, so
 * eventLoopStarted() must be called once it does.
 */
#include "app/etapplicationcontroller.h"

#include "app/etmainwindow.h"
#include "app/etprogramstarthandler.h"
#include "app/etroot.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttype.h"
#include "core/etappearanceconfig.h"
#include "core/etconfigeditor.h"
#include "core/etkeyaccounttexts.h"
#include "core/etlogging.h"
#include "core/etshutdown.h"
#include "core/etxmlhelpers.h"
#include "document/etdocumentdialogs.h"
#include "document/etitemfotobookloader.h"
#include "document/etphotofunmodel.h"
#include "document/etprojectopening.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollergift.h"
#include "editor/etphotofundialogfactory.h"
#include "order/etordergroup.h"
#include "platform/signals/etterminationnotifier.h"
#include "wizard/etordercontroller.h"
#include "templates/etcurrenteditor.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etcontroller.h"
#include "ui/etfactory.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDebug>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Set by instance() and cleared by resetForTests(). The editor lookup reads it afresh on each
// call, so it answers null between a reset and the next instance().
ETApplicationController *s_applicationController = nullptr;
// Decides in exitProgram() whether a request ends the program now or is left for the start to
// notice.
bool s_eventLoopRunning = false;
// Counts for the whole process: resetForTests() leaves both this number and the hook alone.
int s_startSteps = 0;

// Made on first use: the test program sets it before main.
std::function<void(int step)> &startStepHook()
{
    static std::function<void(int step)> hook;
    return hook;
}

// Innermost first. Each closed box's or dialog's exec() returns once control is back in its
// own loop; a message box closes as its Escape key would close it.
void closeModalWidgets()
{
    // Popups such as open menus go first, as they lie above the modal boxes and hold the input
    // until they close.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Remembers the window handled last. If the same one is still the active modal after close()
    // and hide(), the loop would run forever, so it logs and gives up. The pointer is compared and
    // printed only while that window is still the active one, because closing may have deleted it.
    QWidget *previous = nullptr;
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal == previous) {
            qWarning() << "Cannot close the modal window" << modal;
            return;
        }
        previous = modal;
        // close() returns false when the widget ignores its close event. Hiding a dialog still
        // ends its exec(), so the code waiting on it gets control back.
        if (!modal->close())
            modal->hide();
    }
}

// The editor controller of a document's kind, and its mode.
struct EditorChoice {
    // Null when no editor takes the kind. Callers test this pointer, not the mode.
    ETPhotoFunController *controller = nullptr;
    int mode = 0;
};

// Asks for a controller's instance() only in the matching case, so the other editors are not
// touched. An unknown mode, including the 0 of the two functions that map to a mode, gives a null
// controller.
EditorChoice editorForMode(int mode)
{
    switch (mode) {
    case ModeFotoBookEditor:
        return {ETPhotoFunControllerFotoBook::instance(), mode};
    case ModeCalendarEditor:
        return {ETPhotoFunControllerCalendar::instance(), mode};
    case ModeGiftEditor:
        return {ETPhotoFunControllerGift::instance(), mode};
    case ModeCardEditor:
        return {ETPhotoFunControllerCard::instance(), mode};
    default:
        return {};
    }
}

// Compares class names through Qt's meta-object, so subclasses of the four models match too. The
// names are plain strings: renaming a model class compiles without complaint but makes its
// documents fall through to 0, and openModelInEditor() then deletes them.
int editorModeForModel(const ETPhotoFunModel *document)
{
    if (!document)
        return 0;
    if (document->inherits("ETPhotoFunModelFotoBook"))
        return ModeFotoBookEditor;
    if (document->inherits("ETPhotoFunModelCalendar"))
        return ModeCalendarEditor;
    if (document->inherits("ETPhotoFunModelGift"))
        return ModeGiftEditor;
    if (document->inherits("ETPhotoFunModelCard"))
        return ModeCardEditor;
    return 0;
}

// What the customer is told when a project cannot be opened, one text for each cause.
QString projectRefusalText(ETPhotoFunModel::LoadFailure failure, const QFileInfo &file)
{
    switch (failure) {
    case ETPhotoFunModel::FileUnreadable:
        return ETApplicationController::tr(
                   "Die Datei %1 konnte nicht geladen werden, weil sie beschädigt oder unvollständig ist.")
            .arg(file.fileName());
    case ETPhotoFunModel::FileOfNewerVersion:
        return ETApplicationController::tr(
            "Die Datei konnte nicht geladen werden, weil sie mit einer neueren Softwareversion erzeugt wurde.");
    case ETPhotoFunModel::ProductUnknown:
        return ETApplicationController::tr(
            "Die Datei konnte nicht geladen werden, weil ihr Produkt nicht im Produktkatalog enthalten ist.");
    // A document without a reported failure gets here only because it is empty, so it takes the
    // text about missing pages below the switch.
    case ETPhotoFunModel::NoLoadFailure:
        break;
    }
    return ETApplicationController::tr("Die Datei konnte nicht geladen werden, weil sie keine Seiten enthält.");
}

// Ignores case, so "Ferien.QPB" counts as a project name while "Ferien.txt" does not.
bool isProjectName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".qpb")) || lower.endsWith(QLatin1String(".qpc"))
        || lower.endsWith(QLatin1String(".qpg"));
}

} // namespace

// Creates the controller on first request. The lookup captures nothing and goes through the static
// pointer, so it also finds a controller made after a reset.
ETApplicationController *ETApplicationController::instance()
{
    if (!s_applicationController) {
        s_applicationController = new ETApplicationController;
        // The models reach the current mode's controller through this lookup alone.
        ETCurrentEditor::setCurrentLookup([]() -> ETCurrentEditor * {
            return s_applicationController ? s_applicationController->currentController() : nullptr;
        });
    }
    return s_applicationController;
}

void ETApplicationController::installHooks()
{
    // Runs instance() at each lookup instead of storing a pointer, so a lookup after
    // resetForTests() reaches the new controller and not the deleted one.
    ETModeSwitchboard::setLookup([]() -> ETModeSwitchboard * { return instance(); });
    ETDocumentDialogs::setInstance(ETPhotoFunDialogFactory::instance());
    ETOrderGroup::setOrderControllerLookup(&ETOrderController::forProductType);
}

QStringList ETApplicationController::startImages() const
{
    return ETProgramStartHandler::instance()->startImages();
}

void ETApplicationController::setStartImages(const QStringList &images)
{
    ETProgramStartHandler::instance()->setStartImages(images);
}

QString ETApplicationController::selectionDirectory() const
{
    return ETProgramStartHandler::instance()->selectionDirectory();
}

void ETApplicationController::setSelectionDirectory(const QString &directory)
{
    ETProgramStartHandler::instance()->setSelectionDirectory(directory);
}

QMainWindow *ETApplicationController::mainWindow()
{
    return ETRoot::mainWindow();
}

ETFactoryButtonsAbstract *ETApplicationController::buttonsFactory()
{
    return ETRoot::buttonsFactory();
}

ETWizardFactory *ETApplicationController::wizardFactory()
{
    return ETRoot::wizardFactory();
}

void ETApplicationController::resetForTests()
{
    delete s_applicationController;
    s_applicationController = nullptr;
    s_eventLoopRunning = false;
    ETShutdown::resetForTests();
}

// The map owns the modes. The stacks and default pages are held through QPointer and are not
// deleted here.
ETApplicationController::~ETApplicationController()
{
    qDeleteAll(m_modes);
}

// Ids are not checked: an unknown integer gets a mode of its own, which lives as long as the
// controller. The pointer returned stays valid that long, so callers must not delete it.
ETProgramMode *ETApplicationController::mode(int id)
{
    // Comes before the map lookup because the builder asks for modes itself. If it has already
    // made the one wanted here, the lookup below finds that object instead of creating a second.
    if (id != ModeHomePage)
        buildHomeArea();
    // The index operator inserts a null pointer for a new id, and the reference lets the next
    // lines fill that entry without another lookup.
    ETProgramMode *&entry = m_modes[id];
    if (!entry)
        entry = new ETProgramMode(id);
    return entry;
}

void ETApplicationController::setHomeAreaBuilder(std::function<void()> builder)
{
    m_homeAreaBuilder = std::move(builder);
}

// A nested call, such as one from mode() while the builder runs, finds the member empty and
// returns at once, so the building cannot recurse. isHomeAreaPending() is already false during
// that time.
void ETApplicationController::buildHomeArea()
{
    // Taken first: the builders ask for their modes while they build.
    const std::function<void()> builder = std::exchange(m_homeAreaBuilder, {});
    if (builder)
        builder();
}

bool ETApplicationController::changeToMode(ETProgramMode *newMode)
{
    // Checked ahead of the lock: asking for the current mode succeeds even while switching is not
    // allowed, and it neither clears the undo history nor activates the mode again nor emits the
    // signal.
    if (newMode && newMode == m_currentMode)
        return true;
    if (!newMode || !modeChangeAllowed)
        return false;
    // The last check, made when nothing has been changed here yet, so a refusal keeps the current
    // mode and the undo history.
    if (m_currentMode && !m_currentMode->leave(newMode))
        return false;
    ETUndoManager::instance()->clear();
    // Set before activate(), so code run by the activation already gets the new mode from
    // currentModeId() and currentController(). Listeners of programModeChanged() hear of it after
    // the activation is done.
    m_currentMode = newMode;
    m_currentMode->activate();
    emit programModeChanged();
    return true;
}

int ETApplicationController::currentModeId() const
{
    return m_currentMode ? m_currentMode->id() : ModeNone;
}

ETController *ETApplicationController::currentController() const
{
    return m_currentMode ? m_currentMode->controller() : nullptr;
}

bool ETApplicationController::isHomePageShown() const
{
    return currentModeId() == ModeHomePage;
}

// Passes null as the target, since no mode follows. The current mode stays set whatever the answer
// is.
bool ETApplicationController::canQuit() const
{
    return !m_currentMode || m_currentMode->leave(nullptr);
}

QStackedWidget *ETApplicationController::mainStack()
{
    // The QPointer turns null when the stack is destroyed with its window, and the next request
    // then builds a new one.
    if (m_mainStack)
        return m_mainStack;
    // The main window must exist by now, as it becomes the parent and takes the central widget. Qt
    // deletes a central widget set earlier, so this must not run while other code still uses one.
    QMainWindow *window = ETRoot::mainWindow();
    auto *central = new QWidget(window);
    central->setObjectName(QStringLiteral("centralWidget"));
    ETFactory::applyAppearanceColor(central, ETAppearanceConfig::Outer);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 0 here and 1 for the stack below: extra height goes to the pages, and the head bar
    // keeps its own.
    layout->addWidget(ETHeadlineController::instance()->createHeadBar(), 0);
    m_mainStack = new QStackedWidget(central);
    m_mainStack->setObjectName(QStringLiteral("mainStack"));
    layout->addWidget(m_mainStack, 1);
    window->setCentralWidget(central);
    return m_mainStack;
}

void ETApplicationController::addMainPage(QWidget *page)
{
    mainStack()->addWidget(page);
}

// Adds to the left stack, not to the mode stack. Without a left stack the page is not taken and
// stays with the caller, so setStackedWidget() has to come first.
void ETApplicationController::addModeWidget(QWidget *page)
{
    if (m_leftStack)
        m_leftStack->addWidget(page);
}

void ETApplicationController::showPages(QWidget *mainPage, QWidget *leftPage, QWidget *rightPage)
{
    // Tolerates a missing stack or page by leaving things as they are. The page must have been
    // added to that stack before, as setCurrentWidget() does not add it.
    const auto show = [](QStackedWidget *stack, QWidget *page) {
        if (stack && page && stack->currentWidget() != page)
            stack->setCurrentWidget(page);
    };
    show(m_mainStack, mainPage ? mainPage : m_defaultMainPage.data());
    show(m_leftStack, leftPage ? leftPage : m_defaultLeftPage.data());
    // The right side has no default page: with null the page shown there before stays visible.
    if (rightPage && m_modeStack)
        show(m_modeStack, rightPage);
    else
        qCDebug(lumoApp) << "Kein Widget auf dem rechten Stack";
}

// Matches whole values, not bits: 64 gives ModeFotoBookEditor, but 5, which is 1 and 4 combined,
// fits no case and gives 0. projectRead(), in contrast, tests the card kind as a bit.
int ETApplicationController::editorModeForTemplateType(int templateType)
{
    switch (templateType) {
    case 1:
        return ModeCardEditor;
    case 2:
    case 128:
    case 256:
        return ModeCalendarEditor;
    case 4:
    case 64:
        return ModeFotoBookEditor;
    case 8:
        return ModeGiftEditor;
    default:
        return 0;
    }
}

// The caller owns the result. Cards are not made here, since their category is the gift one;
// projectRead() creates them itself.
ETPhotoFunModel *ETApplicationController::createDocument(int category, const ETProjectReading &reading)
{
    ETPhotoFunModel *document = nullptr;
    switch (category) {
    case ETProductType::FotoBookCategory:
        document = new ETPhotoFunModelFotoBook;
        break;
    case ETProductType::CalendarCategory:
        document = new ETPhotoFunModelCalendar;
        break;
    case ETProductType::GiftCategory:
        document = new ETPhotoFunModelGift;
        break;
    default:
        return nullptr;
    }
    // A failed load still returns a document. The caller has to look at loadFailure() and the page
    // counts before showing it.
    document->loadFrom(reading);
    return document;
}

void ETApplicationController::openModelInEditor(ETPhotoFunModel *document)
{
    // The editors' controllers take the document before their mode is asked for.
    buildHomeArea();
    // A null document also ends in the branch below, where deleting null does nothing.
    const EditorChoice editor = editorForMode(editorModeForModel(document));
    if (!editor.controller) {
        // No editor takes the document: it was handed over to be shown, so it goes.
        delete document;
        return;
    }
    ETProgressDialogController progress;
    progress.open(tr("Lade Editor"), 3, 0);
    // Drops the selection while the controller still has its previous document, before setModel()
    // replaces it.
    editor.controller->resetSelection();
    progress.increaseProgress();
    editor.controller->setModel(document);
    editor.controller->setTheme(document->theme());
    editor.controller->activateFirstPage();
    progress.increaseProgress();
    // Switches last, so the editor's pages appear with the document, theme and first page in
    // place. A real switch also clears the undo history, including anything recorded while the
    // controller was filled.
    changeToMode(mode(editor.mode));
    progress.increaseProgress();
    progress.close(0);
}

void ETApplicationController::enterPhotoFunMode(ETPhotoFunTemplate *photoFunTemplate, ETProductAbstract *,
                                                const QString &themeName)
{
    if (!photoFunTemplate)
        return;
    buildHomeArea();
    // An unhandled type is logged and leaves the current mode as it is. The template is not
    // deleted, unlike the document in openModelInEditor().
    const EditorChoice editor = editorForMode(editorModeForTemplateType(photoFunTemplate->type()));
    if (!editor.controller) {
        qWarning("ETApplicationController::enterPhotoFunMode(): TemplateType %d not handled in switch",
                 photoFunTemplate->type());
        return;
    }
    ETProgressDialogController progress;
    progress.open(tr("Lade Editor"), 7, 0);
    editor.controller->resetSelection();
    progress.increaseProgress();
    editor.controller->createModel();
    editor.controller->setTheme(ETThemeList::instance()->theme(themeName));
    editor.controller->setTemplate(photoFunTemplate, false, nullptr);
    progress.increaseProgress();
    // The template resets the document's theme; the chosen one is given again.
    editor.controller->setTheme(ETThemeList::instance()->theme(themeName));
    progress.increaseProgress(2);
    editor.controller->activateFirstPage();
    progress.increaseProgress();
    changeToMode(mode(editor.mode));
    // Calendars alone move on from the first page, and they do so after the editor's mode has been
    // asked for.
    if (editor.mode == ModeCalendarEditor)
        editor.controller->gotoDoublePage(1);
    progress.close(0);
    // Starts after progress.close(), so the progress box no longer covers what the assistant
    // shows.
    if (photoFunTemplate->type() == ETPhotoFunTemplate::FotoBookPreviewKind && ETConfigEditor::instance()->enableAssistant)
        ETPhotoFunControllerFotoBook::instance()->twoClickFotoBook();
}

// Budget prints and standard items do not share a basket. Entering the budget order with standard
// items, or the standard order with budget prints, asks first and converts on a yes; on a no the
// basket stays unchanged and the caller must not open the order. With nothing to convert, the
// answer is true without a question.
bool ETApplicationController::prepareBasketForBudget(bool budget)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    if (budget) {
        if (basket->hasOrderItems()) {
            if (!ETRequesterController::instance()->askPremiumWithStandard())
                return false;
            basket->convertToBudgetPrints();
        }
        return true;
    }
    if (basket->hasBudgetPrints()) {
        if (!ETRequesterController::instance()->askStandardQualityAlone())
            return false;
        basket->convertBudgetPrintsToStandard();
    }
    return true;
}

void ETApplicationController::addQuitHandler(ETQuitHandler *handler)
{
    ETShutdown::addQuitHandler(handler);
}

void ETApplicationController::cleanUp()
{
    ETShutdown::runSteps();
}

void ETApplicationController::exitProgram(int code)
{
    closeModalWidgets();
    // QCoreApplication::exit() has no effect before the loop runs. The code is not stored here:
    // startIsToEnd() and eventLoopStarted() find the request in ETShutdown.
    if (!s_eventLoopRunning)
        return;
    // Windows close and the shut-down steps run before the loop is told to end.
    endForExit();
    QCoreApplication::exit(code);
}

void ETApplicationController::eventLoopStarted()
{
    // Must be set before the check, because exitProgram() would otherwise return early and the
    // waiting request would be lost.
    s_eventLoopRunning = true;
    if (ETShutdown::exitRequested())
        exitProgram(ETShutdown::exitCode());
}

void ETApplicationController::endForExit()
{
    // The main window's close does what a close by the user does, only the mode is not
    // asked once an exit was requested. Its shut-down steps may take other windows along (a
    // search's waiting box): those are passed over.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Closing one window may delete others in the list. The guarded pointers turn null then, the
    // cast of null gives null, and the visibility test is not reached.
    const QList<QPointer<QWidget>> guarded(windows.cbegin(), windows.cend());
    for (const QPointer<QWidget> &widget : guarded) {
        if (qobject_cast<ETMainWindow *>(widget.data()) && widget->isVisible())
            widget->close();
    }
    ETShutdown::runSteps();
}

bool ETApplicationController::startIsToEnd()
{
    ++s_startSteps;
    // The reference is bound to the stored function and then tested, so an empty hook is skipped;
    // calling one would throw.
    if (const std::function<void(int step)> &hook = startStepHook())
        hook(s_startSteps);
    // Delivered after the hook and before the question, so a termination that arrives during the
    // hook already ends the start at this step.
    ETTerminationNotifier::deliverPending();
    return ETShutdown::exitRequested();
}

void ETApplicationController::setStartStepHookForTests(std::function<void(int step)> hook)
{
    startStepHook() = std::move(hook);
}

// mode() runs before the switch is checked. Even a refused change therefore creates the mode and,
// for ids other than the home page, builds the home area.
bool ETApplicationController::changeTo(ETProgramModeID id)
{
    return changeToMode(mode(id));
}

bool ETApplicationController::changeTo(int id)
{
    return changeToMode(mode(id));
}

bool ETApplicationController::raiseHomePage()
{
    return changeTo(ModeHomePage);
}

bool ETApplicationController::raiseOrderFinishScreen()
{
    return changeTo(ModeOrderFinish);
}

bool ETApplicationController::gotoEditMode()
{
    return changeTo(ModeEdit);
}

bool ETApplicationController::gotoOrderMode()
{
    return changeTo(ModeOrder);
}

bool ETApplicationController::gotoBudgetOrderMode()
{
    return changeTo(ModeBudgetOrder);
}

bool ETApplicationController::showStartScreen()
{
    return changeTo(ModeHomePage);
}

void ETApplicationController::gotoFotoBookMode()
{
    // Looks the product up across all key account types. If the product or its template is
    // missing, this logs it and the current mode stays.
    ETProductAbstract *product =
        ETProductRegistry::instance()->productWithType(QStringLiteral("ALB6_26"), ETProductRegistry::AllKeyAccountTypes);
    if (!product) {
        qWarning() << "Konnte Produkt nicht finden";
        return;
    }
    ETPhotoFunTemplate *photoFunTemplate = ETPhotoFunTemplateRegistry::instance()->templateForProduct(product);
    if (!photoFunTemplate) {
        qWarning() << "Konnte Template nicht finden";
        return;
    }
    enterPhotoFunMode(photoFunTemplate, product, QString());
}

void ETApplicationController::gotoGiftMode()
{
}

// Does not set m_currentMode, so it asks no mode to leave, and commands such as save() still go to
// the mode that was current.
void ETApplicationController::raiseSuperHomePage()
{
    mode(ModeSuperHomePage)->activate();
}

void ETApplicationController::raiseSelectionScreen()
{
    mode(ModeSelectionScreen)->activate();
}

// Like the commands after it, does nothing while no mode is current, so menus may call it before
// the first switch.
void ETApplicationController::save()
{
    if (m_currentMode)
        m_currentMode->save();
}

void ETApplicationController::load()
{
    if (m_currentMode)
        m_currentMode->load();
}

void ETApplicationController::undo()
{
    if (m_currentMode)
        m_currentMode->undo();
}

void ETApplicationController::redo()
{
    if (m_currentMode)
        m_currentMode->redo();
}

void ETApplicationController::clipboardCut()
{
    if (m_currentMode)
        m_currentMode->clipboardCut();
}

void ETApplicationController::clipboardCopy()
{
    if (m_currentMode)
        m_currentMode->clipboardCopy();
}

void ETApplicationController::clipboardPaste()
{
    if (m_currentMode)
        m_currentMode->clipboardPaste();
}

void ETApplicationController::addList(const ETOrderableItemList &items)
{
    if (m_currentMode)
        m_currentMode->addList(items);
}

void ETApplicationController::loadProjectFromFile()
{
    // An empty QFileInfo stands for "no file named" and leads to the file question.
    loadProjectFromFile(QFileInfo());
}

void ETApplicationController::loadProjectFromFile(const QFileInfo &requested)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    // The basket is settled first: when the customer declines, no file is asked for or read and
    // the mode stays.
    if (basket->hasBudgetPrints()) {
        if (!ETRequesterController::instance()->askStandardQualityAlone())
            return;
        basket->convertBudgetPrintsToStandard();
    }
    if (requested.filePath().isEmpty())
        openChosenProject();
    else
        openProject(requested, false);
}

void ETApplicationController::openChosenProject()
{
    // A mode that refuses to be left stops the opening before the file dialog appears. Once left,
    // the home page stays, even if no file is chosen afterwards.
    if (!changeTo(ModeHomePage))
        return;
    QString name = askForProjectFile();
    if (name.isEmpty()) {
        qWarning() << "ETApplicationController::loadProjectFromFile() No Name given. Not Loaded";
        return;
    }
    // "Ferien" becomes "Ferien.qpb" and "Ferien.txt" becomes "Ferien.txt.qpb", while "Ferien.qpc"
    // is kept.
    if (!isProjectName(name))
        name += QStringLiteral(".qpb");
    openProject(QFileInfo(name), true);
}

void ETApplicationController::openProject(const QFileInfo &file, bool chosen)
{
    // The file, its pictures' files and their sizes are read away from the window's thread;
    // the document is built from what was read.
    ETProjectOpening::start(file, this, [this, chosen](const ETProjectReading &reading) {
        if (reading.exists) {
            projectRead(reading);
            return;
        }
        // A file named that is not there is asked for; a chosen one is only logged.
        if (!chosen) {
            // Comes back to openProject() with chosen set to true, so a second missing file ends
            // in the log and not in another round of questions.
            openChosenProject();
            return;
        }
        qWarning() << "ETApplicationController::loadProjectFromFile() File does not exist";
    });
}

void ETApplicationController::projectRead(const ETProjectReading &reading)
{
    const QFileInfo &file = reading.file;
    // Kept for files with another suffix: they skip the checks below and are tried as a photo
    // book.
    int category = ETProductType::FotoBookCategory;
    bool isCard = false;
    // suffix() gives what follows the last dot, without the dot: "Ferien.2.QPB" yields "qpb".
    const QString suffix = file.suffix().toLower();
    if (suffix.endsWith(QLatin1String("qpb")) || suffix.endsWith(QLatin1String("qpc"))
        || suffix.endsWith(QLatin1String("qpg"))) {
        // One box says why the project cannot be opened; the reader's own would be a second.
        if (reading.root.isNull()) {
            qWarning().noquote() << QStringLiteral("Could not open config file: %1").arg(file.absoluteFilePath());
            ETRequesterController::instance()->askLoadFotoBook(
                projectRefusalText(ETPhotoFunModel::FileUnreadable, file));
            return;
        }
        // A project without a product name is read as ALB9_30.
        const QString name = attributeString(reading.root, QStringLiteral("productname"), QStringLiteral("ALB9_30"));
        ETProductType type(name);
        // A name that fits no category by itself is tried once more as a gift code. If that fails
        // too, createDocument() returns null and the product is reported as unknown.
        if (type.category() == ETProductType::OtherCategory)
            type = ETProductType(name, ETProductType::GiftCode);
        category = type.category();
        // Cards share the gift types; only their product's template tells them apart, and a
        // gift document would refuse the card's template and come up empty.
        if (category == ETProductType::GiftCategory) {
            // Without a product in the catalog isCard stays false, and the file goes on as a gift.
            const ETProductAbstract *product = ETItemFotoBookLoader::productFor(type);
            isCard = product && (product->photoFunTemplate()->type() & ETPhotoFunTemplate::CardKind);
        }
    }

    ETPhotoFunModel *document = nullptr;
    if (isCard) {
        document = new ETPhotoFunModelCard;
        document->loadFrom(reading);
    } else {
        document = createDocument(category, reading);
    }
    // Read before the document may be deleted, as the refusal text below still needs it. A null
    // document counts as an unknown product.
    const ETPhotoFunModel::LoadFailure failure =
        document ? document->loadFailure() : ETPhotoFunModel::ProductUnknown;
    // Gifts have no normal pages.
    const bool empty = !document || document->numberOfPages() < 1
        || (category != ETProductType::GiftCategory && document->numberOfNormalPages() < 1);
    // A load without failure is still refused when it has no pages. A photo book with two pages,
    // none of them normal, is turned down; a gift with the same counts opens, and so does a card,
    // whose category is still the gift one.
    if (failure != ETPhotoFunModel::NoLoadFailure || empty) {
        // No editor has taken the document yet, so it is freed here. On success
        // openModelInEditor() takes it over, and it must not be used after that call.
        delete document;
        ETRequesterController::instance()->askLoadFotoBook(projectRefusalText(failure, file));
        return;
    }
    openModelInEditor(document);
}

// Does not consult canQuit(): a caller that wants the current mode's consent has to ask before.
void ETApplicationController::quitApplication()
{
    cleanUp();
    QCoreApplication::quit();
}

// Returns an empty string when no file was chosen, which openChosenProject() treats as the end of
// the attempt.
QString ETApplicationController::askForProjectFile()
{
    return ETRequesterController::instance()->getOpenFileName(ETKeyAccountTexts::instance()->projectFileFilter(),
                                                              tr("Bitte wählen Sie ein Projekt"), false);
}
