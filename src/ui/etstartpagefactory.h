#pragma once

#include "ui/etfactory.h"

class ETStartPageController;

// Builds the home page mode at start-up: the start screen in a scroll area on the main
// stack, with ETStartPageController as the mode's controller. The factory is temporary;
// the controller stays with the mode.
class ETStartPageFactory : public ETFactory
{
    Q_OBJECT

public:
    ETStartPageFactory();
    ~ETStartPageFactory() override;

    ETStartPageController *startPageController() const { return m_controller; }

    // Builds the page and makes it the home page mode's main page; call once.
    void showInScrollArea();

private:
    ETStartPageController *m_controller;
};
