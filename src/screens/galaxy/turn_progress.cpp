// Turn progress: the day's minutes left and the auto-pass countdown, as value bars.
#include "screens/galaxy/turn_progress.h"

#include <algorithm>
#include "game/clock.h"
#include "game/game.h"
#include "platform/calendar.h"
#include "platform/colour_fade.h"
#include "platform/str.h"
#include "screens/galaxy/galaxy_flags.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/ui_draw.h"
#include "ui/value_bar.h"

namespace {

// Same size as the countdown bar, so the two panels line up.
constexpr int DAY_BAR_W = 160, DAY_BAR_H = 12;
// Used both for the fold and for control_show_for, so the panel hides as its fold ends.
constexpr int FOLD_MS = 120;

// While the clock runs, the minute of the day is clamped to 1..CLOCK_DAY_MINUTES-1, so left is at
// least 1. Example: 13:30 gives 810. The bar is set only when left is below its current value, so
// it never climbs back.
void update_day(Control *panel, uint32_t flags, const Game *game) {
    if (!panel || !control_is_shown(panel)) return;
    Control *bar = panel_find_child(panel, GALAXY_PROGRESS_BAR_ID);
    if (flags & GALAXY_FLAG_CLOCK_RUNNING) {
        const int32_t minute_of_day = std::clamp(game->clock->hour * 60 + game->clock->minute, 1, CLOCK_DAY_MINUTES - 1);
        const int32_t left = CLOCK_DAY_MINUTES - minute_of_day;
        const ValueBar *vb = value_bar_of(bar);
        if (vb && left < vb->value) galaxy_day_bar_set(bar, left);
        return;
    }
    // Once the clock stops, it waits out any running resize, including the fold it started itself,
    // so the fold begins only once.
    if (panel_is_resizing(panel)) return;
    if (bar) galaxy_day_bar_set(bar, 1);
    panel_set_draw_children_while_resizing(panel, false);
    panel_resize_to(panel, panel->w, 2, FOLD_MS);
    control_show_for(panel, FOLD_MS);   // then hidden
}

// The countdown is shown only while auto-pass is armed, at least 1 ms remains and no AI worker
// runs, and it is measured against game->auto_pass. Any other case takes the other branch.
void update_countdown(Control *panel, uint32_t flags, int32_t countdown_ms, const Game *game) {
    if (!panel || !control_is_shown(panel)) return;
    if ((flags & GALAXY_FLAG_AUTO_PASS) && countdown_ms >= 1 && !galaxy_ai_thread_runs(flags))
        galaxy_countdown_bar_set(panel_find_child(panel, GALAXY_PROGRESS_BAR_ID), countdown_ms, game->auto_pass);
    else
        control_set_hidden(panel, false);
}

}  // namespace

// The bar starts full and is centred on the clock image: y = image_h/2 - 6 + 4. The panel is cut
// to 8 pixels high and grows back to full height over 100 ms about its centre anchor.
void galaxy_day_progress_build(Control *panel) {
    if (!panel) return;
    panel_remove_children(panel);
    Control *clock = image_control_create(IMAGE_CLOCK);
    if (clock) image_control_set_frame(clock, 0);   // the clock's own animation
    const int image_h = clock ? clock->h : 0;
    if (Control *bar = value_bar_create(DAY_BAR_W, DAY_BAR_H, CLOCK_DAY_MINUTES, CLOCK_DAY_MINUTES)) {
        if (ColourFade *fill = value_bar_fill_colour(bar)) colour_fade_set(fill, 0, 140, 0);
        if (ColourFade *track = value_bar_border_colour(bar)) colour_fade_set(track, 40, 32, 1);
        panel_add_child(panel, 4, image_h / 2 - DAY_BAR_H / 2 + 4, GALAXY_PROGRESS_BAR_ID, 0, bar);
        galaxy_day_bar_set(bar, CLOCK_DAY_MINUTES);
    }
    if (clock) panel_add_child(panel, 4 + DAY_BAR_W + 4, 4, 0, 0, clock);
    panel_relayout(panel);
    panel_grow(panel, 4, 4);
    const int full_h = panel->h;
    control_set_position(panel, ui_screen_width() - panel->w - 4, 60);
    panel_set_anchor_mode(panel, PANEL_ANCHOR_CENTRE);
    control_set_size(panel, panel->w, 8);
    panel_resize_to(panel, panel->w, full_h, 100);
    control_set_hidden(panel, true);
}

// The caption reads the value back from the bar rather than the argument, so it shows what the bar
// holds.
void galaxy_day_bar_set(Control *bar, int32_t minutes_left) {
    if (!value_bar_of(bar)) return;
    value_bar_set_value(bar, minutes_left, CLOCK_DAY_MINUTES);
    value_bar_set_caption_text(bar, str_format("%i min left today", int(value_bar_of(bar)->value)).c_str());
}

// Example: 2500 ms gives "Next turn in 2.5 s".
void galaxy_countdown_bar_set(Control *bar, int32_t countdown_ms, int32_t auto_pass_ms) {
    if (!value_bar_of(bar)) return;
    value_bar_set_value(bar, countdown_ms, auto_pass_ms);
    value_bar_set_caption_text(bar, str_format("Next turn in %.1f s", value_bar_of(bar)->value / 1000.0).c_str());
}

// Without a game or its clock, neither panel changes.
void galaxy_turn_progress_update(Control *day_panel, Control *countdown_panel, uint32_t screen_flags,
                                 int32_t autopass_countdown_ms, Game *game) {
    if (!game || !game->clock) return;
    update_day(day_panel, screen_flags, game);
    update_countdown(countdown_panel, screen_flags, autopass_countdown_ms, game);
}
