/*
 * Creates touches whose three locations start equal, so the delta stays zero until moveTo shifts
 * them.
 */
#include "engine/event/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    auto* touch = new Touch();
    touch->_id = id;
    touch->_location = touch->_previous = touch->_start = location;
    touch->autorelease();
    return touch;
}

void Touch::moveTo(const Vec2& location) {
    // Saved before the overwrite; swapped, getDelta would give zero.
    _previous = _location;
    _location = location;
}

}  // namespace engine
