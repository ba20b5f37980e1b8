/*
 * Hands plays from one submitting thread to the worker, through the lock-free queue or, when that
 * is full, the locked list.
 */
#include "media/engine/RequestQueue.h"

#include "media/system/WakeSignal.h"

namespace media {

void RequestQueue::submit(PlayRequest request)
{
    auto boxed = std::make_unique<PlayRequest>(std::move(request));
    m_submitted.fetch_add(1);  // before the push, so that the handled count never runs ahead
    if (!m_incoming.push(boxed)) {
        const MutexLock lock(m_mutex);
        // The failed push must have left `boxed` its request.
        m_spilled.push_back(std::move(*boxed));
    }
    // Last, so that the woken worker finds the play already queued.
    m_wake.release();
}

void RequestQueue::takeAll(std::vector<std::unique_ptr<PlayRequest>>& batch)
{
    for (std::unique_ptr<PlayRequest> request; m_incoming.pop(request);) batch.push_back(std::move(request));
    const MutexLock lock(m_mutex);
    for (PlayRequest& request : m_spilled) batch.push_back(std::make_unique<PlayRequest>(std::move(request)));
    m_spilled.clear();
}

}  // namespace media
