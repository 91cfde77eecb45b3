/*
 * Feeds tour scripts as strings to TourScript::parse and checks the steps it builds or the one
 * message it gives. One long script covers the quoting, comments, limits and line numbers, and a
 * table of broken scripts covers the faults. A further test walks tourWords() and builds a line
 * for each row, so a word added to the table is tried without a new case here. The last tests
 * cover the size limits and the reuse of one TourScript, where a failed parse must leave no steps
 * behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/script/TourScript.h"
#include "host/script/TourWord.h"

namespace {

using Kind = TourStep::Kind;

TEST(TourScriptTest, readsEveryStepWithItsWordsLineAndText) {
    // Two layers of escapes are at work: "\\n" here is a backslash and an n in the script, which
    // the reader then turns into a line break inside the quoted word. The last line begins with a
    // tab and ends in "\r\n", and neither may end up in its words or its text.
    const std::string text =
        "# a tour\n"
        "host shop\n"
        "\n"
        "host play AnimatonData/animationconfig/chat_hello.xml 1 9032394 7 8   # extra uids\n"
        "tap BtnBuy\n"
        "tap ImgBg 3\n"
        "wait visible PageDress\n"
        "wait text \"gold:500 \\n diamond:60 # not a comment\" within 2.5s\n"
        "wait answered buyShow within 3\n"
        "pause 0.5s\n"
        "picture 01-zone.png\n"
        "check text LabMoney \"\"\n"
        "check record dress 101 version \"1\"\n"
        "check worn FirstArmature 2 204\n"
        "check wallet 500 -3 12\n"
        "check owned 204 no\n"
        "\tcheck log \"say \\\"hi\\\" \\\\ there\"\r\n";
    TourScript script;
    std::string error;
    ASSERT_TRUE(script.parse(text, "t.tour", error)) << error;
    const std::vector<TourStep>& s = script.steps();
    ASSERT_EQ(s.size(), 15u);

    // The expected step without its times: "within" and its duration are not among args, and a
    // pause has neither what nor args, its duration being checked through seconds.
    struct Want {
        Kind kind;
        const char* what;
        std::vector<std::string> args;
        int line;
    };
    const Want want[] = {
        {Kind::Host, "shop", {}, 2},
        {Kind::Host, "play", {"AnimatonData/animationconfig/chat_hello.xml", "1", "9032394", "7", "8"}, 4},
        {Kind::Tap, "BtnBuy", {}, 5},
        {Kind::Tap, "ImgBg", {"3"}, 6},
        {Kind::Wait, "visible", {"PageDress"}, 7},
        {Kind::Wait, "text", {"gold:500 \n diamond:60 # not a comment"}, 8},
        {Kind::Wait, "answered", {"buyShow"}, 9},
        {Kind::Pause, "", {}, 10},
        {Kind::Picture, "01-zone.png", {}, 11},
        {Kind::Check, "text", {"LabMoney", ""}, 12},
        {Kind::Check, "record", {"dress", "101", "version", "1"}, 13},
        {Kind::Check, "worn", {"FirstArmature", "2", "204"}, 14},
        {Kind::Check, "wallet", {"500", "-3", "12"}, 15},
        {Kind::Check, "owned", {"204", "no"}, 16},
        {Kind::Check, "log", {"say \"hi\" \\ there"}, 17},
    };
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_EQ(s[i].kind, want[i].kind);
        EXPECT_EQ(s[i].what, want[i].what);
        EXPECT_EQ(s[i].args, want[i].args);
        EXPECT_EQ(s[i].line, want[i].line);
    }
    // Limits: the default, a decimal with "s", a bare number; the pause's own duration.
    EXPECT_DOUBLE_EQ(s[4].seconds, TourScript::kDefaultWaitSeconds);
    // The index is one less than the step's place: s[5] is the sixth step, "wait text" with
    // "within 2.5s", and s[7] is the pause.
    EXPECT_DOUBLE_EQ(s[5].seconds, 2.5);
    EXPECT_DOUBLE_EQ(s[6].seconds, 3);
    EXPECT_DOUBLE_EQ(s[7].seconds, 0.5);
    // The text shown per step is the line without its comment and outer spaces.
    EXPECT_EQ(s[1].text, "host play AnimatonData/animationconfig/chat_hello.xml 1 9032394 7 8");
    // The text keeps the quotes and escapes as the script wrote them, while args holds the decoded
    // word. The "#" stays because it is inside the quotes.
    EXPECT_EQ(s[5].text, "wait text \"gold:500 \\n diamond:60 # not a comment\" within 2.5s");
    EXPECT_EQ(s[14].text, "check log \"say \\\"hi\\\" \\\\ there\"");
}

TEST(TourScriptTest, aFaultNamesItsLineAndWhatIsWrong) {
    struct Case {
        std::string text;
        std::string error;  // the whole message
    };
    const Case cases[] = {
        {"host shop\ntpa BtnBuy\n", "t.tour:2: unknown step word 'tpa'"},
        {"\n\nhost fly\n", "t.tour:3: host 'fly' is not one of: shop, zone, chat, play, download, exit"},
        {"wait\n", "t.tour:1: wait is not one of: exists, visible, hidden, text, answered, done, file"},
        {"wait visible\n", "t.tour:1: wait visible wants 1 word(s) after it, found 0"},
        {"tap\n", "t.tour:1: tap wants 1 to 2 word(s) after it, found 0"},
        {"check wallet 1 2\n", "t.tour:1: check wallet wants 3 word(s) after it, found 2"},
        {"host shop now\n", "t.tour:1: host shop wants 0 word(s) after it, found 1"},
        {"wait visible A within 0s\n", "t.tour:1: within wants a duration above 0 and at most 600s"},
        {"wait visible A within 601\n", "t.tour:1: within wants a duration above 0 and at most 600s"},
        {"wait visible A within 1.2.3s\n", "t.tour:1: within wants a duration above 0 and at most 600s"},
        {"pause 1x\n", "t.tour:1: pause wants a duration above 0 and at most 600s"},
        {"pause\n", "t.tour:1: pause wants a duration above 0 and at most 600s"},
        {"check text A \"open\n", "t.tour:1: a quoted word is not closed"},
        {"check text A \"x\"y\n", "t.tour:1: a quoted word must be followed by a space"},
        {"check log \"\\q\"\n", "t.tour:1: unknown escape \\q in a quoted word"},
        {"check visible A maybe\n", "t.tour:1: 'maybe' is neither yes nor no"},
        {"check record sql 1 version \"\"\n", "t.tour:1: 'sql' is neither dress nor png"},
        {"host zone 99999999999\n", "t.tour:1: '99999999999' is not a 32-bit number"},
        {"host zone 12a\n", "t.tour:1: '12a' is not a 32-bit number"},
        {"host play a.xml 1 2 x\n", "t.tour:1: 'x' is not a 32-bit number"},
        {"check owned -4 yes\n", "t.tour:1: '-4' is not an id (0 or more)"},
        {"check worn A \"\" 3\n", "t.tour:1: '' is not an id (0 or more)"},
        {"tap \"\"\n", "t.tour:1: a name must not be empty"},
        {"tap ImgBg 10000\n", "t.tour:1: tap's index '10000' is not 0 to 9999"},
        {"wait answered buy_show\n", "t.tour:1: 'buy_show' is not a request kind"},
        {"picture ../x.png\n", "t.tour:1: '../x.png' is not a plain file name ending in .png"},
        {"picture a/b.png\n", "t.tour:1: 'a/b.png' is not a plain file name ending in .png"},
        {"picture x.jpg\n", "t.tour:1: 'x.jpg' is not a plain file name ending in .png"},
        {"picture .png\n", "t.tour:1: '.png' is not a plain file name ending in .png"},
        {"wait file /etc/passwd\n", "t.tour:1: '/etc/passwd' is not a relative path without '..'"},
        {"wait file a/../../b\n", "t.tour:1: 'a/../../b' is not a relative path without '..'"},
        {"host play ../x.xml 1 0\n", "t.tour:1: '../x.xml' is not a relative path without '..'"},
        {std::string("host shop\nhost s\0hop\n", 20), "t.tour:2: a zero byte"},
        {"host shop\n" + std::string(4097, 'x') + "\n", "t.tour:2: the line is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters so that the 4097-byte line does not flood a failure report.
        SCOPED_TRACE(c.text.substr(0, 60));
        TourScript script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, "t.tour", error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(script.steps().empty());
    }
}

TEST(TourScriptTest, everyWordOfTheTableIsReadByItsOwnRow) {
    // A word of each kind the table names.
    auto sample = [](TourArg arg) -> std::string {
        // There is no default case: a TourArg without a sample ends at the empty string below,
        // which adds a space but no word to the line.
        switch (arg) {
            case TourArg::Name: return "Node";
            // The sample brings its own quotes, so its two words are read as one argument.
            case TourArg::Text: return "\"some text\"";
            case TourArg::Int: return "-7";
            case TourArg::Id: return "204";
            case TourArg::YesNo: return "yes";
            case TourArg::Kind: return "buyShow";
            case TourArg::Picture: return "a.png";
            case TourArg::Path: return "a/b.xml";
            case TourArg::Store: return "png";
            case TourArg::TapIndex: return "3";
        }
        return "";
    };
    std::vector<std::string> seen;
    for (const TourWord& row : tourWords()) {
        // A row may have a null what, for a step word that takes no second word; building a
        // std::string from null is undefined, hence the test.
        std::string line = std::string(row.word) + (row.what ? std::string(" ") + row.what : "");
        SCOPED_TRACE(line);
        ASSERT_NE(row.run, nullptr) << "a word without a run";
        // Word and what together identify a row, so two rows with the same pair would leave the
        // later one out of reach.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), line), seen.end()) << "a row shadowed by an earlier one";
        seen.push_back(line);
        // The duration of a pause is not listed in row.args, so the loops below would not supply
        // it.
        if (row.kind == Kind::Pause) line += " 1s";
        // All required words are added first, then as many optional ones as the row allows. The
        // line is then full, which is what makes the extra word at the end of the loop one too
        // many.
        for (TourArg arg : row.args) line += " " + sample(arg);
        for (int i = 0; i < row.optional; ++i) line += " " + sample(row.more);
        TourScript script;
        std::string error;
        ASSERT_TRUE(script.parse(line + "\n", "t.tour", error)) << error;
        ASSERT_EQ(script.steps().size(), 1u);
        // Compares addresses: the step points at the table's own row, so row has to be a reference
        // here. A copy in the loop would have another address and fail for each word.
        EXPECT_EQ(script.steps()[0].word, &row);
        EXPECT_EQ(script.steps()[0].kind, row.kind);
        // One word more than the row allows is refused.
        EXPECT_FALSE(script.parse(line + " " + sample(row.more) + "\n", "t.tour", error)) << line;
    }
}

TEST(TourScriptTest, aQuoteInsideAPlainWordStartsNoQuotedWord) {
    // The "#" inside the quoted word is text; the one after it begins the comment.
    TourScript script;
    std::string error;
    // A quote opens a quoted word only at the start of a word, so La"Money is plain text with a
    // quote in it. The next word starts with a quote and runs to its closing one, spaces and "#"
    // included.
    ASSERT_TRUE(script.parse("check text La\"Money \"x # y\" # why\n", "t.tour", error)) << error;
    ASSERT_EQ(script.steps().size(), 1u);
    EXPECT_EQ(script.steps()[0].args, (std::vector<std::string>{"La\"Money", "x # y"}));
    EXPECT_EQ(script.steps()[0].text, "check text La\"Money \"x # y\"");
}

TEST(TourScriptTest, sizesHaveTheirStatedMaximum) {
    std::string steps;
    // Each line is 10 bytes, so even 2000 of them stay far below 1 MiB and the step limit is the
    // one that is reached.
    for (size_t i = 0; i < TourScript::kMaxSteps; ++i) steps += "host exit\n";
    TourScript script;
    std::string error;
    ASSERT_TRUE(script.parse(steps, "t.tour", error)) << error;
    EXPECT_EQ(script.steps().size(), TourScript::kMaxSteps);
    EXPECT_FALSE(script.parse(steps + "# fine\nhost exit\n", "t.tour", error));
    EXPECT_EQ(error, "t.tour:2002: more than 2000 steps");

    EXPECT_FALSE(script.parse(std::string(TourScript::kMaxBytes + 1, '\n'), "t.tour", error));
    EXPECT_EQ(error, "t.tour:0: the script is larger than 1 MiB");
}

TEST(TourScriptTest, aFailedReadKeepsNoStepOfAnEarlierOne) {
    TourScript script;
    std::string error;
    ASSERT_TRUE(script.parse("host shop\nhost exit\n", "a", error));
    ASSERT_EQ(script.steps().size(), 2u);
    // The first line is valid and the second is not, so an empty result shows that neither the
    // earlier tour's steps nor the one read before the fault are kept.
    EXPECT_FALSE(script.parse("host shop\nhost nothing\n", "b", error));
    EXPECT_TRUE(script.steps().empty());
    // Blank and comment-only scripts are empty tours, not faults.
    EXPECT_TRUE(script.parse("", "c", error));
    EXPECT_TRUE(script.parse("  # only a comment\n\n\t\n", "c", error));
    // The same TourScript has been through a good, a failed and two empty parses by now, and holds
    // no steps from any of them.
    EXPECT_TRUE(script.steps().empty());
}

}  // namespace
