#include "engine/event/EventTouch.h"
