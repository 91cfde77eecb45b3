#pragma once

namespace testsupport {

// Frees every module singleton, newest first (the record stores commit and close as they go),
// and the engine's caches of what the module loaded: armature data, sprite frames, textures,
// layouts. The next use makes each one fresh. The tests' main runs it after every test, after
// the engine reset; a fixture runs it too where a test must start from nothing.
void resetSingletons();

}  // namespace testsupport
