#pragma once

namespace engine {

// Gives the pages of freed heap memory back to the system where the allocator keeps them (the
// GNU allocator keeps the top of the heap and every hole resident after a free of megabytes);
// nothing elsewhere. For the moment after a large transient buffer went, before the next one
// comes: the resident peak is then what is held, not what was once held. Walks the free lists:
// not for every frame.
void returnFreedMemory();

}  // namespace engine
