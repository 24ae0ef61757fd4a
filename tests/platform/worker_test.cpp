// Kept workers: a job goes to a thread made before, jobs started together run together, and the
// join hands back what the body made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/worker.h"

namespace {

// How many jobs the thread running the body has run, this one included.
thread_local int t_jobs_here = 0;

int count_job(void *out) {
    *static_cast<int *>(out) = ++t_jobs_here;
    return 7;
}

TEST(KeptWorkers, OneJobAfterAnotherRunsOnTheSameThreadWithNoThreadMadeForIt) {
    int first = 0, second = 0, third = 0;
    WorkerThread *w = worker_start(count_job, &first);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(worker_join(w), 7) << "the body's value";
    const int made = worker_kept_threads();
    for (int *out : {&second, &third}) {
        WorkerThread *next = worker_start(count_job, out);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(worker_join(next), 7);
    }
    EXPECT_EQ(worker_kept_threads(), made) << "an idle kept thread takes the job";
    EXPECT_EQ(second, first + 1) << "the second job ran on the thread of the first";
    EXPECT_EQ(third, first + 2);
    EXPECT_EQ(t_jobs_here, 0) << "no job ran on the starting thread";
}

// Each of two jobs waits until the other has begun: they only end when both threads run at once.
// The wait gives up after minutes (a hang guard), and says so in its value.
std::atomic<int> g_begun{0};
int meet_the_other(void *) {
    g_begun.fetch_add(1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (g_begun.load() < 2)
        if (std::chrono::steady_clock::now() > give_up) return 0;
        else std::this_thread::yield();
    return 1;
}

TEST(KeptWorkers, JobsStartedBeforeTheFirstIsJoinedRunTogether) {
    g_begun = 0;
    WorkerThread *a = worker_start(meet_the_other, nullptr);
    WorkerThread *b = worker_start(meet_the_other, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "a busy thread takes no second job";
    EXPECT_EQ(worker_join(a), 1) << "the first job never saw the second begin";
    EXPECT_EQ(worker_join(b), 1);
}

int fill(void *out) {
    auto *v = static_cast<std::vector<int> *>(out);
    for (int i = 0; i < 1000; ++i) v->push_back(i * i);
    return int(v->size());
}

TEST(KeptWorkers, TheJoinerSeesWhatTheBodyWroteAndANullHandleJoinsAtOnce) {
    std::vector<int> made;
    WorkerThread *w = worker_start(fill, &made);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(worker_join(w), 1000);
    ASSERT_EQ(made.size(), 1000u);
    EXPECT_EQ(made[999], 999 * 999);
    EXPECT_EQ(worker_join(nullptr), 0);
    EXPECT_EQ(worker_start(nullptr, nullptr), nullptr) << "no body, no job";
}

// A lasting thread has a thread of its own, never a kept one; the one start hook sees both kinds
// of start and may hold a body in its own or refuse the start.
int g_hooked = 0;
int twice(void *out) { return 2 * count_job(out); }
WorkerThread *doubling_hook(WorkerBody *, void *arg, WorkerStartFn *start) {
    ++g_hooked;
    return start(twice, arg);
}

TEST(KeptWorkers, ALastingThreadIsNoKeptOneAndTheHookSeesEveryStart) {
    int jobs = 0;
    const int kept = worker_kept_threads();
    WorkerThread *lasting = worker_start_lasting(count_job, &jobs);
    ASSERT_NE(lasting, nullptr);
    EXPECT_EQ(worker_join(lasting), 7);
    EXPECT_EQ(jobs, 1) << "a thread of its own: the first body it ran";
    EXPECT_EQ(worker_kept_threads(), kept);

    g_hooked = 0;
    worker_set_start_hook(doubling_hook);
    EXPECT_EQ(worker_join(worker_start(count_job, &jobs)), 14) << "the hook's body ran";
    EXPECT_EQ(worker_join(worker_start_lasting(count_job, &jobs)), 14);
    worker_set_start_hook([](WorkerBody *, void *, WorkerStartFn *) -> WorkerThread * { return nullptr; });
    EXPECT_EQ(worker_start(count_job, &jobs), nullptr) << "refused";
    worker_set_start_hook(nullptr);
    EXPECT_EQ(g_hooked, 2);
    EXPECT_EQ(worker_join(worker_start(count_job, &jobs)), 7) << "no hook once removed";
}

}  // namespace
