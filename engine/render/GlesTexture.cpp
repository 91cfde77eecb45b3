/*
 * Tracks what a texture's GL copy holds, and hands its name back to the device on destruction
 * unless forget() cut the link.
 */
#include "engine/render/GlesTexture.h"

#include "engine/render/GlesDevice.h"

namespace engine {

GlesTexture::~GlesTexture() {
    if (_device) _device->release(this, _name);
}

void GlesTexture::uploaded(unsigned name, uint64_t version, int w, int h, bool mipmaps) {
    _name = name;
    _version = version;
    _mipmaps = mipmaps;
    // Makes paramsAre() answer false until setParams() runs for the new upload.
    _paramsSet = false;
    // GL's chain halves each side (rounded down) to 1x1.
    size_t bytes = size_t(w) * size_t(h) * 4;
    // A 4x2 texture counts 32 bytes, then 8 for 2x1 and 4 for 1x1: 44.
    while (mipmaps && (w > 1 || h > 1)) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        bytes += size_t(w) * size_t(h) * 4;
    }
    setByteCount(bytes);
}

bool GlesTexture::paramsAre(const Texture2D::TexParams& p) const {
    return _paramsSet && p.minFilter == _params.minFilter && p.magFilter == _params.magFilter &&
           p.wrapS == _params.wrapS && p.wrapT == _params.wrapT;
}

void GlesTexture::forget() {
    _device = nullptr;
    _name = 0;
    _version = 0;
    setByteCount(0);
}

}  // namespace engine
