#include "engine/base/WallClock.h"

#include <chrono>
#include <cmath>

namespace engine {

double WallClock::systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::tm WallClock::toLocalTime(double secondsSinceEpoch) {
    // Floor, not truncation: half a second before the epoch belongs to 23:59:59 of the day before.
    const auto whole = static_cast<std::time_t>(std::floor(secondsSinceEpoch));
    std::tm local{};
    localtime_r(&whole, &local);
    return local;
}

}  // namespace engine
