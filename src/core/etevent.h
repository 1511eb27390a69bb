#pragma once

#include "core/etthreadhandover.h"

#include <QEvent>

class QObject;

// Base of the program's own posted events (types 1000 to 1006).
class ETEvent : public QEvent
{
public:
    explicit ETEvent(int type) : QEvent(QEvent::Type(type)) {}

    // Posts the event to the receiver's queue, which takes it over. Without a receiver the
    // event is deleted (a debug line says so). The poster does not touch it afterwards.
    virtual void post(QObject *receiver);

    // The receiving end of post(): the receiver's handler takes the event of that type through
    // this before it reads it. The queue is Qt's, which the thread sanitizer cannot see, so the
    // hand-over from the posting thread is told here.
    template<class Event> static Event *received(QEvent *event)
    {
        auto *taken = static_cast<Event *>(event);
        ETThreadHandOver::acquire(static_cast<ETEvent *>(taken));
        return taken;
    }
};
