/*
 * Ends delivery to the receiver, under the lock post() holds.
 */
#include "core/etmailbox.h"

void ETMailbox::close()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_receiver = nullptr;
}
