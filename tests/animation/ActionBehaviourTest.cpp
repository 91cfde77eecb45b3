// What each of the thirty action types does, one row per type (and per "directChange" code): the
// item's parameters and the state it leaves on the stepped clock. Every row checks the whole
// state (position, scale, rotation, opacity, facing, stacking, the sound engine, the animations
// asked for, the partner's reaction, the bubbles), so a handler swapped with another, or one
// reading a parameter wrongly, fails its row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/node/Label.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "src/animation/SoundEffectManager.h"
#include "src/animation/SpeechBubble.h"
#include "tests/animation/ScriptFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WavWriter.h"

using engine::AudioEngine;
using State = engine::AudioEngine::State;

namespace {

// The state a row leaves; each row changes what its action should change from these.
struct Expected {
    // The defaults match the node as check() sets it up, so a value that a row leaves alone is
    // still compared with its start. The position and the two facing angles are overwritten from
    // the row's start before its change runs.
    float x = 100, y = 100, scaleX = 0.5f, scaleY = 0.5f, rotation = 10;
    int opacity = 128;
    float rotationX = 0, rotationY = 0;
    // Both nodes start on the same level. The zOrderPriority row expects 1 and 0, so it cannot
    // pass on values nobody touched.
    int z = 5, partnerZ = 5;
    // Sounds 3 and 4, started before every row.
    State sound3 = State::Playing, sound4 = State::Playing;
    // Sound 5 (only "playSoundEffect" starts it).
    bool sound5Filed = false;
    // An entry holds the animation's name, a 0 and the item's loop parameter: the item {"wave",
    // "1"} gives "wave 0 1".
    std::vector<std::string> played;
    std::vector<std::string> partnerFed;  // parameters of the items the partner was asked to perform
    std::string bubbleText;               // the text of the one bubble shown, "" for none
};

// Rows are filled by position, so the order of the fields matters and a new one belongs at the end
// with a default. A row that needs a late field has to spell out the ones before it, as the jump
// rows do to reach midSeconds.
struct Row {
    const char* name;
    std::string items;  // item 1 is the row's action; others are what it names or a marker
    std::vector<int> mainIds;
    // The whole time from play() to the checks. It includes midSeconds, so it must not be smaller
    // than that.
    double seconds;
    // Runs after the row's start and the paused sounds have been copied into the expectations, so
    // what it sets wins over them.
    std::function<void(Expected&)> change;
    // Where the node starts and how it faces (the partner stands at (300, 150)).
    float startX = 100, startY = 100, startRotationX = 0, startRotationY = 0;
    // The resume rows need this: sounds 3 and 4 are otherwise playing already, and a resume that
    // did nothing would pass.
    bool pauseSoundsFirst = false;
    // A point of the way: at `midSeconds`, the node is at least `midY` high (a jump's arc).
    double midSeconds = 0;
    float midY = 0;
};

class ActionBehaviourTest : public ScriptFixture {
protected:
    // The driver variable is set before the audio engine is first asked for here, because SDL
    // reads it when it opens the audio device. With the dummy driver the sounds run on a machine
    // without a sound card. The image and the sound file must exist before a row names them.
    void SetUp() override {
        ScriptFixture::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(testsupport::writeWav(dir.path() + "long.wav", 20000));
        ASSERT_TRUE(engine::Image(60, 40).savePNG(dir.path() + "bubble.png"));
        ASSERT_TRUE(AudioEngine::getInstance()->isReady());
        IDSSingleton<SoundEffectManager>::ResetForTests();
    }
    // Takes things down in the reverse order: the manager that files the sounds goes before the
    // engine that plays them, and the textures, among them the one from the temporary bubble
    // image, go before the base fixture ends.
    void TearDown() override {
        IDSSingleton<SoundEffectManager>::ResetForTests();
        AudioEngine::destroyInstance();
        engine::TextureCache::getInstance()->removeAllTextures();
        ScriptFixture::TearDown();
    }

    // Stages one row, plays it, compares the whole state and clears up for the next. A failed
    // ASSERT in here leaves this method only, so the test still goes on to the rows that follow.
    void check(const Row& row) {
        load(row.items, {});
        // The loader matches this element name to the letter, so the spelling has to stay as it
        // is.
        std::string xml = "<data><mainSequnce>";
        for (int id : row.mainIds) xml += "<parameter par=\"" + std::to_string(id) + "\"/>";
        ASSERT_TRUE(config.loadConfigText(xml + "</mainSequnce><actions>" + row.items + "</actions></data>", row.name));
        SoundEffectManager* sounds = IDSSingleton<SoundEffectManager>::GetInstance();
        // Two sounds run so that an action on one number can be told from an action on the lot:
        // stopping sound 3 has to leave 4 playing, while stopAllSoundEffect has to stop both.
        sounds->playSoundEffect(dir.path() + "long.wav", false, 3);
        sounds->playSoundEffect(dir.path() + "long.wav", false, 4);
        if (row.pauseSoundsFirst) sounds->pauseAllSoundEffect();
        StandInController* node = place(row.startX, row.startY);
        StandInController* partner = place(300, 150);
        node->lengths["wave"] = 1.0f;
        // A start other than 1 tells scaleBy from scaleTo: by (2, 3) gives 0.5 * 2 = 1 and 0.5 * 3
        // = 1.5, to (2, 3) gives 2 and 3.
        node->setScale(0.5f);
        // The last angle, 10, does the same for the rotations: rotateBy 30 ends at 40, rotateTo 30
        // at 30.
        node->setRotation3D(row.startRotationX, row.startRotationY, 10);
        // Half opaque, so that both fadeIn (to 255) and fadeOut (to 0) have something to change.
        node->setOpacity(128);
        node->setLocalZOrder(5);
        partner->setLocalZOrder(5);
        // The partner has to be set before play(), since the target moves read its position while
        // the script is being built.
        node->setDouquObject(partner);
        ASSERT_TRUE(play(node));
        // The end position of a jump is the same as that of a plain move, so its height is looked
        // at on the way. Two jumps in one second put the first peak at 0.25 s, about 200 above the
        // straight line between start and end.
        if (row.midSeconds > 0) {
            stepSeconds(row.midSeconds);
            EXPECT_GE(node->getPositionY(), row.midY) << "the arc of the way";
        }
        // Steps what is left of the row's time, which is the whole of it when there is no
        // midpoint.
        stepSeconds(row.seconds - row.midSeconds);

        Expected e;
        e.x = row.startX;
        e.y = row.startY;
        e.rotationX = row.startRotationX;
        e.rotationY = row.startRotationY;
        if (row.pauseSoundsFirst) e.sound3 = e.sound4 = State::Paused;
        row.change(e);
        EXPECT_NEAR(node->getPositionX(), e.x, 0.01);
        EXPECT_NEAR(node->getPositionY(), e.y, 0.01);
        EXPECT_NEAR(node->getScaleX(), e.scaleX, 1e-4);
        EXPECT_NEAR(node->getScaleY(), e.scaleY, 1e-4);
        EXPECT_NEAR(node->getRotation(), e.rotation, 1e-3);
        EXPECT_EQ(int(node->getOpacity()), e.opacity);
        EXPECT_EQ(node->getRotation3DX(), e.rotationX);
        EXPECT_EQ(node->getRotation3DY(), e.rotationY);
        EXPECT_EQ(node->getLocalZOrder(), e.z);
        EXPECT_EQ(partner->getLocalZOrder(), e.partnerZ);
        // Leads from the script's sound numbers to the engine's own ids. at() throws for a number
        // that is not filed, so a stopped sound has to keep its entry for its state to be read.
        const auto& ids = sounds->getSoundEffectIds();
        AudioEngine* audio = AudioEngine::getInstance();
        EXPECT_EQ(audio->getState(ids.at(3)), e.sound3) << "sound 3";
        EXPECT_EQ(audio->getState(ids.at(4)), e.sound4) << "sound 4";
        EXPECT_EQ(ids.count(5) == 1, e.sound5Filed) << "sound 5";
        if (e.sound5Filed) EXPECT_EQ(audio->getState(ids.at(5)), State::Playing);
        EXPECT_EQ(node->played, e.played);
        // Joins the parameters of the items the partner received into one list, in the order they
        // came. The type of the item is not compared here.
        std::vector<std::string> fed;
        for (const ActionParameter& p : partner->fedItems)
            for (const std::string& text : p.parameters) fed.push_back(text);
        EXPECT_EQ(fed, e.partnerFed);
        std::string bubble;
        for (engine::Node* child : node->getChildren())
            if (auto* b = dynamic_cast<SpeechBubble*>(child)) bubble = b->getLabel()->getString();
        EXPECT_EQ(bubble, e.bubbleText);
        // The loop above keeps just the last bubble's text. This count catches a second bubble, or
        // some other child an action left behind.
        EXPECT_EQ(node->getChildrenCount(), e.bubbleText.empty() ? 0u : 1u);

        // The next row starts its own sounds 3 and 4 and expects no sound 5. Without this reset,
        // the number filed by the playSoundEffect row would fail the row after it.
        audio->stopAll();
        IDSSingleton<SoundEffectManager>::ResetForTests();
        scene->removeAllChildren();
    }

    testsupport::TempDir dir;
};

// An instant move that marks when the script went on past the row's action.
const std::string kMarker = itemXml(9, "moveBy", {"0", "7", "0"});

// Builds the table, appends the directChange rows, runs each row through check() and finally holds
// the types seen against the controller's vocabulary, so a new type without a row fails here.
TEST_F(ActionBehaviourTest, everyTypeLeavesItsStateOnTheSteppedClock) {
    const std::string wav = dir.path() + "long.wav";
    // The second parameter is the text the bubble has to show. The row is checked at 0.5 s, while
    // the bubble is still up.
    const std::string say =
        itemXml(1, "showSayDlg", {dir.path() + "bubble.png", "hi there", "", "20", "5", "0,0,0", "3", "10,20"});
    // The row's main sequence does not list items 2 and 3, so they play only through the
    // composite. After 1 s the sequence has done just the first move, (110, 100), and the spawn
    // has done both, (110, 110).
    const std::string twoMoves = itemXml(2, "moveBy", {"1", "10", "0"}) + itemXml(3, "moveBy", {"1", "0", "10"});
    // The target rows differ in how the offset (10, -20) is applied to the partner at (300, 150).
    // moveToTarget adds it as it stands: (310, 130). moveByTarget applies it along the direction
    // of travel, here left and down from (500, 200): (300 - 10, 150 + 20) = (290, 170). In the
    // jumpToTarget row, 2.9 jumps count as 2; three jumps would be past their first peak at 0.25 s
    // and below the 300 asked for.
    std::vector<Row> rows = {
        {"moveBy", itemXml(1, "moveBy", {"1", "50", "20"}), {1}, 1.5, [](Expected& e) { e.x = 150, e.y = 120; }},
        {"moveTo", itemXml(1, "moveTo", {"1", "50", "20"}), {1}, 1.5, [](Expected& e) { e.x = 50, e.y = 20; }},
        {"scaleBy",
         itemXml(1, "scaleBy", {"1", "2", "3"}),
         {1},
         1.5,
         [](Expected& e) { e.scaleX = 1, e.scaleY = 1.5f; }},
        {"scaleTo", itemXml(1, "scaleTo", {"1", "2", "3"}), {1}, 1.5, [](Expected& e) { e.scaleX = 2, e.scaleY = 3; }},
        {"rotateTo", itemXml(1, "rotateTo", {"1", "30"}), {1}, 1.5, [](Expected& e) { e.rotation = 30; }},
        {"rotateBy", itemXml(1, "rotateBy", {"1", "30"}), {1}, 1.5, [](Expected& e) { e.rotation = 40; }},
        {"jumpTo",
         itemXml(1, "jumpTo", {"1", "100", "20", "200", "2"}),
         {1},
         1.5,
         [](Expected& e) { e.x = 100, e.y = 20; },
         100,
         100,
         0,
         0,
         false,
         0.25,
         200},
        {"jumpBy",
         itemXml(1, "jumpBy", {"1", "50", "20", "200", "2"}),
         {1},
         1.5,
         [](Expected& e) { e.x = 150, e.y = 120; },
         100,
         100,
         0,
         0,
         false,
         0.25,
         250},
        {"fadeIn", itemXml(1, "fadeIn", {"1"}), {1}, 1.5, [](Expected& e) { e.opacity = 255; }},
        {"fadeOut", itemXml(1, "fadeOut", {"1"}), {1}, 1.5, [](Expected& e) { e.opacity = 0; }},
        {"waitTime of 1.9 waits 1 s",
         itemXml(1, "waitTime", {"1.9"}) + kMarker,
         {1, 9},
         1.2,
         [](Expected& e) { e.x = 107; }},
        {"playAnimationCallFuncND does not wait",
         itemXml(1, "playAnimationCallFuncND", {"wave", "1"}) + kMarker,
         {1, 9},
         0.2,
         [](Expected& e) {
             // The marker has added its 7 after 0.2 s, although the animation lasts 1 s.
             e.x = 107;
             e.played = {"wave 0 1"};
         }},
        {"playAnimationCallFuncDelay waits for the 1 s animation",
         itemXml(1, "playAnimationCallFuncDelay", {"wave", "0"}) + kMarker,
         {1, 9},
         1.3,
         [](Expected& e) {
             // This shows that the end of the animation lets the script go on, well before the 10
             // s cap.
             e.x = 107;
             e.played = {"wave 0 0"};
         }},
        {"douquCallFuncND",
         itemXml(1, "douquCallFuncND", {"5", "6"}),
         {1},
         0.2,
         [](Expected& e) {
             // The numbers reach the partner as plain text; the script holds no items 5 and 6.
             e.partnerFed = {"5", "6"};
         }},
        {"moveToTarget",
         itemXml(1, "moveToTarget", {"1", "10", "-20"}),
         {1},
         1.5,
         [](Expected& e) { e.x = 310, e.y = 130; },
         500,
         200},
        {"moveByTarget from beyond the partner",
         itemXml(1, "moveByTarget", {"1", "10", "-20"}),
         {1},
         1.5,
         [](Expected& e) { e.x = 290, e.y = 170; },
         500,
         200},
        {"jumpToTarget",
         itemXml(1, "jumpToTarget", {"1", "10", "20", "200", "2.9"}),
         {1},
         1.5,
         [](Expected& e) { e.x = 310, e.y = 170; },
         100,
         100,
         0,
         0,
         false,
         0.25,
         300},
        {"playSoundEffect",
         itemXml(1, "playSoundEffect", {wav, "0", "5"}),
         {1},
         0.2,
         [](Expected& e) { e.sound5Filed = true; }},
        {"stopSoundEffect",
         itemXml(1, "stopSoundEffect", {"3"}),
         {1},
         0.2,
         [](Expected& e) { e.sound3 = State::Stopped; }},
        {"pauseSoundEffect",
         itemXml(1, "pauseSoundEffect", {"3"}),
         {1},
         0.2,
         [](Expected& e) { e.sound3 = State::Paused; }},
        {"resumeSoundEffect",
         itemXml(1, "resumeSoundEffect", {"3"}),
         {1},
         0.2,
         [](Expected& e) { e.sound3 = State::Playing; },
         100,
         100,
         0,
         0,
         true},
        {"stopAllSoundEffect",
         itemXml(1, "stopAllSoundEffect", {}),
         {1},
         0.2,
         [](Expected& e) { e.sound3 = e.sound4 = State::Stopped; }},
        {"pauseAllSoundEffect",
         itemXml(1, "pauseAllSoundEffect", {}),
         {1},
         0.2,
         [](Expected& e) { e.sound3 = e.sound4 = State::Paused; }},
        {"resumeAllSoundEffect",
         itemXml(1, "resumeAllSoundEffect", {}),
         {1},
         0.2,
         [](Expected& e) { e.sound3 = e.sound4 = State::Playing; },
         100,
         100,
         0,
         0,
         true},
        {"sequenceAction: one after the other",
         itemXml(1, "sequenceAction", {"2", "3"}) + twoMoves,
         {1},
         1,
         [](Expected& e) { e.x = 110; }},
        {"spawnAction: all at once",
         itemXml(1, "spawnAction", {"2", "3"}) + twoMoves,
         {1},
         1,
         [](Expected& e) { e.x = 110, e.y = 110; }},
        {"directToTarget", itemXml(1, "directToTarget", {"1"}), {1}, 0.2, [](Expected& e) { e.rotationY = 180; }},
        {"zOrderPriority", itemXml(1, "zOrderPriority", {"1"}), {1}, 0.2, [](Expected& e) { e.z = 1, e.partnerZ = 0; }},
        {"showSayDlg", say, {1}, 0.5, [](Expected& e) { e.bubbleText = "hi there"; }},
    };
    // "directChange" code by code: (code, start rx, start ry) -> (rx, ry).
    struct Facing {
        const char* code;
        float rx, ry, toRx, toRy;
    };
    // Each code but 0 starts from angles it has to change. Code 4 starts with both axes turned and
    // may put back only the first: (180, 180) becomes (0, 180).
    const Facing facings[] = {{"0", 180, 180, 180, 180}, {"1", 0, 180, 0, 0},     {"2", 0, 0, 0, 180},
                              {"3", 180, 0, 0, 0},       {"4", 180, 180, 0, 180}, {"5", 0, 0, 180, 0}};
    for (const Facing& f : facings) {
        // The lambda copies f, so the row keeps its own values after the loop moves on.
        rows.push_back({"directChange",
                        itemXml(1, "directChange", {f.code}),
                        {1},
                        0.2,
                        [f](Expected& e) { e.rotationX = f.toRx, e.rotationY = f.toRy; },
                        100,
                        100,
                        f.rx,
                        f.ry});
    }
    std::vector<std::string> types;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The directChange rows share one name, so the trace adds their code. The 6 is the length
        // of facings, whose rows come last: with 35 rows, row 29 takes facings[0]. Both must
        // change together.
        SCOPED_TRACE(testing::Message() << rows[i].name << (i >= rows.size() - 6 ? " " : "")
                                        << (i >= rows.size() - 6 ? facings[i - (rows.size() - 6)].code : ""));
        check(rows[i]);
        const std::string items = rows[i].items;
        // The type is cut from the XML because some row names carry a remark. The 6 skips type="
        // itself, and the first match is the row's own action since item 1 stands first.
        const size_t at = items.find("type=\"") + 6;
        types.push_back(items.substr(at, items.find('"', at) - at));
    }
    // Every type of the vocabulary has its row.
    for (const std::string& type : ActionController::vocabulary())
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
}

}  // namespace
