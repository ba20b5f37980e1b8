/*
 * Calls glibc's malloc_trim unless a sanitizer is built in, which GCC tells by predefined macros
 * and Clang through __has_feature.
 */
#include "media/system/HeapTrim.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMAROKU_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAMAROKU_SANITIZER_HEAP 1
#endif
#endif

namespace media {

void trimHeap() noexcept
{
#ifndef TAMAROKU_SANITIZER_HEAP
    static_cast<void>(malloc_trim(0));
#endif
}

}  // namespace media
