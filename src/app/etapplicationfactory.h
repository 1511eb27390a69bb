#pragma once

#include "app/etapplicationfactoryabstract.h"

class QSplitter;
class QStackedWidget;
class QWidget;

// Builds the main window: the central area with the head bar and the page stacks, the
// home area with the explorer splitter, the basket modes and the editor modes of the
// product kinds that the key accounts offer. The start builds the start page only; the
// home area follows when a mode first needs it (ETApplicationController::buildHomeArea).
class ETApplicationFactory : public ETApplicationFactoryAbstract
{
    Q_OBJECT

public:
    explicit ETApplicationFactory(QObject *parent);

    // The one ETMainWindow, created on first call.
    QMainWindow *mainWindow() override;
    void build() override;
    virtual void buildCentralArea();
    virtual QSplitter *createSplitter(QWidget *parent);
    virtual void buildLeftSide(QSplitter *splitter);
    virtual void buildModeStack(QSplitter *splitter);
    virtual void buildHomeArea(QStackedWidget *mainStack);

    // Test-only: deletes the main window; the next mainWindow() creates a new one.
    static void deleteMainWindowForTests();

private:
    void buildStartPage();
};
