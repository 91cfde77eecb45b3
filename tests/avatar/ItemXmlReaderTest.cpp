/*
 * Feeds the XML reader text held in memory and checks what comes back: a value with its fields, or
 * an error with its message. One test reads a complete skin, one walks a table of faulty skins,
 * and one covers bone lists, good and bad. Names such as item.png need not exist on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/avatar/ItemXmlReader.h"

namespace {

// The second part carries its four attributes as empty text and has no displays: empty is a value,
// while a missing attribute refuses the skin. Numbers such as "1.5" stay text in the result.
const char* const kSkin =
    "<skin bigPng=\"item.png\" plist=\"item.plist\" id=\"204\" type=\"2\">\n"
    "  <part rootbone=\"body\" exportjson=\"parts/coat.ExportJson\" postionx=\"1.5\" postiony=\"-2\">\n"
    "    <display boneName=\"arm_l\" pngName=\"coat_arm_l.png\"/>\n"
    "    <display boneName=\"arm_r\" pngName=\"coat_arm_r.png\"/>\n"
    "  </part>\n"
    "  <part rootbone=\"\" exportjson=\"\" postionx=\"\" postiony=\"\"/>\n"
    "</skin>\n";

TEST(ItemXmlReaderTest, aSkinIsReadWithItsPartsAndDisplays) {
    const engine::Result<ItemSkinData> item = ItemXmlReader::readSkin(kSkin);
    // Stops here on an error, because the lines below read through the result.
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_EQ(item.error(), "");
    EXPECT_EQ(item->bigPng, "item.png");
    EXPECT_EQ(item->plist, "item.plist");
    EXPECT_EQ(item->id, "204");
    EXPECT_EQ(item->type, "2");
    ASSERT_EQ(item->partsBoneSkins.size(), 2u);
    const PartsBoneSkin& coat = item->partsBoneSkins[0];
    EXPECT_EQ(coat.rootbone, "body");
    EXPECT_EQ(coat.exportjson, "parts/coat.ExportJson");
    EXPECT_EQ(coat.postionx, "1.5");
    EXPECT_EQ(coat.postiony, "-2");
    EXPECT_EQ(coat.boneDisplays.size(), 2u);
    EXPECT_EQ(coat.boneDisplays.at("arm_r"), "coat_arm_r.png");
    EXPECT_TRUE(item->partsBoneSkins[1].boneDisplays.empty()) << "empty attributes are values too";
}

TEST(ItemXmlReaderTest, aFaultySkinIsRefusedWholeSayingWhatAndWhere) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // the whole message, or its start for the parser's own
    };
    const Case cases[] = {
        {"empty", "", "not well-formed XML: "},
        {"not closed", "<skin bigPng=\"a\"", "not well-formed XML: "},
        {"root lacks type", "<skin bigPng=\"i.png\" plist=\"i.plist\" id=\"1\"/>",
         "the root (line 1) lacks the attribute \"type\""},
        {"part lacks postiony",
         "<s bigPng=\"i.png\" plist=\"i.plist\" id=\"1\" type=\"1\">\n"
         "<p rootbone=\"a\" exportjson=\"\" postionx=\"0\"/></s>",
         "a part (line 2) lacks the attribute \"postiony\""},
        {"display lacks pngName",
         "<s bigPng=\"i.png\" plist=\"i.plist\" id=\"1\" type=\"1\">\n<p rootbone=\"a\" exportjson=\"\" "
         "postionx=\"0\" postiony=\"0\">\n\n<d boneName=\"b\"/></p></s>",
         "a display (line 4) lacks the attribute \"pngName\""},
        {"absolute picture", "<s bigPng=\"/etc/x.png\" plist=\"i.plist\" id=\"1\" type=\"1\"/>",
         "\"bigPng\" names a file outside the item's folder: \"/etc/x.png\""},
        {"atlas above the folder", "<s bigPng=\"i.png\" plist=\"a/../../i.plist\" id=\"1\" type=\"1\"/>",
         "\"plist\" names a file outside the item's folder: \"a/../../i.plist\""},
        {"export above the folder",
         "<s bigPng=\"i.png\" plist=\"i.plist\" id=\"1\" type=\"1\"><p rootbone=\"a\" exportjson=\"..\" "
         "postionx=\"0\" postiony=\"0\"/></s>",
         "\"exportjson\" names a file outside the item's folder: \"..\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Result<ItemSkinData> item = ItemXmlReader::readSkin(c.text);
        EXPECT_FALSE(item.ok());
        // A trailing space marks an expected text that is only a beginning. back() needs a
        // non-empty text, so a row may not leave its error empty.
        if (c.error.back() == ' ') {
            // Searching backwards from position 0 can match only at the start, so 0 means the
            // message begins with this text.
            EXPECT_EQ(item.error().rfind(c.error, 0), 0u) << item.error();
            EXPECT_GT(item.error().size(), c.error.size()) << "the parser's reason follows";
        } else {
            EXPECT_EQ(item.error(), c.error);
        }
    }
    // Names with dots that stay inside the folder are fine.
    EXPECT_TRUE(ItemXmlReader::readSkin("<s bigPng=\"..a.png\" plist=\"b/.c..plist\" id=\"1\" type=\"1\"/>").ok());
}

TEST(ItemXmlReaderTest, bonesAreListedPerTypeInOrderAndTheFirstListOfATypeCounts) {
    const auto types = ItemXmlReader::readBones(
        "<bones>\n"
        "  <t type=\"hair\"><b name=\"hair_f\"/><b name=\"hair_b\"/></t>\n"
        "  <t type=\"shoe\"/>\n"
        "  <t type=\"hair\"><b name=\"ignored\"/></t>\n"
        "</bones>");
    ASSERT_TRUE(types.ok()) << types.error();
    // The second hair list is dropped, not merged, and shoe stays with an empty list.
    EXPECT_EQ(*types, (ItemXmlReader::TypeBones{{"hair", {"hair_f", "hair_b"}}, {"shoe", {}}}));

    struct Case {
        std::string text;
        std::string error;
    };
    // The comment-only text is refused for want of a root, not as malformed XML.
    const Case refused[] = {
        {"<bones><t><b name=\"x\"/></t></bones>", "a type (line 1) lacks the attribute \"type\""},
        {"<bones>\n<t type=\"hair\">\n<b nom=\"x\"/></t></bones>", "a bone (line 3) lacks the attribute \"name\""},
        {"<!-- only a comment -->", "no root element"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        const auto bad = ItemXmlReader::readBones(c.text);
        EXPECT_FALSE(bad.ok());
        EXPECT_EQ(bad.error(), c.error);
    }
}

}  // namespace
