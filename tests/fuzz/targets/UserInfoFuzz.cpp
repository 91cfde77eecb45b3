// The user-info reply (UserData::loadUserDataHttpStr) into a record that already read one: a
// refusal leaves the wallet as it was; a taken reply names the user a girl or a boy.
#include <string>

#include "src/data/UserData.h"
#include "tests/fuzz/support/DataSamples.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

std::string shapeOf(const MKUserData& u) {
    return std::to_string(u.maxfatigue) + "," + std::to_string(u.diamond) + "," + std::to_string(u.gold) + "," +
           std::to_string(u.lollipop) + "," + std::to_string(u.sex) + "," + std::to_string(u.charm) + "," +
           std::to_string(u.showCharm) + "," + u.sexText;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    UserData user(1);
    fuzz::require(user.loadUserDataHttpStr(fuzzsamples::baseUserInfo()), "the base info reads");
    const std::string before = shapeOf(user.getUserData());
    if (!user.loadUserDataHttpStr(std::string(reinterpret_cast<const char*>(data), size))) {
        fuzz::require(shapeOf(user.getUserData()) == before, "a refused reply leaves the wallet");
        return fuzz::Outcome::Refused;
    }
    const MKUserData u = user.getUserData();
    fuzz::require(u.sexText == (u.sex == 0 ? "girl" : "boy"), "a girl exactly when sex is 0, else a boy");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::userInfos(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(user_info, run, seeds, regressions);
