// The setup screen's five player slots: who plays in which colour, the colour picker that swaps
// two slots' colours, the record's statistics on hover, and the player selection on a click.
#include <algorithm>
#include <cctype>
#include <string>

#include "game/records.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "screens/title/new_game.h"
#include "screens/title/new_game_internal.h"
#include "screens/title/player_select.h"
#include "screens/title/player_stats.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/stat_rows.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"

namespace {

// Side in pixels of every colour swatch, both the slot's own swatch and the picker's choices. The
// picker places its choices SWATCH_SIZE + 5 = 27 px apart, so five choices start at x 3, 30, 57,
// 84 and 111.
constexpr int SWATCH_SIZE = 22;
// A name is cut to these widths where the slots draw it (a stored one too), so that the slot column
// and the statistics popup keep to the screen; every shipped name fits whole.
constexpr int SLOT_TEXT_MAX_WIDTH  = 200;
constexpr int POPUP_NAME_MAX_WIDTH = 240;
constexpr int SCREEN_MARGIN        = 4;   // between the player selection and the screen's edges

// A label of the slot's name box: the text cut to the box's column.
Control *slot_label(int font, int r, int g, int b, const std::string &text) {
    // Every slot text goes through here, so the record's name, its second text and a typed name
    // all keep to one column width.
    return text_label_create_plain(font, r, g, b, ui_text_cut(font, text, SLOT_TEXT_MAX_WIDTH).c_str());
}

struct Rgb {
    int r, g, b;
};

// There is no bounds check here: callers pass a slot they have already checked with valid_slot, or
// one from a loop below GAME_SLOT_COUNT.
Rgb slot_rgb(const NewGameState *state, int slot) {
    const ColourFade &c = state->colours[slot];
    return {c.r, c.g, c.b};
}

// Swatches are drawn at two thirds of the slot colour, while the name is drawn at the full colour.
// Integer division truncates, so (200, 40, 255) becomes (133, 26, 170).
Rgb two_thirds(Rgb c) { return {c.r * 2 / 3, c.g * 2 / 3, c.b * 2 / 3}; }

bool valid_slot(int slot) { return slot >= 0 && slot < GAME_SLOT_COUNT; }

// A control without a panel gives -1, which valid_slot rejects, so callers that check the slot
// treat it as no slot.
int value_of(const Control *ctrl) {
    const Panel *p = panel_of(ctrl);
    return p ? p->value : -1;
}

// The slot panels are kept in state->slots in slot order, so a slot's index is also its list
// position.
Control *slot_panel(NewGameState *state, int slot) { return list_get(state->slots, slot); }

Control *name_box_of(NewGameState *state, int slot) {
    Control *panel = slot_panel(state, slot);
    return panel ? panel_find_child(panel, NEW_GAME_NAME_BOX_ID) : nullptr;
}

// Counts the slots whose id finds a record of kind 1. An id that finds no record counts for
// nothing, and two slots with the same id count twice.
int computer_slots(Game *game, const NewGameState *state) {
    int count = 0;
    for (uint64_t id : state->record_ids) {
        const PlayerRecord *record = records_find(game, id);
        if (record && record->kind == 1) ++count;
    }
    return count;
}

// A swatch's fill and border: the colour at two thirds, the border lighting up under the pointer.
void paint_swatch(Control *swatch, Rgb colour) {
    // The colour is set at once, with no fade, because the swatch is new. recolour_slot fades an
    // existing one instead.
    const Rgb c = two_thirds(colour);
    panel_set_background(swatch, true);
    colour_fade_set(panel_background_colour(swatch), c.r, c.g, c.b);
    panel_set_border_hover(swatch, c.r, c.g, c.b, 200, 200, 200, 130);
}

// Slot `slot` takes colour `to`: its swatch and its name fade there.
void recolour_slot(NewGameState *state, int slot, Rgb to) {
    // Only the drawn colours change here. The caller writes state->colours itself, after reading
    // both colours it swaps.
    Control *panel = slot_panel(state, slot);
    if (!panel) return;
    const Rgb c = two_thirds(to);
    if (Control *swatch = panel_find_child(panel, NEW_GAME_SWATCH_ID)) {
        colour_fade_to(panel_background_colour(swatch), c.r, c.g, c.b, 200, 0);
        panel_set_border_hover(swatch, c.r, c.g, c.b, 200, 200, 200, 130);
    }
    if (Control *box = panel_find_child(panel, NEW_GAME_NAME_BOX_ID))
        if (Control *name = panel_find_child(box, NEW_GAME_LABEL_ID))
            colour_fade_to(text_label_colour(name), to.r, to.g, to.b, 200, 0);
}

void remove_picker(Control *screen) {
    if (Control *picker = panel_find_child(screen, NEW_GAME_PICKER_ID)) control_remove(picker);
}

// The game menu panel the screen lives in comes back to life after the player selection.
void restore_owner(Control *screen) {
    // The screen's user data is the game menu panel. This undoes what new_game_slot_on_click did
    // to it: it enables the panel again, clears the dim flag and turns the glow back on.
    Control *owner = screen ? static_cast<Control *>(screen->user_data) : nullptr;
    Panel *p = panel_of(owner);
    if (!p) return;
    control_set_enabled(owner, true);
    p->flags &= ~PANEL_DIM;
    panel_enable_glow(owner);
}

// What a name box belongs to: its slot panel, the screen panel, the screen's state and the slot's
// index; state null when any is missing or the index is out of range.
struct SlotOfBox {
    // The chain is set up by new_game_slot_create: the name box's user data is its slot panel, and
    // the slot panel's user data is the screen.
    Control      *slot = nullptr, *screen = nullptr;
    NewGameState *state = nullptr;
    int           index = -1;
};

SlotOfBox slot_of_box(Control *name_box) {
    SlotOfBox at;
    at.slot = name_box ? static_cast<Control *>(name_box->user_data) : nullptr;
    at.screen = at.slot ? static_cast<Control *>(at.slot->user_data) : nullptr;
    at.index = value_of(name_box);
    NewGameState *state = new_game_state(at.screen);
    // state is filled only when a game exists too, so a caller that checks at.state alone may use
    // game_get() afterwards.
    if (state && game_get() && valid_slot(at.index)) at.state = state;
    return at;
}

}  // namespace

// A null pointer and an empty string both count as blank, and so does "  \t".
bool new_game_name_is_blank(const char *name) {
    for (const char *c = name; c && *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c))) return false;
    return true;
}

// The computer check comes first, so with no computer slot the name reason never shows. Slot 0
// with id 0 is a new player, who needs a non-blank typed name. A nonzero id whose record is gone
// also reports the name reason.
const char *new_game_start_blocker(Game *game, const NewGameState *state) {
    if (computer_slots(game, state) < 1) return NEW_GAME_NEED_AI;
    if (state->record_ids[0] == 0 && new_game_name_is_blank(state->typed_name.c_str())) return NEW_GAME_NEED_NAME;
    if (state->record_ids[0] != 0 && !records_find(game, state->record_ids[0])) return NEW_GAME_NEED_NAME;
    return nullptr;
}

void new_game_slots_drop_missing(Control *screen) {
    NewGameState *state = new_game_state(screen);
    Game *game = game_get();
    if (!state || !game) return;
    for (int k = 0; k < GAME_SLOT_COUNT; ++k) {
        uint64_t &id = state->record_ids[k];
        if (id == 0 || records_find(game, id)) continue;
        // A record deleted while the slot showed it: the human slot falls back to the default
        // human record (a new name when that is gone too), a computer slot is left empty.
        id = k == 0 && records_find(game, RECORD_HUMAN_DEFAULT_ID) ? RECORD_HUMAN_DEFAULT_ID : 0;
        // The old labels fade out under their ids, and new ones built from the changed id are
        // added in their place.
        if (Control *box = name_box_of(state, k)) {
            panel_find_child_fade_out(box, NEW_GAME_LABEL_ID, 200);
            panel_find_child_fade_out(box, NEW_GAME_SECOND_TEXT_ID, 200);
            new_game_slot_add_labels(box, state, k);
        }
    }
    // This runs after every pass, because a dropped record can change whether Start is blocked.
    new_game_refresh_start(screen);
}

// A blocked Start is shown as highlighted, with the reason as its tooltip. The tooltip is
// rewritten on each call, so a changed reason replaces the old one.
void new_game_refresh_start(Control *screen) {
    NewGameState *state = new_game_state(screen);
    Game *game = game_get();
    Control *start = panel_find_child(panel_find_child(screen, NEW_GAME_BUTTONS_ID), NEW_GAME_START_ID);
    if (!state || !game || !start) return;
    if (const char *reason = new_game_start_blocker(game, state)) {
        image_control_set_highlight(start, true);
        image_control_set_tooltip(start, true, 0, 0, 0, reason);
        return;
    }
    const ImageControl *im = image_of(start);
    // The button is cleared when either bit is still set. When neither is set, it is left
    // untouched.
    if (!im || !(im->options & (IMG_HIGHLIGHTED | IMG_TOOLTIP))) return;   // usable already
    image_control_set_highlight(start, false);
    image_control_set_tooltip(start, false, 0, 0, 0, nullptr);
}

// There are four cases. A computer record gets its name at y 3 and its second text at y 18. A
// human record gets one name line at y 5. An empty slot 0 shows the typed name, and any other
// empty slot shows a grey placeholder. Callers fade the old labels out first.
void new_game_slot_add_labels(Control *name_box, NewGameState *state, int slot) {
    const PlayerRecord *record = records_find(game_get(), state->record_ids[slot]);
    const Rgb c = slot_rgb(state, slot);
    if (record && record->kind != 0) {
        panel_add_child(name_box, 8, 3, NEW_GAME_LABEL_ID, 1, slot_label(1, c.r, c.g, c.b, record->name));
        panel_add_child(name_box, 8, 18, NEW_GAME_SECOND_TEXT_ID, 1, slot_label(2, 220, 240, 220, record->text));
    } else if (record) {
        panel_add_child(name_box, 8, 5, NEW_GAME_LABEL_ID, 1, slot_label(1, c.r, c.g, c.b, record->name));
    } else if (slot == 0) {
        panel_add_child(name_box, 8, 3, NEW_GAME_LABEL_ID, 1, slot_label(1, c.r, c.g, c.b, state->typed_name));
    } else {
        panel_add_child(name_box, 8, 3, NEW_GAME_LABEL_ID, 1, text_label_create_plain(1, 130, 130, 130, "(No player)"));
    }
}

Control *new_game_slot_create(Control *screen, NewGameState *state, int slot) {
    Control *panel = panel_create_empty();
    if (!panel) return nullptr;
    control_set_user_data(panel, screen, nullptr);
    panel_add_child(panel, slot == 0 ? 8 : 11, 7, NEW_GAME_ICON_ID, 1,
                    image_control_create(slot == 0 ? IMAGE_HUMAN : IMAGE_COMPUTER));

    if (Control *swatch = panel_create_empty()) {
        control_set_size(swatch, SWATCH_SIZE, SWATCH_SIZE);
        paint_swatch(swatch, slot_rgb(state, slot));
        // The swatch carries its slot as its value and the screen as its user data.
        // new_game_slot_on_colour_click reads both.
        panel_of(swatch)->value = slot;
        control_set_user_data(swatch, screen, nullptr);
        swatch->on_click = new_game_slot_on_colour_click;
        panel_add_child(panel, 38, 7, NEW_GAME_SWATCH_ID, 0, swatch);
    }

    if (Control *box = panel_create_empty()) {
        panel_set_border_hover(box, 0, 0, 0, 20, 130, 20, 130);
        panel_set_background_hover(box, 0, 0, 0, 0, 10, 60, 130);
        // The box's value is its slot and its user data is the slot panel, which slot_of_box
        // follows back to the screen.
        panel_of(box)->value = slot;
        control_set_user_data(box, panel, nullptr);
        box->on_click = new_game_slot_on_click;
        box->on_hover_enter = new_game_slot_on_hover;
        box->on_hover_leave = new_game_slot_on_hover_leave;
        new_game_slot_add_labels(box, state, slot);
        int w = 0, h = 0;
        panel_layout(box, &w, &h);
        // The box is at least 30 px high: a single label 15 px high gives max(18, 30) = 30.
        control_set_size(box, w + 8, std::max(h + 3, 30));
        panel_add_child(panel, 64, 4, NEW_GAME_NAME_BOX_ID, 0, box);
    }
    panel_relayout(panel);
    panel_grow(panel, 8, 4);
    return panel;
}

// Any picker already open is removed first, so at most one exists under NEW_GAME_PICKER_ID.
void new_game_slot_on_colour_click(Control *swatch) {
    Control *screen = swatch ? static_cast<Control *>(swatch->user_data) : nullptr;
    NewGameState *state = new_game_state(screen);
    const int s = value_of(swatch);
    if (!state || !valid_slot(s)) return;
    remove_picker(screen);
    Control *picker = panel_create_empty();
    if (!picker) return;
    panel_set_border(picker, true);
    colour_fade_set(panel_border_colour(picker), 20, 220, 20);
    panel_set_background(picker, true);
    colour_fade_set(panel_background_colour(picker), 4, 4, 4);
    panel_of(picker)->value = s;
    control_set_user_data(picker, screen, nullptr);
    panel_add_child(screen, 0, 0, NEW_GAME_PICKER_ID, 0, picker);

    // The other four slots in order, the slot's own colour last.
    int x = 3;
    for (int i = 0; i < GAME_SLOT_COUNT; ++i) {
        // i maps to k so the other slots come first and the clicked slot comes last. For s = 2, i
        // = 0, 1, 2, 3, 4 gives k = 0, 1, 3, 4, 2.
        const int k = i < GAME_SLOT_COUNT - 1 ? (i < s ? i : i + 1) : s;
        Control *choice = panel_create_empty();
        if (!choice) continue;
        control_set_size(choice, SWATCH_SIZE, SWATCH_SIZE);
        paint_swatch(choice, slot_rgb(state, k));
        // Each choice stays disabled for 180 ms, the length of the opening resize below.
        control_disable_for(choice, 180);
        panel_of(choice)->value = k;
        // A choice's user data is the picker and its value is the slot whose colour it shows. The
        // picker's value is the clicked slot.
        control_set_user_data(choice, picker, nullptr);
        choice->on_click = new_game_slot_on_colour_pick;
        panel_add_child(picker, x, 3, 0, 0, choice);
        x += SWATCH_SIZE + 5;
    }
    panel_relayout(picker);
    panel_grow(picker, 3, 3);

    // Right edges lined up with the clicked swatch, 4 px above it; it opens leftwards.
    int sx = 0, sy = 0, px = 0, py = 0;
    control_get_screen_position(swatch, &sx, &sy);
    control_get_screen_position(screen, &px, &py);
    // The position is taken relative to the screen panel. With the swatch at screen x 300 and 22
    // px wide, the picker 140 px wide and the screen at x 100, x = 300 + 22 - 140 - 100 = 82.
    control_set_position(picker, sx + swatch->w - picker->w - px, sy - 4 - py);
    const int full_w = picker->w;
    // Anchored on the right, the picker keeps its right edge while it shrinks to 18 px and grows
    // back to full width, so it opens leftwards.
    panel_set_anchor_mode(picker, PANEL_ANCHOR_RIGHT);
    control_set_size(picker, 18, picker->h);
    panel_set_draw_children_while_resizing(picker, true);
    panel_resize_to(picker, full_w, picker->h, 180);
}

void new_game_slot_on_colour_pick(Control *swatch) {
    Control *picker = swatch ? static_cast<Control *>(swatch->user_data) : nullptr;
    Control *screen = picker ? static_cast<Control *>(picker->user_data) : nullptr;
    NewGameState *state = new_game_state(screen);
    const int a = value_of(picker), b = value_of(swatch);
    if (!state || !valid_slot(a) || !valid_slot(b)) return;
    if (a != b) {
        // Both colours are read before either is written, so the swap loses neither.
        const Rgb colour_a = slot_rgb(state, a), colour_b = slot_rgb(state, b);
        recolour_slot(state, a, colour_b);
        recolour_slot(state, b, colour_a);
        // The state takes the new colours at once while the drawn ones fade, so later reads
        // through slot_rgb already see the swap.
        colour_fade_set(&state->colours[a], colour_b.r, colour_b.g, colour_b.b);
        colour_fade_set(&state->colours[b], colour_a.r, colour_a.g, colour_a.b);
    }
    // The picker fades out whether or not a colour changed. Picking the last choice, the slot's
    // own colour, only closes it.
    panel_fade_out_recursive(picker, 200);
}

// The popup shows the slot's record (name, kind and statistics), or a prompt when the slot holds
// no record. It opens to the right of the slot panel.
void new_game_slot_on_hover(Control *name_box) {
    const SlotOfBox at = slot_of_box(name_box);
    if (!at.state) return;
    Control *slot = at.slot;
    NewGameState *state = at.state;
    Game *game = game_get();
    const int s = at.index;
    const PlayerRecord *record = records_find(game, state->record_ids[s]);
    Control *popup = panel_create_empty();
    if (!popup) return;
    panel_set_border(popup, true);
    colour_fade_set(panel_border_colour(popup), 20, 20, 20);
    panel_set_background(popup, true);
    colour_fade_set(panel_background_colour(popup), 0, 0, 0);
    if (record) {
        Control *name =
            text_label_create_plain(5, 220, 255, 220, ui_text_cut(5, record->name, POPUP_NAME_MAX_WIDTH).c_str());
        panel_add_child(popup, 8, 4, 0, 1, name);
        Control *kind = text_label_create_plain(1, 230, 230, 230, record->kind != 0 ? "AI player" : "Human player");
        // A label that failed to be created counts as 0 px high, so the rows below still get a
        // place.
        const int kind_y = (name ? name->h : 0) + 8;
        panel_add_child(popup, 10, kind_y, 0, 1, kind);
        panel_add_child(popup, 12, kind_y + (kind ? kind->h : 0) + 6, 0, 1,
                        ui_stat_rows_create(player_stat_rows(record), 0));
    } else {
        panel_add_child(popup, 8, 4, 0, 1,
                        text_label_create_plain(1, 230, 230, 230, s == 0 ? "New player" : "Click to add a player"));
    }
    panel_relayout(popup);
    panel_grow(popup, 8, 4);
    // If the game does not take the popup, it is removed here.
    if (game_open_popup(game, popup, slot, PLACE_RIGHT_OF) != RES_OK) control_remove(popup);
}

void new_game_slot_on_hover_leave(Control *) {
    // game_close_popup is called without naming a popup.
    if (Game *game = game_get()) game_close_popup(game);
}

void new_game_slot_on_click(Control *name_box) {
    const SlotOfBox at = slot_of_box(name_box);
    if (!at.state) return;
    Control *slot = at.slot, *screen = at.screen;
    NewGameState *state = at.state;
    Game *game = game_get();
    const int s = at.index;
    remove_picker(screen);
    Control *owner = static_cast<Control *>(screen->user_data);
    int ox = 0, oy = 0;
    if (owner) control_get_screen_position(owner, &ox, &oy);
    // The dialog gets every slot's id so it can tell which records other slots hold. Only slot 0
    // opens it in human mode.
    Control *dialog = player_select_create(state->record_ids, state->colours, s, s == 0 ? PLAYER_SELECT_HUMAN : 0);
    PlayerSelectState *select = player_select_state(dialog);
    if (!select) {
        if (dialog) control_destroy(dialog);
        return;
    }
    // Beside the slot's middle, but never past the screen's edges.
    const int x = std::clamp(ox + slot->w / 2, SCREEN_MARGIN,
                             std::max(ui_screen_width() - dialog->w - SCREEN_MARGIN, SCREEN_MARGIN));
    const int y = std::clamp(oy + ((owner ? owner->h : 0) - dialog->h) / 2, SCREEN_MARGIN,
                             std::max(ui_screen_height() - dialog->h - SCREEN_MARGIN, SCREEN_MARGIN));
    game_add_control(game, x, y, CONTROL_ID_PLAYER_SELECT, 0, dialog);
    select->on_closed = new_game_slot_on_selection_closed;
    select->on_chosen = new_game_slot_on_player_chosen;
    control_set_user_data(dialog, screen, nullptr);
    // The dialog's value is the slot. new_game_slot_on_player_chosen reads it back to know which
    // slot to fill.
    panel_of(dialog)->value = s;
    panel_enable_glow(dialog);
    colour_fade_to(panel_glow_colour(dialog), 40, 170, 40, 200, 0);
    // The menu stays disabled and dimmed until restore_owner runs from either the chosen or the
    // closed handler.
    if (panel_of(owner)) {
        control_set_enabled(owner, false);
        panel_set_dim(owner, 3);
    }
}

void new_game_slot_on_player_chosen(Control *dialog) {
    Control *screen = dialog ? static_cast<Control *>(dialog->user_data) : nullptr;
    NewGameState *state = new_game_state(screen);
    const PlayerSelectState *select = player_select_state(dialog);
    const int s = value_of(dialog);
    if (!state || !select || !valid_slot(s)) return;
    // An id of 0 means the create or none row was chosen.
    const uint64_t id = player_select_selected_id(dialog);
    state->record_ids[s] = id;
    // A new human player's name travels to Start this way.
    if (s == 0 && id == 0 && select->name_entered) state->typed_name = select->typed_name;
    if (Control *box = name_box_of(state, s)) {
        panel_find_child_fade_out(box, NEW_GAME_LABEL_ID, 200);
        panel_find_child_fade_out(box, NEW_GAME_SECOND_TEXT_ID, 200);
        new_game_slot_add_labels(box, state, s);
    }
    new_game_slots_drop_missing(screen);   // another slot's record may have been deleted
    if (Game *game = game_get()) game_flash_panel_frame(game, dialog);
    // This handler removes the dialog itself. On Back, player_select_on_back removes it after
    // new_game_slot_on_selection_closed returns.
    control_remove(dialog);
    restore_owner(screen);
}

void new_game_slot_on_selection_closed(Control *dialog) {
    Control *screen = dialog ? static_cast<Control *>(dialog->user_data) : nullptr;
    // The dialog is not removed here, because player_select_on_back does that after this call.
    new_game_slots_drop_missing(screen);   // records may have been deleted in the dialog
    restore_owner(screen);
}
