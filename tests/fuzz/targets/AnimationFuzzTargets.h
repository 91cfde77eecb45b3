#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Fuzz entry point of the animation configuration reader: takes one input as the file's text,
// reads it into a fresh configuration, checks that a refusal stores nothing and that what was
// taken is written and read back the same, builds its main sequence on a controller (the
// composite refusals) and answers 0. Writes under the engine's writable path, which the
// harness sets (a temporary folder). Needs the engine (a headless director) to build actions.
int fuzzAnimationConfig(const uint8_t* data, size_t size);
// Inputs to start from: configurations of every shape the reader meets.
std::vector<std::string> animationConfigSeeds();
