#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Sprite;
class SpriteFrame;

// A picture cut in nine by cap insets: the corners keep their size, the edges stretch along
// one axis and the centre along both, so the picture fills any content size. The cap insets are
// the centre rectangle in the picture's points, origin top-left (x = left inset, y = top inset);
// a zero rectangle means the middle third in each direction.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);
    // From a sprite's picture: `rect` is the part of the sprite's texture rectangle to use
    // (Rect::ZERO = all of it).
    static Scale9Sprite* create(Sprite* sprite, const Rect& rect, const Rect& capInsets);

    bool init() override;
    bool initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // The preferred size is the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // Size of the picture itself (the stored pixels of a trimmed frame).
    const Size& getOriginalSize() const { return _originalSize; }
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    Texture2D* getTexture() const { return _texture.get(); }  // May be null.

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Scale9Sprite();
    ~Scale9Sprite() override;
    // The content box: the nine patches fill it, whatever the picture.
    DrawnBounds getOwnDrawnBounds() const override;
    bool setPicture(Texture2D* texture, const Rect& rect, bool rotated, const Rect& capInsets);

    RefPtr<Texture2D> _texture;
    Rect _rect;  // texture pixels (unrotated size)
    bool _rotated = false;
    Size _originalSize;
    Rect _capInsets;
};

}  // namespace engine
