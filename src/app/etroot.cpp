/*
 * Serves the GUI's factories from one process-wide cache. A static getter that finds its slot
 * empty asks the ETRootApplication singleton's virtual create method, so the root subclass decides
 * the concrete type. The main window and most widget helpers are reached through these getters;
 * createConnectedButton() goes to ETFactory instead. start() makes the application and appearance
 * factories before it builds the window, while the buttons and wizard factories may wait until
 * they are asked for.
 */
#include "app/etroot.h"

#include "app/etapplicationcontroller.h"
#include "app/etapplicationfactory.h"
#include "app/etrootapplication.h"
#include "core/etappearancefactory.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "ui/etfactory.h"
#include "ui/etfactorybuttons.h"
#include "ui/etsplash.h"
#include "wizard/etwizardfactory.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QTranslator>

namespace {

// A null pointer means not created yet; the struct frees nothing itself, which leaves deletion to
// resetForTests().
struct Factories {
    ETApplicationFactoryAbstract *application = nullptr;
    ETAppearanceFactory *appearance = nullptr;
    ETFactoryButtonsAbstract *buttons = nullptr;
    ETWizardFactory *wizard = nullptr;
};

Factories &factories()
{
    static Factories s_factories;
    return s_factories;
}

} // namespace

ETRoot::ETRoot() = default;

ETRoot::~ETRoot() = default;

// ETRootApplication does not override this, so this object is the one appearanceFactory() caches.
ETAppearanceFactory *ETRoot::createAppearanceFactory()
{
    return new ETAppearanceFactory;
}

ETFactoryButtonsAbstract *ETRoot::createButtonsFactory()
{
    return new ETFactoryButtons;
}

// The slot is filled only after createApplicationFactory() returns, so the factory's constructor
// must not call this getter, or creation would start over. The same holds for the other three
// getters.
ETApplicationFactoryAbstract *ETRoot::applicationFactory()
{
    Factories &f = factories();
    if (!f.application)
        f.application = ETRootApplication::instance()->createApplicationFactory();
    return f.application;
}

ETAppearanceFactory *ETRoot::appearanceFactory()
{
    Factories &f = factories();
    if (!f.appearance)
        f.appearance = ETRootApplication::instance()->createAppearanceFactory();
    return f.appearance;
}

ETWizardFactory *ETRoot::wizardFactory()
{
    Factories &f = factories();
    if (!f.wizard)
        f.wizard = ETRootApplication::instance()->createWizardFactory();
    return f.wizard;
}

ETFactoryButtonsAbstract *ETRoot::buttonsFactory()
{
    Factories &f = factories();
    if (!f.buttons)
        f.buttons = ETRootApplication::instance()->createButtonsFactory();
    return f.buttons;
}

QMainWindow *ETRoot::mainWindow()
{
    return applicationFactory()->mainWindow();
}

QWidget *ETRoot::createActionButton(QWidget *parent, QAction *action)
{
    return buttonsFactory()->createActionButton(parent, action);
}

QCheckBox *ETRoot::createCheckBox(QWidget *parent, QAction *action)
{
    return buttonsFactory()->createCheckBox(parent, action);
}

QPushButton *ETRoot::createButton(const QString &text, QWidget *parent, int style)
{
    return buttonsFactory()->createPushButton(text, parent, style);
}

QPushButton *ETRoot::createConnectedButton(const QString &text, QWidget *parent, QObject *receiver, const char *slot,
                                           const QKeySequence &shortcut, int style)
{
    return ETFactory::connectedButton(text, parent, receiver, slot, shortcut, style);
}

void ETRoot::start()
{
    applicationFactory();
    appearanceFactory();
    // A request to end can return from here with no window built, so the caller has to ask
    // startIsToEnd() again before it uses mainWindow(), as LumoApplication::startGui() does.
    if (ETApplicationController::startIsToEnd())
        return;
    applicationFactory()->build();
    connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
    ETSplash::instance()->showMessage(tr("Lade Startkonfiguration"));
}

void ETRoot::startupFinished()
{
}

void ETRoot::restoreMainWindowGeometry()
{
    // The key has to stay the one ETMainWindow::closeEvent() saves under, or the stored geometry
    // is no longer found.
    ETConfigGeneral::instance()->restoreWindowGeometry(mainWindow(), QStringLiteral("mainwindow"));
}

void ETRoot::loadTranslations(const QString &)
{
    // Dates, month names and numbers that widgets and texts format on their own follow the
    // edition's language, as the calendar grid does, not the system's locale (often "C").
    QLocale::setDefault(ETApplicationConfig::instance()->locale());
    // Qt's own dialogs and standard buttons speak the edition's language too. Installed
    // first, so that the program's own files win where both translate the same text.
    auto *qtTranslator = new QTranslator(QCoreApplication::instance());
    // The name is put together from prefix, separator and locale, so the language "de" finds
    // "qtbase_de.qm".
    if (qtTranslator->load(QLocale(ETApplicationConfig::instance()->language()), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator);
    else
        delete qtTranslator;

    const QDir folder(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("international")));
    const QStringList files = folder.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // Qt searches the translator installed last first, so where two files translate the same
        // text the later name wins, "b.qm" over "a.qm". One that fails to load is deleted at once,
        // as its parent would otherwise keep it until the application ends.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(folder.filePath(file)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

// The main window goes first, while the factories still exist. Resetting the struct clears the
// deleted pointers, so that the next getter creates a new factory instead of returning a dangling
// one.
void ETRoot::resetForTests()
{
    ETApplicationFactory::deleteMainWindowForTests();
    Factories &f = factories();
    delete f.application;
    delete f.appearance;
    delete f.buttons;
    delete f.wizard;
    f = Factories{};
}
