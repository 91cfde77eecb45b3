/*
 * Shows a region of a texture at its place inside an untrimmed content box. Changes of texture,
 * frame, rectangle or flip go through the three-argument setTextureRect, which stores the region,
 * sets the content size and works out where the quad sits. It reads the unflipped offset and the
 * flip flags, so callers update those first. draw and getOwnDrawnBounds then use the stored
 * result, and both treat a missing texture as nothing to draw.
 */
#include "engine/node/Sprite.h"

#include <cstdio>

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// The empty rectangle for null gives a sprite whose texture is cleared a content size of zero.
Rect wholeRect(const Texture2D* texture) { return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO; }

}  // namespace

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return created(s, s->init());
}

Sprite* Sprite::create(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return texture ? createWithTexture(texture, wholeRect(texture)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    auto* s = new Sprite();
    return created(s, s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* s = new Sprite();
    // The frame is applied after init, since setSpriteFrame sets the content size on an
    // initialised node.
    const bool ok = s->init();
    if (ok) s->setSpriteFrame(frame);
    return created(s, ok);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

// The untrimmed size equals the rectangle's size, so a new sprite's quad fills its content box. A
// null texture is not refused here; createWithTexture tests for it beforehand.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    _texture.reset(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    _texture.reset(texture);
    // Must come before setTextureRect, which reads it; otherwise the offset of an earlier trimmed
    // frame would shift the new picture.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(wholeRect(texture));
}

void Sprite::setTexture(const std::string& filename) {
    if (Texture2D* texture = TextureCache::getInstance()->addImage(filename)) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    // The trimmed quad sits at its offset from the centre of the untrimmed box; flipping
    // mirrors the offset with the picture.
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relative.x = -relative.x;
    if (_flippedY) relative.y = -relative.y;
    // Turns an offset between centres into a bottom-left corner. For a 60x40 quad in a 100x80 box
    // with offset (5, -10), the corner is (5 + 20, -10 + 20) = (25, 10). Flipped in x it is (-5 +
    // 20, 10) = (15, 10), so the margins of 25 left and 15 right change places.
    _offsetPosition = Vec2(relative.x + (untrimmedSize.width - rect.size.width) / 2,
                           relative.y + (untrimmedSize.height - rect.size.height) / 2);
    // The drawn bounds follow the quad, which can move or change size while the content size stays
    // the same.
    markDrawnBoundsDirty();
}

// The content size becomes the frame's original size, so frames trimmed differently from one
// original keep the same box, and the picture does not jump between them.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    _texture.reset(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

// The inverse of setSpriteFrame: it passes the unflipped offset, so the sprite's flips do not end
// up in the frame.
SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::createWithTexture(_texture.get(), _rect, _rectRotated, _unflippedOffsetPositionFromCenter,
                                          getContentSize());
}

// Compares values, not frame objects, so another frame with the same texture, region, rotation and
// offset also counts as displayed. Flips and the original size take no part.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == _texture.get() && frame->getRect() == _rect &&
           frame->isRotated() == _rectRotated && frame->getOffset() == _unflippedOffsetPositionFromCenter;
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    // Same rectangle and size as before; the call is made to mirror _offsetPosition. It starts
    // from the unflipped offset each time, so flipping twice returns to the same place.
    setTextureRect(_rect, _rectRotated, getContentSize());
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    setTextureRect(_rect, _rectRotated, getContentSize());
}

TextureQuad Sprite::makeQuad() const {
    TextureQuad q;
    q.texture = _texture.get();
    q.source = _rect;
    q.rotated = _rectRotated;
    // The quad has the trimmed size, not the content size. The flip flags mirror the pixels within
    // it; the mirrored position is already in _offsetPosition.
    q.quad = Rect(_offsetPosition, _rect.size);
    q.flipX = _flippedX;
    q.flipY = _flippedY;
    return q;
}

DrawnBounds Sprite::getOwnDrawnBounds() const {
    return _texture ? DrawnBounds::of(Rect(_offsetPosition, _rect.size)) : DrawnBounds::nothing();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_texture) return;
    renderer.drawTexture(transform, makeQuad(), getDisplayedOpacity() / 255.0f, getDisplayedColor());
}

std::string Sprite::getDescription() const {
    char buf[96];
    // snprintf cuts the text at the buffer's size, so extreme values cannot run past its end.
    std::snprintf(buf, sizeof buf, "<Sprite | tag = %d, rect = %g,%g %gx%g>", getTag(), _rect.origin.x, _rect.origin.y,
                  _rect.size.width, _rect.size.height);
    return buf;
}

}  // namespace engine
