// Start-up loading mode: the init load thread and the pulsing "Loading..." that fades into the title.
#include "app/mode_loading.h"

#include <algorithm>

#include "effects/effect.h"
#include "game/game.h"
#include "game/game_loop.h"
#include "game/names.h"
#include "game/prefs.h"
#include "game/records.h"
#include "game/tech.h"
#include "platform/colour_fade.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/graphics.h"
#include "platform/image_ids.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/worker.h"
#include "systems/system.h"
#include "ui/app_mode.h"
#include "ui/control.h"
#include "ui/cursor.h"
#include "world/factory.h"

namespace {

// Upper bound for both the music and sound volumes; loading_apply_volumes clamps each to
// 0..VOLUME_MAX before handing it to the sound manager.
constexpr int VOLUME_MAX = 128;
// Indexed by a command-line level from 0 to 5; level 3, for example, gives 76 of VOLUME_MAX.
constexpr int32_t VOLUME_BY_LEVEL[6] = {0, 25, 51, 76, 102, 128};

// The only loading state, shared by the game thread and the worker; everything except flags is
// handed between them through the release/acquire pair on flags.
LoadingState g_state;

const LoadingSeams DEFAULT_SEAMS{loading_run_steps};
// Starts as the real loading steps; loading_mode_set_seams replaces or restores it, and run_loader
// calls through it.
LoadingSeams g_seams = DEFAULT_SEAMS;

// Skips the load when the Game already holds cursor 0. A loaded cursor is parked in the state, not
// the Game, so only the game thread installs it (take_results).
void load_cursor(LoadingState *state, const Game *game) {
    if (game && game->cursors[0]) return;
    Cursor *cursor = cursor_load(0);
    if (!cursor) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to load cursor %i", 0);
        log_write(LOG_GAME, LOG_ERROR, "Failed to load cursor (%i)", int(RES_READ_FAILED));
        return;
    }
    log_write(LOG_GAME, LOG_DEBUG, "Load cursor %i", 0);
    state->loaded_cursor = cursor;
}

// Shut-down stops the worker between two steps: the quit signal (Ctrl+C, SIGTERM), which the game
// loop ends on within a frame, or the mode left while the worker still runs. Noted once
// (LOADING_STOPPED), with its log line.
bool loading_stopped(LoadingState *state) {
    // Stops for one of two causes: the mode's LOADING_STOP or the game's quit signal. Once STOPPED
    // is set, later calls return at the first test and do not log again.
    const uint32_t flags = state->flags.load(std::memory_order_relaxed);
    if (flags & LOADING_STOPPED) return true;
    if (!(flags & LOADING_STOP) && !game_quit_signalled()) return false;
    state->flags.fetch_or(LOADING_STOPPED, std::memory_order_relaxed);
    log_write(LOG_GAME, LOG_INFO, "Init load thread stopped for shut-down");
    return true;
}

// False when shut-down stopped it part-way.
bool load_control_assets(LoadingState *state) {
    // The class table fills itself on first use; asking for any class does it.
    (void)control_class(CONTROL_PANEL);
    // The class table fill is one step, so a stop is checked right after it.
    if (loading_stopped(state)) return false;
    if (const ControlClass *minimap = control_class(CONTROL_MINIMAP); minimap && minimap->load_assets)
        if (Result r = minimap->load_assets(0); r != RES_OK)
            log_write(LOG_GAME, LOG_ERROR, "Failed to load minimap control instance (%i)", int(r));
    // Checking before each font lets a stop land between two fonts rather than after all of them.
    for (int n = 0; n < FONT_COUNT; ++n) {
        if (loading_stopped(state)) return false;
        if (font_preload(n) != RES_OK)
            log_write(LOG_GAME, LOG_ERROR, "Failed to load font instance %i (%i)", n, int(RES_READ_FAILED));
    }
    if (const ControlClass *image = control_class(CONTROL_IMAGE); image && image->load_assets)
        for (int type = 0; type < IMAGE_TYPE_COUNT; ++type) {
            if (loading_stopped(state)) return false;
            if (Result r = image->load_assets(type); r != RES_OK)
                log_write(LOG_GAME, LOG_ERROR, "Failed to load image control instance %i (%i)", type, int(r));
        }
    return true;
}

// False when shut-down stopped it part-way.
bool load_game_tables(LoadingState *state) {
    for (int type = 0; type < int(EFFECT_TYPE_COUNT); ++type) {
        if (loading_stopped(state)) return false;
        if (Result r = effect_load_type(type); r != RES_OK)
            log_write(LOG_GAME, LOG_ERROR, "Failed to load effect instance %i (%i)", type, int(r));
    }
    if (loading_stopped(state)) return false;
    if (Result r = system_types_load(); r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Failed to load system instance (%i)", int(r));
    if (loading_stopped(state)) return false;
    if (Result r = tech_load(); r != RES_OK) log_write(LOG_GAME, LOG_ERROR, "Failed to load tech instance (%i)", int(r));
    if (loading_stopped(state)) return false;
    if (Result r = factory_init(); r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Failed to load factory instances (%i)", int(r));
    if (loading_stopped(state)) return false;
    // Every group is acquired before factory_resolve_load_groups runs; the resolve step works from
    // what this acquisition loaded.
    factory_acquire_group_all(0);   // every template's parameters and frame sizes
    if (Result r = factory_resolve_load_groups(); r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Failed to resolve factory instance load levels (%i)", int(r));
    if (loading_stopped(state)) return false;
    distance_table_build();   // before any game starts: its distances below 400 a side are read from it
    return true;
}

// What the worker leaves for the game thread: the cursor, and the first run for the Game's flags.
void take_results(Game *game) {
    // The acquire pairs with the release in run_loader, so the loaded_cursor and LOADING_FIRST_RUN
    // written by the worker are visible here.
    const uint32_t flags = g_state.flags.load(std::memory_order_acquire);
    if (!game) return;
    if (g_state.loaded_cursor) {
        // When the Game already has a cursor, the worker's copy is freed. Nulling loaded_cursor
        // makes a second call, such as update followed by leave, hand nothing over twice.
        if (!game->cursors[0]) game->cursors[0] = g_state.loaded_cursor;
        else cursor_free(g_state.loaded_cursor);
        g_state.loaded_cursor = nullptr;
    }
    if (flags & LOADING_FIRST_RUN) game->flags |= GAME_FLAG_FIRST_RUN;
}

// Falls back to GFX_WIDTH while the screen reports no width.
int screen_width() {
    const GfxScreen *s = gfx_screen();
    return s->width > 0 ? s->width : GFX_WIDTH;
}

int screen_height() {
    const GfxScreen *s = gfx_screen();
    return s->height > 0 ? s->height : GFX_HEIGHT;
}

}  // namespace

// Level 2 gives 51. Level -1, or 6, returns preference unchanged.
int32_t loading_volume_for_level(int32_t level, int32_t preference) {
    return level >= 0 && level <= 5 ? VOLUME_BY_LEVEL[level] : preference;
}

void loading_apply_volumes(Game *game) {
    if (!game) return;
    // The override is written back into the Game's own volume fields, not only sent to the sound
    // manager.
    game->music_volume = loading_volume_for_level(game->music_override, game->music_volume);
    game->sound_volume = loading_volume_for_level(game->sound_override, game->sound_volume);
    const int music = std::clamp(int(game->music_volume), 0, VOLUME_MAX);
    sound_set_music_volume(music);
    // A music volume of 0 also fades out any music that is already playing.
    if (music == 0) sound_fade_out_music();
    sound_set_sound_volume(std::clamp(int(game->sound_volume), 0, VOLUME_MAX));
}

// Runs in a fixed order: cursor, name lists, records, control assets, game tables, preferences,
// volumes. A stop check comes between steps, and failures are logged and skipped. game may be
// null, and is passed on as it is.
void loading_run_steps(LoadingState *state) {
    Game *game = game_get();
    if (loading_stopped(state)) return;
    load_cursor(state, game);
    if (loading_stopped(state)) return;
    if (Result r = name_lists_load(game); r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Failed to load name lists (%i)", int(r));
    if (loading_stopped(state)) return;
    if (Result r = records_load(game); r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Failed to load player records file (%i)", int(r));
    // Each helper returns false only when stopped, so the short-circuit skips every later step.
    if (!load_control_assets(state) || !load_game_tables(state) || loading_stopped(state)) return;
    // A missing or unreadable preferences file counts as a first run: default colours are set, and
    // the flag goes into the state for take_results to copy.
    if (prefs_load(game) != RES_OK) {
        records_set_default_colors(game);
        state->flags.fetch_or(LOADING_FIRST_RUN, std::memory_order_relaxed);
    } else if (game) {
        (void)records_fix_slots(game);
    }
    loading_apply_volumes(game);
    if (game) game->help_topic = 0;
}

namespace {

// Shared by the worker thread and by the inline fallback in loading_mode_update.
void run_loader() {
    log_write(LOG_GAME, LOG_DEBUG, "Begin init load thread");
    g_seams.load_steps(&g_state);
    log_write(LOG_GAME, LOG_DEBUG, "End init load thread");
    g_state.flags.fetch_and(~LOADING_RUNNING, std::memory_order_release);   // the last write
}

}  // namespace

int init_load_thread(void *) {
    // The seed was drawn by the game thread before worker_start, so the worker's generator does
    // not depend on the game thread's later draws.
    random_seed(g_state.worker_seed);
    run_loader();
    return 0;
}

void loading_mode_enter() {
    if (!font_get(0))
        log_write(LOG_GAME, LOG_ERROR, "Failed to load font instance %i (%i)", 0, int(RES_READ_FAILED));
    // Clearing STARTED means the next update starts a fresh worker.
    g_state.flags.store(0, std::memory_order_relaxed);
    g_state.fade = colour_fade_create();
    // Green to pale and back: red and blue step every 3 ms, green every 46 ms.
    colour_fade_start(g_state.fade, 0, 230, 0, 230, 245, 230, 690, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    // Both values are cached once here, so draw does no text measuring per frame.
    g_state.text_width = font_text_width(0, LOADING_TEXT);
    g_state.font_height = font_line_height(0);
}

void loading_mode_update(int32_t dt) {
    if (!(g_state.flags.load(std::memory_order_relaxed) & LOADING_STARTED)) {
        // RUNNING is set before the worker exists, so the worker's clear of it at the end cannot
        // be overtaken by this set.
        g_state.flags.fetch_or(LOADING_RUNNING | LOADING_STARTED, std::memory_order_relaxed);
        g_state.worker_seed = random_worker_seed();
        g_state.thread = worker_start(init_load_thread, nullptr);
        if (!g_state.thread) {
            log_write(LOG_GAME, LOG_ERROR, "Failed to create init load thread, loading on the game thread");
            // Runs the steps on this thread. run_loader clears RUNNING, so the check just below
            // sees the load done in this same frame.
            run_loader();   // the game thread keeps its own sequence
        }
    }
    const uint32_t flags = g_state.flags.load(std::memory_order_acquire);
    // Taken once: the first frame that finds RUNNING clear and no fade-out started hands over the
    // results, then sets FADE_OUT.
    if (!(flags & (LOADING_RUNNING | LOADING_FADE_OUT))) {
        take_results(game_get());
        g_state.flags.fetch_or(LOADING_FADE_OUT, std::memory_order_relaxed);
        colour_fade_to(g_state.fade, 0, 0, 0, LOADING_FADE_OUT_MS, 0);
    }
    colour_fade_update(g_state.fade, dt);
    // The title is requested in the frame the 640 ms fade finishes, and in every later frame until
    // the mode changes.
    if ((g_state.flags.load(std::memory_order_relaxed) & LOADING_FADE_OUT) && !colour_fade_is_running(g_state.fade))
        app_mode_request(APP_MODE_TITLE);
}

void loading_mode_draw(Graphics *graphics) {
    const ColourFade *f = g_state.fade;
    if (!f) return;
    // Right-aligned with the margin: a 640-wide screen with 80-pixel text gives x = 640 - 80 - 8 =
    // 552.
    const int x = screen_width() - g_state.text_width - LOADING_MARGIN;
    const int y = screen_height() - g_state.font_height - LOADING_MARGIN;
    (void)font_draw_text(graphics, 0, x, y, gfx_map_rgb(f->r, f->g, f->b), LOADING_TEXT);
}

void loading_mode_leave() {
    // The stop is set before the join, so a worker that is still loading ends after its current
    // step instead of finishing every asset.
    if (g_state.thread) {
        g_state.flags.fetch_or(LOADING_STOP, std::memory_order_relaxed);   // a worker still loading ends at its next step
        (void)worker_join(g_state.thread);
        g_state.thread = nullptr;
    }
    // A worker that finished after the last update still leaves its results.
    take_results(game_get());
    colour_fade_free(g_state.fade);
    // draw checks for a null fade and returns early, so a frame drawn after leave draws nothing.
    g_state.fade = nullptr;
}

void loading_mode_init(AppMode *mode) {
    mode->enter = loading_mode_enter;
    mode->leave = loading_mode_leave;
    mode->update = loading_mode_update;
    mode->draw = loading_mode_draw;
}

// A read-only view of the shared state.
const LoadingState *loading_mode_state() { return &g_state; }

// A null argument puts loading_run_steps back as the worker's steps.
void loading_mode_set_seams(const LoadingSeams *seams) { g_seams = seams ? *seams : DEFAULT_SEAMS; }
