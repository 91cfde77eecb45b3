#pragma once

#include "engine/node/Layer.h"

namespace engine {
class Scene;
}

// The layer of a chat's scene: it takes in the stage singleton and starts a new chat on it.
class ChatScene : public engine::Layer {
public:
    // A new scene holding a new ChatScene layer; null when the layer cannot be built.
    static engine::Scene* createScene(int uid1, int uid2);
    // Autoreleased; null when init fails.
    static ChatScene* create(int uid1, int uid2);

    // Puts the stage into this layer (taking it off the scene it stood in) and starts the chat.
    virtual bool init(int uid1, int uid2);

protected:
    ChatScene() = default;
    ~ChatScene() override = default;

private:
    using engine::Layer::init;
};
