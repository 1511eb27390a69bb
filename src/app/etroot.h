#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

class ETAppearanceFactory;
class ETApplicationFactoryAbstract;
class ETFactoryButtonsAbstract;
class ETWizardFactory;
class QAction;
class QCheckBox;
class QMainWindow;
class QPushButton;
class QWidget;

// The composition root of the GUI: it creates and caches the four top-level factories
// (application, appearance, buttons, wizard) and starts the build of the main window.
// The factories are created on first request by the root singleton
// (ETRootApplication::instance) and live until the process ends.
class ETRoot : public QObject
{
    Q_OBJECT

public:
    ETRoot();
    ~ETRoot() override;

    virtual ETAppearanceFactory *createAppearanceFactory();
    virtual ETFactoryButtonsAbstract *createButtonsFactory();
    virtual ETApplicationFactoryAbstract *createApplicationFactory() = 0;
    virtual ETWizardFactory *createWizardFactory() = 0;

    static ETApplicationFactoryAbstract *applicationFactory();
    static ETAppearanceFactory *appearanceFactory();
    static ETWizardFactory *wizardFactory();
    static ETFactoryButtonsAbstract *buttonsFactory();
    // The application factory's main window, created on first request.
    static QMainWindow *mainWindow();

    // Buttons of the program's look, from the buttons factory.
    static QWidget *createActionButton(QWidget *parent, QAction *action);
    static QCheckBox *createCheckBox(QWidget *parent, QAction *action);
    static QPushButton *createButton(const QString &text, QWidget *parent, int style);
    // Without receiver the button stays unconnected; an empty shortcut sets none.
    static QPushButton *createConnectedButton(const QString &text, QWidget *parent, QObject *receiver,
                                              const char *slot, const QKeySequence &shortcut, int style);

    // Builds the main window with all program modes, reporting each step on the splash screen.
    void start();
    // Called once the splash screen has finished; nothing to do yet.
    void startupFinished();

    // Shows the main window with the geometry stored under "mainwindow" (maximised when
    // nothing is stored).
    static void restoreMainWindowGeometry();
    // Installs Qt's own translation for the edition's language (ETApplicationConfig::language),
    // then every "international/*.qm" of the resource directory in name order; the
    // language argument is not used.
    static void loadTranslations(const QString &language);

    // Test-only: closes and deletes the main window and drops the cached factories.
    static void resetForTests();
};
