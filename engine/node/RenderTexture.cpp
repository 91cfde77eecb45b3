/*
 * Lets nodes be drawn into a texture, which is then shown as an ordinary node or saved as a PNG.
 * An open renderer marks a drawing session: begin creates it and makes it current, visitNode and
 * clear draw through it, and end closes it so that the pixels reach the texture. A sprite owned
 * outside the child list holds the texture and displays it.
 */
#include "engine/node/RenderTexture.h"

#include <memory>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/SceneHost.h"
#include "engine/node/Sprite.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    return created(rt, rt->initWithSize(width, height));
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0 || !init()) return false;
    _width = width;
    _height = height;
    auto* texture = new Texture2D();
    texture->initWithImage(Image(width, height));
    _sprite.reset(Sprite::createWithTexture(texture));
    // Drops the reference from new; from here on the sprite keeps the texture alive.
    texture->release();
    _sprite->setFlippedY(true);
    setContentSize(Size(float(width), float(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    // A session left open must still be popped, or the current renderer would be a destroyed one.
    if (_renderer) end();
}

Texture2D* RenderTexture::getTexture() const { return _sprite->getTexture(); }

void RenderTexture::begin() {
    if (_renderer) return;
    _renderer = RenderBackend::forTexture(*getTexture());
    // Without a renderer nothing is pushed, and the other methods test _renderer before they draw
    // or pop.
    if (!_renderer) return;
    Renderer::pushCurrent(_renderer.get());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (!_renderer) return;
    // Components are expected in 0 to 1 and are rounded: 0.5 becomes 127.5 + 0.5 = 128.
    _renderer->clear(
        Color4B(uint8_t(r * 255 + 0.5f), uint8_t(g * 255 + 0.5f), uint8_t(b * 255 + 0.5f), uint8_t(a * 255 + 0.5f)));
}

void RenderTexture::visitNode(Node* node) {
    if (!_renderer || !node) return;
    // The node's own transform applies, but not those of its ancestors.
    node->visit(*_renderer, AffineTransform::IDENTITY);
}

void RenderTexture::end() {
    if (!_renderer) return;
    // Popped before the renderer is destroyed, so the current one is not left dangling.
    Renderer::popCurrent();
    _renderer.reset();  // its drawing lands in the texture's pixels
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Inside an open session the clear joins it; otherwise it opens and closes its own.
    const bool drawing = _renderer != nullptr;
    if (!drawing) begin();
    if (!_renderer) return;
    _renderer->clear(
        Color4B(uint8_t(r * 255 + 0.5f), uint8_t(g * 255 + 0.5f), uint8_t(b * 255 + 0.5f), uint8_t(a * 255 + 0.5f)));
    if (!drawing) end();
}

// Flipped just as the sprite is, so the image matches what is shown on screen.
Image RenderTexture::newImage() const { return getTexture()->getImage().flippedVertically(); }

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA, SaveCallback callback) {
    if (format != Image::Format::PNG) return false;
    const std::string fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
    // The pending save keeps this texture alive; its reference goes with the work, whether the
    // work ran or was dropped because the frame loop ended first.
    RefPtr<RenderTexture> keep(this);
    sceneHost().runAfterDraw([keep, fullPath, isRGBA, callback]() {
        if (!keep->newImage().savePNG(fullPath, isRGBA)) log("RenderTexture: cannot write %s", fullPath.c_str());
        if (callback) callback(keep.get(), fullPath);
    });
    // True means the save is queued. Pixels are read when the work runs, so later drawing before
    // then is included.
    return true;
}

// The sprite is not a child, so its area has to be reported here or culling would miss it.
DrawnBounds RenderTexture::getOwnDrawnBounds() const {
    return DrawnBounds::of(Rect(0, 0, float(_width), float(_height)));
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& transform) {
    // The sprite is centred on this node's anchor-free content box.
    const AffineTransform toCentre = affineTranslate(transform, _width / 2.0f, _height / 2.0f);
    // For 200 by 100 the sprite's origin moves to (100, 50).
    _sprite->visit(renderer, toCentre);
}

}  // namespace engine
