#pragma once
// How the engine starts its threads. A machine out of threads or address space refuses one
// (std::thread throws std::system_error): the part that needed it stays silent and tries again later,
// and the game plays on. Tests put a starter of their own in place of std::thread's.

#include <functional>
#include <thread>

namespace media {

// The engine's threads: its worker, the soundfont's loading thread, the paced stand-in's output thread.
enum class ThreadRole { Worker, Loader, PacedOutput };

// Runs `body` on a new thread for `role` and returns it; throws std::system_error (or std::bad_alloc)
// when none can be had. Empty: std::thread's own.
using ThreadStarter = std::function<std::thread(ThreadRole role, std::function<void()> body)>;

// `body` on a new thread through `starter`, or an empty (not joinable) thread when it cannot start.
std::thread startThread(const ThreadStarter& starter, ThreadRole role, std::function<void()> body) noexcept;

}  // namespace media
