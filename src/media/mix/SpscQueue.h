#pragma once
// A bounded single-producer single-consumer queue without locks: one thread pushes, one other pops.
// The audio callback uses it so that it never waits on a thread that may be descheduled.

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace media {

template <typename T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Moves `value` in and returns true, or leaves it untouched and returns false when the queue is full.
    // Thread-safety: the producer thread only.
    bool push(T& value)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == Capacity) return false;
        m_slots[tail & (Capacity - 1)] = std::move(value);
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Moves the oldest element into `out` (which should be empty) and returns true, or returns false.
    // Thread-safety: the consumer thread only.
    bool pop(T& out)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return false;
        out = std::move(m_slots[head & (Capacity - 1)]);
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
    std::array<T, Capacity> m_slots{};
};

}  // namespace media
