#pragma once

#include <string>
#include <vector>

#include "tests/bridge/TestFiles.h"
#include "tests/support/StageTestFixture.h"

namespace engine {
class GLView;
class Node;
class Scene;
}  // namespace engine

// The chat stage's fixture (generated content, a real moreka-devserver, fresh singletons and
// writable path) with the writable path on the search paths as start-up puts it (the zone's
// downloaded pictures load by their relative names), plus the director's view, frame interval and statistics, put back
// after each test, since start-up sets them.
class BridgeTestFixture : public StageTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The module layer of `scene`: its first child; null for an empty scene or none.
    static engine::Node* layerOf(engine::Scene* scene);
    static engine::Node* runningModuleLayer();
    // Waits (bounded) until the module has nothing in flight: a request sent now comes back with
    // no other request or download made meanwhile, replies and their follow-ups included.
    bool settleRequests();
    // Users whose shows were asked for since the requests were last cleared, in order.
    std::vector<int> showRequests();

private:
    engine::GLView* _view = nullptr;
    double _interval = 0;
};
