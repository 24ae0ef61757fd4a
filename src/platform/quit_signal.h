#pragma once
// Quit signals: SIGINT and SIGTERM ask for the ordered shut-down, and the process ends within about
// a second even when its main thread cannot get there (busy in a long computation, or its shut-down
// waiting on a thread that still works).
//  - quit_signals_install sets the handlers and starts the watcher, a thread of its own that sleeps
//    until the first signal. The handler only calls the owner's request function (which must be
//    async-signal-safe) and wakes the watcher.
//  - The main thread marks each step of its start-up and shut-down with quit_watch_step. Once woken,
//    the watcher gives it `grace_ms` from the signal to reach its next mark, and as long again from
//    each mark; when a grace ends without one, it says so on standard error and ends the process by
//    the signal it got (the shell's 128 + the signal's number), without the ordered shut-down.
//  - Ending there loses no file: a save, the preferences and the records are written under a
//    temporary name, synced and renamed (files.h), so the old file stays whole until the new one is.
//  - Main thread for the install; quit_watch_step from the main thread; the request from any thread.
#include <cstdint>

void quit_signals_install(void (*request)(), uint32_t grace_ms);
void quit_watch_step();
