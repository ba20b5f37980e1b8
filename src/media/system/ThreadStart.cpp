#include "media/system/ThreadStart.h"

#include <new>
#include <system_error>

namespace media {

std::thread startThread(const ThreadStarter& starter, ThreadRole role, std::function<void()> body) noexcept
{
    try {
        if (starter) return starter(role, std::move(body));
        return std::thread(std::move(body));
    } catch (const std::system_error&) {
        return {};  // no thread to be had (EAGAIN: a limit on threads, or no room for its stack)
    } catch (const std::bad_alloc&) {
        return {};  // no memory for the thread's state
    }
}

}  // namespace media
