#pragma once

#include <QMainWindow>

// The program's main window. Closing it asks whether a filled basket may be emptied and
// then the current mode whether the program may end (neither after an exit request); if so
// it empties the basket, stores its geometry under "mainwindow" and runs the shut-down
// steps before it closes.
class ETMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Title from "windowtitle" of the application configuration, icon "titlebar_icon".
    explicit ETMainWindow(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
