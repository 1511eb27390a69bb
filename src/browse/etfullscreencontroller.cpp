#include "browse/etfullscreencontroller.h"

#include "ui/etmodeswitchboard.h"

#include <QAbstractButton>
#include <QEvent>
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
    m_closeButton = closeButton;
    widget->installEventFilter(this);
    widget->showFullScreen();
    if (QMainWindow *main = ETModeSwitchboard::instance()->mainWindow())
        main->hide();
    m_widget = widget;
}

bool ETFullScreenController::eventFilter(QObject *watched, QEvent *event)
{
    // A close that did not come from finishFullScreen: the presentation ends the way its
    // own button ends it, so whoever listens to the button tidies up as well.
    if (event->type() == QEvent::Close && watched == m_widget) {
        event->ignore();
        if (m_closeButton)
            QMetaObject::invokeMethod(m_closeButton.data(), &QAbstractButton::click, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, &ETFullScreenController::finishFullScreen, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ETFullScreenController::finishFullScreen()
{
    if (QMainWindow *main = ETModeSwitchboard::instance()->mainWindow()) {
        main->show();
        main->showMaximized();
    }
    if (!m_widget)
        return;
    QWidget *widget = m_widget;
    m_widget = nullptr;
    m_closeButton = nullptr;
    widget->removeEventFilter(this);
    widget->close();
    // The click that ends the presentation is still being delivered to the widget's button.
    widget->deleteLater();
}
