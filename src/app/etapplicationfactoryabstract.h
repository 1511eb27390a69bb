#pragma once

#include <QObject>

class QMainWindow;

// Builder of the main window and everything in it.
class ETApplicationFactoryAbstract : public QObject
{
    Q_OBJECT

public:
    // The parent is the application object.
    explicit ETApplicationFactoryAbstract(QObject *parent);

    virtual QMainWindow *mainWindow() = 0;
    // Builds the GUI; by default it only obtains the main window.
    virtual void build();
};
