#pragma once

#include <QEvent>

class QObject;

// Base of the program's own posted events (types 1000 to 1006).
class ETEvent : public QEvent
{
public:
    explicit ETEvent(int type) : QEvent(QEvent::Type(type)) {}

    // Posts the event to the receiver's queue, which takes it over. Without a receiver the
    // event is dropped with a warning and deleted.
    virtual void post(QObject *receiver);
};
