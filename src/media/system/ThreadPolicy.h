#pragma once
// The scheduling policy of the calling thread. The worker and the loading thread are batch threads: a
// play wakes them, and a batch thread never preempts the calling thread on that wake-up, which would
// otherwise wait for a whole file load before its play call returns. The audio thread that SDL starts
// takes the policy of the thread that opens the output, which must then be an ordinary one.

namespace media {

void becomeBatchThread();
void becomeOrdinaryThread();

}  // namespace media
