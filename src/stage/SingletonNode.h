#pragma once

#include <string>

namespace engine {
class Node;
}

// The stage and the test menu are singleton nodes that every new scene takes in. A node has one
// parent, so moving one first takes it off its old scene, without cleanup: its actions, timers
// and avatars carry on in the new scene.
class SingletonNode {
public:
    // Makes `node` a child of `parent` under `localZOrder` and `name`; nothing when either is
    // null or `node` is already that parent's child (then only its z-order and name change).
    static void moveTo(engine::Node* node, engine::Node* parent, int localZOrder, const std::string& name);
};
