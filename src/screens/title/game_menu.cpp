// The game menu: its button column, the sub-screens it opens in its own panel, and the confirm
// answers that quit or leave the game.
#include "screens/title/game_menu.h"

#include <algorithm>
#include <new>

#include "game/game.h"
#include "game/prefs.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/input.h"
#include "platform/list.h"
#include "platform/log.h"
#include "screens/saves/load_screen.h"
#include "screens/saves/save_screen.h"
#include "screens/title/help_window.h"
#include "screens/title/new_game.h"
#include "screens/title/options_panel.h"
#include "ui/app_mode.h"
#include "ui/dialog.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/panel.h"
#include "ui/panel_slots.h"
#include "ui/text_label.h"

namespace {

// Font shared by every menu button and the error's OK button.
constexpr int BUTTON_FONT = 6;
constexpr int MARGIN = 6;
// Key code used as the OK button's hotkey.
constexpr int KEY_ENTER = 13;

// One possible button: the flag bit that includes it, its label, its image, the hotkey letter
// (used only with GAME_MENU_HOTKEYS) and its click handler.
struct MenuButton {
    uint32_t    bit;
    const char *text;
    int         image_type;
    int         hotkey;
    ControlFn   handler;
};

// In the order the column shows them.
const MenuButton BUTTONS[] = {
    {GAME_MENU_NEW,       "New game",  11,  'n', game_menu_on_new_game},
    {GAME_MENU_SAVE,      "Save game", 28,  's', game_menu_on_save},
    {GAME_MENU_LOAD,      "Load game", 29,  'l', game_menu_on_load},
    {GAME_MENU_OPTIONS,   "Options",   30,  'o', game_menu_on_options},
    {GAME_MENU_HELP,      "Help",      168, 'h', game_menu_on_help},
    {GAME_MENU_ABOUT,     "About",     164, 'a', game_menu_call_about},
    {GAME_MENU_MAIN_MENU, "Main menu", 31,  'm', game_menu_on_main_menu},
    {GAME_MENU_QUIT,      "Quit game", 32,  'q', game_menu_on_quit},
};

// Frees the state, and also serves as the mark game_menu_state checks to tell a game menu from
// other panels.
void state_free(void *state) { delete static_cast<GameMenuState *>(state); }

// Buttons and the sub-panel hold the menu as their user data; a null control gives null.
Control *menu_of(Control *ctrl) { return ctrl ? static_cast<Control *>(ctrl->user_data) : nullptr; }

// Calls an optional handler through a member pointer; does nothing when the state or the slot is
// missing.
void call_slot(Control *menu, ControlFn GameMenuState::*slot) {
    GameMenuState *state = game_menu_state(menu);
    if (state && state->*slot) (state->*slot)(menu);
}

// Swaps the button column for the sub-panel (made when missing) and returns the sub-panel, emptied.
Control *open_subpanel(Control *menu, int32_t sub_dialog) {
    // A sub_dialog of 0 keeps the recorded one, as confirms and error messages do.
    GameMenuState *state = game_menu_state(menu);
    if (!state) return nullptr;
    if (sub_dialog) state->sub_dialog = sub_dialog;
    // open_subpanel and game_menu_close_subpanel make these two column calls with opposite
    // arguments.
    if (Control *column = panel_find_child(menu, GAME_MENU_COLUMN_ID)) {
        control_set_hidden(column, false);
        control_set_fading(column, true);   // the menu's layout passes over it
    }
    // An existing sub-panel is reused. A new one gets the menu as user data, so menu_of works for
    // handlers called with the sub-panel.
    Control *sub = panel_find_child(menu, GAME_MENU_SUBPANEL_ID);
    if (!sub) {
        sub = panel_create_empty();
        if (!sub) return nullptr;
        panel_add_child(menu, 0, 0, GAME_MENU_SUBPANEL_ID, 0, sub);
        control_set_user_data(sub, menu, nullptr);
    }
    // A message's Escape stays with the message: the next sub-screen has keys of its own.
    control_set_hotkey(sub, 0);
    control_set_callback(sub, CONTROL_ON_KEY, nullptr);
    return sub;
}

// Grows or shrinks the menu to what its children need now, about the edge or centre it keeps.
void resize_to_content(Control *menu) {
    // Lays out the children to get the target size, then resizes over GAME_MENU_RESIZE_MS without
    // drawing children, keeping the bottom or centre anchor chosen in game_menu_build.
    GameMenuState *state = game_menu_state(menu);
    int w = 0, h = 0;
    panel_layout(menu, &w, &h);
    panel_set_draw_children_while_resizing(menu, false);
    if (state) panel_set_anchor_mode(menu, state->anchor_mode);
    panel_resize_to(menu, w, h, GAME_MENU_RESIZE_MS);
}

// Uses sub_dialog 0 so the recorded sub-screen is kept. The yes answer calls on_yes and "No,
// continue" closes the sub-panel, both called with the menu.
void open_confirm(Control *button, const char *question, const char *yes_text, ControlFn on_yes) {
    Control *menu = menu_of(button);
    Control *sub = open_subpanel(menu, 0);
    if (!sub) return;
    dialog_build(sub, question, yes_text, "No, continue", on_yes, menu, game_menu_close_subpanel, menu, DIALOG_KEYS);
    resize_to_content(menu);
}

}  // namespace

// Returns state only for a panel whose free function is state_free, so another widget's state is
// never cast to GameMenuState.
GameMenuState *game_menu_state(Control *menu) {
    if (!panel_of(menu) || menu->widget_free != state_free) return nullptr;
    return static_cast<GameMenuState *>(menu->widget_state);
}

// Rebuilds the menu from scratch: old children and hover and glow flags are dropped, new state is
// attached, and buttons are made only for set bits, in BUTTONS order.
void game_menu_build(Control *panel, uint32_t flags) {
    Panel *p = panel_of(panel);
    if (!p) return;
    panel_remove_children(panel);
    p->flags &= ~(PANEL_PLAIN_MASK | PANEL_BORDER_HOVER | PANEL_BORDER_HOVERED | PANEL_GLOW);
    panel_set_background(panel, true);
    colour_fade_set(panel_background_colour(panel), 0, 0, 6);
    panel_set_border(panel, true);
    colour_fade_set(panel_border_colour(panel), 120, 120, 120);

    GameMenuState *state = new (std::nothrow) GameMenuState();
    // If allocation fails, the panel is left styled but with no children and no state.
    if (!state) return;
    state->anchor_mode = (flags & GAME_MENU_CENTRE) ? PANEL_ANCHOR_CENTRE : PANEL_ANCHOR_BOTTOM;
    state->game_running = (flags & GAME_MENU_RUNNING) ? 1 : 0;
    control_set_widget_state(panel, state, state_free);

    List<Control> buttons;
    for (const MenuButton &b : BUTTONS) {
        if (!(flags & b.bit)) continue;
        const int hotkey = (flags & GAME_MENU_HOTKEYS) ? b.hotkey : 0;
        // A button that fails to be made is skipped, and the column closes up.
        if (Control *button = image_button_create(b.image_type, BUTTON_FONT, b.text, b.handler, hotkey, panel))
            list_append(&buttons, button);
    }
    Control *column = panel_create_empty();
    if (!column) return;
    panel_layout_controls(column, &buttons, flags & LAYOUT_ANIMATE);
    panel_add_child(panel, MARGIN, MARGIN, GAME_MENU_COLUMN_ID, 0, column);

    panel_relayout(panel);
    // Adds MARGIN to the right and bottom after layout, matching the left and top inset. This size
    // is what game_menu_close_subpanel restores.
    control_set_size(panel, panel->w + MARGIN, panel->h + MARGIN);
    state->saved_width = panel->w;
    state->saved_height = panel->h;
}

// Acts only while the load sub-screen is open and still holds its state; otherwise it returns
// false and the caller must report the error another way.
bool game_menu_show_load_error(Control *menu) {
    GameMenuState *state = game_menu_state(menu);
    if (!state || state->sub_dialog != GAME_MENU_SUB_LOAD) return false;
    Control *sub = panel_find_child(menu, GAME_MENU_SUBPANEL_ID);
    if (!load_screen_state(sub)) return false;
    load_screen_show_error(sub);
    state->load_held = 1;   // its OK is the way on
    return true;
}

// True from the moment an error is shown until its OK or Escape runs game_menu_call_load_failed.
bool game_menu_holds_load(Control *menu) {
    const GameMenuState *state = game_menu_state(menu);
    return state && state->load_held;
}

// Shows a message with an OK button in the sub-panel, keeping the recorded sub_dialog.
void game_menu_show_error(Control *menu, const char *text) {
    Control *sub = open_subpanel(menu, 0);
    if (!sub) return;
    if (GameMenuState *state = game_menu_state(menu)) state->load_held = 1;   // its OK is the way on
    panel_remove_children(sub);
    Control *label = text_label_create_plain(2, 240, 0, 0, text);
    Control *ok = image_button_create(IMAGE_OK, BUTTON_FONT, "OK", game_menu_call_load_failed, KEY_ENTER, menu);
    // If either control is missing, neither is added and nothing is resized.
    if (!label || !ok) {
        control_destroy(label);
        control_destroy(ok);
        return;
    }
    // Escape answers the message as its OK does (the sub-panel's user data is the menu too).
    control_set_hotkey(sub, INPUT_KEY_ESCAPE);
    control_set_callback(sub, CONTROL_ON_KEY, game_menu_call_load_failed);
    // Pulses between (240, 0, 0) and (150, 40, 40): red every 3 ms down, green and blue every 7 ms up.
    colour_fade_start(text_label_colour(label), 240, 0, 0, 150, 40, 40, 280, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    // The width is the wider of label and OK plus a margin on each side. A 200 px label with a 60
    // px OK gives 212, with the label at x 6 and OK at x 146, 12 px below the label.
    const int w = std::max(label->w, ok->w) + 2 * MARGIN;
    panel_add_child(sub, (w - label->w) / 2, MARGIN, GAME_MENU_MESSAGE_ID, 1, label);
    panel_add_child(sub, w - ok->w - MARGIN, MARGIN + label->h + 12, GAME_MENU_MESSAGE_OK_ID, 0, ok);
    panel_relayout(sub);
    // After relayout, the height gets MARGIN added below the OK button.
    control_set_size(sub, w, sub->h + MARGIN);
    resize_to_content(menu);
}

void game_menu_on_new_game(Control *button) {
    Control *menu = menu_of(button);
    Control *sub = open_subpanel(menu, GAME_MENU_SUB_NEW_GAME);
    if (!sub) return;
    Game *game = game_get();
    const int32_t fog = game->setup.fog_of_war_off;
    game_setup_defaults(game);
    game->setup.fog_of_war_off = fog;   // the one setting a player keeps between games
    new_game_build(sub);
    // Start calls the menu's on_new_game slot; Back returns to the button column.
    panel_set_slot(sub, NEW_GAME_SLOT_START, game_menu_call_new_game);
    panel_set_slot(sub, NEW_GAME_SLOT_BACK, game_menu_close_subpanel);
    resize_to_content(menu);
}

void game_menu_on_save(Control *button) {
    Control *menu = menu_of(button);
    Control *sub = open_subpanel(menu, GAME_MENU_SUB_SAVE);
    if (!sub) return;
    save_screen_build(sub);
    if (SaveScreenState *save = save_screen_state(sub)) {
        save->back = game_menu_close_subpanel;
        // A finished save calls game_menu_hide; Back returns to the column.
        save->saved = game_menu_hide;
    }
    resize_to_content(menu);
    // The slot runs after the resize, with the save screen already built.
    call_slot(menu, &GameMenuState::on_save_opened);
}

void game_menu_on_load(Control *button) {
    Control *menu = menu_of(button);
    Control *sub = open_subpanel(menu, GAME_MENU_SUB_LOAD);
    if (!sub) return;
    const GameMenuState *state = game_menu_state(menu);
    // The load screen is told whether a game is running.
    load_screen_build(sub, LOAD_SCREEN_ANIMATE | (state && state->game_running ? LOAD_SCREEN_RUNNING : 0));
    if (LoadScreenState *load = load_screen_state(sub)) {
        load->back = game_menu_close_subpanel;
        load->load_requested = game_menu_call_load_requested;
        load->load_failed = game_menu_call_load_failed;
    }
    resize_to_content(menu);
    call_slot(menu, &GameMenuState::on_load_opened);
}

void game_menu_on_options(Control *button) {
    Control *menu = menu_of(button);
    Control *sub = open_subpanel(menu, GAME_MENU_SUB_OPTIONS);
    if (!sub) return;
    options_panel_build(sub);
    if (OptionsState *options = options_panel_state(sub)) options->close = game_menu_close_subpanel;
    resize_to_content(menu);
}

// Opens the help window apart from the menu panel and ignores its result.
void game_menu_on_help(Control *) { (void)help_window_open(game_get()); }

void game_menu_call_about(Control *button) { call_slot(menu_of(button), &GameMenuState::on_about); }

void game_menu_on_quit(Control *button) {
    const GameMenuState *state = game_menu_state(menu_of(button));
    // The unsaved-progress warning appears only when a game is running; the same holds for the
    // main-menu exit.
    const bool running = state && state->game_running;
    open_confirm(button, running ? "Quit the game? You will lose any unsaved progress." : "Quit the game?",
                 "Yes, quit", game_menu_quit_confirmed);
}

void game_menu_on_main_menu(Control *button) {
    const GameMenuState *state = game_menu_state(menu_of(button));
    const bool running = state && state->game_running;
    open_confirm(button,
                 running ? "Exit to the main menu? You will lose any unsaved progress." : "Exit to the main menu?",
                 "Yes, exit", game_menu_exit_confirmed);
}

// Reverses open_subpanel: restores the column, removes the sub-panel and resizes back to the size
// saved in game_menu_build. Without menu state it does nothing.
void game_menu_close_subpanel(Control *ctrl) {
    Control *menu = menu_of(ctrl);
    GameMenuState *state = game_menu_state(menu);
    if (!state) return;
    if (Control *column = panel_find_child(menu, GAME_MENU_COLUMN_ID)) {
        control_set_hidden(column, true);   // runs the show hook when it was hidden
        control_set_fading(column, false);
    }
    if (Control *sub = panel_find_child(menu, GAME_MENU_SUBPANEL_ID)) control_remove(sub);
    panel_set_draw_children_while_resizing(menu, false);
    panel_resize_to(menu, state->saved_width, state->saved_height, GAME_MENU_RESIZE_MS);
}

void game_menu_call_new_game(Control *ctrl) { call_slot(menu_of(ctrl), &GameMenuState::on_new_game); }
void game_menu_call_load_requested(Control *ctrl) { call_slot(menu_of(ctrl), &GameMenuState::on_load_requested); }

// Clears the hold before calling the slot. Reached from the load screen's failure, the error's OK,
// and Escape on the sub-panel.
void game_menu_call_load_failed(Control *ctrl) {
    Control *menu = menu_of(ctrl);
    if (GameMenuState *state = game_menu_state(menu)) state->load_held = 0;
    call_slot(menu, &GameMenuState::on_load_failed);
}

// Set as the save screen's completion handler in game_menu_on_save.
void game_menu_hide(Control *ctrl) {
    if (Control *menu = menu_of(ctrl)) control_set_hidden(menu, false);
}

// Quitting is only requested here; the game acts on the request.
void game_menu_quit_confirmed(Control *) { game_request_quit(game_get()); }

// Requests a switch to the title mode.
void game_menu_exit_confirmed(Control *) { app_mode_request(APP_MODE_TITLE); }
