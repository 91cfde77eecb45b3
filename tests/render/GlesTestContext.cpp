/*
 * Opens and closes the GLES context and device for tests, and draws a node into an image with
 * either renderer. Both draw functions go through one helper, so clearing, the current renderer
 * and the visit are the same for each.
 */
#include "tests/render/GlesTestContext.h"

#include "engine/render/CairoRenderer.h"
#include "engine/render/GlesRenderer.h"

namespace rendercompare {

bool GlesTestContext::open(std::string* why) {
    _context = engine::EglContext::createHeadless(why);
    if (!_context) return false;
    _device = engine::GlesDevice::create(why);
    if (!_device) {
        // Leaves both pointers empty on failure, so no context outlives a failed open.
        _context.reset();
        return false;
    }
    return true;
}

void GlesTestContext::close() {
    _device.reset();
    _context.reset();
}

namespace {

engine::Color4B color4(uint32_t argb) {
    // 0xff406080 becomes red 64, green 96, blue 128, alpha 255.
    return engine::Color4B(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
}

void drawInto(engine::Renderer& renderer, engine::Node* node, uint32_t clear) {
    renderer.clear(color4(clear));
    engine::Renderer::pushCurrent(&renderer);
    node->visit(renderer, engine::AffineTransform::IDENTITY);
    engine::Renderer::popCurrent();
}

}  // namespace

engine::Image drawWithCairo(engine::Node* node, int w, int h, float scale, uint32_t clear) {
    engine::Image target(w, h);
    engine::CairoRenderer renderer(target, scale, scale, float(h) / scale);
    drawInto(renderer, node, clear);
    return target;
}

engine::Image drawWithGles(engine::GlesDevice& device, engine::Node* node, int w, int h, float scale, uint32_t clear) {
    engine::Image target(w, h);
    {
        // The inner block ends the renderer's life, so its destructor has run before the picture
        // is returned.
        engine::GlesRenderer renderer(device, target, scale, scale, float(h) / scale);
        drawInto(renderer, node, clear);
    }
    return target;
}

}  // namespace rendercompare
