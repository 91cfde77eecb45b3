#include "src/common/IDSSingletonRegistry.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<IDSSingletonRegistry::Reset>& live() {
    static std::vector<IDSSingletonRegistry::Reset> resets;
    return resets;
}

// Destructors that make singletons again could otherwise keep the reset going for ever.
constexpr int kMaxResets = 1000;

}  // namespace

void IDSSingletonRegistry::add(Reset reset) {
    auto& resets = live();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void IDSSingletonRegistry::remove(Reset reset) {
    auto& resets = live();
    resets.erase(std::remove(resets.begin(), resets.end(), reset), resets.end());
}

void IDSSingletonRegistry::resetAllForTests() {
    auto& resets = live();
    for (int i = 0; i < kMaxResets && !resets.empty(); ++i) {
        // Each reset takes itself off the list before its destructor runs.
        Reset newest = resets.back();
        newest();
        remove(newest);
    }
}

size_t IDSSingletonRegistry::liveCount() { return live().size(); }
