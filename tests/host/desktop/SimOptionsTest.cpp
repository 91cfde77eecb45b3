/*
 * Runs SimOptions::parse on tables of argument lists and checks the outcome as text, with no
 * window or engine started. Accepted lists are compared over the whole field map, so a flag that
 * also touches a second field fails its case. Refused lists are compared by their full error
 * message, which ties the wording and the limits in it to these tables. The cases share no state,
 * as each parses into a new SimOptions, and the usage text is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/desktop/SimOptions.h"

namespace {

// Every field as text, so a case states only what its flags change and the rest must stay.
std::map<std::string, std::string> fields(const SimOptions& o) {
    // The bools come out as "0" or "1". Width and height share one entry such as "360x640", so a
    // case for the size names one key. The zoom goes through std::to_string, which writes six
    // decimals: 0.5 becomes "0.500000", and a case must build its expected text the same way. A
    // new option needs an entry here, or a flag that changes it by mistake goes unseen.
    return {
        {"help", std::to_string(o.help)},
        {"headless", std::to_string(o.headless)},
        {"window", std::to_string(o.window)},
        {"engineDemo", std::to_string(o.engineDemo)},
        {"frames", std::to_string(o.frames)},
        {"save", o.save},
        {"size", std::to_string(o.width) + "x" + std::to_string(o.height)},
        {"zoom", std::to_string(o.zoom)},
        {"script", o.script},
        {"pictureFolder", o.pictureFolder},
        {"logFile", o.logFile},
        {"resources", o.resources},
    };
}

TEST(SimOptionsTest, eachFlagSetsItsFieldAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        // Keys and values are those fields() writes; a field left out is expected to keep its
        // default.
        std::map<std::string, std::string> changed;
    };
    // Both spellings of a value are covered, "--frames 24" and "--frames=1". The split is at the
    // first "=", so "--save=dir/x=y.png" gives "dir/x=y.png". The top of each range is a case too:
    // 100000000 frames, a side of 8192 and a zoom of 8 are still accepted.
    const Case cases[] = {
        {{}, {}},
        {{"--help"}, {{"help", "1"}}},
        {{"-h"}, {{"help", "1"}}},
        {{"--headless"}, {{"headless", "1"}}},
        {{"--window"}, {{"window", "1"}}},
        {{"--engine-demo"}, {{"engineDemo", "1"}}},
        {{"--frames", "24"}, {{"frames", "24"}}},
        {{"--frames=1"}, {{"frames", "1"}}},
        {{"--frames", "100000000"}, {{"frames", "100000000"}}},
        {{"--save", "a.png"}, {{"save", "a.png"}}},
        {{"--save=dir/x=y.png"}, {{"save", "dir/x=y.png"}}},
        {{"--size", "360x640"}, {{"size", "360x640"}}},
        {{"--size=8192x1"}, {{"size", "8192x1"}}},
        {{"--zoom", "0.5"}, {{"zoom", std::to_string(0.5f)}}},
        {{"--zoom", "8"}, {{"zoom", std::to_string(8.0f)}}},
        {{"--script", "a.tour", "--out", "pics", "--log", "m.log"},
         {{"script", "a.tour"}, {"pictureFolder", "pics"}, {"logFile", "m.log"}}},
        {{"--resources", "/r/"}, {{"resources", "/r/"}}},
        // A flag given twice: the last counts.
        {{"--frames", "2", "--frames", "3"}, {{"frames", "3"}}},
        // A value that looks like a flag is still the value.
        {{"--save", "--headless"}, {{"save", "--headless"}}},
        {{"--engine-demo", "--headless", "--save", "d.png"},
         {{"engineDemo", "1"}, {"headless", "1"}, {"save", "d.png"}}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        SimOptions o;
        // Filled beforehand, so the check below proves that a successful parse clears an old
        // message.
        std::string error = "stale";
        ASSERT_TRUE(o.parse(c.args, error)) << error;
        EXPECT_EQ(error, "");
        std::map<std::string, std::string> want = fields(SimOptions());
        for (const auto& [name, value] : c.changed) {
            // Guards the table itself: with a misspelt key, want[name] would add a new entry and
            // the comparison would fail without showing why.
            ASSERT_EQ(want.count(name), 1u) << name;
            want[name] = value;
        }
        EXPECT_EQ(fields(o), want);
    }
}

TEST(SimOptionsTest, aBadArgumentIsRefusedWithOneLineNamingIt) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The numeric cases sit just outside the limits: 0 and 100000001 frames, a side of 0 or 8193,
    // a zoom of 0 or 8.5. The twenty-digit count does not fit in 64 bits, so it must be refused
    // and not wrapped into range. Trailing text as in "12x" shows that the whole value has to be a
    // number. "nan" needs its own case because comparisons with it are false, so a test for "too
    // small or too large" would let it through.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown argument --frobnicate"},
        {{"frames"}, "unknown argument frames"},
        {{"-headless"}, "unknown argument -headless"},
        {{"--api-url", "x"}, "unknown argument --api-url"},  // the settings take theirs before
        {{"--frames"}, "--frames needs a value"},
        {{"--save="}, "--save needs a value"},
        {{"--script", ""}, "--script needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--frames", "0"}, "--frames must be a number from 1 to 100000000"},
        {{"--frames", "-3"}, "--frames must be a number from 1 to 100000000"},
        {{"--frames", "12x"}, "--frames must be a number from 1 to 100000000"},
        {{"--frames", "100000001"}, "--frames must be a number from 1 to 100000000"},
        {{"--frames", "99999999999999999999"}, "--frames must be a number from 1 to 100000000"},
        {{"--size", "720"}, "--size wants WxH (each 1 to 8192)"},
        {{"--size", "0x10"}, "--size wants WxH (each 1 to 8192)"},
        {{"--size", "10x8193"}, "--size wants WxH (each 1 to 8192)"},
        {{"--size", "10x10junk"}, "--size wants WxH (each 1 to 8192)"},
        {{"--size", "x10"}, "--size wants WxH (each 1 to 8192)"},
        {{"--zoom", "0"}, "--zoom must be a number above 0 and at most 8"},
        {{"--zoom", "8.5"}, "--zoom must be a number above 0 and at most 8"},
        {{"--zoom", "0.5x"}, "--zoom must be a number above 0 and at most 8"},
        {{"--zoom", "nan"}, "--zoom must be a number above 0 and at most 8"},
        {{"--engine-demo", "--script", "a.tour"}, "--engine-demo and --script exclude each other"},
        {{"--window", "--headless"}, "--window and --headless exclude each other"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        SimOptions o;
        std::string error;
        EXPECT_FALSE(o.parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(SimOptionsTest, theUsageNamesEveryFlagAndTheKeys) {
    const std::string usage = SimOptions::usage();
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(usage.rfind("usage: moreka-sim ", 0), 0u) << usage;
    // The flags are looked for together with their value names, so "--save FILE" fails if the
    // usage shows the flag without its value.
    for (const char* flag :
         {"--help", "--headless", "--window", "--frames N", "--save FILE", "--size WxH", "--zoom Z", "--script FILE",
          "--out DIR", "--log FILE", "--resources DIR", "--engine-demo", "window keys:", "settings:"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag << " in\n" << usage;
    }
}

}  // namespace
