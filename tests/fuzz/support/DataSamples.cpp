/*
 * Builds JSON replies and language tables as named samples. Well-formed replies go through the
 * replytexts builders, while odd shapes are written out as raw text, since they hold wrong types
 * and missing members. The base functions at the end return single fixed replies instead of sample
 * lists.
 */
#include "tests/fuzz/support/DataSamples.h"

#include "tests/support/ReplyTexts.h"

namespace fuzzsamples {

using replytexts::Dress;
using replytexts::Show;

namespace {

// The fullest dress of these samples, with package members, a sale icon and percent escapes in its
// name; the dress list and the show info share it.
Dress packageDress() {
    Dress set = replytexts::dress(901, 9);
    set.packages = {301, 501};
    set.saleIcon = "/icon/sale/901.png";
    set.pname = "%E8%8A%B1 set";
    return set;
}

Show show(int pid, int fid, int isShow) {
    Show s;
    s.pid = pid;
    s.fid = fid;
    s.isShow = isShow;
    return s;
}

}  // namespace

// The ordinary list repeats type 1 around type 7, so duplicates are met even in a well-formed
// reply.
std::vector<fuzz::Sample> typeLists() {
    return {
        {"types", replytexts::typeList({replytexts::type(1), replytexts::type(7), replytexts::type(1)})},
        {"types-empty", R"({"code":0,"list":[]})"},
        {"types-odd-elements",
         R"({"code":0,"list":[7,"x",{"fid":"3"},{"fid":2.5,"icon":1},{"fid":4,"icon":"a.png"}]})"},
        {"types-list-object", R"({"code":0,"list":{"fid":1}})"},
    };
}

std::vector<fuzz::Sample> dressLists() {
    std::vector<Dress> many;
    for (int pid = 1; pid <= 12; ++pid) many.push_back(replytexts::dress(pid, 3));
    Dress cheap = replytexts::dress(102, 1);
    // With coin and diamond at zero, lolipop is the only one of the three amounts set here that is
    // above zero.
    cheap.coin = 0;
    cheap.diamond = 0;
    cheap.lolipop = 4;
    cheap.discount = 0.5;
    // The odd reply mixes numbers, null and strings with objects, gives pid 6 twice with different
    // fids, and has a propid of 2147483648, one more than a signed 32-bit integer can hold.
    return {
        {"dresses", replytexts::dressList({packageDress(), replytexts::dress(101, 1), cheap})},
        {"dresses-two-pages", replytexts::dressList(many)},
        {"dresses-odd-elements",
         R"({"code":0,"iconPath":7,"resPath":"r/","result":[1,null,{"pid":"5"},{"pid":5.5,"fid":1e10},)"
         R"({"pid":6,"fid":2,"packages":[{"propid":1},{"x":2},3,{"propid":2147483648}]},{"pid":6,"fid":3}]})"},
        {"dresses-no-result", R"({"code":0,"iconPath":"i/"})"},
    };
}

std::vector<fuzz::Sample> showInfos() {
    return {
        {"show-info", replytexts::showInfo(packageDress())},
        {"show-info-known", replytexts::showInfo(replytexts::dress(101, 1))},
        {"show-info-array", R"({"code":0,"showInfo":[{"pid":1}]})"},
    };
}

std::vector<fuzz::Sample> userShowLists() {
    Show timed = show(1001, 10, 1);
    timed.hasEtime = true;
    timed.year = 123;
    // Far above 2147483647, so a reader that narrowed it to 32 bits would lose the value.
    timed.time = 1700000000000.0;
    return {
        {"shows", replytexts::userShows({show(301, 3, 1), timed, show(302, 3, 0)})},
        {"shows-empty", R"({"code":0,"userShows":[]})"},
        {"shows-odd-elements", R"({"code":0,"userShows":[1,{"pid":"7"},{"pid":8,"fid":2,"isShow":1,"etime":5}]})"},
    };
}

std::vector<fuzz::Sample> userInfos() {
    // The numbers sit at or past the edges of an int: 2147483647 is the largest 32-bit value,
    // -2147483649 is one below the smallest, and 12.9 has a fraction to deal with.
    return {
        {"user-girl", replytexts::userInfo(0, 12.9)},
        {"user-boy", replytexts::userInfo(1, -3, 2147483647)},
        {"user-odd-numbers", R"({"code":0,"user":{"diamond":1e300,"gold":"5","sex":null,"charm":-2147483649}})"},
        {"user-array", R"({"code":0,"user":[]})"},
    };
}

std::vector<fuzz::Sample> languageTables() {
    return {
        {"table", R"({"buy":"Buy","save":"Save","shop_str_1":"\u8d2d\u4e70","shop_str_2":"","shop_str_3":"x"})"},
        {"table-odd-values", R"({"buy":1,"save":null,"shop_str_1":{},"shop_str_2":["a"]})"},
        {"table-zero-byte", std::string("{\"buy\":\"a\\u0000b\",\"\":\"empty key\"}")},
        {"table-invalid-utf8", "{\"buy\":\"\xff\"}"},
        {"table-raw-zero-byte", std::string("{\"buy\":\"a\0b\"}", 13)},
        {"table-not-an-object", R"(["buy","Buy"])"},
        {"table-empty-file", ""},
    };
}

std::string baseTypeList() { return replytexts::typeList({replytexts::type(2), replytexts::type(5)}); }

// Ten dresses, 101 to 110, that differ only in pid, and then 301 with another second argument.
std::string baseDressList() {
    std::vector<Dress> dresses;
    for (int pid = 101; pid <= 110; ++pid) dresses.push_back(replytexts::dress(pid, 1));
    dresses.push_back(replytexts::dress(301, 3));
    return replytexts::dressList(dresses);
}

// Both pids, 101 and 301, also occur in baseDressList.
std::string baseUserShows() { return replytexts::userShows({show(101, 1, 1), show(301, 3, 0)}); }

std::string baseUserInfo() { return replytexts::userInfo(1, 5); }

}  // namespace fuzzsamples
