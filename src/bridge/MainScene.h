#pragma once

#include "engine/node/Layer.h"

namespace engine {
class Scene;
}

// The idle first scene: it puts the seed record database in place and shows the animation test
// menu, nothing else.
class MainScene : public engine::Layer {
public:
    // A new scene holding one new MainScene layer; null when the layer cannot be built.
    static engine::Scene* createScene();
    static MainScene* create();

    // The layer's init, the seed database copied when the writable path lacks it, then the test
    // menu (taken off the main scene before, so there is only ever one).
    bool init() override;

    // The packaged seed and where its writable copy lives, relative to the writable path.
    static const char* const kSeedName;
    static const char* const kSeedCopy;

protected:
    MainScene() = default;
    ~MainScene() override = default;

private:
    // Copies the seed unless there is no packaged one or the writable copy exists. Runs before
    // anything opens the record databases: their connection would make an empty file there.
    static void copySeedDataBase();
};
