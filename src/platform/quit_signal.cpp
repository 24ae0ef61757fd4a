// Quit signals: the handlers and the watcher that ends a process whose shut-down does not come.
#include "platform/quit_signal.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/worker.h"

namespace {

void (*g_request)() = nullptr;
uint32_t g_grace_ms = 1000;
sem_t g_wake;                          // posted once, by the first signal
std::atomic<int> g_signal{0};          // the first signal's number
std::atomic<int64_t> g_last_step_ms{0};   // the monotonic clock at the last mark
// Files being written; WRITING_CLOSED once the watcher has decided to end the process.
std::atomic<int> g_writing{0};
constexpr int WRITING_CLOSED = -1;
constexpr int64_t WRITE_POLL_MS = 10;   // how often the watcher looks again while a file is written
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores into it");

void on_quit_signal(int signal) {
    const int saved = errno;   // sem_post may set it under the interrupted code
    if (g_request) g_request();
    int none = 0;
    if (g_signal.compare_exchange_strong(none, signal)) (void)sem_post(&g_wake);
    errno = saved;
}

int64_t now_ms() {
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void sleep_ms(int64_t ms) {
    struct timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void end_by(int signal) {
    const std::string text = "No ordered shut-down within " + std::to_string(g_grace_ms) +
                             " ms of signal " + std::to_string(signal) + ": ending now\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);   // should the signal not end it
}

// Ends the process once the program has gone a whole grace without a mark, counted from the later
// of the signal and its last mark, and no file is being written.
int watch(void *) {
    while (::sem_wait(&g_wake) != 0)
        if (errno != EINTR) return 0;   // no signal can wake it: the ordered shut-down alone remains
    const int64_t woken = now_ms();
    for (;;) {
        const int64_t left = std::max(woken, g_last_step_ms.load(std::memory_order_relaxed)) + g_grace_ms - now_ms();
        if (left > 0) {
            sleep_ms(left);
            continue;
        }
        int idle = 0;
        if (g_writing.compare_exchange_strong(idle, WRITING_CLOSED)) end_by(g_signal.load());
        sleep_ms(WRITE_POLL_MS);
    }
}

}  // namespace

void quit_signals_install(void (*request)(), uint32_t grace_ms) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_request = request;
    g_grace_ms = grace_ms > 0 ? grace_ms : 1;
    // Never joined: the process ends with it asleep, or it ends the process. Without it (no thread
    // or semaphore to be had) a signal still asks for the ordered shut-down.
    if (::sem_init(&g_wake, 0, 0) == 0) (void)worker_start_lasting(watch, nullptr);
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void quit_watch_step() { g_last_step_ms.store(now_ms(), std::memory_order_relaxed); }

QuitWatchWriting::QuitWatchWriting() {
    int writing = g_writing.load();
    do {
        // The watcher is ending the process: no write begins that it would cut short.
        while (writing == WRITING_CLOSED) {
            sleep_ms(WRITE_POLL_MS);
            writing = g_writing.load();
        }
    } while (!g_writing.compare_exchange_weak(writing, writing + 1));
}

QuitWatchWriting::~QuitWatchWriting() {
    quit_watch_step();   // the write's end is a mark: the next grace counts from it
    g_writing.fetch_sub(1);
}
