#pragma once

#include "items/etorderableitem.h"
#include "items/etorderableitemlist.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammodeid.h"

#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

class ETController;
class ETPhotoFunModel;
class ETPhotoFunTemplate;
class ETProductAbstract;
class ETProgramMode;
class ETQuitHandler;

// The switchboard of the GUI. It owns the program modes by id, knows the current one and
// switches with a fixed protocol: the current mode may refuse to be left, the undo history
// is cleared, the new mode shows its pages on the main window's three page stacks and is
// activated. It forwards the global commands to the current mode's controller, opens
// documents in the editor of their kind, loads project files and runs the quit handlers
// and the removal of the temporary folders when the program ends.
class ETApplicationController : public ETModeSwitchboard
{
    Q_OBJECT

public:
    static ETApplicationController *instance();
    // Test-only: drops the controller with its modes and stacks, forgets that the event loop
    // runs and resets the shut-down (ETShutdown::resetForTests); the next instance() starts
    // without modes.
    static void resetForTests();

    // The mode of the id, created on first request and kept from then on. Any mode but the
    // home page builds the home area first when it is still to be built.
    ETProgramMode *mode(int id) override;

    // What builds the home area (the left stack with the picture panels and the mode stack
    // with the basket and editor modes, the order summary); it runs once, on first need.
    void setHomeAreaBuilder(std::function<void()> builder);
    // Builds the home area now unless it is built already or nothing is set to build it.
    void buildHomeArea();
    // Whether a home area builder is still waiting for its first use.
    bool isHomeAreaPending() const { return bool(m_homeAreaBuilder); }
    // The switching protocol; false when the mode is null, switching is not allowed or the
    // current mode refuses to be left.
    bool changeToMode(ETProgramMode *mode) override;
    ETProgramMode *currentMode() const { return m_currentMode; }
    // ModeNone while no mode is current.
    int currentModeId() const override;
    ETController *currentController() const override;
    bool isHomePageShown() const;
    // Whether the current mode may be left for ending the program.
    bool canQuit() const;

    // The stack below the head bar; the first request builds the main window's central
    // widget with the head bar and this stack.
    QStackedWidget *mainStack() override;
    void addMainPage(QWidget *page) override;
    void addModeWidget(QWidget *page) override;
    // The left stack.
    QStackedWidget *stackedWidget() const { return m_leftStack; }
    void setStackedWidget(QStackedWidget *stack) { m_leftStack = stack; }
    // The mode stack (right stack) beside the left-side panels.
    QStackedWidget *modeStack() const override { return m_modeStack; }
    void setModeStack(QStackedWidget *stack) { m_modeStack = stack; }
    void setDefaultMainPage(QWidget *page) { m_defaultMainPage = page; }
    QWidget *defaultMainPage() const { return m_defaultMainPage; }
    void setDefaultLeftPage(QWidget *page) { m_defaultLeftPage = page; }
    QWidget *defaultLeftPage() const { return m_defaultLeftPage; }
    // Shows a mode's pages; a missing main or left page shows the default one.
    void showPages(QWidget *mainPage, QWidget *leftPage, QWidget *rightPage) override;

    // Opens the document in the editor mode of its kind, which takes it over; a document of
    // an unknown kind is freed.
    void openModelInEditor(ETPhotoFunModel *document) override;
    // Starts a new product from a template in the editor of the template's kind.
    void enterPhotoFunMode(ETPhotoFunTemplate *photoFunTemplate, ETProductAbstract *product,
                           const QString &themeName) override;
    // Reconciles the basket before the budget (true) or standard photo order opens; false
    // when the customer declines.
    bool prepareBasketForBudget(bool budget) override;

    static void addQuitHandler(ETQuitHandler *handler);
    // The shut-down steps (ETShutdown::runSteps): the quit handlers in registration order,
    // the job thread joined, the run directory removed. Only the first call does anything.
    static void cleanUp();

    // The GUI's handler of exit requests (fatal errors, termination requests): the open
    // menus, boxes and dialogs are closed; once the event loop runs, the program ends in
    // order (endForExit) and the loop ends with the code. Before that only the boxes close,
    // and the start ends the program when it sees the request.
    static void exitProgram(int code);
    // Called once the event loop runs: from then on an exit request ends it, and one that
    // came before is carried out now.
    static void eventLoopStarted();
    // Closes the main window without asking the mode (basket, geometry, shut-down steps)
    // and makes sure the shut-down steps ran even without a main window.
    static void endForExit();
    // Between two steps of the GUI's start, before the event loop runs: takes a termination
    // the system asked for meanwhile (ETTerminationNotifier::deliverPending) and says whether
    // the start is to end here, as an exit has been requested. The start asks it at each step
    // until the main window shows, and once it is built, so that a request ends it where it is.
    static bool startIsToEnd();
    // Test-only: called at each of those steps, before the request is taken, with the step's
    // number in this process (1 for the first); an empty hook ends the calls.
    static void setStartStepHookForTests(std::function<void(int step)> hook);

    // The editor mode of a template type; 0 for a type no editor takes.
    static int editorModeForTemplateType(int templateType);
    // A new document of the product category (photo book, calendar or gift) built from the
    // project file as read; null for any other category.
    ETPhotoFunModel *createDocument(int category, const ETProjectReading &reading) override;
    // Those of the start handler.
    QStringList startImages() const override;
    void setStartImages(const QStringList &images) override;
    QString selectionDirectory() const override;
    void setSelectionDirectory(const QString &directory) override;
    // The root's main window, buttons factory and wizard factory.
    QMainWindow *mainWindow() override;
    ETFactoryButtonsAbstract *buttonsFactory() override;
    ETWizardFactory *wizardFactory() override;

    // Installs the hooks through which the floors below the shell reach it: this switchboard
    // for the screens, the editor's dialogs for the documents, the basket's maker of order
    // controllers. The start (GUI and batch) and the test harness call it.
    static void installHooks();

    // While false no mode switch succeeds (the automatic photo book clears it while it runs).
    bool modeChangeAllowed = true;
    void setModeChangeAllowed(bool allowed) override { modeChangeAllowed = allowed; }
    bool isModeChangeAllowed() const override { return modeChangeAllowed; }

public slots:
    bool changeTo(ETProgramModeID id);
    bool changeTo(int id);
    bool raiseHomePage() override;
    bool raiseOrderFinishScreen() override;
    bool gotoEditMode();
    bool gotoOrderMode() override;
    bool gotoBudgetOrderMode() override;
    bool showStartScreen();
    // A new photo book of the default photo-book product.
    void gotoFotoBookMode();
    void gotoGiftMode();
    // Activate mode 1 or 3 directly, outside the switching protocol.
    void raiseSuperHomePage();
    void raiseSelectionScreen();
    void save();
    void load();
    void undo();
    void redo();
    virtual void clipboardCut();
    virtual void clipboardCopy();
    virtual void clipboardPaste();
    void addList(const ETOrderableItemList &items) override;
    // Opens the project in its editor. The file and its pictures are read away from the
    // window's thread (ETProjectOpening): the editor opens once they are.
    void loadProjectFromFile(const QFileInfo &file);
    // Asks for the project file first.
    void loadProjectFromFile() override;
    void quitApplication();

private:
    ETApplicationController() = default;
    ~ETApplicationController() override;

    QString askForProjectFile();
    // Asks for a project file and opens it.
    void openChosenProject();
    // Opens the file once it is read; one not there is asked for unless it was chosen.
    void openProject(const QFileInfo &file, bool chosen);
    // The document of the project as read, opened in its editor, or the box that says why not.
    void projectRead(const ETProjectReading &reading);

    std::function<void()> m_homeAreaBuilder;
    QMap<int, ETProgramMode *> m_modes;
    ETProgramMode *m_currentMode = nullptr;
    QPointer<QStackedWidget> m_mainStack;
    QPointer<QStackedWidget> m_leftStack;
    QPointer<QStackedWidget> m_modeStack;
    QPointer<QWidget> m_defaultMainPage;
    QPointer<QWidget> m_defaultLeftPage;
};
