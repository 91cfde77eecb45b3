#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"
#include "src/data/DressData.h"
#include "src/zone/BaseScene.h"

class BaseArmature;
class IconDress;
class Indicator;
class UserData;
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
// outfit. The server data arrives in a fixed chain while a busy indicator blocks the scene; a
// request that fails ends the wait and leaves the scene usable with what it has. Replies,
// downloads and captures that come after the scene was released reach nothing. Engine thread
// only.
class ZoneScene : public BaseScene {
public:
    using TouchType = engine::Widget::TouchEventType;

    // Dress types with rules of their own.
    static constexpr int kPackageFid = 9;
    static constexpr int kBackgroundFid = 10;
    static constexpr int kOnePieceFid = 4;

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
    void initDressToShopBox();
    void addDressToShopBox(int pid);
    void addDressToShopBox(int fid, int pid);
    void cutFidToShopBox(int fid);
    bool isShopBoxHadPid(int pid) const;
    // An absent fid is entered with 0.
    bool isShopBoxHadFid(int fid);
    int getShopBoxNum() const { return static_cast<int>(shopBox.size()); }
    int getBuyDressCount() const { return buyDressCount; }
    void showPriceNode();
    void updateShowBoxBtnState();
    void onTouchShopBox(engine::Ref* sender, TouchType type);
    void onTouchShopBoxSuccessCallBack(std::vector<int> pids);
    void onTouchShopBoxCancleCallBack(std::vector<int> pids);
    void onTouchShopBoxSaveCallBack(std::vector<int> pids);
    // The thumbnail check; no control is bound to it.
    void uploadArmaturePng(engine::Ref* sender, TouchType type);
    bool uploadArmatureCallback();

    // Read access for the scene's owner and tests. Node getters may be null when the layout
    // lacks the node; they live as long as the scene.
    const std::map<int, int>& getShopBox() const { return shopBox; }
    int getCurFid() const { return curFid; }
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
    IconDress* getSelectedIcon() const { return selectedIcon; }
    // Whether the data chain has run to its end.
    bool isChainDone() const { return chainDone; }
    // Type buttons whose two icon fetches have both answered, failed or not.
    int getTypeIconsAnswered() const { return typeIconsAnswered; }

    static const char* const kLayout;
    static const char* const kIconLayout;
    static const char* const kShopLayout;

protected:
    ZoneScene() = default;
    ~ZoneScene() override = default;

private:
    // The chain's steps after the first, each started by the one before.
    void onAllDressData();
    void onDressPages();
    void onUserData();
    void onUserShows();
    // A request that will not answer: the wait ends, one line says which.
    void onChainFailed(const char* step, int responseCode);
    // The type button of `fid` once both its icons have answered.
    void showTypeIcons(engine::Button* button, int fid);
    // One dress icon's picture download, a child of the icon.
    void queueIconDownload(IconDress* icon, const DressData& dress);
    // Opens the checkout with `pids` under the language key `titleKey`.
    void openShopWindow(const std::vector<int>& pids, const std::string& titleKey);
    // The box copied into the dressed-skin map of the own user.
    void copyShopBoxToSkin();
    // The values of the box that are 0 or more, in ascending fid.
    std::vector<int> shopBoxIdsFromZero() const;
    bool owns(int pid) const;
    // The shop box of a package member or a worn dress: an empty record (pid 0) never enters.
    void dressPackageMember(const DressData& member);
    void restoreWornDresses();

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
    int typeIconsAnswered = 0;
    std::map<int, int> shopBox;
    int buyDressCount = 0;
    // Lives for the process (UserDataList); null until the user info has arrived.
    UserData* myUserData = nullptr;
    // An icon on the shown pages, or null; its pages are children of pageDress.
    IconDress* selectedIcon = nullptr;
    bool chainDone = false;
};
