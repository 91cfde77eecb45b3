#include "engine/event/Event.h"
