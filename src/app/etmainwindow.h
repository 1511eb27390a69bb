#pragma once

#include <QMainWindow>

// The program's main window. Closing it asks the current mode whether the program may
// end; if so it empties the basket, stores its geometry under "mainwindow" and runs the
// shut-down clean-up before it closes.
class ETMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Title from "windowtitle" of the application configuration, icon "titlebar_icon".
    explicit ETMainWindow(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
