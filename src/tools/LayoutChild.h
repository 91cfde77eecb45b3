#pragma once

#include <string>

#include "engine/node/Node.h"

// Finds a named node of a loaded layout, of the kind the caller needs. A layout from the
// package may lack a node or hold it as another kind: that is reported in one line naming the
// node and the layout, and the caller leaves that part out instead of crashing.
class LayoutChild {
public:
    // The first node named `name` below `root` (depth first) when it is a T; else null, after the
    // line "layout <layout> has no node <name>" or "layout <layout>: node <name> is not a <kind>"
    // when `report` is set. A null root answers null without a line (the loader has said why).
    template <typename T>
    static T* find(engine::Node* root, const std::string& name, const std::string& layout, const char* kind,
                   bool report = true) {
        engine::Node* node = lookUp(root, name, layout, report);
        T* typed = dynamic_cast<T*>(node);
        if (node && !typed && report) reportKind(name, layout, kind);
        return typed;
    }

private:
    static engine::Node* lookUp(engine::Node* root, const std::string& name, const std::string& layout, bool report);
    static void reportKind(const std::string& name, const std::string& layout, const char* kind);
};
