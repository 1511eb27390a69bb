#include "transfer/etprogramupdatecontroller.h"

#include <QDebug>

ETProgramUpdateController *ETProgramUpdateController::instance()
{
    static ETProgramUpdateController *s_instance = new ETProgramUpdateController;
    return s_instance;
}

void ETProgramUpdateController::checkAtStart()
{
}

bool ETProgramUpdateController::exec()
{
    qWarning() << "Program update: no order server connection available";
    return false;
}
