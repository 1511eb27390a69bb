#pragma once

#include "core/etevent.h"

#include <mutex>
#include <utility>

class QObject;

// The way back from a thread that reads the disk to an object on the window's thread: the
// thread posts its answer as an event; the object closes the way when it goes, so that
// threads that outlive it (a share that does not answer) post to nobody. Shared by the object
// and its threads.
class ETMailbox
{
public:
    explicit ETMailbox(QObject *receiver)
        : m_receiver(receiver)
    {
    }
    ETMailbox(const ETMailbox &) = delete;
    ETMailbox &operator=(const ETMailbox &) = delete;

    // Posts a new event of the type, made of the arguments, while the receiver lives; after
    // that the event is made and deleted at once.
    template<class Event, class... Arguments> void post(Arguments &&...arguments)
    {
        // Held while posting, so that the receiver cannot go in between; never held while the
        // disk is asked.
        const std::lock_guard<std::mutex> lock(m_mutex);
        ETEvent::post<Event>(m_receiver, std::forward<Arguments>(arguments)...);
    }
    void close();

private:
    std::mutex m_mutex;
    QObject *m_receiver;
};
