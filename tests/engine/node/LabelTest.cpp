/*
 * Checks text labels by the sizes and line counts they report and by the pixels they leave when
 * drawn into an off-screen picture. inkColumns reduces such a picture to its outermost inked
 * columns, which the tests compare with a width, an alignment range or the mere presence of text.
 * Where a number depends on the fonts found, labels are compared with one another or with loose
 * bounds; where the settings dictate it, the match is exact. A LogCapture is set up before the
 * calls whose log lines it is to count.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/node/Label.h"
#include "engine/render/Renderer.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

// Leftmost and rightmost columns holding any drawn pixel; -1 when empty.
std::pair<int, int> inkColumns(const Image& image) {
    int lo = -1, hi = -1;
    // Columns are walked left to right, so the first inked pixel fixes lo and the last one leaves
    // hi. Ink in columns 3 and 7 alone gives {3, 7}; a blank picture keeps {-1, -1}.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (alphaOf(image.pixel(x, y)) > 0) {
                if (lo < 0) lo = x;
                hi = x;
            }
    return {lo, hi};
}

}  // namespace

TEST(LabelTest, ContentSizeGrowsWithTextAndFontSize) {
    Label* a = Label::createWithSystemFont("ab", "", 20);
    Label* b = Label::createWithSystemFont("abcdef", "", 20);
    Label* big = Label::createWithSystemFont("ab", "", 40);
    EXPECT_GT(a->getContentSize().width, 0);
    EXPECT_GT(b->getContentSize().width, a->getContentSize().width);
    EXPECT_GT(big->getContentSize().width, a->getContentSize().width);
    EXPECT_GT(big->getContentSize().height, a->getContentSize().height);
    // Taken before the text changes, because the same label serves for both sides of the
    // comparison.
    const float before = a->getContentSize().width;
    a->setString("ab ab ab");
    EXPECT_GT(a->getContentSize().width, before);
    // Empty text measures 0 by 0; it does not keep the height of a blank line.
    a->setString("");
    EXPECT_EQ(a->getContentSize(), Size(0, 0));
}

// Measures are remembered per text and setting: asking again in any order gives what was first
// measured, and a text in another font, size or width is measured as that.
TEST(LabelTest, RememberedMeasuresKeepEverySettingApart) {
    // Narrow and wide letters together make a proportional font and a monospaced one come out at
    // different widths, and the spaces give the wrapped case places to break.
    const std::string text = "iiii WWWW iiii WWWW";
    struct Case {
        const char* what;
        std::string font;
        float size;
        float width;
    };
    // The checks below use these by index, with case 0 as the baseline, so the order matters. A
    // width of 0 means setWidth is not called.
    const Case cases[] = {
        {"plain", "", 20, 0},
        {"monospace", "Monospace", 20, 0},
        {"larger", "", 30, 0},
        {"wrapped", "", 20, 60},
    };
    std::vector<Size> first;
    std::vector<int> lines;
    for (const Case& c : cases) {
        Label* l = Label::createWithSystemFont(text, c.font, c.size);
        if (c.width > 0) l->setWidth(c.width);
        first.push_back(l->getContentSize());
        lines.push_back(l->getStringNumLines());
    }
    // The settings must really measure differently here; otherwise a memo that mixed them up would
    // still pass the rounds below.
    EXPECT_NE(first[0], first[1]) << "the font";
    EXPECT_NE(first[0], first[2]) << "the size";
    EXPECT_GT(lines[3], 1) << "the width";
    EXPECT_EQ(lines[0], 1);
    EXPECT_GT(first[3].height, first[0].height);
    // The second round measures the same cases again after 5000 other texts have gone through.
    for (int round = 0; round < 2; ++round) {
        // Runs backwards, 3 down to 0, unlike the first pass. The test comes before the decrement,
        // so the unsigned index ends the loop at 0.
        for (size_t i = std::size(cases); i-- > 0;) {
            const Case& c = cases[i];
            Label* l = Label::createWithSystemFont(text, c.font, c.size);
            if (c.width > 0) l->setWidth(c.width);
            EXPECT_EQ(l->getContentSize(), first[i]) << c.what;
            EXPECT_EQ(l->getStringNumLines(), lines[i]) << c.what;
        }
        // Past the memo's bound every text is still measured right.
        for (int n = 0; n < 5000; ++n) Label::createWithSystemFont("n" + std::to_string(n), "", 20);
    }
}

TEST(LabelTest, WrapsAtASetWidthAndGrowsInHeight) {
    const std::string text = "one two three four five six seven eight";
    Label* l = Label::createWithSystemFont(text, "", 20);
    const Size oneLine = l->getContentSize();
    EXPECT_EQ(l->getStringNumLines(), 1);
    l->setWidth(100);
    // With a width set, the label reports exactly that width, not the width of its longest line;
    // only the height follows the text.
    EXPECT_EQ(l->getContentSize().width, 100);
    EXPECT_GT(l->getStringNumLines(), 2);
    EXPECT_GT(l->getContentSize().height, oneLine.height * 2);
    // Every drawn pixel lies within the width.
    Image out = drawNode(l, 140, int(l->getContentSize().height) + 2);
    // Columns count from 0, so a width of 100 allows 0 to 99. The picture is 140 wide, which
    // leaves room for ink beyond the limit to show.
    EXPECT_LT(inkColumns(out).second, 100);
    // Fixed dimensions: the height stays as set.
    Label* fixed = Label::createWithSystemFont(text, "", 20, Size(100, 30));
    EXPECT_EQ(fixed->getContentSize(), Size(100, 30));
}

TEST(LabelTest, ChineseTextFindsAFontAndRenders) {
    Label* l = Label::createWithSystemFont("中文字体测试", "", 24);
    EXPECT_EQ(l->getUnknownGlyphCount(), 0);
    // Six characters about as wide as the font size come to roughly 144; asking for more than 120
    // leaves some slack.
    EXPECT_GT(l->getContentSize().width, 24 * 5);
    Image out = drawNode(l, int(l->getContentSize().width) + 2, int(l->getContentSize().height) + 2);
    EXPECT_GE(inkColumns(out).first, 0);
}

TEST(LabelTest, AlignmentAndColourShowInThePixels) {
    struct Case {
        TextHAlignment align;
        int minLeft, maxLeft;  // where the ink may start in a 200-wide box
    } cases[] = {{TextHAlignment::LEFT, 0, 10}, {TextHAlignment::CENTER, 60, 120}, {TextHAlignment::RIGHT, 120, 200}};
    for (const Case& c : cases) {
        Label* l = Label::createWithSystemFont("ab", "", 20, Size(200, 40), c.align, TextVAlignment::CENTER);
        l->setTextColor(Color4B(255, 0, 0, 255));
        // Puts the box's lower-left corner at the node's position, so that picture columns can be
        // read as columns of the box.
        l->setAnchorPoint(Vec2::ZERO);
        Image out = drawNode(l, 200, 40);
        const auto ink = inkColumns(out);
        // A minimum of 0 also catches a picture without ink, for which inkColumns gives -1.
        EXPECT_GE(ink.first, c.minLeft) << int(c.align);
        EXPECT_LE(ink.first, c.maxLeft) << int(c.align);
        // Only red ink.
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) {
                const uint32_t p = out.pixel(x, y);
                EXPECT_EQ(greenOf(p) | blueOf(p), 0u);
                // Full red is asked only of fully opaque pixels; the partly covered edges of
                // glyphs are exempt.
                if (alphaOf(p) == 255) {
                    EXPECT_EQ(redOf(p), 255u);
                }
            }
        }
    }
}

// Sizes pango cannot hold (it keeps ints of 1/1024 pixel) were cast to int regardless; they
// now count as absent: the default font size, no set width or height. Each says so once.
TEST(LabelTest, SizesPastPangosRangeReadAsAbsent) {
    // An int of 1/1024 pixel ends near 2^31 / 1024 = 2097152 pixels, so 3e6 is out of range. Only
    // the offending side is dropped: 1e30 by 40 becomes 0 by 40.
    struct Case {
        float fontSize;
        Size dimensions;
        float expectedFontSize;
        Size expectedDimensions;
        const char* logged;  // empty: nothing
    } cases[] = {
        {1e30f, Size::ZERO, 12, Size::ZERO, "Label: font size 1e+30 out of range, using 12"},
        {3e6f, Size::ZERO, 12, Size::ZERO, "Label: font size 3e+06 out of range, using 12"},
        {20, Size(1e30f, 40), 20, Size(0, 40), "Label: width 1e+30 out of range, read as absent"},
        {20, Size(200, 3e9f), 20, Size(200, 0), "Label: height 3e+09 out of range, read as absent"},
        {20, Size(2000, 0), 20, Size(2000, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        testsupport::LogCapture logs;
        Label* l = Label::createWithSystemFont("ab", "", c.fontSize, c.dimensions);
        EXPECT_EQ(l->getSystemFontSize(), c.expectedFontSize);
        EXPECT_EQ(l->getDimensions(), c.expectedDimensions);
        if (*c.logged) {
            // Asserted rather than expected, since the next line reads the first entry.
            ASSERT_EQ(logs.lines().size(), 1u);
            EXPECT_EQ(logs.lines()[0].text, c.logged);
        } else {
            EXPECT_TRUE(logs.lines().empty());
        }
    }
    Label* l = Label::createWithSystemFont("ab", "", 20);
    testsupport::LogCapture logs;
    l->setSystemFontSize(1e10f);
    // Falls back to the default 12, not to the 20 the label had before.
    EXPECT_EQ(l->getSystemFontSize(), 12);
    l->setDimensions(1e12f, 1e12f);
    EXPECT_EQ(l->getDimensions(), Size::ZERO);
    // One line for the font size and one each for the width and the height.
    EXPECT_EQ(logs.lines().size(), 3u);
    // Still drawn, at the default size.
    l->setAnchorPoint(Vec2::ZERO);
    Image out = drawNode(l, 100, 40);
    EXPECT_GE(inkColumns(out).first, 0);
}

// Whatever asks for it (a set dimension, a long line, many wrapped lines), a label's picture
// stays within the largest texture the renderer accepts; the text beyond is cut.
TEST(LabelTest, PicturesNeverExceedTheLargestTexture) {
    const float most = float(Renderer::kMaxTextureSide);
    // With 400 letters, anything above 10.24 pixels a letter passes 4096; the 300 lines below need
    // only about 13.7 pixels each.
    const std::string longLine(400, 'W');
    std::string manyLines;
    for (int i = 0; i < 300; ++i) manyLines += "line\n";
    struct Case {
        const char* name;
        std::string text;
        float fontSize;
        Size dimensions;
        // A flagged side must equal the limit exactly. The width of 2e6 still fits pango's range,
        // so only the texture limit applies to it.
        bool clampsWidth, clampsHeight;
    } cases[] = {
        {"a set width of 2e6", "ab", 20, Size(2e6f, 0), true, false},
        {"a set height of 1e5", "ab", 20, Size(0, 1e5f), false, true},
        {"one long line", longLine, 100, Size::ZERO, true, false},
        {"many lines", manyLines, 40, Size::ZERO, false, true},
        {"within the limit", "ab", 20, Size(4000, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture logs;
        Label* l = Label::createWithSystemFont(c.text, "", c.fontSize, c.dimensions);
        const Size size = l->getContentSize();
        EXPECT_LE(size.width, most);
        EXPECT_LE(size.height, most);
        if (c.clampsWidth) EXPECT_EQ(size.width, most);
        if (c.clampsHeight) EXPECT_EQ(size.height, most);
        // Measuring already gives the clamped size but logs nothing; the message comes with the
        // drawing below.
        EXPECT_TRUE(logs.lines().empty());
        l->setAnchorPoint(Vec2::ZERO);
        drawNode(l, 100, 40);
        const bool clamped = c.clampsWidth || c.clampsHeight;
        ASSERT_EQ(logs.lines().size(), clamped ? 1u : 0u);
        if (clamped) {
            // rfind from position 0 can match only at the start, so this is a prefix test. The
            // sizes that follow the prefix are not compared.
            EXPECT_EQ(logs.lines()[0].text.rfind("Label: picture of ", 0), 0u) << logs.lines()[0].text;
            EXPECT_NE(logs.lines()[0].text.find("exceeds the largest texture side 4096: clamped"), std::string::npos);
        }
    }
    // The clamped picture is drawn: its first characters show.
    Label* l = Label::createWithSystemFont(longLine, "", 100);
    l->setAnchorPoint(Vec2::ZERO);
    Image out = drawNode(l, 200, 120);
    EXPECT_GE(inkColumns(out).first, 0);
}
