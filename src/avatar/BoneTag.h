#pragma once

#include <string>

// The tag an item armature carries on the avatar's armature: a fixed hash of the name of the
// bone it hangs on. Attaching, detaching and the frame-event visibility rule all use it.
// Tags lie in [2^30, 2^31), apart from the engine's "no tag" (-1) and the small tags other
// children use; finders still check the bone, so two names of one hash never mix up.
int boneTag(const std::string& boneName);
