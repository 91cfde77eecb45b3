#pragma once

#include <cstddef>

namespace engine {

// A texture's copy on a drawing device (a GL texture with its mipmaps): what it holds in bytes
// is counted in a process-wide total beside the pixels on the CPU.
class DeviceTexture {
public:
    DeviceTexture() = default;
    virtual ~DeviceTexture();
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;

    size_t getByteCount() const { return _bytes; }
    // Bytes of every live device copy of the process.
    static size_t getLiveBytes();

protected:
    void setByteCount(size_t bytes);

private:
    size_t _bytes = 0;
};

}  // namespace engine
