/*
 * Turns setting text, given directly or read from the environment, into a renderer kind, and kinds
 * back into text.
 */
#include "engine/render/RendererKind.h"

#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {

RendererKind rendererKindFromSetting(const std::string& value) {
    if (value == "gles") return RendererKind::GLES;
    if (value.empty() || value == "cairo") return RendererKind::CAIRO;
    log("renderer: unknown renderer \"%s\" (cairo | gles); drawing with cairo", value.c_str());
    return RendererKind::CAIRO;
}

RendererKind rendererKindFromEnvironment() {
    const char* value = std::getenv("MOREKA_RENDERER");
    // getenv answers null when the variable is unset, and a std::string must not be built from
    // null.
    return rendererKindFromSetting(value ? value : "");
}

const char* rendererKindName(RendererKind kind) { return kind == RendererKind::GLES ? "gles" : "cairo"; }

}  // namespace engine
