#include "app/etapplicationfactory.h"

#include "app/etapplicationcontroller.h"
#include "app/etmainwindow.h"
#include "app/etroot.h"
#include "catalog/etproductgroupbuilder.h"
#include "core/etappearanceconfig.h"
#include "editor/etphotofunfactory.h"
#include "ui/etfactory.h"
#include "ui/etleftsidefactory.h"
#include "ui/etsplash.h"
#include "ui/etstartpagefactory.h"
#include "wizard/etorderdisplayfactory.h"
#include "wizard/etordermodefactory.h"

#include <QGridLayout>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>

namespace {

QPointer<ETMainWindow> s_mainWindow;

constexpr int kLeftSideWidth = 380;

void splash(const QString &text)
{
    ETSplash::instance()->showMessage(text);
}

} // namespace

ETApplicationFactory::ETApplicationFactory(QObject *parent)
    : ETApplicationFactoryAbstract(parent)
{
}

QMainWindow *ETApplicationFactory::mainWindow()
{
    if (!s_mainWindow)
        s_mainWindow = new ETMainWindow;
    return s_mainWindow;
}

void ETApplicationFactory::deleteMainWindowForTests()
{
    delete s_mainWindow.data();
}

void ETApplicationFactory::build()
{
    splash(tr("Erzeuge Infoseite"));
    // A request of the system while the window is built ends the start before it shows.
    if (ETApplicationController::startIsToEnd())
        return;
    buildStartPage();
    if (ETApplicationController::startIsToEnd())
        return;
    ETRoot::restoreMainWindowGeometry();
    // The start page shows nothing of the home area (picture panels, basket and editor
    // modes, order summary): it is built when a mode first needs it, not at start.
    ETApplicationController::instance()->setHomeAreaBuilder(
        [factory = QPointer<ETApplicationFactory>(this)] {
            if (factory)
                factory->buildCentralArea();
        });
    splash(tr("Konfiguriere Hauptfenster"));
    ETApplicationController::instance()->raiseHomePage();
}

// The home page (mode 2): the start screen in a scroll area on the main stack. Taking the
// main stack builds the main window's central widget and head bar.
void ETApplicationFactory::buildStartPage()
{
    // The main window with its head bar first, then the start screen with the products.
    ETApplicationController::instance()->mainStack();
    if (ETApplicationController::startIsToEnd())
        return;
    ETStartPageFactory startPage;
    startPage.showInScrollArea();
}

void ETApplicationFactory::buildCentralArea()
{
    buildHomeArea(ETApplicationController::instance()->mainStack());
}

void ETApplicationFactory::buildHomeArea(QStackedWidget *mainStack)
{
    ETApplicationController *controller = ETApplicationController::instance();
    auto *home = new QWidget(mainStack);
    home->setObjectName(QStringLiteral("homeArea"));
    mainStack->addWidget(home);
    controller->setDefaultMainPage(home);
    ETFactory::applyAppearanceColor(home, ETAppearanceConfig::MainBackgroundColor);

    auto *leftStack = new QStackedWidget(home);
    leftStack->setObjectName(QStringLiteral("leftStack"));
    controller->setStackedWidget(leftStack);
    auto *grid = new QGridLayout(home);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    grid->addWidget(leftStack, 1, 0);
    grid->setRowStretch(1, 1);

    QSplitter *splitter = createSplitter(leftStack);
    splash(tr("Erzeuge Explorerleiste"));
    buildLeftSide(splitter);
    buildModeStack(splitter);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Room for four columns of thumbnails of the default size beside the mode.
    splitter->setSizes({kLeftSideWidth, qMax(1, splitter->width() - kLeftSideWidth)});
    leftStack->addWidget(splitter);
    controller->setDefaultLeftPage(splitter);

    ETOrderDisplayFactory orderDisplay;
    orderDisplay.buildMode();
}

QSplitter *ETApplicationFactory::createSplitter(QWidget *parent)
{
    auto *splitter = new QSplitter(parent);
    splitter->setObjectName(QStringLiteral("explorerSplitter"));
    ETAppearanceConfig::instance()->setBackgroundColor(splitter, ETAppearanceConfig::MainBackgroundColor);
    return splitter;
}

void ETApplicationFactory::buildLeftSide(QSplitter *splitter)
{
    ETLeftSideFactory leftSide;
    splitter->addWidget(leftSide.createImageTabs(splitter));
}

void ETApplicationFactory::buildModeStack(QSplitter *splitter)
{
    auto *modeStack = new QStackedWidget(splitter);
    modeStack->setObjectName(QStringLiteral("modeStack"));
    ETAppearanceConfig::instance()->setBackgroundColor(modeStack, ETAppearanceConfig::MainBackgroundColor);
    splitter->addWidget(modeStack);
    ETApplicationController::instance()->setModeStack(modeStack);

    splash(tr("Erzeuge Warenkorbmodus"));
    if (ETProductGroupBuilder::hasGroup(1))
        ETOrderModeFactory(33).build();
    if (ETProductGroupBuilder::hasGroup(128))
        ETOrderModeFactory(128).build();

    if (ETProductGroupBuilder::hasGroup(8)) {
        splash(tr("Erzeuge Fotobuchmodus"));
        ETPhotoFunFactoryFotoBook::instance()->build();
    }
    if (ETProductGroupBuilder::hasGroup(4)) {
        splash(tr("Erzeuge Kalendermodus"));
        ETPhotoFunFactoryCalendar::instance()->build();
    }
    if (ETProductGroupBuilder::hasGroup(2)) {
        splash(tr("Erzeuge Geschenkemodus"));
        ETPhotoFunFactoryGift::instance()->build();
        splash(tr("Erzeuge Grußkartenmodus"));
        ETPhotoFunFactoryCard::instance()->build();
    }
}
