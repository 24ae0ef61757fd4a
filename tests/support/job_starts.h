#pragma once
// A test holds, slows or refuses one screen's jobs through the workers' one start hook
// (platform/worker.h) and leaves every other start alone: the loaders, the combat scorer and the
// lasting threads a test also runs start as they would in the program.
//  - route_jobs(owns, start): a body `owns` picks starts through `start`, which may return null (no
//    thread: the screen runs the job itself) or call worker_start with a body of its own wrapped
//    round the job's (that body is not picked again). A null `start` removes the hook.
//  - Main thread, while no start runs.
#include "platform/worker.h"

namespace job_starts {

using JobStart = WorkerThread *(WorkerBody *body, void *arg);

struct Route {
    bool (*owns)(WorkerBody *body) = nullptr;
    JobStart *start = nullptr;
};
inline Route g_route;

inline WorkerThread *routed_start(WorkerBody *body, void *arg, WorkerStartFn *start) {
    return g_route.owns(body) ? g_route.start(body, arg) : start(body, arg);
}

inline void route_jobs(bool (*owns)(WorkerBody *body), JobStart *start) {
    g_route = {owns, start};
    worker_set_start_hook(start ? routed_start : nullptr);
}

}  // namespace job_starts
