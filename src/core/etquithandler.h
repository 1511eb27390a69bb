#pragma once

// An object that must act before the program ends. Registered with
// ETApplicationController::addQuitHandler; called in the order of registration by the
// shut-down steps (ETShutdown), before the job thread stops and the run directory goes.
class ETQuitHandler
{
public:
    virtual ~ETQuitHandler();
    virtual void aboutToQuit() = 0;
};
