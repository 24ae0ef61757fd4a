#pragma once
// The real program on a private X server, driven as a player drives it: keys and clicks through
// xdotool, screenshots read straight from the X server (support/x_capture.h), and the log read as it grows. The end-to-end
// roads build on it.
//  - The program runs with ASTROVANE_LOG_LEVEL=6 so that its mode switches ("Application mode is
//    now %i") reach the log, with a save folder of the test's own, and with a fixed galaxy seed
//    (ROAD_SEED) unless the road gives its own: a new game is the same galaxy on every run.
//  - Screenshots are kept under build/test-output/screens/<road>/ for a person to look at.
//  - A road waits on what the game produces (a log line, a file, a region of the screen reaching a
//    state), never on the clock alone: each wait has a deadline and names what did not come. A road
//    names its steps (step()); when it fails, the window keeps the screen of the step it failed at
//    (<road>/FAILED_step_NN_<step>.png) and says which step that was.
//  - Each run's log stays in the test's folder, with what the program said on standard error beside
//    it (<log>.stderr); a failed road copies both into <road>/ beside its screens, whatever failed
//    (a wait, the exit status, a line of the log), once the window is done with.
//  - CTest ends a road that runs past its limit without a word. The test list gives each road that
//    limit (ASTROVANE_ROAD_SECONDS); at nine tenths of it, counted from the process's start, every
//    window still open keeps its screen (<road>/TIMEOUT_step_NN_<step>.png) and its logs the same
//    way and says at which step it was (time_limit_reached()). The road goes on; CTest ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "support/private_display.h"
#include "assetgen/output.h"
#include "support/run_program.h"
#include "support/x_capture.h"
#include "test_support.h"
#include "tools/png_decode.h"

// A rectangle of the game's screen, right and bottom edges excluded.
struct ScreenBox {
    int x0 = 0, y0 = 0, x1 = 1024, y1 = 768;
};
constexpr ScreenBox WHOLE_SCREEN{};

// Pixels that differ clearly between two screenshots inside a rectangle; -1 when they do not compare.
inline int pixels_changed(const DecodedPng &a, const DecodedPng &b, int x0, int y0, int x1, int y1) {
    if (!a.ok || !b.ok || a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = y0; y < y1 && y < int(a.height); ++y)
        for (int x = x0; x < x1 && x < int(a.width); ++x) {
            const size_t at = (size_t(y) * a.width + size_t(x)) * size_t(a.channels());
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(a.pixels[at + size_t(c)]) - int(b.pixels[at + size_t(c)]));
            n += d > 60;
        }
    return n;
}
inline int pixels_changed(const DecodedPng &a, const DecodedPng &b, ScreenBox r) {
    return pixels_changed(a, b, r.x0, r.y0, r.x1, r.y1);
}

// When the roads' process started: CTest counts a road's time limit from there.
inline const std::chrono::steady_clock::time_point ROADS_PROCESS_START = std::chrono::steady_clock::now();

// The galaxy seed of a road's new games: its home sector stands on the first screen.
constexpr const char *ROAD_SEED = "20261208";

class GameWindow {
public:
    // extra_env: more NAME=value entries for the program's environment.
    GameWindow(const PrivateDisplay &display, std::string dir, std::string save_home,
               std::vector<std::string> extra_env = {})
        : display_(display), dir_(std::move(dir)), save_home_(std::move(save_home)), extra_env_(std::move(extra_env)) {
        start_watch();
        const std::lock_guard<std::mutex> hold(watch_lock());
        open_windows().push_back(this);
    }
    ~GameWindow() {
        stop(SIGTERM);
        keep_failure_logs();
        const std::lock_guard<std::mutex> hold(watch_lock());
        std::erase(open_windows(), this);
    }

    // What CTest's time limit ends without a word (see the header): each window still open keeps its
    // screen and logs and names its step. The watch's thread calls it; a test may too.
    static void time_limit_reached() {
        const std::lock_guard<std::mutex> hold(watch_lock());
        for (const GameWindow *window : open_windows()) window->keep_timeout_evidence();
    }
    GameWindow(const GameWindow &) = delete;
    GameWindow &operator=(const GameWindow &) = delete;

    // The store the next start() runs over, in place of the generated one.
    void use_store(std::string path) { store_path_ = std::move(path); }

    // Starts the program over the generated store (or the one use_store named); false when it or
    // its window did not come.
    bool start(const std::string &log_name) {
        log_path_ = dir_ + "/" + log_name;
        std::filesystem::remove(log_path_);
        std::filesystem::remove(log_path_ + ".stderr");
        if (std::find(logs_.begin(), logs_.end(), log_path_) == logs_.end()) logs_.push_back(log_path_);
        ProgramOptions options;
        options.directory = dir_;
        options.unset = {"SDL_VIDEODRIVER"};
        options.environment = {"DISPLAY=" + display_.display(), "SDL_AUDIODRIVER=dummy",
                               "XDG_DATA_HOME=" + save_home_, "ASTROVANE_LOG_LEVEL=6"};
        // One galaxy on every run (its home on the first screen) unless the road names its own seed.
        bool seeded = false;
        for (const std::string &e : extra_env_) seeded |= e.rfind("ASTROVANE_RANDOM_SEED=", 0) == 0;
        if (!seeded) options.environment.push_back("ASTROVANE_RANDOM_SEED=" + std::string(ROAD_SEED));
        options.environment.insert(options.environment.end(), extra_env_.begin(), extra_env_.end());
        pid_ = start_program(ASTROVANE_BINARY_DIR "/astrovane",
                             {"--store-path", store_path_, "--log-path", log_path_}, options,
                             &out_fd_, &err_fd_);
        if (pid_ <= 0) return false;
        note_for_watch();   // the logs, before the window comes or not
        window_ = wait_for_game_window(display_);
        note_for_watch();
        if (window_.empty()) return false;
        // No window manager runs: give the window the keyboard ourselves.
        (void)display_.tool({"xdotool", "windowfocus", "--sync", window_});
        return true;
    }

    // Ends the program: with signal 0 waits for it to leave on its own. The time limit is a hang
    // guard (then SIGKILL), never a judge of how fast it shuts down.
    ProgramRun stop(int signal, int timeout_ms = 300000) {
        if (pid_ <= 0) return {};
        keep_failure_screen();
        ProgramRun run = finish_program(pid_, out_fd_, err_fd_, signal, timeout_ms);
        pid_ = -1;
        if (!run.err.empty()) std::ofstream(log_path_ + ".stderr", std::ios::binary) << run.err;
        return run;
    }

    std::string log() const { return read_text_file(log_path_); }
    pid_t pid() const { return pid_; }   // the running program's, -1 when none runs

    // Waits until the log holds `text` `count` times; false after `seconds`.
    bool wait_for_log(const std::string &text, int seconds = 300, int count = 1) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            if (occurrences(log(), text) >= count) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // The road's step under way, named in every failed wait and in the screenshot kept on failure.
    void step(const std::string &road, const std::string &name) {
        keep_failure_screen();   // a failure in the step before is shown as it was then
        road_ = road;
        step_ = name;
        ++step_number_;
        note_for_watch();
    }
    const std::string &road() const { return road_; }
    // A control that has just shown takes no input for a moment (at most 400 ms of the game's
    // clock): a road waits this long once the screen it clicks on has settled.
    static constexpr int INPUT_UNLOCK_MS = 450;

    std::string where() const {
        std::string at = step_.empty() ? std::string("before the first step")
                                       : "at step " + std::to_string(step_number_) + " (" + step_ + ")";
        if (!last_shot_.empty()) at += ", after the screenshot " + last_shot_;
        return at;
    }

    // Polls `ready` until it holds; false after `seconds`, with a failure naming the step and `what`.
    bool wait_until(const std::string &what, const std::function<bool()> &ready, int seconds = 300) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            if (ready()) return true;
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "road " << road_ << " " << where() << ": " << what << " did not come within " << seconds << " s";
        return false;
    }
    // The same for the log: `text` at least `count` times.
    bool expect_log(const std::string &text, int seconds = 300, int count = 1) const {
        return wait_until("the log line \"" + text + "\"" + (count > 1 ? " (" + std::to_string(count) + " times)" : ""),
                          [&] { return occurrences(log(), text) >= count; }, seconds);
    }

    // The screen, not kept (ok false when the screenshot failed).
    DecodedPng look() const {
        DecodedPng now = capture_raw();
        const std::lock_guard<std::mutex> hold(look_lock_);
        last_look_ = now;
        return now;
    }

    // Keeps the screen look() saw last as <road>/<name>.png (a state the screen holds only for a
    // moment is so kept as it was seen).
    void keep_look(const std::string &road, const std::string &name) const {
        road_ = road;
        last_shot_ = name;
        const std::string folder = test_output_dir() + "/screens/" + road;
        std::filesystem::create_directories(folder);
        const std::lock_guard<std::mutex> hold(look_lock_);
        (void)write_png(last_look_, folder + "/" + name + ".png");
    }

    // Screenshots until `ready` holds for one; that one, or (after `seconds`, with a failure naming
    // the step and `what`) the last.
    DecodedPng wait_for_screen(const std::string &what, const std::function<bool(const DecodedPng &)> &ready,
                               int seconds = 300) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        DecodedPng now;
        for (;;) {
            now = look();
            if (now.ok && ready(now)) return now;
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        ADD_FAILURE() << "road " << road_ << " " << where() << ": " << what << " did not show within " << seconds << " s";
        return now;
    }

    // The same for a state the screen holds only for a moment (a band that opens, holds for 2.4 s
    // and slides away): `lanes` screenshots are taken at once, each lane back to back, so that one
    // slow screenshot on a busy machine cannot step over it. `ready` sees one screenshot at a time;
    // the one it accepted (or, after a failure naming the step, `what` and the screenshots taken,
    // the last) is what keep_look() keeps.
    DecodedPng watch_for_screen(const std::string &what, const std::function<bool(const DecodedPng &)> &ready,
                                int seconds = 300, int lanes = 3) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::mutex lock;
        DecodedPng kept;
        bool found = false;
        int looks = 0;
        std::vector<std::thread> threads;
        for (int lane = 0; lane < lanes; ++lane)
            threads.emplace_back([&] {
                for (;;) {
                    {
                        const std::lock_guard<std::mutex> hold(lock);
                        if (found || std::chrono::steady_clock::now() >= deadline) return;
                    }
                    DecodedPng now = capture_raw();
                    const std::lock_guard<std::mutex> hold(lock);
                    ++looks;
                    if (found || !now.ok) continue;
                    found = ready(now);
                    kept = std::move(now);
                }
            });
        for (std::thread &t : threads) t.join();
        if (!found)
            ADD_FAILURE() << "road " << road_ << " " << where() << ": " << what << " did not show within " << seconds
                          << " s (" << looks << " screenshots)";
        const std::lock_guard<std::mutex> hold(look_lock_);
        last_look_ = kept;
        return kept;
    }

    // Presses `key` until a screen shows what `ready` looks for: a key that came while the screen
    // still took no input is pressed again after `retry_seconds`, `tries` times in all. That screen,
    // or (with a failure naming the step and `what`) the last one seen.
    DecodedPng key_until(const std::string &name, const std::string &what,
                         const std::function<bool(const DecodedPng &)> &ready, int tries = 4, int retry_seconds = 6) {
        DecodedPng now;
        for (int i = 0; i < tries; ++i) {
            key(name);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(retry_seconds);
            do {
                now = look();
                if (now.ok && ready(now)) return now;
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            } while (std::chrono::steady_clock::now() < deadline);
        }
        ADD_FAILURE() << "road " << road_ << " " << where() << ": " << what << " did not show after " << tries
                      << " presses of " << name;
        return now;
    }

    // The screen once `box` differs from `before` in more than `pixels` pixels and has come to rest
    // there (two screenshots in a row alike within a twentieth of that), saved as <road>/<name>.png.
    // A panel that grows in or a list that fills is so taken when it is whole, however slowly the
    // frames come; then the moment a control that has just shown takes no input is let pass. After
    // `seconds` the last screen is taken and a failure names the step and `what`.
    DecodedPng shot_when_changed(const std::string &road, const std::string &name, const DecodedPng &before,
                                 ScreenBox box, int pixels, const std::string &what, int seconds = 300) const {
        road_ = road;
        DecodedPng now = wait_for_screen(what, [&](const DecodedPng &png) { return pixels_changed(before, png, box) > pixels; },
                                         seconds);
        settle(now, box, std::max(20, pixels / 20));
        DecodedPng kept = shot(road, name);
        let_input_unlock();
        return kept;
    }

    // The same without keeping it: the screen once `box` differs from `before` in more than `pixels`
    // pixels and has come to rest, then the moment a control that has just shown takes no input.
    DecodedPng changed(const DecodedPng &before, ScreenBox box, int pixels, const std::string &what,
                       int seconds = 300) const {
        DecodedPng now = wait_for_screen(what, [&](const DecodedPng &png) { return pixels_changed(before, png, box) > pixels; },
                                         seconds);
        settle(now, box, std::max(20, pixels / 20));
        let_input_unlock();
        return now;
    }

    // The screen at rest in `box` (an animation of the moment run out), before an action whose
    // effect a road waits for.
    DecodedPng resting(ScreenBox box = WHOLE_SCREEN, int pixels = 20) const {
        DecodedPng now = look();
        settle(now, box, pixels);
        return now;
    }

    // A click whose effect shows in `box`: the pointer rests on the point (a hover's highlight is
    // drawn before the screen is taken), the click, then the screen waited for as changed() waits.
    DecodedPng click_for(int x, int y, const std::string &what, ScreenBox box = WHOLE_SCREEN, int pixels = 200,
                         int seconds = 300) const {
        move(x, y);
        const DecodedPng before = resting(box, std::max(20, pixels / 20));
        click(x, y);
        return changed(before, box, pixels, what, seconds);
    }

    // A key whose effect shows in `box`, waited for as changed() waits.
    DecodedPng key_for(const std::string &name, const std::string &what, ScreenBox box = WHOLE_SCREEN, int pixels = 200,
                       int seconds = 300) const {
        const DecodedPng before = resting(box, std::max(20, pixels / 20));
        key(name);
        return changed(before, box, pixels, what, seconds);
    }

    // Screenshots until two in a row differ in at most `pixels` pixels of `box`; the last is left in
    // `screen` (on entry, the latest screen seen). Some screens never rest wholly (the star map's
    // stars twinkle, a selection ring turns, a button's caption shimmers): one whose change from
    // shot to shot stays within what lives there of its own accord (a 200th of the box) and about
    // the same three times in a row is at rest too. False after `seconds` (an animation that never
    // rests: the caller's next check decides).
    bool settle(DecodedPng &screen, ScreenBox box = WHOLE_SCREEN, int pixels = 20, int seconds = 10) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        const int life = std::max(pixels, (box.x1 - box.x0) * (box.y1 - box.y0) / 200);
        int last = -1, steady = 0;
        if (!screen.ok) screen = look();
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            DecodedPng next = look();
            const int changed = pixels_changed(screen, next, box);
            screen = std::move(next);
            if (changed >= 0 && changed <= pixels) return true;
            const bool alive = changed >= 0 && changed <= life && last >= 0 && last <= life &&
                               std::abs(changed - last) <= std::max(pixels, last / 2);
            steady = alive ? steady + 1 : 0;
            if (steady >= 2) return true;
            last = changed;
        }
        return false;
    }

    static int occurrences(const std::string &text, const std::string &what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }

    // The game polls the keyboard and the buttons once a frame (20 ms): a key or a button is held
    // for a few frames, as a player's finger holds it, or the game may never see it down.
    void key(const std::string &name) const {
        (void)display_.tool({"xdotool", "windowfocus", "--sync", window_});
        (void)display_.tool({"xdotool", "keydown", name});
        pause(150);
        (void)display_.tool({"xdotool", "keyup", name});
        pause(150);
    }

    // Two keys in quick succession, as a player taps them: each held 100 ms, the second going down
    // 50 ms after the first went up. One xdotool run sends all four events, so the gap between the
    // keys is the run's own sleep, not the start of another process on a busy machine (which can
    // take seconds there, longer than a screen waits for a second key).
    void key_pair(const std::string &first, const std::string &second) const {
        (void)display_.tool({"xdotool", "windowfocus", "--sync", window_, "keydown", first, "sleep", "0.1", "keyup", first,
                             "sleep", "0.05", "keydown", second, "sleep", "0.1", "keyup", second});
        pause(150);
    }

    // Types letters, digits and blanks one key at a time, each held for a few frames. A capital is
    // typed as a person types it slowly: Shift goes down first and the letter in a later frame.
    void type(const std::string &text) const {
        for (char c : text) {
            if (c == ' ') {
                key("space");
            } else if (std::isupper(static_cast<unsigned char>(c))) {
                (void)display_.tool({"xdotool", "keydown", "shift"});
                pause(120);
                key(std::string(1, char(std::tolower(c))));
                (void)display_.tool({"xdotool", "keyup", "shift"});
                pause(120);
            } else {
                key(std::string(1, c));
            }
        }
    }

    // A click at a point of the game's 1024 x 768 screen; the pointer rests there first, as a
    // player's would, so the control under it is hovered before the button goes down.
    void click(int x, int y) const {
        (void)display_.tool({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
        pause(120);
        (void)display_.tool({"xdotool", "mousedown", "1"});
        pause(200);
        (void)display_.tool({"xdotool", "mouseup", "1"});
        pause(200);
    }

    // A click with no hold at all: the pointer goes to the point, the button down and up again, in
    // one xdotool run, so that the motion, the press and the release reach the game together and
    // its poll usually takes all three in one frame. A player's quickest tap.
    void quick_click(int x, int y) const {
        (void)display_.tool({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y),
                             "mousedown", "1", "mouseup", "1"});
        pause(200);
    }

    void move(int x, int y) const {
        (void)display_.tool({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
        pause(120);
    }

    // Saves a screenshot as <road dir>/<name>.png and returns it decoded (ok false when it failed).
    DecodedPng shot(const std::string &road, const std::string &name) const {
        road_ = road;
        last_shot_ = name;
        const std::string folder = test_output_dir() + "/screens/" + road;
        std::filesystem::create_directories(folder);
        return capture(folder + "/" + name + ".png");
    }

    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // A screen that has come to rest still takes no input for INPUT_UNLOCK_MS: the one fixed wait
    // a road makes between a screen it has seen and the click or key it gives that screen.
    static void let_input_unlock() { pause(INPUT_UNLOCK_MS); }

    const std::string &window() const { return window_; }

    // `png` as a PNG file at zlib's fastest level, as the kept screenshots are written.
    static bool write_png(const DecodedPng &png, const std::string &path) {
        std::vector<uint8_t> bytes;
        if (!png.ok || png_encode(png.pixels.data(), int(png.width), int(png.height), png.channels(), &bytes, 1) != RES_OK)
            return false;
        std::FILE *file = std::fopen(path.c_str(), "wb");
        if (!file) return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }

private:
    // A screenshot kept for review: PNG at zlib's fastest level.
    DecodedPng capture(const std::string &path) const {
        DecodedPng png = capture_raw();
        if (!write_png(png, path)) png.ok = false;
        return png;
    }


    // A screenshot only looked at.
    DecodedPng capture_raw() const { return x_capture_window(display_.display(), window_); }

    // <road>'s screen folder, made; "unnamed" before the first step names it.
    static std::string road_folder(const std::string &road) {
        const std::string folder = test_output_dir() + "/screens/" + (road.empty() ? std::string("unnamed") : road);
        std::filesystem::create_directories(folder);
        return folder;
    }

    // <prefix>_step_NN_<step>, the step's name kept to letters and digits.
    static std::string step_file(const char *prefix, std::string step, int number) {
        if (step.empty()) step = "start";
        for (char &c : step)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", number);
        return std::string(prefix) + "_step_" + digits + "_" + step;
    }

    // Each log and what its run said on standard error, copied into `folder` (those that are there).
    static void copy_logs(const std::vector<std::string> &logs, const std::string &folder) {
        for (const std::string &log : logs)
            for (const std::string &file : {log, log + ".stderr"}) {
                std::error_code missing;   // no standard error said, or no log opened
                std::filesystem::copy_file(file, folder + "/" + std::filesystem::path(file).filename().string(),
                                           std::filesystem::copy_options::overwrite_existing, missing);
            }
    }

    // A failed road keeps the screen as it was when the program was ended, named after the step.
    void keep_failure_screen() {
        if (pid_ <= 0 || !::testing::Test::HasFailure() || failure_kept_) return;
        failure_kept_ = true;
        const std::string folder = road_folder(road_), file = step_file("FAILED", step_, step_number_);
        capture(folder + "/" + file + ".png");
        std::fprintf(stderr, "road %s failed %s; its screen: %s/%s.png\n", road_.c_str(), where().c_str(), folder.c_str(),
                     file.c_str());
    }

    // A failed road's logs (see the header): copied when the window is done, so that a failure
    // found after the program ended (its exit status, an ERROR line) keeps them too.
    void keep_failure_logs() const {
        if (!::testing::Test::HasFailure() || logs_.empty()) return;
        const std::string folder = road_folder(road_);
        copy_logs(logs_, folder);
        std::fprintf(stderr, "road %s failed; its logs: %s/ (from %s)\n", road_.c_str(), folder.c_str(), dir_.c_str());
    }

    // ---- the time limit's watch (see the header) ----
    // What the watch reads of a window: written by the road's thread at each start and step, under
    // the watch's lock, and read by the watch's thread under it.
    struct WatchNote {
        std::string              road, step, window;
        int                      step_number = 0;
        std::vector<std::string> logs;
    };

    static std::mutex &watch_lock() {
        static std::mutex *lock = new std::mutex;   // never destroyed: the watch may wake at exit
        return *lock;
    }
    static std::vector<const GameWindow *> &open_windows() {
        static auto *windows = new std::vector<const GameWindow *>;
        return *windows;
    }

    void note_for_watch() {
        const std::lock_guard<std::mutex> hold(watch_lock());
        note_ = {road_, step_, window_, step_number_, logs_};
    }

    // Under the watch's lock.
    void keep_timeout_evidence() const {
        const std::string folder = road_folder(note_.road), file = step_file("TIMEOUT", note_.step, note_.step_number);
        (void)write_png(x_capture_window(display_.display(), note_.window), folder + "/" + file + ".png");
        copy_logs(note_.logs, folder);
        std::fprintf(stderr, "road %s ran out of its time limit at step %d (%s); its screen: %s/%s.png, its logs beside it\n",
                     note_.road.c_str(), note_.step_number, note_.step.c_str(), folder.c_str(), file.c_str());
        std::fflush(stderr);
    }

    // Started with the first window, once a process, when the test list gave a limit.
    static void start_watch() {
        static std::once_flag once;
        std::call_once(once, [] {
            const char *text = std::getenv("ASTROVANE_ROAD_SECONDS");
            const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
            if (seconds <= 0) return;
            const auto wake = ROADS_PROCESS_START + std::chrono::milliseconds(seconds * 900);
            std::thread([wake] {
                std::this_thread::sleep_until(wake);
                time_limit_reached();
            }).detach();
        });
    }

    const PrivateDisplay &display_;
    mutable std::string road_, last_shot_;
    std::string step_;
    int step_number_ = 0;
    bool failure_kept_ = false;
    std::string dir_, save_home_, log_path_, window_;
    std::vector<std::string> logs_;   // every run's, in the order they started
    WatchNote note_;                  // under watch_lock()
    std::string store_path_ = ASTROVANE_BINARY_DIR "/store.dat";
    mutable std::mutex look_lock_;
    mutable DecodedPng last_look_;   // what look() or watch_for_screen() saw last
    std::vector<std::string> extra_env_;
    pid_t pid_ = -1;
    int   out_fd_ = -1, err_fd_ = -1;
};
