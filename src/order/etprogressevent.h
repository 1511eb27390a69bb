#pragma once

#include "core/etevent.h"

// One step of preparation progress (event type 1002), posted by the job runner per
// finished job.
class ETProgressEvent : public ETEvent
{
public:
    static constexpr int EventType = QEvent::User + 2;

    ETProgressEvent() : ETEvent(EventType) {}

    int value() const { return m_value; }

private:
    int m_value = -1;
};
