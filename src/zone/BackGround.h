#pragma once

#include <string>

#include "engine/base/WeakRef.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "src/common/IDSSingleton.h"

// The background picture behind an avatar: a layer named "BackgroundLayer" with one centred
// sprite under a host node (the zone show), or a new picture in an existing sprite (the
// dress-up zone). The layer lives in its host's tree; the singleton only remembers it, by weak
// reference, so a layer that ended with its scene is forgotten. Engine thread only.
class BackGround : public IDSSingleton<BackGround> {
public:
    BackGround() = default;
    ~BackGround() = default;

    // Clears and removes the remembered layer, then adds a new one with the picture `path`
    // under `host` at `zOrder`. False, leaving no layer, when `host` is null.
    bool createBackground(const std::string& path, engine::Node* host, int zOrder);
    // Loads `path` as the texture of `sprite`; nothing when either is null or empty.
    void changeBackground(engine::Sprite* sprite, const std::string& path);
    // Shows or hides the remembered layer, if it still exists.
    void setBackgroundVisble(bool visible);
    // Removes every child of the remembered layer, if it still exists.
    void clearBackground();

    // Null once the layer has ended (or before the first one).
    engine::Layer* getLayer() const { return layer.get(); }
    engine::Node* getHost() const { return host.get(); }
    engine::Sprite* getSprite() const { return sprite.get(); }

private:
    engine::WeakRef<engine::Layer> layer;
    engine::WeakRef<engine::Node> host;
    engine::WeakRef<engine::Sprite> sprite;
};
