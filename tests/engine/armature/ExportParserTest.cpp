/*
 * Feeds export texts to the parser and checks both the data it builds and the error text it
 * returns. Many inputs are the demo export with one piece swapped by replaced(), so a test shows
 * just what it changes, and the others are small exports written inline. parseOk() serves texts
 * that must parse, parse() those expected to fail. The version in a file selects the rules: below
 * 0.3, keys are converted from absolute to rest-relative values, and below 1.0, jumps in skew are
 * unwrapped.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/armature/ExportParser.h"
#include "tests/engine/armature/ArmatureFixtures.h"

using armaturetest::demoExport;
using armaturetest::replaced;
using engine::ExportData;
using engine::ExportParser;

namespace {

// The parser's answer, with its error (when any) in `error`.
engine::Result<ExportData> parse(const std::string& text, std::string& error) {
    engine::Result<ExportData> parsed = ExportParser::parse(text);
    error = parsed.error();
    return parsed;
}

ExportData parseOk(const std::string& text) {
    std::string error;
    auto data = parse(text, error);
    // EXPECT is used because ASSERT can't stand in a function that returns a value. After a
    // failure the caller gets empty data.
    EXPECT_TRUE(data.ok()) << error;
    return data ? *data : ExportData{};
}

TEST(ExportParser, ReadsTheDemoExport) {
    const ExportData d = parseOk(demoExport());
    ASSERT_EQ(d.armatures.size(), 1u);
    ASSERT_EQ(d.animations.size(), 1u);
    const auto& arm = d.armatures[0];
    EXPECT_EQ(arm.name, "demo");
    EXPECT_FLOAT_EQ(arm.version, 1.6f);
    ASSERT_EQ(arm.bones.size(), 2u);
    const auto* bone = arm.findBone("arm");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->parent, "body");
    EXPECT_FLOAT_EQ(bone->rest.x, 30);
    // Angles are in radians: -0.5236 is -30°.
    EXPECT_FLOAT_EQ(bone->rest.kY, -0.5236f);
    EXPECT_EQ(bone->z, 2);
    ASSERT_EQ(bone->displays.size(), 1u);
    EXPECT_EQ(bone->displays[0].name, "parts/arm.png");
    EXPECT_EQ(bone->displays[0].type, engine::DisplayType::Image);

    const auto& movs = d.animations[0].movements;
    ASSERT_EQ(movs.size(), 2u);
    EXPECT_EQ(movs[0].name, "wave");
    EXPECT_EQ(movs[0].duration, 20);
    EXPECT_TRUE(movs[0].loop);
    EXPECT_EQ(movs[0].blendTicks, 6);
    EXPECT_FLOAT_EQ(movs[0].speed, 0.5f);
    const auto* track = movs[0].findTrack("arm");
    ASSERT_NE(track, nullptr);
    // The keys sit at 0, 10 and 20. A colour is optional in a key, and hasColor records whether
    // one was given.
    ASSERT_EQ(track->frames.size(), 3u);
    EXPECT_EQ(track->frames[1].position, 10);
    EXPECT_EQ(track->frames[1].event, "hit");
    EXPECT_TRUE(track->frames[1].hasColor);
    EXPECT_EQ(track->frames[1].color.a, 200);
    EXPECT_EQ(track->frames[1].color.g, 128);
    EXPECT_FALSE(track->frames[0].hasColor);
    // A display index of -1 is valid data and hides the bone, so the parser has to pass it on
    // unchanged.
    EXPECT_EQ(movs[1].findTrack("arm")->frames[0].displayIndex, -1);

    ASSERT_EQ(d.textures.size(), 2u);
    // Texture entries go without the ".png" that display names carry, so code matching the two has
    // to allow for the difference.
    EXPECT_EQ(d.textures[0].name, "parts/arm");
    EXPECT_FLOAT_EQ(d.textures[0].pivotY, 0.1f);
    EXPECT_EQ(d.atlasFiles, std::vector<std::string>{"demo0.plist"});
    EXPECT_EQ(d.atlasImages, std::vector<std::string>{"demo0.png"});
}

// Each case breaks the demo export in one place; the error must name the member.
struct BrokenCase {
    const char* what;
    std::string text;
    // A part of the message is enough here, so a case can leave out the front of a long member
    // path.
    const char* expectedError;
};

TEST(ExportParser, RejectsBrokenExportsNamingTheMember) {
    const std::string& d = demoExport();
    // Where a member gets the wrong type, its old value moves under a spare name such as "x" or
    // "c". The text stays valid JSON that way, and the type check is what fails. Indexes in the
    // errors follow the file, where the arm is bone 0 and the body bone 1. The deep nesting case
    // holds 300,000 brackets, and parsing has to stop at the first one past the limit of 512
    // levels.
    const BrokenCase cases[] = {
        {"not JSON", "{ \"armature_data\": [", "not JSON"},
        {"top level not an object", "[1, 2]", "(top level): not an object"},
        {"no armature_data", replaced(d, "\"armature_data\"", "\"armatures\""), "armature_data: missing"},
        {"armature_data not an array", replaced(d, "\"armature_data\": [", "\"armature_data\": 3, \"x\": ["),
         "armature_data: not an array"},
        {"no animation_data", replaced(d, "\"animation_data\"", "\"anims\""), "animation_data: missing"},
        {"bone without name", replaced(d, "\"name\": \"body\", \"parent\": \"\"", "\"parent\": \"\""),
         "armature_data[0].bone_data[1].name: missing"},
        {"bone x of the wrong type", replaced(d, "\"x\": 30.0", "\"x\": \"30\""),
         "armature_data[0].bone_data[0].x: not a number"},
        {"z not an integer", replaced(d, "\"z\": 2", "\"z\": 2.5"), "armature_data[0].bone_data[0].z: not an integer"},
        {"cycle of parents", replaced(d, "\"parent\": \"\"", "\"parent\": \"arm\""), "parent: cycle of parents"},
        {"own parent", replaced(d, "\"parent\": \"body\"", "\"parent\": \"arm\""),
         "armature_data[0].bone_data[0].parent: cycle of parents"},
        {"duplicate bone", replaced(d, "\"name\": \"body\", \"parent\"", "\"name\": \"arm\", \"parent\""),
         "duplicate bone name 'arm'"},
        {"no animation of the armature's name",
         replaced(d, "\"name\": \"demo\",\n    \"mov_data\"", "\"name\": \"other\",\n    \"mov_data\""),
         "armature_data[0].name: no animation_data entry named 'demo'"},
        {"movement without dr", replaced(d, "\"dr\": 20, ", ""), "animation_data[0].mov_data[0].dr: missing"},
        {"negative dr", replaced(d, "\"dr\": 20", "\"dr\": -1"), "mov_data[0].dr: negative"},
        {"speed zero", replaced(d, "\"sc\": 0.5", "\"sc\": 0"), "mov_data[0].sc: not positive"},
        // A speed near the float maximum overflowed the pass count of a step.
        {"speed near the float maximum", replaced(d, "\"sc\": 0.5", "\"sc\": 3.4e38"), "mov_data[0].sc: above 100"},
        {"speed just past the bound", replaced(d, "\"sc\": 0.5", "\"sc\": 100.01"), "mov_data[0].sc: above 100"},
        {"frame without fi", replaced(d, "{ \"fi\": 10, ", "{ "),
         "animation_data[0].mov_data[0].mov_bone_data[1].frame_data[1].fi: missing"},
        {"fractional fi", replaced(d, "\"fi\": 10", "\"fi\": 10.5"), "frame_data[1].fi: not an integer"},
        // Numbers past the integer range were cast before they were checked.
        {"fi past the int range", replaced(d, "\"fi\": 10", "\"fi\": 2.1e19"), "frame_data[1].fi: not an integer"},
        {"z far below the int range", replaced(d, "\"z\": 2", "\"z\": -1e302"),
         "armature_data[0].bone_data[0].z: not an integer"},
        {"dr of 1e10", replaced(d, "\"dr\": 20", "\"dr\": 1e10"), "mov_data[0].dr: not an integer"},
        {"x past the float range", replaced(d, "\"x\": 30.0", "\"x\": 1e300"),
         "armature_data[0].bone_data[0].x: not a finite number"},
        {"nested 300,000 deep", std::string(300000, '['), "not JSON (nesting deeper than 512 levels at offset 513)"},
        {"colour of the wrong type", replaced(d, "\"color\": {", "\"color\": 7, \"c\": {"),
         "frame_data[1].color: not an object"},
        {"easing parameters not numbers", replaced(d, "\"evt\": \"hit\"", "\"evt\": \"hit\", \"twEP\": [\"a\"]"),
         "frame_data[1].twEP[0]: not a number"},
        {"event not a string", replaced(d, "\"evt\": \"hit\"", "\"evt\": 5"), "frame_data[1].evt: not a string"},
        {"image display without name", replaced(d, "\"name\": \"parts/arm.png\", ", ""),
         "bone_data[0].display_data[0].name: missing"},
        {"texture without name", replaced(d, "\"name\": \"parts/arm\",", ""), "texture_data[0].name: missing"},
        {"mov_bone_data missing", replaced(d, "\"mov_bone_data\"", "\"bones\""), "mov_data[0].mov_bone_data: missing"},
    };
    for (const BrokenCase& c : cases) {
        std::string error;
        auto data = parse(c.text, error);
        EXPECT_FALSE(data.ok()) << c.what;
        // Without this check a case could pass by failing for some other reason than the member it
        // breaks.
        EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

TEST(ExportParser, UnknownParentMakesARootBone) {
    // Unlike a cycle, an unknown parent is no error: the name is cleared, and an empty parent
    // marks a root bone.
    const ExportData d = parseOk(replaced(demoExport(), "\"parent\": \"body\"", "\"parent\": \"nobody\""));
    EXPECT_EQ(d.armatures[0].findBone("arm")->parent, "");
}

TEST(ExportParser, SortsKeysStablyByPosition) {
    // The two edits leave the keys in the file order 0, 25, 0, with x values 0, 5 and 7. Sorting
    // has to give 0, 0, 25 and keep x 0 ahead of x 7. Position 25 lies past the movement's
    // duration of 20 and is still accepted.
    std::string text =
        replaced(demoExport(), "{ \"fi\": 10, \"dI\": 0, \"x\": 5.0", "{ \"fi\": 25, \"dI\": 0, \"x\": 5.0");
    text = replaced(text, "{ \"fi\": 20, \"dI\": 0, \"x\": 0.0", "{ \"fi\": 0, \"dI\": 0, \"x\": 7.0");
    const ExportData d = parseOk(text);
    const auto& frames = d.animations[0].movements[0].findTrack("arm")->frames;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].position, 0);
    EXPECT_FLOAT_EQ(frames[0].delta.x, 0);  // the earlier of the two keys at 0 stays first
    EXPECT_EQ(frames[1].position, 0);
    EXPECT_FLOAT_EQ(frames[1].delta.x, 7);
    EXPECT_EQ(frames[2].position, 25);
}

TEST(ExportParser, AcceptsTolerableVariants) {
    // Each edit works on the result of the one before, so a single parse covers a colour wrapped
    // in an array, a path given as a plain string, a position written as 10.0 and missing pivots.
    std::string text = replaced(demoExport(), "\"color\": { \"a\": 200, \"r\": 255, \"g\": 128, \"b\": 128 }",
                                "\"color\": [ { \"a\": 300, \"g\": 128 } ]");
    text = replaced(text, "\"config_file_path\": [ \"demo0.plist\" ]", "\"config_file_path\": \"demo0.plist\"");
    text = replaced(text, "\"fi\": 10,", "\"fi\": 10.0,");
    text = replaced(text, "\"pX\": 0.5, \"pY\": 0.1, ", "");
    const ExportData d = parseOk(text);
    const auto& key = d.animations[0].movements[0].findTrack("arm")->frames[1];
    // 10.0 has no fraction and counts as an integer, unlike the 10.5 that is rejected among the
    // broken exports.
    EXPECT_EQ(key.position, 10);
    EXPECT_EQ(key.color.a, 255);  // clamped into 0…255
    EXPECT_EQ(key.color.r, 255);  // missing channel
    EXPECT_EQ(key.color.g, 128);
    EXPECT_EQ(d.atlasFiles, std::vector<std::string>{"demo0.plist"});
    // A texture entry without pivot members reads 0 for them.
    EXPECT_FLOAT_EQ(d.textures[0].pivotX, 0);
    EXPECT_FLOAT_EQ(d.textures[0].pivotY, 0);
}

TEST(ExportParser, ContentScaleMultipliesPositionsOnly) {
    // With a factor of 2 the rest position (30, 40) becomes (60, 80) and the key's x of 5 becomes
    // 10. Scale factors are ratios and stay as written.
    const ExportData d = parseOk(replaced(demoExport(), "\"content_scale\": 1.0", "\"content_scale\": 2.0"));
    const auto* arm = d.armatures[0].findBone("arm");
    EXPECT_FLOAT_EQ(arm->rest.x, 60);
    EXPECT_FLOAT_EQ(arm->rest.y, 80);
    EXPECT_FLOAT_EQ(arm->rest.cX, 1);
    const auto& key = d.animations[0].movements[0].findTrack("arm")->frames[1];
    EXPECT_FLOAT_EQ(key.delta.x, 10);
    EXPECT_FLOAT_EQ(key.delta.cX, 1.2f);
}

TEST(ExportParser, MissingSkinSkewsReadAsZero) {
    // The edit drops kX and kY from the arm's skin_data, which has to give an unskewed placement
    // rather than an error.
    const ExportData d = parseOk(replaced(demoExport(), "\"cX\": 1.0, \"cY\": 1.0, \"kX\": 0.0, \"kY\": 0.0 } ] } ] },",
                                          "\"cX\": 1.0, \"cY\": 1.0 } ] } ] },"));
    const auto& skin = d.armatures[0].findBone("arm")->displays[0].skin;
    EXPECT_FLOAT_EQ(skin.kX, 0);
    EXPECT_FLOAT_EQ(skin.kY, 0);
}

// Files older than 0.3: per-key durations, absolute values, a closing copy of the last key, and
// the bone's rest transform as the display placement.
TEST(ExportParser, LegacyFilesBecomeRestRelativeKeys) {
    const std::string text = R"({
      "armature_data": [ { "name": "old", "version": 0.2, "bone_data": [
        { "name": "b", "x": 10.0, "y": 0.0, "cX": 2.0, "cY": 1.0, "kX": 0.5, "kY": -0.5, "z": 3,
          "display_data": [ { "name": "p.png", "displayType": 0,
             "skin_data": [ { "x": 99.0, "y": 99.0 } ] } ] } ] } ],
      "animation_data": [ { "name": "old", "mov_data": [ { "name": "m", "dr": 6, "lp": true,
        "mov_bone_data": [ { "name": "b", "frame_data": [
          { "dr": 2, "x": 10.0, "y": 0.0, "cX": 2.0, "cY": 1.0, "kX": 0.5, "kY": -0.5, "z": 3 },
          { "dr": 4, "x": 14.0, "y": 1.0, "cX": 2.5, "cY": 1.0, "kX": 0.7, "kY": -0.7, "z": 5, "evt": "e" } ] } ] } ] } ]
    })";
    const ExportData d = parseOk(text);
    EXPECT_FLOAT_EQ(d.armatures[0].bones[0].displays[0].skin.x, 10);  // bone rest, not skin_data
    EXPECT_FLOAT_EQ(d.armatures[0].bones[0].displays[0].skin.cX, 2);
    const auto& frames = d.animations[0].movements[0].tracks[0].frames;
    // Two keys in the file become three. A position is the sum of the durations before it: 0 for
    // the first key, 0 + 2 = 2 for the second and 2 + 4 = 6 for the closing copy.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].position, 0);
    EXPECT_EQ(frames[1].position, 2);
    EXPECT_EQ(frames[2].position, 6);
    // The first key equals the bone's rest transform, so it holds no change, which is 0 for a
    // position but 1 for a scale.
    EXPECT_FLOAT_EQ(frames[0].delta.x, 0);
    EXPECT_FLOAT_EQ(frames[0].delta.cX, 1);
    // Changes are differences from rest: x is 14 - 10 = 4 and the skew is 0.7 - 0.5 = 0.2. The
    // scale is 1 + (2.5 - 2.0) = 1.5 and not the ratio 2.5 / 2.0 = 1.25.
    EXPECT_FLOAT_EQ(frames[1].delta.x, 4);
    EXPECT_FLOAT_EQ(frames[1].delta.cX, 1.5f);
    EXPECT_NEAR(frames[1].delta.kX, 0.2f, 1e-6);
    // z is made relative in the same way, 5 - 3 = 2, so the bone's own z has to be added back when
    // it is used.
    EXPECT_EQ(frames[1].z, 2);
    EXPECT_FLOAT_EQ(frames[2].delta.x, 4);  // the closing copy
    EXPECT_EQ(frames[2].event, "");         // raises its event once, at its own key
}

// Legacy positions are sums of durations and z values become differences: neither may leave the
// int range (signed overflow), whatever the file holds.
TEST(ExportParser, LegacySumsStayInTheIntRange) {
    // The text is cut at the frame list so that both inputs below share everything else, including
    // the bone's z of -2000000000.
    const std::string head = R"({
      "armature_data": [ { "name": "old", "version": 0.2, "bone_data": [ { "name": "b", "z": -2000000000 } ] } ],
      "animation_data": [ { "name": "old", "mov_data": [ { "name": "m", "dr": 6,
        "mov_bone_data": [ { "name": "b", "frame_data": [ )";
    const std::string tail = " ] } ] } ] } ] }";
    std::string error;
    // The keys would start at 0 and 2,000,000,000, and the closing copy at 4,000,000,000, above
    // the int limit of 2,147,483,647. The file is refused, and the error names the key whose
    // duration crosses the limit.
    EXPECT_FALSE(parse(head + R"({ "dr": 2000000000 }, { "dr": 2000000000 })" + tail, error));
    EXPECT_NE(error.find("frame_data[1].dr: track too long"), std::string::npos) << error;

    // The difference 2,000,000,000 - (-2,000,000,000) doesn't fit an int either, but a z value is
    // clamped to the limit instead of failing the whole file.
    const ExportData d = parseOk(head + R"({ "dr": 2, "z": 2000000000 })" + tail);
    EXPECT_EQ(d.animations[0].movements[0].tracks[0].frames[0].z, std::numeric_limits<int>::max());
}

TEST(ExportParser, UnwrapsSkewJumpsBeforeVersionOne) {
    // VERSION is a placeholder, and the text isn't valid JSON until it is replaced. The skews jump
    // between both sides of a half turn, so as plain numbers neighbouring keys lie about 6 radians
    // apart although the angles are close.
    const std::string base = R"({
      "armature_data": [ { "name": "a", "version": VERSION, "bone_data": [ { "name": "b" } ] } ],
      "animation_data": [ { "name": "a", "mov_data": [ { "name": "m", "dr": 20, "lp": true,
        "mov_bone_data": [ { "name": "b", "frame_data": [
          { "fi": 0, "kX": 3.0, "kY": -3.0 }, { "fi": 10, "kX": -3.0, "kY": 3.0 }, { "fi": 20, "kX": 3.1, "kY": -3.1 } ] } ] } ] } ]
    })";
    // Version 0.3 is new enough to use "fi" positions but old enough for unwrapping, so this case
    // tests the second rule without the legacy conversion.
    const ExportData old = parseOk(replaced(base, "VERSION", "0.3"));
    const auto& f = old.animations[0].movements[0].tracks[0].frames;
    // Working back from the last key: key 10 moves a turn up to meet 3.1, then key 0 is close.
    EXPECT_NEAR(f[2].delta.kX, 3.1, 1e-6);
    // -3.0 is 6.1 below 3.1, more than half a turn, so it goes up by 2π to 3.283. Key 0 at 3.0 is
    // then 0.283 away and stays as it is.
    EXPECT_NEAR(f[1].delta.kX, -3.0 + 2 * 3.14159265, 1e-4);
    EXPECT_NEAR(f[0].delta.kX, 3.0, 1e-6);
    // kY is unwrapped separately and in the other direction here, 3.0 - 2π = -3.283.
    EXPECT_NEAR(f[1].delta.kY, 3.0 - 2 * 3.14159265, 1e-4);

    const ExportData current = parseOk(replaced(base, "VERSION", "1.0"));
    // From version 1.0 on, the skews are taken as written and the jump stays in the data.
    EXPECT_FLOAT_EQ(current.animations[0].movements[0].tracks[0].frames[1].delta.kX, -3.0f);
}

TEST(ExportParser, DefaultsOfOptionalMembers) {
    // The text holds little beyond the members that have to be there, so nearly all the values
    // checked below are supplied by the parser.
    const std::string text = R"({
      "armature_data": [ { "name": "a", "version": 1.6, "bone_data": [ { "name": "b", "display_data": [ { "name": "x.png" } ] } ] } ],
      "animation_data": [ { "name": "a", "mov_data": [ { "name": "m", "dr": 5,
        "mov_bone_data": [ { "name": "b", "frame_data": [ { "fi": 0 } ] } ] } ] } ]
    })";
    const ExportData d = parseOk(text);
    const auto& bone = d.armatures[0].bones[0];
    // A missing version reads as 0.1, which puts the file under the legacy rules. It still parses,
    // although its one key has no "dr".
    EXPECT_FLOAT_EQ(parseOk(replaced(text, "\"version\": 1.6, ", "")).armatures[0].version, 0.1f);
    EXPECT_FLOAT_EQ(bone.rest.cX, 1);
    EXPECT_EQ(bone.displays[0].type, engine::DisplayType::Image);
    const auto& m = d.animations[0].movements[0];
    EXPECT_TRUE(m.loop);
    EXPECT_EQ(m.blendTicks, 0);
    EXPECT_FLOAT_EQ(m.speed, 1);
    // At the default speed of 1, a pass takes as many ticks as the movement's duration.
    EXPECT_EQ(m.ticksPerPass(), 5);
    const auto& f = m.tracks[0].frames[0];
    // A key that names no display shows the first one, so hiding a bone takes an explicit -1.
    EXPECT_EQ(f.displayIndex, 0);
    EXPECT_TRUE(f.tween);
    EXPECT_EQ(f.blendSrc, 1);
    EXPECT_EQ(f.blendDst, 771);
    // Texture and atlas members may be absent and then give empty lists, while armature_data and
    // animation_data are required.
    EXPECT_TRUE(d.textures.empty());
    EXPECT_TRUE(d.atlasFiles.empty());
}

}  // namespace
