#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/support/FuzzTarget.h"

// The wardrobe files: an item's skin.xml and the avatar's bone.xml.
namespace fuzzsamples {

// Files of every shape the readers meet.
std::vector<fuzz::Sample> skinXmls();
std::vector<fuzz::Sample> boneXmls();
// Shapes too large to keep as files that neither reader takes (deep nesting, no root); and those
// with a skin.xml's own outcome (a huge attribute).
std::vector<fuzz::Sample> hostileXml();
std::vector<fuzz::Sample> hostileSkinXml();

// Writes `data` as `folder`/`name`, making the folder.
bool writeInto(const std::string& folder, const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzzsamples
