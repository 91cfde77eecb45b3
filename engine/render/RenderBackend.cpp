#include "engine/render/RenderBackend.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/EglContext.h"
#include "engine/render/GlesDevice.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

RenderBackend::RenderBackend(RendererKind kind) : _kind(kind) {}

RenderBackend::~RenderBackend() { loseContext(); }

void RenderBackend::setKind(RendererKind kind) {
    _kind = kind;
    _failed = false;
}

void RenderBackend::loseContext() {
    if (!_context) {
        // A host's context: lost by now, or another one is current, in which the device's
        // object names would mean that one's objects. What it held went with its context.
        if (_device) _device->abandon();
        _device.reset();
        return;
    }
    // The engine's own objects are deleted in its own context: their names mean other objects
    // in the host's, and tearing a context down releases whatever is current on the thread.
    const EglContext::Binding host = EglContext::Binding::current();
    if (!_context->makeCurrent() && _device) _device->abandon();
    _device.reset();
    _context.reset();
    if (!host.restore()) log("renderer: the host's GL context could not be made current again");
}

bool RenderBackend::adoptCurrentContext() {
    std::string error;
    std::unique_ptr<GlesDevice> device = GlesDevice::create(&error);
    if (!device) {
        log("renderer: the host's GL context cannot draw (%s)", error.c_str());
        return false;
    }
    loseContext();
    _device = std::move(device);
    _failed = false;
    log("renderer: drawing with GLES 2 in the host's context on %s", GlesDevice::rendererName().c_str());
    return true;
}

bool RenderBackend::ensureDevice() {
    if (_device) return true;
    if (_failed) return false;
    std::string error;
    _context = EglContext::createHeadless(&error);
    if (_context) _device = GlesDevice::create(&error);
    if (!_device) {
        log("renderer: no GLES 2 context (%s); drawing with cairo", error.c_str());
        _context.reset();
        _failed = true;
        return false;
    }
    log("renderer: drawing with GLES 2 on %s", GlesDevice::rendererName().c_str());
    return true;
}

std::unique_ptr<Renderer> RenderBackend::forFrame(Image& frame, float scaleX, float scaleY, float heightPoints) {
    if (_kind == RendererKind::GLES && ensureDevice())
        return std::make_unique<GlesRenderer>(*_device, frame, scaleX, scaleY, heightPoints);
    return std::make_unique<CairoRenderer>(frame, scaleX, scaleY, heightPoints);
}

std::unique_ptr<Renderer> RenderBackend::forTexture(Texture2D& texture) {
    // Where GL cannot draw into the texture (too large for it), the CPU draws into its pixels.
    if (Renderer* drawing = Renderer::current()) {
        if (auto renderer = drawing->createForTexture(texture)) return renderer;
    } else if (GlesDevice* device = GlesDevice::current()) {
        if (auto renderer = GlesRenderer::forTexture(*device, texture)) return renderer;
    }
    return CairoRenderer::intoTexture(texture);
}

}  // namespace engine
