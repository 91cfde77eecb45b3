#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

// Reads the running scene for the tour: nodes by name, whether they show, the texts they show.
// Every answer is valid until the next frame. Engine thread only.
class SceneProbe {
public:
    // The running scene; null before the first frame. A scene asked for starts at the next frame,
    // so a step right after a host command still sees the scene before it.
    static engine::Node* root();
    // The first node named `name` below the running scene (recursive find-by-name); may be null.
    static engine::Node* find(const std::string& name);
    // Every node named `name` below the running scene that shows, in the same order.
    static std::vector<engine::Node*> findVisible(const std::string& name);
    // The node and every parent up to the scene are visible.
    static bool showing(engine::Node* node);
    // The text a label, a text widget or a button's title shows; false for other nodes.
    static bool textOf(engine::Node* node, std::string& text);
    // Whether a node that shows, shows a text containing `text`.
    static bool showsText(const std::string& text);
    // The middle of the node's box, in design points.
    static engine::Vec2 centreOf(engine::Node* node);
};
