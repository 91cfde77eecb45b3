/*
 * Builds the animation scripts as data and turns them into XML. Each script function fills a
 * Script with a main sequence of ids and the items behind them; scripts() gathers them under their
 * file paths, and toXml() writes one out in the form ScriptChecker reads. Items missing from a
 * main sequence are reached through another item that lists their ids, such as a
 * "douquCallFuncND", "sequenceAction" or "spawnAction". Parameters are text and go by position, so
 * their order and number must fit the action type.
 */
#include "content/ScriptMaker.h"

#include <tinyxml2.h>

namespace content {

namespace {

// Picture of each speech bubble, used by say() and by the bubble fall() builds itself.
const char* kBubble = "ui/chat/say_bubble.png";

// Leaving out `parameters` gives an item without any; ids are not checked here, so each script has
// to keep its own unique.
ScriptItem item(int id, const char* type, const char* name, std::vector<std::string> parameters = {}) {
    return ScriptItem{id, type, name, std::move(parameters)};
}

// A speech bubble over the head for `seconds`.
ScriptItem say(int id, const char* text, const char* seconds) {
    // Fills all eight parameters "showSayDlg" requires, the empty third one included; dropping it
    // would shift the rest and break the count.
    return item(id, "showSayDlg", "say", {kBubble, text, "", "28", "8", "70,40,60", seconds, "250,420"});
}

// The smallest script: one item, and a main sequence that names it.
Script standby() { return {{1}, {item(1, "playAnimationCallFuncND", "standby loop", {"standby", "1"})}}; }

// Turns to the partner, greets, and the partner greets back.
Script hello() {
    Script s;
    // Items 10 to 14 are left out on purpose: they belong to the partner and are reached through
    // item 5, which lists them in order. Naming them here as well would make them part of the main
    // avatar's own run.
    s.mainSequence = {1, 2, 3, 4, 5, 6, 7, 8};
    s.items = {
        item(1, "directToTarget", "face partner", {"1"}),
        item(2, "playSoundEffect", "hello sound", {"sound/hello.wav", "0", "1"}),
        say(3, "你好呀！", "2"),
        item(4, "playAnimationCallFuncDelay", "wave and wait", {"wave", "0"}),
        item(5, "douquCallFuncND", "partner answers", {"10", "11", "12", "13", "14"}),
        item(6, "waitTime", "let the partner answer", {"3"}),
        item(7, "playAnimationCallFuncND", "back to standby", {"standby", "1"}),
        item(8, "directChange", "face the front", {"1"}),
        item(10, "directToTarget", "partner faces me", {"1"}),
        say(11, "嗨！", "2"),
        item(12, "playAnimationCallFuncDelay", "partner waves", {"wave", "0"}),
        item(13, "playAnimationCallFuncND", "partner standby", {"standby", "1"}),
        item(14, "directChange", "partner faces the front", {"1"}),
    };
    return s;
}

// Jumps on the spot, hops over to the partner and back; the partner cheers.
Script jump() {
    Script s;
    // Item 4 goes to the partner, so item 7 has to bring the avatar back to a fixed place. Its
    // 260, 950 is the same spot swap() walks home to, and the two should be changed together.
    s.mainSequence = {1, 2, 3, 4, 5, 6, 7, 8};
    s.items = {
        item(1, "playSoundEffect", "jump sound", {"sound/jump.wav", "0", "2"}),
        item(2, "playAnimationCallFuncND", "jump pose", {"jump", "0"}),
        item(3, "jumpBy", "jump on the spot", {"1.25", "0", "0", "90", "1"}),
        item(4, "jumpToTarget", "hop to the partner", {"0.8", "-90", "0", "120", "1"}),
        item(5, "douquCallFuncND", "partner cheers", {"10", "11"}),
        item(6, "waitTime", "a moment together", {"1"}),
        item(7, "jumpTo", "hop home", {"0.8", "260", "950", "100", "1"}),
        item(8, "playAnimationCallFuncND", "back to standby", {"standby", "1"}),
        item(10, "playAnimationCallFuncDelay", "partner cheer", {"cheer", "0"}),
        item(11, "playAnimationCallFuncND", "partner standby", {"standby", "1"}),
    };
    return s;
}

// Both walk to each other's place, the first one a step further, and both walk home again.
Script swap() {
    Script s;
    // Items 6 and 7 are missing because item 5 runs them as its sequence. The partner's items 20
    // to 23 hang on items 3 and 11, which share 20 (walk) and 22 (standby) and differ in the
    // middle: 21 goes to the other's place, 23 goes home. Sharing is allowed, as neither leads
    // back to the item that lists it.
    s.mainSequence = {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14};
    // The avatars have different homes, 260, 950 for the first and 495, 950 for the partner. Items
    // 1 and 14 belong together: the first raises the avatar's order to 1 and the last puts it back
    // to 0.
    s.items = {
        item(1, "zOrderPriority", "in front", {"1"}),
        item(2, "playAnimationCallFuncND", "walk", {"walk", "1"}),
        item(3, "douquCallFuncND", "partner walks over", {"20", "21", "22"}),
        item(4, "moveToTarget", "to the partner's place", {"1.5", "0", "0"}),
        item(5, "sequenceAction", "turn round and look", {"6", "7"}),
        item(6, "directChange", "turn round", {"2"}),
        item(7, "waitTime", "look", {"1"}),
        item(8, "moveByTarget", "a step past", {"0.5", "40", "0"}),
        item(9, "moveBy", "step back", {"0.5", "-40", "0"}),
        item(10, "directChange", "face the front", {"1"}),
        item(11, "douquCallFuncND", "partner walks home", {"20", "23", "22"}),
        item(12, "moveTo", "walk home", {"1.5", "260", "950"}),
        item(13, "playAnimationCallFuncND", "standby", {"standby", "1"}),
        item(14, "zOrderPriority", "behind again", {"0"}),
        item(20, "playAnimationCallFuncND", "partner walk", {"walk", "1"}),
        item(21, "moveToTarget", "partner to my place", {"1.5", "0", "0"}),
        item(22, "playAnimationCallFuncND", "partner standby", {"standby", "1"}),
        item(23, "moveTo", "partner home", {"1.5", "495", "950"}),
    };
    return s;
}

// Spins round, grows and turns, then settles.
Script spin() {
    Script s;
    // Items 4 and 5 run under the spawn in item 3, and 7 and 8 under the one in item 6, so each
    // pair counts as a single step here.
    s.mainSequence = {1, 2, 3, 6, 9};
    // Items 4 and 5 change size and angle by an amount, while 7 and 8 go to fixed values, 0.6 and
    // 0. The ending therefore does not depend on undoing the first pair exactly.
    s.items = {
        item(1, "playSoundEffect", "whoosh", {"sound/spin.wav", "0", "3"}),
        item(2, "playAnimationCallFuncDelay", "turn", {"turn", "0"}),
        item(3, "spawnAction", "grow and roll", {"4", "5"}),
        item(4, "scaleBy", "grow", {"0.5", "1.2", "1.2"}),
        item(5, "rotateBy", "roll", {"0.5", "360"}),
        item(6, "spawnAction", "settle", {"7", "8"}),
        item(7, "scaleTo", "stage size", {"0.5", "0.6", "0.6"}),
        item(8, "rotateTo", "upright", {"0.5", "0"}),
        item(9, "playAnimationCallFuncND", "standby", {"standby", "1"}),
    };
    return s;
}

// Trips and falls, the partner calls out; fades away and comes back standing.
Script fall() {
    Script s;
    // The order of 5, 6 and 7 matters: the avatar changes to standby between fading out and fading
    // in, so the switch of pose is not seen.
    s.mainSequence = {1, 2, 3, 4, 5, 6, 7};
    // Item 10 is written out in full because say() fixes the text colour at 70,40,60 and this call
    // uses 200,40,40.
    s.items = {
        item(1, "playSoundEffect", "thud", {"sound/fall.wav", "0", "4"}),
        item(2, "playAnimationCallFuncDelay", "fall", {"fall", "0"}),
        item(3, "douquCallFuncND", "partner calls out", {"10", "11"}),
        item(4, "waitTime", "lie a moment", {"1"}),
        item(5, "fadeOut", "fade away", {"0.6"}),
        item(6, "playAnimationCallFuncND", "stand up", {"standby", "1"}),
        item(7, "fadeIn", "come back", {"0.6"}),
        item(10, "showSayDlg", "call out", {kBubble, "小心！", "", "28", "8", "200,40,40", "1.5", "250,420"}),
        item(11, "playAnimationCallFuncND", "partner waves", {"wave", "0"}),
    };
    return s;
}

// Music and dancing: every sound control of the scripts.
Script music() {
    Script s;
    // All sixteen items are in the main sequence, as nothing here is handed to the partner or
    // grouped.
    s.mainSequence = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The last parameter of "playSoundEffect" is the number the other controls refer to: the music
    // starts as 5, and items 4, 7 and 14 pause, resume and stop 5. The cheer uses 6, so those do
    // not touch it. The numbers 1 to 4 are taken by the sounds of the other scripts.
    s.items = {
        item(1, "playSoundEffect", "music", {"sound/music.wav", "1", "5"}),
        item(2, "playAnimationCallFuncND", "dance", {"cheer", "1"}),
        item(3, "waitTime", "dance", {"2"}),
        item(4, "pauseSoundEffect", "pause the music", {"5"}),
        say(5, "嘘……", "1"),
        item(6, "waitTime", "quiet", {"1"}),
        item(7, "resumeSoundEffect", "music again", {"5"}),
        item(8, "playSoundEffect", "cheer", {"sound/cheer.wav", "0", "6"}),
        item(9, "waitTime", "dance", {"1"}),
        item(10, "pauseAllSoundEffect", "all quiet", {}),
        item(11, "waitTime", "quiet", {"1"}),
        item(12, "resumeAllSoundEffect", "all again", {}),
        item(13, "waitTime", "dance", {"1"}),
        item(14, "stopSoundEffect", "music off", {"5"}),
        item(15, "stopAllSoundEffect", "silence", {}),
        item(16, "playAnimationCallFuncND", "standby", {"standby", "1"}),
    };
    return s;
}

}  // namespace

// Builds the whole map anew on each call. A new script function has no effect until it gets an
// entry here, and its path must be unique, since a map keeps one value per key.
std::map<std::string, Script> ScriptMaker::scripts() {
    const std::string folder = "AnimatonData/animationconfig/";
    return {
        {folder + "standby.xml", standby()},  {folder + "chat_hello.xml", hello()}, {folder + "chat_jump.xml", jump()},
        {folder + "chat_swap.xml", swap()},   {folder + "chat_spin.xml", spin()},   {folder + "chat_fall.xml", fall()},
        {folder + "chat_music.xml", music()},
    };
}

std::string ScriptMaker::toXml(const Script& script) {
    // The document owns the elements created from it, so none is deleted by hand, but each has to
    // be inserted to appear in the output.
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("data");
    root->SetAttribute("roleID", "");
    root->SetAttribute("roleName", "");
    doc.InsertEndChild(root);
    // Written with this spelling because readers look the tag up by name; ScriptChecker compares
    // against the same letters.
    tinyxml2::XMLElement* main = doc.NewElement("mainSequnce");
    root->InsertEndChild(main);
    // Ids are written in playing order, one element each, and an id may appear more than once.
    for (int id : script.mainSequence) {
        tinyxml2::XMLElement* p = doc.NewElement("parameter");
        p->SetAttribute("par", id);
        main->InsertEndChild(p);
    }
    tinyxml2::XMLElement* actions = doc.NewElement("actions");
    root->InsertEndChild(actions);
    for (const ScriptItem& i : script.items) {
        tinyxml2::XMLElement* e = doc.NewElement("item");
        e->SetAttribute("id", i.id);
        e->SetAttribute("type", i.type.c_str());
        e->SetAttribute("name", i.name.c_str());
        // Empty values are written too, as par="", because a reader counts the elements and takes
        // them by position.
        for (const std::string& value : i.parameters) {
            tinyxml2::XMLElement* p = doc.NewElement("parameter");
            p->SetAttribute("par", value.c_str());
            e->InsertEndChild(p);
        }
        actions->InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // Copies the text into the returned string before the printer, which owns the buffer, goes
    // away.
    return printer.CStr();
}

// Names each file the "playSoundEffect" items above use, once. A script that plays a new sound
// needs its file added here, as the list is not derived from the items.
std::vector<std::string> ScriptMaker::soundFiles() {
    return {"sound/hello.wav", "sound/jump.wav",  "sound/spin.wav",
            "sound/fall.wav",  "sound/music.wav", "sound/cheer.wav"};
}

}  // namespace content
