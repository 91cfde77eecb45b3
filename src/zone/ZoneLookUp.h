#pragma once

#include "engine/base/Log.h"
#include "engine/node/Node.h"

// The zone's named layout nodes: a direct child of a loaded layout node, of the kind the zone
// needs.
class ZoneLookUp {
public:
    // The child `name` of `parent` when it is a T; null, with one line naming node and layout,
    // when the layout lacks it. Below a missing parent nothing more is said: the parent's line
    // covers it.
    template <typename T>
    static T* child(engine::Node* parent, const char* name, const char* layout) {
        if (!parent) return nullptr;
        T* found = dynamic_cast<T*>(parent->getChildByName(name));
        if (!found) engine::log("zone: layout %s has no node %s", layout, name);
        return found;
    }
};
