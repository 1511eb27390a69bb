#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Shows one top-level widget full screen in place of the main window (the full-screen
// preview of a designed product) and brings the main window back when the widget's close
// button is clicked. Closing the widget otherwise (the window manager, Alt+F4) counts as a
// click on that button, so the main window never stays hidden.
class ETFullScreenController : public QObject
{
    Q_OBJECT

public:
    static ETFullScreenController *instance();

    // Takes the widget over until the presentation ends.
    void showWidgetFullScreen(QWidget *widget, QAbstractButton *closeButton);
    QWidget *presentedWidget() const { return m_widget; }

public slots:
    void finishFullScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ETFullScreenController() = default;

    QPointer<QWidget> m_widget;
    QPointer<QAbstractButton> m_closeButton;
};
