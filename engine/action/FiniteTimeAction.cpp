#include "engine/action/FiniteTimeAction.h"
