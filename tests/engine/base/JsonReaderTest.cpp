#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "engine/base/CheckedNumber.h"
#include "engine/base/JsonReader.h"

namespace {

using engine::JsonReader;
using Kind = JsonReader::Error::Kind;

// The reader's answer as the checks below read it: the error (none on success), and the
// document in `doc`, null when there is none.
JsonReader::Error read(const std::string& text, rapidjson::Document& doc, const JsonReader::Limits& limits) {
    JsonReader::Parsed parsed = JsonReader::parse(text, limits);
    if (!parsed) {
        doc.SetNull();
        return parsed.error();
    }
    doc = std::move(parsed).value();
    return JsonReader::Error();
}
JsonReader::Error read(const std::string& text, rapidjson::Document& doc) {
    return read(text, doc, JsonReader::Limits());
}

TEST(JsonReaderTest, ParsesAndRefusesWithTheReason) {
    struct Case {
        std::string text;
        Kind kind;
        const char* message;  // a part of the error text
    } cases[] = {
        {R"({"a":[1,2,{"b":"c"}]})", Kind::None, ""},
        {"", Kind::Syntax, "empty"},
        {"{\"a\":", Kind::Syntax, "Invalid value"},
        {"[1] x", Kind::Syntax, "not be followed by other values"},
        {"\"\xff\xfe\"", Kind::Syntax, "Invalid encoding"},
        {std::string(513, '[') + std::string(513, ']'), Kind::TooDeep, "deeper than 512"},
        // Overflowing numbers: RapidJSON refuses some and lets others through as infinities,
        // which no writer can write back; the reader refuses all of them alike.
        {"[1e309]", Kind::Syntax, "Number too big to be stored in double."},
        {R"({"bacid":9e308})", Kind::Syntax, "Number too big to be stored in double."},
        {"[-1.8e308]", Kind::Syntax, "Number too big to be stored in double."},
        {"[1.7976931348623157e308, 1e-400]", Kind::None, ""},
        // A lone low surrogate escape decodes to bytes that are not UTF-8; written back, the
        // text would no longer parse. Pairs and other escapes are text.
        {R"({"md5":"00c\uddeeff"})", Kind::Syntax, "The surrogate pair in string is invalid."},
        {R"({"\udc00":1})", Kind::Syntax, "The surrogate pair in string is invalid."},
        {R"(["\ud83d\ude00 \u00e9 \uffff \u0000 \ud7ff \ue000"])", Kind::None, ""},
        // RapidJSON sums a long negative exponent and the fraction digits in an int, past its
        // range (undefined behaviour); such numbers are refused, the same text in a string is not.
        {"[0,1.79769313486231533302333333333e-2147483633,1]", Kind::Syntax, "exponent of ten digits"},
        {"[1E-00000000000000012345678901]", Kind::Syntax, "exponent of ten digits"},
        {R"(["1.797693134862315333e-2147483633", "\"", "e-12345678901"])", Kind::None, ""},
        {"[1e-999999999, 1e-0000000000005, 5e-324]", Kind::None, ""},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc;
        doc.SetObject();
        JsonReader::Error error = read(c.text, doc);
        EXPECT_EQ(error.kind, c.kind) << c.text.substr(0, 40);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        EXPECT_EQ(JsonReader::parse(c.text).ok(), !error) << "a failed parse hands out no tree";
    }
}

TEST(JsonReaderTest, NestingAtTheLimitParsesAndFarPastItStopsEarly) {
    rapidjson::Document doc;
    std::string atLimit = std::string(512, '[') + std::string(512, ']');
    EXPECT_FALSE(read(atLimit, doc));
    EXPECT_TRUE(doc.IsArray());
    // Hostile depth: refused where the limit is crossed, without walking the rest.
    std::string hostile(300000, '[');
    JsonReader::Error error = read(hostile, doc);
    EXPECT_EQ(error.kind, Kind::TooDeep);
    EXPECT_LE(error.offset, 513u);
}

// The parse descends one level per container: at the limit it needs little stack, so a reply
// parsed on a worker thread with a small stack survives the deepest text it takes and the
// deepest it refuses.
TEST(JsonReaderTest, DeepestTextsFitASmallThreadStack) {
    std::string deepest;
    for (unsigned i = 0; i < JsonReader::DEFAULT_MAX_DEPTH / 2; ++i) deepest += "[{\"k\":";
    deepest += "1";
    for (unsigned i = 0; i < JsonReader::DEFAULT_MAX_DEPTH / 2; ++i) deepest += "}]";
    struct Run {
        std::string text;
        bool parsed = false, refusedTooDeep = false;
    } run{deepest};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      auto* r = static_cast<Run*>(arg);
                      rapidjson::Document doc;
                      r->parsed = !read(r->text, doc);
                      r->refusedTooDeep = read("[" + r->text + "]", doc).kind == Kind::TooDeep;
                      return nullptr;
                  },
                  &run),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(run.parsed);
    EXPECT_TRUE(run.refusedTooDeep);
    // A larger limit asked for is held to the one the stack was sized for.
    JsonReader::Limits limits;
    limits.maxDepth = 100000;
    rapidjson::Document doc;
    EXPECT_EQ(read(std::string(600, '['), doc, limits).kind, Kind::TooDeep);
}

TEST(JsonReaderTest, EncodingFaultsAreFoundWhereverTheyAre) {
    struct Case {
        std::string text;
        Kind kind;
        const char* message;
        size_t offset;
    } cases[] = {
        {"[\"ok\", \"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"]", Kind::None, "", 0},
        {"[\"\xc0\xaf\"]", Kind::Syntax, "Invalid encoding in string.", 2},          // overlong
        {"[\"\xed\xa0\x80\"]", Kind::Syntax, "Invalid encoding in string.", 2},      // a surrogate
        {"[\"\xf4\x90\x80\x80\"]", Kind::Syntax, "Invalid encoding in string.", 2},  // past U+10FFFF
        {"[\"" + std::string(40, 'a') + "\xe4\xb8\"]", Kind::Syntax, "Invalid encoding in string.", 42},
        {"[1,,\"\xff\"]", Kind::Syntax, "Invalid value.", 3},  // the earlier fault is the one named
        {"[\"\xff\", 1,,]", Kind::Syntax, "Invalid encoding in string.", 2},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc;
        const JsonReader::Error error = read(c.text, doc);
        EXPECT_EQ(error.kind, c.kind) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
        if (error) {
            EXPECT_EQ(error.offset, c.offset) << c.text;
            EXPECT_TRUE(doc.IsNull());
        }
    }
}

// The raw text is scanned in blocks: what it looks for is found wherever it falls, across block
// edges too, and an exponent inside a string is text, not a number.
TEST(JsonReaderTest, ScanFindsFaultsAtEveryPositionOfABlock) {
    for (size_t pad = 0; pad < 40; ++pad) {
        const std::string lead = "[\"" + std::string(pad, 'a') + "\",";
        rapidjson::Document doc;
        SCOPED_TRACE(pad);
        JsonReader::Error bad = read(lead + "\"\xff\"]", doc);
        EXPECT_EQ(bad.message, "Invalid encoding in string.");
        EXPECT_EQ(bad.offset, lead.size() + 1);
        EXPECT_EQ(read(lead + "1.5e-12345678901]", doc).message, "number with an exponent of ten digits or more");
        EXPECT_EQ(read(lead + "1.5E-12345678901]", doc).offset, lead.size() + 3);
        EXPECT_FALSE(read(lead + "\"1.5e-12345678901\", -2, -0.5e-3]", doc));
        EXPECT_EQ(read(lead + "\"\\udc00\"]", doc).message, "The surrogate pair in string is invalid.");
        EXPECT_FALSE(read(lead + "\"\\\\udc00\"]", doc)) << "an escaped backslash, then text";
        EXPECT_FALSE(read(lead + "\"\xc3\xa9\xe4\xb8\xad\"]", doc));
    }
}

TEST(JsonReaderTest, SizeCapIsAStatedError) {
    rapidjson::Document doc;
    JsonReader::Limits limits;
    limits.maxBytes = 8;
    EXPECT_FALSE(read("[1,2,3]", doc, limits));
    JsonReader::Error error = read("[1,2,3,4,5]", doc, limits);
    EXPECT_EQ(error.kind, Kind::TooLarge);
    EXPECT_TRUE(doc.IsNull());
}

TEST(JsonReaderTest, SyntaxErrorGivesRapidJsonsMessageAndOffset) {
    rapidjson::Document doc;
    JsonReader::Error error = read("{\"a\":1,}", doc);
    EXPECT_EQ(error.code, rapidjson::kParseErrorObjectMissName);
    EXPECT_EQ(error.offset, 7u);
    EXPECT_EQ(error.describe(), error.message + " at offset 7");
}

TEST(CheckedNumberTest, DoublesBecomeIntegersOnlyWhenTheyFit) {
    struct Case {
        double value;
        engine::Fraction fraction;
        std::optional<int> expected;
    } cases[] = {
        {12.9, engine::Fraction::Truncate, 12},
        {-12.9, engine::Fraction::Truncate, -12},
        {12.5, engine::Fraction::Refuse, std::nullopt},
        {7.0, engine::Fraction::Refuse, 7},
        {2147483647.0, engine::Fraction::Truncate, 2147483647},
        {2147483648.0, engine::Fraction::Truncate, std::nullopt},
        {-2147483648.0, engine::Fraction::Truncate, -2147483647 - 1},
        {-2147483649.0, engine::Fraction::Truncate, std::nullopt},
        {1e10, engine::Fraction::Truncate, std::nullopt},
        {-1e302, engine::Fraction::Truncate, std::nullopt},
        {2.1e19, engine::Fraction::Truncate, std::nullopt},
        {std::numeric_limits<double>::infinity(), engine::Fraction::Truncate, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), engine::Fraction::Truncate, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::toInteger<int>(c.value, c.fraction), c.expected) << c.value;
    EXPECT_EQ(engine::toInteger<uint8_t>(-1.0), std::nullopt);
    EXPECT_EQ(engine::toInteger<int64_t>(9.3e18), std::nullopt);
    EXPECT_EQ(engine::toInteger<int64_t>(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
}

TEST(CheckedNumberTest, JsonValuesOfEveryNumberKind) {
    rapidjson::Document doc;
    ASSERT_FALSE(read(R"([5, -5, 4294967295, 18446744073709551615, 1.9, "7", null])", doc));
    const auto& a = doc.GetArray();
    EXPECT_EQ(engine::jsonInteger<int>(a[0]), 5);
    EXPECT_EQ(engine::jsonInteger<int>(a[1]), -5);
    EXPECT_EQ(engine::jsonInteger<unsigned>(a[1]), std::nullopt);
    EXPECT_EQ(engine::jsonInteger<int>(a[2]), std::nullopt);
    EXPECT_EQ(engine::jsonInteger<uint32_t>(a[2]), 4294967295u);
    EXPECT_EQ(engine::jsonInteger<int64_t>(a[3]), std::nullopt);
    EXPECT_EQ(engine::jsonInteger<int>(a[4]), 1);
    EXPECT_EQ(engine::jsonInteger<int>(a[5]), std::nullopt);
    EXPECT_EQ(engine::jsonInteger<int>(a[6]), std::nullopt);
    EXPECT_EQ(engine::jsonInteger<int>(rapidjson::Value(std::numeric_limits<double>::infinity())), std::nullopt);
}

}  // namespace
