#include "core/etmailbox.h"

#include "core/etevent.h"

void ETMailbox::post(ETEvent *event)
{
    // Held while posting, so that the receiver cannot go in between; never held while the
    // disk is asked.
    const std::lock_guard<std::mutex> lock(m_mutex);
    event->post(m_receiver);
}

void ETMailbox::close()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_receiver = nullptr;
}
