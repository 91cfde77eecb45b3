#pragma once

#include <memory>
#include <string>

#include "engine/node/Node.h"
#include "engine/render/EglContext.h"
#include "engine/render/GlesDevice.h"
#include "engine/render/Image.h"

namespace rendercompare {

// The headless GLES context and device of a test: made in SetUp, gone in TearDown (device
// first). Tests skip, saying why, only when this machine has no EGL display.
class GlesTestContext {
public:
    // False with `why` set when no context could be made.
    bool open(std::string* why);
    void close();
    engine::GlesDevice& device() { return *_device; }
    bool isOpen() const { return _device != nullptr; }

private:
    std::unique_ptr<engine::EglContext> _context;
    std::unique_ptr<engine::GlesDevice> _device;
};

// `node` with its children drawn onto a w x h target cleared to `clear`, scaled `scale` pixels
// per point, by cairo and through GLES.
engine::Image drawWithCairo(engine::Node* node, int w, int h, float scale = 1, uint32_t clear = 0);
engine::Image drawWithGles(engine::GlesDevice& device, engine::Node* node, int w, int h, float scale = 1,
                           uint32_t clear = 0);

}  // namespace rendercompare
