/*
 * Turns the contents of a ZoneData into text that can be compared, and checks its pages and
 * records against rules and against the reply they were read from. Replies are parsed here
 * separately with the replyjson helpers, giving the ids to ask the zone about and the records to
 * expect. Broken rules go to fuzz::require, which aborts the run. Replies that do not parse give
 * empty results or skip the check.
 */
#include "tests/fuzz/support/ZoneChecks.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <map>
#include <set>

#include "src/data/ReplyJson.h"
#include "src/data/ZoneData.h"
#include "tests/fuzz/support/DataSamples.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace fuzzzone {

namespace {

// Covers selected members only, and of the packages just their number; wholeRecordOf is the
// stricter text.
std::string recordOf(const DressData& d) {
    std::string r = std::to_string(d.pid) + "," + std::to_string(d.fid) + "," + std::to_string(d.pageIndex) + "," +
                    std::to_string(d.priceType) + "," + std::to_string(d.price) + "," + d.pname + "," + d.md5 + "," +
                    d.iconFile + "," + d.saleIconFile + "," + std::to_string(d.packages.size());
    return r;
}

}  // namespace

ReplyDresses dressesOf(const std::string& text, const char* member) {
    ReplyDresses out;
    rapidjson::Document document;
    // A true result from parse means failure, so an unreadable reply answers no ids.
    if (replyjson::parse(text, document)) return out;
    auto add = [&out](const rapidjson::Value& element) {
        if (!element.IsObject()) return;
        // The icon folder is left empty because only the two ids are kept. They are appended
        // together, so pids and fids stay parallel, with duplicates and reply order preserved.
        const DressData d = ZoneData::createDressData(element, "");
        out.pids.push_back(d.pid);
        out.fids.push_back(d.fid);
    };
    // The member may be a list of dresses or one dress on its own; both go through the same
    // lambda, which passes over elements that are not objects.
    if (const rapidjson::Value* list = replyjson::arrayMember(document, member)) {
        for (const rapidjson::Value& element : list->GetArray()) add(element);
    } else if (const rapidjson::Value* one = replyjson::objectMember(document, member)) {
        add(*one);
    }
    return out;
}

std::string pagesOf(const ZoneData& zone, const std::vector<int>& fids) {
    std::string shape;
    // The set drops repeated types and sorts them, so the text does not depend on the order of
    // fids. Type 3 with dresses 5 and 7 on page 0 and 9 on page 1 reads "3{0:5,7,1:9,}".
    for (int fid : std::set<int>(fids.begin(), fids.end())) {
        shape += std::to_string(fid) + "{";
        for (const auto& [page, ids] : zone.getOneTypePageData(fid)) {
            shape += std::to_string(page) + ":";
            for (int pid : ids) shape += std::to_string(pid) + ",";
        }
        shape += "}";
    }
    return shape;
}

std::string shapeOf(ZoneData& zone, const std::vector<int>& pids, const std::vector<int>& fids) {
    std::string shape =
        zone.getDownUrl() + "|" + zone.getIconPath() + "|" + zone.getResPath() + "|" + pagesOf(zone, fids);
    for (int pid : std::set<int>(pids.begin(), pids.end())) shape += recordOf(zone.getDressData(pid)) + ";";
    return shape;
}

void requirePagesSound(ZoneData& zone, const std::vector<int>& fids) {
    // Shared by all the types, so a dress found under two types fails just as one placed twice on
    // a page does.
    std::set<int> placed;
    for (int fid : std::set<int>(fids.begin(), fids.end())) {
        const auto pages = zone.getOneTypePageData(fid);
        int expected = 0;
        for (const auto& [page, ids] : pages) {
            fuzz::require(page == expected++, "pages numbered from 0 without a gap");
            fuzz::require(!ids.empty() && ids.size() <= size_t(ZoneData::PAGE_SIZE), "1 to 8 dresses a page");
            // Full pages must come first: 17 dresses of a type have to lie as 8, 8 and 1.
            fuzz::require(ids.size() == size_t(ZoneData::PAGE_SIZE) || page + 1 == int(pages.size()),
                          "only the last page of a type is not full");
            for (int pid : ids) {
                fuzz::require(placed.insert(pid).second, "a dress sits on one slot");
                fuzz::require(zone.getDressData(pid).pageIndex == page, "a placed dress records its page");
            }
        }
    }
}

namespace {

// Every member of a record but its page.
std::string wholeRecordOf(const DressData& d) {
    std::string r;
    for (int n :
         {d.pid, d.fid, d.diamond, d.coin, d.lolipop, d.charm, d.forever, d.saleType, d.vtime, d.priceType, d.price})
        r += std::to_string(n) + ",";
    r += std::to_string(d.discount) + ",";
    // Each text is preceded by its length, so commas inside it cannot make two different records
    // read alike: "a,b" becomes "3:a,b,".
    for (const std::string* t :
         {&d.pname, &d.iconUrl, &d.resUrl, &d.md5, &d.pdesc, &d.saleIcon, &d.iconFile, &d.saleIconFile})
        r += std::to_string(t->size()) + ":" + *t + ",";
    for (int p : d.packages) r += std::to_string(p) + ";";
    return r;
}

}  // namespace

void requireRecordsOfTheTree(ZoneData& zone, const std::string& text) {
    rapidjson::Document document;
    if (replyjson::parse(text, document)) return;
    const rapidjson::Value* list = replyjson::arrayMember(document, "result");
    if (!list) return;
    // The reply's own icon folder goes into every expected record, unlike in dressesOf, because
    // whole records are compared here.
    const std::string folder = replyjson::stringMember(document, "iconPath");
    std::map<int, std::string> last;
    for (const rapidjson::Value& element : list->GetArray())
        if (element.IsObject()) {
            const DressData d = ZoneData::createDressData(element, folder);
            // A later element with the same pid overwrites the earlier one, so the zone is
            // expected to hold the last of any duplicates.
            last[d.pid] = wholeRecordOf(d);
        }
    for (const auto& [pid, record] : last)
        fuzz::require(wholeRecordOf(zone.getDressData(pid)) == record, "a record is what its tree element reads");
}

// Parses the text and writes it again without optional white space, so { "a" : [1, 2] } becomes
// {"a":[1,2]}. Text that does not parse gives an empty string.
std::string compactTree(const std::string& text) {
    rapidjson::Document document;
    if (replyjson::parse(text, document)) return "";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void loadBase(ZoneData& zone) {
    fuzz::require(zone.loadDressListHttpStr(fuzzsamples::baseDressList()), "the base dress list reads");
}

const ReplyDresses& base() {
    // Parsed on the first call and kept for the rest of the process, so the returned reference
    // stays valid between inputs.
    static const ReplyDresses dresses = dressesOf(fuzzsamples::baseDressList(), "result");
    return dresses;
}

}  // namespace fuzzzone
