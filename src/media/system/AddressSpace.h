#pragma once
// Whether the process can have a given amount of memory now: mapped and unmapped again at once, so that
// an address-space limit (ulimit -v) or the kernel's commit limit refuses it here, where the caller can
// leave its work undone, rather than inside a library that dies of a failed allocation.

#include <cstdint>

namespace media {

// True when `bytes` could be mapped (read and write, counted against the commit limit) at this moment.
// Nothing is touched, so nothing becomes resident. Thread-safety: any thread.
bool canMap(std::uint64_t bytes) noexcept;

}  // namespace media
