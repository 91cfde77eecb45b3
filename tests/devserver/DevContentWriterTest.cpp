// The content folder's format both ways: records written by DevContentWriter come back from
// DevContent::load as the same records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/format/DevContent.h"
#include "devserver/format/DevContentWriter.h"
#include "src/net/MD5.h"
#include "tests/support/TestSupport.h"

namespace {

// Every member of every record, one line each, so a difference names the member.
std::string describe(const DevContent& c) {
    std::ostringstream out;
    // Seventeen significant digits are enough to tell any two doubles apart, so values such as 0.8
    // or 20.1 that come back slightly changed show up as different text.
    out.precision(17);
    out << "iconPath=" << c.iconPath << " resPath=" << c.resPath << " basicactionMd5=" << c.basicactionMd5 << "\n";
    for (const DevType& t : c.types) {
        out << "type " << t.fid << " findex=" << t.findex << " fname=" << t.fname << " fdesc=" << t.fdesc
            << " icon=" << t.icon << " iconPath=" << t.iconPath << " lightIcon=" << t.lightIcon << "\n";
    }
    for (const DevDress& d : c.dresses) {
        out << "dress " << d.pid << " fid=" << d.fid << " coin=" << d.coin << " diamond=" << d.diamond
            << " lolipop=" << d.lolipop << " charm=" << d.charm << " forever=" << d.forever
            << " saleType=" << d.saleType << " vtime=" << d.vtime << " discount=" << d.discount << " pname=" << d.pname
            << " iconUrl=" << d.iconUrl << " resUrl=" << d.resUrl << " md5=" << d.md5 << " pdesc=" << d.pdesc
            << " saleIcon=" << d.saleIcon << " packages=";
        // A trailing comma ends each member, so an empty list prints nothing after "packages=" and
        // a reordered list compares as different.
        for (int m : d.packages) out << m << ",";
        out << "\n";
    }
    for (const DevUser& u : c.users) {
        out << "user " << u.uid << " openid=" << u.openid << " cert=" << u.cert << " sex=" << u.sex
            << " gold=" << u.gold << " diamond=" << u.diamond << " lollipop=" << u.lollipop
            << " maxfatigue=" << u.maxfatigue << " charm=" << u.charm << " showCharm=" << u.showCharm << " shows=";
        // Prints as pid/isShow/isForever/etimeMs, for example "505/1/0/1893456000000,". The order
        // of the shows counts too.
        for (const DevShowSeed& s : u.shows)
            out << s.pid << "/" << s.isShow << "/" << s.isForever << "/" << s.etimeMs << ",";
        out << "\n";
    }
    for (const DevBaseAction& a : c.baseActions) out << "action " << a.bacid << " " << a.reskey << " " << a.md5 << "\n";
    return out.str();
}

// Binary mode keeps line ends as they are, which the byte comparisons and the digests of the
// written files rely on. A failed ASSERT leaves only this function: the calling test is marked as
// failed but runs on.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// A dress whose texts, paths and digest are all derived from pid, so two records that got mixed up
// cannot look alike. Members not set here keep the defaults of DevDress, and a case that needs
// them absent or different changes the result afterwards.
DevDress dress(int pid, int fid) {
    DevDress d;
    d.pid = pid;
    d.fid = fid;
    d.pname = "dress " + std::to_string(pid);
    d.pdesc = "about " + std::to_string(pid);
    d.iconUrl = "/icon/dress/" + std::to_string(pid) + ".png";
    d.resUrl = "/res/" + std::to_string(pid) + ".zip";
    d.md5 = MD5("package " + std::to_string(pid)).toString();
    return d;
}

DevUser user(int uid) {
    DevUser u;
    u.uid = uid;
    return u;
}

// One content to send through the writer and the reader. fill adds to a DevContent whose two
// folder paths the test has already set. The name also becomes the test's suffix with everything
// but letters and digits dropped, so names must still differ after that.
struct RoundTripCase {
    const char* name;
    std::function<void(DevContent&)> fill;
};

const RoundTripCase kCases[] = {
    {"nothing but the folders", [](DevContent&) {}},
    {"optional members absent",
     [](DevContent& c) {
         // No md5 and no file to digest, no account, no list digest: the reader's defaults.
         DevDress d = dress(101, 1);
         // dress() fills in a digest, so it has to be taken out again here.
         d.md5.clear();
         c.dresses.push_back(d);
         c.users.push_back(user(42));
         c.baseActions.push_back({1, "/base/none.zip", ""});
     }},
    {"optional members present",
     [](DevContent& c) {
         // The fid 3 and the order 8 differ, so an order that was lost and filled in from the fid
         // would be noticed. The quotes and the backslash in the description have to survive JSON
         // escaping.
         c.types.push_back(
             {3, 8, "裙子", "about \"skirts\" \\ and more", "/icon/type/3.png", "icon/type/", "/icon/type/3_on.png"});
         DevDress d = dress(502, 5);
         d.coin = 0;
         d.diamond = 50;
         d.lolipop = 0;
         d.charm = 6;
         d.forever = 0;
         d.vtime = 7;
         d.saleType = 2;
         // 0.8 has no exact binary form, so the text must carry enough digits to give back the
         // same number. The same goes for the 20.1 diamonds below.
         d.discount = 0.8;
         d.saleIcon = "/icon/sale/502.png";
         c.dresses.push_back(d);
         DevUser me = user(9032394);
         me.openid = "devOpenid0123456789abcdefXYZ";
         me.cert = "devCert0123456789abcdefghijklmnopqrstuvwxyzQ";
         me.sex = 1;
         // The largest value a signed 32-bit integer holds.
         me.gold = 2147483647;
         me.diamond = 20.1;
         me.lollipop = -3;
         me.maxfatigue = 120;
         me.charm = 15;
         me.showCharm = 4;
         c.users.push_back(me);
         c.baseActions.push_back({1, "/base/standby.zip", MD5(std::string("standby")).toString()});
         c.baseActions.push_back({2, "/base/walk.zip", MD5(std::string("walk")).toString()});
         // With the list's digest set, the reader has nothing to compute, and this is the one case
         // in which baseactions.json is also compared when written again.
         c.basicactionMd5 = MD5(std::string("the list")).toString();
     }},
    {"packages",
     [](DevContent& c) {
         c.dresses.push_back(dress(301, 3));
         c.dresses.push_back(dress(501, 5));
         DevDress package = dress(901, 9);
         package.packages = {301, 501, 777};  // a member the catalogue lacks stays listed
         c.dresses.push_back(package);
         c.dresses.push_back(dress(902, 9));  // a package of no members
     }},
    {"backgrounds",
     [](DevContent& c) {
         c.types.push_back({10, 10, "背景", "backgrounds", "/icon/type/10.png", "icon/type/", "/icon/type/10_on.png"});
         c.dresses.push_back(dress(1001, 10));
         c.dresses.push_back(dress(1002, 10));
         DevUser u = user(9032402);
         // Both backgrounds are owned forever and only the first is shown, so the two flags cannot
         // be swapped unnoticed in the second entry.
         u.shows = {{1001, 1, 1, 0}, {1002, 0, 1, 0}};
         c.users.push_back(u);
     }},
    {"a user with shows",
     [](DevContent& c) {
         // The type is the hundreds digit of the pid: 101 gives 1, 204 gives 2 and 505 gives 5.
         for (int pid : {101, 204, 505}) c.dresses.push_back(dress(pid, pid / 100));
         DevUser u = user(9032401);
         u.sex = 1;
         // Worn, kept forever, and one that ends in 2030 (past what 32 bits hold in ms).
         u.shows = {{101, 1, 1, 0}, {204, 0, 1, 0}, {505, 1, 0, 1893456000000LL}};
         c.users.push_back(u);
         c.users.push_back(user(9032403));
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTripCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class DevContentRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DevContentRoundTrip, RecordsComeBackFromTheReader) {
    DevContent written;
    written.iconPath = "icon/dress/";
    written.resPath = "AnimatonData/skindata/";
    GetParam().fill(written);
    testsupport::TempDir dir;
    // The files must be on disk before load runs, since the reader is given nothing but the
    // folder.
    for (const DevContentFile& file : DevContentWriter::files(written)) writeFile(dir.path() + file.name, file.text);

    DevContent read;
    std::string error;
    ASSERT_TRUE(DevContent::load(dir.path(), read, error)) << error;
    DevContent expected = written;
    if (expected.basicactionMd5.empty()) {
        // Left out, the list's digest is the server's own over its entries.
        std::string source;
        // Each entry adds "bacid:reskey:md5;", so the entry without a digest gives
        // "1:/base/none.zip:;". With no entries the digest is that of an empty text.
        for (const DevBaseAction& a : expected.baseActions)
            source += std::to_string(a.bacid) + ":" + a.reskey + ":" + a.md5 + ";";
        expected.basicactionMd5 = MD5(source).toString();
    }
    EXPECT_EQ(describe(read), describe(expected));
    // The comparison above walks the lists; these two loops check that each record can also be
    // looked up by its id.
    for (const DevDress& d : written.dresses) EXPECT_NE(read.dress(d.pid), nullptr) << d.pid;
    for (const DevUser& u : written.users) EXPECT_NE(read.user(u.uid), nullptr) << u.uid;
    // And written again, the files are the same text.
    for (const DevContentFile& file : DevContentWriter::files(read)) {
        // read now holds the computed digest that the first file left out, so the two texts of
        // this file would differ for a good reason.
        if (file.name == "baseactions.json" && written.basicactionMd5.empty()) continue;
        std::ifstream in(dir.path() + file.name, std::ios::binary);
        std::stringstream first;
        first << in.rdbuf();
        EXPECT_EQ(file.text, first.str()) << file.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DevContentRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so "a
                             // user with shows" becomes "auserwithshows". The cast matters because
                             // isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// What the writer leaves out is what the reader fills in: a dress's and a base action's digest
// from the files under comm/, a type's order from its fid.
TEST(DevContentWriter, LeftOutDigestsComeFromTheFolder) {
    testsupport::TempDir dir;
    DevContent written;
    DevDress d = dress(101, 1);
    d.md5.clear();
    written.dresses.push_back(d);
    written.baseActions.push_back({1, "/base/walk.zip", ""});
    for (const DevContentFile& file : DevContentWriter::files(written)) writeFile(dir.path() + file.name, file.text);
    // Parents come before children because mkdir creates one level only, and writeFile cannot
    // create a folder at all.
    for (const char* folder : {"comm", "comm/res", "comm/base"}) mkdir((dir.path() + folder).c_str(), 0777);
    // The dress's resUrl is "/res/101.zip", which the reader looks up below comm/. The base
    // action's "/base/walk.zip" is found the same way.
    writeFile(dir.path() + "comm/res/101.zip", "package bytes");
    writeFile(dir.path() + "comm/base/walk.zip", "walk bytes");

    DevContent read;
    std::string error;
    ASSERT_TRUE(DevContent::load(dir.path(), read, error)) << error;
    ASSERT_EQ(read.dresses.size(), 1u);
    EXPECT_EQ(read.dresses[0].md5, MD5(std::string("package bytes")).toString());
    ASSERT_EQ(read.baseActions.size(), 1u);
    EXPECT_EQ(read.baseActions[0].md5, MD5(std::string("walk bytes")).toString());
    // The writer must drop the key altogether; an empty "md5" value would fail here.
    EXPECT_EQ(DevContentWriter::catalogueJson(written).find("\"md5\""), std::string::npos);
}

// Folders written before the writer listed package members as plain ids; they still read.
TEST(DevContentWriter, ReaderTakesPlainMemberIdsToo) {
    testsupport::TempDir dir;
    writeFile(dir.path() + "catalogue.json",
              R"({"types":[{"fid":4}],"dresses":[{"pid":901,"fid":9,"packages":[301,{"propid":501},"x"]}]})");
    // An empty user list is enough, and the folder has no baseactions.json: load must still
    // succeed.
    writeFile(dir.path() + "users.json", R"({"users":[]})");
    DevContent read;
    std::string error;
    ASSERT_TRUE(DevContent::load(dir.path(), read, error)) << error;
    ASSERT_EQ(read.dresses.size(), 1u);
    // The plain 301 and the 501 inside an object are both taken in their order, while "x" is
    // skipped without failing the load.
    EXPECT_EQ(read.dresses[0].packages, (std::vector<int>{301, 501}));
    ASSERT_EQ(read.types.size(), 1u);
    // The type gives only its fid, so its order falls back to the same 4.
    EXPECT_EQ(read.types[0].findex, 4);
}

}  // namespace
