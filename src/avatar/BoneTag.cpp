#include "src/avatar/BoneTag.h"

#include <cstdint>

int boneTag(const std::string& boneName) {
    // 32-bit FNV-1a: fixed across runs and platforms, unlike std::hash.
    uint32_t h = 2166136261u;
    for (unsigned char c : boneName) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(0x40000000u | (h & 0x3fffffffu));
}
