// The whole dress list (ZoneData::responseAllDressData): records without paging, then the reply
// written to "DressData.json" in one step. A refusal leaves the catalogue and the file as they
// were and never calls back; a taken reply places no dress, records each element as its parsed
// tree reads, and the file is that tree written back compactly.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "src/data/ReplyJson.h"
#include "src/data/ZoneData.h"
#include "tests/fuzz/support/DataSamples.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"
#include "tests/fuzz/support/ZoneChecks.h"

namespace {

// Elements of the "result" array of a text; -1 when it holds none.
long resultSize(const std::string& text) {
    rapidjson::Document document;
    if (replyjson::parse(text, document)) return -1;
    const rapidjson::Value* result = replyjson::arrayMember(document, "result");
    return result ? long(result->Size()) : -1;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    fuzz::useScratchWritablePath();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const fuzzzone::ReplyDresses reply = fuzzzone::dressesOf(text, "result");
    std::vector<int> pids = fuzzzone::base().pids, fids = fuzzzone::base().fids;
    pids.insert(pids.end(), reply.pids.begin(), reply.pids.end());
    fids.insert(fids.end(), reply.fids.begin(), reply.fids.end());

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string earlier = "{\"result\":[]}";
    fuzz::require(files->writeStringToFile(earlier, ZoneData::dressFilePath()), "the earlier file is written");
    ZoneData zone;
    fuzzzone::loadBase(zone);
    const std::string before = fuzzzone::shapeOf(zone, pids, fids);
    const std::string pagesBefore = fuzzzone::pagesOf(zone, fids);
    bool done = false;
    zone.responseAllDressData(text, [&done] { done = true; });
    fuzz::finishFrame();
    const std::string file = files->getStringFromFile(ZoneData::dressFilePath());
    if (!done) {
        fuzz::require(fuzzzone::shapeOf(zone, pids, fids) == before, "a refused reply leaves the catalogue");
        fuzz::require(file == earlier, "a refused reply leaves the file");
        return fuzz::Outcome::Refused;
    }
    fuzz::require(fuzzzone::pagesOf(zone, fids) == pagesBefore, "the whole list places no dress");
    fuzz::require(resultSize(file) == resultSize(text), "the file holds the reply's list");
    fuzz::require(file == fuzzzone::compactTree(text), "the file is the reply's tree written back");
    fuzzzone::requireRecordsOfTheTree(zone, text);
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::dressLists(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(whole_dress_list, run, seeds, regressions);
