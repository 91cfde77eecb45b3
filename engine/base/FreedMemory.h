#pragma once

#include <string>

namespace engine {

// Gives the pages of freed heap memory back to the system where the allocator keeps them (the
// GNU allocator keeps the top of the heap and every hole resident after a free of megabytes);
// nothing elsewhere. For the moment after a large transient buffer went, before the next one
// comes: the resident peak is then what is held, not what was once held. Walks the free lists:
// not for every frame.
void returnFreedMemory();

// Gives back the whole pages of `text`'s buffer past its end (its terminator kept): a text that
// shrank where it lies (a reply decoded over itself) then holds only the pages it uses. The
// buffer stays the text's own; a page given back reads as zeros if the text grows into it.
// Answers the bytes given back.
size_t returnSpareCapacity(std::string& text);

}  // namespace engine
