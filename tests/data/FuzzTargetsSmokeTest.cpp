// The fuzz entry points run over their seed replies and a fixed set of mutations of them: each
// input must come back without a crash, a sanitizer report or a hang.
#include <gtest/gtest.h>

#include <random>

#include "DataTestFixture.h"
#include "ReplyTexts.h"
#include "tests/fuzz/targets/DataFuzzTargets.h"

namespace {

using Target = int (*)(const uint8_t*, size_t);

// Truncations, byte changes toward JSON's own characters and odd numbers, and deep nesting.
std::vector<std::string> mutationsOf(const std::string& seed, unsigned salt) {
    static const char kByteList[] = "{}[]\":,.-+eE0123456789 tnfu\\\x00\xff\xc3";
    // The length is passed explicitly because the list holds a zero byte: building the string from
    // the pointer alone would stop there and lose the last two bytes. The -1 drops the literal's
    // own terminator.
    static const std::string kBytes(kByteList, sizeof kByteList - 1);
    // Whole values to put in place of an existing one. 1e999 is beyond the range of a double, and
    // 9223372036854775808 is one more than the largest signed 64-bit integer.
    static const char* const kSplices[] = {"1e999",
                                           "-1e999",
                                           "9223372036854775808",
                                           "-0",
                                           "12.9",
                                           "null",
                                           "[]",
                                           "{}",
                                           "\"\"",
                                           "\"%E8%8A%B1\"",
                                           "true",
                                           "[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]"};
    // The generator's sequence is fixed by the standard for a given salt, so a failing input comes
    // back on the next run.
    std::mt19937 random(salt);
    std::vector<std::string> out;
    // The step grows with the seed to bound the number of prefixes: a seed of 400 bytes is cut at
    // 0, 11, 22 and so on up to 396, which gives 37 texts, the first of them empty.
    for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 40) out.push_back(seed.substr(0, cut));
    for (int i = 0; i < 150; ++i) {
        std::string m = seed;
        int changes = 1 + static_cast<int>(random() % 4);
        // The check for an empty text keeps the modulo in the next line from dividing by zero.
        for (int c = 0; c < changes && !m.empty(); ++c) {
            size_t at = random() % m.size();
            switch (random() % 3) {
                case 0: m[at] = kBytes[random() % kBytes.size()]; break;
                case 1: m.insert(at, 1, kBytes[random() % kBytes.size()]); break;
                default: {
                    // A value position: after a colon.
                    size_t colon = m.find(':', at);
                    // With no colon at or after the chosen position the break leaves the switch,
                    // so this change is used up without effect.
                    if (colon == std::string::npos) break;
                    // The end is found by characters, not by parsing. A comma inside a string or a
                    // nested list also ends the value, so the rest of the old value may stay
                    // behind the new one.
                    size_t end = m.find_first_of(",}]", colon + 1);
                    if (end == std::string::npos) break;
                    // The colon and the closing character are kept: in {"a":12,"b":3} the splice
                    // null gives {"a":null,"b":3}.
                    m.replace(colon + 1, end - colon - 1, kSplices[random() % (sizeof kSplices / sizeof *kSplices)]);
                }
            }
        }
        out.push_back(m);
    }
    out.push_back(std::string(5000, '[') + std::string(5000, ']'));
    // 3000 lists are opened and one is closed, so the nesting is deep and also unfinished, unlike
    // the balanced text above.
    out.push_back(std::string("{\"result\":") + std::string(3000, '[') + "]");
    return out;
}

// Runs the target on each seed unchanged and then on its mutations. The salt goes up by one per
// seed, so two seeds do not get the same series of random choices.
void runOver(Target target, const std::vector<std::string>& seeds) {
    unsigned salt = 1;
    for (const std::string& seed : seeds) {
        EXPECT_EQ(target(reinterpret_cast<const uint8_t*>(seed.data()), seed.size()), 0);
        for (const std::string& input : mutationsOf(seed, salt++))
            EXPECT_EQ(target(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0);
    }
}

class FuzzTargetsSmokeTest : public DataTestFixture {};

TEST_F(FuzzTargetsSmokeTest, DressTypeList) {
    // Type 1 is listed twice so that the unchanged seed already takes the path for a repeated fid.
    runOver(fuzzDressTypeList,
            {replytexts::typeList({replytexts::type(1), replytexts::type(7), replytexts::type(1)}), "{\"list\":[]}"});
}

// The first reply mixes a set that has packages and a sale icon with a plain dress. The second
// holds twelve dresses of one type, more than the eight that fit on a page.
std::vector<std::string> dressSeeds() {
    replytexts::Dress set = replytexts::dress(901, 9);
    set.packages = {301, 501};
    set.saleIcon = "/icon/sale/901.png";
    std::vector<replytexts::Dress> many;
    for (int pid = 1; pid <= 12; ++pid) many.push_back(replytexts::dress(pid, 3));
    return {replytexts::dressList({set, replytexts::dress(101, 1)}), replytexts::dressList(many)};
}

TEST_F(FuzzTargetsSmokeTest, DressList) { runOver(fuzzDressList, dressSeeds()); }

TEST_F(FuzzTargetsSmokeTest, WholeDressList) { runOver(fuzzWholeDressList, dressSeeds()); }

TEST_F(FuzzTargetsSmokeTest, ShowInfo) {
    replytexts::Dress set = replytexts::dress(901, 9);
    set.packages = {301, 501};
    runOver(fuzzShowInfo, {replytexts::showInfo(set)});
}

TEST_F(FuzzTargetsSmokeTest, UserShows) {
    // One show has no end time and the other has one, so the seed covers both forms.
    replytexts::Show a, b;
    a.pid = 301;
    a.fid = 3;
    a.isShow = 1;
    b.pid = 1001;
    b.fid = 10;
    b.isShow = 1;
    b.hasEtime = true;
    b.year = 123;
    b.time = 1700000000000.0;
    runOver(fuzzUserShows, {replytexts::userShows({a, b})});
}

TEST_F(FuzzTargetsSmokeTest, UserInfo) { runOver(fuzzUserInfo, {replytexts::userInfo(1, 12.9)}); }

}  // namespace
