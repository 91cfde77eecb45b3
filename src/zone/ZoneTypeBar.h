#pragma once

#include <functional>
#include <map>

#include "engine/ui/Widget.h"

struct DressTypeNetData;
namespace engine {
class Button;
class ListView;
class Node;
}  // namespace engine

// The zone's row of dress-type buttons: one per type in ascending fid, named with the fid, each
// fetching its normal and highlighted icons and keeping the placeholder picture for one that is
// not there; the current type's button is disabled and shows its highlighted icon. The list and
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
    void fetchIcons(engine::Button* button, int fid);
    void showIcons(engine::Button* button, int fid);

    engine::Node* host = nullptr;
    engine::ListView* list = nullptr;
    TouchHandler onTouch;
    int currentFid = 0;
    int iconsAnswered = 0;
};
