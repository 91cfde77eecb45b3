#pragma once

#include <string>

namespace engine {

// Which renderer draws the frames: on the CPU with cairo (the reference every picture test
// uses) or through GLES 2 (as a device draws).
enum class RendererKind { CAIRO, GLES };

// The setting's value "cairo" or "gles"; empty means cairo. Any other value logs a line saying
// so and answers cairo.
RendererKind rendererKindFromSetting(const std::string& value);
// The setting from the environment variable MOREKA_RENDERER.
RendererKind rendererKindFromEnvironment();
const char* rendererKindName(RendererKind kind);

}  // namespace engine
