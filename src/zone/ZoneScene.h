#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"
#include "src/data/DressData.h"
#include "src/zone/BaseScene.h"
#include "src/zone/ShopBox.h"

class BaseArmature;
class IconDress;
class Indicator;
class UserData;
class ZoneCapture;
class ZoneCheckout;
class ZonePages;
class ZoneTypeBar;
namespace engine {
class Button;
class ListView;
class Node;
class PageView;
class Scene;
class Sprite;
class Text;
}  // namespace engine

// The dress-up zone of the module's own user: the avatar on its background, a row of dress-type
// buttons, pages of dress icons of the chosen type, and the shop box that collects the dresses
// tried on, counts those not owned yet and leads to the checkout, the purchase and the saved
// outfit. The scene wires its parts: the type bar (ZoneTypeBar), the pages (ZonePages), the
// shop box (ShopBox), the try-on rules (TryOnRules), the checkout (ZoneCheckout) and the
// pictures (ZoneCapture). The server data arrives in a fixed chain while a busy indicator blocks
// the scene; a request that fails ends the wait and leaves the scene usable with what it has.
// Replies, downloads and captures that come after the scene was released reach nothing. Engine
// thread only.
class ZoneScene : public BaseScene {
public:
    using TouchType = engine::Widget::TouchEventType;

    // A new scene with a new ZoneScene as its only child; null when the layer cannot be built.
    static engine::Scene* createScene();
    // Autoreleased; null when init fails.
    static ZoneScene* create();

    // Layout, indicator, empty shop box, then the server data chain; false only when the layer's
    // own initialisation fails.
    bool init() override;
    // Leaving the stage notes it for the host (ZoneExits) after the layer's own handler.
    void onExit() override;

    // The chain: whole dress list, paged dress list, user info, user shows, then the avatar, the
    // pages, the worn dresses and the type list.
    void requestNetData();
    void initWidget();
    void initWaitLayer();
    void isShowWaitLayer(bool show);
    void showListBtn();
    void onTouchListBtn(engine::Ref* sender, TouchType type, int fid);
    void showPageDress(int fid);
    void onDragPageViewEvent(engine::Ref* sender, int type);
    void initMyArmature();
    void showArmatureDress();
    void chanceSkin(DressData dress);
    void changeBground(int pid);
    void onTouchDressIcon(IconDress* icon, DressData dress);
    void onTouchScreenCapture(engine::Ref* sender, TouchType type);

    // The shop box: fid -> chosen pid, or -fid when nothing is chosen for the type.
    void initDressToShopBox() { box.reset(); }
    // Files `pid` under the type shown.
    void addDressToShopBox(int pid) { box.add(curFid, pid); }
    void addDressToShopBox(int fid, int pid) { box.add(fid, pid); }
    void cutFidToShopBox(int fid) { box.cut(fid); }
    bool isShopBoxHadPid(int pid) const { return box.hasPid(pid); }
    // An absent fid is entered with 0.
    bool isShopBoxHadFid(int fid) { return box.hasFid(fid); }
    int getShopBoxNum() const { return box.size(); }
    int getBuyDressCount() const { return box.getBuyCount(); }
    void showPriceNode();
    void updateShowBoxBtnState();
    void onTouchShopBox(engine::Ref* sender, TouchType type);
    void onTouchShopBoxSuccessCallBack(std::vector<int> pids);
    void onTouchShopBoxCancleCallBack(std::vector<int> pids);
    void onTouchShopBoxSaveCallBack(std::vector<int> pids);
    // The thumbnail check; no control is bound to it.
    void uploadArmaturePng(engine::Ref* sender, TouchType type);
    bool uploadArmatureCallback();
    // Fetches the own user's info and shows again, then shows what the server holds: the box and
    // the avatar in the saved outfit, the wallet, the shown pages' owned marks.
    void showServerOutfit();
    // The box copied into the own user's dressed-skin map (nothing before the user info came).
    void copyShopBoxToSkin();

    // Read access for the scene's parts, its owner and tests. Node getters may be null when the
    // layout lacks the node; they live as long as the scene.
    const std::map<int, int>& getShopBox() const { return box.entries(); }
    ShopBox& getBox() { return box; }
    int getCurFid() const { return curFid; }
    int getMyUserId() const { return myUserId; }
    // Lives for the process; null until the user info has arrived.
    UserData* getMyUserData() const { return myUserData; }
    BaseArmature* getArmature() const { return armature; }
    Indicator* getWaitLayer() const { return waitLayer; }
    engine::ListView* getListBtn() const { return listBtn; }
    engine::PageView* getPageDress() const { return pageDress; }
    engine::Button* getBtnBuy() const { return btnBuy; }
    engine::Button* getBtnCapture() const { return btnCapture; }
    engine::Button* getBtnBack() const { return btnBack; }
    engine::Node* getNodeBuy() const { return nodeBuy; }
    engine::Text* getLabNum() const { return labNum; }
    engine::Sprite* getSpBg() const { return spBg; }
    // The built icon of the dress last selected on the shown pages, or null.
    IconDress* getSelectedIcon() const;
    // Whether the data chain has run to its end.
    bool isChainDone() const { return chainDone; }
    // Type buttons whose two icon fetches have both answered, failed or not.
    int getTypeIconsAnswered() const;

    // The scene's layout (the icons' is ZonePages::kIconLayout, the checkout's
    // ZoneCheckout::kShopLayout).
    static const char* const kLayout;

protected:
    ZoneScene();
    ~ZoneScene() override;

private:
    // The chain's steps after the first, each started by the one before.
    void onAllDressData();
    void onDressPages();
    void onUserData();
    void onUserShows();
    // A request that will not answer: the wait ends, one line says which.
    void onChainFailed(const char* step, int responseCode);
    void onServerOutfit();
    void showWallet();
    bool owns(int pid) const;
    // Whether the icon of `pid` shows selected when it is built.
    bool showsSelected(int pid);

    // Children of the layout root (or null when the layout lacks them).
    engine::Node* rootNode = nullptr;
    engine::Node* nodeScroll = nullptr;
    engine::Sprite* spBg = nullptr;
    engine::ListView* listBtn = nullptr;
    engine::PageView* pageDress = nullptr;
    engine::Button* btnBuy = nullptr;
    engine::Button* btnCapture = nullptr;
    engine::Button* btnBack = nullptr;
    engine::Node* nodeBuy = nullptr;
    engine::Text* labNum = nullptr;
    // A child of the scene once the user info has arrived.
    BaseArmature* armature = nullptr;
    // A child of the scene from init.
    Indicator* waitLayer = nullptr;
    int myUserId = 0;
    int pageIndex = 1;
    int curFid = 1;
    ShopBox box;
    // Lives for the process (UserDataList); null until the user info has arrived.
    UserData* myUserData = nullptr;
    // The dress last selected on the shown pages (its icon may not be built); 0 when none.
    int selectedPid = 0;
    bool chainDone = false;
    // The parts; made in initWidget, they live as long as the scene.
    std::unique_ptr<ZoneTypeBar> typeBar;
    std::unique_ptr<ZonePages> pages;
    std::unique_ptr<ZoneCheckout> checkout;
    std::unique_ptr<ZoneCapture> capture;
};
