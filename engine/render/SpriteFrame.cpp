/*
 * Builds sprite frames that tie a texture to a rectangle, rotation, offset and untrimmed size.
 * Each factory ends in the longer createWithTexture, which turns away a null texture and hands the
 * new frame to the autorelease pool.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame::SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize)
    : _rect(rect), _rotated(rotated), _offset(offset), _originalSize(originalSize) {
    _texture.reset(texture);
}

SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    // The short form describes an untrimmed picture: no offset, and the original size equals the
    // rectangle's.
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return createWithTexture(TextureCache::getInstance()->addImage(filename), rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    // Also catches a file that create could not load; with the check in setTexture it keeps
    // getTexture from ever returning null.
    if (!texture) return nullptr;
    auto* frame = new SpriteFrame(texture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture) _texture.reset(texture);
}

SpriteFrame* SpriteFrame::clone() const {
    // The clone shares the texture, while its rectangle, offset and sizes are its own copies.
    return createWithTexture(_texture.get(), _rect, _rotated, _offset, _originalSize);
}

}  // namespace engine
