/*
 * Runs the dress-up zone: it loads the layout, fetches the dress list, its pages, the user's data
 * and the worn dresses one after another, then builds avatar, icon pages and type list. Taps on
 * icons change shopBox, which maps a dress type (fid) to the chosen dress (pid) or to the
 * placeholder -fid, and buyDressCount, the tally of chosen dresses the user does not own. Buy
 * button, price badge, shop window and save request work from these two. Server answers may come
 * after the scene has ended, so their callbacks hold it weakly and test it first.
 */
#include "src/zone/ZoneScene.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/node/TransitionFade.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/DressTypeData.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/popup/IconDress.h"
#include "src/popup/Indicator.h"
#include "src/popup/ShareWindow.h"
#include "src/popup/ShopWindow.h"
#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/UrlDownManager.h"
#include "src/tools/RelativePath.h"
#include "src/tools/ToolManager.h"
#include "src/zone/BackGround.h"
#include "src/zone/ZoneExits.h"
#include "src/zone/ZoneReply.h"

const char* const ZoneScene::kLayout = "csb/ZoneScene/ZoneScene.csb";
const char* const ZoneScene::kIconLayout = "csb/Common/DressIcon.csb";
const char* const ZoneScene::kShopLayout = "csb/PopLayer/ShopLayer.csb";

namespace {

const char* const kTypeButtonPicture = "ui/zone/huanzhuang_0015_top_btn_1_01.png";
const char* const kArmatureName = "FirstArmature";
const char* const kPriceName = "costPrice";
// kThumbnailFile is this name below the folder the captures are saved in. The two must change
// together, or uploadArmatureCallback would look for a file that the capture did not write.
const char* const kThumbnailName = "screen.png";
const char* const kThumbnailFile = "screen/screen.png";
constexpr float kBackFadeSeconds = 0.5f;
constexpr int kWaitLayerZ = 100;
constexpr int kArmatureZ = 2;
constexpr int kPopupZ = 10;
constexpr int kPriceZ = 10;
constexpr float kPriceX = 120, kPriceY = 40;
constexpr int kIconsPerRow = 4;
// The order in which an empty box gets its placeholders.
const int kBoxTypes[] = {4, 5, 6, 7, 8, 9, 2, 3, 1};

// A named child of `parent`, of kind T; null, with one line naming node and layout, when the
// layout lacks it. Below a missing parent nothing more is said: the parent's line covers it.
template <typename T>
T* lookUp(engine::Node* parent, const char* name, const char* layout) {
    if (!parent) return nullptr;
    // A child of another kind comes out of the cast as null too, so it is logged and treated like
    // a missing one.
    T* found = dynamic_cast<T*>(parent->getChildByName(name));
    if (!found) engine::log("zone: layout %s has no node %s", layout, name);
    return found;
}

// onTouchDressIcon keeps a dress of these types selected when its icon is tapped again, instead of
// taking it off.
bool isKeptType(int fid) { return fid == 1 || fid == 2 || fid == 3; }

// "a/b/7.png" gives "7.png", a text without a slash comes back whole, and one that ends in a slash
// gives an empty name. queueIconDownload tests the result before using it as a file name.
std::string fileNameOf(const std::string& url) {
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

// ---- creation and leaving ----------------------------------------------------------------

engine::Scene* ZoneScene::createScene() {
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

bool ZoneScene::init() {
    if (!BaseScene::init()) return false;
    myUserId = UserDataList::GetInstance()->getMyUserId();
    pageIndex = 1;
    curFid = 1;
    // The widgets come first because the button state below works on the pointers set here, and
    // the indicator must exist before requestNetData shows it.
    initWidget();
    initWaitLayer();
    updateShowBoxBtnState();
    initDressToShopBox();
    // Last, so that widgets, indicator and box are ready whenever the first answer comes.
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
    // Without a layout the scene still comes up: the lookups below give null for a missing parent,
    // and the code tests these widget pointers before using them.
    if (rootNode) {
        addChild(rootNode);
    } else {
        engine::log("zone: layout %s cannot be loaded", kLayout);
    }
    // The order of the lookups matters: NodeScroll must be found before the widgets searched under
    // it, and NodeBuy before LabNum.
    nodeScroll = lookUp<engine::Node>(rootNode, "NodeScroll", kLayout);
    spBg = lookUp<engine::Sprite>(rootNode, "SpBg", kLayout);
    btnBack = lookUp<engine::Button>(rootNode, "BtnBack", kLayout);
    listBtn = lookUp<engine::ListView>(nodeScroll, "ListBtn", kLayout);
    pageDress = lookUp<engine::PageView>(nodeScroll, "PageDress", kLayout);
    btnBuy = lookUp<engine::Button>(nodeScroll, "BtnBuy", kLayout);
    btnCapture = lookUp<engine::Button>(nodeScroll, "BtnCapture", kLayout);
    nodeBuy = lookUp<engine::Node>(nodeScroll, "NodeBuy", kLayout);
    labNum = lookUp<engine::Text>(nodeBuy, "LabNum", kLayout);

    // The handlers may hold a bare this, because the widgets they belong to stand in this layer's
    // own tree.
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
            if (engine::Scene* idle = ZoneExits::GetInstance()->makeIdleScene()) {
                engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kBackFadeSeconds, idle));
            }
        });
    }
}

void ZoneScene::initWaitLayer() {
    waitLayer = Indicator::create();
    if (!waitLayer) return;
    waitLayer->setLayerConentSize(engine::Size(720, 620));
    // Z order 100 puts the indicator above the popups and the price badge (both 10) and the avatar
    // (2).
    addChild(waitLayer, kWaitLayerZ);
    waitLayer->setAnchorPoint(engine::Vec2(0, 0));
    waitLayer->setPosition(0, -340);
    isShowWaitLayer(false);
}

void ZoneScene::isShowWaitLayer(bool show) {
    if (!waitLayer) return;
    // Touch follows visibility, so a hidden indicator has its touch handling switched off as well.
    waitLayer->setVisible(show);
    waitLayer->setTouchEnabled(show);
}

// ---- the server data chain ---------------------------------------------------------------

void ZoneScene::requestNetData() {
    // The indicator stays up until onUserShows or onChainFailed hides it. Each link of the chain
    // starts the next one only on success, so a failure ends the chain there and the later steps
    // do not run.
    isShowWaitLayer(true);
    // The player may leave before the answer arrives; a captured this would then dangle, while the
    // weak reference tests false. The later requests follow the same pattern.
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
    // On this first pass page and type are both 1, as init set them; the type buttons that change
    // curFid are added only after the chain.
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
    // Taken only now that the user's data has arrived. Ownership tests, the wallet text and the
    // worn dresses depend on it, and code that can run without it tests for null.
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
    // The avatar must exist before showArmatureDress, which puts the worn dresses on it.
    initMyArmature();
    showPageDress(curFid);
    showArmatureDress();
    showListBtn();
    chainDone = true;
    // The type list has only been asked for at this point; the indicator does not wait for it, so
    // the buttons may appear later.
    isShowWaitLayer(false);
}

// Ends a failed request of the chain or of a type button. Hiding the indicator here matters, as no
// later step would do it.
void ZoneScene::onChainFailed(const char* step, int responseCode) {
    engine::log("zone: the %s did not arrive (%d); the zone stays as it is", step, responseCode);
    isShowWaitLayer(false);
}

// ---- avatar and worn dresses -------------------------------------------------------------

void ZoneScene::initMyArmature() {
    // An avatar from an earlier call goes first, so that only one node carries the name.
    if (engine::Node* old = getChildByName(kArmatureName)) removeChild(old);
    armature = BaseArmature::create(myUserData ? myUserData->getSex() : std::string());
    if (engine::Node* role = lookUp<engine::Node>(rootNode, "NodeRole", kLayout)) {
        // The avatar becomes a child of this layer, not of NodeRole, and takes over just its
        // position; without that node it stays where it was created.
        armature->setPosition(role->getPosition());
    }
    addChild(armature, kArmatureZ, kArmatureName);
    armature->playStandyAnimation();

    if (auto* money = lookUp<engine::Text>(rootNode, "LabMoney", kLayout)) {
        const MKUserData wallet = myUserData ? myUserData->getUserData() : MKUserData();
        // Three integers of at most 11 characters each plus the fixed words stay far below 512,
        // and snprintf would cut the text rather than run over.
        char text[512];
        std::snprintf(text, sizeof text, "gold:%d \n diamond:%d \n lollipop:%d", wallet.gold, wallet.diamond,
                      wallet.lollipop);
        money->setString(text);
    }
}

void ZoneScene::showArmatureDress() {
    if (!myUserData) return;
    for (const auto& [pid, show] : myUserData->getUserShowMap()) {
        engine::log("fid %d pid %d isShow %d", show.fid, show.pid, show.isShow);
        if (show.isShow != 1) continue;
        // A background is no skin of the avatar: it goes to the SpBg sprite and gets no entry in
        // the box here.
        if (show.fid == kBackgroundFid) {
            changeBground(show.pid);
            continue;
        }
        // Written straight into the box instead of through addDressToShopBox, so dresses already
        // worn do not raise buyDressCount.
        shopBox[show.fid] = show.pid;
        if (armature) armature->setRoleSkinByType(std::to_string(show.fid), std::to_string(show.pid), nullptr);
    }
}

void ZoneScene::chanceSkin(DressData dress) {
    if (armature) armature->setRoleSkinByType(std::to_string(dress.fid), std::to_string(dress.pid), nullptr);
}

void ZoneScene::changeBground(int pid) {
    engine::WeakRef<ZoneScene> self(this);
    DataBase::GetInstance()->downLoadRes(
        std::to_string(pid),
        [self](std::string folder) {
            // An ended scene, an empty folder or a layout without SpBg leaves the background as it
            // is.
            if (!self || folder.empty() || !self->spBg) return;
            BackGround::GetInstance()->changeBackground(self->spBg, folder + "/bg.png");
        },
        this);
}

// ---- type list ---------------------------------------------------------------------------

void ZoneScene::showListBtn() {
    engine::WeakRef<ZoneScene> self(this);
    DressTypeData::GetInstance()->updateDressTypeDataData(
        myUserId,
        [self] {
            if (!self || !self->listBtn) return;
            // Buttons are appended to what the list holds, so this relies on running once per
            // scene, at the end of the data chain.
            for (const auto& [fid, type] : DressTypeData::GetInstance()->getDressTypeMap()) {
                engine::Button* button = engine::Button::create(kTypeButtonPicture, kTypeButtonPicture, "");
                // The name is the fid as text; onTouchListBtn finds the tapped button by it.
                button->setName(std::to_string(fid));
                // A bare pointer is enough inside the handler, since the button that owns it is a
                // descendant of this scene.
                ZoneScene* zone = self.get();
                const int typeFid = fid;
                button->addTouchEventListener(
                    [zone, typeFid](engine::Ref* s, TouchType t) { zone->onTouchListBtn(s, t, typeFid); });
                self->listBtn->pushBackCustomItem(button);
                // Called after the button has joined the list, because the fetches count on the
                // list holding it.
                self->showTypeIcons(button, fid);
            }
        },
        [self](int code) {
            if (self) engine::log("zone: the type list did not arrive (%d)", code);
        });
}

void ZoneScene::showTypeIcons(engine::Button* button, int fid) {
    const std::string normalKey = "fidIcon" + std::to_string(fid);
    const std::string lightKey = "fidLightIcon" + std::to_string(fid);
    // The button hosts both fetches, so an answer after it ended reaches nothing; it is a child
    // of the list, which is a child of this scene.
    engine::WeakRef<engine::Button> weakButton(button);
    engine::WeakRef<ZoneScene> self(this);
    // The two pictures are fetched one after the other, for fid 3 first "fidIcon3" and then
    // "fidLightIcon3", and applied together once the second has answered.
    PngDataBase::GetInstance()->downLoadRes(
        normalKey,
        [self, weakButton, normalKey, lightKey, fid](std::string) {
            if (!weakButton) return;
            PngDataBase::GetInstance()->downLoadRes(
                lightKey,
                [self, weakButton, normalKey, lightKey, fid](std::string) {
                    engine::Button* b = weakButton.get();
                    if (!b || !self) return;
                    // Counts types whose two fetches have both answered, whether or not a picture
                    // came of them.
                    ++self->typeIconsAnswered;
                    PngDataBase* pictures = PngDataBase::GetInstance();
                    const std::string normal = pictures->selectDateBase("storagePath", normalKey);
                    const std::string light = pictures->selectDateBase("storagePath", lightKey);
                    // A picture that is not there keeps the placeholder.
                    if (!normal.empty()) b->loadTextureNormal(normal);
                    if (!light.empty()) {
                        b->loadTexturePressed(light);
                        b->loadTextureDisabled(light);
                    }
                    // A new texture can change the button's size, so its x is set again from the
                    // current width and the list is laid out anew.
                    b->setPositionX(b->getContentSize().width / 2);
                    if (self->listBtn) self->listBtn->forceDoLayout();
                    // Tested against curFid at the time of the answer, so the type that is open
                    // now gets the selected state, even if it was chosen while the pictures were
                    // loading.
                    if (fid == self->curFid) {
                        b->setEnabled(false);
                        b->setBright(false);
                    }
                },
                weakButton.get());
        },
        button);
}

void ZoneScene::onTouchListBtn(engine::Ref*, TouchType type, int fid) {
    if (type != TouchType::ENDED) return;
    if (listBtn) {
        // First every button is released, then the tapped one is locked, so just the open type is
        // disabled and cannot be tapped again.
        for (engine::Widget* item : listBtn->getItems()) {
            item->setEnabled(true);
            item->setBright(true);
        }
        for (engine::Widget* item : listBtn->getItems()) {
            if (item->getName() != std::to_string(fid)) continue;
            item->setEnabled(false);
            item->setBright(false);
        }
    }
    // Set before the request goes out: the one-piece rule and addDressToShopBox(pid) work with the
    // type in curFid.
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

// ---- dress pages -------------------------------------------------------------------------

void ZoneScene::showPageDress(int fid) {
    // Must be cleared before the pages go: the icon it points to is removed with its page, and a
    // later tap would use a dangling pointer.
    selectedIcon = nullptr;
    if (!pageDress) return;
    pageDress->removeAllPages();

    engine::Size cell;
    // This icon is loaded only to measure a cell and is never added to the page.
    if (engine::Node* iconLayout = engine::LayoutLoader::createNode(kIconLayout)) {
        if (engine::Node* bg = lookUp<engine::Node>(iconLayout, "ImgBg", kIconLayout)) cell = bg->getContentSize();
    }
    const engine::Size pageSize = pageDress->getContentSize();
    // Y grows upwards and an icon is placed by its lower edge, so the first row starts one cell
    // below the top. With a page 600 high and cells of 150 x 200, index 5 is column 1, row 1 and
    // lands at (150, 200).
    const engine::Vec2 origin(0, pageSize.height - cell.height);

    ZoneData* zone = ZoneData::GetInstance();
    // While a one-piece dress is chosen, the pages of types 2 and 3 mark no icon as selected, even
    // if the box still has an entry for one.
    const bool onePieceHides = isShopBoxHadFid(kOnePieceFid) && (curFid == 2 || curFid == 3);
    for (const auto& [page, pids] : zone->getOneTypePageData(fid)) {
        engine::Layout* panel = engine::Layout::create();
        panel->setContentSize(pageSize);
        for (size_t i = 0; i < pids.size(); ++i) {
            const DressData dress = zone->getDressData(pids[i]);
            IconDress* icon = IconDress::create(pids[i], false);
            if (!icon) continue;
            const float x = origin.x + cell.width * static_cast<float>(i % kIconsPerRow);
            const float y = origin.y - cell.height * static_cast<float>(i / kIconsPerRow);
            icon->setPosition(x, y);
            panel->addChild(icon);
            // The handler gets its own copy of the record, since the loop's dress ends with this
            // pass; the icon it points to is the one that owns it.
            icon->addIconTouchEventListener([this, icon, dress](bool) { onTouchDressIcon(icon, dress); });
            if (!onePieceHides && isShopBoxHadPid(dress.pid)) {
                icon->setSelected(true);
                selectedIcon = icon;
            }
            queueIconDownload(icon, dress);
        }
        pageDress->addPage(panel);
    }
}

void ZoneScene::queueIconDownload(IconDress* icon, const DressData& dress) {
    ZoneData* zone = ZoneData::GetInstance();
    const std::string iconPath = zone->getIconPath();
    // The folder is joined to the writable path, so one that isContained rejects stops all
    // downloads of this icon. An empty folder is accepted and means the writable path itself.
    if (!iconPath.empty() && !RelativePath::isContained(iconPath)) {
        engine::log("zone: refused the icon folder %s of dress %d", iconPath.c_str(), dress.pid);
        return;
    }
    const std::string folder = engine::FileUtils::getInstance()->getWritablePath() + "/" + iconPath;
    UrlDownManager* queue = UrlDownManager::create();
    std::vector<std::string> urls{dress.iconUrl};
    // A sale icon text of zero or one character counts as no sale icon.
    if (dress.saleIcon.size() > 1) urls.push_back(dress.saleIcon);
    for (const std::string& url : urls) {
        const std::string name = fileNameOf(url);
        // Each file name is tested by itself, so a refused one does not stop the other. For
        // "icon/7.png" the whole text is appended to the download address, but the file is stored
        // as "7.png".
        if (!RelativePath::isContained(name)) {
            engine::log("zone: refused the icon file %s of dress %d", url.c_str(), dress.pid);
            continue;
        }
        queue->addDownItem(zone->getDownUrl() + url, folder, name);
    }
    // With every name refused there is nothing to fetch, and the queue is never attached to the
    // icon.
    if (queue->getItemCount() == 0) return;
    const std::string iconFile = dress.iconFile;
    // The queue is the icon's child, so the completion never outlives the icon; it removes the
    // queue, which lives on until the completion has returned.
    engine::WeakRef<UrlDownManager> weakQueue(queue);
    queue->addCallBackFunc([icon, iconFile, weakQueue] {
        // The picture changes only if the file is really there; otherwise the icon keeps the one
        // it has.
        if (!iconFile.empty() && engine::FileUtils::getInstance()->isFileExist(iconFile)) {
            if (engine::Sprite* picture = icon->getIconSprite()) picture->setTexture(iconFile);
        }
        if (UrlDownManager* q = weakQueue.get()) q->removeFromParent();
    });
    // The callback and the parent are both in place before down starts, so the completion finds an
    // icon to update and a queue it can remove.
    icon->addChild(queue);
    queue->down();
}

void ZoneScene::onDragPageViewEvent(engine::Ref*, int type) {
    if (type != static_cast<int>(engine::PageView::EventType::TURNING) || !pageDress) return;
    engine::log("%d", pageDress->getCurrentPageIndex());
}

// ---- try-on ------------------------------------------------------------------------------

void ZoneScene::dressPackageMember(const DressData& member) {
    // A member the catalogue does not hold reads as an empty record.
    if (member.pid <= 0) return;
    chanceSkin(member);
    // Stored under the member's own type rather than curFid, because the members of a package may
    // belong to different types.
    addDressToShopBox(member.fid, member.pid);
    engine::log("dress fid:%d pid:%d", member.fid, member.pid);
}

void ZoneScene::restoreWornDresses() {
    if (!myUserData) return;
    for (const auto& [pid, show] : myUserData->getUserShowMap()) {
        if (show.isShow != 1 || show.pid <= 0) continue;
        // As in showArmatureDress, the direct write leaves buyDressCount alone. Entries without a
        // positive pid are passed over and keep the placeholder set by initDressToShopBox.
        shopBox[show.fid] = show.pid;
        if (armature) armature->setRoleSkinByType(std::to_string(show.fid), std::to_string(show.pid), nullptr);
    }
}

void ZoneScene::onTouchDressIcon(IconDress* icon, DressData dress) {
    const int fid = dress.fid;
    const int pid = dress.pid;
    // A tap on a single dress ends a chosen package: its entry falls back to the placeholder, and
    // an unowned one leaves the count. This runs before the box is searched for the tapped pid.
    if (fid != kPackageFid) cutFidToShopBox(kPackageFid);
    const bool inBox = isShopBoxHadPid(pid);

    if (isShopBoxHadFid(kOnePieceFid) && (curFid == 2 || curFid == 3)) {
        // The one-piece dress comes off; the tapped clothes or trousers go on in its place.
        if (armature) armature->setRoleSkinByType("4", "0", nullptr);
        if (myUserData) myUserData->setArmatureSkin(kOnePieceFid, 0);
        // If the one-piece is unowned and counted once, adding an unowned dress raises the count
        // to 2 and cutting the one-piece brings it back to 1.
        addDressToShopBox(pid);
        cutFidToShopBox(kOnePieceFid);
        selectedIcon = icon;
        icon->setSelected(true);
        chanceSkin(dress);
    } else if (fid == kPackageFid && !inBox) {
        // A package replaces the whole outfit: box and count are reset and the avatar is undressed
        // before the members go on one by one.
        initDressToShopBox();
        if (armature) armature->undressAllSkin();
        ZoneData* zone = ZoneData::GetInstance();
        for (int propid : dress.packages) dressPackageMember(zone->getDressData(propid));
        // The package's own pid goes in as well, so that a second tap finds it in the box and
        // takes the branch below.
        addDressToShopBox(pid);
        icon->setSelected(true);
        selectedIcon = icon;
    } else if (fid == kPackageFid) {
        // A second tap on the package undoes it: placeholders everywhere, a bare avatar, then the
        // dresses the user wears put back from the user data.
        initDressToShopBox();
        if (armature) armature->undressAllSkin();
        restoreWornDresses();
        if (selectedIcon) {
            selectedIcon->setSelected(false);
            cutFidToShopBox(fid);
        }
    } else if (inBox && fid != kBackgroundFid) {
        // Tapping a chosen dress again takes it off, except for types 1, 2 and 3, whose dress
        // stays on with its icon marked.
        if (isKeptType(fid)) {
            icon->setSelected(true);
        } else {
            cutFidToShopBox(fid);
            if (selectedIcon) selectedIcon->setSelected(false);
            selectedIcon = nullptr;
            if (armature) armature->setRoleSkinByType(std::to_string(fid), "0", nullptr);
        }
    } else {
        // The old choice is cut before the new one is added, which keeps the count right:
        // replacing one unowned dress by another goes from 1 to 0 and back to 1. A background
        // already in the box also comes here, so tapping it again loads it again.
        if (selectedIcon) {
            selectedIcon->setSelected(false);
            cutFidToShopBox(fid);
        }
        addDressToShopBox(pid);
        icon->setSelected(true);
        selectedIcon = icon;
        if (fid == kBackgroundFid) {
            changeBground(pid);
        } else {
            chanceSkin(dress);
        }
    }
    // Every branch ends here, as box and count may both have changed and badge, number and buy
    // button are drawn from them.
    updateShowBoxBtnState();
}

// ---- capture -----------------------------------------------------------------------------

void ZoneScene::onTouchScreenCapture(engine::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // With an unowned dress on the avatar no picture is taken; the shop window opens with every
    // chosen pid instead.
    if (getBuyDressCount() >= 1) {
        std::vector<int> chosen;
        for (const auto& [fid, pid] : shopBox)
            if (pid > 0) chosen.push_back(pid);
        openShopWindow(chosen, "shop_str_1");
        return;
    }
    ToolManager* tools = ToolManager::GetInstance();
    // The list is drawn in the order of adding, so the background must come before the avatar to
    // lie behind it.
    if (spBg) tools->screenCaptureNodeListAdd(spBg);
    if (armature) tools->screenCaptureNodeListAdd(armature);
    engine::WeakRef<ZoneScene> self(this);
    // Set before the capture starts. ToolManager keeps the callback until another replaces it,
    // possibly beyond the end of this scene, hence the weak reference.
    tools->screenSetCallBackFunc([self](const std::string& path) {
        if (!self) return;
        if (ShareWindow* share = ShareWindow::createScene(path)) self->addChild(share, kPopupZ);
    });
    tools->screenCaptureNodeList("");
}

// ---- the shop box ------------------------------------------------------------------------

bool ZoneScene::owns(int pid) const { return myUserData && myUserData->isHadSkin(pid); }

void ZoneScene::initDressToShopBox() {
    // A placeholder is the negated type, for example -4 for type 4. Readers of the box take only
    // positive values as a chosen dress.
    for (int fid : kBoxTypes) shopBox[fid] = -fid;
    buyDressCount = 0;
}

void ZoneScene::addDressToShopBox(int pid) { addDressToShopBox(curFid, pid); }

void ZoneScene::addDressToShopBox(int fid, int pid) {
    shopBox[fid] = pid;
    // Only an unowned dress is counted. An entry that gets overwritten is not taken off the count
    // here; that is the work of cutFidToShopBox, which has to run first.
    if (!owns(pid)) ++buyDressCount;
}

void ZoneScene::cutFidToShopBox(int fid) {
    const int p = shopBox[fid];
    // Placeholders and owned dresses were never counted, so they must not lower the count; the
    // last test keeps it from going below 0.
    if (p > 0 && !owns(p) && buyDressCount > 0) --buyDressCount;
    shopBox[fid] = -fid;
}

bool ZoneScene::isShopBoxHadPid(int pid) const {
    for (const auto& [fid, value] : shopBox)
        if (value == pid) return true;
    return false;
}

// The index operator adds an entry of 0 for a type the box does not hold, which is why this method
// is not const; 0 still reads as not chosen.
bool ZoneScene::isShopBoxHadFid(int fid) { return shopBox[fid] > 0; }

void ZoneScene::showPriceNode() {
    int coins = 0, diamonds = 0, lollipops = 0;
    ZoneData* zone = ZoneData::GetInstance();
    for (const auto& [fid, pid] : shopBox) {
        // Placeholders, zero entries and owned dresses cost nothing. Unowned dresses of 30 with
        // priceType 1 and 5 with priceType 2 give the badge 30, 5 and 0.
        if (pid < 1 || owns(pid)) continue;
        const DressData dress = zone->getDressData(pid);
        if (dress.priceType == 1) coins += dress.price;
        if (dress.priceType == 2) diamonds += dress.price;
        if (dress.priceType == 3) lollipops += dress.price;
    }
    engine::Node* badge = ToolManager::GetInstance()->createPriceNode(coins, diamonds, lollipops);
    // The old badge goes before the new one is added under the same name, so there is never more
    // than one. It also goes when no new badge could be made.
    removeChildByName(kPriceName, true);
    if (!badge) return;
    addChild(badge, kPriceZ, kPriceName);
    badge->setPosition(kPriceX, kPriceY);
}

void ZoneScene::updateShowBoxBtnState() {
    showPriceNode();
    const bool counted = buyDressCount > 0;
    // The button also works with nothing left to buy, as long as getShopBoxNum is above 0;
    // onTouchShopBox then picks the other title.
    const bool usable = counted || getShopBoxNum() > 0;
    // The number is refreshed only when it will be seen, since NodeBuy, its parent, is hidden at a
    // count of 0.
    if (counted && labNum) labNum->setString(std::to_string(buyDressCount));
    if (nodeBuy) nodeBuy->setVisible(counted);
    if (btnBuy) {
        btnBuy->setEnabled(usable);
        btnBuy->setBright(usable);
    }
}

void ZoneScene::onTouchShopBox(engine::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    const bool hasDress = isShopBoxHadFid(kOnePieceFid);
    engine::log("onTouchShopBox in end");
    std::vector<int> list;
    for (const auto& [fid, pid] : shopBox) {
        // Dresses the user already wears are left out in both cases below, so a box with nothing
        // but worn ones gives an empty list and no window opens.
        const bool worn = myUserData && myUserData->isDressSkin(pid);
        if (hasDress && fid != 2 && fid != 3 && !worn && pid > 0) {
            list.push_back(pid);
        } else if (!worn && pid > 9) {
            list.push_back(pid);
        }
    }
    if (list.empty()) return;
    openShopWindow(list, buyDressCount > 0 ? "shop_str_2" : "shop_str_3");
}

void ZoneScene::openShopWindow(const std::vector<int>& pids, const std::string& titleKey) {
    ShopValue value;
    engine::WeakRef<ZoneScene> self(this);
    // The window reports back through these callbacks, which do nothing once the zone has ended.
    // They are set before createScene, which receives the finished value.
    value.successCallback = [self](std::vector<int> ids) {
        if (self) self->onTouchShopBoxSuccessCallBack(std::move(ids));
    };
    value.cancelCallback = [self](std::vector<int> ids) {
        if (self) self->onTouchShopBoxCancleCallBack(std::move(ids));
    };
    value.pids = pids;
    value.title = ToolManager::GetInstance()->getLanguage(titleKey);
    ShopWindow* window = ShopWindow::createScene(kShopLayout, value);
    if (!window) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    window->setPosition(win.width / 2, win.height / 2);
    addChild(window, kPopupZ);
}

void ZoneScene::onTouchShopBoxSuccessCallBack(std::vector<int> pids) {
    engine::log("requestBuyShow");
    engine::WeakRef<ZoneScene> self(this);
    MKHttpProtocl::GetInstance()->requestBuyShow(
        [self, pids](std::string& reply) {
            if (!self) return;
            engine::log("%s", reply.c_str());
            // A refusal stops here, before the avatar's skins are rewritten and the save request
            // is sent.
            if (const int refused = ZoneReply::refusalCode(reply)) {
                engine::log("zone: the purchase was refused (code %d); nothing is saved", refused);
                return;
            }
            self->onTouchShopBoxSaveCallBack(pids);
        },
        myUserId, pids);
}

void ZoneScene::onTouchShopBoxCancleCallBack(std::vector<int>) { engine::log("cancle buy"); }

void ZoneScene::copyShopBoxToSkin() {
    if (!myUserData) return;
    // Runs before the loop, so that what the box writes is what remains.
    myUserData->initArmatureSkin();
    // A placeholder means "nothing chosen": the avatar reads any other text than "0" as worn.
    for (const auto& [fid, pid] : shopBox) myUserData->setArmatureSkin(fid, pid < 0 ? 0 : pid);
}

std::vector<int> ZoneScene::shopBoxIdsFromZero() const {
    // Leaves out the placeholders but keeps 0: a box of 12, -2 and 0 gives 12 and 0.
    std::vector<int> ids;
    for (const auto& [fid, pid] : shopBox)
        if (pid >= 0) ids.push_back(pid);
    return ids;
}

void ZoneScene::onTouchShopBoxSaveCallBack(std::vector<int>) {
    engine::log("requestSaveShow");
    copyShopBoxToSkin();
    std::vector<int> ids;
    // Unlike shopBoxIdsFromZero this sends every entry, so a type with nothing chosen goes out as
    // its placeholder, for example -4.
    for (const auto& [fid, pid] : shopBox) ids.push_back(pid);
    engine::WeakRef<ZoneScene> self(this);
    MKHttpProtocl::GetInstance()->requestSaveShow(
        [self](std::string& reply) {
            if (!self) return;
            engine::log("%s", reply.c_str());
            if (!self->myUserData) return;
            // The reply is loaded into the user data first, since the avatar is then dressed from
            // that data.
            self->myUserData->loadUserShowsHttpStr(reply);
            if (self->armature) self->myUserData->updateArmatureSkin(self->armature);
        },
        myUserId, ids);
}

void ZoneScene::uploadArmaturePng(engine::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    copyShopBoxToSkin();
    engine::WeakRef<ZoneScene> self(this);
    MKHttpProtocl::GetInstance()->requestDownLoad(
        [self](std::string& reply) {
            if (!self) return;
            engine::log("%s", reply.c_str());
            rapidjson::Document document;
            const bool parsed = MKHttpProtocl::GetInstance()->jsonParse(reply, document);
            engine::log("%s", reply.c_str());
            // The order of the tests is needed: RapidJSON asserts when a member is sought in a
            // value that is no object, or read when absent or of another type. Only the integer -2
            // leads to a new thumbnail and its upload.
            if (parsed && document.IsObject() && document.HasMember("code") && document["code"].IsInt() &&
                document["code"].GetInt() == -2) {
                self->uploadArmatureCallback();
            }
        },
        myUserId, 0, shopBoxIdsFromZero());
}

bool ZoneScene::uploadArmatureCallback() {
    if (!armature) return true;
    ToolManager* tools = ToolManager::GetInstance();
    tools->screenCaptureNodeListAdd(armature);
    engine::WeakRef<ZoneScene> self(this);
    // Replaces whatever callback an earlier capture left, such as the one that opens the share
    // window, and must be set before the capture below.
    tools->screenSetCallBackFunc([self](const std::string&) {
        if (!self) return;
        const std::string path = engine::FileUtils::getInstance()->getWritablePath() + kThumbnailFile;
        // Opened at the end of the file, so that tellg gives its length; a failing tellg answers
        // -1, which the test below catches.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) return;
        const std::streamoff length = in.tellg();
        if (length < 0) return;
        engine::log("count the file content len = %d", static_cast<int>(length));
        // The nothrow form gives null instead of throwing when memory runs out, which makes the
        // test below meaningful.
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
        if (!buffer) {
            engine::log("malloc space is not enough.");
            return;
        }
        // Back to the start, as the file was opened at its end and a read from there would give
        // nothing.
        in.seekg(0);
        in.read(buffer.get(), length);
        engine::log("has read Length = %d", static_cast<int>(in.gcount()));
        in.close();
        // The box may have changed since the upload was asked for, so the skins are copied again
        // and match the ids sent with the picture.
        self->copyShopBoxToSkin();
        MKHttpProtocl::GetInstance()->requestUploadPng(nullptr, self->myUserId, 0, path, self->shopBoxIdsFromZero());
    });
    tools->screenCaptureAni(armature, kThumbnailName);
    return true;
}
