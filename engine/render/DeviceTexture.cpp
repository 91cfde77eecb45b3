/*
 * Keeps one process-wide byte total in step with each object's own count, which the destructor
 * sets back to zero.
 */
#include "engine/render/DeviceTexture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<size_t> s_liveDeviceBytes{0};
}  // namespace

DeviceTexture::~DeviceTexture() { setByteCount(0); }

size_t DeviceTexture::getLiveBytes() { return s_liveDeviceBytes.load(std::memory_order_relaxed); }

void DeviceTexture::setByteCount(size_t bytes) {
    // Adding first lets a concurrent reader see both sizes for a moment, not neither: 100 to 300
    // passes through 400.
    s_liveDeviceBytes.fetch_add(bytes, std::memory_order_relaxed);
    s_liveDeviceBytes.fetch_sub(_bytes, std::memory_order_relaxed);
    _bytes = bytes;
}

}  // namespace engine
