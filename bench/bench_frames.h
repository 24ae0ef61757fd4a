#pragma once
// Frames against the 20 ms frame over many runs: each forked child keeps the lengths of the frames
// it was asked to count (BenchFrameList, sent back whole through the report's pipe), and the parent
// tallies every child's frames into one histogram of the game's frame statistics, so that one
// noisy run does not decide: the frames, the 50th and 99th percentiles (nearest rank, upper bucket
// edge, as the game's own statistics report them), the longest and the count over 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include "app/frame_stats.h"
#include "platform/graphics.h"

// A child's frames; frames past the capacity are counted in `dropped` (and in the longest).
template <int N>
struct BenchFrameList {
    int32_t count = 0;
    int32_t dropped = 0;
    double  longest = 0;
    float   ms[N] = {};

    void add(double frame_ms) {
        longest = std::max(longest, frame_ms);
        if (count < N) ms[count++] = float(frame_ms);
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
    }
    uint64_t frames() const { return stats_->frames[MODE]; }
    double longest() const { return stats_->longest_ms[MODE]; }

    // <prefix>frames, <prefix>p50_ms, <prefix>p99_ms, <prefix>longest_ms, <prefix>over_20ms.
    void set_counters(benchmark::State &state, const std::string &prefix) const {
        state.counters[prefix + "frames"] = double(frames());
        state.counters[prefix + "p50_ms"] = frame_stats_percentile(stats_.get(), MODE, 50);
        state.counters[prefix + "p99_ms"] = frame_stats_percentile(stats_.get(), MODE, 99);
        state.counters[prefix + "longest_ms"] = longest();
        state.counters[prefix + "over_20ms"] = double(over_);
    }

private:
    static constexpr int32_t MODE = 0;   // one histogram: the tally's own frames
    std::unique_ptr<FrameStats> stats_;
    uint64_t over_ = 0;

    void record(double ms) {
        frame_stats_record(stats_.get(), MODE, ms);
        if (ms > GFX_FRAME_MS) ++over_;
    }
};
