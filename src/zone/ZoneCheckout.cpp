/*
 * Carries the outfit from the shop box through the checkout window to the server and brings the
 * answer back to the zone. The window's callbacks and the server's replies go to the zone through
 * a weak reference, because they may come after it has ended. A purchase must be confirmed by its
 * reply before the zone is told to go on to saving. A save changes the local skin map first and
 * asks the server afterwards, so each failed save ends in notSaved, which makes the zone show the
 * server's outfit again.
 */
#include "src/zone/ZoneCheckout.h"

#include <utility>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/popup/IconDress.h"
#include "src/popup/IconNode.h"
#include "src/popup/ShopWindow.h"
#include "src/tools/ToolManager.h"
#include "src/zone/ZonePages.h"
#include "src/zone/ZoneReply.h"
#include "src/zone/ZoneScene.h"

const char* const ZoneCheckout::kShopLayout = "csb/PopLayer/ShopLayer.csb";

namespace {

constexpr int kWindowZ = 10;

}  // namespace

ZoneCheckout::ZoneCheckout(ZoneScene& zone) : zone(zone) {}

// Without user data the rule answers false for every pid, so nothing counts as worn and the list
// holds all that buyList lets through. The title depends on the buy count: shop_str_2 when at
// least one chosen dress is not owned, shop_str_3 when the list only holds owned ones to confirm.
void ZoneCheckout::openForBuyButton() {
    UserData* me = zone.getMyUserData();
    const std::vector<int> list = zone.getBox().buyList([me](int pid) { return me && me->isDressSkin(pid); });
    if (list.empty()) return;
    open(list, zone.getBuyDressCount() > 0 ? "shop_str_2" : "shop_str_3");
}

void ZoneCheckout::open(const std::vector<int>& pids, const std::string& titleKey) {
    ShopValue value;
    engine::WeakRef<ZoneScene> self(&zone);
    value.successCallback = [self](std::vector<int> ids) {
        if (self) self->onTouchShopBoxSuccessCallBack(std::move(ids));
    };
    value.cancelCallback = [self](std::vector<int> ids) {
        if (self) self->onTouchShopBoxCancleCallBack(std::move(ids));
    };
    value.pids = pids;
    value.title = ToolManager::GetInstance()->getLanguage(titleKey);
    ShopWindow* window = ShopWindow::createScene(kShopLayout, value);
    // Without a window nothing is queued or added, and the zone stays as it was.
    if (!window) return;
    fetchMissingPictures(window);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    window->setPosition(win.width / 2, win.height / 2);
    zone.addChild(window, kWindowZ);
}

void ZoneCheckout::fetchMissingPictures(ShopWindow* window) {
    // A dress whose page was left before its icon arrived has no picture on disk: the
    // checkout fetches it, ahead of the pages' downloads since it is what is shown.
    IconNode* tiles = window->getIconNode();
    if (!tiles) return;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Only icons with a file name that is not on disk yet are queued, so opening the checkout
    // again does not fetch pictures that have already arrived.
    for (IconDress* icon : tiles->getIcons()) {
        const DressData& dress = icon->getDressData();
        if (!dress.iconFile.empty() && !files->isFileExist(dress.iconFile))
            ZonePages::queueIconDownload(icon, dress, ZonePages::kCurrentPriority);
    }
}

void ZoneCheckout::buy(const std::vector<int>& pids) {
    engine::log("requestBuyShow");
    // Held weakly because the reply may come after the player has left the zone; both callbacks
    // below test it first.
    engine::WeakRef<ZoneScene> self(&zone);
    MKHttpProtocl::GetInstance()->requestBuyShow(
        [self, pids](std::string& reply) {
            if (!self) return;
            engine::log("%s", reply.c_str());
            const ZoneReply::Purchase purchase = ZoneReply::readPurchase(reply);
            // A code that refuses the purchase is told apart from a reply that merely fails to
            // confirm it, so that the log line can name the code. Both end here without a save.
            if (purchase.refusal) {
                engine::log("zone: the purchase was refused (code %d); nothing is saved", purchase.refusal);
                return;
            }
            // Only a reply that says so is a purchase: saving an outfit of dresses the user may
            // not own would have the server drop them from what the user wears.
            if (!purchase.bought) {
                engine::log("zone: the purchase did not go through (%s); nothing is saved", purchase.problem.c_str());
                return;
            }
            // Passes on the pids of this request, captured by value, so a box changed while
            // waiting does not alter what is reported as bought.
            self->onTouchShopBoxSaveCallBack(pids);
        },
        zone.getMyUserId(), pids,
        [self](int code) {
            if (self) engine::log("zone: the purchase did not go through (no reply, %d); nothing is saved", code);
        });
}

// Copies the box into the skin map before the request goes out, so the local data is ahead of the
// server until the reply comes. The list sent holds the placeholders too: a type with fid 3 and
// nothing chosen goes out as -3.
void ZoneCheckout::save() {
    engine::log("requestSaveShow");
    zone.copyShopBoxToSkin();
    engine::WeakRef<ZoneScene> self(&zone);
    MKHttpProtocl::GetInstance()->requestSaveShow(
        [self](std::string& reply) {
            if (!self) return;
            engine::log("%s", reply.c_str());
            UserData* me = self->getMyUserData();
            if (!me) return;
            // The reply is loaded into the user data first, and the avatar is dressed from that
            // data below. In the other order it would be dressed from what was there before the
            // reply.
            if (!me->loadUserShowsHttpStr(reply)) {
                notSaved(*self.get(), "the save reply holds no outfit");
                return;
            }
            if (BaseArmature* avatar = self->getArmature()) me->updateArmatureSkin(avatar);
        },
        zone.getMyUserId(), zone.getBox().saveList(),
        [self](int code) {
            if (self) notSaved(*self.get(), "no reply, " + std::to_string(code));
        });
}

// Static and given the zone, so the reply callbacks need no pointer to this object; they call it
// only after their weak reference has proved the zone alive.
void ZoneCheckout::notSaved(ZoneScene& zone, const std::string& why) {
    engine::log("zone: the outfit was not saved (%s); the zone shows what the server holds", why.c_str());
    zone.showServerOutfit();
}
