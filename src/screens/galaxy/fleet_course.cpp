// The fleet panel's course selection: which of the fleet's ships take the new course. Every ship
// starts selected; the figures show what stays, a column of boxes beside them what goes.
#include <algorithm>
#include <string>

#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/input.h"
#include "platform/list.h"
#include "platform/str.h"
#include "screens/galaxy/fleet_panel.h"
#include "screens/galaxy/galaxy_local.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/stat_rows.h"
#include "ui/text_label.h"
#include "views/ship_list.h"
#include "world/fleet.h"

namespace {

// FONT_PROMPT sets the font of the "Select ships" prompt, and FONT_BOX sets the font of the labels
// inside the column's value boxes.
constexpr int FONT_PROMPT = 7, FONT_BOX = 2;

// These are animation lengths in milliseconds: the new buttons stay hidden for APPEAR_MS, the
// prompt fades to green over PROMPT_FADE_MS, and the status label fades back over STATUS_FADE_MS
// when the selection is cancelled.
constexpr int APPEAR_MS = 200;
constexpr int PROMPT_FADE_MS = 300;
constexpr int STATUS_FADE_MS = 200;
constexpr int LEAVE_MS = 100;
constexpr int BOX_SLIDE_MS = 120;
constexpr int LABEL_FADE_MS = 100;
// BOX_GAP is the vertical space between stacked boxes. refresh_column adds it after each box's
// height.
constexpr int BOX_GAP = 2;
constexpr int COLUMN_GAP = 8;   // between the figures and the selection's buttons
// BOX_LABEL_X and BOX_LABEL_Y place a box's label inside the box. They also act as its padding:
// put_box makes the box twice BOX_LABEL_X wider than the label.
constexpr int BOX_LABEL_X = 8, BOX_LABEL_Y = 4;
constexpr uint8_t BOX_TEXT[3] = {28, 181, 214};
constexpr uint8_t SELECTION_PROMPT_GREEN[3] = {0, 230, 0};

// Enables or disables the row itself and then each of its children. The loop stops at the first
// null entry. A row that is not a panel has only its own state changed.
void set_buttons_enabled(Control *row, bool on) {
    control_set_enabled(row, on);
    for (Control *c : panel_of(row) ? panel_of(row)->children.items : std::vector<Control *>{}) {
        if (!c) break;
        control_set_enabled(c, on);
    }
}

// "No ships selected" greys Set Course; a selection brings it back.
void set_course_available(Control *panel, bool on) {
    // This looks up FLEET_PANEL_BUTTONS. During a selection, that id belongs to the selection
    // column, because start_selection moved the command row to FLEET_PANEL_KEPT_BUTTONS.
    Control *column = panel_find_child(panel, FLEET_PANEL_BUTTONS);
    Control *set_course = panel_find_child(column, FLEET_PANEL_SET_COURSE);
    if (!set_course) return;
    // A highlight here stands for "greyed out". When the button already matches the wanted state,
    // nothing is touched, so repeated toggles do not re-set the tooltip.
    if (on == !image_control_is_highlighted(set_course)) return;
    image_control_set_highlight(set_course, !on);
    if (on) image_control_set_tooltip(set_course, false, 0, 0, 0, nullptr);
    else image_control_set_tooltip(set_course, true, 0, 0, 0, "No ships selected");
}

// The value of the figures' row with that label; a row the table lacks is skipped.
void set_row(Control *rows, const char *name, const std::string &value) {
    // Rows are walked by index until ui_stat_rows_row returns null. Only the first row whose label
    // text equals `name` exactly is rewritten.
    for (int i = 0;; ++i) {
        Control *row = ui_stat_rows_row(rows, i);
        if (!row) return;
        const TextLabel *label = text_label_of(panel_find_child(row, STAT_ROW_LABEL_ID));
        if (label && label->text && std::string(label->text) == name) {
            ui_stat_rows_set_value(rows, i, value.c_str());
            return;
        }
    }
}

// What stays with the fleet: its figures rewritten from the unselected ships.
void refresh_rows(Control *panel, Control *list, const Fleet *fleet, int32_t remaining) {
    Control *rows = panel_find_child(panel, FLEET_PANEL_ROWS);
    if (!rows) return;
    // If no ship is left unselected, the figures show zero ships and dashes. ETA is only written
    // when the fleet has a target, matching when add_rows creates that row.
    if (remaining <= 0) {
        set_row(rows, "Ships", "0");
        for (const char *name : {"Mass", "Power", "Speed"}) set_row(rows, name, "-");
        if (fleet->move_target) set_row(rows, "ETA", "-");
        return;
    }
    // The unselected ships' speed decides both the Speed figure and the ETA below.
    const int32_t speed = ship_list_unselected_speed(list);
    set_row(rows, "Ships", str_format("%i", int(remaining)));
    set_row(rows, "Mass", str_format("%i KT", int(ship_list_unselected_mass(list))));
    set_row(rows, "Power", str_format("%i TW", int(ship_list_unselected_power(list))));
    set_row(rows, "Speed", str_format("%i pc/day", int(speed)));
    // For example, if the fleet moves at 5 and the ships left also manage 5, the fleet's own
    // travel time is shown. If they manage 3, fleet_days_for(distance left, 3) is shown. If they
    // manage 0, the row reads as 0 days.
    if (fleet->move_target) {
        // The ships left keep the fleet's course: at the fleet's own speed they arrive when it does
        // (the figure its panel shows); ships that cannot move count no days at all.
        const int32_t days = speed == fleet->speed ? fleet_travel_time_to_target(fleet)
                             : speed > 0           ? fleet_days_for(fleet_distance_left(fleet), speed)
                                                   : 0;
        set_row(rows, "ETA", galaxy_detail::days_text(days));
    }
}

// This is the column's boxes, from top to bottom. refresh_column fades all of them out at once
// when nothing is selected.
constexpr int BOX_IDS[] = {FLEET_PANEL_BOX_DESTINATION, FLEET_PANEL_BOX_SHIPS, FLEET_PANEL_BOX_MASS,
                           FLEET_PANEL_BOX_POWER, FLEET_PANEL_BOX_SPEED};

// One box of the column: reused with its old label fading out, or made at the column's top and
// slid down to its place.
Control *put_box(Control *panel, int id, const std::string &text, int x, int y, int top) {
    // An existing box keeps its place in the panel and only slides. Its old label fades out while
    // a new label is added on top.
    Control *box = panel_find_child(panel, id);
    if (box) {
        control_fade_out(panel_find_child(box, FLEET_PANEL_BOX_LABEL), LABEL_FADE_MS);
    } else {
        // A new box is created at `top`, the column's first y, and then slides down to `y`, so the
        // boxes appear to drop into place.
        box = panel_add_child(panel, x, top, id, 1, fleet_panel_value_box_create());
        if (!box) return nullptr;
    }
    control_move_to(box, x, y, BOX_SLIDE_MS);
    // A fresh label is added on every call, whether the box was reused or not. Its colour fades
    // from black to BOX_TEXT.
    Control *label = panel_add_child(box, BOX_LABEL_X, BOX_LABEL_Y, FLEET_PANEL_BOX_LABEL, 1,
                                     text_label_create_plain(FONT_BOX, 0, 0, 0, text.c_str()));
    if (label) {
        colour_fade_start(text_label_colour(label), 0, 0, 0, BOX_TEXT[0], BOX_TEXT[1], BOX_TEXT[2], LABEL_FADE_MS, 0, 0);
        // The box is sized around the label. For example, a label 60 wide and 14 high gives a box
        // 76 wide and 18 high.
        control_set_size(box, BOX_LABEL_X * 2 + label->w, label->h + 4);
    }
    return box;
}

void refresh_column(Control *panel, Control *list, const Fleet *fleet, const FleetPanelState *state, int32_t selected) {
    // With no ship selected, every box fades out. Set Course has already been greyed by the
    // caller.
    if (selected < 1) {
        for (int id : BOX_IDS) control_fade_out(panel_find_child(panel, id), LEAVE_MS);
        return;
    }
    // `y` runs down the column. Each box placed moves it by the box's height plus BOX_GAP. For
    // example, with column_y 100 and boxes 20 high, the boxes sit at 100, 122, 144 and so on.
    int y = state->column_y;
    auto add = [&](int id, const std::string &text) {
        // A box that could not be made takes no room, so the boxes below close the gap.
        if (Control *box = put_box(panel, id, text, state->column_x, y, state->column_y)) y += box->h + BOX_GAP;
    };
    // The "(New destination)" box only appears for a fleet that already has a target, alongside
    // the ETA figure.
    if (fleet->move_target) add(FLEET_PANEL_BOX_DESTINATION, "(New destination)");
    add(FLEET_PANEL_BOX_SHIPS, str_format("%i", int(selected)));
    add(FLEET_PANEL_BOX_MASS, str_format("%i KT", int(ship_list_selected_mass(list))));
    add(FLEET_PANEL_BOX_POWER, str_format("%i TW", int(ship_list_selected_power(list))));
    add(FLEET_PANEL_BOX_SPEED, str_format("%i pc/day", int(ship_list_selected_speed(list))));
}

// The control is added to the panel and then hidden for APPEAR_MS, so it shows once the layout has
// settled. `c` is returned even when adding it failed.
Control *add_appearing(Control *panel, int x, int y, int id, Control *c) {
    if (panel_add_child(panel, x, y, id, 0, c)) control_hide_for(c, APPEAR_MS);
    return c;
}

// Switches the panel into selection mode. The command row is kept aside and disabled, and a Set
// Course / Cancel column takes its id. Ship clicks then toggle selection, Escape moves from the
// close box to Cancel, and select-all and clear buttons plus a prompt appear under the list. The
// figures and the box column are then filled from the selection. fleet_panel_on_cancel_select
// undoes each of these steps.
void start_selection(Control *panel) {
    Control *list = fleet_panel_ship_list(panel);
    FleetPanelState *state = fleet_panel_state(panel);
    if (!list || !state) return;
    // The command row is renamed rather than removed, so that cancelling can give it back its
    // FLEET_PANEL_BUTTONS id.
    if (Control *row = panel_find_child(panel, FLEET_PANEL_BUTTONS)) {
        set_buttons_enabled(row, false);
        control_set_hidden(row, false);
        control_set_id(row, FLEET_PANEL_KEPT_BUTTONS);
    }

    List<Control> buttons;   // borrowed: the column takes its own references
    if (Control *set_course = image_button_create(IMAGE_COURSE, FLEET_PANEL_BUTTON_FONT, "Set Course",
                                                  fleet_panel_on_set_course, 's', panel)) {
        control_set_id(set_course, FLEET_PANEL_SET_COURSE);
        list_append(&buttons, set_course);
    }
    if (Control *cancel = image_button_create(IMAGE_CANCEL, FLEET_PANEL_BUTTON_FONT, "Cancel", fleet_panel_on_cancel_select,
                                              INPUT_KEY_ESCAPE, panel))
        list_append(&buttons, cancel);
    // The column is laid out from the two buttons in list order: Set Course on top, then Cancel.
    if (Control *column = panel_make_with_layout(&buttons, LAYOUT_ANIMATE)) {
        // The column stands at the panel's foot; a panel too short for it below the figures grows.
        state->height_before_selection = panel->h;
        const Control *rows = panel_find_child(panel, FLEET_PANEL_ROWS);
        // For example, if the figures sit at y 40 and are 80 high, and the column is 50 high, then
        // lowest = 40 + 80 + 8 + 50 + 4 = 182. A panel 170 high grows to 182, and the column lands
        // at 182 - 50 - 4 = 128, which is 8 below the figures.
        const int lowest = rows ? rows->y + rows->h + COLUMN_GAP + column->h + 4 : 0;
        if (lowest > panel->h) control_set_size(panel, panel->w, lowest);
        add_appearing(panel, 4, panel->h - column->h - 4, FLEET_PANEL_BUTTONS, column);
    }

    // Escape cancels the selection rather than closing the panel.
    if (Control *close = panel_find_child(panel, FLEET_PANEL_CLOSE_BUTTON)) control_set_hotkey(close, 0);

    // While selecting, a click on a row toggles that ship instead of opening it. Selecting all
    // visible rows is what makes every ship start selected.
    ship_list_set_pick_handler(list, fleet_panel_on_ship_toggle);
    ship_list_select_visible(list);

    // The select buttons and the prompt share one line, 4 below the list.
    const int below = list->y + list->h + 4;
    Control *all = image_button_create_plain(IMAGE_SELECT_ALL, fleet_panel_on_select_all, 0, panel);
    Control *none = image_button_create_plain(IMAGE_CLEAR_SELECTION, fleet_panel_on_clear_selection, 0, panel);
    // The buttons are right-aligned under the list. For example, with the list at x 0 and 442 wide
    // and both buttons 30 wide, select-all sits at 412 and clear-selection at 412 - 30 - 4 = 378.
    const int all_x = all ? list->x + list->w - all->w : list->x + list->w;
    if (all) add_appearing(panel, all_x, below, FLEET_PANEL_SELECT_ALL, all);
    if (none) add_appearing(panel, all_x - none->w - 4, below, FLEET_PANEL_CLEAR_SELECTION, none);

    // The prompt starts white and fades to green.
    if (Control *prompt = panel_add_child(panel, 4, below, FLEET_PANEL_SELECT_PROMPT, 1,
                                          text_label_create_plain(FONT_PROMPT, 255, 255, 255, "Select ships")))
        colour_fade_start(text_label_colour(prompt), 255, 255, 255, SELECTION_PROMPT_GREEN[0], SELECTION_PROMPT_GREEN[1],
                          SELECTION_PROMPT_GREEN[2], PROMPT_FADE_MS, 0, 0);
    if (Control *status = panel_find_child(panel, FLEET_PANEL_STATUS)) control_set_hidden(status, false);

    // The box column starts one pixel inside the figures' right edge, level with their top.
    if (Control *rows = panel_find_child(panel, FLEET_PANEL_ROWS)) {
        state->column_x = rows->x + rows->w - 1;
        state->column_y = rows->y;
    }
    // This first refresh shows everything selected: the figures go to zero and dashes, and the
    // column lists the whole fleet.
    fleet_panel_refresh_selection(panel);
}

}  // namespace

// A fleet of zero or one ship goes straight to the Set Course slot without a selection step.
// Larger fleets enter selection first.
void fleet_panel_on_move(Control *button) {
    Control *panel = fleet_panel_of_button(button);
    const Fleet *fleet = fleet_panel_fleet(panel);
    if (!fleet) return;
    if (fleet_ship_count(fleet) <= 1) fleet_panel_call_slot(panel, FLEET_SLOT_SET_COURSE);
    else start_selection(panel);
}

void fleet_panel_on_redirect(Control *button) {
    Control *panel = fleet_panel_of_button(button);
    const Fleet *fleet = fleet_panel_fleet(panel);
    if (!fleet) return;
    if (fleet_ship_count(fleet) < 2) fleet_panel_call_slot(panel, FLEET_SLOT_REDIRECT);
    else start_selection(panel);
}

void fleet_panel_on_set_course(Control *button) { fleet_panel_call_slot(fleet_panel_of_button(button), FLEET_SLOT_SET_COURSE); }

// Undoes start_selection's steps. The status label's colour is faded back to the one
// add_travel_status stored in the state. Clicks are returned to the ordinary pick handler and the
// selection is cleared.
void fleet_panel_on_cancel_select(Control *button) {
    Control *panel = fleet_panel_of_button(button);
    const FleetPanelState *state = fleet_panel_state(panel);
    if (!state) return;
    if (Control *status = panel_find_child(panel, FLEET_PANEL_STATUS)) {
        control_set_hidden(status, true);
        colour_fade_to(text_label_colour(status), state->status_rgb[0], state->status_rgb[1], state->status_rgb[2],
                       STATUS_FADE_MS, 0);
    }
    if (Control *list = fleet_panel_ship_list(panel)) {
        ship_list_set_pick_handler(list, fleet_panel_on_ship_pick);
        ship_list_unselect_visible(list);
    }
    if (Control *column = panel_find_child(panel, FLEET_PANEL_BUTTONS)) {
        // The column's id is cleared before the kept row takes FLEET_PANEL_BUTTONS back, so that
        // id never points at the removed column.
        control_set_id(column, -1);
        control_remove(column);
        // height_before_selection is only positive once start_selection has built its column. A
        // panel that never grew keeps its size.
        if (state->height_before_selection > 0) control_set_size(panel, panel->w, state->height_before_selection);
    }
    if (Control *row = panel_find_child(panel, FLEET_PANEL_KEPT_BUTTONS)) {
        control_set_id(row, FLEET_PANEL_BUTTONS);
        control_set_hidden(row, true);
        set_buttons_enabled(row, true);
    }
    if (Control *prompt = panel_find_child(panel, FLEET_PANEL_SELECT_PROMPT)) {
        colour_fade_to(text_label_colour(prompt), 0, 0, 0, LEAVE_MS, 0);
        control_fade_out(prompt, LEAVE_MS);
    }
    // Escape goes back to the close box, which start_selection had stripped of its hotkey.
    if (Control *close = panel_find_child(panel, FLEET_PANEL_CLOSE_BUTTON)) control_set_hotkey(close, INPUT_KEY_ESCAPE);
    control_fade_out(panel_find_child(panel, FLEET_PANEL_SELECT_ALL), LEAVE_MS);
    control_fade_out(panel_find_child(panel, FLEET_PANEL_CLEAR_SELECTION), LEAVE_MS);
    // This refresh runs with nothing selected. The figures get the whole fleet again and every box
    // in the column fades out.
    fleet_panel_refresh_selection(panel);
}

// The list's owner is the panel. If no ship was picked, nothing changes.
void fleet_panel_on_ship_toggle(Control *list) {
    Control *panel = list ? list->owner : nullptr;
    GameObject *ship = ship_list_picked_ship(list);
    if (!ship) return;
    // Flips the picked ship's selection. Set Course is then greyed exactly when the count drops to
    // zero.
    ship_list_set_row_selected(list, ship, !ship_list_is_selected(list, ship));
    set_course_available(panel, ship_list_count_selected(list) > 0);
    fleet_panel_refresh_selection(panel);
}

// Select-all and clear both act only on the visible rows, and they set Set Course's availability
// directly rather than counting.
void fleet_panel_on_select_all(Control *button) {
    Control *panel = fleet_panel_of_button(button);
    ship_list_select_visible(fleet_panel_ship_list(panel));
    set_course_available(panel, true);
    fleet_panel_refresh_selection(panel);
}

void fleet_panel_on_clear_selection(Control *button) {
    Control *panel = fleet_panel_of_button(button);
    ship_list_unselect_visible(fleet_panel_ship_list(panel));
    set_course_available(panel, false);
    fleet_panel_refresh_selection(panel);
}

// Both halves of the display come from one count. For example, with 5 visible ships and 2
// selected, the figures describe the 3 that stay and the column describes the 2 that go.
void fleet_panel_refresh_selection(Control *panel) {
    Control *list = fleet_panel_ship_list(panel);
    const Fleet *fleet = fleet_panel_fleet(panel);
    const FleetPanelState *state = fleet_panel_state(panel);
    if (!list || !fleet || !state) return;
    const int32_t selected = ship_list_count_selected(list);
    const int32_t remaining = ship_list_count_visible(list) - selected;
    refresh_rows(panel, list, fleet, remaining);
    refresh_column(panel, list, fleet, state, selected);
}

// The boxes are drawn with a background and a dark grey border, on layer -1.
Control *fleet_panel_value_box_create() {
    Control *box = panel_create(10, 10, 2, 10, 46);
    if (!box) return nullptr;
    panel_set_background(box, true);
    panel_set_border(box, true);
    colour_fade_set(panel_border_colour(box), 33, 33, 33);
    control_set_layer(box, -1);
    return box;
}
