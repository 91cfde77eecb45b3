#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/ui/Widget.h"

struct DressTypeNetData;
namespace engine {
class Button;
class ListView;
class Node;
}  // namespace engine

// The zone's row of dress-type buttons: one per type in ascending fid, named with the fid, each
// fetching its normal and highlighted icons and keeping the placeholder picture for one that is
// not there; the current type's button is disabled and shows its highlighted icon. A picture
// that several types name is fetched once, under the record of the first type naming it (the
// picture store shares a running fetch and answers a current one at once by record, not by
// file). The list and
// its buttons belong to the zone's node tree; this object belongs to the zone. Engine thread
// only.
class ZoneTypeBar {
public:
    using TouchType = engine::Widget::TouchEventType;
    // A touch of the button of `fid`.
    using TouchHandler = std::function<void(engine::Ref* sender, TouchType type, int fid)>;

    static const char* const kPlaceholder;

    // `host` is the zone (answers after it ended reach nothing); `list` may be null (the layout
    // lacks it): then no button is made.
    ZoneTypeBar(engine::Node* host, engine::ListView* list, TouchHandler onTouch, int currentFid);

    // One button per type, each fetching its icons.
    void build(const std::map<int, DressTypeNetData>& types);
    // Every button enabled and bright but that of `fid`.
    void choose(int fid);
    // Buttons whose two icon fetches have both answered, failed or not.
    int getIconsAnswered() const { return iconsAnswered; }

private:
    // `normalKey` and `lightKey`: the picture records the button's two icons are fetched under.
    void fetchIcons(engine::Button* button, int fid, const std::string& normalKey, const std::string& lightKey);
    void showIcons(engine::Button* button, int fid, const std::string& normalKey, const std::string& lightKey);

    engine::Node* host = nullptr;
    engine::ListView* list = nullptr;
    TouchHandler onTouch;
    int currentFid = 0;
    int iconsAnswered = 0;
};
