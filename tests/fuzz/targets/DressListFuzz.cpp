// The paged dress-list reply (ZoneData::loadDressListHttpStr) into a catalogue that already read
// a list: a refusal leaves it as it was; a taken reply places every new dress on the pages of
// its type (full pages of 8, numbered without a gap, one slot per dress) with the record its
// element of the parsed tree reads, and reading the same reply again moves nothing.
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
    const fuzzzone::ReplyDresses reply = fuzzzone::dressesOf(text, "result");
    std::vector<int> pids = fuzzzone::base().pids, fids = fuzzzone::base().fids;
    pids.insert(pids.end(), reply.pids.begin(), reply.pids.end());
    fids.insert(fids.end(), reply.fids.begin(), reply.fids.end());

    ZoneData zone;
    fuzzzone::loadBase(zone);
    const std::string before = fuzzzone::shapeOf(zone, pids, fids);
    const bool taken = zone.loadDressListHttpStr(text);
    fuzz::finishFrame();
    if (!taken) {
        fuzz::require(fuzzzone::shapeOf(zone, pids, fids) == before, "a refused reply leaves the catalogue");
        return fuzz::Outcome::Refused;
    }
    fuzzzone::requirePagesSound(zone, fids);
    fuzzzone::requireRecordsOfTheTree(zone, text);
    for (int pid : reply.pids)
        fuzz::require(zone.getDressData(pid).pageIndex >= 0, "every dress of the reply is placed");
    const std::string once = fuzzzone::shapeOf(zone, pids, fids);
    fuzz::require(zone.loadDressListHttpStr(text), "the same reply is taken again");
    fuzz::finishFrame();
    fuzz::require(fuzzzone::shapeOf(zone, pids, fids) == once, "the same reply again moves nothing");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::dressLists(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(dress_list, run, seeds, regressions);
