// Wrapping a text to a panel's width (ui_wrap_text, the news panel's font and width) over 10 K,
// 100 K and 1 M characters, unbroken ('W' only) and spaced (a blank every tenth character), so that
// a long text read from a save cannot hold the game thread. Reported per character (ns_per_char):
// the wrap is linear, so the figure stays flat, within 2x, from the smallest text to the largest,
// and a text of a few hundred characters (what the game writes) wraps in microseconds of the 20 ms
// frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/store.h"
#include "ui/text_block.h"

namespace {

constexpr int WRAP_FONT = 2;     // the news texts' font and width
constexpr int WRAP_WIDTH = 340;

bool fonts_ready() {
    store_set_path(ASTROVANE_BINARY_DIR "/store.dat");
    return store_open() == RES_OK && font_get(WRAP_FONT) != nullptr;
}

std::string sample_text(size_t length, bool spaced) {
    std::string text(length, 'W');
    if (spaced)
        for (size_t i = 9; i < length; i += 10) text[i] = ' ';
    return text;
}

void BM_WrapText(benchmark::State &state) {
    if (!fonts_ready()) {
        state.SkipWithError("no fonts: build the store first (cmake --build build --target store)");
        return;
    }
    const size_t length = size_t(state.range(0));
    const bool spaced = state.range(1) != 0;
    const std::string text = sample_text(length, spaced);
    // The last pass's lines are let go only after the next pass: otherwise the allocator hands the
    // top of the heap back to the kernel at the end of every pass and takes it again in the next,
    // and a pass over a megabyte measures those page faults (four times the wrap on a virtual
    // machine) instead of the wrap, which the game does once for a text.
    std::vector<std::string> kept;
    double ns = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::string> wrapped = ui_wrap_text(text.c_str(), WRAP_FONT, WRAP_WIDTH);
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(wrapped.data());
        kept.swap(wrapped);
    }
    const size_t lines = kept.size();
    state.SetLabel(spaced ? "spaced" : "unbroken");
    state.counters["lines"] = double(lines);
    state.counters["ns_per_char"] = ns / double(state.iterations()) / double(length);
}
BENCHMARK(BM_WrapText)
    ->ArgNames({"chars", "spaced"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
