/*
 * Carries a function to the receiver's thread inside a posted event and runs it there once the
 * receiver's event() hands it to take().
 */
#include "core/etcallevent.h"

#include <utility>

int ETCallEvent::eventType()
{
    // Registered once, however many threads ask first, so sender and receiver agree.
    static const int type = QEvent::registerEventType();
    return type;
}

ETCallEvent::ETCallEvent(std::function<void()> call)
    : ETEvent(eventType())
    , m_call(std::move(call))
{
}

void ETCallEvent::post(QObject *receiver, std::function<void()> call)
{
    ETEvent::post<ETCallEvent>(receiver, std::move(call));
}

bool ETCallEvent::take(QEvent *event)
{
    if (event->type() != QEvent::Type(eventType()))
        return false;
    ETEvent::received<ETCallEvent>(event)->m_call();
    return true;
}

bool ETCallReceiver::event(QEvent *event)
{
    return ETCallEvent::take(event) || QObject::event(event);
}
