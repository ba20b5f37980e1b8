/*
 * Moves the calling thread between SCHED_BATCH and SCHED_OTHER, both at priority 0; a refused
 * change is silently ignored.
 */
#include "media/system/ThreadPolicy.h"

#include <pthread.h>
#include <sched.h>

namespace media {

void becomeBatchThread()
{
    sched_param none{};
    static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_BATCH, &none));
}

void becomeOrdinaryThread()
{
    sched_param none{};
    static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_OTHER, &none));
}

}  // namespace media
