#pragma once

#include <string>
#include <vector>

class ZoneData;

// What the dress-zone targets check of a catalogue after a reply.
namespace fuzzzone {

// The pids and fids of the dresses a reply holds (object elements of "result", or the
// "showInfo" object), read as the catalogue reads them; empty when the text is no reply.
struct ReplyDresses {
    std::vector<int> pids;
    std::vector<int> fids;
};
ReplyDresses dressesOf(const std::string& text, const char* member);

// A text of the pages of `fids`.
std::string pagesOf(const ZoneData& zone, const std::vector<int>& fids);
// A text of the catalogue's folders, its pages of `fids` and the records of `pids`.
std::string shapeOf(ZoneData& zone, const std::vector<int>& pids, const std::vector<int>& fids);

// The pages of `fids` are numbered from 0 without a gap, hold 1 to 8 dresses and all but the
// last hold 8; no dress sits on two slots; each dress on a page records that page.
void requirePagesSound(ZoneData& zone, const std::vector<int>& fids);

// Each object element of the text's "result" list (the last of a pid counting) is recorded as
// the parsed tree's element reads with ZoneData::createDressData, every member but the page.
void requireRecordsOfTheTree(ZoneData& zone, const std::string& text);
// The text written back compactly from its parsed tree; "" when it does not parse.
std::string compactTree(const std::string& text);

// A catalogue that has read the base dress list.
void loadBase(ZoneData& zone);
// The pids and fids of the base dress list.
const ReplyDresses& base();

}  // namespace fuzzzone
