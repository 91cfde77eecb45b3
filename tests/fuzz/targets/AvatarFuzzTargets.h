#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Fuzz entry points of the wardrobe readers: each takes one input as the file's text (an item's
// skin.xml, the avatar's bone.xml), reads it, checks that a refusal says why and stores nothing
// and that the item skin data manager keeps exactly what the reader took, and answers 0. They
// write the input under the engine's writable path, which the harness sets (a temporary folder).
int fuzzSkinXml(const uint8_t* data, size_t size);
int fuzzBoneXml(const uint8_t* data, size_t size);
// Inputs to start from: files of every shape the readers meet.
std::vector<std::string> skinXmlSeeds();
std::vector<std::string> boneXmlSeeds();
