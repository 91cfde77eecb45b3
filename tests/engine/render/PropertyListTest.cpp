/*
 * Parses small XML property lists held in strings and checks both outcomes: a tree of typed
 * values, or an empty result with an error text. The first test walks one document covering
 * strings, numbers, booleans, arrays and nested dictionaries, the second a table of inputs that
 * must be refused.
 */
#include <gtest/gtest.h>

#include "engine/render/PropertyList.h"

using engine::PropertyList;

namespace {

// The reader's answer, with its error (when any) in `error`.
PropertyList::Parsed parse(const std::string& text, std::string* error) {
    PropertyList::Parsed parsed = PropertyList::parse(text);
    // `error` may be null. It is written on success too, so the string always reflects the latest
    // parse.
    if (error) *error = parsed.error();
    return parsed;
}

}  // namespace

TEST(PropertyListTest, ReadsNestedValuesOfEveryType) {
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>name &amp; more</key><string>a&lt;b</string>
  <key>count</key><integer>3</integer>
  <key>ratio</key><real>0.5</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>list</key><array><string>x</string><integer>7</integer></array>
  <key>inner</key><dict><key>deep</key><string>{1,2}</string></dict>
  <key>empty</key><array/>
</dict></plist>)";
    std::string error;
    auto doc = parse(text, &error);
    // Stops here on failure, since the lines below dereference the result.
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->stringFor("name & more"), "a<b");
    EXPECT_EQ(doc->numberFor("count"), 3);
    EXPECT_EQ(doc->numberFor("ratio"), 0.5);
    EXPECT_TRUE(doc->boolFor("yes"));
    // The fallback is true, so a false answer can only come from the <false/> element.
    EXPECT_FALSE(doc->boolFor("no", true));
    ASSERT_EQ(doc->find("list")->array().size(), 2u);
    EXPECT_EQ(doc->find("list")->array()[1].number(), 7);
    EXPECT_EQ(doc->find("inner")->stringFor("deep"), "{1,2}");
    EXPECT_TRUE(doc->find("empty")->array().empty());
    // Fallbacks for absent keys and other types.
    EXPECT_EQ(doc->numberFor("missing", 9), 9);
    EXPECT_EQ(doc->stringFor("list", "fb"), "fb");
    EXPECT_EQ(doc->find("inner")->find("nothing"), nullptr);
    // Looking up a key in a value that is not a dictionary, here an integer, gives null just like
    // an absent key.
    EXPECT_EQ(doc->find("count")->find("x"), nullptr);
}

TEST(PropertyListTest, RejectsWhatIsNotAnXmlPropertyList) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"bplist00\x01\x02", "binary"},
        {"<plist><dict><key>a</key>", "malformed"},
        {"<html><dict/></html>", "no <plist>"},
        {"<plist></plist>", "empty"},
        {"<plist><dict><key>a</key></dict></plist>", "no value"},
        {"<plist><dict><string>a</string></dict></plist>", "expected <key>"},
        {"<plist><dict><key>a</key><integer>x</integer></dict></plist>", "<integer>"},
        {"<plist><dict><key>a</key><color>red</color></dict></plist>", "unknown element"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, &error)) << c.text;
        // Only a fragment of the message is matched, so its wording may change around that
        // fragment.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}
