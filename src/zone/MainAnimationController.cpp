/*
 * Builds one row of picture buttons from a table and turns a tap on one into a scene change.
 * showIn moves the layer under its new host first and then asks for the menu, which is built once
 * and travels with the layer afterwards. Each button carries its tag into touchEvent, where the
 * tag alone picks the scene to open.
 */
#include "src/zone/MainAnimationController.h"

#include "engine/app/Director.h"
#include "engine/node/Label.h"
#include "engine/node/Menu.h"
#include "engine/node/MenuItemImage.h"
#include "engine/node/Scene.h"
#include "engine/node/TransitionFade.h"
#include "src/stage/ChatScene.h"
#include "src/stage/SingletonNode.h"
#include "src/zone/ZoneScene.h"
#include "src/zone/ZoneShow.h"

namespace {

const char* const kMenuName = "Menu";
const char* const kLabelName = "testLabel";
constexpr float kFadeSeconds = 0.5f;

struct MenuButton {
    int tag;
    float x;
    const char* picture;
};
// The tag picks the action and x the place, so the order here is not the order on screen: tag 2
// stands leftmost at 50, then tag 1 at 130.
const MenuButton kButtons[] = {
    {1, 130, "icon/village_met_action.png"},
    {2, 50, "icon/village_met_expression.png"},
    {3, 210, "icon/village_met_expression.png"},
    {4, 290, "icon/village_met_expression.png"},
    {5, 370, "ui/zone/huanzhuang_0013_btm_btn_1_01.png"},
};
constexpr float kButtonY = 45;

}  // namespace

bool MainAnimationController::init() { return true; }

void MainAnimationController::showIn(engine::Node* host) {
    SingletonNode::moveTo(this, host, getLocalZOrder(), getName());
    creatTestMenu();
}

void MainAnimationController::creatTestMenu() {
    // Every main scene asks again; the singleton keeps its one menu.
    if (getChildByName(kMenuName)) return;
    engine::Label* label = engine::Label::createWithSystemFont("test", "", 30);
    label->setPosition(400, 600);
    addChild(label, 0, kLabelName);
    std::vector<engine::MenuItemImage*> items;
    for (const MenuButton& button : kButtons) {
        const int tag = button.tag;
        engine::MenuItemImage* item = engine::MenuItemImage::create(
            button.picture, button.picture, [this, tag](engine::Ref* sender) { touchEvent(sender, tag); });
        // A button that cannot be made leaves a gap: the others keep their places, since x comes
        // from the table.
        if (!item) continue;
        item->setTag(tag);
        item->setPosition(button.x, kButtonY);
        items.push_back(item);
    }
    engine::Menu* menu = engine::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    // The check at the top looks for this name; under another one, each showIn would add a second
    // label and menu.
    addChild(menu, 5, kMenuName);
}

void MainAnimationController::touchEvent(engine::Ref*, int tag) {
    engine::Director* director = engine::Director::getInstance();
    switch (tag) {
        case 2:
            // The director is called only with a scene in hand; when none could be made, the
            // current one stays.
            if (engine::Scene* chat = ChatScene::createScene(kTestUserId, kTestUserId))
                director->replaceScene(engine::TransitionFade::create(kFadeSeconds, chat));
            break;
        case 1:
            if (engine::Scene* show = ZoneShow::createScene(kTestUserId)) director->replaceScene(show);
            break;
        case 4:
        case 5:
            if (engine::Scene* zone = ZoneScene::createScene())
                director->replaceScene(engine::TransitionFade::create(kFadeSeconds, zone));
            break;
        default: break;
    }
}
