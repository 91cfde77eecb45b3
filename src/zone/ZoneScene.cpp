/*
 * Builds the dress-up screen and passes data and taps between its parts. Server data comes first,
 * each request started by the success callback of the one before, and the avatar and pages are
 * made only after the last has answered. From then on the shop box holds the state: a tap on an
 * icon goes through the try-on rules, whose outcome is written to the avatar, the icons, the box
 * and the buy button in that order. The box asks the scene whether a pid is owned, and the answer
 * is no until the user info is in. Whatever changes the box must call updateShowBoxBtnState
 * afterwards, or the price and count on screen stay old.
 */
#include "src/zone/ZoneScene.h"

#include <cstdio>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/node/TransitionCrossFade.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/DressType.h"
#include "src/data/DressTypeData.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/WornOutfit.h"
#include "src/data/ZoneData.h"
#include "src/popup/IconDress.h"
#include "src/popup/Indicator.h"
#include "src/resource/DataBase.h"
#include "src/tools/ToolManager.h"
#include "src/zone/BackGround.h"
#include "src/zone/TryOnRules.h"
#include "src/zone/ZoneCapture.h"
#include "src/zone/ZoneCheckout.h"
#include "src/zone/ZoneExits.h"
#include "src/zone/ZoneLookUp.h"
#include "src/zone/ZonePages.h"
#include "src/zone/ZoneTypeBar.h"

const char* const ZoneScene::kLayout = "csb/ZoneScene/ZoneScene.csb";

namespace {

const char* const kArmatureName = "FirstArmature";
const char* const kPriceName = "costPrice";
constexpr float kBackFadeSeconds = 0.5f;
// The busy layer's order, 100, puts it above the avatar (2) and the price badge (10), so it covers
// both while a request runs.
constexpr int kWaitLayerZ = 100;
constexpr int kArmatureZ = 2;
constexpr int kPriceZ = 10;
constexpr float kPriceX = 120, kPriceY = 40;

}  // namespace

// ---- creation and leaving ----------------------------------------------------------------

ZoneScene::ZoneScene() : box([this](int pid) { return owns(pid); }) {}

// Defaulted here and not in the header, because the header only forward-declares the parts and a
// unique_ptr needs the complete type to delete what it holds.
ZoneScene::~ZoneScene() = default;

engine::Scene* ZoneScene::createScene() {
    // The layer is made before the scene, so a failed init returns null without leaving an empty
    // scene behind.
    ZoneScene* layer = create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

ZoneScene* ZoneScene::create() {
    auto* zone = new ZoneScene();
    return engine::created(zone, zone->init());
}

// The order matters: initWidget finds the nodes and makes the parts that the later steps use, and
// hands curFid to the type bar, so curFid is set before it. The data request goes last, when its
// callbacks have everything they touch.
bool ZoneScene::init() {
    if (!BaseScene::init()) return false;
    myUserId = UserDataList::GetInstance()->getMyUserId();
    pageIndex = 1;
    curFid = 1;
    initWidget();
    initWaitLayer();
    updateShowBoxBtnState();
    initDressToShopBox();
    requestNetData();
    return true;
}

void ZoneScene::onExit() {
    BaseScene::onExit();
    ZoneExits::GetInstance()->notifyShopSceneLeft();
}

// ---- layout and indicator ----------------------------------------------------------------

void ZoneScene::initWidget() {
    rootNode = engine::LayoutLoader::createNode(kLayout);
    if (rootNode) {
        addChild(rootNode);
    } else {
        engine::log("zone: layout %s cannot be loaded", kLayout);
    }
    // Each parent is looked up before its children: NodeScroll before the list, pages and buttons,
    // NodeBuy before LabNum. A node the layout lacks stays null, which is why the uses below test
    // for it.
    nodeScroll = ZoneLookUp::child<engine::Node>(rootNode, "NodeScroll", kLayout);
    spBg = ZoneLookUp::child<engine::Sprite>(rootNode, "SpBg", kLayout);
    btnBack = ZoneLookUp::child<engine::Button>(rootNode, "BtnBack", kLayout);
    listBtn = ZoneLookUp::child<engine::ListView>(nodeScroll, "ListBtn", kLayout);
    pageDress = ZoneLookUp::child<engine::PageView>(nodeScroll, "PageDress", kLayout);
    btnBuy = ZoneLookUp::child<engine::Button>(nodeScroll, "BtnBuy", kLayout);
    btnCapture = ZoneLookUp::child<engine::Button>(nodeScroll, "BtnCapture", kLayout);
    nodeBuy = ZoneLookUp::child<engine::Node>(nodeScroll, "NodeBuy", kLayout);
    labNum = ZoneLookUp::child<engine::Text>(nodeBuy, "LabNum", kLayout);

    typeBar = std::make_unique<ZoneTypeBar>(
        this, listBtn, [this](engine::Ref* s, TouchType t, int fid) { onTouchListBtn(s, t, fid); }, curFid);
    pages = std::make_unique<ZonePages>(
        pageDress, [this](IconDress* icon, const DressData& dress) { onTouchDressIcon(icon, dress); },
        [this](int pid) { return showsSelected(pid); });
    checkout = std::make_unique<ZoneCheckout>(*this);
    // The function given to the capture copies the box into the user's skin map before it answers,
    // so the map matches what is tried on by the time the capture goes on.
    capture = std::make_unique<ZoneCapture>(this, myUserId, [this] {
        copyShopBoxToSkin();
        return box.fromZero();
    });

    // The pages follow the view's current page, however it changed (a swipe, or set directly).
    schedule([this](float) { pages->follow(); }, "zonePagesNear");
    if (pageDress) {
        pageDress->addEventListener([this](engine::Ref* sender, engine::PageView::EventType type) {
            onDragPageViewEvent(sender, static_cast<int>(type));
        });
    }
    if (btnBuy) btnBuy->addTouchEventListener([this](engine::Ref* s, TouchType t) { onTouchShopBox(s, t); });
    if (btnCapture) {
        btnCapture->addTouchEventListener([this](engine::Ref* s, TouchType t) { onTouchScreenCapture(s, t); });
    }
    if (btnBack) {
        btnBack->addClickEventListener([](engine::Ref*) {
            // When no idle scene is made, the tap does nothing and the zone stays on stage.
            if (engine::Scene* idle = ZoneExits::GetInstance()->makeIdleScene()) {
                engine::Director::getInstance()->replaceScene(
                    engine::TransitionCrossFade::create(kBackFadeSeconds, idle));
            }
        });
    }
}

void ZoneScene::initWaitLayer() {
    waitLayer = Indicator::create();
    if (!waitLayer) return;
    waitLayer->setLayerConentSize(engine::Size(720, 620));
    addChild(waitLayer, kWaitLayerZ);
    waitLayer->setAnchorPoint(engine::Vec2(0, 0));
    waitLayer->setPosition(0, -340);
    isShowWaitLayer(false);
}

void ZoneScene::isShowWaitLayer(bool show) {
    if (!waitLayer) return;
    // Visibility and touch are switched together, so that the hidden layer does not go on taking
    // touches meant for the zone.
    waitLayer->setVisible(show);
    waitLayer->setTouchEnabled(show);
}

// ---- the server data chain ---------------------------------------------------------------

void ZoneScene::requestNetData() {
    isShowWaitLayer(true);
    // The callbacks hold a weak reference instead of this, and test it before each use: the scene
    // may be released before the reply comes. The other requests in this class follow the same
    // pattern.
    engine::WeakRef<ZoneScene> self(this);
    ZoneData::GetInstance()->updateAllDressData(
        [self] {
            if (self) self->onAllDressData();
        },
        [self](int code) {
            if (self) self->onChainFailed("whole dress list", code);
        });
}

void ZoneScene::onAllDressData() {
    engine::WeakRef<ZoneScene> self(this);
    // pageIndex keeps the 1 that init gives it, so this request and the one for a tapped type both
    // ask with 1; only the fid differs.
    ZoneData::GetInstance()->updateDressPagsData(
        myUserId, pageIndex, curFid,
        [self] {
            if (self) self->onDressPages();
        },
        [self](int code) {
            if (self) self->onChainFailed("dress list", code);
        });
}

void ZoneScene::onDressPages() {
    engine::WeakRef<ZoneScene> self(this);
    UserDataList::GetInstance()->updateUserData(
        myUserId,
        [self] {
            if (self) self->onUserData();
        },
        [self](int code) {
            if (self) self->onChainFailed("user info", code);
        });
}

void ZoneScene::onUserData() {
    // From here owns can answer yes and the wallet has data to show; the pointer is taken only
    // once the info has arrived.
    myUserData = UserDataList::GetInstance()->getMyUserData();
    engine::WeakRef<ZoneScene> self(this);
    UserDataList::GetInstance()->updateUserShows(
        myUserId,
        [self] {
            if (self) self->onUserShows();
        },
        [self](int code) {
            if (self) self->onChainFailed("user shows", code);
        });
}

void ZoneScene::onUserShows() {
    // The avatar must exist before showArmatureDress puts the worn dresses on it. showListBtn only
    // starts a request, so chainDone turns true and the wait ends while the type list may still be
    // on its way.
    initMyArmature();
    showPageDress(curFid);
    showArmatureDress();
    showListBtn();
    chainDone = true;
    isShowWaitLayer(false);
}

// The steps after the failed one do not run and chainDone stays as it was. If the user info fails
// in the first chain, for example, there is no avatar, no page of icons and no type list. A failed
// request for a tapped type ends here too.
void ZoneScene::onChainFailed(const char* step, int responseCode) {
    engine::log("zone: the %s did not arrive (%d); the zone stays as it is", step, responseCode);
    isShowWaitLayer(false);
}

// ---- avatar and worn dresses -------------------------------------------------------------

void ZoneScene::initMyArmature() {
    // The old avatar is found by its name and removed first, so a second call does not leave two
    // on stage.
    if (engine::Node* old = getChildByName(kArmatureName)) removeChild(old);
    armature = BaseArmature::create(myUserData ? myUserData->getSex() : std::string());
    // NodeRole only lends its position; the avatar itself becomes a child of the scene, not of
    // that node.
    if (engine::Node* role = ZoneLookUp::child<engine::Node>(rootNode, "NodeRole", kLayout)) {
        armature->setPosition(role->getPosition());
    }
    addChild(armature, kArmatureZ, kArmatureName);
    armature->playStandyAnimation();
    showWallet();
}

void ZoneScene::showWallet() {
    if (auto* money = ZoneLookUp::child<engine::Text>(rootNode, "LabMoney", kLayout)) {
        const MKUserData wallet = myUserData ? myUserData->getUserData() : MKUserData();
        // The fixed text takes 28 characters and three 32-bit numbers at most 11 each, 61 in all,
        // so 512 cannot be overrun.
        char text[512];
        std::snprintf(text, sizeof text, "gold:%d \n diamond:%d \n lollipop:%d", wallet.gold, wallet.diamond,
                      wallet.lollipop);
        money->setString(text);
    }
}

void ZoneScene::showArmatureDress() {
    if (!myUserData) return;
    for (const MKUserShow& show : WornOutfit::dress(*myUserData, armature)) {
        // A background goes behind the avatar and not onto it, so it is sent to changeBground and
        // gets no entry in the box here.
        if (show.fid == DressType::kBackgroundFid) {
            changeBground(show.pid);
        } else {
            // Worn, so owned: entered without counting.
            box.set(show.fid, show.pid);
        }
    }
}

void ZoneScene::showServerOutfit() {
    engine::WeakRef<ZoneScene> self(this);
    // One handler serves both requests below. It only logs, since no busy layer was shown for this
    // refresh and there is no wait to end.
    auto failed = [self](int code) {
        if (self) engine::log("zone: the user's data did not arrive (%d); the zone stays as it is", code);
    };
    UserDataList::GetInstance()->updateUserData(
        myUserId,
        [self, failed] {
            if (!self) return;
            UserDataList::GetInstance()->updateUserShows(
                self->myUserId,
                [self] {
                    if (self) self->onServerOutfit();
                },
                failed);
        },
        failed);
}

void ZoneScene::onServerOutfit() {
    myUserData = UserDataList::GetInstance()->getMyUserData();
    // The box and the avatar are emptied before the saved outfit goes in, or dresses that were
    // only tried on would stay. The pages are shown after the box is filled, because the selected
    // marks are read from it, and the button state comes last, when the count is final.
    box.reset();
    if (armature) armature->undressAllSkin();
    showArmatureDress();
    showWallet();
    // The icons' owned marks are fixed when they are built.
    showPageDress(curFid);
    updateShowBoxBtnState();
}

void ZoneScene::chanceSkin(DressData dress) {
    if (armature) armature->setRoleSkinByType(DressType::text(dress.fid), DressType::text(dress.pid), nullptr);
}

void ZoneScene::changeBground(int pid) {
    engine::WeakRef<ZoneScene> self(this);
    DataBase::GetInstance()->downLoadRes(
        DressType::text(pid),
        [self](std::string folder) {
            // An empty folder name, a released scene or a layout without the background node
            // leaves the picture as it was.
            if (!self || folder.empty() || !self->spBg) return;
            BackGround::GetInstance()->changeBackground(self->spBg, folder + "/bg.png");
        },
        this);
}

// ---- type list and pages -----------------------------------------------------------------

void ZoneScene::showListBtn() {
    engine::WeakRef<ZoneScene> self(this);
    DressTypeData::GetInstance()->updateDressTypeDataData(
        myUserId,
        [self] {
            if (self) self->typeBar->build(DressTypeData::GetInstance()->getDressTypeMap());
        },
        [self](int code) {
            // The type list is not covered by the busy layer, so a failure is only logged and the
            // row of buttons is not built.
            if (self) engine::log("zone: the type list did not arrive (%d)", code);
        });
}

int ZoneScene::getTypeIconsAnswered() const { return typeBar ? typeBar->getIconsAnswered() : 0; }

void ZoneScene::onTouchListBtn(engine::Ref*, TouchType type, int fid) {
    // Only a finished tap counts; the press, the move and a cancelled touch are ignored, here and
    // in the other touch handlers.
    if (type != TouchType::ENDED) return;
    typeBar->choose(fid);
    // Set before the request goes out, because showPageDress later builds icons whose selected
    // mark depends on curFid through showsSelected.
    curFid = fid;
    engine::log("onTouchListBtn select dressType(fid) : %d", fid);
    isShowWaitLayer(true);
    engine::WeakRef<ZoneScene> self(this);
    ZoneData::GetInstance()->updateDressPagsData(
        myUserId, pageIndex, fid,
        [self, fid] {
            if (!self) return;
            self->showPageDress(fid);
            self->isShowWaitLayer(false);
        },
        [self](int code) {
            if (self) self->onChainFailed("dress list", code);
        });
}

// Being in the box is not enough: while the rules say a one-piece hides the type shown, none of
// its icons is marked, though the pid may still be entered.
bool ZoneScene::showsSelected(int pid) { return !TryOnRules::onePieceHides(box, curFid) && box.hasPid(pid); }

// Each call replaces selectedPid with the last pid marked on the new pages. If 101 and then 205
// show selected, it becomes 205; with none marked it becomes 0, and getSelectedIcon finds nothing.
void ZoneScene::showPageDress(int fid) { selectedPid = pages->show(ZoneData::GetInstance()->getOneTypePageData(fid)); }

IconDress* ZoneScene::getSelectedIcon() const { return pages ? pages->iconOf(selectedPid) : nullptr; }

void ZoneScene::onDragPageViewEvent(engine::Ref*, int type) {
    if (type != static_cast<int>(engine::PageView::EventType::TURNING) || !pageDress) return;
    engine::log("%d", pageDress->getCurrentPageIndex());
    // The scheduled call would do this as well; calling it here builds the neighbouring pages as
    // soon as the turn is reported.
    pages->follow();
}

// ---- try-on ------------------------------------------------------------------------------

void ZoneScene::onTouchDressIcon(IconDress* icon, DressData dress) {
    TryOnRules::Worn worn{box, curFid, selectedPid, {}};
    TryOnRules::Tapped tapped{dress, {}};
    // A package stands for several dresses, so the rules are given the data of each member and,
    // once the user info is in, the saved outfit. For other types both lists stay empty.
    if (dress.fid == DressType::kPackageFid) {
        ZoneData* zone = ZoneData::GetInstance();
        for (int propid : dress.packages) tapped.members.push_back(zone->getDressData(propid));
        if (myUserData) worn.saved = WornOutfit::of(*myUserData);
    }
    const TryOnRules::Outcome outcome = TryOnRules::apply(worn, tapped);

    if (armature) {
        // Undressing comes before the changes, or it would take off what they have just put on.
        if (outcome.undressAll) armature->undressAllSkin();
        for (const TryOnRules::Change& change : outcome.avatar)
            armature->setRoleSkinByType(DressType::text(change.fid), DressType::text(change.pid), nullptr);
    }
    if (outcome.onePieceOffSaved && myUserData) myUserData->setArmatureSkin(DressType::kOnePieceFid, 0);
    // selectedPid still names the earlier dress here, so this must come before it is overwritten
    // below. The earlier icon may have been emptied with its page; it then gets its mark from the
    // box when it is built again. Deselecting first also lets the tapped icon end up selected when
    // both are the same.
    if (outcome.deselectPrevious) {
        if (IconDress* previous = pages->iconOf(selectedPid)) previous->setSelected(false);
    }
    if (outcome.selectTapped && icon) icon->setSelected(true);
    box = outcome.box;
    selectedPid = outcome.selectedPid;
    // 0 means the background does not change.
    if (outcome.background) changeBground(outcome.background);
    updateShowBoxBtnState();
}

// ---- capture -----------------------------------------------------------------------------

void ZoneScene::onTouchScreenCapture(engine::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // With even one dress in the box still to be bought, the tap leads to the checkout and no
    // picture is shared.
    if (getBuyDressCount() >= 1) {
        checkout->open(box.chosen(), "shop_str_1");
        return;
    }
    capture->share(spBg, armature);
}

void ZoneScene::uploadArmaturePng(engine::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    engine::WeakRef<ZoneScene> self(this);
    // Passes a function and not the node, so the avatar is looked up at the moment it is needed;
    // if the scene is gone by then, the answer is null.
    capture->checkThumbnail([self]() -> engine::Node* { return self ? self->armature : nullptr; });
}

bool ZoneScene::uploadArmatureCallback() {
    capture->uploadThumbnail(armature);
    // The result is true whatever became of the upload, so callers cannot read success from it.
    return true;
}

// ---- the shop box ------------------------------------------------------------------------

bool ZoneScene::owns(int pid) const { return myUserData && myUserData->isHadSkin(pid); }

void ZoneScene::copyShopBoxToSkin() {
    if (!myUserData) return;
    // Runs before the loop so that the box's entries are written over what it sets up and are not
    // undone by it.
    myUserData->initArmatureSkin();
    for (const auto& [fid, pid] : box.skinMap()) myUserData->setArmatureSkin(fid, pid);
}

void ZoneScene::showPriceNode() {
    const ShopBox::Totals sums = box.totals([](int pid) { return ZoneData::GetInstance()->getDressData(pid); });
    engine::Node* badge = ToolManager::GetInstance()->createPriceNode(sums.coins, sums.diamonds, sums.lollipops);
    // The old badge goes before the null check, so when no new one is made the screen shows no
    // price instead of an outdated one. It also keeps a single child under this name.
    removeChildByName(kPriceName, true);
    if (!badge) return;
    addChild(badge, kPriceZ, kPriceName);
    badge->setPosition(kPriceX, kPriceY);
}

void ZoneScene::updateShowBoxBtnState() {
    showPriceNode();
    const int count = box.getBuyCount();
    const bool counted = count > 0;
    // The button works with a nonzero count or any entry in the box. Three entries and a count of
    // 0 leave it enabled with the number hidden; a count of 2 shows "2". At 0 the label keeps its
    // old text, which does not show because its parent node is hidden.
    const bool usable = counted || getShopBoxNum() > 0;
    if (counted && labNum) labNum->setString(std::to_string(count));
    if (nodeBuy) nodeBuy->setVisible(counted);
    if (btnBuy) {
        btnBuy->setEnabled(usable);
        btnBuy->setBright(usable);
    }
}

void ZoneScene::onTouchShopBox(engine::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    engine::log("onTouchShopBox in end");
    checkout->openForBuyButton();
}

// The pids to buy come from the caller and are passed on as they are, not read from the box.
void ZoneScene::onTouchShopBoxSuccessCallBack(std::vector<int> pids) { checkout->buy(pids); }

void ZoneScene::onTouchShopBoxCancleCallBack(std::vector<int>) { engine::log("cancle buy"); }

// The list is ignored; the checkout was given the scene when it was made and needs no pids from
// here.
void ZoneScene::onTouchShopBoxSaveCallBack(std::vector<int>) { checkout->save(); }
