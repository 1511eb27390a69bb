#pragma once

#include "core/etevent.h"

#include <QObject>

#include <functional>

// A call handed to the thread an object belongs to, as a posted event of the program's own:
// it tells the thread sanitizer of the hand-over, also when Qt drops it undelivered, which
// Qt's own queued calls cannot. The receiver's event() gives such events to take().
class ETCallEvent : public ETEvent
{
public:
    static int eventType();

    explicit ETCallEvent(std::function<void()> call);

    // Queues the call on the receiver's thread; a call still queued when the receiver goes is
    // dropped with it. Callable from any thread while the receiver exists.
    static void post(QObject *receiver, std::function<void()> call);
    // Runs the call the event carries; false when the event is no call.
    static bool take(QEvent *event);

private:
    std::function<void()> m_call;
};

// An object that only receives calls: the way back to its thread for a caller that has no
// object of its own there.
class ETCallReceiver : public QObject
{
protected:
    bool event(QEvent *event) override;
};
