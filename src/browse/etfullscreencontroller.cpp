#include "browse/etfullscreencontroller.h"

#include "app/etroot.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QWidget>

ETFullScreenController *ETFullScreenController::instance()
{
    static ETFullScreenController *controller = new ETFullScreenController;
    return controller;
}

void ETFullScreenController::showWidgetFullScreen(QWidget *widget, QAbstractButton *closeButton)
{
    if (!widget)
        return;
    // A presentation still running ends first, so that no widget is left behind.
    if (m_widget && m_widget != widget) {
        m_widget->close();
        delete m_widget.data();
    }
    if (closeButton)
        connect(closeButton, &QAbstractButton::clicked, this, &ETFullScreenController::finishFullScreen,
                Qt::UniqueConnection);
    widget->showFullScreen();
    if (QMainWindow *main = ETRoot::mainWindow())
        main->hide();
    m_widget = widget;
}

void ETFullScreenController::finishFullScreen()
{
    if (QMainWindow *main = ETRoot::mainWindow()) {
        main->show();
        main->showMaximized();
    }
    if (!m_widget)
        return;
    QWidget *widget = m_widget;
    m_widget = nullptr;
    widget->close();
    // The click that ends the presentation is still being delivered to the widget's button.
    widget->deleteLater();
}
