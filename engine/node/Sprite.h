#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame;

// A node that draws a texture region: a whole picture, a rectangle of it, or an atlas frame
// (rotated and trimmed frames included). Its content size is the untrimmed size; the anchor
// defaults to the middle. Creating from something that cannot be loaded answers null.
class Sprite : public Node {
public:
    static Sprite* create();  // no texture: draws nothing
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);

    // Replaces the picture with the whole texture (keeps flips, colour, transform). Null
    // clears the picture.
    virtual void setTexture(Texture2D* texture);
    // Loads the file through the texture cache; keeps the current picture when it fails.
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture.get(); }  // May be null.

    // Rectangle of the texture in points (origin top-left of the texture). Sets the content
    // size to the rectangle's size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    // Bottom-left of the trimmed quad inside the untrimmed content box.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    void setSpriteFrame(SpriteFrame* frame);            // ignored when null
    void setSpriteFrame(const std::string& frameName);  // ignored when not cached
    // A new autoreleased frame describing what is shown; null without a texture.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Mirrors the picture inside the content box (the node's transform is unchanged).
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    std::string getDescription() const override;

protected:
    Sprite();
    // The (trimmed) quad.
    DrawnBounds getOwnDrawnBounds() const override;

    ~Sprite() override;
    TextureQuad makeQuad() const;

    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _unflippedOffsetPositionFromCenter;
    Vec2 _offsetPosition;
    bool _flippedX = false, _flippedY = false;
};

}  // namespace engine
