#pragma once

// An object that must act before the program ends. Registered with
// ETApplicationController::addQuitHandler; called in the order of registration.
class ETQuitHandler
{
public:
    virtual ~ETQuitHandler();
    virtual void aboutToQuit() = 0;
};
