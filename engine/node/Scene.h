#pragma once

#include "engine/node/Node.h"

namespace engine {

// The root of a node tree the director runs. Sized to the visible area; positioned by its
// origin (its anchor is ignored for positioning).
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    std::string getDescription() const override;

protected:
    Scene() = default;
};

}  // namespace engine
