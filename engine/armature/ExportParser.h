#pragma once

#include <string>

#include "engine/armature/ExportData.h"
#include "engine/base/Result.h"

namespace engine {

// Reads an armature export (JSON text) into read-only records, applying the file's
// version rules (legacy duration keys and absolute values, skew unwrapping, the two colour
// shapes) and content scale, and checking what the runtime relies on: required members and
// their types, unique bone names, parents without cycles, an animation entry per armature.
// Keys are stable-sorted by position. An unknown parent makes a root bone.
class ExportParser {
public:
    // The records, or the first fault: the member and the problem
    // ("armature_data[0].bone_data[1].name: missing").
    static Result<ExportData> parse(const std::string& text);
};

}  // namespace engine
