// The ship details panel: its build, the commander row and its reason popup, the system cards
// and their popups, the refresh after an action, and closing.
#include "screens/ships/ship_details.h"

#include <algorithm>
#include <new>

#include "game/game.h"
#include "game/officer.h"
#include "game/orders.h"
#include "platform/calendar.h"
#include "platform/colour_fade.h"
#include "platform/str.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/line_group.h"
#include "ui/panel_slots.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/commander_box.h"
#include "views/player_name_label.h"
#include "views/ship_stat_rows.h"
#include "views/system_info_card.h"
#include "world/factory.h"
#include "world/sector.h"
#include "world/ship.h"

namespace {

constexpr int FONT_OWNER = 1;
constexpr int FONT_REASON = 2;
constexpr int PICTURE_INSET = 16;          // the hull picture and cards stand this far in from the card area
constexpr uint32_t CARD_OPTIONS = SYSTEM_CARD_MOUNT_FORM | SYSTEM_CARD_SMALL_NAME;
constexpr uint32_t CARD_POPUP_OPTIONS = SYSTEM_CARD_TIP | SYSTEM_CARD_SMALL_NAME;
// The least width kept free for the menu right of the value rows, however narrow the menu is.
constexpr int MENU_MIN_WIDTH = 160;
// The widest the ship's typed name (in the title) and its owner's may be: longer ones are cut, so
// the panel keeps the width of the ship's picture and cards.
constexpr int DETAILS_TITLE_FONT = 5, DETAILS_NAME_WIDTH = 300;
// The design name in the value rows is cut to this width in this font.
constexpr int DETAILS_ROW_FONT = 2, DETAILS_ROW_NAME_WIDTH = 200;
// One half-cycle of the clickable commander row's bouncing border pulse.
constexpr int OFFICER_ROW_PULSE_MS = 150;

// This is the panel's widget free function. It drops the one reference each entry of cards holds,
// then deletes the state. ship_details_state recognises a ship panel by this very pointer, so it
// must stay the function given to panel_set_command_state.
void state_free(void *data) {
    ShipDetailsState *s = static_cast<ShipDetailsState *>(data);
    for (Control *card : s->cards.items)
        if (card) control_release(card);
    delete s;
}

// Given as the release function of the panel's user data, it pairs with the object_add_ref in
// ship_details_build.
void release_user_ship(void *ship) { object_release(static_cast<GameObject *>(ship)); }

// The ship panel a child control belongs to: the control's user data.
Control *owning_panel(Control *ctrl) {
    // Gives null for a null control or for user data that is not a ship details panel, so handlers
    // on a row whose panel went do nothing.
    Control *panel = ctrl ? static_cast<Control *>(ctrl->user_data) : nullptr;
    return ship_details_state(panel) ? panel : nullptr;
}

// The hull's template when it can show the panel: a template of the ship factory (set up on
// demand) with a hull picture.
const Ship *usable_template(int32_t subtype) {
    // A negative subtype or a failed factory setup gives null before the factory is read. The
    // subtype must also be below template_count, and tmpl_c, the picture frame, must not be
    // negative.
    if (subtype < 0 || factory_init() != RES_OK) return nullptr;
    const Factory *factory = factory_get(OBJECT_SHIP);
    if (!factory || subtype >= factory->template_count) return nullptr;
    const Ship *tmpl = ship_of(factory_get_template(OBJECT_SHIP, subtype));
    return tmpl && tmpl->tmpl_c >= 0 ? tmpl : nullptr;
}

// Prefers frames and falls back to frame_sprites when frames or its entry is null. A frame outside
// 0 to frame_count-1 gives null.
Sprite *frame_of(const GameObject *obj, int32_t frame) {
    if (!obj || frame < 0 || frame >= obj->frame_count) return nullptr;
    if (obj->frames && obj->frames[frame]) return obj->frames[frame];
    return obj->frame_sprites ? obj->frame_sprites[frame] : nullptr;
}

// The pad is added to both laid-out sizes: a 300 by 200 layout with pad 6 becomes 306 by 206.
void fit_to_children(Control *panel, int pad) {
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    control_set_size(panel, w + pad, h + pad);
}

bool is_snapshot(const Ship *ship) { return object_is_snapshot(ship); }
bool is_temporary(const Ship *ship) { return object_is_lost(ship); }

// The build passes refresh false, which maps ANIMATE and SKILLS to the commander box's own flags.
uint32_t box_flags(uint32_t flags, bool refresh) {
    if (refresh) return (flags & SHIP_PANEL_SKILLS) ? 5 : 1;
    return ((flags & SHIP_PANEL_ANIMATE) ? COMMANDER_BOX_ANIMATE : 0) | ((flags & SHIP_PANEL_SKILLS) ? COMMANDER_BOX_SKILLS : 0);
}

// A clickable row gets a border pulsing between near-black and grey, bouncing and repeating, and
// the officer row handler.
void row_clickable(Control *row) {
    panel_set_border(row, true);
    colour_fade_start(panel_border_colour(row), 4, 4, 4, 180, 180, 180, OFFICER_ROW_PULSE_MS, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    row->on_click = ship_details_on_officer_row;
}

void row_dark(Control *row) {
    panel_set_background(row, true);
    colour_fade_set(panel_background_colour(row), 6, 6, 6);
}

// What the commander row does: clickable for the commander, clickable to offer the starbase's
// officers, a reason on hover, or nothing.
void commander_row_behaviour(Control *row, ShipDetailsState *s, Ship *ship) {
    // shown_officer_id is cleared first and set only when the commander's own row is clickable.
    // ship_details_refresh compares it with the current pilot to decide on a rebuild. Snapshots
    // never get a clickable row.
    const uint32_t flags = s->flags;
    const bool live = !is_snapshot(ship);
    s->shown_officer_id = 0;
    if ((flags & SHIP_PANEL_COMMANDER_CLICK) && live && ship->pilot) {
        row_clickable(row);
        s->shown_officer_id = ship->pilot->id;
        return;
    }
    if (!(flags & SHIP_PANEL_OFFER_OFFICERS) || !live) {
        row_dark(row);
        return;
    }
    // The starbase officer offer is checked for the UI player. On success the row is clickable but
    // shown_officer_id stays 0.
    const Result r = order_can_find_pilot(game_get()->ui_player, ship);
    if (r == RES_OK) {
        row_clickable(row);
        return;
    }
    // On refusal the text is kept in the state, and the hover handlers show it as a popup over the
    // row.
    s->officer_row_reason = order_officer_refusal_text(r);
    row_dark(row);
    row->on_hover_enter = ship_details_reason_show;
    row->on_hover_leave = ship_details_reason_hide;
}

Control *make_commander_box(const Ship *ship, uint32_t box) {
    // A snapshot shows its stored pilot text. The rank is -1 when it records no pilot.
    if (is_snapshot(ship)) return commander_box_create_named(ship->pilot_text.c_str(), ship->pilot_id ? ship->pilot_rank : -1, box);
    return commander_box_create(ship->pilot, box);
}

// The label/value rows of the ship.
Control *make_value_rows(const Ship *ship, uint32_t flags) {
    // If the list cannot be made, this returns null, and the caller adds a null child.
    List<SystemRow> *rows = ui_stat_rows_list_create();
    if (!rows) return nullptr;
    const Game *g = game_get();
    // Without a UI player (id 0), no ship counts as the player's own, so Built and Design are
    // never shown.
    const bool own = g && g->ui_player_id != 0 && ship->owner_id == g->ui_player_id;
    const auto add = [rows](const char *label, const std::string &value) {
        ui_stat_rows_add_row(rows, nullptr, label, value.c_str(), 0);
    };
    // Location needs its flag and a ship that is not lost. A failed sector lookup reads "Deep
    // space".
    if ((flags & SHIP_PANEL_LOCATION) && !is_temporary(ship)) {
        const GameObject *sector = sector_of(game_find_object(game_get(), ship->sector_id));
        add("Location", sector ? str_format("%s sector", object_get_name(sector)) : std::string("Deep space"));
    }
    if ((flags & SHIP_PANEL_BUILT_SHIELDS) && own && !is_temporary(ship)) {
        // A ship without a built date shows a zero Date.
        const Date zero{};
        add("Built", date_format(ship->built_date ? ship->built_date : &zero));
    }
    // Hulls flagged HULL_FLAG_TEMPLATE_NAME show neither Design nor Class.
    if (!(ship->hull_flags & HULL_FLAG_TEMPLATE_NAME)) {
        if (own && !ship->design_name.empty())
            add("Design", ui_text_cut(DETAILS_ROW_FONT, ship->design_name, DETAILS_ROW_NAME_WIDTH));
        add("Class", ship->name);
    }
    // Shields shows only with the BUILT_SHIELDS flag and a positive strength. Power and Mass
    // always show.
    if ((flags & SHIP_PANEL_BUILT_SHIELDS) && ship->shield_strength > 0) add("Shields", str_format("%i GW", ship->shield_strength));
    add("Power", str_format("%i TW", ship->capacity_used));
    add("Mass", str_format("%i KT", ship->mass));
    return ui_stat_rows_create(rows, (flags & SHIP_PANEL_ANIMATE) ? STAT_ROWS_ANIMATE : 0);
}

// The hull picture with its facing overlay when the ship has shields.
Control *make_hull_picture(const Ship *ship, const Ship *tmpl, uint32_t flags) {
    Control *picture = image_control_create_single(frame_of(tmpl, tmpl->tmpl_c));
    if (!picture) return nullptr;
    // Only shielded ships get the overlay: its level and each facing's outline colour come from
    // ship_facing_tints.
    if (ship->shield_strength > 0) {
        const ShipFacingTints tints = ship_facing_tints(ship);
        image_control_set_overlay(picture, true, tints.level, 0);
        for (int f = 0; f < SHIP_FACINGS; ++f)
            if (ColourFade *tint = image_of(picture)->outline[f])
                colour_fade_set(tint, tints.r[f], tints.g[f], tints.b[f]);
    }
    // When animated, the picture stays hidden for 300 ms and gets a border whose colour fade
    // starts from green.
    if (flags & SHIP_PANEL_ANIMATE) {
        control_hide_for(picture, 300);
        image_control_enable_border(picture);
        colour_fade_start(image_control_border_colour(picture), 0, 255, 0, 0, 0, 0, 200, 300, 0);
    }
    return picture;
}

// A mount's point on the hull picture, in panel coordinates: frame 0's point scaled onto the
// hull picture's frame.
void mount_point(const Ship *ship, const Ship *tmpl, int32_t i, int base_y, int *x, int *y) {
    // Mount points are stored in frame 0's size and scaled to the picture frame's size. With frame
    // 0 100 wide and frame tmpl_c 200 wide, x=50 lands at 100, plus tmpl_a and the inset. Without
    // sizes, or with tmpl_c past frame_count, the scale is 1:1. The reference size is clamped to
    // 1, and the product is taken in 64 bits.
    const Crit &c = ship->crits[i];
    const int32_t f = tmpl->tmpl_c;
    const bool sized = tmpl->frame_w && tmpl->frame_h && f < tmpl->frame_count;
    const int ref_w = sized ? std::max(tmpl->frame_w[0], 1) : 1, ref_h = sized ? std::max(tmpl->frame_h[0], 1) : 1;
    const int pic_w = sized ? tmpl->frame_w[f] : ref_w, pic_h = sized ? tmpl->frame_h[f] : ref_h;
    *x = tmpl->tmpl_a + int(int64_t(c.x) * pic_w / ref_w) + PICTURE_INSET;
    *y = tmpl->tmpl_b + int(int64_t(c.y) * pic_h / ref_h) + base_y;
}

// The cards of the fitted systems (every mount with SHIP_PANEL_EMPTY_MOUNTS) around the picture,
// each with a connector line to its mount but for armour mounts.
void add_cards(Control *panel, ShipDetailsState *s, const Ship *ship, const Ship *tmpl, const Control *picture, int base_y) {
    const bool animate = s->flags & SHIP_PANEL_ANIMATE;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        const Crit &c = ship->crits[i];
        // Mounts without a system are skipped unless SHIP_PANEL_EMPTY_MOUNTS is set.
        if (!c.system && !(s->flags & SHIP_PANEL_EMPTY_MOUNTS)) continue;
        // The connector goes in before its card, so the card covers the line's end.
        if (c.mount_type != MOUNT_ARMOUR && picture) {
            int px = 0, py = 0;
            mount_point(ship, tmpl, i, base_y, &px, &py);
            // The line runs from the card's anchor, display[2] and display[3], to the mount's
            // point on the picture.
            Control *line = line_group_create_line(c.display[2] + PICTURE_INSET, c.display[3] + base_y, px, py, 190, 190, 180);
            if (line) {
                line->tag = SHIP_PANEL_HULL_GROUP;
                int lx = 0, ly = 0;
                line_group_fit_bounds(line, &lx, &ly);   // the control covers its line, so the group's extent holds
                panel_add_child(panel, lx, ly, 0, 0, line);
                if (animate) {
                    control_hide_for(line, 800);
                    line_group_fade_colour(line, 255, 255, 255, 190, 190, 180, 200, 800, 0);
                }
            }
        }
        Control *card = panel_create_empty();
        if (!card) continue;
        system_info_card_build(card, c.system, CARD_OPTIONS);
        // The crit index is stored in the card's value; ship_details_card_hint_show reads it back
        // to find the system.
        if (Panel *p = panel_of(card)) p->value = i;
        card->dwell_delay = SHIP_PANEL_CARD_DWELL_MS;
        card->away_delay = SHIP_PANEL_CARD_DWELL_MS;
        card->on_dwell = ship_details_card_hint_show;
        card->on_hover_leave = ship_details_card_hint_hide;
        // The tag makes the card part of the hull group that settle_hull_group moves as one.
        card->tag = SHIP_PANEL_HULL_GROUP;
        panel_add_child(panel, c.display[0] + PICTURE_INSET, c.display[1] + base_y, 0, 0, card);
        // The state keeps its own reference, dropped in state_free; ship_details_refresh walks
        // this list to update statuses.
        list_append(&s->cards, control_addref(card));
        // When animated, the card stays hidden for 550 ms, then widens from 10 pixels to its width
        // over 150 ms. A green outline frame of its full size is removed after 1000 ms.
        if (animate) {
            const int w = card->w;
            control_hide_for(card, 550);
            control_set_size(card, 10, card->h);
            panel_resize_to(card, w, card->h, 150);
            if (Control *frame = panel_create(w, card->h, 0, 0, 0)) {
                panel_clear_fills(frame);
                panel_set_border(frame, true);
                colour_fade_set(panel_border_colour(frame), 0, 128, 0);
                frame->tag = SHIP_PANEL_HULL_GROUP;
                panel_add_child(panel, card->x, card->y, 0, 0, frame);
                control_hide_for(frame, 550);
                control_remove_after(frame, 1000);
            }
        }
    }
}

// Moves the hull group down when a card stands above base_y; returns the group's bottom.
int settle_hull_group(Control *panel, int base_y) {
    // top starts at base_y, so only controls above base_y cause a shift. A card at y=80 with
    // base_y 120 moves every hull-group child, and the returned bottom, down by 40. Removed
    // controls are left out.
    int top = base_y, bottom = base_y;
    for (Control *c : panel_of(panel)->children.items) {
        if (!c || c->tag != SHIP_PANEL_HULL_GROUP || (c->flags & CTRL_REMOVED)) continue;
        int x = 0, y = 0, w = 0, h = 0;
        control_get_bounds(c, &x, &y, &w, &h);
        top = std::min(top, y);
        bottom = std::max(bottom, y + h);
    }
    const int shift = base_y - top;
    if (shift > 0) {
        for (Control *c : panel_of(panel)->children.items)
            if (c && c->tag == SHIP_PANEL_HULL_GROUP && !(c->flags & CTRL_REMOVED)) control_set_position(c, c->x, c->y + shift);
        bottom += shift;
    }
    return bottom;
}

// Uses the panel's current size, so it must follow any resize of the panel.
void place_menu(Control *panel, Control *menu) {
    control_set_position(menu, panel->w - menu->w - 6, panel->h - menu->h - 6);
}

}  // namespace

// A panel counts as a ship details panel only when its widget free function is state_free; any
// other panel gives null.
ShipDetailsState *ship_details_state(Control *panel) {
    return panel && panel_of(panel) && panel->widget_free == state_free ? static_cast<ShipDetailsState *>(panel->widget_state)
                                                                         : nullptr;
}

// The ship is the panel's user data, which holds a reference taken in ship_details_build.
GameObject *ship_details_ship(Control *panel) {
    return ship_details_state(panel) ? static_cast<GameObject *>(panel->user_data) : nullptr;
}

void ship_details_call_slot(Control *panel, int slot) {
    if (ship_details_state(panel)) panel_call_slot(panel, slot);
}

// Does nothing when the control is not a panel or the hull has no usable template. Otherwise it
// removes every child and builds from scratch, so ship_details_refresh can call it again on the
// same panel.
void ship_details_build(Control *panel, GameObject *obj, uint32_t flags) {
    Ship *ship = ship_of(obj);
    const Ship *tmpl = ship ? usable_template(ship->subtype) : nullptr;
    if (!panel_of(panel) || !tmpl) return;

    panel_remove_children(panel);
    panel_set_shade(panel, 3);
    panel_set_border(panel, true);
    colour_fade_set(panel_border_colour(panel), 20, 10, 40);
    panel_set_background(panel, true);
    colour_fade_set(panel_background_colour(panel), 0, 0, 16);
    // If allocation fails, the panel is left emptied, with no state and no ship.
    ShipDetailsState *s = new (std::nothrow) ShipDetailsState{};
    if (!s) return;
    s->flags = flags;
    panel_set_command_state(panel, s, state_free);
    // The reference is taken before the ship becomes user data, and release_user_ship drops it.
    object_add_ref(ship);
    control_set_user_data(panel, ship, release_user_ship);
    const bool animate = flags & SHIP_PANEL_ANIMATE;

    const std::string name = ui_text_cut(DETAILS_TITLE_FONT, object_get_name(ship), DETAILS_NAME_WIDTH);
    // The title is a button that closes the panel; only the ANIMATE and TITLE_CLOSE bits of flags
    // reach it.
    Control *title = panel_add_child(panel, 2, 2, SHIP_PANEL_ID_TITLE, 0,
                                     ui_button_create(name.c_str(), nullptr, ship_details_on_close, panel,
                                                      int(flags & (SHIP_PANEL_ANIMATE | SHIP_PANEL_TITLE_CLOSE))));
    const int title_h = title ? title->h : 0;

    Control *owner = nullptr;
    // A ship's own owner label, in its own colour, is used in place of the player's name.
    if (!ship->owner_label.empty())
        owner = text_label_create_plain(FONT_OWNER, ship->owner_label_r, ship->owner_label_g, ship->owner_label_b,
                                        ui_text_cut(FONT_OWNER, ship->owner_label, DETAILS_NAME_WIDTH).c_str());
    else
        owner = player_name_label_create(FONT_OWNER, nullptr, ship->owner_id, DETAILS_NAME_WIDTH);
    panel_add_child(panel, 10, title_h + 8, SHIP_PANEL_ID_OWNER, 0, owner);
    // y is the running top of the next row, 4 pixels below the owner line.
    int y = title_h + 8 + (owner ? owner->h : 0) + 4;

    // Hulls flagged HULL_FLAG_NO_PILOT get no commander row.
    if (!(ship->hull_flags & HULL_FLAG_NO_PILOT)) {
        if (Control *row = panel_add_child(panel, 18, y, SHIP_PANEL_ID_COMMANDER, 0,
                                           make_commander_box(ship, box_flags(flags, false)))) {
            control_set_size(row, std::max(row->w, SHIP_PANEL_MIN_COMMANDER_WIDTH), row->h);
            // The row points to the panel, so owning_panel can find it from the row's handlers.
            row->user_data = panel;
            commander_row_behaviour(row, s, ship);
            y += row->h + 4;
        }
    }

    Control *stats = panel_add_child(panel, 10, y + 4, SHIP_PANEL_ID_STATS, 0, panel_create_empty());
    if (stats)
        ship_stat_rows_build(stats, ship, ship->hull_flags,
                             ship_stat_rows_flags(ship->hull_flags, flags & SHIP_PANEL_AP_MP, animate));
    // The hull group starts 10 pixels below the stats block.
    const int base_y = y + 4 + (stats ? stats->h : 0) + 10;

    Control *picture = make_hull_picture(ship, tmpl, flags);
    if (picture) {
        picture->tag = SHIP_PANEL_HULL_GROUP;
        // With cards, the picture stands at its template offset tmpl_b below base_y; without them,
        // 4 pixels below.
        panel_add_child(panel, tmpl->tmpl_a + PICTURE_INSET, base_y + ((flags & SHIP_PANEL_CARDS) ? tmpl->tmpl_b : 4),
                        SHIP_PANEL_ID_HULL, 0, picture);
    }
    if (flags & SHIP_PANEL_CARDS) add_cards(panel, s, ship, tmpl, picture, base_y);
    const int group_bottom = settle_hull_group(panel, base_y);

    Control *rows = panel_add_child(panel, 10, group_bottom + 10, SHIP_PANEL_ID_ROWS, 0, make_value_rows(ship, flags));
    fit_to_children(panel, 6);

    // The panel is widened so the menu has at least MENU_MIN_WIDTH right of the value rows. With
    // rows ending at 250 and a 120-wide menu, reserved is 160, so the panel is widened to at least
    // 416. A menu that would stand above the rows' top is moved down to it, and the panel is
    // fitted again.
    if (Control *menu = ship_command_menu_build(panel, ship, flags)) {
        const int reserved = std::max(menu->w + 6, MENU_MIN_WIDTH);
        const int rows_right = rows ? rows->x + rows->w : 0;
        if (panel->w < rows_right + 6 + reserved) control_set_size(panel, rows_right + 6 + reserved, panel->h);
        place_menu(panel, menu);
        if (rows && menu->y < rows->y) {
            control_set_position(menu, menu->x, rows->y);
            fit_to_children(panel, 6);
        }
    }
    // The title follows the panel's final width, 2 pixels in from each side.
    if (title) ui_control_resize(title, panel->w - 4, animate);
    // Without cards, the picture is centred across the panel.
    if (list_count(&s->cards) == 0 && picture) control_set_position(picture, panel->w / 2 - picture->w / 2, picture->y);

    // When animated, the commander row grows from 4 pixels to its height over 250 ms, stays hidden
    // for 220 ms and is disabled for 250 ms.
    if (Control *row = panel_find_child(panel, SHIP_PANEL_ID_COMMANDER); row && animate) {
        const int h = row->h;
        control_set_size(row, row->w, 4);
        panel_resize_to(row, row->w, h, 250);
        control_hide_for(row, 220);
        control_disable_for(row, 250);
    }
}

// The commander row is enabled exactly when an officer row slot is set.
void ship_details_sync_officer_row(Control *panel) {
    ShipDetailsState *s = ship_details_state(panel);
    if (!s) return;
    if (Control *row = panel_find_child(panel, SHIP_PANEL_ID_COMMANDER))
        control_set_enabled(row, s->slot[SHIP_DETAILS_SLOT_OFFICER_ROW] != nullptr);
}

void ship_details_refresh(Control *panel) {
    ShipDetailsState *s = ship_details_state(panel);
    Ship *ship = ship_of(ship_details_ship(panel));
    if (!s || !ship) return;

    // A ship without a pilot counts as officer 0, so losing the commander also triggers a rebuild.
    const uint64_t current = ship->pilot ? ship->pilot->id : 0;
    if (panel_find_child(panel, SHIP_PANEL_ID_COMMANDER) && current != s->shown_officer_id) {
        // Another commander changes the row's height and all below it: the panel is built again
        // as it is opened, with the same flags, so that it stands as the panel opened afresh.
        const PanelCommandSlots slots = *s;
        ship_details_build(panel, ship, s->flags);   // frees s
        ShipDetailsState *fresh = ship_details_state(panel);
        if (!fresh) return;
        // Only the PanelCommandSlots part is copied back; the rest of the fresh state comes from
        // the rebuild.
        static_cast<PanelCommandSlots &>(*fresh) = slots;
        fresh->shown_officer_id = current;
        ship_details_sync_officer_row(panel);
        return;
    }
    // With the same commander, the stats and each live card are updated in place.
    if (Control *stats = panel_find_child(panel, SHIP_PANEL_ID_STATS)) ship_stat_rows_refresh(stats);
    for (Control *card : s->cards.items)
        if (card && !(card->flags & CTRL_REMOVED)) system_card_refresh_status(card);

    // Whether the old menu is hidden is read before it is removed, because the rebuilt menu must
    // keep that state.
    const bool hidden = [panel] {
        Control *menu = panel_find_child(panel, SHIP_PANEL_ID_MENU);
        return menu && !control_is_shown(menu);
    }();
    // The menu is always rebuilt, since an action may change which commands apply and why.
    if (Control *menu = panel_find_child(panel, SHIP_PANEL_ID_MENU)) control_remove(menu);
    if (Control *menu = ship_command_menu_build(panel, ship, s->flags)) {
        place_menu(panel, menu);
        // A dialog still open keeps the menu's place.
        if (hidden) control_set_hidden(menu, false);
    }
}

// The text goes into the owner line under the title, not the title button. A null text clears the
// line.
void ship_details_set_title(Control *panel, const char *text) {
    Control *owner = ship_details_state(panel) ? panel_find_child(panel, SHIP_PANEL_ID_OWNER) : nullptr;
    if (!owner) return;
    text_label_set_text(owner, text ? text : "");
    text_label_measure(owner);
}

// Each output pointer is optional. All four read 0 when the panel has no commander row.
void ship_details_get_commander_rect(Control *panel, int32_t *x, int32_t *y, int32_t *w, int32_t *h) {
    int32_t rx = 0, ry = 0, rw = 0, rh = 0;
    if (Control *row = ship_details_state(panel) ? panel_find_child(panel, SHIP_PANEL_ID_COMMANDER) : nullptr) {
        control_get_screen_position(row, &rx, &ry);
        rw = row->w;
        rh = row->h;
    }
    if (x) *x = rx;
    if (y) *y = ry;
    if (w) *w = rw;
    if (h) *h = rh;
}

// ---- Closing, the commander row and the popups ----

void ship_details_on_close(Control *title) {
    // The close slot runs before the panel is removed, so the slot's owner still sees a live
    // panel.
    Control *panel = owning_panel(title);
    if (!panel) return;
    game_flash_panel_frame(game_get(), panel);
    ship_details_call_slot(panel, SHIP_DETAILS_SLOT_CLOSE);
    control_remove(panel);
}

void ship_details_on_officer_row(Control *row) {
    Control *panel = owning_panel(row);
    if (!panel) return;
    // Before the slot runs, the open dialog is closed: the confirmation if one stands, otherwise
    // any crew transfer.
    if (panel_find_child(panel, SHIP_PANEL_ID_CONFIRM)) ship_command_menu_confirm_close(panel);
    else crew_transfer_close(panel);
    ship_details_call_slot(panel, SHIP_DETAILS_SLOT_OFFICER_ROW);
}

// Works only for a row with a stored refusal text. Any earlier reason popup is removed first, so
// at most one stands. The new popup is centred on the row's screen position.
void ship_details_reason_show(Control *row) {
    Control *panel = owning_panel(row);
    const ShipDetailsState *s = ship_details_state(panel);
    if (!s || s->officer_row_reason.empty()) return;
    Game *g = game_get();
    if (Control *old = game_find_control(g, SHIP_PANEL_REASON_ID)) control_remove(old);
    Control *popup = panel_create_empty();
    if (!popup) return;
    panel_set_border(popup, true);
    colour_fade_set(panel_border_colour(popup), 24, 24, 24);
    popup->tag = SHIP_PANEL_REASON_TAG;
    Control *text = panel_add_child(popup, 8, 3, 0, 0,
                                    text_label_create_plain(FONT_REASON, 230, 10, 10, s->officer_row_reason.c_str()));
    if (text) control_set_size(popup, text->w + 16, text->h + 6);
    int rx = 0, ry = 0;
    control_get_screen_position(row, &rx, &ry);
    game_add_control(g, rx + row->w / 2 - popup->w / 2, ry + row->h / 2 - popup->h / 2, SHIP_PANEL_REASON_ID, 0, popup);
    // Over the panel it speaks for and over the row's own words, as a tooltip stands; the pointer
    // stays on the row beneath, and the reason goes with the row.
    panel_set_shade(popup, 4);
    popup->layer = CONTROL_LAYER_POPUP;
    control_set_enabled(popup, false);
    control_set_linked(popup, row);
}

void ship_details_reason_hide(Control *) {
    if (Control *popup = game_find_control(game_get(), SHIP_PANEL_REASON_ID)) control_remove(popup);
    // One queued in this frame has not reached the live list yet.
    if (List<Control> *queued = game_get()->new_controls)
        for (Control *c : queued->items)
            if (c && c->id == SHIP_PANEL_REASON_ID) control_remove(c);
}

// Uses the card's owner rather than its user data. A stored index outside the ship's crits shows
// nothing. If the popup cannot be opened, it is removed.
void ship_details_card_hint_show(Control *card) {
    // A card's user data is its system; the ship panel is its owner.
    Control *panel = card && ship_details_state(card->owner) ? card->owner : nullptr;
    const Ship *ship = ship_of(ship_details_ship(panel));
    const Panel *p = panel_of(card);
    if (!ship || !p || p->value < 0 || p->value >= ship->crit_count) return;
    Control *popup = panel_create_empty();
    if (!popup) return;
    system_info_card_build(popup, ship->crits[p->value].system, CARD_POPUP_OPTIONS);
    if (game_open_popup(game_get(), popup, card, PLACE_BESIDE) != RES_OK) control_remove(popup);
}

// Closes the game's popup whichever card opened it.
void ship_details_card_hint_hide(Control *) { game_close_popup(game_get()); }
