// Quit signals: the watcher ends a process whose main thread takes no step after a signal, by that
// signal, and leaves alone one that keeps stepping or got no signal. Each case runs in a child
// process of its own (the handlers and the watcher are the process's), waited for with a hang guard.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "platform/quit_signal.h"
#include "platform/worker.h"

namespace {

volatile sig_atomic_t g_quit_requested = 0;
void quit_test_request() { g_quit_requested = 1; }

struct QuitChildEnd {
    bool ended = false;   // false: the hang guard killed it
    int  status = -1;     // exit status, or -1
    int  signal = 0;      // the signal that ended it
    std::string err;      // what it said on standard error
};

// Runs `body` in a child whose standard error is kept; the child ends with _exit(body's value).
QuitChildEnd run_quit_child(const std::function<int()> &body) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], STDERR_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::_exit(body());
    }
    ::close(pipe_fds[1]);
    QuitChildEnd end;
    int status = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > guard) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ::close(pipe_fds[0]);
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char chunk[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) end.err.append(chunk, size_t(n));
    ::close(pipe_fds[0]);
    end.ended = true;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

void quit_test_sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A main thread that takes no step after SIGTERM or Ctrl+C (as one busy in a long frame, or waiting
// on a thread that still works) is ended by that signal, having asked for the ordered shut-down first.
TEST(QuitWatch, AMainThreadThatTakesNoStepAfterTheSignalIsEndedByIt) {
    for (const int sent : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sent);
        const QuitChildEnd end = run_quit_child([sent]() -> int {
            quit_signals_install(quit_test_request, 100);
            quit_watch_step();   // a step before the signal counts for nothing after it
            ::kill(::getpid(), sent);
            for (;;) ::pause();   // the handler returns here; nothing more is done
        });
        ASSERT_TRUE(end.ended) << "the hang guard ended it";
        EXPECT_EQ(end.signal, sent) << "status " << end.status;
        EXPECT_EQ(end.err, "No ordered shut-down within 100 ms of signal " + std::to_string(sent) + ": ending now\n");
    }
}

// Steps keep the process alive past the grace, each its own grace; the request reached the owner,
// and the process leaves in its own time with its own status. Without a signal nothing is watched.
TEST(QuitWatch, StepsAfterTheSignalAndNoSignalAtAllLeaveTheEndToTheProgram) {
    const QuitChildEnd stepping = run_quit_child([] {
        quit_signals_install(quit_test_request, 2000);
        ::kill(::getpid(), SIGTERM);
        for (int step = 0; step < 10; ++step) {   // three seconds in all, 300 ms a step
            quit_test_sleep_ms(300);
            quit_watch_step();
        }
        return g_quit_requested ? 3 : 4;
    });
    ASSERT_TRUE(stepping.ended);
    EXPECT_EQ(stepping.signal, 0) << stepping.err;
    EXPECT_EQ(stepping.status, 3) << "3: the request came; 4: it did not";
    EXPECT_EQ(stepping.err, "");

    const QuitChildEnd quiet = run_quit_child([] {
        quit_signals_install(quit_test_request, 50);
        quit_test_sleep_ms(500);
        return g_quit_requested ? 6 : 5;
    });
    ASSERT_TRUE(quiet.ended);
    EXPECT_EQ(quiet.signal, 0);
    EXPECT_EQ(quiet.status, 5);
}

// A job the shut-down waits for (a new galaxy being made) marks each round it makes: the main
// thread joins it past several graces. A file being written holds the end past a grace without
// marks, and its end counts as one. Both shut-downs end in order, with the program's own status.
// The grace is twenty rounds long, so that a busy machine's late wake-up (the suite runs beside
// the sanitizer builds) is never taken for a stall; and the signal comes once the job has begun to
// mark, for a thread's start in a child of a large sanitized process (its pages copied as they are
// first written) can itself take longer than a grace, and that is no round of the job's.
constexpr int MARKING_GRACE_MS = 1000;
std::atomic<bool> g_marking = false;
int marking_job(void *) {
    quit_watch_step();
    g_marking.store(true, std::memory_order_release);
    for (int round = 0; round < 50; ++round) {   // 2.5 s in all, two and a half graces
        quit_test_sleep_ms(50);
        quit_watch_step();
    }
    return 11;
}

TEST(QuitWatch, AJobThatMarksItsRoundsAndAFileBeingWrittenAreWaitedFor) {
    const QuitChildEnd joined = run_quit_child([] {
        quit_signals_install(quit_test_request, MARKING_GRACE_MS);
        WorkerThread *job = worker_start(marking_job, nullptr);
        if (!job) return 9;
        while (!g_marking.load(std::memory_order_acquire)) quit_test_sleep_ms(1);
        ::kill(::getpid(), SIGINT);
        return worker_join(job) == 11 && g_quit_requested ? 3 : 4;
    });
    ASSERT_TRUE(joined.ended) << "the hang guard ended it";
    EXPECT_EQ(joined.signal, 0) << joined.err;
    EXPECT_EQ(joined.status, 3) << "9: no worker; 4: the job or the request went wrong";

    const QuitChildEnd written = run_quit_child([] {
        quit_signals_install(quit_test_request, MARKING_GRACE_MS);
        ::kill(::getpid(), SIGTERM);
        {
            const QuitWatchWriting writing;
            quit_test_sleep_ms(2500);   // a slow disk: two and a half graces without a mark
        }
        quit_test_sleep_ms(30);   // the write's end was a mark: a new grace runs
        return 5;
    });
    ASSERT_TRUE(written.ended);
    EXPECT_EQ(written.signal, 0) << written.err;
    EXPECT_EQ(written.status, 5);

    // A job that stalls is not waited for: its join is ended by the signal as before.
    const QuitChildEnd stalled = run_quit_child([] {
        quit_signals_install(quit_test_request, 100);
        WorkerThread *job = worker_start([](void *) { quit_test_sleep_ms(5000); return 0; }, nullptr);
        ::kill(::getpid(), SIGINT);
        return worker_join(job);
    });
    ASSERT_TRUE(stalled.ended);
    EXPECT_EQ(stalled.signal, SIGINT) << "status " << stalled.status;
}

}  // namespace
