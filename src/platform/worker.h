#pragma once
// Workers: the threads that take a job off the game thread (a ship's plan, the computer players'
// day, a battle's set-up) and give it back joined. A thread is kept once made: a job is handed to
// an idle kept thread, and a new thread is made only when none is idle.
//  - worker_start never waits for a thread: it neither waits for a new thread to begin running (as
//    a thread library's start may, until the system schedules it) nor for a kept one to wake. A
//    frame that hands a job over stays short however busy the machine is.
//  - worker_join waits until the body has returned and gives its value back; the thread goes back
//    to the idle ones. Everything the body wrote is visible to the joiner. A body that sets its
//    completion bit as its last write has returned a moment after: a join once the bit is seen
//    does not wait on the body.
//  - The body draws from whatever generator it seeds itself; a kept thread draws nothing between
//    jobs. What a body keeps in thread-local storage stays for the thread's next job.
//  - Kept threads live to the end of the process, idle between jobs. Handles are used by the thread
//    that started the job (the game thread), once each: start, then join.
//  - Results: worker_start returns null when no thread could be made (the caller runs the body
//    itself or gives up).
struct WorkerThread;

using WorkerBody = int(void *arg);

WorkerThread *worker_start(WorkerBody *body, void *arg);
int           worker_join(WorkerThread *worker);   // the body's value; 0 for null
int           worker_kept_threads();               // threads made so far, idle or busy
