#pragma once

#include <cstdint>

#include "engine/render/DeviceTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

class GlesDevice;

// A texture's GL copy: its name in one device's context, the version of the pixels it holds and
// the sampling parameters last set on it. Goes with its texture, or is forgotten (name dropped
// without GL calls) with its device's context.
class GlesTexture : public DeviceTexture {
public:
    explicit GlesTexture(GlesDevice* device) : _device(device) {}
    ~GlesTexture() override;

    GlesDevice* device() const { return _device; }
    unsigned name() const { return _name; }
    uint64_t version() const { return _version; }
    bool hasMipmaps() const { return _mipmaps; }
    // Records an upload of `version` as `name` of w x h texels (with GL's mipmap chain or not).
    void uploaded(unsigned name, uint64_t version, int w, int h, bool mipmaps);
    void setVersion(uint64_t version) { _version = version; }
    // The parameters set on the GL texture (set again only when they change).
    bool paramsAre(const Texture2D::TexParams& p) const;
    void setParams(const Texture2D::TexParams& p) { _params = p, _paramsSet = true; }
    // The device's context went: nothing of it may be touched any more.
    void forget();

private:
    GlesDevice* _device;
    unsigned _name = 0;
    uint64_t _version = 0;
    bool _mipmaps = false;
    Texture2D::TexParams _params;
    bool _paramsSet = false;
};

}  // namespace engine
