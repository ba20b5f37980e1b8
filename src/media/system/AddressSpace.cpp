/*
 * Tests for memory by asking the kernel for a private anonymous mapping of that size and giving it
 * straight back.
 */
#include "media/system/AddressSpace.h"

#include <sys/mman.h>

#include <limits>

namespace media {

bool canMap(std::uint64_t bytes) noexcept
{
    // mmap refuses a length of zero, so that case is answered here.
    if (bytes == 0) return true;
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) return false;
    void* const at =
        ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return false;
    ::munmap(at, static_cast<std::size_t>(bytes));
    return true;
}

}  // namespace media
