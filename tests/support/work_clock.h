#pragma once
// The processor time the calling thread has used. A test that guards against a walk of billions of
// steps (a range or a count taken from a hostile file, a generator that never ends a loop) judges
// the work its thread did by it: other processes on a busy machine cannot lengthen that, where the
// wall clock also counts every moment the thread waited for a core (an ASan + UBSan shard beside a
// whole suite once took 1.5 s of wall time for a load of a few milliseconds' work).
#include <chrono>
#include <ctime>

struct WorkClock {
    static std::chrono::nanoseconds now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};
