// The dress list taken in again and again: the records and the package rows it leaves are those
// one list leaves, a record filled again holds only what its new reply says, and the packages
// are recorded again whenever the record store may no longer hold them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataTestFixture.h"
#include "engine/base/FileUtils.h"
#include "src/data/ZoneData.h"
#include "src/resource/DataBase.h"
#include "tests/support/ReplyTexts.h"

namespace {

using replytexts::Dress;
using Rows = std::vector<std::vector<std::string>>;

void expectSameRecord(const DressData& a, const DressData& b, int pid) {
    SCOPED_TRACE("pid " + std::to_string(pid));
    EXPECT_EQ(a.pid, b.pid);
    EXPECT_EQ(a.pname, b.pname);
    EXPECT_EQ(a.diamond, b.diamond);
    EXPECT_EQ(a.coin, b.coin);
    EXPECT_EQ(a.lolipop, b.lolipop);
    EXPECT_EQ(a.discount, b.discount);
    EXPECT_EQ(a.charm, b.charm);
    EXPECT_EQ(a.fid, b.fid);
    EXPECT_EQ(a.iconUrl, b.iconUrl);
    EXPECT_EQ(a.resUrl, b.resUrl);
    EXPECT_EQ(a.md5, b.md5);
    EXPECT_EQ(a.pdesc, b.pdesc);
    EXPECT_EQ(a.forever, b.forever);
    EXPECT_EQ(a.saleIcon, b.saleIcon);
    EXPECT_EQ(a.saleType, b.saleType);
    EXPECT_EQ(a.vtime, b.vtime);
    EXPECT_EQ(a.packages, b.packages);
    EXPECT_EQ(a.iconFile, b.iconFile);
    EXPECT_EQ(a.saleIconFile, b.saleIconFile);
    EXPECT_EQ(a.priceType, b.priceType);
    EXPECT_EQ(a.price, b.price);
    EXPECT_EQ(a.pageIndex, b.pageIndex);
}

// Dresses whose members differ from one to the next: sale badges, packages, names to decode,
// every price kind.
std::vector<Dress> fixtureList() {
    std::vector<Dress> out;
    for (int i = 0; i < 19; ++i) {
        Dress d = replytexts::dress(700 + i, 1 + i % 3);
        d.pname = i % 2 ? "%E8%8A%B1%20" + std::to_string(i) : "plain " + std::to_string(i);
        d.coin = i % 3 == 0 ? 10 : 0;
        d.diamond = i % 3 == 1 ? 5 : 0;
        d.lolipop = i;
        if (i % 4 == 0) d.saleIcon = "/icon/sale/" + std::to_string(i) + ".png";
        if (i % 5 == 0) d.packages = {700 + i + 1, 700 + i + 2};
        d.pdesc = std::string(size_t(i * 7), 'x');
        out.push_back(d);
    }
    return out;
}

class DressRecordsTest : public DataTestFixture {
protected:
    Rows packageRows() const {
        return rows("SELECT ID, MD5, resURL, storagePath, isLatest FROM AnimationData ORDER BY ID");
    }

    // The rows one list of `dresses` leaves in a fresh store, made here from the dresses.
    Rows expectedRows(const std::vector<Dress>& dresses, const std::string& latest) const {
        Rows out;
        for (const Dress& d : dresses)
            out.push_back({std::to_string(d.pid), d.md5, std::string(kPrefix) + d.resUrl,
                           engine::FileUtils::getInstance()->getWritablePath() + "/AnimatonData/skindata/" +
                               std::to_string(d.pid),
                           latest});
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<DressData> records(const std::vector<Dress>& dresses) {
        std::vector<DressData> out;
        for (const Dress& d : dresses) out.push_back(zone.getDressData(d.pid));
        return out;
    }

    ZoneData zone;
};

TEST_F(DressRecordsTest, RepeatedListsLeaveTheRowsAndRecordsOneListLeaves) {
    const std::vector<Dress> dresses = fixtureList();
    const std::string list = replytexts::dressList(dresses);
    ASSERT_TRUE(zone.loadDressListHttpStr(list));
    commitRecords();
    const Rows once = packageRows();
    EXPECT_EQ(once, expectedRows(dresses, "1"));
    const std::vector<DressData> first = records(dresses);
    // What an opening does, again and again: the whole list, then the paged one.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(zone.responseAllDressData(list, nullptr));
        ASSERT_TRUE(zone.loadDressListHttpStr(list));
        commitRecords();
        EXPECT_EQ(packageRows(), once) << "round " << round;
        const std::vector<DressData> again = records(dresses);
        for (size_t i = 0; i < dresses.size(); ++i) expectSameRecord(again[i], first[i], dresses[i].pid);
    }
    // A package marked current stays current when the same version comes again; a new version
    // marks it for a download.
    ASSERT_TRUE(DataBase::GetInstance()->updataDataBase("isLatest", "0", "700"));
    Dress changed = dresses[1];
    changed.md5 = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({dresses[0], changed})));
    commitRecords();
    EXPECT_EQ(packageCell("700", "isLatest"), "0");
    EXPECT_EQ(packageCell("701", "MD5"), changed.md5);
    EXPECT_EQ(packageCell("701", "isLatest"), "1");
    EXPECT_EQ(packageCell("701", "resURL"), std::string(kPrefix) + dresses[1].resUrl);
}

TEST_F(DressRecordsTest, ARecordFilledAgainHoldsOnlyWhatItsNewReplySays) {
    const std::vector<Dress> dresses = fixtureList();
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(dresses)));
    // Known dresses with few members, new dresses between them (each takes the buffers a known
    // one gave back), and a known one with other values for every member.
    std::vector<std::string> elements = {
        "{\"pid\":700,\"fid\":1}",
        "{\"pid\":900,\"fid\":2,\"pname\":\"n\"}",
        "{\"pid\":704,\"fid\":2,\"packages\":\"none\",\"saleIcon\":5}",
        "{\"pid\":901}",
        replytexts::dressObject(replytexts::dress(705, 3)),
        "{\"pid\":710,\"fid\":2,\"coin\":0,\"diamond\":0,\"iconUrl\":\"\"}",
        "{\"pid\":902,\"fid\":3,\"packages\":[]}",
    };
    std::string list = "{\"iconPath\":\"other/\",\"resPath\":\"r/\",\"result\":[";
    for (size_t i = 0; i < elements.size(); ++i) list += (i ? "," : "") + elements[i];
    list += "]}";
    const std::vector<DressData> before = records(fixtureList());
    ASSERT_TRUE(zone.loadDressListHttpStr(list));
    for (const std::string& element : elements) {
        rapidjson::Document value;
        value.Parse(element.c_str());
        DressData expected = ZoneData::createDressData(value, "other/");
        const DressData stored = zone.getDressData(expected.pid);
        // A known dress keeps its page; a new one is placed on its type's pages.
        bool known = false;
        for (const DressData& old : before)
            if (old.pid == expected.pid) {
                expected.pageIndex = old.pageIndex;
                known = true;
            }
        if (!known) {
            EXPECT_GE(stored.pageIndex, 0) << expected.pid;
            expected.pageIndex = stored.pageIndex;
        }
        expectSameRecord(stored, expected, expected.pid);
    }
}

struct Upheaval {
    const char* name;
    std::function<void(const std::string& file)> run;
};

void removeDatabaseFiles(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
}

const Upheaval kUpheavals[] = {
    {"the file closed and removed",
     [](const std::string& file) {
         DataBase::GetInstance()->closeDataBase();
         removeDatabaseFiles(file);
     }},
    {"a row deleted", [](const std::string&) { DataBase::GetInstance()->deleteData("703"); }},
    {"a version set elsewhere",
     [](const std::string&) { DataBase::GetInstance()->updataDataBase("MD5", "elsewhere", "703"); }},
    {"an address set elsewhere",
     [](const std::string&) { DataBase::GetInstance()->updataDataBase("resURL", "elsewhere", "703"); }},
};

TEST_F(DressRecordsTest, PackagesAreRecordedAgainWhenTheStoreMayNoLongerHoldThem) {
    const std::vector<Dress> dresses = fixtureList();
    const std::string list = replytexts::dressList(dresses);
    for (const Upheaval& u : kUpheavals) {
        SCOPED_TRACE(u.name);
        ASSERT_TRUE(zone.loadDressListHttpStr(list));
        commitRecords();
        u.run(ResourceTable::databasePath());
        commitRecords();
        ASSERT_TRUE(zone.loadDressListHttpStr(list));
        commitRecords();
        const Rows now = packageRows();
        ASSERT_EQ(now.size(), dresses.size());
        // The row of dress 703 holds the list's version again (a row whose address was set
        // elsewhere keeps that address, as a known row always keeps its address).
        EXPECT_EQ(packageCell("703", "MD5"), dresses[3].md5);
        for (const std::vector<std::string>& row : now)
            if (row[0] != "703") EXPECT_EQ(row, expectedRows({dresses[std::stoi(row[0]) - 700]}, row[4])[0]);
    }
}

}  // namespace
