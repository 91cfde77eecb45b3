/*
 * Looks nodes up by name and writes the log lines for a missing node and for one of the wrong
 * kind; the kind itself is checked in the find template.
 */
#include "src/tools/LayoutChild.h"

#include "engine/base/Log.h"

engine::Node* LayoutChild::lookUp(engine::Node* root, const std::string& name, const std::string& layout, bool report) {
    if (!root) return nullptr;
    engine::Node* node = root->findChildByNameRecursive(name);
    if (!node && report) engine::log("layout %s has no node %s", layout.c_str(), name.c_str());
    return node;
}

void LayoutChild::reportKind(const std::string& name, const std::string& layout, const char* kind) {
    engine::log("layout %s: node %s is not a %s", layout.c_str(), name.c_str(), kind);
}
