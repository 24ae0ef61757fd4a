// The human player's orders on the combat screen: the command modes (move, turn, scan, a system)
// with their prompt box, Cancel and reach overlays, the map click that gives the order, the hover
// popup that tells whether an order can reach the object under the pointer, and the end of a
// ship's turn, its retreat and the retreat's abort.
//  - A refused order leaves the mode as it was: the player clicks again or cancels. A refused
//    move says why in the prompt box.
//  - Game thread only. The overlays are dropped only after the graphics thread has taken the frame
//    that may still draw them.
#include <algorithm>
#include <string>

#include "game/game.h"
#include "game/orders.h"
#include "game/player.h"
#include "platform/colour_fade.h"
#include "platform/geometry.h"
#include "platform/graphics.h"
#include "platform/image_ids.h"
#include "platform/input.h"
#include "screens/combat/combat_local.h"
#include "screens/combat/combat_screen.h"
#include "screens/combat/unit_status_panel.h"
#include "systems/system.h"
#include "ui/control.h"
#include "ui/control_arc.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/object_controls.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/ship.h"

namespace {


// The arc control's mode for the order's reach overlay. The effect overlay uses ARC_STYLE_EFFECT.
constexpr int ARC_STYLE_REACH = 3;
constexpr int ARC_STYLE_EFFECT = 2;
// The move reach radius is this many map units per movement point. For example, 7 MP gives a
// radius of 70.
constexpr int32_t MOVE_RANGE_PER_MP = 10;

// The prompt box alternates between the title and the prompt, switched by combat_prompt_pulse. The
// title shows for PROMPT_TITLE_MS, the prompt for PROMPT_TEXT_MS, and each switch fades over
// PROMPT_SWAP_MS.
constexpr int32_t PROMPT_TITLE_MS = 5000;   // the title shows this long, then the prompt
constexpr int32_t PROMPT_TEXT_MS = 4000;
constexpr int32_t PROMPT_SWAP_MS = 500;    // each half of the swap: out, then in
constexpr int32_t TITLE_PULSE_MS = 1200;
constexpr int32_t REFUSED_PULSE_MS = 800;

// These are bits of the out value that object_hit_chance fills, and they pick the wording of the
// weapon popup's second line.
constexpr int32_t HIT_DRAINS = 0x1;          // the damage is energy taken away
constexpr int32_t HIT_UNAFFECTED = 0x2;

// Hover popup styles of the info panels.
constexpr int32_t POPUP_PLAIN = 0;
// These values are passed as the style argument of the info panel fill functions.
constexpr int32_t POPUP_ACTING = 2;
constexpr int32_t POPUP_KNOWN = 4;
constexpr int32_t POPUP_RETREATING_ACTING = 6;

// Every order entry point returns at once while this flag is set, so no new order starts during an
// animation.
bool animating() { return combat_screen()->flags.load(std::memory_order_acquire) & COMBAT_FLAG_ANIMATING; }

Ship *as_ship(GameObject *obj) { return obj && obj->kind == OBJECT_SHIP ? static_cast<Ship *>(obj) : nullptr; }

// Uses integer halves. For example, x 100 and w 31 give a centre x of 115.
void centre_of(const GameObject *obj, int32_t *x, int32_t *y) {
    *x = obj->x + obj->w / 2;
    *y = obj->y + obj->h / 2;
}

// A null ship, a missing crit table or an index outside 0..crit_count-1 all give null.
System *crit_system(const Ship *ship, int32_t crit) {
    if (!ship || !ship->crits || crit < 0 || crit >= ship->crit_count) return nullptr;
    return ship->crits[crit].system;
}

// Returns without waiting when neither overlay exists. When the graphics thread runs, it waits for
// the current frame and only then releases both overlays and clears their pointers.
void drop_overlays() {
    CombatScreen *s = combat_screen();
    if (!s->reach_overlay && !s->effect_overlay) return;
    Graphics *g = gfx_get();
    if (g && gfx_thread_running(g)) gfx_wait_frame(g);
    for (Control **overlay : {&s->reach_overlay, &s->effect_overlay})
        if (*overlay) {
            control_release(*overlay);
            *overlay = nullptr;
        }
}

// An arc around (cx, cy) on the map, standing in map coordinates.
Control *make_arc(int32_t cx, int32_t cy, int32_t start, int32_t span, int32_t radius, int style) {
    // Anchoring to the map makes the arc follow the view's scroll. The start angle is normalized,
    // so a start of -30 is passed on in the normalized range.
    Control *arc = arc_control_create();
    if (!arc) return nullptr;
    arc_control_set_mode(arc, style);
    if (ObjectMap *map = combat_map()) map_control_anchor(arc, true, map);
    arc_control_set_sector(arc, cx, cy, angle_normalize(start), span, radius);
    return arc;
}

// Takes over the new arc as the reach overlay and releases the one it replaces. A null arc just
// clears it.
void set_reach(Control *arc) {
    CombatScreen *s = combat_screen();
    if (s->reach_overlay) control_release(s->reach_overlay);
    s->reach_overlay = arc;
}

// Turn and scan have fixed icons. System mode uses the chosen crit system's spare image, or 0 when
// there is no such system. Move and any other mode use the move icon.
int mode_icon(int32_t mode) {
    if (mode == COMMAND_TURN) return IMAGE_TURN;
    if (mode == COMMAND_SCAN) return IMAGE_SCAN;
    if (mode == COMMAND_SYSTEM) {
        CombatScreen *s = combat_screen();
        const System *system = crit_system(as_ship(s->selected ? s->selected : s->command_ship), s->selected_crit);
        return system ? system->spare : 0;
    }
    return IMAGE_MOVE;
}

void build_prompt(int32_t mode, const char *title, const char *prompt) {
    CombatScreen *s = combat_screen();
    Game *g = game_get();
    Control *box = panel_create(20, 10, 0, 0, 0);
    if (!box) return;
    panel_set_border(box, true);
    colour_fade_start(panel_border_colour(box), 4, 4, 4, 130, 130, 130, 900, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    // combat_flags_change is called with the bits to clear first and the bits to set second. Here
    // it sets ACTOR_CHANGED when a system order starts with an object selected.
    if (mode == COMMAND_SYSTEM && s->selected) combat_flags_change(0, COMBAT_FLAG_ACTOR_CHANGED);
    Control *icon = image_control_create_frame(mode_icon(mode), 0);
    if (icon) {
        image_control_set_text(icon, title ? title : "", 7, 0, 0);
        colour_fade_start(image_control_caption_colour(icon), 0, 230, 0, 250, 250, 250, TITLE_PULSE_MS, 0,
                          COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
        panel_add_child(box, 8, 4, COMBAT_ID_PROMPT_ICON, 1, icon);
    }
    Control *label = prompt ? text_label_create_plain(7, 0, 0, 0, prompt) : nullptr;
    if (label) {
        panel_add_child(box, 8, 12, COMBAT_ID_PROMPT_PROMPT, 1, label);
        control_set_hidden(label, false);   // the title shows first; the prompt takes its place later
    }
    panel_relayout(box);
    panel_grow(box, 8, 4);
    const int sw = ui_screen_width(), sh = ui_screen_height();
    // The box is anchored to the bottom-right corner: 6 px from the right and 40 px from the
    // bottom. The Cancel button goes 6 px from both edges, under the box.
    game_add_control(g, sw - box->w - 6, sh - box->h - 40, COMBAT_ID_PROMPT_BOX, 0, box);
    control_set_layer(box, 1);   // over the map: a click on it is no order
    // The icon and the label are both centred on the same point, because only one of them is
    // visible at a time.
    for (Control *child : {icon, label})
        if (child) control_set_position(child, box->w / 2 - child->w / 2, box->h / 2 - child->h / 2);

    // Escape triggers the same Cancel handler as a click on the button.
    Control *cancel = image_button_create(IMAGE_CANCEL, 6, "Cancel", combat_cancel_command, INPUT_KEY_ESCAPE, nullptr);
    if (!cancel) return;
    game_add_control(g, sw - cancel->w - 6, sh - cancel->h - 6, COMBAT_ID_CANCEL, 0, cancel);
    control_set_layer(cancel, 1);
}

// A click that gave no order: the mode stays, and its prompt box says why at once, in the
// prompt's turn of the alternation, which goes on from there.
void show_refusal(const char *title, const std::string &reason) {
    CombatScreen *s = combat_screen();
    Game *g = game_get();
    // The prompt box and Cancel button are looked up after flushing pending controls, as
    // combat_set_command_mode does. The while loop removes every copy found.
    game_flush_new_controls(g);
    for (int id : {COMBAT_ID_PROMPT_BOX, COMBAT_ID_CANCEL})
        while (Control *c = game_find_control(g, id)) control_remove(c);
    build_prompt(s->command_mode, title, reason.c_str());
    game_flush_new_controls(g);
    Control *box = game_find_control(g, COMBAT_ID_PROMPT_BOX);
    Control *icon = box ? panel_find_child(box, COMBAT_ID_PROMPT_ICON) : nullptr;
    Control *label = box ? panel_find_child(box, COMBAT_ID_PROMPT_PROMPT) : nullptr;
    if (!icon || !label) return;
    // The refused look shows the reason at once: the title is dark and the prompt label green with
    // its pulse. Phase 1 with 0 ms gives the reason a full PROMPT_TEXT_MS before the title
    // returns.
    control_set_hidden(icon, false);
    if (ColourFade *caption = image_control_caption_colour(icon)) {
        colour_fade_clear_idle_loop(caption);
        colour_fade_set(caption, 0, 0, 0);
    }
    control_set_hidden(label, true);
    if (ColourFade *text = text_label_colour(label)) {
        colour_fade_set(text, 0, 230, 0);
        colour_fade_set_idle_loop(text, 0, 230, 0, 250, 250, 250, TITLE_PULSE_MS, true);
    }
    s->prompt_phase = 1;
    s->prompt_ms = 0;
}

// What every mode starter does once the mode is set: the commanding ship leaves the selection and
// the object panels hide.
void start_command(int32_t mode, const char *title, const char *prompt) {
    CombatScreen *s = combat_screen();
    // The selection is read before the mode change, because combat_select_object(nullptr) clears
    // it. The commander is then kept through command_ship's own reference.
    GameObject *commander = s->selected;
    combat_set_command_mode(mode, title, prompt);
    combat_set_command_ship(commander);
    combat_select_object(nullptr);
    combat_reset_highlight_colours();
}

// The hover popup's line in the refused look: the refusal icon and the reason pulsing.
void popup_refused(Control *popup, const char *text, int font) {
    // The label goes 14 px past the icon, vertically centred on it. Without an icon, the label
    // sits at x 22.
    Control *icon = image_control_create_frame(IMAGE_ENCOUNTER_MARKER, 0);
    const int icon_w = icon ? icon->w : 0, icon_h = icon ? icon->h : 0;
    if (icon) panel_add_child(popup, 8, 3, 0, 1, icon);
    Control *label = text_label_create_plain(font, 220, 80, 10, text);
    if (!label) return;
    // It pulses toward a lighter orange: toward a darker one it sank into the popup's grey.
    colour_fade_start(text_label_colour(label), 220, 80, 10, 255, 160, 60, REFUSED_PULSE_MS, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    panel_add_child(popup, 8 + icon_w + 14, 3 + icon_h / 2 - label->h / 2, 0, 1, label);
}

void popup_in_range(Control *popup, int image) {
    Control *icon = image_control_create_frame(image, 0);
    const int icon_w = icon ? icon->w : 0, icon_h = icon ? icon->h : 0;
    if (icon) panel_add_child(popup, 8, 3, 0, 1, icon);
    if (Control *label = text_label_create_plain(1, 230, 230, 230, "In range"))
        panel_add_child(popup, 8 + icon_w + 14, 3 + icon_h / 2 - label->h / 2, 0, 1, label);
}

// Whether the scan reaches the hovered object; false hides the popup.
bool fill_scan_popup(Control *popup, Ship *ship, GameObject *hovered) {
    // Only RES_OK and RES_TARGET_OUT_OF_RANGE fill the popup. Any other result leaves it empty and
    // hidden.
    const Result r = ship_check_scan_target(ship, hovered);
    if (r == RES_OK) popup_in_range(popup, IMAGE_SENSOR_LOCK);
    else if (r == RES_TARGET_OUT_OF_RANGE) popup_refused(popup, "Out of range", 1);
    else return false;
    return true;
}

bool fill_weapon_popup(Control *popup, Ship *ship, int32_t crit, GameObject *hovered) {
    // A negative chance is a refusal result. From object_hit_chance, a non-negative chance is a
    // percentage, with damage and out bits filled alongside.
    int32_t chance = ship_check_weapon_target(ship, crit, hovered);
    int32_t damage = 0, out = 0;
    if (chance == RES_OK)
        chance = object_hit_chance(ship, crit, ship->x, ship->y, ship->heading, hovered, 0, &damage, &out);
    if (chance < 0) {
        const char *reason = chance == RES_OUTSIDE_ARC       ? "Out of targeting arc"
                             : chance == RES_INVALID_TARGET   ? "Cannot target"
                             : chance == RES_TARGET_OUT_OF_RANGE ? "Out of range"
                                                              : nullptr;
        // A refusal code outside the three named ones hides the popup and shows no reason.
        if (!reason) return false;
        popup_refused(popup, reason, 2);
        return true;
    }
    const System *system = crit_system(ship, crit);
    Control *icon = system ? image_control_create_frame(system->spare, 0) : nullptr;
    const int x = icon ? 8 + icon->w + 14 : 8;
    if (icon) panel_add_child(popup, 8, 3, 0, 1, icon);
    Control *first = text_label_create_plain(1, 230, 230, 230, "In range");
    const int first_y = icon ? 6 : 3;
    if (first) panel_add_child(popup, x, first_y, 0, 1, first);
    Control *second = nullptr;
    // For example, 65 and damage 12 read "65% 12 dmg". With the drain bit, they read "65% -12
    // energy". A negative damage shows only "65%".
    if (damage < 0) second = text_label_create(2, 0, 220, 0, "%i%%", int(chance));
    else if (out & HIT_DRAINS) second = text_label_create(2, 0, 220, 0, "%i%% -%i energy", int(chance), int(damage));
    else if (out & HIT_UNAFFECTED) second = text_label_create(2, 0, 220, 0, "%i%% - (Unaffected)", int(chance));
    else second = text_label_create(2, 0, 220, 0, "%i%% %i dmg", int(chance), int(damage));
    // The second line goes under the first, 12 px lower with an icon and 9 px lower without.
    if (second) panel_add_child(popup, x, (first ? first->h : 0) + (icon ? 12 : 9), 0, 1, second);
    return true;
}

// Outside a targeting mode: the object's own panel; false hides the popup.
bool fill_object_popup(Control *popup, GameObject *hovered) {
    CombatScreen *s = combat_screen();
    // The selected object gets no hover popup, since its own panel is already up.
    if (hovered == s->selected) return false;
    const bool acting = hovered == s->acting;
    const Player *ui = game_get()->ui_player;
    if (hovered->kind == OBJECT_SHOT) {
        int32_t style = POPUP_PLAIN;
        if (acting) style = POPUP_ACTING;
        else if (!combat_detail::is_ui_players(hovered) && ui && player_knows_object(ui, hovered->id))
            style = POPUP_KNOWN;
        combat_shot_rows_fill(popup, hovered, style);
        return true;
    }
    Ship *ship = as_ship(hovered);
    if (!ship) return false;
    int32_t style = acting ? POPUP_ACTING : POPUP_PLAIN;
    // For a retreating ship, the acting ship gets POPUP_RETREATING_ACTING and any other ship gets
    // POPUP_KNOWN.
    if (ship_is_retreating(ship)) style = acting ? POPUP_RETREATING_ACTING : POPUP_KNOWN;
    GameObject *shown = hovered;
    if (!combat_detail::is_ui_players(hovered)) {
        // Another player's ship is shown as the screen player's known copy of it. If there is no
        // known copy, the popup is hidden.
        shown = ui ? player_get_known_object(ui, OBJECT_SHIP, hovered->id) : nullptr;
        if (!shown) return false;
    }
    combat_active_ship_panel_fill(popup, shown, style);
    return true;
}

// Gives up the acting object: the turn flow takes the next one.
void let_go_of_actor() {
    CombatScreen *s = combat_screen();
    GameObject *actor = s->acting;
    s->acting = nullptr;
    if (actor) {
        // The acting pointer is cleared before the reference is released. ACTOR_CHANGED is then
        // set so the turn flow picks the next actor.
        actor->flags &= ~OBJ_PULSING;
        object_release(actor);
    }
    combat_flags_change(0, COMBAT_FLAG_ACTOR_CHANGED);
    combat_select_object(nullptr);
}

void hide_info_panel() {
    // As in combat_set_hovered, false hides the control and true shows it.
    if (Control *panel = combat_screen()->info_panel) control_set_hidden(panel, false);
}

}  // namespace

// ---- Shared with the drawing and the selection ----

void combat_turn_pivot(const Ship *ship, int32_t *x, int32_t *y) {
    centre_of(ship, x, y);
    // Only rotating hulls with both centre tables use a per-frame pivot. Any other ship pivots on
    // its box centre.
    if (!(ship->hull_flags & HULL_FLAG_ROTATING) || !ship->centre_x || !ship->centre_y) return;
    const int32_t i = ship_frame_for_heading(ship, ship->heading) - ship->rot_first;
    // The tables are indexed from rot_first. A frame outside either table keeps the box centre.
    if (i < 0 || i >= int32_t(ship->centre_x->size()) || i >= int32_t(ship->centre_y->size())) return;
    *x = ship->x + (*ship->centre_x)[size_t(i)];
    *y = ship->y + (*ship->centre_y)[size_t(i)];
}

// ---- Modes ----

void combat_set_command_mode(int32_t mode, const char *title, const char *prompt) {
    CombatScreen *s = combat_screen();
    Game *g = game_get();
    s->command_mode = mode;
    if (g) game_flush_new_controls(g);
    for (int id : {COMBAT_ID_PROMPT_BOX, COMBAT_ID_CANCEL})
        while (Control *c = g ? game_find_control(g, id) : nullptr) control_remove(c);
    // Clears the picking flag, the hover and both overlays, and resets the prompt timing. After
    // that, COMMAND_NONE or no game stops without a prompt box.
    combat_flags_change(COMBAT_FLAG_PICKING, 0);
    combat_set_hovered(nullptr);
    drop_overlays();
    s->prompt_phase = 0;
    s->prompt_ms = 0;
    if (mode == COMMAND_NONE || !g) return;
    build_prompt(mode, title, prompt);
}

void combat_begin_move(Control *) {
    CombatScreen *s = combat_screen();
    if (animating()) return;
    Ship *ship = as_ship(s->selected);
    if (!ship) return;
    start_command(COMMAND_MOVE, "Move", "Select destination");
    combat_flags_change(0, COMBAT_FLAG_PICKING);
    combat_hide_object_panels();
    // An immobile ship or one with under 1 MP still gets an arc, with radius 0.
    const bool moves = !(ship->hull_flags & HULL_FLAG_IMMOBILE) && ship->mp >= 1;
    int32_t cx = 0, cy = 0;
    centre_of(ship, &cx, &cy);
    // The arc spans move_arc centred on the heading. For example, heading 90 with move_arc 60
    // starts at 60 and spans 60.
    set_reach(make_arc(cx, cy, ship->heading - ship->move_arc / 2, ship->move_arc,
                       moves ? MOVE_RANGE_PER_MP * ship->mp : 0, ARC_STYLE_REACH));
}

void combat_begin_turn(Control *) {
    if (animating() || !combat_screen()->selected) return;
    start_command(COMMAND_TURN, "Turn", "Select direction");
    combat_flags_change(0, COMBAT_FLAG_PICKING);
    combat_hide_object_panels();
}

void combat_begin_scan(Control *) {
    CombatScreen *s = combat_screen();
    if (animating()) return;
    // Scan works from the acting ship, while move and turn work from the selection. A ship with no
    // scan range cannot start a scan.
    Ship *ship = as_ship(s->acting);
    if (!ship || ship->scan_range <= 0) return;
    start_command(COMMAND_SCAN, "Scan", "Select target");
    int32_t cx = 0, cy = 0;
    centre_of(ship, &cx, &cy);
    set_reach(make_arc(cx, cy, 0, 360, ship->scan_range, ARC_STYLE_REACH));
    combat_hide_object_panels();
}

void combat_pick_weapon(Control *panel) {
    CombatScreen *s = combat_screen();
    if (animating()) return;
    Ship *ship = as_ship(s->selected);
    if (!ship || !panel) return;
    int32_t crit = -1, action = -1;
    unit_status_panel_get_pick(panel, &crit, &action);
    System *system = crit_system(ship, crit);
    if (!system) return;
    // The row's button names the action; one the system does not offer orders nothing.
    if (system_action_state(system, action, nullptr, nullptr, nullptr, nullptr, nullptr) != RES_OK) return;
    // A NO_CHECKS system is used at once, with no target. On success, the panel flashes and is
    // removed, and no mode starts.
    if (system->flags & SYSTEM_FLAG_NO_CHECKS) {
        if (ship_use_system(ship, crit, nullptr, 0, 0, nullptr) != RES_OK) return;
        combat_set_command_ship(ship);
        combat_select_object(nullptr);
        game_flash_panel_frame(game_get(), panel);
        control_remove(panel);
        return;
    }
    s->selected_crit = system->mount_index;
    start_command(COMMAND_SYSTEM, system->name.c_str(), "Select target");
    int32_t cx = 0, cy = 0;
    centre_of(ship, &cx, &cy);
    // The arc is placed relative to the ship. For example, facing 0, arc 90 and heading 45 start
    // at 0 and span 90. Unlimited-range systems get no reach overlay.
    if (system->flags & SYSTEM_FLAG_ARC)
        set_reach(make_arc(cx, cy, system->facing - system->arc / 2 + ship->heading, system->arc, system->range,
                           ARC_STYLE_REACH));
    else if (!(system->flags & SYSTEM_FLAG_UNLIMITED_RANGE))
        set_reach(make_arc(cx, cy, 0, 360, system->range, ARC_STYLE_REACH));
    const int32_t effect = system_effective_value(system);
    if (effect > 0) {
        // start_command has already dropped both overlays, so the effect overlay slot is empty
        // when it is set here.
        s->effect_range = effect;
        s->effect_overlay = make_arc(cx, cy, 0, 360, effect, ARC_STYLE_EFFECT);
    }
}

void combat_cancel_command(Control *) {
    CombatScreen *s = combat_screen();
    if (animating()) return;
    combat_set_command_mode(COMMAND_NONE);
    GameObject *commander = s->command_ship;
    // The extra reference keeps the commander alive between clearing command_ship and selecting it
    // again.
    if (commander) object_add_ref(commander);
    combat_set_command_ship(nullptr);
    combat_select_object(commander);
    if (commander) object_release(commander);
    (void)combat_hide_message();
    if (const GameObject *sel = s->selected) {
        const ObjectMap *map = combat_map();
        // Scrolls so that the selected object's centre lands in the middle of the map's screen
        // area.
        if (map)
            combat_scroll_view_to(sel->x + sel->w / 2 - map->screen_w / 2, sel->y + sel->h / 2 - map->screen_h / 2,
                                  COMBAT_SCROLL_SPEED_CENTRE);
    }
}

// ---- The map click ----

void combat_apply_command() {
    CombatScreen *s = combat_screen();
    Game *g = game_get();
    ObjectMap *map = combat_map();
    if (animating() || !g || !map) return;
    int32_t px = 0, py = 0;
    input_mouse_position(&px, &py);
    // A click on a solid control is not an order.
    if (game_solid_control_at_point(g, px, py)) return;
    int32_t x = px + map->view_x, y = py + map->view_y;
    // Mouse coordinates are converted to map coordinates by adding the view offset. A hovered
    // object moves the point to its centre.
    if (s->hovered) centre_of(s->hovered, &x, &y);
    if (Ship *ship = as_ship(s->acting)) {
        Result r = RES_FAILED;
        switch (s->command_mode) {
        case COMMAND_MOVE:
            // The move takes a top-left position, so the ship's centre ends up on the clicked
            // point.
            r = ship_move(ship, x - ship->w / 2, y - ship->h / 2, 0);
            break;
        case COMMAND_TURN: {
            int32_t cx = 0, cy = 0;
            combat_turn_pivot(ship, &cx, &cy);
            r = ship_turn(ship, angle_of_vector(x - cx, y - cy));
            break;
        }
        case COMMAND_SCAN:
            // A scan with nothing hovered returns and leaves the mode as it is.
            if (!s->hovered) return;
            r = ship_scan(ship, s->hovered);
            // The scan cost is taken only when the scan succeeds.
            if (r == RES_OK) ship_add_ap(ship, -ship->scan_cost);
            break;
        case COMMAND_SYSTEM:
            r = ship_use_system(ship, s->selected_crit, s->hovered, x, y, nullptr);
            break;
        default:
            // With no order mode, the click does nothing at all.
            return;
        }
        if (r != RES_OK) {   // refused: the mode stays
            if (s->command_mode == COMMAND_MOVE) show_refusal("Move", order_move_refusal_text(r));
            return;
        }
        // After a successful order, the ship is marked busy and ANIMATING is set, which blocks new
        // orders until the animation ends. A scan also sets SCAN_ORDERED.
        object_set_busy(ship);
        combat_flags_change(0, s->command_mode == COMMAND_SCAN ? COMBAT_FLAG_ANIMATING | COMBAT_FLAG_SCAN_ORDERED
                                                               : COMBAT_FLAG_ANIMATING);
    }
    combat_set_command_mode(COMMAND_NONE);
    // The hover popup is emptied and hidden, because its contents described the finished mode.
    if (s->hover_popup) {
        panel_remove_children(s->hover_popup);
        control_set_hidden(s->hover_popup, false);
    }
    (void)combat_hide_message();
}

// ---- Turns and retreat ----

void combat_end_ship_turn(Control *) {
    CombatScreen *s = combat_screen();
    if (animating() || !s->acting) return;
    // The retreat step runs before the turn ends, and only for ships.
    if (Ship *ship = as_ship(s->acting)) ship_retreat_step(ship);
    object_end_turn(s->acting);
    let_go_of_actor();
}

void combat_start_retreat(Control *) {
    CombatScreen *s = combat_screen();
    Ship *ship = as_ship(s->acting);
    if (!ship) return;
    // The first press begins the retreat, and later presses advance it by one step.
    if (!ship_is_retreating(ship)) ship_begin_retreat(ship);
    else ship_retreat_step(ship);
    hide_info_panel();
    let_go_of_actor();
}

void combat_abort_retreat(Control *) {
    CombatScreen *s = combat_screen();
    Ship *ship = as_ship(s->acting);
    if (!ship) return;
    ship_abort_retreat(ship);
    hide_info_panel();
    let_go_of_actor();
}

void combat_set_command_ship(GameObject *object) {
    CombatScreen *s = combat_screen();
    // Setting the same object again changes nothing. Otherwise the new object gains a reference
    // before the old one loses its own.
    if (object == s->command_ship) return;
    if (object) object_add_ref(object);
    GameObject *old = s->command_ship;
    s->command_ship = object;
    if (old) object_release(old);
}

// ---- Hover ----

void combat_set_hovered(GameObject *object) {
    CombatScreen *s = combat_screen();
    if (object == s->hovered) return;
    if (GameObject *old = s->hovered) {
        s->hovered = nullptr;
        // The previously hovered object loses its outline and the screen's reference to it.
        old->flags &= ~OBJ_OUTLINE;
        object_release(old);
    }
    Control *popup = s->hover_popup;
    if (popup) panel_remove_children(popup);
    if (object) {
        object_add_ref(object);
        object->flags |= OBJ_OUTLINE;
        s->hovered = object;
    }
    if (!popup) return;
    Ship *acting = as_ship(s->acting);
    bool shown = false;
    // The popup is filled only when there is an acting ship. Scan and system modes show reach, and
    // other modes show the object's own panel.
    if (object && acting) {
        if (s->command_mode == COMMAND_SCAN) shown = fill_scan_popup(popup, acting, object);
        else if (s->command_mode == COMMAND_SYSTEM) shown = fill_weapon_popup(popup, acting, s->selected_crit, object);
        else shown = fill_object_popup(popup, object);
    }
    if (!shown) {
        control_set_hidden(popup, false);
        return;
    }
    panel_relayout(popup);
    panel_grow(popup, 8, 3);
    if (ObjectMap *map = combat_map()) map_control_anchor(popup, true, map);
    combat_place_popup(popup, object);
    // A filled popup is anchored, placed by the object and made visible, then disabled.
    control_set_hidden(popup, true);
    control_set_enabled(popup, false);
}

// ---- The prompt ----

void combat_prompt_pulse(int32_t ms) {
    CombatScreen *s = combat_screen();
    Control *box = game_find_control(game_get(), COMBAT_ID_PROMPT_BOX);
    Control *icon = box ? panel_find_child(box, COMBAT_ID_PROMPT_ICON) : nullptr;
    Control *label = box ? panel_find_child(box, COMBAT_ID_PROMPT_PROMPT) : nullptr;
    if (!icon || !label) return;
    // Time accumulates across calls. A swap subtracts its period instead of zeroing, so overshoot
    // carries over: at 5016 ms, the title swaps out and 16 ms remain.
    s->prompt_ms += ms;
    ColourFade *title = image_control_caption_colour(icon);
    ColourFade *text = text_label_colour(label);
    // One gives way to the other: the outgoing side fades out and goes, then the incoming side
    // shows and fades in. The prompt is wider than the title and would be printed over it.
    if (s->prompt_phase == 0 && s->prompt_ms >= PROMPT_TITLE_MS) {
        // The icon dims from 100 to 0 and stays shown only for the swap. The label stays hidden
        // for that time, then its text fades in from black after a PROMPT_SWAP_MS delay.
        image_control_animate_brightness_from(icon, 100, 0, PROMPT_SWAP_MS, 0);
        control_show_for(icon, PROMPT_SWAP_MS);
        // The side that fades out stays dark: its pulse, queued when it last faded in, would
        // otherwise start again once the fade ends.
        colour_fade_clear_idle_loop(title);
        if (title) colour_fade_start(title, 0, 230, 0, 0, 0, 0, PROMPT_SWAP_MS, 0, 0);
        control_hide_for(label, PROMPT_SWAP_MS);
        if (text) {
            colour_fade_start(text, 0, 0, 0, 0, 230, 0, PROMPT_SWAP_MS, PROMPT_SWAP_MS, 0);
            colour_fade_set_idle_loop(text, 0, 230, 0, 250, 250, 250, TITLE_PULSE_MS, true);
        }
        s->prompt_ms -= PROMPT_TITLE_MS;
        s->prompt_phase = 1;
    } else if (s->prompt_phase == 1 && s->prompt_ms >= PROMPT_TEXT_MS) {
        // The mirror swap at PROMPT_TEXT_MS: the icon returns after the label's fade-out and
        // brightens back to 100, and its title pulse is queued again.
        control_hide_for(icon, PROMPT_SWAP_MS);
        image_control_animate_brightness_from(icon, 0, 100, PROMPT_SWAP_MS, PROMPT_SWAP_MS);
        if (title) {
            colour_fade_start(title, 0, 0, 0, 0, 230, 0, PROMPT_SWAP_MS, PROMPT_SWAP_MS, 0);
            colour_fade_set_idle_loop(title, 0, 230, 0, 250, 250, 250, TITLE_PULSE_MS, true);
        }
        colour_fade_clear_idle_loop(text);
        if (text) colour_fade_start(text, 0, 230, 0, 0, 0, 0, PROMPT_SWAP_MS, 0, 0);
        control_show_for(label, PROMPT_SWAP_MS);
        s->prompt_ms -= PROMPT_TEXT_MS;
        s->prompt_phase = 0;
    }
}
