#include "engine/base/FreedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
// Any C library header defines __GLIBC__ where it is that library.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

size_t returnSpareCapacity(std::string& text) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(text.data());
    // The allocation holds capacity() + 1 bytes; everything up to the terminator stays.
    const uintptr_t from = (begin + text.size() + 1 + page - 1) & ~(page - 1);
    const uintptr_t to = (begin + text.capacity() + 1) & ~(page - 1);
    if (to <= from) return 0;
    // Private anonymous pages come back zero-filled on the next touch; the allocator's own
    // records lie outside the range (before the text and past its capacity).
    if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) return 0;
    return to - from;
}

}  // namespace engine
