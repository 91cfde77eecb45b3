/*
 * Answers per-kind questions: LayoutLoader uses the defaults when a file leaves out the anchor or
 * touch setting, and LayoutParser uses isWidget to check list items. Kinds not listed get (0, 0)
 * and no touch.
 */
#include "engine/ui/LayoutNodeData.h"

namespace engine {

Vec2 LayoutNodeData::defaultAnchor(Kind kind) {
    switch (kind) {
        case Kind::Sprite:
        case Kind::ImageView:
        case Kind::Button:
        case Kind::Text: return Vec2(0.5f, 0.5f);
        default: return Vec2(0, 0);
    }
}

bool LayoutNodeData::defaultTouchEnabled(Kind kind) {
    switch (kind) {
        case Kind::Button:
        case Kind::ListView:
        case Kind::PageView:
        case Kind::ScrollView: return true;
        default: return false;
    }
}

bool LayoutNodeData::isWidget(Kind kind) { return kind != Kind::Node && kind != Kind::Sprite; }

}  // namespace engine
