/*
 * Marks an event as a touch event and carries its phase, which is fixed at construction.
 */
#pragma once

#include "engine/event/Event.h"

namespace engine {

// A touch phase.
class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    explicit EventTouch(EventCode code) : Event(Type::TOUCH), _code(code) {}
    EventCode getEventCode() const { return _code; }

private:
    EventCode _code;
};

}  // namespace engine
