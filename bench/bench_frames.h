#pragma once
// Frames against the 20 ms frame over many runs: each forked child keeps the lengths of the frames
// it was asked to count (BenchFrameList, sent back whole through the report's pipe), and the parent
// tallies every child's frames into one histogram of the game's frame statistics, so that one
// noisy run does not decide: the frames, the 50th and 99th percentiles (nearest rank, upper bucket
// edge, as the game's own statistics report them), the longest and the count over 20 ms.
//  - What the frame did beside its length, so that a busy machine's noise can be told from a frame
//    that waits: the game thread's own processor time in the frame (the longest), and the frames in
//    which it gave the processor up of itself (a voluntary switch: a lock, a thread's start or join,
//    a file). A frame that was only pushed aside by other processes waits in neither.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include "app/frame_stats.h"
#include "platform/graphics.h"

// One frame of the game thread measured: its length, its processor time and whether it waited.
class BenchFrameTimer {
public:
    BenchFrameTimer() {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0_);
        getrusage(RUSAGE_THREAD, &use0_);
        t0_ = std::chrono::steady_clock::now();
    }
    void stop() {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count();
        timespec cpu1{};
        rusage use1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        getrusage(RUSAGE_THREAD, &use1);
        cpu_ms = double(cpu1.tv_sec - cpu0_.tv_sec) * 1e3 + double(cpu1.tv_nsec - cpu0_.tv_nsec) / 1e6;
        waited = use1.ru_nvcsw > use0_.ru_nvcsw;
    }
    double ms = 0, cpu_ms = 0;
    bool   waited = false;

private:
    std::chrono::steady_clock::time_point t0_;
    timespec cpu0_{};
    rusage   use0_{};
};

// A child's frames; frames past the capacity are counted in `dropped` (and in the longest).
template <int N>
struct BenchFrameList {
    int32_t count = 0;
    int32_t dropped = 0;
    int32_t waited = 0;         // frames with a voluntary switch
    double  longest = 0;
    double  longest_cpu = 0;
    float   ms[N] = {};

    void add(const BenchFrameTimer &frame) {
        longest = std::max(longest, frame.ms);
        longest_cpu = std::max(longest_cpu, frame.cpu_ms);
        if (frame.waited) ++waited;
        if (count < N) ms[count++] = float(frame.ms);
        else ++dropped;
    }
};

class BenchFrameTally {
public:
    BenchFrameTally() : stats_(std::make_unique<FrameStats>()) {}

    template <int N>
    void add(const BenchFrameList<N> &list) {
        for (int32_t i = 0; i < list.count; ++i) record(list.ms[i]);
        if (list.dropped > 0) record(list.longest);   // the longest is never lost
        waited_ += uint64_t(list.waited);
        longest_cpu_ = std::max(longest_cpu_, list.longest_cpu);
    }
    uint64_t frames() const { return stats_->frames[MODE]; }
    double longest() const { return stats_->longest_ms[MODE]; }

    // <prefix>frames, <prefix>p50_ms, <prefix>p99_ms, <prefix>longest_ms, <prefix>over_20ms,
    // <prefix>longest_cpu_ms, <prefix>waited.
    void set_counters(benchmark::State &state, const std::string &prefix) const {
        state.counters[prefix + "frames"] = double(frames());
        state.counters[prefix + "p50_ms"] = frame_stats_percentile(stats_.get(), MODE, 50);
        state.counters[prefix + "p99_ms"] = frame_stats_percentile(stats_.get(), MODE, 99);
        state.counters[prefix + "longest_ms"] = longest();
        state.counters[prefix + "over_20ms"] = double(over_);
        state.counters[prefix + "longest_cpu_ms"] = longest_cpu_;
        state.counters[prefix + "waited"] = double(waited_);
    }

private:
    static constexpr int32_t MODE = 0;   // one histogram: the tally's own frames
    std::unique_ptr<FrameStats> stats_;
    uint64_t over_ = 0;
    uint64_t waited_ = 0;
    double   longest_cpu_ = 0;

    void record(double ms) {
        frame_stats_record(stats_.get(), MODE, ms);
        if (ms > GFX_FRAME_MS) ++over_;
    }
};

// One iteration of `runs` forked runs: run(i) plays the i-th in its child and returns the report,
// whose `watched` frames are those the benchmark is about and `all` every frame of the run. The
// iteration's time is the longest watched frame; the watched frames' counters go bare and every
// frame's under "all_". False, with the benchmark skipped on the failure failure_text names, when a
// run failed.
template <typename Report, int W, int A, typename Run>
bool bench_frames_over_runs(benchmark::State &state, int runs, Run run, const char *(*failure_text)(int),
                            BenchFrameList<W> Report::*watched, BenchFrameList<A> Report::*all) {
    BenchFrameTally watched_frames, all_frames;
    for (int i = 0; i < runs; ++i) {
        const Report r = run(i);
        if (!r.ok) {
            state.SkipWithError(failure_text(r.failure));
            return false;
        }
        watched_frames.add(r.*watched);
        all_frames.add(r.*all);
    }
    state.SetIterationTime(watched_frames.longest() / 1000.0);
    watched_frames.set_counters(state, "");
    all_frames.set_counters(state, "all_");
    return true;
}
