// Quit signals: the handlers and the watcher that ends a process whose shut-down does not come.
#include "platform/quit_signal.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

void (*g_request)() = nullptr;
uint32_t g_grace_ms = 1000;
sem_t g_wake;                          // posted once, by the first signal
std::atomic<int> g_signal{0};          // the first signal's number
std::atomic<uint32_t> g_steps{0};      // the main thread's marks
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores into it");

void on_quit_signal(int signal) {
    const int saved = errno;   // sem_post may set it under the interrupted code
    if (g_request) g_request();
    int none = 0;
    if (g_signal.compare_exchange_strong(none, signal)) (void)sem_post(&g_wake);
    errno = saved;
}

void sleep_ms(uint32_t ms) {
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

void watch() {
    while (::sem_wait(&g_wake) != 0) {
    }
    uint32_t seen = g_steps.load(std::memory_order_relaxed);
    for (;;) {
        sleep_ms(g_grace_ms);
        const uint32_t now = g_steps.load(std::memory_order_relaxed);
        if (now == seen) end_by(g_signal.load());
        seen = now;
    }
}

}  // namespace

void quit_signals_install(void (*request)(), uint32_t grace_ms) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_request = request;
    g_grace_ms = grace_ms > 0 ? grace_ms : 1;
    (void)sem_init(&g_wake, 0, 0);
    // Left running: the process ends with it asleep, or it ends the process.
    std::thread(watch).detach();
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void quit_watch_step() { g_steps.fetch_add(1, std::memory_order_relaxed); }
