#pragma once

#include <mutex>

class ETEvent;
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

    // Takes the event over: posted while the receiver lives, deleted after.
    void post(ETEvent *event);
    void close();

private:
    std::mutex m_mutex;
    QObject *m_receiver;
};
