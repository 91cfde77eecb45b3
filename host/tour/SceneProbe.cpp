/*
 * Looks up nodes and texts in the scene the director is running now. The lookups start from root()
 * and go down the tree; they give null, false or an empty list when no scene runs. A question
 * about visibility goes the other way, from the node up through its parents to that same root.
 */
#include "host/tour/SceneProbe.h"

#include <functional>

#include "engine/app/Director.h"
#include "engine/node/Label.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

// Depth first in draw order, the same walk as the recursive find-by-name.
void walk(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
    for (engine::Node* child : node->getChildren()) {
        visit(child);
        walk(child, visit);
    }
}

}  // namespace

engine::Node* SceneProbe::root() { return engine::Director::getInstance()->getRunningScene(); }

engine::Node* SceneProbe::find(const std::string& name) {
    engine::Node* scene = root();
    return scene ? scene->findChildByNameRecursive(name) : nullptr;
}

// An empty name finds nothing; otherwise it would match the nodes that carry no name.
std::vector<engine::Node*> SceneProbe::findVisible(const std::string& name) {
    std::vector<engine::Node*> found;
    engine::Node* scene = root();
    if (!scene || name.empty()) return found;
    walk(scene, [&](engine::Node* n) {
        if (n->getName() == name && showing(n)) found.push_back(n);
    });
    return found;
}

bool SceneProbe::showing(engine::Node* node) {
    // A visible node under a hidden parent counts as hidden, and a detached node runs out of
    // parents without meeting the root.
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (n == root()) return true;
    }
    return false;  // not in the running scene
}

bool SceneProbe::textOf(engine::Node* node, std::string& text) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        text = label->getString();
        return true;
    }
    if (auto* widget = dynamic_cast<engine::Text*>(node)) {
        text = widget->getString();
        return true;
    }
    if (auto* button = dynamic_cast<engine::Button*>(node)) {
        text = button->getTitleText();
        return true;
    }
    return false;
}

bool SceneProbe::showsText(const std::string& text) {
    engine::Node* scene = root();
    if (!scene) return false;
    bool found = false;
    walk(scene, [&](engine::Node* n) {
        std::string shown;
        // Visibility is tested last because it climbs the parents. After the first match the walk
        // goes on, but `found` skips the tests.
        if (!found && textOf(n, shown) && shown.find(text) != std::string::npos && showing(n)) found = true;
    });
    return found;
}

engine::Vec2 SceneProbe::centreOf(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}
