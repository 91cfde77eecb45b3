/*
 * Holds the tables of layouts, pictures, language keys and script actions that packaged content
 * has to provide, plus two small lookups on them. Each table is a function-local static, built on
 * the first call and handed out by const reference, so references and pointers into it stay valid
 * while the program runs. PreviewMaker walks layouts() to know what to draw, and ScriptChecker
 * judges script items by action().
 */
#include "content/SceneNeeds.h"

namespace content {

namespace {

using Kind = engine::LayoutNodeData::Kind;

// Shared by the normal and the small tile, so both layouts must offer the same names and kinds.
// The kind counts, not the prefix: "SpRed" is asked for as an ImageView although the other "Sp"
// names are sprites.
std::vector<NodeNeed> dressIconNodes() {
    return {
        {"SpIcon", Kind::Sprite},     {"SpSale", Kind::Sprite},    {"SpDay", Kind::Sprite},
        {"SpDayIsHad", Kind::Sprite}, {"ImgBg", Kind::ImageView},  {"ImgBgYellow", Kind::ImageView},
        {"SpRed", Kind::ImageView},   {"LabName", Kind::Text},     {"LabCharm", Kind::Text},
        {"LabDay", Kind::Text},       {"LabDayIsHad", Kind::Text}, {"LabForver", Kind::Text},
        {"LabHad", Kind::Text},
    };
}

}  // namespace

// Paths join node names with '/' from the layout's root, and a parent is listed ahead of its
// children, as "NodeScroll" is before "NodeScroll/ListBtn". Names are matched as spelled, so
// "backgorund" in ShareLayer and "background" in ShopLayer are different names and have to agree
// with their layout files.
const std::vector<LayoutNeed>& SceneNeeds::layouts() {
    static const std::vector<LayoutNeed> kLayouts = {
        {"csb/ZoneScene/ZoneScene.csb",
         {
             {"NodeScroll", Kind::Node},
             {"SpBg", Kind::Sprite},
             {"BtnBack", Kind::Button},
             {"NodeRole", Kind::Node},
             {"LabMoney", Kind::Text},
             {"NodeScroll/ListBtn", Kind::ListView},
             {"NodeScroll/PageDress", Kind::PageView},
             {"NodeScroll/BtnBuy", Kind::Button},
             {"NodeScroll/BtnCapture", Kind::Button},
             {"NodeScroll/NodeBuy", Kind::Node},
             {"NodeScroll/NodeBuy/LabNum", Kind::Text},
         }},
        {"csb/Common/DressIcon.csb", dressIconNodes()},
        {"csb/Common/DressIconSmall.csb", dressIconNodes()},
        {"csb/PopLayer/ShopLayer.csb",
         {
             {"background", Kind::ImageView},
             {"background/tip", Kind::Text},
             {"background/charm", Kind::Text},
             {"background/price", Kind::Text},
             {"background/cancel", Kind::Button},
             {"background/buy", Kind::Button},
         }},
        {"csb/PopLayer/ShareLayer.csb",
         {
             {"backgorund", Kind::ImageView},
             {"backgorund/photo", Kind::ImageView},
             {"backgorund/photo_2", Kind::ImageView},
             {"backgorund/qq", Kind::Button},
             {"backgorund/weixin", Kind::Button},
             {"backgorund/weibo", Kind::Button},
             {"backgorund/cancel", Kind::Button},
         }},
    };
    return kLayouts;
}

// Paths are relative, without the folder that holds them, so a user of the list has to add or
// search that folder.
const std::vector<std::string>& SceneNeeds::pictures() {
    static const std::vector<std::string> kPictures = {
        "icon/rotate.png",
        "icon/kubi_icon.png",
        "icon/diamond_icon.png",
        "icon/lolipop_icon.png",
        "ui/common/icon_bigdia.png",
        "ui/bg_01.png",
        "ui/zone/huanzhuang_0015_top_btn_1_01.png",
        "icon/village_met_action.png",
        "icon/village_met_expression.png",
        "ui/zone/huanzhuang_0013_btm_btn_1_01.png",
    };
    return kPictures;
}

// Keys alone, without texts: the list says which entries must exist, not what they say.
const std::vector<std::string>& SceneNeeds::languageKeys() {
    static const std::vector<std::string> kKeys = {"buy", "save", "shop_str_1", "shop_str_2", "shop_str_3"};
    return kKeys;
}

// Each row gives the type, the parameter count, whether that count is a minimum, and whether the
// parameters are item ids. So "moveTo" takes exactly 3, while "sequenceAction" takes 1 or more
// ids. The three rows with ids are the links ScriptChecker follows in its search for cycles; a new
// type that refers to other items needs that flag, or its links go unchecked.
const std::vector<ActionNeed>& SceneNeeds::actions() {
    static const std::vector<ActionNeed> kActions = {
        {"moveBy", 3, false, false},
        {"moveTo", 3, false, false},
        {"scaleBy", 3, false, false},
        {"scaleTo", 3, false, false},
        {"rotateTo", 2, false, false},
        {"rotateBy", 2, false, false},
        {"jumpTo", 5, false, false},
        {"jumpBy", 5, false, false},
        {"fadeIn", 1, false, false},
        {"fadeOut", 1, false, false},
        {"waitTime", 1, false, false},
        {"playAnimationCallFuncND", 2, false, false},
        {"playAnimationCallFuncDelay", 2, false, false},
        {"douquCallFuncND", 1, true, true},
        {"moveToTarget", 3, false, false},
        {"moveByTarget", 3, false, false},
        {"jumpToTarget", 5, false, false},
        {"playSoundEffect", 3, false, false},
        {"stopSoundEffect", 1, false, false},
        {"pauseSoundEffect", 1, false, false},
        {"resumeSoundEffect", 1, false, false},
        {"stopAllSoundEffect", 0, false, false},
        {"pauseAllSoundEffect", 0, false, false},
        {"resumeAllSoundEffect", 0, false, false},
        {"sequenceAction", 1, true, true},
        {"spawnAction", 1, true, true},
        {"directToTarget", 1, false, false},
        {"directChange", 1, false, false},
        {"zOrderPriority", 1, false, false},
        {"showSayDlg", 8, false, false},
    };
    return kActions;
}

// Compares the whole name, case included, and answers null for an unknown type, so callers must
// test the result. The pointer leads into the static table and must not be deleted.
const ActionNeed* SceneNeeds::action(const std::string& type) {
    for (const ActionNeed& a : actions())
        if (a.type == type) return &a;
    return nullptr;
}

const char* SceneNeeds::kindName(Kind kind) {
    // There is no default case, which lets a compiler warn when a new kind is added without a
    // name. Panel and ScrollView are covered although no layout above asks for them.
    switch (kind) {
        case Kind::Node: return "Node";
        case Kind::Sprite: return "Sprite";
        case Kind::ImageView: return "ImageView";
        case Kind::Button: return "Button";
        case Kind::Text: return "Text";
        case Kind::Panel: return "Panel";
        case Kind::ListView: return "ListView";
        case Kind::PageView: return "PageView";
        case Kind::ScrollView: return "ScrollView";
    }
    // Reached just by a value outside the listed kinds; the text keeps the result printable.
    return "?";
}

}  // namespace content
