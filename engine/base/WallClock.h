#pragma once

#include <ctime>
#include <functional>

namespace engine {

// The time of day, beside the frame clock: the frame clock only measures frame intervals (and
// is stepped in tests), while file names such as captures carry the time of day. The source is
// replaceable so that a test knows the time it will read.
class WallClock {
public:
    // Seconds since the Unix epoch, with fractions.
    using Source = std::function<double()>;

    // An empty source reads the system's time of day.
    explicit WallClock(Source source = {}) : _source(std::move(source)) {}

    double now() const { return _source ? _source() : systemNow(); }
    // now() in the process's time zone.
    std::tm localTime() const { return toLocalTime(now()); }

    static double systemNow();
    // The local calendar time of the whole second that `secondsSinceEpoch` falls in.
    static std::tm toLocalTime(double secondsSinceEpoch);

private:
    Source _source;
};

}  // namespace engine
