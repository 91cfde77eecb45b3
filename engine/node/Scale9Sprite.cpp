/*
 * Draws one picture region as a grid of three by three quads, so that it fills whatever content
 * size the node has. The create and init functions that take a picture end in setPicture, which
 * stores the texture, the region and its rotation, then derives the cap insets, then sets the
 * content size to the picture's size. draw reads that state afresh each time, so a later
 * setContentSize or setCapInsets needs no rebuilding. Without a picture the node is valid but
 * draws nothing.
 */
#include "engine/node/Scale9Sprite.h"

#include <algorithm>
#include <array>

#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() = default;

Scale9Sprite::~Scale9Sprite() = default;

// The anchor is set to the middle, so the node's position places the centre of the box.
bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    return created(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect::ZERO, Rect::ZERO); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;
    // A rectangle without a positive width and height, such as Rect::ZERO, selects the whole
    // texture.
    const Rect r = rect.size.width > 0 && rect.size.height > 0 ? rect : Rect(Vec2::ZERO, texture->getContentSize());
    auto* s = new Scale9Sprite();
    // init must succeed before setPicture runs; the && keeps that order.
    return created(s, s->init() && s->setPicture(texture, r, false, capInsets));
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    auto* s = new Scale9Sprite();
    return created(s, s->initWithSpriteFrame(frame, capInsets));
}

// A name that yields no frame ends in the null check of createWithSpriteFrame, so the answer is
// null.
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name), capInsets);
}

Scale9Sprite* Scale9Sprite::create(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    if (!sprite || !sprite->getTexture()) return nullptr;
    auto* s = new Scale9Sprite();
    return created(s, s->initWithSprite(sprite, rect, capInsets));
}

// Takes over the sprite's texture, region and rotation as they are now; later changes to the
// sprite do not show here. Its flips, colour and content size are not carried over.
bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    if (!sprite || !sprite->getTexture() || !init()) return false;
    const Rect& shown = sprite->getTextureRect();
    Rect r = shown;
    if (rect.size.width > 0 && rect.size.height > 0) {
        // A part of the sprite's picture, in the picture's own coordinates (top-left origin).
        r = Rect(shown.origin.x + rect.origin.x, shown.origin.y + rect.origin.y, rect.size.width, rect.size.height);
    }
    return setPicture(sprite->getTexture(), r, sprite->isTextureRectRotated(), capInsets);
}

// Uses just the stored region of the frame. The offset and original size of a trimmed frame are
// not read, so the caps count from the edge of the stored pixels.
bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !init()) return false;
    return setPicture(frame->getTexture(), frame->getRect(), frame->isRotated(), capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    // setPicture resets the content size to the picture's own, so the size in use is saved and put
    // back. A node that had no size yet takes the new picture's size instead.
    const Size keep = getContentSize();
    setPicture(frame->getTexture(), frame->getRect(), frame->isRotated(), capInsets);
    if (keep.width > 0 && keep.height > 0) setContentSize(keep);
}

// Checks before it writes: a refused picture leaves the former one in place. _originalSize must be
// set before setCapInsets, which measures against it.
bool Scale9Sprite::setPicture(Texture2D* texture, const Rect& rect, bool rotated, const Rect& capInsets) {
    if (!texture || rect.size.width <= 0 || rect.size.height <= 0) return false;
    _texture.reset(texture);
    _rect = rect;
    _rotated = rotated;
    _originalSize = rect.size;
    setCapInsets(capInsets);
    setContentSize(_originalSize);
    return true;
}

// Works on the current _originalSize, so a picture must be set first. Each setPicture call
// replaces the insets with its own argument.
void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    const Size& s = _originalSize;
    // Just an all-zero rectangle selects the thirds: a 90x60 picture gets the centre (30, 20, 30,
    // 20). A nonzero origin with an empty size is taken literally and gives an empty centre.
    if (capInsets.size.width <= 0 && capInsets.size.height <= 0 && capInsets.origin == Vec2::ZERO) {
        _capInsets = Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
        return;
    }
    // Keep the centre inside the picture so no patch has a negative size.
    const float x = std::clamp(capInsets.origin.x, 0.0f, s.width);
    const float y = std::clamp(capInsets.origin.y, 0.0f, s.height);
    // The size is limited to what remains right of x and below y: with a 30 wide picture, x = 20
    // and width 50 give width 10. Since x and y are clamped first, the upper limits here are not
    // negative.
    _capInsets = Rect(x, y, std::clamp(capInsets.size.width, 0.0f, s.width - x),
                      std::clamp(capInsets.size.height, 0.0f, s.height - y));
}

DrawnBounds Scale9Sprite::getOwnDrawnBounds() const { return DrawnBounds::of(Rect(Vec2::ZERO, getContentSize())); }

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_texture) return;
    const Size& pic = _originalSize;
    const Size& size = getContentSize();
    // Picture columns and rows (top-left origin): left cap, centre, right cap; top, centre, bottom.
    const float srcX[4] = {0, _capInsets.getMinX(), _capInsets.getMaxX(), pic.width};
    const float srcY[4] = {0, _capInsets.getMinY(), _capInsets.getMaxY(), pic.height};
    // Caps keep their size; when the content is smaller than both caps they shrink together.
    auto destStops = [](const float* src, float total) {
        const float first = src[1], last = src[3] - src[2];
        // With stops 0, 10, 20, 30 and total 100, k is 1 and the result is 0, 10, 90, 100. With
        // total 10 the caps need 20, so k is 0.5 and the result is 0, 5, 5, 10, which leaves no
        // centre. The test for a positive sum prevents a division by zero.
        const float k = first + last > total && first + last > 0 ? total / (first + last) : 1.0f;
        return std::array<float, 4>{0, first * k, total - last * k, total};
    };
    const std::array<float, 4> dx = destStops(srcX, size.width);
    // These stops count down from the top. In a box 100 high with a top cap of 10, the top row
    // spans 0 to 10 here and its quad starts at y = 90.
    const std::array<float, 4> dyDown = destStops(srcY, size.height);
    const float opacity = getDisplayedOpacity() / 255.0f;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float pw = srcX[col + 1] - srcX[col], ph = srcY[row + 1] - srcY[row];
            const float qw = dx[col + 1] - dx[col], qh = dyDown[row + 1] - dyDown[row];
            // Cells that are empty in the picture or in the box are skipped, such as the centre
            // when the caps use up the whole size.
            if (pw <= 0 || ph <= 0 || qw <= 0 || qh <= 0) continue;
            TextureQuad q;
            q.texture = _texture.get();
            q.rotated = _rotated;
            // The source keeps its unrotated width and height in both branches. For a rotated
            // picture 30 high with a top cap of 10, the top row starts 30 - 10 = 20 to the right
            // of the region's origin in the atlas.
            if (_rotated) {
                // Picture pixel (u, v) of a clockwise-stored frame is atlas (X + h - 1 - v, Y + u).
                q.source = Rect(_rect.origin.x + (pic.height - srcY[row + 1]), _rect.origin.y + srcX[col], pw, ph);
            } else {
                q.source = Rect(_rect.origin.x + srcX[col], _rect.origin.y + srcY[row], pw, ph);
            }
            // Node space is y up: the top row of the picture is the top of the content box.
            q.quad = Rect(dx[col], size.height - dyDown[row + 1], qw, qh);
            renderer.drawTexture(transform, q, opacity, getDisplayedColor());
        }
    }
}

}  // namespace engine
