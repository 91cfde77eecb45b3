// The user-shows reply (UserData::loadUserShowsHttpStr) into a record that already read one: a
// refusal leaves the owned dresses and the outfit as they were; a taken reply wears only owned
// dresses (never a background), and reading it again changes nothing.
#include <string>

#include "src/data/UserData.h"
#include "tests/fuzz/support/DataSamples.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

constexpr int kBackgroundFid = 10;

std::string shapeOf(const UserData& user) {
    std::string shape;
    for (const auto& [pid, s] : user.getUserShowMap()) {
        shape += std::to_string(pid) + ":" + std::to_string(s.fid) + "," + std::to_string(s.isShow) + "," +
                 std::to_string(s.isForever) + "," + std::to_string(s.etime.year) + ";";
    }
    shape += "|";
    for (const auto& [fid, pid] : user.getArmatureSkinMap())
        shape += std::to_string(fid) + "=" + std::to_string(pid) + ";";
    return shape;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UserData user(1);
    fuzz::require(user.loadUserShowsHttpStr(fuzzsamples::baseUserShows()), "the base shows read");
    const std::string before = shapeOf(user);
    if (!user.loadUserShowsHttpStr(text)) {
        fuzz::require(shapeOf(user) == before, "a refused reply leaves the record");
        return fuzz::Outcome::Refused;
    }
    const auto shows = user.getUserShowMap();
    for (const auto& [fid, pid] : user.getArmatureSkinMap()) {
        if (pid == 0) continue;
        auto show = shows.find(pid);
        fuzz::require(show != shows.end(), "only owned dresses are worn");
        fuzz::require(fid != kBackgroundFid, "a background is never worn");
    }
    const std::string once = shapeOf(user);
    fuzz::require(user.loadUserShowsHttpStr(text) && shapeOf(user) == once, "the same reply again changes nothing");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::userShowLists(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(user_shows, run, seeds, regressions);
