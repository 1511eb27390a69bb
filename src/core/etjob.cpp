/*
 * Supplies a job's default answers and posts its result calls to the mailbox, if it has one.
 */
#include "core/etjob.h"

#include "core/etcallevent.h"
#include "core/etmailbox.h"

#include <utility>

bool ETJob::run()
{
    return true;
}

bool ETJob::readsCustomersFile() const
{
    return false;
}

void ETJob::callOnProgramThread(std::function<void()> call)
{
    if (m_handBack)
        m_handBack->post<ETCallEvent>(std::move(call));
}
