#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/WallClock.h"

using engine::WallClock;

namespace {

// Sets the process's time zone for one test and restores it after.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) _old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard() {
        if (_old)
            ::setenv("TZ", _old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> _old;
};

TEST(WallClockTest, LocalTimeOfAReplacedSourceInTheProcessZone) {
    struct Case {
        const char* zone;
        double seconds;
        int year, month, day, hour, minute, second;
    };
    const std::vector<Case> cases = {
        {"UTC0", 0.0, 1970, 1, 1, 0, 0, 0},
        {"UTC0", 1700000000.75, 2023, 11, 14, 22, 13, 20},
        // Two hours east of UTC: the same instant is already the next day.
        {"EET-2", 1700000000.75, 2023, 11, 15, 0, 13, 20},
        // Five hours west.
        {"EST5", 1700000000.75, 2023, 11, 14, 17, 13, 20},
        // Fractions before the epoch belong to the second before.
        {"UTC0", -0.5, 1969, 12, 31, 23, 59, 59},
    };
    for (const Case& c : cases) {
        ZoneGuard zone(c.zone);
        WallClock clock([&c] { return c.seconds; });
        EXPECT_EQ(clock.now(), c.seconds);
        const std::tm t = clock.localTime();
        EXPECT_EQ(t.tm_year + 1900, c.year) << c.zone << " " << c.seconds;
        EXPECT_EQ(t.tm_mon + 1, c.month) << c.zone << " " << c.seconds;
        EXPECT_EQ(t.tm_mday, c.day) << c.zone << " " << c.seconds;
        EXPECT_EQ(t.tm_hour, c.hour) << c.zone << " " << c.seconds;
        EXPECT_EQ(t.tm_min, c.minute) << c.zone << " " << c.seconds;
        EXPECT_EQ(t.tm_sec, c.second) << c.zone << " " << c.seconds;
    }
}

TEST(WallClockTest, WithoutASourceItReadsTheSystemTimeOfDayWithFractions) {
    const double before = double(std::time(nullptr));
    const WallClock clock;
    const double now = clock.now();
    const double after = double(std::time(nullptr)) + 1;
    EXPECT_GE(now, before);
    EXPECT_LT(now, after);
    // Readings carry fractions of a second: within a few readings one is not whole.
    bool fractional = false;
    for (int i = 0; i < 5 && !fractional; ++i) fractional = clock.now() != std::floor(clock.now());
    EXPECT_TRUE(fractional);
}

}  // namespace
