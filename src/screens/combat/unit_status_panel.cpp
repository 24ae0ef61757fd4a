// The unit status panel: the selected object's name, owner and state, and for the UI player's
// acting ship every order of its turn (system rows with their action buttons, the command bar).
#include <algorithm>
#include <new>
#include <string>

#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/list.h"
#include "platform/str.h"
#include "screens/combat/combat_local.h"
#include "screens/combat/unit_status_panel.h"
#include "systems/system.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/panel.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "ui/value_bar.h"
#include "views/ship_stat_rows.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

constexpr int BAR_W = 92, BAR_H = 14;
constexpr int STATUS_CAPTION_FONT = 5;   // the title bar's
constexpr int STATUS_OWNER_FONT = 1;
constexpr int OWNER_MIN_WIDTH = 60;
// The object's and its owner's names are cut to this width: the panel keeps to the width of its
// rows and bars, which a name up to 63 letters long would pass several times over.
constexpr int STATUS_NAME_WIDTH = UNIT_STATUS_ROW_WIDTH - 48;
constexpr int SECOND_COLUMN_X = 130;
// The right edge inside a system row. The status text and the action-button column are
// right-aligned to it: a 60-wide status line goes to x 182.
constexpr int ROW_RIGHT = 242;

// The tooltip kinds of image_control_set_tooltip.
constexpr int TIP_RED_TEXT = 0;
constexpr int TIP_IMAGE = 1;
constexpr int TIP_AP_AND_TURNS = 2;

// Lays out the children and sizes the panel to their extent plus dw by dh.
void size_to_children(Control *panel, int dw, int dh) {
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    control_set_size(panel, w + dw, h + dh);
}

// Has an effect only in the animated style. It then disables the control for
// UNIT_STATUS_INPUT_LOCK_MS.
void lock_input(Control *ctrl, int style) {
    if (ctrl && (style & UNIT_STATUS_ANIMATE)) control_disable_for(ctrl, UNIT_STATUS_INPUT_LOCK_MS);
}

// The dark-blue, grey-bordered box shared by the retreat box and the system rows.
void boxed(Control *box) {
    panel_set_border(box, true);
    colour_fade_set(panel_border_colour(box), 32, 32, 32);
    panel_set_background(box, true);
    colour_fade_set(panel_background_colour(box), 0, 0, 16);
}

// The two text lines start to the right of the lock image, offset by its width. Both lines fade
// repeatedly between green and a light grey and back.
Control *sensor_lock_box() {
    using combat_detail::add_fixed;
    Control *box = panel_create_empty();
    if (!box) return nullptr;
    int w = 0;
    if (Control *image = add_fixed(box, 0, 0, image_control_create(IMAGE_SENSOR_LOCK))) w = image->w;
    Control *lines[2] = {
        add_fixed(box, w + 8, 4, text_label_create_plain(2, 0, 230, 0, "Sensor lock established")),
        add_fixed(box, w + 16, 20, text_label_create(2, 0, 230, 0, "+%i%% to hit", UNIT_STATUS_SENSOR_LOCK_BONUS)),
    };
    for (Control *line : lines)
        if (line) colour_fade_start(text_label_colour(line), 0, 230, 0, 240, 240, 240, 1600, 0,
                                    COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    size_to_children(box, 0, 0);
    return box;
}

// The countdown is written as "1 turn" or, for any other count, "N turns". The box always takes
// the full row width, with 6 pixels below its content.
Control *retreat_box(const Ship *ship) {
    using combat_detail::add_fixed;
    Control *box = panel_create_empty();
    if (!box) return nullptr;
    boxed(box);
    add_fixed(box, 8, 8, text_label_create_plain(1, 230, 10, 20, "Retreating"));
    add_fixed(box, 18, 24, image_control_create_frame(IMAGE_CLOCK, 1));
    add_fixed(box, 38, 27, text_label_create(2, 230, 230, 0, "%i turn%s", ship->retreat_countdown,
                                             ship->retreat_countdown == 1 ? "" : "s"));
    int w = 0, h = 0;
    panel_layout(box, &w, &h);
    control_set_size(box, UNIT_STATUS_ROW_WIDTH, h + 6);
    return box;
}

// Uses frame 1 when the image type has more than one frame, and frame 0 otherwise.
Control *icon_of(int type) {
    return image_control_create_frame(type, image_type_frame_count(type) > 1 ? 1 : 0);
}

// An icon at (x, y) with its bar 4 pixels to the right, centred on it.
Control *add_bar(Control *panel, int x, int y, int icon_type, int value, int max, int icon_grey = 0) {
    using combat_detail::add_fixed;
    Control *icon = add_fixed(panel, x, y, icon_of(icon_type));
    if (icon && icon_grey) image_control_set_grey(icon, icon_grey);
    // If the bar cannot be made, the function returns null, but the icon stays on the panel.
    Control *bar = value_bar_create(BAR_W, BAR_H, value, max);
    if (!bar) return nullptr;
    // With an icon 20 wide and 24 high at (6, y), the bar goes to x 30 and y + 12 − 7 = y + 5.
    // Without an icon the bar sits at (x, y) itself.
    const int bx = icon ? x + icon->w + 4 : x;
    const int by = icon ? y + icon->h / 2 - BAR_H / 2 : y;
    return panel_add_child(panel, bx, by, 0, 1, bar);
}

// An order that cannot be given now stays in place, greyed and inert, and still takes the pointer,
// so that its tooltip tells why.
void refuse(Control *button) { image_control_set_highlight(button, true); }

// The tooltip shows the action-points image with the cost as its text.
void set_ap_tooltip(Control *button, int cost) {
    image_control_set_tooltip(button, true, TIP_IMAGE, IMAGE_ACTION_POINTS, 1, str_format("%i", cost).c_str());
}

// A button is listed only if it was created. Otherwise null is returned and the caller skips the
// button's setup.
Control *add_command(List<Control> *buttons, int image, const char *text, ControlFn fn, int hotkey, void *panel) {
    Control *button = image_button_create(image, 6, text, fn, hotkey, panel);
    if (button) list_append(buttons, button);
    return button;
}

// Scans the combat map's objects up to the first null slot. Any interdictor ship whose owner
// differs from the given one counts.
bool enemy_interdictor_present(uint64_t owner) {
    Game *game = game_get();
    ObjectMap *map = game ? game->combat_map : nullptr;
    if (!map) return false;
    for (GameObject *obj : map->objects.items) {
        if (!obj) break;
        const Ship *other = ship_of(obj);
        if (other && obj->owner_id != owner && ship_is_interdictor(other)) return true;
    }
    return false;
}

// The interdictor check comes first, so it overrides every result of ship_can_jump. When the jump
// check passes (returns 1), the button stays usable and shows the AP and retreat-turn tooltip. A
// shortage of action points is refused but shows that same tooltip.
void retreat_button_state(Control *button, Ship *ship) {
    if (enemy_interdictor_present(ship->owner_id)) {
        refuse(button);
        image_control_set_tooltip(button, true, TIP_RED_TEXT, 0, 0, "Enemy warp interdictor active");
        return;
    }
    Result code = RES_OK;
    if (ship_can_jump(ship, &code) == 1) {
        image_control_set_tooltip(button, true, TIP_AP_AND_TURNS, ship->max_ap, ship->retreat_turns, nullptr);
        return;
    }
    refuse(button);
    switch (code) {
    case RES_NO_JUMP_PLACE: image_control_set_tooltip(button, true, TIP_RED_TEXT, 0, 0, "No destinations available"); break;
    case RES_RETREATING: image_control_set_tooltip(button, true, TIP_RED_TEXT, 0, 0, "Already retreating"); break;
    case RES_NO_ACTION_POINTS:
        image_control_set_tooltip(button, true, TIP_AP_AND_TURNS, ship->max_ap, ship->retreat_turns, nullptr);
        break;
    default: image_control_set_tooltip(button, true, TIP_RED_TEXT, 0, 0, "Cannot retreat"); break;
    }
}

// Buttons are always listed as Move, Turn, Scan, Status, Retreat or Abort, then End. Refused ones
// still take their slot, so the layout does not shift between turns.
Control *command_bar(Control *panel, Ship *ship, int style) {
    List<Control> *buttons = list_create<Control>();
    if (!buttons) return nullptr;
    if (Control *move = add_command(buttons, IMAGE_MOVE, "Move", combat_status_button_move, 'm', panel)) {
        // Zero or negative movement points refuse Move. Otherwise the tooltip marks the cost as
        // varying.
        if (ship->mp <= 0) {
            refuse(move);
            image_control_set_tooltip(move, true, TIP_RED_TEXT, 0, 0, "No Movement Points");
        } else {
            image_control_set_tooltip(move, true, TIP_IMAGE, IMAGE_MOVEMENT, 1, "(varies)");
        }
    }
    if (Control *turn = add_command(buttons, IMAGE_TURN, "Turn", combat_status_button_turn, 't', panel)) {
        // Turn is refused below its cost but still shows that cost. For example, 2 AP against a
        // cost of 3 gives a greyed button with the tooltip "3".
        if (ship->ap < ship->turn_cost) refuse(turn);
        set_ap_tooltip(turn, ship->turn_cost);
    }
    if (Control *scan = add_command(buttons, IMAGE_SCAN, "Scan", combat_status_button_scan, 's', panel)) {
        // Scan is refused either by the hull flag or by a lack of action points.
        if ((ship->hull_flags & HULL_FLAG_NO_SCAN) || ship->ap < ship->scan_cost) refuse(scan);
        set_ap_tooltip(scan, ship->scan_cost);
    }
    add_command(buttons, IMAGE_STATUS, "Status", combat_status_button_status, 0, panel);
    if (ship_is_retreating(ship)) {
        add_command(buttons, IMAGE_ABORT_RETREAT, "Abort", combat_status_button_abort, 0, panel);
    } else if (Control *retreat = add_command(buttons, IMAGE_RETREAT, "Retreat", combat_status_button_retreat, 0, panel)) {
        retreat_button_state(retreat, ship);
    }
    add_command(buttons, IMAGE_OK, "End", combat_status_button_end_turn, 'e', panel);

    // The buttons are placed in two columns, and animate only in the animated style. Only the list
    // is freed afterwards.
    Control *bar = panel_create(20, 10, 0, 0, 0);
    if (bar) {
        panel_clear_fills(bar);
        control_set_tag(bar, -1);
        panel_layout_controls(bar, buttons, LAYOUT_TWO_COLUMN | ((style & UNIT_STATUS_ANIMATE) ? LAYOUT_ANIMATE : 0));
    }
    list_free(buttons);
    return bar;
}

// The refusal tooltip of an action that cannot be used now.
void refusal_tooltip(Control *button, const System *system, Result why, int cost) {
    // Any reason not listed here reads "Offline". A recharge shows the system's own aux_text.
    switch (why) {
    case RES_NO_ACTION_POINTS: set_ap_tooltip(button, cost); break;
    case RES_OUT_OF_ROUNDS: image_control_set_tooltip(button, true, TIP_RED_TEXT, 0, 0, "Out of rounds"); break;
    case RES_RECHARGING: image_control_set_tooltip(button, true, TIP_RED_TEXT, 0, 0, system->aux_text.c_str()); break;
    default: image_control_set_tooltip(button, true, TIP_RED_TEXT, 0, 0, "Offline"); break;
    }
}

// The row's tag holds the crit index, and its user_data holds the status panel. These are what the
// hover and click handlers receive.
Control *system_row(Control *panel, System *system, int32_t crit, int style) {
    using combat_detail::add_fixed;
    Control *row = panel_create_empty();
    if (!row) return nullptr;
    boxed(row);
    control_set_user_data(row, panel, nullptr);
    control_set_tag(row, crit);
    row->on_hover_enter = combat_weapon_row_hover_enter;
    row->on_hover_leave = combat_weapon_row_hover_leave;

    Control *icon = image_control_create_framed(system->spare);
    int icon_w = 0, icon_h = 0;
    if (icon) {
        if (ColourFade *frame = image_control_border_colour(icon)) colour_fade_set(frame, 20, 20, 20);
        panel_add_child(row, 3, 3, WEAPON_ROW_IMAGE_ID, 1, icon);
        icon_w = icon->w, icon_h = icon->h;
    }
    // The text column starts 11 pixels right of the icon, or at 11 when there is no icon.
    const int x1 = icon_w + 11;
    Control *last = panel_add_child(row, x1, 7, WEAPON_ROW_LABEL_ID, 1,
                                    text_label_create_plain(1, WEAPON_ROW_LABEL_GREY, WEAPON_ROW_LABEL_GREY,
                                                            WEAPON_ROW_LABEL_GREY, system->name.c_str()));
    // The recharge line appears only for recharging systems that still have turns left, for
    // example "aux (2)". last then tracks the lowest text line.
    if ((system->flags & SYSTEM_FLAG_RECHARGES) && system->recharge_left > 0)
        if (Control *l = add_fixed(row, x1, 23, text_label_create(2, 150, 10, 20, "%s (%i)", system->aux_text.c_str(),
                                                                  system->recharge_left)))
            last = l;

    // The status light and text are first placed after the name. The status text is then
    // right-aligned to ROW_RIGHT, with the light 4 pixels to its left.
    const int x2 = x1 + (last ? last->w : 0) + 14;
    Control *light = add_fixed(row, x2, 5, image_control_create(IMAGE_SYSTEM_STATUS));
    if (Control *status = add_fixed(row, x2, 9, text_label_create_empty(2))) {
        system_status_line(system, status);
        control_set_position(status, ROW_RIGHT - status->w, status->y);
        if (light) control_set_position(light, status->x - 4 - light->w, light->y);
    }

    // The info rows and the action buttons start below the icon and below the name (and recharge)
    // lines, so that a small or missing icon never puts them over the text.
    const int yr = std::max(icon_h + 9, last ? last->y + last->h + 6 : 0);
    if (List<SystemRow> *info = ui_stat_rows_list_create()) {
        system_info_rows(system, info, 1);
        List<IconRow> *rows = icon_rows_list_create();
        if (rows) {
            for (SystemRow *r : info->items) {
                if (!r) break;
                // An empty label leaves just the value. Otherwise the two are joined with a space,
                // so "Range" and "5" give "Range 5".
                const std::string text = r->label.empty() ? r->value : r->label + " " + r->value;
                (void)icon_rows_add(rows, r->icon, text.c_str(), 0);
                // The icon now belongs to the icon row. Its pointer in the info row is cleared
                // before the info list is freed.
                r->icon = nullptr;
            }
            // An empty row list is freed instead of being turned into a panel.
            if (list_count(rows) > 0)
                add_fixed(row, 12, yr,
                          icon_rows_panel_create(rows, 0, ICON_ROWS_VERTICAL | ((style & UNIT_STATUS_ANIMATE) ? ICON_ROWS_ANIMATE : 0)));
            else
                list_free(rows);
        }
        list_free(info);
    }

    List<Control> *buttons = list_create<Control>();
    if (buttons) {
        std::string label;
        // Action slots are read in order until system_action_state stops returning RES_OK. The
        // slot index becomes the button id, which tells the click handler which action was chosen.
        for (int32_t index = 0;; ++index) {
            int32_t image = 0, cost = 0, enabled = 0;
            Result why = RES_OK;
            if (system_action_state(system, index, &label, &image, &cost, &enabled, &why) != RES_OK) break;
            Control *button = image_button_create(image, 6, label.c_str(), combat_weapon_row_click, 0, row);
            if (!button) continue;
            control_set_id(button, index);
            // Usable actions get a tooltip only when they cost something. Unusable ones are greyed
            // and told why.
            if (enabled) {
                if (cost > 0) set_ap_tooltip(button, cost);
            } else {
                refuse(button);
                refusal_tooltip(button, system, why, cost);
            }
            list_append(buttons, button);
        }
        if (list_count(buttons) > 0) {
            // The column is added at the info rows' height and then right-aligned, so the info
            // stays on the left and the buttons on the right.
            if (Control *column = panel_make_with_layout(buttons, (style & UNIT_STATUS_ANIMATE) ? LAYOUT_ANIMATE : 0)) {
                panel_add_child(row, 12, yr, 0, 0, column);
                control_set_position(column, ROW_RIGHT - column->w, column->y);
            }
        }
        list_free(buttons);
    }

    int w = 0, h = 0;
    panel_layout(row, &w, &h);
    // Rows always take the full row width. Only the height follows the content.
    control_set_size(row, UNIT_STATUS_ROW_WIDTH, h + 3);
    lock_input(row, style);
    return row;
}

// The unit status panel's look: a pulsing grid on no background, with a green-tinted border.
void panel_look(Control *panel) {
    panel_set_shade(panel, 3);
    panel_start_grid(panel, 24, -1, 150);
    colour_fade_start(panel_grid_colour(panel), 0, 0, 16, 0, 0, 40, 2000, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    panel_set_border(panel, true);
    colour_fade_set(panel_border_colour(panel), 64, 90, 0);
    panel_set_background(panel, false);
    control_set_enabled(panel, true);
}

// The ship's bonus icons, pilot, bars; returns the cursor below the second bar row.
int ship_status(Control *panel, Ship *ship, int y, const Control *owner_label, int style) {
    using combat_detail::add_fixed;
    // Bonus icons appear only for positive boosts. They are placed under the owner's name, or at x
    // 14 when there is no owner label, and move y down by their height.
    if (List<IconRow> *bonuses = icon_rows_list_create()) {
        if (ship->damage_boost > 0)
            (void)icon_rows_add(bonuses, image_control_create_frame(IMAGE_SKILL_MARKSMANSHIP, 1),
                                str_format("+%i%%", ship->damage_boost).c_str(), 0);
        if (ship->evasion_boost > 0)
            (void)icon_rows_add(bonuses, image_control_create_frame(IMAGE_SKILL_NAVIGATION, 1),
                                str_format("+%i%%", ship->evasion_boost).c_str(), 0);
        if (list_count(bonuses) > 0) {
            Control *icons = icon_rows_panel_create(bonuses, 230, (style & UNIT_STATUS_ANIMATE) ? ICON_ROWS_ANIMATE : 0);
            if (add_fixed(panel, owner_label ? owner_label->x + 3 : 14, y - 2, icons)) y += icons->h + 4;
        } else {
            list_free(bonuses);
        }
    }
    if (ship->pilot) {
        const int rank = ship->pilot->rank;
        // A rank outside 0..OFFICER_RANK_COUNT−1 shows the cadet icon. The rank icon and the name
        // are placed at (0, 0) here, and finish moves them beside the owner's line.
        Control *icon = image_control_create_frame(rank >= 0 && rank < OFFICER_RANK_COUNT ? officer_rank_icon(rank)
                                                                                          : IMAGE_CADET, 1);
        if (icon) panel_add_child(panel, 0, 0, UNIT_STATUS_RANK_ID, 1, icon);
        if (Control *name = text_label_create_plain(2, 230, 230, 230, ship->pilot->name.c_str()))
            panel_add_child(panel, 0, 0, UNIT_STATUS_PILOT_ID, 1, name);
    }

    // An immobile hull gets no movement bar, and its armour bar moves into the first column.
    const bool immobile = ship->hull_flags & HULL_FLAG_IMMOBILE;
    if (!immobile) {
        // When movement points exceed their maximum, the bar's maximum becomes the current value
        // and caption-of-max is switched off. For example, 7 MP against a maximum of 5 gives a
        // full 7-of-7 bar.
        const bool boosted = ship->mp > ship->max_mp;
        if (Control *bar = add_bar(panel, 6, y, IMAGE_MOVEMENT, ship->mp, boosted ? ship->mp : ship->max_mp);
            bar && boosted) {
            value_bar_of(bar)->flags &= ~BAR_CAPTION_OF_MAX;
            value_bar_set_caption(bar);
        }
    }
    add_bar(panel, immobile ? 6 : SECOND_COLUMN_X, y, IMAGE_ARMOUR, ship->armour, ship->max_armour);
    // The second bar row is 24 pixels lower. The returned y is that row's top, so callers add
    // their own offset to get below it.
    y += 24;
    add_bar(panel, 6, y, IMAGE_ACTION_POINTS, ship->ap, ship->max_ap);
    // Crew left aboard without a commander shows beside a greyed icon, as in the ship lists: it
    // cannot serve until an officer takes the ship.
    if (ship_carries_crew(ship))
        add_bar(panel, SECOND_COLUMN_X, y, IMAGE_CREW, ship->crew, ship->max_crew,
                ship->pilot_id ? 0 : SHIP_STAT_INACTIVE_GREY);
    return y;
}

// The retreat box stands below the command bar: the orders keep their places when Retreat is
// given, and Abort takes Retreat's place under the pointer.
void ship_orders(Control *panel, Ship *ship, int y, int style) {
    using combat_detail::add_fixed;
    // Moves 28 pixels down to clear the second bar row before the system rows start.
    y += 28;
    bool added = false;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        System *system = ship_get_crit_system(ship, i);
        if (!system || !system_has_action(system)) continue;
        if (Control *row = system_row(panel, system, i, style)) {
            panel_add_child(panel, 12, y, 0, 0, row);
            y += row->h + 4;
            added = true;
        }
    }
    // When there are no system rows, a 36-pixel gap stands in their place above the command bar.
    if (!added) y += 36;
    if (Control *bar = command_bar(panel, ship, style)) {
        panel_add_child(panel, 6, y, 0, 0, bar);
        lock_input(bar, style);
        y += bar->h + 8;
    }
    if (ship_is_retreating(ship)) add_fixed(panel, 12, y, retreat_box(ship));
}

// The sensor-lock box is shown only for another owner's ship that the UI player knows. The Status
// button goes in the second column, or is right-aligned with the retreat box when that box is
// shown.
void observer_view(Control *panel, Ship *ship, int y, int style) {
    using combat_detail::add_fixed;
    Game *game = game_get();
    const Player *ui = game ? game->ui_player : nullptr;
    int y2 = y + 36;
    if (ui && ship->owner_id != ui->id && player_knows_object(ui, ship->id)) {
        if (Control *box = add_fixed(panel, 8, y + 24, sensor_lock_box())) y2 = y + 24 + box->h + 8;
    }
    Control *retreat = nullptr;
    if (ship_is_retreating(ship)) {
        if ((retreat = add_fixed(panel, 12, y2, retreat_box(ship)))) y2 += retreat->h + 8;
    }
    Control *status = image_button_create(IMAGE_STATUS, 6, "Status", combat_status_button_status, 0, panel);
    if (!status) return;
    panel_add_child(panel, SECOND_COLUMN_X, y2, 0, 0, status);
    if (retreat) control_set_position(status, retreat->x + retreat->w - status->w, y2);
    lock_input(status, style);
}

constexpr int OWNER_GAP = 12;   // between the owner's name and the commander's rank

// The panel is sized to its content plus 3 pixels, and the caption to the content width minus 1.
// This must come before the commander's line, which measures from these sizes.
void finish(Control *panel, int style, const Player *owner_player) {
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    control_set_size(panel, w + 3, h + 3);
    Control *caption = panel_find_child(panel, UNIT_STATUS_CAPTION_ID);
    if (caption) ui_control_resize(caption, w - 1, style & UNIT_STATUS_ANIMATE);
    Control *icon = panel_find_child(panel, UNIT_STATUS_RANK_ID);
    Control *name = panel_find_child(panel, UNIT_STATUS_PILOT_ID);
    if (icon && name && caption) {
        // The commander's rank and name stand at the right end of the owner's line: a corporation
        // name too long to leave them room is cut to the room left, but to no less than
        // OWNER_MIN_WIDTH; beyond that the panel widens.
        Control *owner = panel_find_child(panel, UNIT_STATUS_OWNER_ID);
        // The width taken by the commander's gap, rank icon and name. An icon 20 wide and a name
        // 50 wide give 12 + 20 + 8 + 50 + 6 = 96.
        const int commander_w = OWNER_GAP + icon->w + 8 + name->w + 6;
        if (owner && owner_player) {
            // In a 260-wide panel with the owner label at x 6 and a commander width of 96, the
            // owner's name is cut to 158. It is never cut below 60.
            const int room = std::max(panel->w - owner->x - commander_w, OWNER_MIN_WIDTH);
            text_label_set_text(owner, ui_text_cut(STATUS_OWNER_FONT, owner_player->name, room).c_str());
        }
        const int needed = owner ? owner->x + owner->w + commander_w : 0;
        if (needed > panel->w) {
            control_set_size(panel, needed, panel->h);
            ui_control_resize(caption, needed - 4, style & UNIT_STATUS_ANIMATE);
        }
        // The commander's line sits 6 pixels under the caption. The name is right-aligned 6 pixels
        // from the edge and centred on the icon's height, and the icon stands 8 pixels to its
        // left.
        const int line = caption->y + caption->h + 6;
        control_set_position(name, panel->w - 6 - name->w, line + icon->h / 2 - name->h / 2);
        control_set_position(icon, name->x - 8 - icon->w, line);
    }
    // The targeting panel is centred across the final width.
    if (Control *targeting = panel_find_child(panel, UNIT_STATUS_TARGETING_ID))
        control_set_position(targeting, panel->w / 2 - targeting->w / 2, targeting->y);
}

}  // namespace

// A panel counts as a unit status panel only if its command record is freed by
// combat_row_data_free.
UnitStatusPanelState *unit_status_panel_state(Control *panel) {
    Panel *p = panel_of(panel);
    if (!p || p->command_free != combat_row_data_free) return nullptr;
    return static_cast<UnitStatusPanelState *>(panel_command_slots(panel));
}

void unit_status_panel_fill(Control *panel, GameObject *object, int style) {
    using combat_detail::add_fixed;
    // Nothing is changed for a non-panel or a null object. Past this point the old children are
    // removed, even if the state allocation then fails.
    if (!panel_of(panel) || !object) return;

    panel_remove_children(panel);
    panel_look(panel);

    auto *state = new (std::nothrow) UnitStatusPanelState{};
    if (!state) return;
    // The state holds its own reference on the shown object.
    object_add_ref(object);
    state->object = object;
    panel_set_command_state(panel, state, combat_row_data_free);   // frees the previous record

    int y = 2;
    // The caption is a title button whose action is combat_panel_flash_and_close. It shows a close
    // mark only in the own-side style.
    if (Control *caption = panel_create(20, 10, 0, 0, 0)) {
        control_set_tag(caption, -1);
        const std::string title = ui_text_cut(STATUS_CAPTION_FONT, object_get_name(object), STATUS_NAME_WIDTH);
        ui_button_init(caption, title.c_str(), nullptr, combat_panel_flash_and_close, panel,
                       ((style & UNIT_STATUS_ANIMATE) ? TITLE_ANIMATE : 0) |
                           ((style & UNIT_STATUS_OWN_SIDE) ? TITLE_CLOSE : 0));
        panel_add_child(panel, 2, 2, UNIT_STATUS_CAPTION_ID, 0, caption);
        y = caption->h + 8;
    }

    Control *owner_label = nullptr;
    const Player *owner = nullptr;
    Game *game = game_get();
    // The owner label is made only when the game has players and the object has an owner. It is
    // drawn in that owner's colours.
    if (game && game->players && list_count(game->players) > 0 && object->owner_id) {
        if ((owner = game_find_player(game, object->owner_id))) {
            const std::string name = ui_text_cut(STATUS_OWNER_FONT, owner->name, STATUS_NAME_WIDTH);
            owner_label =
                text_label_create_plain(STATUS_OWNER_FONT, owner->red, owner->green, owner->blue, name.c_str());
            if (owner_label) {
                panel_add_child(panel, 6, y, UNIT_STATUS_OWNER_ID, 1, owner_label);
                y += owner_label->h + 8;
            }
        }
    }

    // A shot shows a sensor-lock box when the UI player knows it, and a targeting panel when it
    // has a source or a target.
    if (object->kind == OBJECT_SHOT) {
        Shot *shot = static_cast<Shot *>(object);
        if (game && game->ui_player && player_knows_object(game->ui_player, object->id))
            if (Control *box = add_fixed(panel, 8, y, sensor_lock_box())) y += box->h + 8;
        if (shot->source || shot->target)
            if (Control *targeting = combat_targeting_panel_build(shot->source, shot->target))
                panel_add_child(panel, 6, y, UNIT_STATUS_TARGETING_ID, 1, targeting);
    } else if (Ship *ship = ship_of(object)) {
        y = ship_status(panel, ship, y, owner_label, style);
        // The commands style takes precedence over the observer style.
        if (style & UNIT_STATUS_COMMANDS) ship_orders(panel, ship, y, style);
        else if (style & UNIT_STATUS_OBSERVER) observer_view(panel, ship, y, style);
    }
    // The owner is passed only when its label exists, so finish re-cuts only a label that is
    // actually on the panel.
    finish(panel, style, owner_label ? owner : nullptr);
}

// Either output pointer may be null. Both picks read -1 when the panel has no unit status state.
void unit_status_panel_get_pick(Control *panel, int32_t *crit, int32_t *action) {
    const UnitStatusPanelState *state = unit_status_panel_state(panel);
    if (crit) *crit = state ? state->picked_crit : -1;
    if (action) *action = state ? state->picked_action : -1;
}
