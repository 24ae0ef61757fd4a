// Title mode: the boot log, the tile reveal, the title menu's owner slots, the leaving transition
// into the galaxy mode and the two loader threads.
#include "screens/title/title_mode.h"

#include <cstdio>
#include <new>

#include "game/game.h"
#include "game/newgame.h"
#include "game/prefs.h"
#include "game/save.h"
#include "platform/colour_fade.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/quit_signal.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/worker.h"
#include "screens/title/game_menu.h"
#include "screens/title/help_window.h"
#include "screens/title/title_pages.h"
#include "ui/app_mode.h"
#include "ui/panel.h"
#include "ui/scene.h"
#include "ui/ui_draw.h"
#include "views/scene_panel.h"
#include "world/factory.h"

namespace {

// Runs the title screen as a per-frame state machine: title_update advances the timers, phases and
// leave steps, and title_draw turns that state into queued graphics commands. On the first entry a
// boot log counts down, then a grid of tiles uncovers the target background in shuffled row-delay
// order, each tile fading from white to blue and then to dark. Starting a new game or completing a
// load runs the leaving sequence: a flash, a stripe wipe to a transition background, a galaxy load
// on a worker, a wipe into the galaxy background, a short hold and a request for the galaxy mode.
// The game thread and the two loader threads share g_title and hand work to each other through the
// atomic bits in its flags. The loader handle is joined before a new loader starts and when the
// mode is left.
constexpr int32_t LEAVE_FLASH_MS = 400;
// The wipe grows one column in every block of this many pixels, so all the blocks together cover
// the screen once reveal_offset reaches this width.
constexpr int32_t STRIPE_WIDTH = 128;
// With 4 ms a pixel, a wipe finishes when the offset passes 128, that is after 129 pixels or about
// 516 ms.
constexpr int32_t WIPE_MS_PER_PIXEL = 4;
// The pause after the wipe into the galaxy background, before the galaxy mode is requested.
constexpr int32_t LEAVE_HOLD_MS = 80;
constexpr int     LOADING_FONT = 0;
constexpr int     LOADING_MARGIN = 8;
constexpr const char *LOADING_TEXT = "Loading...";

// One boot log line, added to the scene with the delay that comes before it.
struct BootLine {
    const char *text;
    int32_t     delay;   // ms before the line
};

// The lines appear in this order, and their delays add up to 2450 ms.
const BootLine BOOT_LOG[] = {
    {"POWER ONLINE", 50},
    {"DISPLAY ACTIVATED", 0},
    {"CHECKING MEMORY...", 0},
    {"EXECUTING DIAGNOSTICS...", 300},
    {"INITIALIZING SYSTEM...", 200},
    {"VISUAL SENSORS ONLINE", 500},
    {"NAV SYNC COMPLETE", 100},
    {"LOCATING HYPERSPACE BEACON...", 100},
    {"ESTABLISHING COMMAND UPLINK...", 500},
    {"SYSTEM READY", 700},
};

// The state shared by the game thread and the loaders: only flags is atomic, and the loaders touch
// the other fields only where the flag handshakes below order them.
TitleState g_title;

// The release writes pair with the acquire reads, so anything a loader wrote before setting a bit
// is seen by the game thread once it sees the bit. has is true when any of the given bits is set.
bool has(uint32_t bits) { return g_title.flags.load(std::memory_order_acquire) & bits; }
void set(uint32_t bits) { g_title.flags.fetch_or(bits, std::memory_order_release); }
void clear(uint32_t bits) { g_title.flags.fetch_and(~bits, std::memory_order_release); }

// Control flags of the title menu while the help window shows: disabled, no disable timer.
void set_menu_enabled(bool on) {
    Control *menu = game_find_control(game_get(), TITLE_ID_MENU);
    if (!menu) return;
    // The timer bit is cleared in both cases, so only CTRL_DISABLED decides the menu's state
    // afterwards.
    menu->flags &= ~CTRL_DISABLE_TIMER;
    if (on) menu->flags &= ~CTRL_DISABLED;
    else menu->flags |= CTRL_DISABLED;
}

void open_help_over_menu() {
    (void)help_window_open(game_get());
    set(TITLE_HELP_OPEN);
    set_menu_enabled(false);
}

// Player records or preferences that could not be read at start-up were kept aside and the shipped
// records or the defaults stand in: the menu says so once, so that the player's own names or
// settings vanishing is not a mystery.
void tell_kept_aside(Game *game, Control *menu) {
    const std::string &records = game->records_kept_as, &prefs = game->prefs_kept_as;
    // With no menu the names are kept, so the message can still be shown on a later entry to this
    // mode.
    if (!menu || (records.empty() && prefs.empty())) return;
    char text[320];
    // One of three formats is chosen by which name is non-empty, and snprintf cuts an over-long
    // name to fit the 320 bytes.
    if (records.empty()) std::snprintf(text, sizeof text, TITLE_PREFS_KEPT_FORMAT, prefs.c_str());
    else if (prefs.empty()) std::snprintf(text, sizeof text, TITLE_RECORDS_KEPT_FORMAT, records.c_str());
    else std::snprintf(text, sizeof text, TITLE_BOTH_KEPT_FORMAT, prefs.c_str(), records.c_str());
    game_menu_show_error(menu, text);
    // Clearing both names makes the message appear once rather than on every return to the title.
    game->records_kept_as.clear();
    game->prefs_kept_as.clear();
}

// Centres the menu horizontally using its current width, so it must be called after the menu has
// been built.
void place_menu(Control *menu) { control_set_position(menu, (ui_screen_width() - menu->w) / 2, TITLE_MENU_Y); }

void join_loader() {
    // Does nothing when no loader is held. Nulling the handle after the join makes a second call
    // harmless.
    if (!g_title.loader) return;
    (void)worker_join(g_title.loader);
    g_title.loader = nullptr;
}

// Starts a loader on a worker with a seed drawn here; false when no thread can be had.
bool start_loader(WorkerBody *body, const char *name) {
    // The seed is written before the thread starts, and the loader passes it to random_seed as its
    // first step.
    g_title.loader_seed = random_worker_seed();
    g_title.loader = worker_start(body, nullptr);
    if (g_title.loader) return true;
    log_write(LOG_GAME, LOG_ERROR, "Failed to create %s load thread", name);
    return false;
}

void build_boot_log(Game *game) {
    // With no panel there is no boot log, but title_enter still runs the countdown and the reveal.
    Control *panel = panel_create_empty();
    if (!panel) return;
    game_add_control(game, 0, 0, TITLE_ID_BOOT_LOG, 0, panel);
    Scene *scene = scene_list_create();
    List<SceneLine> *lines = scene_lines_create();
    if (scene && lines) {
        scene->flags = SCENE_FIT;
        for (const BootLine &line : BOOT_LOG) scene_add_line(lines, line.text, line.delay, SCENE_LINE_TYPE_OUT);
        // Once the scene holds the lines it owns them, so lines is nulled to keep the free below
        // from releasing them a second time.
        if (scene_add_panel_item(scene, lines)) lines = nullptr;
        scene_panel_init(panel, scene);
    }
    if (lines) list_free(lines);
    scene_free(scene);
    panel_relayout(panel);
    // The panel is placed after relayout so that its final height puts it 30 pixels above the
    // bottom edge.
    control_set_position(panel, 10, ui_screen_height() - panel->h - 30);
}

// ---- The reveal ----

void delay_free(int32_t *delay) { delete delay; }

void build_tile_grid() {
    // Each row puts one delay, TITLE_TILE_ROW_DELAY times the row index, into the bag, and each
    // tile draws its delay from the bag. This scatters the row delays over the whole grid instead
    // of sweeping row by row.
    ShuffleBag<int32_t> *bag = shuffle_create<int32_t>();
    if (!bag) return;
    shuffle_set_free_fn(bag, delay_free);
    // Clears the tiles of an earlier reveal, because an About reveal builds the grid again on the
    // same list.
    list_clear(g_title.tiles);
    const int w = ui_screen_width(), h = ui_screen_height();
    for (int y = 0, row = 0; y < h; y += TITLE_TILE_SIZE, ++row) {
        // The bag frees only the values it holds through delay_free, so a value it failed to take
        // is deleted here.
        if (int32_t *delay = new (std::nothrow) int32_t(TITLE_TILE_ROW_DELAY * row);
            delay && list_append(&bag->items, delay) < 0)
            delete delay;
        for (int x = 0; x < w; x += TITLE_TILE_SIZE) {
            TitleTile *tile = new (std::nothrow) TitleTile();
            if (!tile) continue;
            tile->x = x;
            tile->y = y;
            tile->colour = colour_fade_create();
            // White, falling to (0, 0, 200): red and green one unit a ms, blue one every 7 ms.
            colour_fade_start(tile->colour, 255, 255, 255, 0, 0, 200, 385, 0, 0);
            if (list_append(g_title.tiles, tile) < 0) title_tile_free(tile);
        }
    }
    shuffle_reset(bag);
    for (TitleTile *tile : g_title.tiles->items) {
        // Like every tile loop in this file, this one stops at the first null entry.
        if (!tile) break;
        const int32_t *delay = shuffle_next(bag);
        // A null draw gives the tile a delay of 0, so it starts on the first step.
        tile->delay = delay ? *delay : 0;
    }
    shuffle_free(bag);
    g_title.phase = TITLE_PHASE_TILES;
}

// Two passes run here. The first sets each tile's visibility and advances the fades of the tiles
// that have started. The second counts down the delays of the tiles that are still waiting. Once
// every tile has started and no fade is running, the phase turns to FADING and every tile heads
// for (0, 0, 36) over 1000 ms.
void step_tiles_appearing(int32_t ms) {
    for (TitleTile *tile : g_title.tiles->items) {
        if (!tile) break;
        if (tile->started) {
            // Visibility is read before this step's update, so a tile whose fade reaches black now
            // is hidden only on the next step.
            tile->visible = !colour_fade_is_black(tile->colour);
            colour_fade_update(tile->colour, ms);
        } else {
            tile->visible = 0;
        }
    }
    if (has(TITLE_TILES_STARTED)) return;   // the draw has not copied the last squares yet
    bool waiting = false;
    for (TitleTile *tile : g_title.tiles->items) {
        if (!tile) break;
        if (tile->started) continue;
        waiting = true;
        tile->delay -= ms;
        if (tile->delay <= 0) tile->started = 1;
    }
    // The bit is set whenever any tile was still waiting, even if none started this time, and
    // title_draw clears it after copying the background under the new tiles.
    if (waiting) {
        set(TITLE_TILES_STARTED);
        return;
    }
    for (const TitleTile *tile : g_title.tiles->items) {
        if (!tile) break;
        if (colour_fade_is_running(tile->colour)) return;
    }
    g_title.phase = TITLE_PHASE_FADING;
    for (TitleTile *tile : g_title.tiles->items) {
        if (!tile) break;
        colour_fade_to(tile->colour, 0, 0, 36, 1000, 0);
    }
}

// When no fade is running any more, TITLE_REPAINT makes the draw lay down the whole target
// background, and the reveal ends.
void step_tiles_fading(int32_t ms) {
    bool changing = false;
    for (TitleTile *tile : g_title.tiles->items) {
        if (!tile) break;
        tile->visible = colour_fade_is_running(tile->colour);
        if (!tile->visible) continue;
        changing = true;
        colour_fade_update(tile->colour, ms);
    }
    if (changing) return;
    set(TITLE_REPAINT);
    g_title.phase = TITLE_PHASE_REVEALED;
    log_write(LOG_GAME, LOG_DEBUG2, "Title revealed");
}

// Trace of an About request made during a long countdown: the countdown shrinks and the grid
// uncovers TITLE_BG_ABOUT. At REVEALED only TITLE_ABOUT_REQUESTED is set, so ABOUT_PENDING is
// raised and the phase goes idle. Made otherwise, the phase jumps to REVEALED with both bits set:
// the first step clears TITLE_ABOUT_REVEAL and restarts the countdown at 0, the grid is built on
// the next step, and the same ending follows.
void step_reveal(int32_t ms) {
    switch (g_title.phase) {
    case TITLE_PHASE_COUNTDOWN:
        g_title.boot_countdown -= ms;
        if (g_title.boot_countdown <= 0) build_tile_grid();
        break;
    case TITLE_PHASE_TILES: step_tiles_appearing(ms); break;
    case TITLE_PHASE_FADING: step_tiles_fading(ms); break;
    case TITLE_PHASE_REVEALED:
        if (has(TITLE_ABOUT_REVEAL)) {
            clear(TITLE_ABOUT_REVEAL);
            g_title.phase = TITLE_PHASE_COUNTDOWN;
            g_title.target_background = TITLE_BG_ABOUT;
        } else if (has(TITLE_ABOUT_REQUESTED)) {
            set(TITLE_ABOUT_PENDING);
            g_title.phase = TITLE_PHASE_IDLE;
        }
        break;
    default: break;
    }
}

// ---- Leaving ----

// One pixel of wipe per 4 ms; true once the stripes are complete.
bool step_wipe(int32_t ms) {
    g_title.leave_timer += ms;
    // The remainder carries over between calls. For example, a timer of 2 plus 17 ms gives 19,
    // which adds 4 pixels and keeps 3.
    g_title.reveal_offset += g_title.leave_timer / WIPE_MS_PER_PIXEL;
    g_title.leave_timer %= WIPE_MS_PER_PIXEL;
    if (g_title.reveal_offset <= STRIPE_WIDTH) return false;
    // The offset is capped at the stripe width and the timer is reset, so the next wipe starts
    // clean.
    g_title.reveal_offset = STRIPE_WIDTH;
    g_title.leave_timer = 0;
    return true;
}

void start_galaxy_load() {
    // This waits for the title loader before the handle is reused for the galaxy loader.
    join_loader();
    if (start_loader(title_galaxy_load_thread, "galaxy")) return;
    // No thread, so no new game either: the request ends here, or the next load would make one.
    if (has(TITLE_GENERATE)) set(TITLE_NEW_GAME_FAILED);
    clear(TITLE_GENERATE);
    set(TITLE_GALAXY_FAILED);
}

// Back to the title after a galaxy load that failed: a fresh menu that says what failed.
void return_from_failed_load() {
    // The bit is read before the clear below wipes it.
    const bool new_game = has(TITLE_NEW_GAME_FAILED);
    clear(TITLE_GALAXY_LOADED | TITLE_GALAXY_FAILED | TITLE_NEW_GAME_FAILED | TITLE_GENERATE);
    // A new menu is built because the flash step removed every control.
    if (Control *menu = title_menu_create())
        game_menu_show_error(menu, new_game ? TITLE_ERROR_NEW_GAME : TITLE_ERROR_LOADING);
    clear(TITLE_LEAVING);
    set(TITLE_REPAINT);
    // The repaint shows the title background over the whole screen. leave_step is left as it is,
    // because start_leaving resets it.
    g_title.target_background = TITLE_BG_TITLE;
}

void step_leaving(int32_t ms) {
    switch (g_title.leave_step) {
    case TITLE_LEAVE_FLASH:
        g_title.leave_timer += ms;
        // The flash lasts just over 400 ms, and only then are the controls cleared and the
        // transition background requested.
        if (g_title.leave_timer <= LEAVE_FLASH_MS) break;
        game_clear_controls(game_get());
        set(TITLE_LOAD_TRANSITION);
        g_title.target_background = TITLE_BG_TRANSITION;
        g_title.leave_timer = g_title.reveal_offset = g_title.reveal_offset_drawn = 0;
        g_title.leave_step = TITLE_LEAVE_WIPE_OUT;
        break;
    case TITLE_LEAVE_WIPE_OUT:
        if (!step_wipe(ms)) break;
        set(TITLE_START_GALAXY);
        g_title.leave_step = TITLE_LEAVE_LOADING;
        break;
    case TITLE_LEAVE_LOADING:
        if (has(TITLE_START_GALAXY)) {
            clear(TITLE_START_GALAXY);
            start_galaxy_load();
        }
        if (has(TITLE_GALAXY_LOADED)) {
            clear(TITLE_GALAXY_LOADED | TITLE_GALAXY_FAILED);
            set(TITLE_LOAD_GALAXY_BG);
            g_title.reveal_offset = g_title.reveal_offset_drawn = g_title.leave_timer = 0;
            g_title.leave_step = TITLE_LEAVE_WIPE_IN;
        } else if (has(TITLE_GALAXY_FAILED)) {
            return_from_failed_load();
        }
        break;
    case TITLE_LEAVE_WIPE_IN:
        if (step_wipe(ms)) g_title.leave_step = TITLE_LEAVE_HOLD;
        break;
    case TITLE_LEAVE_HOLD:
        g_title.leave_timer += ms;
        if (g_title.leave_timer >= LEAVE_HOLD_MS) g_title.leave_step = TITLE_LEAVE_GALAXY;
        break;
    // Requested on every step until the mode change takes effect.
    case TITLE_LEAVE_GALAXY: app_mode_request(APP_MODE_GALAXY); break;
    default: break;
    }
}

void start_leaving() {
    // While TITLE_LEAVING is set, title_update keeps the phase idle, which stops the reveal, and
    // skips the help key.
    sound_fade_out_music();
    set(TITLE_LEAVING);
    g_title.leave_step = TITLE_LEAVE_FLASH;
    g_title.leave_timer = 0;
}

// ---- Drawing ----

void queue_slot(Graphics *g, DrawCommandFn *fn, int32_t slot) {
    const uint32_t s = uint32_t(slot);
    (void)gfx_queue_command(g, fn, &s, sizeof s);
}

// Narrows the coordinates to the 16-bit fields of GfxRect.
GfxRect rect_of(int x, int y, int w, int h) { return GfxRect{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)}; }

void queue_rect(Graphics *g, DrawCommandFn *fn, GfxRect r) { (void)gfx_queue_command(g, fn, &r, sizeof r); }

// The copy of a rectangle of a background slot into the working background, shown on the screen.
void reveal_rect(Graphics *g, GfxRect r, int32_t slot) {
    const BgCopyPayload copy{r, uint32_t(slot)};
    (void)gfx_queue_command(g, bg_copy_rect_command, &copy, sizeof copy);
    queue_rect(g, gfx_restore_rect, r);
}

// The frames are drawn under a screen lock, and the dirty rectangles are added after the unlock so
// that only the visible tiles' areas are refreshed.
void draw_tile_outlines(Graphics *g) {
    (void)gfx_queue_command(g, gfx_lock_screen, nullptr, 0);
    for (const TitleTile *tile : g_title.tiles->items) {
        if (!tile) break;
        if (!tile->visible) continue;
        (void)gfx_queue_frame_rect(g, rect_of(tile->x, tile->y, TITLE_TILE_SIZE, TITLE_TILE_SIZE), tile->colour->r,
                                   tile->colour->g, tile->colour->b);
    }
    (void)gfx_queue_command(g, gfx_unlock_screen, nullptr, 0);
    for (const TitleTile *tile : g_title.tiles->items) {
        if (!tile) break;
        if (tile->visible) queue_rect(g, gfx_add_dirty_rect, rect_of(tile->x, tile->y, TITLE_TILE_SIZE, TITLE_TILE_SIZE));
    }
}

// The game's backdrop index is added to TITLE_BG_GALAXY to give the slot.
int32_t galaxy_background_slot() { return game_get()->backdrop + TITLE_BG_GALAXY; }

void draw_stripes(Graphics *g) {
    if (g_title.reveal_offset <= g_title.reveal_offset_drawn) return;
    // The leave steps up to LOADING compare lower than WIPE_IN, which makes the wipe out copy from
    // the transition slot and the wipe in copy from the galaxy slot.
    const int32_t slot = g_title.leave_step <= TITLE_LEAVE_LOADING ? TITLE_BG_TRANSITION : galaxy_background_slot();
    const int w = ui_screen_width(), h = ui_screen_height();
    // Only the columns added since the last draw are copied. For example, drawn 10 and offset 14
    // give 5-pixel rectangles at x 10, 138, 266 and so on, one pixel overlapping the previous
    // copy.
    const int stripe = g_title.reveal_offset - g_title.reveal_offset_drawn + 1;
    for (int x = g_title.reveal_offset_drawn; x < w; x += STRIPE_WIDTH) {
        const GfxRect r = rect_of(x, 0, stripe, h);
        reveal_rect(g, r, slot);
        queue_rect(g, gfx_add_dirty_rect, r);
    }
    g_title.reveal_offset_drawn = g_title.reveal_offset;
}

}  // namespace

TitleState *title_state() { return &g_title; }

void title_tile_free(TitleTile *tile) {
    // A null tile is ignored.
    if (!tile) return;
    colour_fade_free(tile->colour);
    delete tile;
}

void title_enter() {
    Game *game = game_get();
    // The cursor is selected only when it loaded.
    if (game_load_cursor(game, 0) == RES_OK) game_select_cursor(game, 0);
    game->flags &= ~GAME_FLAG_NO_CURSOR;
    game_setup_defaults(game);

    Control *menu = title_menu_create();
    tell_kept_aside(game, menu);

    // The in-game pictures of the templates are not needed while the title shows.
    factory_release_all_groups(FACTORY_GROUP_FRAMES);
    if (Result r = factory_resolve_load_groups(); r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Failed to resolve factory instance load levels (%i)", int(r));

    g_title.load_countdown = 0;
    // The flags are reset before the title loader starts, so its TITLE_ASSETS_LOADED bit cannot be
    // wiped.
    g_title.flags.store(0, std::memory_order_release);
    g_title.target_background = TITLE_BG_TITLE;
    g_title.boot_countdown = 0;
    g_title.leave_step = TITLE_LEAVE_FLASH;
    g_title.leave_timer = g_title.reveal_offset = g_title.reveal_offset_drawn = 0;
    (void)start_loader(title_load_thread, "title");

    // Later entries skip the boot log and the reveal and just repaint the title background.
    if (game->flags & GAME_FLAG_BOOT_LOG_SHOWN) {
        set(TITLE_REPAINT);
        g_title.phase = TITLE_PHASE_IDLE;
    } else {
        game->flags |= GAME_FLAG_BOOT_LOG_SHOWN;
        // The tile grid later uncovers target_background, which is TITLE_BG_TITLE unless an About
        // request changes it.
        g_title.phase = TITLE_PHASE_COUNTDOWN;
        g_title.boot_countdown = TITLE_BOOT_MS;
        build_boot_log(game);
    }

    g_title.loading_colour = colour_fade_create();
    // (0, 120, 0) to pale and back for ever: red and blue step every 4 ms, green every 9 ms.
    colour_fade_start(g_title.loading_colour, 0, 120, 0, 230, 230, 230, 1000, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    g_title.loading_text_width = font_text_width(LOADING_FONT, LOADING_TEXT);
    g_title.font_line_height = font_line_height(LOADING_FONT);

    g_title.tiles = list_create<TitleTile>();
    // With no list, title_update never steps the reveal and the draw shows no tiles.
    if (g_title.tiles) list_set_free_fn(g_title.tiles, title_tile_free);
    set(TITLE_LOGO_PENDING);
    game_flush_new_controls(game);
}

void title_leave() {
    // The join comes first, so the title loader has finished with the images before they are
    // freed.
    join_loader();
    if (g_title.tiles) list_free(g_title.tiles);
    g_title.tiles = nullptr;
    colour_fade_free(g_title.loading_colour);
    g_title.loading_colour = nullptr;
    title_free_images(game_get());
}

void title_update(int32_t ms) {
    Game *game = game_get();
    if (game->flags & GAME_FLAG_MUSIC_RESTART) {
        sound_play(SOUND_MUSIC_TITLE);
        game->flags &= ~GAME_FLAG_MUSIC_RESTART;
    }
    // A deferred load pauses everything else on this path, including the reveal, until the
    // countdown runs out and the load runs once.
    if (g_title.load_countdown >= 1) {
        g_title.load_countdown -= ms;
        if (g_title.load_countdown <= 0) {
            g_title.load_countdown = 0;
            title_run_pending_load();
        }
        return;
    }
    if (g_title.tiles) step_reveal(ms);
    // The logo and About pages are built only once the title loader has reported that its images
    // are in.
    if (has(TITLE_LOGO_PENDING) && has(TITLE_ASSETS_LOADED)) {
        clear(TITLE_LOGO_PENDING);
        title_page_build(TITLE_PAGE_LOGO);
    }
    if (has(TITLE_ABOUT_PENDING) && has(TITLE_ASSETS_LOADED)) {
        clear(TITLE_ABOUT_PENDING);
        title_page_build(TITLE_PAGE_ABOUT);
    }
    colour_fade_update(g_title.loading_colour, ms);
    if (has(TITLE_LEAVING)) {
        // Leaving stops the reveal wherever it is.
        g_title.phase = TITLE_PHASE_IDLE;
        step_leaving(ms);
    }
    if (has(TITLE_HELP_OPEN) && !game_find_control(game, CONTROL_ID_HELP)) {
        set_menu_enabled(true);
        clear(TITLE_HELP_OPEN);
    }
    // On the first run the help window opens once, over the menu, and the preferences are saved
    // with the first-run flag now cleared.
    if (game->flags & GAME_FLAG_FIRST_RUN) {
        game->flags &= ~GAME_FLAG_FIRST_RUN;
        game->help_topic = 0;
        open_help_over_menu();
        if (Result r = prefs_save(game); r != RES_OK)
            log_write(LOG_GAME, LOG_ERROR, "Failed to save preferences (%i)", int(r));
    }
    if (has(TITLE_LEAVING)) return;
    // The help key works only when the menu is present.
    if (input_key_pressed(TITLE_HELP_KEY) && game_find_control(game, TITLE_ID_MENU)) open_help_over_menu();
}

void title_draw(Graphics *g) {
    const int w = ui_screen_width(), h = ui_screen_height();
    const GfxRect whole = rect_of(0, 0, w, h);
    // On the first draw after a mode change, only the boot, About and title backgrounds are kept
    // loaded, and the boot background is shown over the whole screen.
    if (app_mode_changed()) {
        for (int32_t slot = 0; slot < GFX_BACKGROUND_SLOTS; ++slot) {
            const bool keep = slot == TITLE_BG_BOOT || slot == TITLE_BG_ABOUT || slot == TITLE_BG_TITLE;
            queue_slot(g, keep ? bg_load_command : bg_free_command, slot);
        }
        queue_slot(g, bg_set_command, TITLE_BG_BOOT);
        (void)gfx_queue_command(g, gfx_clear_restore_rects, nullptr, 0);
        queue_rect(g, gfx_restore_rect, whole);
    } else {
        (void)gfx_queue_command(g, gfx_restore_all, nullptr, 0);
    }
    if (g_title.tiles && g_title.phase == TITLE_PHASE_TILES) {
        if (has(TITLE_TILES_STARTED)) {
            clear(TITLE_TILES_STARTED);
            for (TitleTile *tile : g_title.tiles->items) {
                if (!tile) break;
                // drawn and started are 0 or 1, so each tile's square of background is copied
                // exactly once.
                if (tile->drawn >= tile->started) continue;
                reveal_rect(g, rect_of(tile->x, tile->y, TITLE_TILE_SIZE, TITLE_TILE_SIZE), g_title.target_background);
                tile->drawn = 1;
            }
        }
        draw_tile_outlines(g);
    } else if (g_title.tiles && g_title.phase == TITLE_PHASE_FADING) {
        draw_tile_outlines(g);
    }
    // Background loads asked for by step_leaving are queued here, on the draw side, and their bits
    // are cleared so each load is queued once.
    if (has(TITLE_LOAD_TRANSITION)) {
        clear(TITLE_LOAD_TRANSITION);
        queue_slot(g, bg_load_command, TITLE_BG_TRANSITION);
    }
    if (has(TITLE_LOAD_GALAXY_BG)) {
        clear(TITLE_LOAD_GALAXY_BG);
        queue_slot(g, bg_load_command, galaxy_background_slot());
    }
    if (has(TITLE_REPAINT)) {
        clear(TITLE_REPAINT);
        queue_slot(g, bg_set_command, g_title.target_background);
        queue_rect(g, gfx_restore_rect, whole);
        queue_rect(g, gfx_add_dirty_rect, whole);
    }
    Game *game = game_get();
    if (!(game->flags & GAME_FLAG_CONTROLS_OFF)) game_draw_controls(game, g, -1);
    if (has(TITLE_LEAVING)) {
        draw_stripes(g);
        // During the load, "Loading..." sits 8 pixels in from the bottom-right corner, in the
        // pulsing green colour.
        if (g_title.leave_step == TITLE_LEAVE_LOADING && g_title.loading_colour) {
            const ColourFade *c = g_title.loading_colour;
            (void)font_draw_text(g, LOADING_FONT, w - g_title.loading_text_width - LOADING_MARGIN,
                                 h - g_title.font_line_height - LOADING_MARGIN, gfx_map_rgb(c->r, c->g, c->b),
                                 LOADING_TEXT);
        }
    }
}

// ---- The title menu and its owner slots ----

void title_menu_build(Control *panel) {
    // The menu's callbacks send new game, load, load failure and About back to this mode, and the
    // glow fades in from black to green.
    game_menu_build(panel, GAME_MENU_TITLE);
    if (GameMenuState *state = game_menu_state(panel)) {
        state->on_new_game = title_on_new_game;
        state->on_load_requested = title_on_load_requested;
        state->on_load_failed = title_menu_rebuild;
        state->on_about = title_on_about;
    }
    panel_enable_glow(panel);
    colour_fade_start(panel_glow_colour(panel), 0, 0, 0, 40, 170, 40, 200, 200, 0);
}

Control *title_menu_create() {
    Control *menu = panel_create_empty();
    if (!menu) return nullptr;
    // The menu is added before it is built, so title_menu_build and place_menu work on a control
    // the game already holds.
    game_add_control(game_get(), 0, 0, TITLE_ID_MENU, 0, menu);
    title_menu_build(menu);
    place_menu(menu);
    return menu;
}

void title_on_new_game(Control *menu) {
    game_flash_panel_frame(game_get(), menu);
    control_remove(menu);
    start_leaving();
    set(TITLE_GENERATE);
}

// The load itself runs later, from title_update, when this countdown expires.
void title_on_load_requested(Control *) { g_title.load_countdown = TITLE_LOAD_COUNTDOWN_MS; }

void title_run_pending_load() {
    Game *game = game_get();
    Control *menu = game_find_control(game, TITLE_ID_MENU);
    const Result r = game_run_pending_load(game);
    // On success the galaxy loader finds TITLE_GENERATE clear, so it only loads the music and the
    // frames for the loaded game.
    if (r == RES_OK) {
        if (menu) {
            game_flash_panel_frame(game, menu);
            control_remove(menu);
        }
        start_leaving();
        return;
    }
    log_write(LOG_GAME, LOG_ERROR, "Failed to load the chosen game (%i)", int(r));
    game_clear(game);
    // The generic message is shown only when no load-specific error could be shown.
    if (menu && !game_menu_show_load_error(menu)) game_menu_show_error(menu, TITLE_ERROR_LOADING);
}

// Rebuilds the contents of the existing panel and centres it again.
void title_menu_rebuild(Control *menu) {
    title_menu_build(menu);
    place_menu(menu);
}

void title_on_about(Control *menu) {
    Game *game = game_get();
    panel_fade_out_recursive(menu, 500);
    if (Control *boot_log = game_find_control(game, TITLE_ID_BOOT_LOG)) panel_fade_out_recursive(boot_log, 500);
    if (Control *logo = game_find_control(game, TITLE_ID_LOGO)) panel_fade_out_recursive(logo, 500);
    // The logo page is dropped so that it does not appear over the About reveal.
    clear(TITLE_LOGO_PENDING);
    // While the boot countdown still has more than the shortcut time left, it is shortened and the
    // coming reveal is aimed at the About background; in every other case a fresh reveal is
    // forced.
    if (g_title.phase == TITLE_PHASE_COUNTDOWN && g_title.boot_countdown > TITLE_ABOUT_SHORTCUT_MS) {
        g_title.boot_countdown = TITLE_ABOUT_SHORTCUT_MS;
        g_title.target_background = TITLE_BG_ABOUT;
        set(TITLE_ABOUT_REQUESTED);
    } else {
        g_title.boot_countdown = 0;
        g_title.phase = TITLE_PHASE_REVEALED;
        set(TITLE_ABOUT_REQUESTED | TITLE_ABOUT_REVEAL);
    }
}

// ---- The loader threads ----

int title_load_thread(void *) {
    // Each loader seeds its own random state from the value start_loader drew.
    random_seed(g_title.loader_seed);
    log_write(LOG_GAME, LOG_DEBUG, "Begin title load thread");
    bool loaded = false;
    // Each step runs only if the one before succeeded, and any failure leaves TITLE_ASSETS_LOADED
    // unset, which keeps the logo and About pages from ever being built.
    if (title_load_images(game_get()) != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to load title sprites");
    } else if (sound_load_id(SOUND_MUSIC_TITLE) != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to load title music");
    } else {
        distance_table_build();
        sound_play(SOUND_MUSIC_TITLE);
        loaded = true;
    }
    log_write(LOG_GAME, LOG_DEBUG, "End title load thread");
    if (loaded) set(TITLE_ASSETS_LOADED);   // the last write: the pictures are the game thread's from here
    return 0;
}

int title_galaxy_load_thread(void *) {
    random_seed(g_title.loader_seed);
    log_write(LOG_GAME, LOG_DEBUG, "Begin galaxy load thread");
    Result r = RES_OK;
    // TITLE_GENERATE is read once here. It is set only for a new game, so after a load from the
    // menu this thread skips generation.
    const bool generating = has(TITLE_GENERATE);
    if (generating) {
        r = game_new(game_get());
        quit_watch_step();   // a shut-down waiting for this loader sees it go on
        clear(TITLE_GENERATE);
        if (r != RES_OK) log_write(LOG_GAME, LOG_ERROR, "New game generation failed (%i)", int(r));
    }
    // The galaxy plays without its music: a track the store cannot give was named in the log by the
    // sound loader, once, and stays silent. Only the game itself can fail the start.
    if (r == RES_OK) (void)sound_load_id(SOUND_MUSIC_GALAXY);
    quit_watch_step();
    // On success the template pictures that the title released are acquired again for the galaxy.
    if (r == RES_OK) {
        factory_acquire_group_all(FACTORY_GROUP_FRAMES);
        if (Result resolved = factory_resolve_load_groups(); resolved != RES_OK)
            log_write(LOG_GAME, LOG_ERROR, "Failed to resolve factory instance load levels (%i)", int(resolved));
        log_write(LOG_GAME, LOG_DEBUG, "End galaxy load thread");
        set(TITLE_GALAXY_LOADED);
    } else {
        if (generating) set(TITLE_NEW_GAME_FAILED);   // before the completion bit below
        log_write(LOG_GAME, LOG_ERROR, "Failed to initiate new game");
        log_write(LOG_GAME, LOG_DEBUG, "End galaxy load thread");
        set(TITLE_GALAXY_FAILED);
    }
    return 0;
}

// Connects this mode's enter, leave, update and draw functions to the mode table.
void title_mode_init(AppMode *mode) {
    mode->enter = title_enter;
    mode->leave = title_leave;
    mode->update = title_update;
    mode->draw = title_draw;
}
