// The show-info reply (ZoneData::loasdShowInfoHttpStr) into a catalogue that already read a
// list: a refusal leaves it as it was; a taken reply stores the one dress without placing it
// (a known dress keeps its page, the pages stay as they were).
#include <string>
#include <vector>

#include "src/data/ZoneData.h"
#include "tests/fuzz/support/DataSamples.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"
#include "tests/fuzz/support/ZoneChecks.h"

namespace {

fuzz::Outcome run(const uint8_t* data, size_t size) {
    fuzz::useScratchWritablePath();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const fuzzzone::ReplyDresses reply = fuzzzone::dressesOf(text, "showInfo");
    std::vector<int> pids = fuzzzone::base().pids, fids = fuzzzone::base().fids;
    pids.insert(pids.end(), reply.pids.begin(), reply.pids.end());
    fids.insert(fids.end(), reply.fids.begin(), reply.fids.end());

    ZoneData zone;
    fuzzzone::loadBase(zone);
    const std::string before = fuzzzone::shapeOf(zone, pids, fids);
    const std::string pagesBefore = fuzzzone::pagesOf(zone, fids);
    const int pageBefore = reply.pids.empty() ? -1 : zone.getDressData(reply.pids[0]).pageIndex;
    const bool taken = zone.loasdShowInfoHttpStr(text);
    fuzz::finishFrame();
    if (!taken) {
        fuzz::require(fuzzzone::shapeOf(zone, pids, fids) == before, "a refused reply leaves the catalogue");
        return fuzz::Outcome::Refused;
    }
    fuzz::require(reply.pids.size() == 1, "a taken reply holds one dress");
    fuzz::require(fuzzzone::pagesOf(zone, fids) == pagesBefore, "show info places no dress");
    fuzz::require(zone.getDressData(reply.pids[0]).pageIndex == pageBefore, "a dress keeps its page");
    fuzzzone::requirePagesSound(zone, fids);
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::showInfos(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(show_info, run, seeds, regressions);
