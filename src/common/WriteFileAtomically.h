#pragma once

#include <string>

// Stand-ins for the shared helper about to land in engine::FileUtils (same contract); callers
// switch to it by name once it is there.
//
// Writes `bytes` to "<fullPath>.tmp" in the same folder, flushes it to storage and renames it
// over `fullPath`, so that a crash at any moment leaves the old file or the new one, never a
// part. False (and no temporary left behind) when any step failed; the old file is then intact.
bool writeFileAtomically(const std::string& bytes, const std::string& fullPath);

// The same, but never replaces an existing `fullPath`: false when it exists, before or when the
// file would be put in place.
bool createFileAtomically(const std::string& bytes, const std::string& fullPath);
