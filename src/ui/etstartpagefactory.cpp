/*
 * Assembles the home page: a start page inside a scroll area goes onto the main stack and becomes
 * the home mode's page together with the controller. The controller starts without a parent,
 * showInScrollArea() hands it to the scroll area, and the destructor deletes it only while it
 * still has none.
 */
#include "ui/etstartpagefactory.h"

#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "ui/etstartpagecontroller.h"
#include "ui/etstartpagewidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>

ETStartPageFactory::ETStartPageFactory()
    : ETFactory("shared", nullptr)
    , m_controller(new ETStartPageController)
{
}

ETStartPageFactory::~ETStartPageFactory()
{
    // Once the page is built the controller belongs to it.
    if (!m_controller->parent())
        delete m_controller;
}

void ETStartPageFactory::showInScrollArea()
{
    ETModeSwitchboard *application = ETModeSwitchboard::instance();
    QStackedWidget *mainStack = application->mainStack();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("startPageScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new ETStartPageWidget(mainStack);
    scroll->setWidget(page);
    // The page grows with the viewport; below its minimum size, which is that of the start screen,
    // scrolling takes over.
    scroll->setWidgetResizable(true);
    // The start screen has a fixed size: the main window's smallest size shows all of it,
    // without scroll bars.
    scroll->setMinimumSize(page->minimumSize());
    ETStartPageWidget::applyBackground(scroll, page->startScreen());
    ETModeSwitchboard::instance()->mainWindow();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainStack->resize(screen->availableGeometry().size());

    application->addMainPage(scroll);
    // From here on the scroll area owns the controller.
    m_controller->setParent(scroll);
    ETProgramMode *home = application->mode(ModeHomePage);
    home->setMainPage(scroll);
    home->setController(m_controller);
}
