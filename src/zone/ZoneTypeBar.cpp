/*
 * Makes the buttons at once with placeholders, then fills each in when its icons arrive. For each
 * button the normal icon is fetched first, its answer starts the highlighted one, and that answer
 * reads both paths from the picture records and loads them. The current fid is shared between
 * choosing and filling in, so a choice made during the fetches still decides which button ends up
 * disabled.
 */
#include "src/zone/ZoneTypeBar.h"

#include <string>
#include <utility>

#include "engine/base/WeakRef.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "src/data/DressTypeNetData.h"
#include "src/resource/PngDataBase.h"

const char* const ZoneTypeBar::kPlaceholder = "ui/zone/huanzhuang_0015_top_btn_1_01.png";

ZoneTypeBar::ZoneTypeBar(engine::Node* host, engine::ListView* list, TouchHandler onTouch, int currentFid)
    : host(host), list(list), onTouch(std::move(onTouch)), currentFid(currentFid) {}

void ZoneTypeBar::build(const std::map<int, DressTypeNetData>& types) {
    if (!list) return;
    // Picture path on the server -> the first record naming it.
    std::map<std::string, std::string> recordOf;
    // emplace keeps an existing entry, so the first key wins: if types 1 and 3 both name "a.png"
    // under keys "k1" and "k3", both get "k1".
    auto fetchedUnder = [&recordOf](const std::string& picture, const std::string& key) {
        // A record without a picture answers on its own.
        return picture.empty() ? key : recordOf.emplace(picture, key).first->second;
    };
    for (const auto& [fid, type] : types) {
        engine::Button* button = engine::Button::create(kPlaceholder, kPlaceholder, "");
        // choose finds the button by this name.
        button->setName(std::to_string(fid));
        const int typeFid = fid;
        // The bar belongs to the zone, which holds the list and its buttons.
        button->addTouchEventListener([this, typeFid](engine::Ref* s, TouchType t) {
            if (onTouch) onTouch(s, t, typeFid);
        });
        list->pushBackCustomItem(button);
        // Resolved in its own statement because the order in which arguments are evaluated is not
        // fixed: when both icons name the same picture, the normal icon's key must be registered
        // first.
        const std::string normalKey = fetchedUnder(type.icon, type.fidIcon);
        fetchIcons(button, fid, normalKey, fetchedUnder(type.lightIcon, type.fidLightIcon));
    }
}

void ZoneTypeBar::choose(int fid) {
    currentFid = fid;
    if (!list) return;
    const std::string name = std::to_string(fid);
    // All are reset first, which releases the previous choice; a fid without a button leaves them
    // all enabled.
    for (engine::Widget* item : list->getItems()) {
        item->setEnabled(true);
        item->setBright(true);
    }
    for (engine::Widget* item : list->getItems()) {
        if (item->getName() != name) continue;
        item->setEnabled(false);
        item->setBright(false);
    }
}

void ZoneTypeBar::fetchIcons(engine::Button* button, int fid, const std::string& normalKey,
                             const std::string& lightKey) {
    // The button hosts both fetches, so an answer after it ended reaches nothing; the bar lives
    // while the zone does.
    engine::WeakRef<engine::Button> weakButton(button);
    engine::WeakRef<engine::Node> zone(host);
    PngDataBase::GetInstance()->downLoadRes(
        normalKey,
        [this, zone, weakButton, normalKey, lightKey, fid](std::string) {
            // Tested before the members are used, and again in the inner answer, since either node
            // may end during the second fetch.
            if (!weakButton || !zone) return;
            PngDataBase::GetInstance()->downLoadRes(
                lightKey,
                [this, zone, weakButton, normalKey, lightKey, fid](std::string) {
                    if (engine::Button* b = weakButton.get(); b && zone) showIcons(b, fid, normalKey, lightKey);
                },
                weakButton.get());
        },
        button);
}

void ZoneTypeBar::showIcons(engine::Button* button, int fid, const std::string& normalKey,
                            const std::string& lightKey) {
    // Counted before the lookups, so a button whose pictures are missing counts too.
    ++iconsAnswered;
    PngDataBase* pictures = PngDataBase::GetInstance();
    const std::string normal = pictures->selectDateBase("storagePath", normalKey);
    const std::string light = pictures->selectDateBase("storagePath", lightKey);
    // A picture that is not there (an empty recorded path) keeps the placeholder.
    if (!normal.empty()) button->loadTextureNormal(normal);
    // The disabled state uses the highlighted picture because the current type is shown by
    // disabling its button.
    if (!light.empty()) {
        button->loadTexturePressed(light);
        button->loadTextureDisabled(light);
    }
    // A loaded picture can change the button's size, so x is taken from the new width (80 gives
    // 40) before the list is laid out again.
    button->setPositionX(button->getContentSize().width / 2);
    if (list) list->forceDoLayout();
    // build leaves the current type's button enabled; it is disabled here once its icons have
    // answered, or earlier by choose.
    if (fid == currentFid) {
        button->setEnabled(false);
        button->setBright(false);
    }
}
