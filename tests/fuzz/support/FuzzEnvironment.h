#pragma once

#include <string>

// The engine surroundings of the module's parsers, for the targets that drive them.
namespace fuzz {

// Moves the engine's writable path into the scratch folder (once per process) and answers it:
// parsers that write records or files write there, never into the user's folder.
const std::string& useScratchWritablePath();

// What the next frame would do after an input: the record stores' batches committed, the work
// posted for the engine thread run, the autorelease pool drained. Without it a long fuzzing run
// would pile up one open transaction and one posted commit per input.
void finishFrame();

}  // namespace fuzz
