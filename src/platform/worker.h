#pragma once
// Workers: every thread the program makes is made here. A job (a ship's plan, the computer players'
// day, a battle's set-up, a loader, a new galaxy) runs on a kept thread and is given back joined; a
// lasting thread (the graphics and sound threads, the combat scorer, the quit watcher) has a thread
// of its own for as long as the program needs it.
//  - A kept thread is kept once made: a job is handed to an idle kept thread, and a new thread is
//    made only when none is idle.
//  - worker_start never waits for a thread: it neither waits for a new thread to begin running (as
//    a thread library's start may, until the system schedules it) nor for a kept one to wake. A
//    frame that hands a job over stays short however busy the machine is.
//  - worker_join waits until the body has returned and gives its value back; a kept thread goes back
//    to the idle ones, a lasting thread ends. Everything the body wrote is visible to the joiner. A
//    body that sets its completion bit as its last write has returned a moment after: a join once
//    the bit is seen does not wait on the body.
//  - The body draws from whatever generator it seeds itself; a kept thread draws nothing between
//    jobs. What a body keeps in thread-local storage stays for the thread's next job.
//  - Threads made here block SIGINT and SIGTERM: the quit signals reach the main thread.
//  - Kept threads live to the end of the process, idle between jobs. Handles are used by the thread
//    that started the job, once each: start, then join. A lasting thread that is never joined (the
//    quit watcher) is left running when the process ends. A child of fork starts with no kept
//    thread (its parent's are not in it).
//  - Results: the starts return null when no thread could be made (the caller runs the body itself
//    or gives up).
struct WorkerThread;

using WorkerBody = int(void *arg);
using WorkerStartFn = WorkerThread *(WorkerBody *body, void *arg);

WorkerThread *worker_start(WorkerBody *body, void *arg);           // a job on a kept thread
WorkerThread *worker_start_lasting(WorkerBody *body, void *arg);   // a thread of its own
int           worker_join(WorkerThread *worker);   // the body's value; 0 for null
int           worker_kept_threads();               // kept threads made so far, idle or busy

// The one seam between a start and its thread, filled by the roads' holds (slow galaxy workers, the
// start-up loader's gate: app/startup.cpp) and by the tests. Every start, job or lasting, calls the
// hook with the body, its argument and the start that would have run; the hook refuses the start by
// returning null, or calls `start` with the same body or one of its own wrapped round it (to hold or
// slow it). Null removes it. Set from the main thread while no start runs.
using WorkerStartHook = WorkerThread *(WorkerBody *body, void *arg, WorkerStartFn *start);
void worker_set_start_hook(WorkerStartHook *hook);
