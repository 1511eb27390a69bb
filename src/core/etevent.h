#pragma once

#include "core/etthreadhandover.h"

#include <QEvent>

#include <utility>

class QObject;

// Base of the program's own posted events (types 1000 to 1006).
class ETEvent : public QEvent
{
public:
    explicit ETEvent(int type) : QEvent(QEvent::Type(type)) {}

    // Posts a new event of the type, made of the arguments, to the receiver's queue, which
    // takes it over. Without a receiver the event is deleted (a debug line says so).
    template<class Event, class... Arguments> static void post(QObject *receiver, Arguments &&...arguments);

    // The receiving end of post(): the receiver's handler takes the event of that type through
    // this before it reads it. The queue is Qt's, which the thread sanitizer cannot see, so the
    // hand-over from the posting thread is told here.
    template<class Event> static Event *received(QEvent *event)
    {
        auto *taken = static_cast<Event *>(event);
        ETThreadHandOver::acquire(static_cast<ETEvent *>(taken));
        return taken;
    }

private:
    void hand(QObject *receiver);
};

// What post() puts into the queue: the event of that type, whose own destructor runs first
// when Qt deletes it, delivered or undelivered (the receiver or the program went first). It
// tells the hand-over from the posting thread before the event's members and classes are
// destroyed; a destructor of theirs would come too late.
template<class Event> class ETPostedEvent final : public Event
{
public:
    using Event::Event;
    ~ETPostedEvent() override { ETThreadHandOver::acquire(static_cast<ETEvent *>(this)); }
};

template<class Event, class... Arguments> void ETEvent::post(QObject *receiver, Arguments &&...arguments)
{
    (new ETPostedEvent<Event>(std::forward<Arguments>(arguments)...))->hand(receiver);
}
