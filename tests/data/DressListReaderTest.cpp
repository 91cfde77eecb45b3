// The dress lists read in one pass without a tree: the records, the folders and the refusals are
// those a reading of the parsed tree gives, element by element, and the whole list's file is
// what a writer of that tree writes, for replies that bend every rule the records read by.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DataTestFixture.h"
#include "engine/base/FileUtils.h"
#include "src/data/ReplyJson.h"
#include "src/data/ZoneData.h"
#include "tests/support/ReplyTexts.h"
#include "tests/support/ZipBuilder.h"

namespace {

// Every member of a record but its page, which placing decides.
std::string recordText(const DressData& d) {
    std::ostringstream s;
    s << d.pid << '|' << d.pname << '|' << d.diamond << '|' << d.coin << '|' << d.lolipop << '|' << d.discount << '|'
      << d.charm << '|' << d.fid << '|' << d.iconUrl << '|' << d.resUrl << '|' << d.md5 << '|' << d.pdesc << '|'
      << d.forever << '|' << d.saleIcon << '|' << d.saleType << '|' << d.vtime << '|' << d.iconFile << '|'
      << d.saleIconFile << '|' << d.priceType << '|' << d.price << "|[";
    for (int p : d.packages) s << p << ',';
    return s.str() + "]";
}

struct TreeReading {
    bool taken = false;
    std::string iconPath, resPath;
    std::map<int, std::string> records;  // pid to its last element's record
};

// What the parsed tree says: the first "result" member, when an array, gives one record per
// object element, the last of one pid counting.
TreeReading readTree(const std::string& text) {
    TreeReading out;
    rapidjson::Document document;
    if (replyjson::parse(text, document)) return out;
    const rapidjson::Value* list = replyjson::arrayMember(document, "result");
    if (!list) return out;
    out.taken = true;
    out.iconPath = replyjson::stringMember(document, "iconPath");
    out.resPath = replyjson::stringMember(document, "resPath");
    for (const rapidjson::Value& element : list->GetArray()) {
        if (!element.IsObject()) continue;
        const DressData d = ZoneData::createDressData(element, out.iconPath);
        out.records[d.pid] = recordText(d);
    }
    return out;
}

// Replies that bend the rules: members twice, of the wrong type or nested where a record does
// not look; folders after the list or first of the wrong type; numbers of every form the parser
// gives; packages with nested, repeated and wrong members; lists inside lists.
const char* const kReplies[] = {
    R"({"result":[{"pid":1,"fid":2,"pid":3,"pname":5,"pname":"x","iconUrl":"/i/a.png"}],"iconPath":"late/"})",
    R"({"iconPath":7,"iconPath":"second/","resPath":"r/","result":[{"pid":4,"iconUrl":"/a/b.png","saleIcon":"c.png"}]})",
    R"({"result":[{"pid":5,"x":{"pid":9,"packages":[{"propid":1}]},"packages":[[{"propid":2}],{"propid":3,"propid":4},)"
    R"({"y":{"propid":5}},{"propid":{"a":1}},{"propid":"7","propid":8},{"propid":6},7,null],"fid":1,"packages":[11]}]})",
    R"({"result":[{"pid":6,"coin":4294967295,"diamond":-5,"lolipop":1.5e3,"charm":9007199254740993,)"
    R"("discount":-0.0,"vtime":18446744073709551615,"forever":-2147483649,"saleType":-1e-5}],"result":[{"pid":99}]})",
    R"({"result":[{"pid":7},{"pid":7,"fid":3,"pname":"%41%zz%E8%8A%B1","md5":"m"},{"fid":3}]})",
    R"({"a":{"result":[{"pid":8}]},"result":[{"pid":10,"md5":"\u00e9\u0000x","pdesc":"\ud83d\ude00"},[{"pid":11}],{"pid":12}]})",
    R"({"result":[{"discount":true,"pid":13,"discount":0.5},{"pid":14,"discount":"0.5","coin":[1],"fid":{"x":2}}]})",
    R"({"result":[],"iconPath":"empty/"})",
    R"([{"result":[{"pid":1}]}])",
    R"({"result":{"0":{"pid":1}}})",
    R"({"result":"[{\"pid\":1}]","result":[{"pid":2}]})",
};

class DressListReaderTest : public DataTestFixture {};

TEST_F(DressListReaderTest, RecordsFoldersAndRefusalsAreThoseOfTheParsedTree) {
    for (const char* reply : kReplies) {
        SCOPED_TRACE(reply);
        const TreeReading tree = readTree(reply);
        ZoneData zone;
        ASSERT_EQ(zone.loadDressListHttpStr(reply), tree.taken);
        if (!tree.taken) {
            EXPECT_EQ(zone.getIconPath(), "");
            continue;
        }
        EXPECT_EQ(zone.getIconPath(), tree.iconPath);
        EXPECT_EQ(zone.getResPath(), tree.resPath);
        for (const auto& [pid, record] : tree.records) {
            const DressData stored = zone.getDressData(pid);
            EXPECT_EQ(recordText(stored), record);
            EXPECT_GE(stored.pageIndex, 0) << pid;
        }
    }
}

TEST_F(DressListReaderTest, TheWholeListsFileIsWhatTheParsedTreeWritesBack) {
    for (const char* reply : kReplies) {
        SCOPED_TRACE(reply);
        const TreeReading tree = readTree(reply);
        const std::string earlier = "{\"result\":[]}";
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(earlier, ZoneData::dressFilePath()));
        ZoneData zone;
        bool done = false;
        EXPECT_EQ(zone.responseAllDressData(reply, [&done] { done = true; }), tree.taken);
        EXPECT_EQ(done, tree.taken);
        EXPECT_EQ(readFile(ZoneData::dressFilePath()), tree.taken ? replytexts::compact(reply) : earlier);
        for (const auto& [pid, record] : tree.records) {
            const DressData stored = zone.getDressData(pid);
            EXPECT_EQ(recordText(stored), record);
            EXPECT_EQ(stored.pageIndex, -1) << pid;
        }
    }
}

}  // namespace
