#pragma once
// Quit signals: SIGINT and SIGTERM ask for the ordered shut-down, and the process ends soon after
// even when its main thread cannot get there (busy in a long computation, or its shut-down waiting
// on a thread that is stuck).
//  - quit_signals_install sets the handlers and starts the watcher, a lasting thread (worker.h) that
//    sleeps until the first signal. The handler only calls the owner's request function (which must
//    be async-signal-safe) and wakes the watcher.
//  - The start-up and the shut-down mark each step with quit_watch_step, and so does any thread
//    whose work they wait for (a new galaxy being made) as that work goes on. Once woken, the
//    watcher gives the program `grace_ms` from the signal to reach its next mark, and as long again
//    from each mark: a shut-down that goes on is waited for, however busy the machine. When a grace
//    ends without a mark, it says so on standard error and ends the process by the signal it got
//    (the shell's 128 + the signal's number), without the ordered shut-down.
//  - It never ends the process while a file is being written (QuitWatchWriting, held by files.h's
//    write_file around each write): it waits for the write, whose end is a mark. A write does not
//    begin once the watcher has decided to end the process.
//  - Ending there loses no file: a save, the preferences and the records are written under a
//    temporary name, synced and renamed (files.h), so the old file stays whole until the new one is.
//  - Main thread for the install; the marks and the request from any thread.
#include <cstdint>

void quit_signals_install(void (*request)(), uint32_t grace_ms);
void quit_watch_step();

// Held across a file write: the watcher does not end the process until it is released.
struct QuitWatchWriting {
    QuitWatchWriting();
    ~QuitWatchWriting();
    QuitWatchWriting(const QuitWatchWriting &) = delete;
    QuitWatchWriting &operator=(const QuitWatchWriting &) = delete;
};
