#pragma once

#include "engine/base/Log.h"

namespace engine {

// The platform log (the Android log's shape: priority, tag, printf-style text).
void platformLog(int priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace engine
