#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/render/Image.h"

namespace engine {

class Renderer;
class Sprite;
class Texture2D;

// Draws nodes off screen into a texture of a size in points (one pixel per point) and saves
// it as PNG. Like a GL framebuffer its rows run bottom-up, so its sprite is flipped in y and a
// texture rectangle on that sprite counts y from the bottom of the drawing.
class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // Null when a side is not positive. Starts transparent.
    static RenderTexture* create(int width, int height);

    // Between begin and end, visitNode draws into the texture; begin does not clear.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Draws `node` and its children at the node's own transform (its parent is not applied).
    // Only between begin and end; ignored otherwise.
    void visitNode(Node* node);
    void end();
    bool isDrawing() const { return _renderer != nullptr; }
    // Fills the whole texture (also outside begin/end).
    void clear(float r, float g, float b, float a);

    // The texture's sprite (anchor middle, flipped in y). Lives as long as the render texture.
    Sprite* getSprite() const { return _sprite.get(); }
    Texture2D* getTexture() const;
    // An upright copy of the pixels (top row first).
    Image newImage() const;

    // Saves the picture as PNG at the writable path followed by `fileName`, after the drawing
    // of the current frame (the next frame's when that is over), then calls `callback` with this
    // render texture and the full path, also when the write failed. The render texture is kept
    // alive until then. Answers false (and calls nothing) for a format other than PNG.
    bool saveToFile(const std::string& fileName, Image::Format format = Image::Format::PNG, bool isRGBA = true,
                    SaveCallback callback = nullptr);
    bool saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback = nullptr) {
        return saveToFile(fileName, Image::Format::PNG, isRGBA, std::move(callback));
    }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;
    // The content box, which the texture's sprite covers.
    DrawnBounds getOwnDrawnBounds() const override;
    bool initWithSize(int width, int height);

    int _width = 0, _height = 0;
    RefPtr<Sprite> _sprite;
    std::unique_ptr<Renderer> _renderer;
};

}  // namespace engine
