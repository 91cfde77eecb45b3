#include "src/stage/SingletonNode.h"

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"

void SingletonNode::moveTo(engine::Node* node, engine::Node* parent, int localZOrder, const std::string& name) {
    if (!node || !parent) return;
    if (node->getParent() == parent) {
        node->setName(name);
        node->setLocalZOrder(localZOrder);
        return;
    }
    // Held across the move: the old parent may hold the only other reference.
    const engine::RefPtr<engine::Node> keepAlive(node);
    node->removeFromParentAndCleanup(false);
    parent->addChild(node, localZOrder, name);
}
