#include "engine/event/EventListener.h"
