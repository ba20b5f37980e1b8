#pragma once
// Handing the heap's free pages back to the system, where the heap is glibc's.

namespace media {

// Returns the free pages of every heap to the system (malloc_trim). Under a sanitizer, whose allocator
// stands in for malloc, it does nothing: glibc's heap is then never used, and its trim would first set it
// up, from whichever threads trim at once, racing (a crash in the trim or as a thread ends).
// Thread-safety: any thread.
void trimHeap() noexcept;

}  // namespace media
