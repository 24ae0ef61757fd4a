// astrovane_soak: hours of computer-only games through the galaxy screen, watching for slow frames,
// growing memory and logged errors.
//  - Starts as the program does (startup_prepare, the start-up loading mode to the title) with the
//    dummy video and audio drivers, a fresh save folder and a log file of its own, then plays games
//    of four computer players (the UI player gives no orders) in the real galaxy mode, frames paced
//    as the game loop paces them with the graphics thread running.
//  - Whenever the screen is idle between days: the UI player's battles are fought out by
//    autocombat (it gives no orders, as in a headless game) on a worker of their own that the
//    game thread waits for, as the galaxy screen fights the computer players' battles on its AI
//    encounter thread: the computer sides' combat searches keep their tables per thread, and the
//    program's game thread plans no ship, so the soak's keeps none either. A save is written every
//    14 days played, the latest save of the running game is loaded back at random days (title
//    mode, the load, the galaxy mode again), and otherwise the next turn starts. A game that ends
//    (the end of game screen) is followed by a new one.
//  - Reports every --report-every minutes and at the end: the game thread's work per frame
//    (p50/p99/max), days, saves, loads and games, resident memory, the allocator's bytes in use,
//    the latest save's size, the counts of what a game gathers as it goes on (objects, snapshots of
//    other players' things, designs, officers, news, the computer players' tasks) and the ERROR
//    lines of the log.
//  - The game's own growth is told from a leak or a cache: after the warm-up (the first save and
//    reload, the first tenth of the run) and again at the end, a save is loaded back with the heap
//    measured between emptying the game and reading it, which splits the heap in use into the
//    game's state and the rest (pictures, fonts, caches, the allocator's own). A longer game holds
//    more; memory that grows beyond what the state gained is what the soak watches.
//  - The encounter pictures of the last battle fought stay loaded until the next battle, or until
//    the combat screen lets them go (every hull's together some 28 MB, the largest hull's 7 MB):
//    with the game emptied the soak lets them go as the combat screen does, and counts what that
//    gives back apart from the rest.
//  - The allocator keeps one arena for all threads. With its default of an arena per thread that
//    allocates at once, a block freed by another thread stays in that thread's arena, where the
//    free pages it shares with live blocks cannot be handed back, so resident memory wanders from
//    one run to the next far more than the heap in use; with one arena it follows the heap. What
//    the soak watches is what the game holds, not how the allocator spread it over the threads'
//    arenas (bounded by their count).
//  - Its saves and its log live in its own folder under the system's temporary folder, which goes
//    however the run ends: after the minutes asked for, on a failure, or on Ctrl+C or SIGTERM
//    (which end the run at the next frame of the main loop, with its report).
//  - Exits 1 when resident memory (taken once the allocator has given back the free pages it
//    held), less what the game's state gained, grew more than 10 % from the start figure to the
//    end; when the heap outside the game's state did; when a save, load or new game failed; when
//    the screen stalled; or when the run ends without both figures, and so without a memory
//    verdict (the start figure, asked for after the warm-up, is asked again at every rest until it
//    is taken, after the minutes if need be); else 0.
#include <SDL.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "ai/ai_combat_scorer.h"
#include "ai/ai_player.h"
#include "app/startup.h"
#include "game/autocombat.h"
#include "game/encounter.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/prefs.h"
#include "game/save.h"
#include "game/player.h"
#include "game/turn.h"
#include "platform/graphics.h"
#include "platform/hash.h"
#include "platform/list.h"
#include "platform/random.h"
#include "screens/galaxy/galaxy_screen.h"
#include "screens/galaxy/galaxy_services.h"
#include "ui/app_mode.h"
#include "world/factory.h"
#include "support/own_folders.h"

namespace {

const std::string DEFAULT_STORE = ASTROVANE_BINARY_DIR "/store.dat";

constexpr int32_t SAVE_EVERY_DAYS = 14;
constexpr int32_t RELOAD_GAP_MIN_DAYS = 3;      // days between two reloads, drawn uniformly
constexpr int32_t RELOAD_GAP_MAX_DAYS = 30;
constexpr int32_t END_SCREEN_FRAMES = 150;      // frames the end of game screen shows before the next game
constexpr int32_t STALL_FRAMES = 3 * 60 * 50;   // three minutes without the screen coming back to rest
constexpr double  RSS_GROWTH_LIMIT_PCT = 10.0;   // beyond what the game's state gained
constexpr double  REST_GROWTH_LIMIT_PCT = 10.0;  // of the heap outside the game's state
constexpr double  WARM_UP_SHARE = 0.1;           // of the run, before the start figure of resident memory
constexpr int     ERRORS_SHOWN = 5;
constexpr int     NEW_GAME_ATTEMPTS = 5;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Frame times in 0.1 ms buckets; the longest is kept exactly. No allocation after construction.
struct FrameHistogram {
    static constexpr int BUCKETS = 20000;   // up to 2 s; longer frames count in the last bucket
    std::array<uint32_t, BUCKETS> buckets{};
    uint64_t count = 0;
    double   max_ms = 0;

    void add(double ms) {
        const int b = std::clamp(int(ms * 10.0), 0, BUCKETS - 1);
        ++buckets[size_t(b)];
        ++count;
        max_ms = std::max(max_ms, ms);
    }
    // The upper edge of the bucket holding the p-th percentile frame (capped by the longest).
    double percentile(double p) const {
        if (count == 0) return 0;
        const uint64_t rank = std::max<uint64_t>(1, uint64_t(double(count) * p / 100.0 + 0.999999));
        uint64_t seen = 0;
        for (int b = 0; b < BUCKETS; ++b) {
            seen += buckets[size_t(b)];
            if (seen >= rank) return std::min((b + 1) / 10.0, max_ms);
        }
        return max_ms;
    }
    void reset() { *this = FrameHistogram{}; }
};

struct Options {
    double   minutes = 120;
    double   report_every = 10;
    uint32_t seed = 0;
    bool     has_seed = false;
    std::string store = DEFAULT_STORE;
};

// Ctrl+C or SIGTERM ends the run at the next frame, with its report, and the folder goes as at
// the end of the minutes asked for.
volatile std::sig_atomic_t g_stop_signal = 0;

void on_stop_signal(int signal) { g_stop_signal = signal; }

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool parse_args(int argc, char **argv, Options *out) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool has_value = i + 1 < argc;
        if (word == "--minutes" && has_value) out->minutes = std::atof(argv[++i]);
        else if (word == "--report-every" && has_value) out->report_every = std::atof(argv[++i]);
        else if (word == "--seed" && has_value) {
            out->seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
            out->has_seed = true;
        } else if (word == "--store" && has_value) out->store = argv[++i];
        else return false;
    }
    return out->minutes > 0 && out->report_every > 0;
}

long rss_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The allocator's bytes in use (all arenas), beside resident memory: a leak raises both, the
// allocator's fragmentation only the latter.
long heap_in_use_kb() {
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

// The bytes the allocator holds free in its arenas (each thread that allocates may have one).
long heap_free_kb() { return long(mallinfo2().fordblks / 1024); }

uint32_t screen_flags() { return galaxy_screen()->screen_flags.load(); }

// Nothing under way: no day, no worker, no battle waiting, no hand-off, no view transition, no load.
bool screen_at_rest(const Game *game) {
    const GalaxyScreen *s = galaxy_screen();
    const uint32_t busy = GALAXY_FLAG_CLOCK_RUNNING | GALAXY_FLAG_TURN_IN_PROGRESS | GALAXY_FLAG_COMBAT_HANDOFF |
                          GALAXY_FLAG_ENCOUNTERS_PENDING | GALAXY_FLAG_ZOOM_IN | GALAXY_FLAG_ZOOM_OUT |
                          GALAXY_FLAG_ADVANCE_AI_STARTED | GALAXY_FLAG_AI_ENCOUNTERS_RUNNING;
    return !(screen_flags() & busy) && s->worker_pending == GALAXY_WORKER_NONE && s->load_delay_ms <= 0 &&
           game->queued_minutes == 0 && !game->current_encounter;
}

// The UI player's battles may be settled now: the day is over and no worker writes the model.
bool player_battle_waiting(Game *game) {
    const GalaxyScreen *s = galaxy_screen();
    const uint32_t f = screen_flags();
    if (f & (GALAXY_FLAG_CLOCK_RUNNING | GALAXY_FLAG_COMBAT_HANDOFF)) return false;
    if (galaxy_ai_thread_runs(f) || s->worker_pending != GALAXY_WORKER_NONE || game->current_encounter) return false;
    return game->ui_player_id != 0 && game_count_player_encounters(game, game->ui_player_id) > 0;
}

// The passive UI player's next battle, fought out at once (or parted when no side fights). The
// battle is fought on a worker that the game thread waits for (the thread rule of game.h), seeded
// as every worker is.
void settle_player_battle(Game *game) {
    game_begin_player_encounter(game);
    Encounter *battle = game->current_encounter;
    if (!battle) return;
    encounter_retain(battle);
    game_set_current_encounter(game, nullptr);
    bool fight = false;
    for (int32_t choice : battle->side_choices) fight = fight || choice != 0;
    if (fight) {
        const uint32_t seed = random_worker_seed();
        std::thread worker([battle, seed] {
            random_seed(seed);
            encounter_autocombat(battle);
        });
        worker.join();
    } else {
        game_finish_encounter(game, battle->id);
    }
    if (!encounter_is_finished(battle)) {
        battle->flags |= ENCOUNTER_FLAG_FINISHED;
        game_finish_encounter(game, battle->id);
    }
    encounter_release(battle);
    galaxy_markers_refresh();
}

void switch_mode(int32_t mode) {
    app_mode_request(mode);
    app_mode_apply_request();
}

// What the title's galaxy load leaves before the galaxy mode.
bool load_galaxy_pictures() {
    factory_acquire_group_all(FACTORY_GROUP_FRAMES);
    return factory_resolve_load_groups() == RES_OK;
}

// The ERROR lines of the log file: their count, the first `shown` of them printed.
int64_t count_errors(const std::string &path, int shown) {
    std::ifstream log(path);
    std::string line;
    int64_t count = 0;
    while (std::getline(log, line)) {
        if (line.find("[ERROR]") == std::string::npos) continue;
        if (count < shown) std::printf("  %s\n", line.c_str());
        ++count;
    }
    return count;
}

// What the running game has gathered: each count grows as a game goes on and falls with a new one.
struct StateCounts {
    int64_t objects = 0, own = 0, snapshots = 0, designs = 0, officers = 0, alerts = 0, tasks = 0;
};

StateCounts count_state(const Game *game) {
    StateCounts c;
    if (game->objects) c.objects = list_count(game->objects);
    if (game->alerts) c.alerts = list_count(game->alerts);
    if (!game->players) return c;
    for (const Player *p : game->players->items) {
        if (!p) continue;
        c.own += list_count(&p->objects);
        c.snapshots += list_count(&p->known);
        c.designs += list_count(&p->designs);
        c.officers += list_count(&p->officers);
        for (const AiPlayer *ai : {p->galaxy_ai, p->commander_ai})
            if (ai && ai->tasks) c.tasks += hash_map_count(ai->tasks);
    }
    return c;
}

std::string describe(const StateCounts &c) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "objects %" PRId64 ", own %" PRId64 ", snapshots %" PRId64 ", designs %" PRId64 ", officers %" PRId64
                  ", news %" PRId64 ", AI tasks %" PRId64,
                  c.objects, c.own, c.snapshots, c.designs, c.officers, c.alerts, c.tasks);
    return text;
}

// Memory at one point, with the heap in use split into the game's state and the rest: the heap
// just before the game is emptied for a load, less the heap once it is empty (and the state as the
// save brings it back: the heap after the load, less the same rest). Resident memory is taken as
// it stood and again once the allocator has handed back the free pages it held (malloc_trim):
// what the trim gives back was free memory in the allocator's pools, not memory in use.
struct MemoryPoint {
    long rss_kb = -1, heap_kb = -1, state_kb = -1, rest_kb = -1, save_kb = 0;
    long battle_pictures_kb = 0;   // the last battle's encounter pictures, let go with the game emptied
    long free_kb = -1, loaded_state_kb = -1, trimmed_rss_kb = -1;
    int64_t day = 0;
    StateCounts counts;
    bool measured() const { return state_kb >= 0; }
};

double pct(long from, long to) { return from > 0 ? 100.0 * double(to - from) / double(from) : 0; }

// The verdict over two points: resident memory less the state's gain, and the heap outside the
// state, each against its limit.
struct MemoryVerdict {
    double rss_pct = 0, beyond_state_pct = 0, rest_pct = 0;
    bool   rss_failed = false, rest_failed = false;
};

MemoryVerdict judge_memory(const MemoryPoint &start, const MemoryPoint &end) {
    MemoryVerdict v;
    v.rss_pct = pct(start.rss_kb, end.rss_kb);
    const long state_gain = end.state_kb - start.state_kb;
    v.beyond_state_pct = pct(start.trimmed_rss_kb, end.trimmed_rss_kb - state_gain);
    v.rest_pct = pct(start.rest_kb, end.rest_kb);
    v.rss_failed = v.beyond_state_pct > RSS_GROWTH_LIMIT_PCT;
    v.rest_failed = v.rest_pct > REST_GROWTH_LIMIT_PCT;
    return v;
}

void print_point(const char *what, const MemoryPoint &m) {
    std::printf("%s (day %" PRId64 "): VmRSS %ld kB (%ld kB once the allocator gave back its free pages; it held %ld kB"
                " free), heap in use %ld kB = state %ld kB (%ld kB as loaded back) + the last battle's pictures %ld kB"
                " + rest %ld kB, save %ld kB\n  %s\n",
                what, m.day, m.rss_kb, m.trimmed_rss_kb, m.free_kb, m.heap_kb, m.state_kb, m.loaded_state_kb,
                m.battle_pictures_kb, m.rest_kb, m.save_kb, describe(m.counts).c_str());
    std::fflush(stdout);
}

struct Soak {
    Options options;
    Game   *game = nullptr;
    std::mt19937 reload_rng;
    std::string  log_path;
    std::string  save_path;

    FrameHistogram overall, interval;
    uint32_t previous_ticks = 0;

    int64_t days = 0, saves = 0, loads = 0, games = 0, failed_games = 0, battles_settled = 0;
    int64_t game_days = 0;            // days played in the running game
    int64_t next_save_day = SAVE_EVERY_DAYS, next_reload_day = 0;
    bool    game_has_save = false;
    bool    failed = false;
    double  longest_load_ms = 0, longest_new_game_ms = 0;
    int32_t frames_since_rest = 0;
    // Set: every rest reloads and measures into it until it holds a figure (a measure whose game
    // state came out below nothing, the heap having grown meanwhile, is taken again).
    MemoryPoint *measure_into = nullptr;

    // The size of the latest save: what the running game holds.
    long save_kb() const {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(save_path, error);
        return error ? 0 : long(bytes / 1024);
    }

    void draw_reload_day() {
        std::uniform_int_distribution<int32_t> gap(RELOAD_GAP_MIN_DAYS, RELOAD_GAP_MAX_DAYS);
        next_reload_day = game_days + gap(reload_rng);
    }

    // One frame as the game loop runs it; the game thread's work goes to the histograms.
    void frame() {
        const uint32_t now = SDL_GetTicks();
        const auto t0 = Clock::now();
        app_mode_run_frame(std::max<int32_t>(int32_t(now - previous_ticks), 1));
        const double ms = ms_since(t0);
        previous_ticks = now;
        overall.add(ms);
        interval.add(ms);
        const int32_t wait = GFX_FRAME_MS - int32_t(SDL_GetTicks() - now);
        SDL_Delay(uint32_t(std::max(wait, 1)));
    }

    bool new_game() {
        const auto t0 = Clock::now();
        switch_mode(APP_MODE_TITLE);
        HeadlessOptions headless;
        headless.computer_players = HEADLESS_MAX_COMPUTERS;
        // A seed whose galaxy cannot be made is reported (its ERROR line stays in the log) and the
        // next one tried.
        uint32_t game_seed = 0;
        Result made = RES_OK;
        for (int attempt = 0; attempt < NEW_GAME_ATTEMPTS; ++attempt) {
            game_seed = options.seed + uint32_t(games + failed_games) * 7919u;
            random_seed(game_seed);
            if ((made = headless_new_game(game, headless)) == RES_OK) break;
            ++failed_games;
            std::printf("new game with seed %u failed (%i)\n", game_seed, int(made));
        }
        if (made != RES_OK) return false;
        if (!load_galaxy_pictures()) std::printf("galaxy pictures not resolved\n");
        switch_mode(APP_MODE_GALAXY);
        if (app_mode_current_id() != APP_MODE_GALAXY) {
            std::printf("the galaxy mode was not entered\n");
            return false;
        }
        ++games;
        game_days = 0;
        next_save_day = SAVE_EVERY_DAYS;
        game_has_save = false;
        draw_reload_day();
        longest_new_game_ms = std::max(longest_new_game_ms, ms_since(t0));
        std::printf("game %" PRId64 ": seed %u, first reload after day %" PRId64 "\n", games, game_seed,
                    next_reload_day);
        std::fflush(stdout);
        return true;
    }

    bool save() {
        if (Result r = game_save(game, save_path.c_str(), "Soak", 0, nullptr); r != RES_OK) {
            std::printf("save failed on day %" PRId64 " of game %" PRId64 " (%i)\n", game_days, games, int(r));
            return false;
        }
        ++saves;
        game_has_save = true;
        return true;
    }

    // The latest save of this game, loaded as the title loads one, then the galaxy mode again.
    // With `point`, the save is made now and memory is measured around emptying the game.
    bool reload(MemoryPoint *point = nullptr) {
        if ((point || !game_has_save) && !save()) return false;
        const auto t0 = Clock::now();
        switch_mode(APP_MODE_TITLE);
        if (point) {
            point->counts = count_state(game);
            point->day = days;
            point->save_kb = save_kb();
            point->rss_kb = rss_kb();
            point->heap_kb = heap_in_use_kb();
            point->free_kb = heap_free_kb();
            game_clear(game);
            const long emptied_kb = heap_in_use_kb();
            point->state_kb = point->heap_kb - emptied_kb;
            factory_release_all_groups(FACTORY_GROUP_ENCOUNTER);
            if (factory_resolve_load_groups() != RES_OK) std::printf("the battle's pictures were not let go\n");
            point->rest_kb = heap_in_use_kb();
            point->battle_pictures_kb = emptied_kb - point->rest_kb;
        }
        if (Result r = game_load_file(game, save_path.c_str(), 0); r != RES_OK) {
            std::printf("load failed on day %" PRId64 " of game %" PRId64 " (%i)\n", game_days, games, int(r));
            return false;
        }
        if (point) {
            point->loaded_state_kb = heap_in_use_kb() - point->rest_kb;
            malloc_trim(0);
            point->trimmed_rss_kb = rss_kb();
        }
        if (!load_galaxy_pictures()) std::printf("galaxy pictures not resolved\n");
        switch_mode(APP_MODE_GALAXY);
        if (app_mode_current_id() != APP_MODE_GALAXY) {
            std::printf("the galaxy mode was not entered after a load\n");
            return false;
        }
        ++loads;
        longest_load_ms = std::max(longest_load_ms, ms_since(t0));
        draw_reload_day();
        return true;
    }

    // Between frames: what the player would do next, if the screen lets it.
    bool act() {
        if (app_mode_current_id() == APP_MODE_END_OF_GAME) {
            for (int i = 0; i < END_SCREEN_FRAMES; ++i) frame();
            std::printf("game %" PRId64 " ended after %" PRId64 " days\n", games, game_days);
            return new_game();
        }
        if (app_mode_current_id() != APP_MODE_GALAXY) {
            std::printf("left the galaxy mode for mode %i\n", app_mode_current_id());
            return false;
        }
        if (player_battle_waiting(game)) {
            settle_player_battle(game);
            ++battles_settled;
            frames_since_rest = 0;
            return true;
        }
        if (!screen_at_rest(game)) {
            if (++frames_since_rest > STALL_FRAMES) {
                std::printf("stalled: flags 0x%08x, worker %i, queued minutes %i\n", screen_flags(),
                            galaxy_screen()->worker_pending, int(game->queued_minutes));
                return false;
            }
            return true;
        }
        frames_since_rest = 0;
        if (measure_into && !measure_into->measured()) {
            if (!reload(measure_into)) return false;
            if (!measure_into->measured())
                std::printf("the heap grew by %ld kB while the game was emptied on day %" PRId64
                            ": measured again at the next rest\n",
                            -measure_into->state_kb, days);
            return true;
        }
        if (game_days >= next_save_day) {
            next_save_day += SAVE_EVERY_DAYS;
            return save();
        }
        if (game_days >= next_reload_day) return reload();
        galaxy_advance_turn();
        return true;
    }

    void print_interval(double minutes, long rss) {
        std::printf("[%7.1f min] frames %-7" PRIu64 " p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms | days %-6" PRId64
                    " saves %-4" PRId64 " loads %-4" PRId64 " games %-3" PRId64 " | VmRSS %ld kB, heap %ld kB, save %ld kB | ERROR lines %" PRId64
                    "\n",
                    minutes, interval.count, interval.percentile(50), interval.percentile(99), interval.max_ms, days,
                    saves, loads, games, rss, heap_in_use_kb(), save_kb(), count_errors(log_path, 0));
        std::printf("            %s\n", describe(count_state(game)).c_str());
        std::fflush(stdout);
        interval.reset();
    }
};

}  // namespace

int main(int argc, char **argv) {
    // One arena for every thread, set before the first thread starts: see the head of this file.
    mallopt(M_ARENA_MAX, 1);
    Soak soak;
    if (!parse_args(argc, argv, &soak.options)) {
        std::printf("usage: %s [--minutes N] [--report-every M] [--seed S] [--store PATH]\n", argv[0]);
        return 2;
    }
    if (!soak.options.has_seed) soak.options.seed = uint32_t(std::time(nullptr));
    if (!std::filesystem::exists(soak.options.store)) {
        std::printf("no data store at %s (build the store target)\n", soak.options.store.c_str());
        return 2;
    }
    soak.reload_rng.seed(soak.options.seed);

    // HOME and the XDG folders: never the player's. The saves and the log live inside the same
    // folder, which goes on every way out: exit removes it, and so does the end below.
    const std::string folder = own_folders_use("soak") + "/soak";
    std::error_code made;
    if (!std::filesystem::create_directories(folder, made) || made) {
        std::printf("no temporary folder\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    soak.log_path = folder + "/soak.log";
    install_stop_signals();

    std::printf("soak: %g minutes, report every %g, seed %u, folder %s\n", soak.options.minutes,
                soak.options.report_every, soak.options.seed, folder.c_str());
    std::fflush(stdout);

    StartupOptions startup;
    startup.has_store_path = true;
    startup.store_path = soak.options.store;
    startup.has_log_path = true;
    startup.log_path = soak.log_path;
    startup.no_sound_playback = true;
    if (int status = 0; !startup_prepare(startup, true, &status)) {
        std::printf("start-up failed (%i)\n", status);
        return 1;
    }
    (void)ai_combat_scorer_start();
    if (game_create_save_directory() != RES_OK) std::printf("the save folder was not created\n");
    soak.save_path = game_save_path("soak.sav");
    soak.game = game_get();

    Graphics *g = gfx_get();
    if (gfx_start_thread(g) != RES_OK) {
        std::printf("the graphics thread did not start\n");
        return 1;
    }
    soak.previous_ticks = SDL_GetTicks();
    switch_mode(APP_MODE_LOADING);
    for (int i = 0; i < 3000 && app_mode_current_id() != APP_MODE_TITLE; ++i) soak.frame();
    if (app_mode_current_id() != APP_MODE_TITLE) {
        std::printf("start-up did not reach the title\n");
        main_shutdown();
        return 1;
    }
    soak.overall.reset();
    soak.interval.reset();

    if (!soak.new_game()) {
        main_shutdown();
        return 1;
    }
    const long rss_made = rss_kb();
    std::printf("VmRSS with the first game made: %ld kB\n", rss_made);
    std::fflush(stdout);
    // The start figure waits for the warm-up: the first save and reload run and the first tenth of
    // the run gone, by when the pictures are loaded and the allocator's pools (one per thread that
    // allocates) have filled. It is taken at the next rest, by a measured reload, and asked for
    // again until one is taken; a run whose minutes end first takes it then, before the end figure.
    MemoryPoint start_point, end_point;

    const auto start = Clock::now();
    const double total_ms = soak.options.minutes * 60000.0;
    const double interval_ms = soak.options.report_every * 60000.0;
    double next_report_ms = interval_ms;
    uint32_t last_counted_flags = screen_flags();
    // One frame and what follows it; false when the soak cannot go on.
    auto step = [&]() {
        soak.frame();
        // A day is played when the clock stops running.
        const uint32_t f = screen_flags();
        if ((last_counted_flags & GALAXY_FLAG_CLOCK_RUNNING) && !(f & GALAXY_FLAG_CLOCK_RUNNING)) {
            ++soak.days;
            ++soak.game_days;
        }
        last_counted_flags = f;
        const bool went_on = soak.act();
        last_counted_flags = screen_flags();
        return went_on;
    };
    for (;;) {
        const double elapsed = ms_since(start);
        if (elapsed >= total_ms || g_stop_signal != 0) break;
        if (elapsed >= next_report_ms) {
            soak.print_interval(elapsed / 60000.0, rss_kb());
            next_report_ms += interval_ms;
        }
        if (!step()) {
            soak.failed = true;
            break;
        }
        if (!start_point.measured() && !soak.measure_into && soak.saves > 0 && soak.loads > 0 &&
            ms_since(start) >= total_ms * WARM_UP_SHARE)
            soak.measure_into = &start_point;
        if (start_point.measured() && soak.measure_into == &start_point) {
            soak.measure_into = nullptr;
            std::printf("after the warm-up, %.1f minutes:\n", ms_since(start) / 60000.0);
            print_point("start", start_point);
        }
    }
    const double minutes = ms_since(start) / 60000.0;
    if (soak.interval.count > 0) soak.print_interval(minutes, rss_kb());
    // A figure the run still lacks: the running game saved and loaded back at its next rest, asked
    // at every rest until it is taken or the screen stalls.
    auto take_figure = [&](MemoryPoint *point) {
        soak.measure_into = point;
        for (int i = 0; i < STALL_FRAMES && !point->measured() && !soak.failed && g_stop_signal == 0; ++i)
            if (!step()) soak.failed = true;
        soak.measure_into = nullptr;
        return point->measured();
    };
    if (!start_point.measured() && take_figure(&start_point)) {
        std::printf("the warm-up outlasted the run; taken after it, %.1f minutes:\n", ms_since(start) / 60000.0);
        print_point("start", start_point);
    }
    // The end figure.
    if (start_point.measured() && take_figure(&end_point)) print_point("end", end_point);
    const MemoryVerdict verdict = judge_memory(start_point, end_point);
    const long rss_end = rss_kb();
    const double growth_from_made = rss_made > 0 ? 100.0 * double(rss_end - rss_made) / double(rss_made) : 0;

    // Every thread stops and every singleton goes before the log is read: their errors count too.
    main_shutdown();

    std::printf("\n== soak over after %.1f minutes (seed %u) ==\n", minutes, soak.options.seed);
    std::printf("frames %" PRIu64 ": p50 %.2f ms, p99 %.2f ms, max %.2f ms (frame %d ms)\n", soak.overall.count,
                soak.overall.percentile(50), soak.overall.percentile(99), soak.overall.max_ms, GFX_FRAME_MS);
    std::printf("days %" PRId64 ", games %" PRId64 " (%" PRId64 " not made), saves %" PRId64 ", loads %" PRId64
                ", UI player's battles settled %" PRId64 "\n",
                soak.days, soak.games, soak.failed_games, soak.saves, soak.loads, soak.battles_settled);
    std::printf("longest reload %.0f ms, longest new game %.0f ms\n", soak.longest_load_ms, soak.longest_new_game_ms);
    const bool judged = start_point.measured() && end_point.measured();
    if (!start_point.measured()) std::printf("the game did not come to rest for the start figure: no start figure\n");
    else if (!end_point.measured()) std::printf("the game did not come to rest at the end: no end figure\n");
    if (judged) {
        std::printf("VmRSS: start %ld kB, end %ld kB, growth %+.1f %%\n", start_point.rss_kb, end_point.rss_kb,
                    verdict.rss_pct);
        std::printf("  once the allocator gave back its free pages: %ld kB, then %ld kB (%+.1f %%); it held %ld kB free,"
                    " then %ld kB\n",
                    start_point.trimmed_rss_kb, end_point.trimmed_rss_kb,
                    pct(start_point.trimmed_rss_kb, end_point.trimmed_rss_kb), start_point.free_kb, end_point.free_kb);
        std::printf("heap in use: start %ld kB, end %ld kB (%+.1f %%)\n", start_point.heap_kb, end_point.heap_kb,
                    pct(start_point.heap_kb, end_point.heap_kb));
        std::printf("  the game's state: %ld kB, then %ld kB (%+ld kB; as loaded back %ld kB, then %ld kB; save %ld kB,"
                    " then %ld kB)\n",
                    start_point.state_kb, end_point.state_kb, end_point.state_kb - start_point.state_kb,
                    start_point.loaded_state_kb, end_point.loaded_state_kb, start_point.save_kb, end_point.save_kb);
        std::printf("  the last battle's encounter pictures, let go: %ld kB, then %ld kB\n", start_point.battle_pictures_kb,
                    end_point.battle_pictures_kb);
        std::printf("  the rest (pictures, fonts, caches, allocator): %ld kB, then %ld kB (%+.1f %%, limit %.0f %%)\n",
                    start_point.rest_kb, end_point.rest_kb, verdict.rest_pct, REST_GROWTH_LIMIT_PCT);
        std::printf("VmRSS (the allocator's free pages given back) less the state's gain: %+.1f %% (limit %.0f %%)\n",
                    verdict.beyond_state_pct, RSS_GROWTH_LIMIT_PCT);
    }
    std::printf("VmRSS from the first game made (%ld kB) to the end: %+.1f %%\n", rss_made, growth_from_made);
    std::printf("ERROR lines in %s:\n", soak.log_path.c_str());
    const int64_t errors = count_errors(soak.log_path, ERRORS_SHOWN);
    std::printf("ERROR lines: %" PRId64 "\n", errors);

    int status = 0;
    if (!judged) {
        std::printf("FAILED: no memory verdict\n");
        status = 1;
    }
    if (g_stop_signal != 0) std::printf("stopped by signal %d before the %g minutes\n", int(g_stop_signal),
                                        soak.options.minutes);
    if (soak.failed) {
        std::printf("FAILED: the soak stopped early\n");
        status = 1;
    }
    if (judged && verdict.rss_failed) {
        std::printf("FAILED: resident memory grew %.1f %% beyond what the game's state gained (limit %.0f %%)\n",
                    verdict.beyond_state_pct, RSS_GROWTH_LIMIT_PCT);
        status = 1;
    }
    if (judged && verdict.rest_failed) {
        std::printf("FAILED: the heap outside the game's state grew %.1f %%: a leak or a cache (limit %.0f %%)\n",
                    verdict.rest_pct, REST_GROWTH_LIMIT_PCT);
        status = 1;
    }
    if (judged && !verdict.rss_failed && !verdict.rest_failed)
        std::printf("memory: the game's state grew; nothing beyond it did\n");
    std::fflush(stdout);
    own_folders_remove();   // _exit runs no exit handler
    _exit(status);   // the singletons are gone already; no second shut-down at exit
}
