#pragma once

#include "items/etorderableitemlist.h"

#include <QObject>
#include <QStringList>

#include <functional>

class ETController;
class ETFactoryButtonsAbstract;
class ETPhotoFunModel;
class ETPhotoFunTemplate;
class ETProductAbstract;
class ETProgramMode;
struct ETProjectReading;
class ETWizardFactory;
class QFileInfo;
class QMainWindow;
class QStackedWidget;
class QWidget;

// The shell as the screens see it: the program modes and the switch between them, the
// current mode's controller, the main window with its page stacks and the look of the
// buttons. The shell installs the lookup of its switchboard at start (and the test harness
// does the same); until then an idle board answers, which switches nothing, knows no mode
// and builds plain buttons, so a screen works outside the GUI too.
class ETModeSwitchboard : public QObject
{
    Q_OBJECT

public:
    using Lookup = std::function<ETModeSwitchboard *()>;

    // The installed switchboard, else the idle one; never null.
    static ETModeSwitchboard *instance();
    static void setLookup(const Lookup &lookup);

    // The mode of the id, created on first request.
    virtual ETProgramMode *mode(int id);
    // False when the switch did not happen (no mode, switching not allowed, refused).
    virtual bool changeToMode(ETProgramMode *mode);
    // While not allowed, no mode switch succeeds (the automatic photo book forbids them while
    // it runs). The idle board switches nothing anyway.
    virtual void setModeChangeAllowed(bool allowed);
    virtual bool isModeChangeAllowed() const;
    // ModeNone while no mode is current.
    virtual int currentModeId() const;
    virtual ETController *currentController() const;

    // The stack below the head bar, built with the main window on first request.
    virtual QStackedWidget *mainStack();
    virtual void addMainPage(QWidget *page);
    // Adds a page to the left stack.
    virtual void addModeWidget(QWidget *page);
    // The right stack beside the left-side panels.
    virtual QStackedWidget *modeStack() const;
    // Shows a mode's pages; a missing main or left page shows the default one.
    virtual void showPages(QWidget *mainPage, QWidget *leftPage, QWidget *rightPage);

    // Opens the document in the editor of its kind, which takes it over; the idle board
    // frees it, as the shell does with a document no editor takes.
    virtual void openModelInEditor(ETPhotoFunModel *document);
    virtual void enterPhotoFunMode(ETPhotoFunTemplate *photoFunTemplate, ETProductAbstract *product,
                                   const QString &themeName);
    // Reconciles the basket before the budget (true) or standard photo order opens; false
    // when the customer declines.
    virtual bool prepareBasketForBudget(bool budget);
    // A new document of the product category built from the project file as read; null for
    // a category without documents.
    virtual ETPhotoFunModel *createDocument(int category, const ETProjectReading &reading);

    // The pictures and the folder named at the program's start; the photo order and the
    // automatic photo book take them and empty them. Empty on the idle board.
    virtual QStringList startImages() const;
    virtual void setStartImages(const QStringList &images);
    virtual QString selectionDirectory() const;
    virtual void setSelectionDirectory(const QString &directory);

    // The main window, created on first request; null on the idle board while none exists.
    virtual QMainWindow *mainWindow();
    // Decides which button classes the GUI is built from.
    virtual ETFactoryButtonsAbstract *buttonsFactory();
    // The builder of the order wizards, kept by the shell; null on the idle board.
    virtual ETWizardFactory *wizardFactory();
    // The main window if one exists, without creating it.
    static QMainWindow *existingMainWindow();

public slots:
    virtual bool raiseHomePage();
    virtual bool raiseOrderFinishScreen();
    virtual bool gotoOrderMode();
    virtual bool gotoBudgetOrderMode();
    virtual void addList(const ETOrderableItemList &items);
    // Asks for a project file and loads it.
    virtual void loadProjectFromFile();

signals:
    void programModeChanged();

protected:
    ETModeSwitchboard() = default;
};
