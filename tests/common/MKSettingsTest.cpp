/*
 * Fills settings by name, from command-line arguments, from the environment and from the build
 * defaults, then checks the values held and the text given out. Each test builds its own objects,
 * so no settings carry over; only the environment is process-wide, and the test that sets it
 * clears it again. The last two tests start from three known credentials and check that these stay
 * out of redacted text and of the description.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "src/common/MKSettings.h"

namespace {

MKSettings sample() {
    MKSettings s;
    s.openid = "oPenId0123456789abcdefghijKL";
    s.cert = "CeRt0123456789abcdefghijklmnopqrstuvwxyzABCD";
    s.driverid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
    return s;
}

}  // namespace

TEST(MKSettingsTest, SetByName) {
    struct Case {
        const char* name;
        const char* value;
        bool accepted;
    };
    // The rows run in order on one object, so a refused row must leave the value accepted before
    // it: uid goes 42, then -7, then meets three refusals and ends as -7. The worker count has its
    // refusals first, with 65 just above the highest accepted value, 64.
    const Case cases[] = {
        {"api-url", "http://127.0.0.1:9000/", true},
        {"download-url", "http://127.0.0.1:9001//", true},
        {"openid", "abc", true},
        {"cert", "def", true},
        {"driverid", "ghi", true},
        {"uid", "42", true},
        {"uid", "-7", true},
        {"uid", "12x", false},
        {"uid", "", false},
        {"uid", "99999999999", false},
        {"writable-path", "/tmp/w", true},
        {"host-class", "a/b/C", true},
        {"max-json-bytes", "1048576", true},
        {"max-json-bytes", "0", false},
        {"max-json-bytes", "-5", false},
        {"max-download-bytes", "2000", true},
        {"max-download-bytes", "20k", false},
        {"max-entry-bytes", "3000", true},
        {"max-entry-bytes", "", false},
        {"download-workers", "0", false},
        {"download-workers", "65", false},
        {"download-workers", "3x", false},
        {"download-workers", "64", true},
        {"download-workers", "3", true},
        {"colour", "red", false},
    };
    MKSettings s;
    for (const Case& c : cases) EXPECT_EQ(s.set(c.name, c.value), c.accepted) << c.name << "=" << c.value;
    // Trailing slashes are cut, one here and two from the download URL, so downloadPrefix() can
    // append "/comm" without doubling the slash.
    EXPECT_EQ(s.apiBaseUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(s.downloadBaseUrl, "http://127.0.0.1:9001");
    EXPECT_EQ(s.downloadPrefix(), "http://127.0.0.1:9001/comm");
    EXPECT_EQ(s.openid, "abc");
    EXPECT_EQ(s.cert, "def");
    EXPECT_EQ(s.driverid, "ghi");
    EXPECT_EQ(s.myUserId, -7);  // the rejected values changed nothing
    // The writable path goes the other way and gains a trailing slash.
    EXPECT_EQ(s.writablePath, "/tmp/w/");
    EXPECT_EQ(s.hostClassPath, "a/b/C");
    EXPECT_EQ(s.maxJsonBytes, 1048576);
    EXPECT_EQ(s.maxDownloadBytes, 2000);
    EXPECT_EQ(s.maxEntryBytes, 3000);
    EXPECT_EQ(s.downloadWorkers, 3);
}

TEST(MKSettingsTest, BuildDefaultsComeFromTheBuild) {
    MKSettings s = MKSettings::buildDefaults();
    EXPECT_FALSE(s.apiBaseUrl.empty());
    EXPECT_NE(s.apiBaseUrl.back(), '/');
    EXPECT_FALSE(s.hostClassPath.empty());
}

TEST(MKSettingsTest, ArgumentsInBothFormsLeaveTheRest) {
    MKSettings s;
    // Both forms of a known option are consumed. A refused value comes back together with its
    // option, so "--uid nope" stays in the rest and uid keeps 5; "--cert" comes back because no
    // value follows it.
    std::vector<std::string> rest =
        s.applyArguments({"--uid=5", "--openid", "OID", "--headless", "scene.txt", "--uid", "nope", "--cert"});
    EXPECT_EQ(s.myUserId, 5);
    EXPECT_EQ(s.openid, "OID");
    EXPECT_EQ(rest, (std::vector<std::string>{"--headless", "scene.txt", "--uid", "nope", "--cert"}));
}

TEST(MKSettingsTest, EnvironmentOverrides) {
    setenv("MOREKA_API_URL", "http://127.0.0.1:7777/", 1);
    setenv("MOREKA_MY_UID", "314", 1);
    setenv("MOREKA_DOWNLOAD_WORKERS", "2", 1);
    MKSettings s;
    s.applyEnvironment();
    // Cleared before the checks, so that the variables cannot reach a later test in the same
    // process.
    unsetenv("MOREKA_API_URL");
    unsetenv("MOREKA_MY_UID");
    unsetenv("MOREKA_DOWNLOAD_WORKERS");
    EXPECT_EQ(s.apiBaseUrl, "http://127.0.0.1:7777");
    EXPECT_EQ(s.myUserId, 314);
    EXPECT_EQ(s.downloadWorkers, 2);
}

TEST(MKSettingsTest, RedactsCredentials) {
    MKSettings s = sample();
    struct Case {
        std::string text;
        std::string redacted;
    };
    const Case cases[] = {
        {"http://h/x.html?appversion=120&os=ios&openid=" + s.openid + "&cert=" + s.cert +
             "&opentype=2&driverid=" + s.driverid + "&cid=appstore&uid=3",
         "http://h/x.html?appversion=120&os=ios&openid=***&cert=***&opentype=2&driverid=***&cid=appstore&uid=3"},
        // Other values under the same keys, and the configured values anywhere else.
        {"u?openid=other&cert=x", "u?openid=***&cert=***"},
        {"token " + s.cert + " end", "token *** end"},
        {"?myopenid=keep&uid=1", "?myopenid=keep&uid=1"},
        {"nothing secret", "nothing secret"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.redact(c.text), c.redacted);

    MKSettings empty;
    // Unset credentials still have their query keys masked, and the other text stays intact.
    EXPECT_EQ(empty.redact("?openid=&cert=&uid=2"), "?openid=***&cert=***&uid=2");
}

TEST(MKSettingsTest, DescribeShowsEveryValueButTheCredentials) {
    MKSettings s = sample();
    s.apiBaseUrl = "http://127.0.0.1:9";
    std::string line = s.describe();
    // The space at the end of the pattern pins the end of the value, so a longer port would not
    // match.
    EXPECT_NE(line.find("api-url=http://127.0.0.1:9 "), std::string::npos) << line;
    EXPECT_NE(line.find("openid=*** cert=*** driverid=***"), std::string::npos) << line;
    EXPECT_NE(line.find("uid=9032394"), std::string::npos) << line;
    EXPECT_NE(line.find("download-workers=8"), std::string::npos) << line;
    for (const std::string& secret : {s.openid, s.cert, s.driverid}) EXPECT_EQ(line.find(secret), std::string::npos);
    MKSettings empty;
    EXPECT_NE(empty.describe().find("openid=(unset) cert=(unset) driverid=(unset)"), std::string::npos);
}
