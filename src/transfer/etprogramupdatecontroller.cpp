/*
 * Answers program update checks without asking a server: exec() logs a warning and returns false,
 * unless a test has set an outcome, which it returns while copying the preset pending flag.
 */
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

void ETProgramUpdateController::setOutcomeForTests(bool result, bool installPending)
{
    m_testResult = result;
    m_testInstallPending = installPending;
}

void ETProgramUpdateController::resetForTests()
{
    m_testResult.reset();
    m_testInstallPending = false;
    m_installPending = false;
}

bool ETProgramUpdateController::exec()
{
    // Asks whether an outcome is set, so a preset false also ends here.
    if (m_testResult) {
        m_installPending = m_testInstallPending;
        return *m_testResult;
    }
    qWarning() << "Program update: no order server connection available";
    return false;
}
